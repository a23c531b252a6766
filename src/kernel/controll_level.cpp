// The input's level animation (cInputLevel) and the input's forwards to it.
#include <algorithm>
#include <cmath>

#include "kernel/clock.h"
#include "kernel/controll.h"
#include "kernel/internal/input_level.h"
#include "kernel/kernel.h"

namespace zqv {

namespace {

const int32_t kLevelSlot = 39;

}  // namespace

void cInputLevel::SetLevel(float value) {
  cXScopedLock guard(m_lock);
  if (value != m_levelPrevious) {
    m_levelStart = m_levelReset != 0 || m_levelPrevious == -1.0f ? std::min(value + 5.0f, 100.0f) : m_level;
    m_levelEnd = value;
    if (cXClock* clock = m_kernel != nullptr ? m_kernel->m_clock : nullptr) {
      clock->ResetCountdown(kLevelSlot, 0.0f);
      clock->SetCountdownLength(kLevelSlot, 600.0f);
      clock->SetCountdownUserData(kLevelSlot, 0);
      clock->SetCountdownState(kLevelSlot, 3);
    }
    m_levelPrevious = value;
  }
  m_levelReset = 0;
}

float cInputLevel::GetLevel() {
  cXScopedLock guard(m_lock);
  return m_level;
}

void cInputLevel::AnimateLevel() {
  cXScopedLock guard(m_lock);
  cXClock* clock = m_kernel != nullptr ? m_kernel->m_clock : nullptr;
  if (clock == nullptr) {
    m_level = m_levelStart;
    return;
  }
  const float length = clock->GetCountdownLength(kLevelSlot);
  m_level = std::fabs(length) > 1.1754944e-38f
                ? m_levelStart + clock->GetCountdownValue(kLevelSlot) / length * (m_levelEnd - m_levelStart)
                : m_levelStart;
  if (clock->GetCountdownState(kLevelSlot) == 1 && length == 60.0f) {
    m_levelStart = m_level;
    m_levelEnd = m_level - 5.0f;
    clock->ResetCountdown(kLevelSlot, 0.0f);
    clock->SetCountdownLength(kLevelSlot, 600.0f);
    clock->RestartCountdown(kLevelSlot);
    clock->SetCountdownState(kLevelSlot, 3);
  }
}

// The input forwards its level calls.
void cXControll::SetLevel(float value) { m_level->SetLevel(value); }
float cXControll::GetLevel() { return m_level->GetLevel(); }

}  // namespace zqv
