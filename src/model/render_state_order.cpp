#include "model/render_state_order.h"

#include <cstdint>
#include <functional>

#include "model/mesh.h"
#include "model/render_state.h"

namespace zqv {

namespace {

// -1, 0 or 1 as x is below, equal to or above y.
template <typename T, typename Less = std::less<T>>
int32_t Order(const T& x, const T& y) {
  if (Less()(x, y)) return -1;
  if (Less()(y, x)) return 1;
  return 0;
}

int32_t WordOrder(const cMesh* a, const cMesh* b, RenderWord sMeshRenderState::*word) {
  return Order(sMeshRenderState::Read(a->RenderState->*word), sMeshRenderState::Read(b->RenderState->*word));
}

bool StateLess(const cMesh* a, const cMesh* b, bool opacity) {
  for (auto word : {&sMeshRenderState::ZOrder, &sMeshRenderState::Alpha, &sMeshRenderState::Blend}) {
    if (const int32_t order = WordOrder(a, b, word)) return order < 0;
  }
  if (opacity) {
    if (const int32_t order = WordOrder(a, b, &sMeshRenderState::Opacity)) return order < 0;
  }
  if (const int32_t order = Order(a->GetShader(), b->GetShader())) return order < 0;
  for (uint32_t slot = 0; slot < sMeshRenderState::kTextureSlots; ++slot) {
    if (const int32_t order = Order(a->GetTexture(slot), b->GetTexture(slot))) return order < 0;
  }
  for (auto word : {&sMeshRenderState::DepthFunc, &sMeshRenderState::DepthTest, &sMeshRenderState::Culling,
                    &sMeshRenderState::ZWrite}) {
    if (const int32_t order = WordOrder(a, b, word)) return order < 0;
  }
  return false;
}

}  // namespace

bool meshRenderStateLess(const cMesh* a, const cMesh* b) { return StateLess(a, b, false); }

bool meshRenderStateOpacityLess(const cMesh* a, const cMesh* b) { return StateLess(a, b, true); }

}  // namespace zqv
