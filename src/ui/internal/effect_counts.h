// What the running effects count on a control: the locked ones (while any
// runs the control is not enabled), the scale and pulse ones, and the scale
// recorded down the subtree when the first of those started.
#pragma once

#include <cstdint>

namespace zqv {

class cDialogEffectCounts {
 public:
  int32_t Locks() const { return effectLock; }
  void AddLock() { ++effectLock; }
  void RemoveLock() { --effectLock; }
  int32_t Scalings() const { return scaleEffectCount; }
  void AddScaling() { ++scaleEffectCount; }
  void RemoveScaling() { --scaleEffectCount; }
  // Text sizes its font from this scale while a scale effect runs.
  float BaseScale() const { return effectBaseScale; }
  void SetBaseScale(float value) { effectBaseScale = value; }

 private:
  int32_t effectLock = 0;  // running locking effects; non-zero: not enabled
  int32_t scaleEffectCount = 0;
  float effectBaseScale = 1.0f;
};

}  // namespace zqv
