#include "ui/dialog_events.h"

#include <algorithm>

#include "kernel/event_control.h"
#include "kernel/kernel.h"
#include "kernel/locks.h"
#include "ui/dialog_base.h"
#include "ui/dialog_context.h"
#include "ui/dialog_registry.h"
#include "ui/dialog_script.h"
#include "ui/settings/dialog_settings.h"

namespace zqv {

std::deque<std::pair<std::string, cDialogBase*>>& DialogEventQueue() { return GetDialogContext().eventQueue; }

std::deque<std::string>& DialogMessageQueue() { return GetDialogContext().messageQueue; }

void RunQueuedDialogEvents() {
  cXScopedLock guard(GetDialogLock());
  auto& queue = DialogEventQueue();
  while (!queue.empty()) {
    // Taken off before it runs, so a script that runs the queue itself
    // cannot run the same entry again.
    std::pair<std::string, cDialogBase*> entry = std::move(queue.front());
    queue.pop_front();
    entry.second->RunEvent(entry.first);
  }
}

void ForgetQueuedDialogEvents(const cDialogBase* control) {
  cXScopedLock guard(GetDialogLock());
  auto& queue = DialogEventQueue();
  queue.erase(
      std::remove_if(queue.begin(), queue.end(), [control](const auto& entry) { return entry.second == control; }),
      queue.end());
}

std::map<std::string, cDialogScript*>& GlobalDialogScripts() { return GetDialogContext().globalScripts; }

cDialogScript* FindDialogScript(const std::string& path) {
  size_t separator = path.find("::");
  if (separator == std::string::npos) {
    auto& scripts = GlobalDialogScripts();
    auto found = scripts.find(path);
    return found != scripts.end() ? found->second : nullptr;
  }
  cDialogBase* control = FindDialog(path.substr(0, separator).c_str());
  return control != nullptr ? control->FindEvent(path.substr(separator + 2)) : nullptr;
}

void ForgetGlobalDialogScript(const cDialogScript* script) {
  auto& scripts = GlobalDialogScripts();
  for (auto entry = scripts.begin(); entry != scripts.end();) {
    entry = entry->second == script ? scripts.erase(entry) : std::next(entry);
  }
}

// Each message leaves the queue under the dialog lock and goes out without
// it: a screen's handler may take the render device's lock, which the frame
// takes before the dialog lock.
void FlushControlMessages() {
  cXKernel* kernel = DialogKernel();
  for (;;) {
    std::string text;
    {
      cXScopedLock guard(GetDialogLock());
      auto& queue = DialogMessageQueue();
      if (queue.empty()) return;
      text = std::move(queue.front());
      queue.pop_front();
    }
    if (kernel != nullptr && kernel->m_eventControl != nullptr) kernel->m_eventControl->Broadcast(text.c_str());
  }
}

}  // namespace zqv
