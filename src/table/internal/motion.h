// How the table and the view move: the nudge bob (a damped spring per axis
// that a nudge kicks and that tilts the table when it runs too fast), the
// anchor object's spring back to where it was made, and the camera shake
// (action 81 sets it, each frame decays it and moves the view by it).
//
// The bob is stepped on the stepping thread and kicked by the actions on
// the main thread between steps (the frame waits for the step); the nudge
// sound reads its shared copy of the anchor's velocity under that value's
// own lock, possibly after the table is gone.
#pragma once

#include <memory>

#include "math/vector.h"
#include "table/locked_value.h"

namespace zqv {

class cRivovidTable;
class cXKernel;
class XPhysis;

class cTableMotion {
 public:
  cTableMotion();

  // --- the nudge bob ---
  // A nudge: the bob's velocity += direction x 25.
  void KickBob(const VECTOR3& direction);
  // Ten damped steps over dt; a bob faster than 30 x "script_tilt_sensitivity"
  // is held to 30 and raises the table's tilt timers (half that warns).
  void SpringBob(cRivovidTable& table, double dt);
  // Both bob vectors to zero (a new table, a new game).
  void ResetBob();
  VECTOR3 BobVelocity() const { return bobVelocity; }
  void SetBobVelocity(const VECTOR3& velocity) { bobVelocity = velocity; }
  VECTOR3 BobOffset() const { return bobOffset; }
  void SetBobOffset(const VECTOR3& offset) { bobOffset = offset; }

  // --- the anchor ---
  // The anchor springs back to its reference point, held to 30.
  static void SpringAnchor(XPhysis* world, double dt);
  // The anchor's velocity after a nudge, kept; a heard nudge queues the
  // "nudge" sound's level for it.
  void KeepAnchorVelocity(const VECTOR3& velocity) { anchorVelocity = velocity; }
  void QueueNudgeSound(cXKernel* kernel);
  VECTOR3 AnchorVelocity() const { return anchorVelocity; }

  // --- the camera shake ---
  // Action 81: six random draws of 1.00 to 10.99, the first three the
  // amplitude (z, y, x) x 0.25, the next three the frequency x 10.
  void StartShake();
  // The frame's step: the amplitude decays by 12 x frameTime; while left,
  // the view is moved by it at the clock's run time.
  void StepShake(cXKernel* kernel, float frameTime);
  VECTOR3 ShakeAmplitude() const { return shakeAmplitude; }
  VECTOR3 ShakeFrequency() const { return shakeFrequency; }
  void SetShakeAmplitude(const VECTOR3& amplitude) { shakeAmplitude = amplitude; }
  void SetShakeFrequency(const VECTOR3& frequency) { shakeFrequency = frequency; }

 private:
  VECTOR3 bobVelocity{0, 0, 0};  // the nudge spring's velocity
  VECTOR3 bobOffset{0, 0, 0};
  VECTOR3 anchorVelocity{0, 0, 0};  // the anchor's velocity after the last nudge
  VECTOR3 shakeAmplitude{0, 0, 0};
  VECTOR3 shakeFrequency{0, 0, 0};  // radians per second, per axis
  // The nudge sound task reads this when it runs, possibly after the table is gone.
  std::shared_ptr<cLockedValue<VECTOR3>> nudgeSoundVelocity;
};

}  // namespace zqv
