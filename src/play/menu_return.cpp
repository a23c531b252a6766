// The play screen's way back to the menu: a worker waits for the fade to
// black, its completion switches on the main thread.
#include "play/internal/menu_return.h"

#include <string>

#include "kernel/kernel.h"
#include "kernel/sleep.h"
#include "kernel/thread_task.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "kernel/window.h"
#include "play/pinball_table.h"
#include "ui/dialog_events.h"
#include "ui/dialog_script.h"

namespace zqv {

void cMenuReturn::Close() {
  *alive = false;
  closing = true;
  while (fadeWaiters.load() > 0) SleepMs(1);
}

void cMenuReturn::BackToMenu(c_pinballtable& s) {
  cScreenFade& fade = s.GetFade();
  fade.SetFrom(0.0f, 0.0f, 0.0f, 0.0f);
  fade.SetTo(0.0f, 0.0f, 0.0f, 1.0f);
  fade.Reset();
  fade.Start();
  fadeWaiters.fetch_add(1);
  std::shared_ptr<bool> token = alive;
  XThreadTask::StartWorker(
      [this, &fade] {
        // The frame advances the fade; this only watches it, under its lock.
        for (;;) {
          SleepMs(16);
          if (closing.load() || fade.HasFinished()) break;
        }
        fadeWaiters.fetch_sub(1);  // the last touch of the screen
      },
      [&s, token] {
        if (*token) ReturnToMenu(s);
      });
}

void cMenuReturn::ReturnToMenu(c_pinballtable& s) {
  if (s.variables != nullptr) {
    // The dialog files' scripts decide what happens on the way out.
    const std::string script = s.variables->Get("MENU_AFTEREXIT")->GetString();
    if (cDialogScript* exitScript = script.empty() ? nullptr : FindDialogScript(script)) {
      ArithmeticExpressionNode result;
      exitScript->Execute(result);
    }
  }
  s.SwitchTo("menu", 1);
  cXKernel* kernel = GetKernel();
  // A table started from the command line is played once.
  if (kernel != nullptr && kernel->HasSwitch("skipmenu") && s.window != nullptr && s.window->GetWindowCount() > 0) {
    if (cWindow* first = s.window->GetWindow(0)) first->Close();
  }
}

}  // namespace zqv
