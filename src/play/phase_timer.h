// A frame timer of the clock started for one scope of the play screen's
// frame; Stop ends it early.
#pragma once

#include "kernel/clock.h"

namespace zqv {

class cPlayPhaseTimer {
 public:
  cPlayPhaseTimer(cXClock* clock, const char* name) : m_timer(clock != nullptr ? clock->GetTimer(name) : nullptr) {
    if (m_timer != nullptr) m_timer->Start();
  }
  ~cPlayPhaseTimer() { Stop(); }
  cPlayPhaseTimer(const cPlayPhaseTimer&) = delete;
  cPlayPhaseTimer& operator=(const cPlayPhaseTimer&) = delete;
  void Stop() {
    if (m_timer != nullptr) m_timer->Stop();
    m_timer = nullptr;
  }

 private:
  cXTimer* m_timer;
};

}  // namespace zqv
