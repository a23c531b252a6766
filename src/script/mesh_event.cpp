#include "script/mesh_event.h"

#include "kernel/debug.h"
#include "model/mesh.h"
#include "model/render_state.h"

namespace zqv {

int32_t XMLEventMeshEvent::update(float dt) {
  switch (type) {
    case MESHEVENT_DELAY:
    case MESHEVENT_DELAY_CONTACT:
      state += dt;
      if (state >= value) {
        state = value;
        return 1;
      }
      return 0;
    case MESHEVENT_FADE:
      return updateFade(dt);
    case MESHEVENT_TURN:
    case MESHEVENT_HALF_TURN:
    case MESHEVENT_SWING:
      // The turn counters and the joint come with the physics objects; until
      // then these conditions are never met.
      return 0;
    default:
      XLog(LOG_FATAL, "XMLEventMeshEvent", "unknow case");
      return 0;
  }
}

// The opacity moves by value x dt and is kept as an integer, so a slow fade
// in (under one step per update) never leaves 0. The words are written with
// atomic exchanges: the render thread reads them.
int32_t XMLEventMeshEvent::updateFade(float dt) {
  if (mesh == nullptr) return 0;
  sMeshRenderState& state = *mesh->RenderState;
  const float opacity = value * dt + static_cast<float>(state.Opacity.load(std::memory_order_relaxed));
  if (opacity >= 235.0f && value > 0.0f) {
    sMeshRenderState::Write(state.Visible, 1);
    sMeshRenderState::Write(state.Opacity, 255);
    return 1;
  }
  if (opacity <= 0.0f && value < 0.0f) {
    sMeshRenderState::Write(state.Visible, 0);
    sMeshRenderState::Write(state.Opacity, 0);
    return 1;
  }
  sMeshRenderState::Write(state.Visible, opacity > 1.0f ? 1 : 0);
  sMeshRenderState::Write(state.Opacity, static_cast<int32_t>(opacity));
  return 0;
}

}  // namespace zqv
