// The figures' events waiting for the rules step: appended from any thread
// under their own lock, fired by the rules step with none of the manager's
// locks held (the script's lock comes first).
#pragma once

#include <deque>
#include <string>

#include "kernel/locks.h"

namespace zqv {

class cSoldierManager;

class cFiguresEvents {
 public:
  explicit cFiguresEvents(cSoldierManager& manager) : s_(manager) {}
  cFiguresEvents(const cFiguresEvents&) = delete;
  cFiguresEvents& operator=(const cFiguresEvents&) = delete;

  // Appends an event for the next rules step to fire (any thread).
  void QueueEvent(const std::string& name, const std::string& argument);
  // Fires the queued events in order, the ones their commands queue too.
  void FireQueuedEvents();
  // Drops the queued events.
  void ClearEvents();

  std::deque<std::string> pendingEventNames;
  std::deque<std::string> pendingEventArgs;
  cXCriticalSection eventLock;  // the two pending-event queues

 private:
  cSoldierManager& s_;
};

}  // namespace zqv
