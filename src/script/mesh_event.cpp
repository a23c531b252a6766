#include "script/mesh_event.h"

#include "kernel/debug.h"
#include "model/mesh.h"
#include "model/render_state.h"
#include "tablephy/physics_joint.h"
#include "tablephy/physics_object.h"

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
    case MESHEVENT_FADE: return updateFade(dt);
    case MESHEVENT_TURN:
    case MESHEVENT_HALF_TURN: {
      // Clearing the counters is the caller's business.
      const BPhysis_Object* spinner = mesh != nullptr ? mesh->GetPhysics() : nullptr;
      if (spinner == nullptr) return 0;
      return (type == MESHEVENT_TURN ? spinner->getFullTurns() : spinner->getHalfTurns()) > 0 ? 1 : 0;
    }
    case MESHEVENT_SWING: return updateSwing();
    default: XLog(LOG_FATAL, "XMLEventMeshEvent", "unknow case"); return 0;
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

// Met once per swing from below 85 degrees to 85 or more: the record arms
// below the angle and fires when it is reached, so a joint resting beyond
// it must come back first.
int32_t XMLEventMeshEvent::updateSwing() {
  constexpr float kSwingAngle = 1.4835298f;  // 85 degrees
  const BPhysis_Object* object = mesh != nullptr ? mesh->GetPhysics() : nullptr;
  BPhysis_Joint* joint = object != nullptr ? GetObjectJoint(object) : nullptr;
  if (joint == nullptr) return 0;
  const float angle = joint->getPosition();
  if (state > 1.0f) {
    if (angle < kSwingAngle) return 0;
    state = 0.0f;
    return 1;
  }
  if (angle < kSwingAngle) state = 2.0f;
  return 0;
}

}  // namespace zqv
