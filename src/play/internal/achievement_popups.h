// The play screen's achievement pop-ups: the unlock callback queues the
// records the store does not show itself (any thread), and the frame shows
// them one at a time for 2.5 s each. The queue has its own leaf lock.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

#include "kernel/locks.h"

namespace zqv {

class cAchievementPopups {
 public:
  // The unlock callback becomes a no-op (the screen leaves or exits).
  static void ClearAchievementCallback();
  // Seconds a pop-up stays.
  static constexpr float kPopupSeconds = 2.5f;

  // Records without a store id become pop-ups. Any thread.
  void Queue(const std::string& storeId, const std::string& displayName);
  size_t Count();
  // " - " becomes a line break, then a "Sim" line between two others joins
  // them with " Sim ".
  static std::string FormatAchievementName(const std::string& displayName);
  // The frame's step: the open pop-up hides after its time, else the oldest
  // record shows.
  void Step(float frameTime);

 private:
  cXCriticalSection lock;
  std::deque<std::string> queue;  // display names, oldest first
  float timer = 0.0f;
};

}  // namespace zqv
