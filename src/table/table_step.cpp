// The table's work inside the physics loop, once per substep on the thread
// that steps the world: the replay's recording (internal/replay.h), the
// nudge spring and the anchor's spring, animated objects, "UpdatePerPhysics",
// the rules at phase 0, then the replay's phase moved on.
#include <cmath>

#include "kernel/kernel.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "model/mesh.h"
#include "model/mesh_bone.h"
#include "model/object_entry.h"
#include "script/event_base.h"
#include "table/internal/replay.h"
#include "table/table.h"
#include "tablephy/xphysics_shapes.h"
#include "tablephy/xphysics_world.h"

namespace zqv {

namespace {

constexpr float kRulesStep = 1.0f / 30.0f;
constexpr int32_t kSkeletonUpdateMode = 40;
constexpr float kBobTiltSpeed = 30.0f;  // tilt sensitivity x this is the tilting bob speed
constexpr float kAnchorSpeedLimit = 30.0f;

}  // namespace

void cRivovidTable::updatePerPhysics(double dt) {
  cTableReplay& replay = *m_replay;
  if (replay.StepPhase() == 0) replay.CaptureFrame(*this);
  replay.RecordInputs(*this);
  springBob(dt);
  springAnchor(dt);
  advanceAnimatedObjects(dt);
  fireEvent("UpdatePerPhysics");
  if (replay.StepPhase() == 0) updateRules(kRulesStep);
  replay.EndSubstep(replayRing);
}

// A damped spring per axis in ten steps; a bob too fast tilts the table.
void cRivovidTable::springBob(double dt) {
  const float h = static_cast<float>(dt / 10.0);
  for (int step = 0; step < 10; ++step) {
    bobVelocity = bobVelocity.Sub(bobVelocity.Scale(1.55f).Add(bobOffset.Scale(400.0f)).Scale(h));
    bobOffset = bobOffset.Add(bobVelocity.Scale(h));
  }
  const float sensitivity = kernel != nullptr && kernel->m_variableTable != nullptr
                                ? kernel->m_variableTable->Get("script_tilt_sensitivity")->GetFloat()
                                : 0.0f;
  const float limit = sensitivity * kBobTiltSpeed;
  const float speed = bobVelocity.Length();
  if (speed > limit) bobVelocity = bobVelocity.Scale(kBobTiltSpeed / speed);
  // The frame counts the timers down on the main thread meanwhile.
  m_ballRules->RaiseTilt(speed > limit, speed > limit * 0.5f);
}

// The anchor, which nudges move, springs back to where it was made.
void cRivovidTable::springAnchor(double dtIn) {
  XPhysis_Empty* anchor = world != nullptr ? world->getEmptyObject() : nullptr;
  if (anchor == nullptr) return;
  const float dt = static_cast<float>(dtIn);
  VECTOR3 w, p;
  anchor->getLinearVelocity(w);
  anchor->getPosition(p);
  const VECTOR3 d = p.Sub(anchor->getReferencePoint());
  w.x -= dt * (100.0f * d.x + 6.2f * w.x);
  w.y -= dt * (200.0f * d.y + 24.8f * w.y);
  w.z -= dt * (400.0f * d.z + 12.4f * w.z);
  const float speed = w.Length();
  if (speed > kAnchorSpeedLimit) w = w.Scale(kAnchorSpeedLimit / speed);
  anchor->setLinearVelocity(w);
  anchor->setAngularVelocity({0, 0, 0});
}

// Skeleton-driven objects move their colliders with them; their switches
// animate on top.
void cRivovidTable::advanceAnimatedObjects(double dtIn) {
  const float dt = static_cast<float>(dtIn);
  for (cObjectEntry* object : batchObjects) {
    cMeshBone* bone = object->GetMeshBone();
    if (bone == nullptr) continue;
    bone->update(dt, kSkeletonUpdateMode, bone->getAnimationControl());
    for (cMesh* mesh = object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      if (BPhysis_Object* physics = mesh->GetPhysics()) {
        physics->setLinearVelocity({0, 0, 0});
        physics->setAngularVelocity({0, 0, 0});
        physics->setMatrix(*mesh->GetMatrixPtr());
      }
      animateSwitch(mesh, dt);
    }
  }
}

}  // namespace zqv
