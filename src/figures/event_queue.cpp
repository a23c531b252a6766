// The figures' event queue: events appended from any thread, fired by the
// rules step after the ball contacts.
#include <string>
#include <utility>

#include "figures/figures_table.h"
#include "figures/internal/events.h"
#include "figures/mode_variables.h"
#include "figures/soldier_manager.h"
#include "kernel/variable.h"

namespace zqv {

void cFiguresEvents::QueueEvent(const std::string& name, const std::string& argument) {
  cXScopedLock events(eventLock);
  pendingEventNames.push_back(name);
  pendingEventArgs.push_back(argument);
}

void cFiguresEvents::ClearEvents() {
  cXScopedLock events(eventLock);
  pendingEventNames.clear();
  pendingEventArgs.clear();
}

// The script's lock comes before ours (its commands reach the manager), so
// the events fire with none of the manager's locks held.
void cFiguresEvents::FireQueuedEvents() {
  // Commands of the fired events may queue more on this thread: the same
  // loop fires them.
  for (;;) {
    std::string name;
    std::string argument;
    {
      cXScopedLock events(eventLock);
      if (pendingEventNames.empty()) return;
      name = std::move(pendingEventNames.front());
      argument = std::move(pendingEventArgs.front());
      pendingEventNames.pop_front();
      pendingEventArgs.pop_front();
    }
    if (!argument.empty()) {
      if (cVariable* parm = ModeVariable("soldierParm")) parm->SetString(argument);
    }
    s_.table->CallEvent(name);
  }
}

}  // namespace zqv
