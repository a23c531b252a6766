// The input's level animation: a new level is reached from where the shown
// one stands (the first from 5 above it) along the clock's countdown slot
// 39. Every call takes the input's lock.
#pragma once

#include <cstdint>

#include "kernel/locks.h"

namespace zqv {

class cXKernel;

class cInputLevel {
 public:
  cInputLevel(cXCriticalSection& lock, cXKernel* kernel) : m_lock(lock), m_kernel(kernel) {}

  void SetLevel(float value);
  float GetLevel();
  // The update's step: the level read off the countdown.
  void AnimateLevel();

 private:
  cXCriticalSection& m_lock;
  cXKernel* m_kernel;
  uint8_t m_levelReset = 1;
  float m_levelPrevious = -1.0f;
  float m_levelStart = 0.0f;
  float m_levelEnd = 0.0f;
  float m_level = 0.0f;
};

}  // namespace zqv
