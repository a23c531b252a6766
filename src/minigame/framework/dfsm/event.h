// Machine events: small records copied by value, identified by the tag of
// their event type (the address of a per-type static, compared for equality
// only). A route, shared by every copy of an event, steers it down the tree
// one slot per level.
#pragma once

#include <cstdint>
#include <vector>

#include "minigame/framework/util/functor.h"
#include "util/ref_count.h"

namespace zqv::dfsm {

// The tag of the event a machine holder starts and stops its machine with;
// as a state table's historyEvent it means "keeps no history".
struct EventLifecycle {};
// As a state table's historyEvent: resume on every event.
struct EventAny {};

template <class E>
const void* eventTag() {
  return util::typeKeyOf<E>();
}

// A stack of slots; the one for the next level down is at the back.
class EventRoute : public util::refCounted<0> {
 public:
  std::vector<int32_t> slots;
};

struct Event {
  Event(const void* type, int32_t channel, util::smartPtr<EventRoute> route = {})
      : type(type), channel(channel), route(static_cast<util::smartPtr<EventRoute>&&>(route)) {}

  const void* type;
  int32_t channel;    // 0 every child; 1 to 32 the children subscribed to it
  int32_t slot = -1;  // routing slot at the current level; -1 not routed
  util::smartPtr<EventRoute> route;
};

// A new event of type E: the channel given, no routing slot, no route.
template <class E>
Event makeEvent(int32_t channel) {
  return Event(eventTag<E>(), channel);
}

// An event held back by a state type until another type holds its slot.
struct DeferredEvent {
  const void* stateType;
  Event event;  // with slot -1
};

}  // namespace zqv::dfsm
