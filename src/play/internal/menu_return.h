// The play screen's way back to the menu and the token its workers and
// handlers check: "EVENT_BACK_TO_MENU" fades to black, a worker watches
// the fade and its completion switches to the menu on the main thread.
// Closing stops the worker and waits for it; a completion or handler that
// comes after the screen has gone does nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace zqv {

class c_pinballtable;

class cMenuReturn {
 public:
  // True while the screen lives; shared with what may outlive it.
  std::shared_ptr<bool> Alive() const { return alive; }
  // The screen goes: the token cleared, the fade's worker stopped and
  // waited for.
  void Close();
  // Fades to black and returns to the menu once the fade has ended.
  void BackToMenu(c_pinballtable& s);
  // The return's main-thread part: the exit script, the switch to "menu"
  // and, when started with "skipmenu", the main window closed.
  static void ReturnToMenu(c_pinballtable& s);

 private:
  std::atomic<int32_t> fadeWaiters{0};
  std::atomic<bool> closing{false};
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace zqv
