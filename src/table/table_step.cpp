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
#include "table/internal/motion.h"
#include "table/internal/replay.h"
#include "table/table.h"
#include "tablephy/xphysics_shapes.h"
#include "tablephy/xphysics_world.h"

namespace zqv {

namespace {

constexpr float kRulesStep = 1.0f / 30.0f;
constexpr int32_t kSkeletonUpdateMode = 40;

}  // namespace

void cRivovidTable::updatePerPhysics(double dt) {
  cTableReplay& replay = *m_replay;
  if (replay.StepPhase() == 0) replay.CaptureFrame(*this);
  replay.RecordInputs(*this);
  m_motion->SpringBob(*this, dt);
  cTableMotion::SpringAnchor(world, dt);
  advanceAnimatedObjects(dt);
  fireEvent("UpdatePerPhysics");
  if (replay.StepPhase() == 0) updateRules(kRulesStep);
  replay.EndSubstep(replayRing);
}

// Skeleton-driven objects move their colliders with them; their switches
// animate on top.
void cRivovidTable::advanceAnimatedObjects(double dtIn) {
  const float dt = static_cast<float>(dtIn);
  for (cObjectEntry* object : content.batchObjects) {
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
