// The table's tilt and lost-ball rules: the two tilt timers the bob spring
// raises and the frame counts down, and the manual ball-out window that
// action 21 opens, the rule steps sample and, once it has run out, judge.
//
// The rules on the stepping thread and the actions and the frame on the
// main thread share this state: each access holds the part's own lock, a
// leaf lock (nothing else is taken or called while it is held: the script
// events these lead to fire after it is released).
#pragma once

#include <cstdint>
#include <functional>

#include "kernel/locks.h"

namespace zqv {

class cRivovidTable;
class cXClock;
struct sTiltMemory;

class cTableBallRules {
 public:
  using FireEvent = std::function<void(const char* name)>;

  // --- tilt ---
  // The bob spring's verdict: each raised timer set to its full value.
  void RaiseTilt(bool real, bool warning);
  // Both timers to 0 (a new table, a new game).
  void ClearTilt();
  // The frame's step: the timers fall; crossing 1 upwards against last
  // frame's values fires "tilt_real" or "tilt_warning"; last keeps this
  // frame's values. A manual ball-out clears both first.
  void StepTilt(float frameTime, bool manualBallOut, sTiltMemory& last, const FireEvent& fire);
  float TiltRealTimer() const;
  float TiltWarningTimer() const;

  // --- the manual ball-out window ---
  // Action 21: the counters cleared, the clock's countdown started.
  void OpenLostBallWindow(cXClock* clock);
  // The window's seconds left; -1 while it is closed.
  static int32_t LostBallCountdown(cXClock* clock);
  // The rule step: once the countdown has run out the samples decide whether
  // the ball was lost; while it runs every ball in play is sampled.
  void StepLostBallWindow(cRivovidTable& table, const FireEvent& fire);
  // One ball's sample: the touch flag tells of the last ball sampled.
  void Sample(bool touchingFlipper, float speed, bool outOfBounds);
  int32_t LostBallSamples() const;
  float LostBallSpeedSum() const;
  bool BallTouchingFlipper() const;

 private:
  void JudgeLostBall(cRivovidTable& table, const FireEvent& fire);
  void SampleBalls(cRivovidTable& table);

  mutable cXCriticalSection lock;
  float tiltRealTimer = 0;
  float tiltWarningTimer = 0;
  float lostBallSpeedSum = 0;
  int32_t lostBallSamples = 0;
  int32_t lostBallFlag = 0;
  int32_t ballOutOfBounds = 0;
  uint8_t ballTouchingFlipper = 0;
};

}  // namespace zqv
