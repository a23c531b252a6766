// The tilt timers and the manual ball-out window (internal/ball_rules.h).
#include "table/internal/ball_rules.h"

#include <algorithm>
#include <cmath>

#include "kernel/clock.h"
#include "kernel/kernel.h"
#include "script/detector_callback.h"
#include "script/event_base.h"
#include "table/table.h"
#include "table/table_rules.h"
#include "tablephy/physics_registry.h"
#include "tablephy/xphysics_shapes.h"
#include "tablephy/xphysics_world.h"

namespace zqv {

namespace {

constexpr float kTiltTimer = 1.5f;
constexpr float kTiltDecayPerSecond = 2.0f;
constexpr float kLostBallSpeed = 10.0f;  // an average below this is a ball lost
constexpr float kLostBallWindowSeconds = 3.0f;

// The ball touches one of the world's flippers: the left ones first.
bool TouchesFlipper(c_XMLPhy_detector_callback* detector, BPhysis_Registry* flippers, XPhysis_Ball* ball) {
  if (detector == nullptr || flippers == nullptr) return false;
  for (const auto* side : {&flippers->getLeftFlippers(), &flippers->getRightFlippers()}) {
    for (const auto& flipper : *side) {
      if (flipper != nullptr && detector->isTouching(ball, flipper->flipper)) return true;
    }
  }
  return false;
}

}  // namespace

void cTableBallRules::RaiseTilt(bool real, bool warning) {
  cXScopedLock hold(lock);
  if (real) tiltRealTimer = kTiltTimer;
  if (warning) tiltWarningTimer = kTiltTimer;
}

void cTableBallRules::ClearTilt() {
  cXScopedLock hold(lock);
  tiltRealTimer = 0;
  tiltWarningTimer = 0;
}

// The rules on the physics thread raise the timers while this runs: each
// touch holds the lock, never across an event.
void cTableBallRules::StepTilt(float frameTime, bool manualBallOut, sTiltMemory& last, const FireEvent& fire) {
  float real = 0.0f;
  float warning = 0.0f;
  {
    cXScopedLock hold(lock);
    warning = tiltWarningTimer;
    if (manualBallOut) {
      tiltRealTimer = 0.0f;
      warning = 0.0f;
    }
    tiltWarningTimer = std::max(0.0f, warning - kTiltDecayPerSecond * frameTime);
    tiltRealTimer = std::max(0.0f, tiltRealTimer - kTiltDecayPerSecond * frameTime);
    real = tiltRealTimer;
  }
  if (last.level <= 1.0f && real >= 1.0f) {
    fire("tilt_real");
    cXScopedLock hold(lock);
    tiltRealTimer = 0.0f;
  }
  {
    cXScopedLock hold(lock);
    warning = tiltWarningTimer;
  }
  if (last.warning <= 1.0f && warning >= 1.0f) fire("tilt_warning");
  cXScopedLock hold(lock);
  last.level = tiltRealTimer;
  last.warning = tiltWarningTimer;
}

float cTableBallRules::TiltRealTimer() const {
  cXScopedLock hold(lock);
  return tiltRealTimer;
}

float cTableBallRules::TiltWarningTimer() const {
  cXScopedLock hold(lock);
  return tiltWarningTimer;
}

void cTableBallRules::OpenLostBallWindow(cXClock* clock) {
  {
    cXScopedLock hold(lock);
    lostBallSpeedSum = 0;
    lostBallSamples = 0;
    lostBallFlag = 0;
    ballOutOfBounds = 0;
    ballTouchingFlipper = 0;
  }
  if (clock == nullptr) return;
  clock->ResetCountdown(kLostBallCountdown, kLostBallWindowSeconds);
  clock->SetCountdownLength(kLostBallCountdown, 0.0f);
  clock->SetCountdownUserData(kLostBallCountdown, 1);
  clock->SetCountdownState(kLostBallCountdown, 3);
}

int32_t cTableBallRules::LostBallCountdown(cXClock* clock) {
  if (clock == nullptr || clock->GetCountdownState(kLostBallCountdown) != 3) return -1;
  return static_cast<int32_t>(clock->GetCountdownValue(kLostBallCountdown));
}

void cTableBallRules::StepLostBallWindow(cRivovidTable& table, const FireEvent& fire) {
  cXClock* clock = table.kernel != nullptr ? table.kernel->m_clock : nullptr;
  if (clock == nullptr) return;
  if (clock->GetCountdownChanged(kLostBallCountdown) != 0 && clock->GetCountdownState(kLostBallCountdown) == 1) {
    clock->SetCountdownState(kLostBallCountdown, 2);
    JudgeLostBall(table, fire);
    return;
  }
  if (clock->GetCountdownState(kLostBallCountdown) == 3) SampleBalls(table);
}

// Once, when the window has run out; a tilted table only resets the ball.
void cTableBallRules::JudgeLostBall(cRivovidTable& table, const FireEvent& fire) {
  if (PeekIntVariable(table.kernel, "eTilt") != 0) {
    if (LostBallSamples() > 0) fire("resetBall");
    return;
  }
  bool sampled = false;
  bool slow = false;
  {
    cXScopedLock hold(lock);
    sampled = lostBallSamples > 0;
    if (sampled) {
      lostBallSpeedSum /= static_cast<float>(lostBallSamples);
      slow = lostBallSpeedSum < kLostBallSpeed;
    }
  }
  const bool waitsForLaunch = slow && PeekIntVariable(table.kernel, "eManualBallOut") != 0;
  bool lost = false;
  {
    cXScopedLock hold(lock);
    if (sampled) {
      if (slow && !waitsForLaunch) lostBallFlag = 1;
      if (ballOutOfBounds != 0) lostBallFlag = 1;
    }
    lost = lostBallFlag != 0 && ballTouchingFlipper == 0;
  }
  if (lost) fire("lostBall");
}

void cTableBallRules::SampleBalls(cRivovidTable& table) {
  c_XMLPhy_detector_callback* detector = table.script != nullptr ? table.script->getDetectorCallback() : nullptr;
  BPhysis_Registry* flippers = table.world != nullptr ? table.world->getRegistry() : nullptr;
  for (int32_t i = 0; i < table.ballCount; ++i) {
    if (!BallInPlay(table.kernel, table.balls, i)) continue;
    XPhysis_Ball* ball = table.balls[static_cast<size_t>(i)];
    const bool touching = TouchesFlipper(detector, flippers, ball);
    VECTOR3 p{0, 0, 0};
    ball->getPosition(p);
    const bool outOfBounds = std::fabs(p.x) > 96.0f || std::fabs(p.y - 110.0f) > 50.0f || std::fabs(p.z) > 100.0f;
    Sample(touching, ball->getSpeed(), outOfBounds);
  }
}

void cTableBallRules::Sample(bool touchingFlipper, float speed, bool outOfBounds) {
  cXScopedLock hold(lock);
  ballTouchingFlipper = touchingFlipper ? 1 : 0;
  lostBallSpeedSum += speed;
  ++lostBallSamples;
  if (outOfBounds) ballOutOfBounds = 1;
}

int32_t cTableBallRules::LostBallSamples() const {
  cXScopedLock hold(lock);
  return lostBallSamples;
}

float cTableBallRules::LostBallSpeedSum() const {
  cXScopedLock hold(lock);
  return lostBallSpeedSum;
}

bool cTableBallRules::BallTouchingFlipper() const {
  cXScopedLock hold(lock);
  return ballTouchingFlipper != 0;
}

}  // namespace zqv
