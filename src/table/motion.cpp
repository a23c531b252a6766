// The table's motion part: the nudge bob, the anchor's spring and the
// camera shake (internal/motion.h).
#include "table/internal/motion.h"

#include <algorithm>
#include <cmath>

#include "gfx/camera_manager.h"
#include "kernel/clock.h"
#include "kernel/kernel.h"
#include "kernel/random.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "math/matrix.h"
#include "table/internal/ball_rules.h"
#include "table/sound_tasks.h"
#include "table/table.h"
#include "tablephy/xphysics_shapes.h"
#include "tablephy/xphysics_world.h"

namespace zqv {

namespace {

constexpr float kBobKick = 25.0f;       // the bob's kick per unit of nudge
constexpr float kBobTiltSpeed = 30.0f;  // tilt sensitivity x this is the tilting bob speed
constexpr float kAnchorSpeedLimit = 30.0f;
constexpr float kShakeDecay = 8.0f * 1.5f;

}  // namespace

cTableMotion::cTableMotion() : nudgeSoundVelocity(std::make_shared<cLockedValue<VECTOR3>>()) {}

void cTableMotion::KickBob(const VECTOR3& direction) { bobVelocity = bobVelocity.Add(direction.Scale(kBobKick)); }

void cTableMotion::SpringBob(cRivovidTable& table, double dt) {
  const float h = static_cast<float>(dt / 10.0);
  for (int step = 0; step < 10; ++step) {
    bobVelocity = bobVelocity.Sub(bobVelocity.Scale(1.55f).Add(bobOffset.Scale(400.0f)).Scale(h));
    bobOffset = bobOffset.Add(bobVelocity.Scale(h));
  }
  cXKernel* kernel = table.kernel;
  const float sensitivity = kernel != nullptr && kernel->m_variableTable != nullptr
                                ? kernel->m_variableTable->Get("script_tilt_sensitivity")->GetFloat()
                                : 0.0f;
  const float limit = sensitivity * kBobTiltSpeed;
  const float speed = bobVelocity.Length();
  if (speed > limit) bobVelocity = bobVelocity.Scale(kBobTiltSpeed / speed);
  // The frame counts the timers down on the main thread meanwhile.
  table.getBallRules().RaiseTilt(speed > limit, speed > limit * 0.5f);
}

void cTableMotion::ResetBob() {
  bobVelocity = {0, 0, 0};
  bobOffset = {0, 0, 0};
}

// The anchor, which nudges move, springs back to where it was made.
void cTableMotion::SpringAnchor(XPhysis* world, double dtIn) {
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

void cTableMotion::QueueNudgeSound(cXKernel* kernel) {
  nudgeSoundVelocity->set(anchorVelocity);
  QueueNudgeSoundLevel(kernel, nudgeSoundVelocity);
}

void cTableMotion::StartShake() {
  float draws[6];
  for (float& draw : draws) draw = static_cast<float>(NextRandom() % 1000) / 100.0f + 1.0f;
  shakeAmplitude = VECTOR3{draws[2], draws[1], draws[0]}.Scale(0.25f);
  shakeFrequency = VECTOR3{draws[5], draws[4], draws[3]}.Scale(10.0f);
}

void cTableMotion::StepShake(cXKernel* kernel, float frameTime) {
  const float k = std::clamp(frameTime * kShakeDecay, 0.0f, 1.0f);
  shakeAmplitude = shakeAmplitude.Add(shakeAmplitude.Scale(-k));
  if (!(shakeAmplitude.Length() > 0.0f)) return;
  cManCamera* camera = kernel != nullptr ? kernel->m_manCamera : nullptr;
  if (camera == nullptr) return;
  const double run = kernel->m_clock != nullptr ? kernel->m_clock->GetRunTime() : 0.0;
  MATRIX4 view;
  camera->GetMatrix(view.m, cManCamera::MATRIX_VIEW);
  view.m[12] += shakeAmplitude.x * static_cast<float>(std::sin(run * shakeFrequency.x));
  view.m[13] += shakeAmplitude.y * static_cast<float>(std::fabs(std::sin(run * shakeFrequency.y)));
  view.m[14] += shakeAmplitude.z * static_cast<float>(std::sin(run * shakeFrequency.z));
  camera->SetMatrix(cManCamera::MATRIX_VIEW_UNROTATED, view.m);
}

}  // namespace zqv
