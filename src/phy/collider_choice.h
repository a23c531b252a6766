// The wrapper a mesh query runs its broad stage on.
#pragma once

#include "phy/collider.h"
#include "phy/geom_handler.h"

namespace zqv::phy {

// The dedicated wrapper of the kind bound to the other geom of (a, b), else
// the shared one of a's handler (b's when a has none), with its settings
// put on its collider; null without either.
template <class Wrapper>
Wrapper* prepare_collider(const i_geom* a, const i_geom* b, int32_t kind, Wrapper* c_geom_handler::*shared) {
  Wrapper* wrapper = static_cast<Wrapper*>(select_dedicated_collider(a, b, kind));
  if (wrapper == nullptr) {
    const c_geom_handler* handler = a->handler != nullptr ? a->handler : b->handler;
    if (handler != nullptr) wrapper = handler->*shared;
  }
  if (wrapper != nullptr) wrapper->apply_settings();
  return wrapper;
}

}  // namespace zqv::phy
