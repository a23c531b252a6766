// The table's work inside the physics loop, once per substep on the thread
// that steps the world: the replay frame (snapshot, score and random state at
// phase 0, inputs and contacts of all twelve substeps), the nudge spring and
// the anchor's spring, animated objects, "UpdatePerPhysics", the rules at
// phase 0 and the ring's advance after phase 11.
#include <cmath>
#include <cstring>

#include "kernel/clock.h"
#include "kernel/kernel.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "model/mesh.h"
#include "model/mesh_bone.h"
#include "model/object_entry.h"
#include "script/event_base.h"
#include "table/table.h"
#include "tablephy/xphysics_shapes.h"
#include "tablephy/xphysics_world.h"

namespace zqv {

namespace {

constexpr float kRulesStep = 1.0f / 30.0f;
constexpr int32_t kSkeletonUpdateMode = 40;
constexpr float kBobTiltSpeed = 30.0f;  // tilt sensitivity x this is the tilting bob speed
constexpr float kAnchorSpeedLimit = 30.0f;
constexpr int32_t kRingGrowth = 10;  // frames added when recording reaches the end

uint32_t FloatBits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace

void cRivovidTable::updatePerPhysics(double dt) {
  cVariableTable* variables = kernel != nullptr ? kernel->m_variableTable : nullptr;
  if (stepPhase == 0) {
    if (replayState == TABLE_REPLAY_RECORD && replayRing != nullptr && world != nullptr) {
      cXTimer* timer = kernel != nullptr && kernel->m_clock != nullptr ? kernel->m_clock->GetTimer("Record") : nullptr;
      if (timer != nullptr) timer->Start();
      BPhysis_ReWind* entry = replayRing->getCurrentEntry();
      entry->capture(*world);
      entry->addValue(static_cast<uint32_t>(variables != nullptr ? variables->Get("DMD_BALL_SCORE")->GetInt() : 0));
      if (timer != nullptr) timer->Stop();
      if (script != nullptr) {
        cXScopedLock lock(script->getLock());
        const uint64_t state = static_cast<uint64_t>(script->getRandomSeed().next());
        entry->addValue(static_cast<uint32_t>(state));
        entry->addValue(static_cast<uint32_t>(state >> 32));
      }
    } else if (replayState == TABLE_REPLAY_PLAY && variables != nullptr) {
      const int32_t recorded = variables->Get("DMD_BALL_SCORE_TEST")->GetInt();
      if (recorded != variables->Get("DMD_BALL_SCORE")->GetInt() && networkPlay == 0) {
        variables->Get("DMD_BALL_SCORE")->SetInt(recorded);
        variables->Get("DMD_BALL_SCORE[0]")->SetInt(recorded);
      }
    }
  }

  recordInputs();
  springBob(dt);
  springAnchor(dt);
  advanceAnimatedObjects(dt);
  fireEvent("UpdatePerPhysics");
  if (stepPhase == 0) updateRules(kRulesStep);
  if (replayState == TABLE_REPLAY_RECORD && stepPhase == kStepPhases - 1) advanceReplayRing();
  stepPhase = (stepPhase + 1) % kStepPhases;
}

void cRivovidTable::recordContact(BPhysis_Object* a, BPhysis_Object* b, const sContactPair& contact) {
  (void)contact;
  if (replayState != TABLE_REPLAY_RECORD || replayRing == nullptr) return;
  replayRing->getCurrentEntry()->addContact(a, b, static_cast<uint8_t>(stepPhase));
}

// Every input event of the substep: a header (event, phase, the number of
// values after it) and, for a nudge, the bob's x and z.
void cRivovidTable::recordInputs() {
  std::vector<uint8_t> events;
  {
    cXScopedLock lock(inputEventLock);
    events.swap(inputEventLog);
  }
  if (replayState != TABLE_REPLAY_RECORD || replayRing == nullptr || events.empty()) return;
  BPhysis_ReWind* entry = replayRing->getCurrentEntry();
  for (uint8_t event : events) {
    const uint32_t following = event == TABLE_INPUT_NUDGE ? 2 : 0;
    entry->addValue(event | (static_cast<uint32_t>(stepPhase & 0xFF) << 8) | (following << 16));
    if (event == TABLE_INPUT_NUDGE) {
      entry->addValue(FloatBits(bobVelocity.x));
      entry->addValue(FloatBits(bobVelocity.z));
    }
  }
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

// One frame done: the next one's entry, the tables grown ahead of it.
void cRivovidTable::advanceReplayRing() {
  if (replayRing == nullptr) return;
  cPhysicsRecord& ring = *replayRing;
  if (ring.mode == REWIND_RECORD) {
    const int32_t frames = ring.getFrameCount();
    if (frames <= ring.currentFrame + 1) {
      const int32_t grown = frames + kRingGrowth;
      ring.resizeFrames(grown);
      ring.resizeChunks(grown / ring.getFramesPerChunk() + 1);
      if (ring.currentFrame > grown) ring.currentFrame = grown;
    }
  }
  if (ring.currentFrame < ring.getFrameCount()) {
    ++ring.currentFrame;
    ring.update();
  }
}

}  // namespace zqv
