// The play screen's direct start (internal/command_line_start.h).
#include <array>
#include <string>

#include "kernel/kernel.h"
#include "play/internal/command_line_start.h"
#include "play/pinball_table.h"
#include "play/play_controls.h"
#include "ui/dialog_base.h"

namespace zqv {

namespace {

struct sModeSwitch {
  const char* value;
  const char* checkbox;
};

// Indexed by mode number; the three classic modes share the first box and
// pick their variant on a second page.
constexpr std::array<sModeSwitch, 9> kModes = {{{"classic_arcade", "gamemod_classic"},
                                                {"classic_simulation", "gamemod_classic"},
                                                {"classic_user", "gamemod_classic"},
                                                {"90sec", "gamemod_90sec"},
                                                {"targeteliminator", "gamemod_target"},
                                                {"lamphunter", "gamemod_lamphunter"},
                                                {"checkpoint", "gamemod_checkpoint"},
                                                {"challenge", "gamemod_timetrial"},
                                                {"survivor", "gamemod_survivor"}}};
constexpr std::array<const char*, 3> kClassicBoxes = {"game_mode_01", "game_mode_02", "game_mode_03"};
constexpr std::array<const char*, 4> kPlayerBoxes = {"player_01", "player_02", "player_03", "player_04"};

constexpr float kStepSeconds = 0.2f;

// Null unless the control may be used the way a player could.
cDialogBase* Usable(const char* name, int32_t type) {
  cDialogBase* control = FindControl(name, type);
  if (control == nullptr || !control->IsVisibleInTree() || !control->IsEnabledInTree(false) ||
      control->IsDisabledInTree()) {
    return nullptr;
  }
  return control;
}

void Release(cDialogBase* control) {
  if (control->flushHook) control->flushHook();
}

void Tick(cDialogBase* box) {
  if (box == nullptr) return;
  box->OnChildEvent(box, "down", 0);
  box->OnChildEvent(box, "up", 0);
  Release(box);
}

}  // namespace

bool cCommandLineStart::Parse(const std::string& gameMode, const std::string& players, int32_t& mode,
                              int32_t& playerCount) {
  mode = -1;
  for (size_t i = 0; i < kModes.size(); ++i) {
    if (gameMode == kModes[i].value) mode = static_cast<int32_t>(i);
  }
  playerCount = 0;
  if (players.size() == 1 && players[0] >= '1' && players[0] <= '4') playerCount = players[0] - '0';
  return mode >= 0 && playerCount > 0;
}

void cCommandLineStart::Run(const cXKernel& switches, float frameTime) {
  if (stage == -1) return;
  if (!switches.HasSwitch("skipmenu") || !switches.HasSwitch("skipmenu_gamemode") ||
      !switches.HasSwitch("skipmenu_player")) {
    return;
  }
  int32_t mode = 0;
  int32_t players = 0;
  if (!Parse(switches.GetSwitchValue("skipmenu_gamemode"), switches.GetSwitchValue("skipmenu_player"), mode, players)) {
    return;
  }
  if (!IsControlShown("ingame_menu")) return;

  timer += frameTime;
  if (timer <= kStepSeconds) return;

  switch (stage) {
    case 0:
      PressAndRelease(Usable("ingame_button_play", DIALOG_TYPE_BUTTON));
      stage = 1;
      break;
    case 1:
      if (!IsControlShown("ingame_play_menu")) return;
      Tick(Usable(kModes[static_cast<size_t>(mode)].checkbox, DIALOG_TYPE_CHECKBOX));
      stage = mode <= 2 ? 3 : 2;
      break;
    case 3:
      if (!IsControlShown("ingame_play_menu")) return;
      Tick(Usable(kClassicBoxes[static_cast<size_t>(mode)], DIALOG_TYPE_CHECKBOX));
      stage = 4;
      break;
    case 4:
      if (!IsControlShown("ingame_play_menu")) return;
      Tick(Usable(kPlayerBoxes[static_cast<size_t>(players - 1)], DIALOG_TYPE_CHECKBOX));
      stage = 2;
      break;
    case 2:
      if (!IsControlShown("ingame_play_menu")) return;
      PressAndRelease(FindControl("menu_ingame_play_save", DIALOG_TYPE_BUTTON));
      stage = -1;
      break;
    default: return;
  }
  timer = 0.0f;
}

void c_pinballtable::StartFromCommandLine(float frameTime) { m_commandLineStart->Step(frameTime); }

void cCommandLineStart::Step(float frameTime) {
  if (cXKernel* kernel = GetKernel()) Run(*kernel, frameTime);
}

}  // namespace zqv
