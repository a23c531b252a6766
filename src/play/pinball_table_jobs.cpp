// The play screen's jobs: the way back to the menu (a worker waits for the
// fade to black, its completion switches on the main thread), the
// minigame's hand-over and the table's flipper hook.
#include <string>

#include "kernel/controll.h"
#include "kernel/kernel.h"
#include "kernel/sleep.h"
#include "kernel/thread_task.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "kernel/window.h"
#include "play/internal/minigame_view.h"
#include "play/pinball_table.h"
#include "play/play_controls.h"
#include "play/play_links.h"
#include "table/table.h"
#include "ui/dialog_base.h"
#include "ui/dialog_callbacks.h"
#include "ui/dialog_events.h"
#include "ui/dialog_script.h"

namespace zqv {

void c_pinballtable::BackToMenu() {
  fade.SetFrom(0.0f, 0.0f, 0.0f, 0.0f);
  fade.SetTo(0.0f, 0.0f, 0.0f, 1.0f);
  fade.Reset();
  fade.Start();
  m_fadeWaiters.fetch_add(1);
  std::shared_ptr<bool> alive = m_alive;
  XThreadTask::StartWorker(
      [this] {
        // The frame advances the fade; this only watches it, under its lock.
        for (;;) {
          SleepMs(16);
          if (m_closing.load() || fade.HasFinished()) break;
        }
        m_fadeWaiters.fetch_sub(1);  // the last touch of the screen
      },
      [this, alive] {
        if (*alive) ReturnToMenu();
      });
}

void c_pinballtable::ReturnToMenu() {
  if (variables != nullptr) {
    // The dialog files' scripts decide what happens on the way out.
    const std::string script = variables->Get("MENU_AFTEREXIT")->GetString();
    if (cDialogScript* exitScript = script.empty() ? nullptr : FindDialogScript(script)) {
      ArithmeticExpressionNode result;
      exitScript->Execute(result);
    }
  }
  SwitchTo("menu", 1);
  cXKernel* kernel = GetKernel();
  // A table started from the command line is played once.
  if (kernel != nullptr && kernel->HasSwitch("skipmenu") && window != nullptr && window->GetWindowCount() > 0) {
    if (cWindow* first = window->GetWindow(0)) first->Close();
  }
}

void c_pinballtable::startMinigame() {
  if (minigame != nullptr) return;
  minigame = CreateMinigame("minigame");
  if (minigame == nullptr) return;
  // The minigame's quit buttons: leaving the table ends the minigame and
  // brings the player back to the main menu.
  RegisterDialogCallback("back2menu", [this] { OnMessage("EVENT_BACK_TO_MENU"); });
  minigame->OnMessage(("minigametype_" + minigameId).c_str());
  minigame->Init();
  minigame->Enter();
  // The room camera frames the cabinet's screen from the first frame on;
  // the play step holds it there and Leave gives the camera back.
  cMinigameView::AimMinigameView(*this);
}

void c_pinballtable::OnFlipperCallback() {
  if (table == nullptr || table->getInfo(TABLE_INFO_GAME_STARTED) == 0 || table->getInfo(TABLE_INFO_RUN_STATE) != 0)
    return;
  if (flipperCallCount != 0) {
    // A second pass of the keys in one frame: read the input again first.
    if (input != nullptr) input->Update(1.0 / 360.0);
    RefreshUI(UI_REFRESH_ANALOG_NUDGE);
  }
  ++flipperCallCount;
  if (replayMode != 0) return;
  if (networkMode != 0) {
    // Only on the local player's turn with the HUD shown.
    const int32_t localPlayer = GetLocalPlayerIndex();
    const int32_t current = variables != nullptr ? variables->Get("currentPlayer")->GetInt() : -1;
    cDialogBase* hud = FindControl("ingame");
    if (localPlayer < 0 || localPlayer != current || hud == nullptr || !hud->IsVisibleInTree()) return;
  }
  RefreshUI(UI_REFRESH_PLAYER_INPUT);
}

}  // namespace zqv
