// Where the play screen's messages run, and the messages held while the
// physics step is out.
#include "play/internal/message_hold.h"

#include <cstring>
#include <memory>

#include "kernel/thread_task.h"
#include "play/internal/menu_return.h"
#include "play/pinball_table.h"
#include "play/play_controls.h"
#include "table/table.h"

namespace zqv {

int cMessageHold::OnMessage(c_pinballtable& s, const char* text) {
  if (text == nullptr) return 1;
  if (!RunsHere(text)) {
    // The main thread's queue keeps the order the messages came in.
    std::shared_ptr<bool> alive = s.m_menuReturn->Alive();
    XThreadTask::RunOnMainThread([this, &s, alive, copy = std::string(text)] {
      if (*alive) RunOrHold(s, copy);
    });
    return 0;
  }
  return s.HandleMessage(text);
}

bool cMessageHold::RunsHere(const char* text) const {
  if (XThreadTask::IsMainThread()) return true;
  if (std::strstr(text, "load_") != nullptr || IsMessage(text, "changeNextTableT")) return true;
  return loaderThread.load() == std::this_thread::get_id();
}

std::thread::id cMessageHold::SetLoaderThread(std::thread::id loader) { return loaderThread.exchange(loader); }

// The main thread runs its queue while the frame's physics step is out, and a
// message's game logic (a game ended, balls reset) must not run beside it:
// such a message is held until the frame has waited for the step.
void cMessageHold::RunOrHold(c_pinballtable& s, const std::string& text) {
  const bool stepOut = s.table != nullptr && PhysicsStepRunning(s.table->physicsHandover.Status());
  if (stepOut || !held.empty()) {
    held.push_back(text);
    return;
  }
  s.HandleMessage(text.c_str());
}

void cMessageHold::RunHeld(c_pinballtable& s) {
  // A held message may send more; they queue behind the ones taken here.
  std::vector<std::string> taken;
  taken.swap(held);
  for (const std::string& text : taken) s.HandleMessage(text.c_str());
}

}  // namespace zqv
