// The table's flipper hook: a second pass of the keys in a frame and the
// player's input code.
#include "kernel/controll.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "play/internal/game_modes.h"
#include "play/pinball_table.h"
#include "play/play_controls.h"
#include "table/table.h"
#include "ui/dialog_base.h"

namespace zqv {

void c_pinballtable::OnFlipperCallback() {
  if (table == nullptr || table->getInfo(TABLE_INFO_GAME_STARTED) == 0 || table->getInfo(TABLE_INFO_RUN_STATE) != 0)
    return;
  if (flipperCallCount != 0) {
    // A second pass of the keys in one frame: read the input again first.
    if (input != nullptr) input->Update(1.0 / 360.0);
    RefreshUI(UI_REFRESH_ANALOG_NUDGE);
  }
  ++flipperCallCount;
  if (GetModes().replayMode != 0) return;
  if (GetModes().networkMode != 0) {
    // Only on the local player's turn with the HUD shown.
    const int32_t localPlayer = GetLocalPlayerIndex();
    const int32_t current = variables != nullptr ? variables->Get("currentPlayer")->GetInt() : -1;
    cDialogBase* hud = FindControl("ingame");
    if (localPlayer < 0 || localPlayer != current || hud == nullptr || !hud->IsVisibleInTree()) return;
  }
  RefreshUI(UI_REFRESH_PLAYER_INPUT);
}

}  // namespace zqv
