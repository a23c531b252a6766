// Minigame play on the table screen: while the minigame runs on the
// cabinet's TV it takes the keys, and the room camera frames the TV.
#include <algorithm>
#include <string>

#include "kernel/debug.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "play/internal/game_modes.h"
#include "play/internal/minigame_view.h"
#include "play/internal/room_options.h"
#include "play/pinball_table.h"
#include "play/play_controls.h"
#include "play/play_links.h"
#include "ui/dialog_base.h"
#include "ui/dialog_callbacks.h"
#include "ui/input/dialog_navigation.h"

namespace zqv {

namespace {

// The minigame's bar in the in-game layer and its pause button, which the
// menu key presses.
constexpr char kMinigameBar[] = "minigame_bottom_menu";
constexpr char kMinigamePause[] = "ingame_minigame_options";

// The table's own menu panel and pause button: the bar stands in their place.
constexpr const char* kTableControls[] = {"ingame_menu", "win_ingame_options"};

}  // namespace

void cMinigameView::StepMinigamePlay(c_pinballtable& s) {
  for (const char* name : kTableControls) {
    cDialogBase* control = FindControl(name);
    if (control != nullptr && control->IsVisible()) control->SetVisible(false, true);
  }
  cDialogBase* bar = FindControl(kMinigameBar);
  if (bar != nullptr && !bar->IsVisible()) bar->SetVisible(true, true);
  // Return and the arrows are the minigame's: no table control keeps the
  // key focus to take them.
  if (KeyFocusOwner() != nullptr) SetKeyFocus(nullptr);
  if (s.variables != nullptr) s.variables->Get("MENU_BACK_BUTTON")->SetString(bar != nullptr ? kMinigamePause : "");
  AimMinigameView(s);
}

void cMinigameView::AimMinigameView(c_pinballtable& s) {
  // The HUD labels the views from 1; a view the room lacks falls back to
  // the first.
  const int32_t index = s.variables != nullptr ? s.variables->Get("options_minigamecam")->GetInt() : 0;
  const std::string view = "minigame" + std::to_string(std::max(index, 0) + 1);
  if (cRoomOptions::AimRoomCamera(s, view, false) || cRoomOptions::AimRoomCamera(s, "minigame1", false)) {
    s.minigameViewMissing = 0;
    return;
  }
  if (s.minigameViewMissing == 0) XLog(LOG_INFO, "c_pinballtable", "No room view %s", view.c_str());
  s.minigameViewMissing = 1;
}

void cMinigameView::startMinigame(c_pinballtable& s) {
  if (s.minigame != nullptr) return;
  s.minigame = CreateMinigame("minigame");
  if (s.minigame == nullptr) return;
  // The minigame's quit buttons: leaving the table ends the minigame and
  // brings the player back to the main menu.
  RegisterDialogCallback("back2menu", [&s] { s.OnMessage("EVENT_BACK_TO_MENU"); });
  s.minigame->OnMessage(("minigametype_" + s.GetModes().minigameId).c_str());
  s.minigame->Init();
  s.minigame->Enter();
  // The room camera frames the cabinet's screen from the first frame on;
  // the play step holds it there and Leave gives the camera back.
  AimMinigameView(s);
}

}  // namespace zqv
