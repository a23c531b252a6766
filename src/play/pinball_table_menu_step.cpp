// The logic phase of the play screen's frame: the table view beside the
// open menu panel, the menu buttons' texts, the input the menu pages need
// beyond the dialogs' own (bumpers, key capture, rules scrolling), the idle
// hiding of the panels, the UI refreshes, then the table's own step and the
// play clock.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "fs/language.h"
#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "gfx/vr_device.h"
#include "kernel/clock.h"
#include "kernel/controll.h"
#include "kernel/kernel.h"
#include "kernel/number_util.h"
#include "kernel/text_util.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "online/achievements.h"
#include "online/leaderboard_page.h"
#include "online/leaderboard_store.h"
#include "online/steam_network.h"
#include "play/pinball_table.h"
#include "play/play_controls.h"
#include "play/play_helpers.h"
#include "table/table.h"
#include "ui/controls/dialog_button.h"
#include "ui/controls/dialog_checkbox.h"
#include "ui/controls/dialog_radio_panel.h"
#include "ui/controls/dialog_scrollbar.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog_base.h"
#include "ui/dialog_effects.h"
#include "ui/input/dialog_navigation.h"

namespace zqv {

namespace {

constexpr int32_t kIdleCountdown = 3;
// The panels hide after this long without input.
constexpr float kIdleSeconds = 5.0f;

const char* const kSidePanels[] = {"ingame_suboptions_left", "ingame_env_left", "menu_options_gamemod_left_preview",
                                   "ingame_menu_right"};
const char* const kModeBoxes[] = {"gamemod_classic",    "gamemod_checkpoint", "gamemod_timetrial", "gamemod_survivor",
                                  "gamemod_lamphunter", "gamemod_target",     "gamemod_90sec"};
const char* const kIdlePanels[] = {"menu_ingame_bottom", "ingame_table_info", "ingame_table_achievements_win",
                                   "ingame_table_stat_win"};
const char* const kMenuActions[] = {"menu_up", "menu_down", "menu_left", "menu_right", "menu_select", "menu_cancel"};

std::string Text(cVariableTable* variables, const char* name) { return variables->Get(name)->GetString(); }

void SetBothLabels(const char* buttonName, const std::string& text) {
  if (auto* button = static_cast<cDialogButton*>(FindControl(buttonName, DIALOG_TYPE_BUTTON))) button->SetLabel(text);
}

void Fade(const char* name, bool visible) {
  if (cDialogBase* control = FindControl(name)) DialogEffects().AddVisible(control, visible, false);
}

void QueueOn(const char* name, const char* event) {
  if (cDialogBase* control = FindControl(name)) control->QueueEvent(event);
}

// The store controllers' digital action of "MenuControls" in that state bit.
bool StoreMenuAction(cXControll* input, int32_t controller, const char* action, int32_t bit) {
  return (StoreActionState(input, "MenuControls", action, controller) & bit) != 0;
}

}  // namespace

std::string c_pinballtable::BoardStanding(int64_t rank, int64_t entries) {
  if (rank == 0 || entries < 1) return "--";
  const double share = static_cast<double>(rank) / static_cast<double>(entries) * 100.0;
  return std::to_string(static_cast<int32_t>(std::ceil(share)));
}

void c_pinballtable::StepLeaderboardPage(float frameTime) {
  menuStep.nameCountdown -= frameTime;
  if (menuStep.nameCountdown < 0.0f) {
    menuStep.nameCountdown = 5.0f;
    if (leaderboardDownload != nullptr && leaderboardDownload->state == LEADERBOARD_DONE) {
      int32_t row = 1;
      for (const LeaderboardEntry_t& entry : leaderboardDownload->entries) {
        char control[48];
        std::snprintf(control, sizeof(control), "leaderboards_player_name_%02d", row++);
        if (cDialogBase* name = FindControl(control, DIALOG_TYPE_TEXT)) name->SetTextUtf8(GetFriendName(entry.userId));
      }
    }
  }
  const std::string board = GetLeaderboardDisplayName(variables->Get("LEADERBOARD_TYPE_ID")->GetInt());
  const int64_t best = GetLocalLeaderboards()->GetBestScore(board);
  variables->Get("OFFLINE_SCORE")
      ->SetString(FormatNumberGrouped(best, 2, variables->Get("options_dmd_separator")->GetString()));
}

void c_pinballtable::UpdateInGameMenu(float frameTime) {
  // Without the kernel's components only the table steps.
  if (HasFrameComponents()) StepMenu(frameTime);
  StepTable(frameTime);
}

void c_pinballtable::StepMenu(float frameTime) {
  const std::string page = Text(variables, "MENU_BACK_BUTTON");
  const bool mainPage = page == "ingame_button_exit";
  const bool modePage = page == "menu_ingame_play_back";
  const bool boardPage = page == "leaderboards_button_back";
  const bool freecamPage = page == "freecam_button_back";
  const bool vr = device->GetRenderState(kRenderStateVR) != 0;

  SlideTableBesideMenu(frameTime, vr);
  ShowAchievementProgress(mainPage);
  if (modePage) StepModePage();
  // The leaderboard page's player names (every 5 s) and the board's local best.
  if (boardPage) StepLeaderboardPage(frameTime);
  if (mainPage || boardPage || modePage) ShowBoardStandings();
  // Idle hiding of the panels, never in a network game.
  if (networkMode == 0) StepIdleHiding(mainPage, freecamPage, vr);

  QueueUIRefresh(UI_REFRESH_BACK_KEY);
  // Binding capture and rules scrolling.
  StepBindingPages(frameTime);
  for (int32_t code : {UI_REFRESH_FRAME_6, UI_REFRESH_DUST, UI_REFRESH_HUD, UI_REFRESH_FRAME_8, UI_REFRESH_FRAME_53}) {
    QueueUIRefresh(code);
  }
  DrainUIRefreshQueue();
  StepRecenterKeys();

  const bool running =
      table != nullptr && table->getInfo(TABLE_INFO_GAME_STARTED) != 0 && table->getInfo(TABLE_INFO_RUN_STATE) == 0;
  if (running) RefreshUI(UI_REFRESH_ANALOG_NUDGE);
  if (minigameMode == 1 && IsControlShown("ingame")) RefreshUI(UI_REFRESH_MINIGAME_PLAY);
}

// The table view beside the open panel: it glides there while the menu is
// open and follows at once otherwise.
void c_pinballtable::SlideTableBesideMenu(float frameTime, bool vr) {
  sMenuStepState& state = menuStep;
  float target[2] = {0.0f, 0.0f};
  if (!vr) {
    for (const char* name : kSidePanels) {
      cDialogBase* panel = FindControl(name);
      if (panel == nullptr || !panel->IsVisibleInTree()) continue;
      const sDialogRect rect = panel->GetBaseDimension();
      target[0] = rect.left + rect.right - 1.0f;
      target[1] = 1.0f - rect.top - rect.bottom;
      break;
    }
  }
  if (!state.haveMenuOpen) {
    state.lastMenuOpen = menuOpen;
    state.haveMenuOpen = true;
  }
  if (menuOpen != state.lastMenuOpen) {
    if (menuOpen == 1) {
      menuOffset[0] = target[0];
      menuOffset[1] = target[1];
    } else {
      roomViewShown = 0;  // the pages that showed it are gone
    }
    state.lastMenuOpen = menuOpen;
  }
  if (menuOpen == 1) {
    const float f = std::clamp(frameTime * 10.0f, 0.0f, 1.0f);
    menuOffset[0] += (target[0] - menuOffset[0]) * f;
    menuOffset[1] += (target[1] - menuOffset[1]) * f;
  } else {
    menuOffset[0] = target[0];
    menuOffset[1] = target[1];
  }
}

// The achievement button and the "Achievements" board's best.
void c_pinballtable::ShowAchievementProgress(bool mainPage) {
  cManAchievement* achievements = GetKernel()->m_achievements;
  if (achievements == nullptr) return;
  const int32_t points = achievements->GetPoints();
  if (mainPage) {
    std::string percent;
    FloatToStringPadded(percent, achievements->GetAverageProgress() * 100.0f, 0, ' ', 2);
    SetBothLabels("ingame_button_achievements",
                  GetCurrentLanguage()->getText("ingame.button.achievements") + "\n(" + percent + "#)");
  }
  GetLocalLeaderboards()->SetBestScore("Achievements", points);
}

// The board buttons: each board's standing from the local store's last
// check; "--%" without one.
void c_pinballtable::ShowBoardStandings() {
  const int32_t saved = variables->Get("LEADERBOARD_TYPE_ID_SAVE")->GetInt();
  for (int32_t board = 0; board <= 15; ++board) {
    const std::string name = StringReplaceAll(GetLeaderboardNameKey(board), "-", "\n");
    const sLeaderboardEntry record = GetLocalLeaderboards()->GetEntry(GetLeaderboardDisplayName(board));
    const std::string standing = BoardStanding(record.rank, record.total);
    if (board == saved) SetBothLabels("ingame_button_leaderboards", "LEADERBOARDS\n(TOP " + standing + "%)");
    char control[40];
    std::snprintf(control, sizeof(control), "leaderboards_type_show_%02d", board);
    auto* box = static_cast<cDialogCheckbox*>(FindControl(control, DIALOG_TYPE_CHECKBOX));
    if (box != nullptr && box->GetLabel() != nullptr) box->GetLabel()->SetTextUtf8(name + "\n(TOP " + standing + "%)");
  }
}

void c_pinballtable::StepTable(float frameTime) {
  sMenuStepState& state = menuStep;
  if (table == nullptr) return;
  flipperCallCount = 0;
  table->flipperKeyHook = [this] { OnFlipperCallback(); };
  table->onFlipperKey();
  if (camera != nullptr) {
    camera->GetMatrix(pickInverseView, cManCamera::MATRIX_VIEW_INVERSE);
    camera->GetMatrix(pickProjection, cManCamera::MATRIX_PROJECTION);
  }
  table->update(frameTime);
  if (variables == nullptr || clock == nullptr) return;

  // 20. The play clock.
  if (table->getInfo(TABLE_INFO_GAME_STARTED) != 0 && table->getInfo(TABLE_INFO_RUN_STATE) == 0) {
    cVariable* time = variables->Get("current_time");
    time->SetFloat(time->GetFloat() + frameTime);
  } else if (clock->GetCountdownState(0) == 3) {
    RefreshUI(UI_REFRESH_ATTRACT_COUNTDOWN);
    RefreshUI(UI_REFRESH_ANALOG_NUDGE);
  }

  // 21. The orbiting preview of the camera page.
  if (cameraPreviewActive != 0) {
    if (camera != nullptr) camera->SetMode(0);
    state.orbitAngle = std::fmod(state.orbitAngle + frameTime * 0.8f, 6.2831854820251465f);
    const float s = std::sin(state.orbitAngle);
    const float c = std::cos(state.orbitAngle);
    const float a = (1.0f - s) * 0.5f * 110.0f - 50.0f;
    const float b = (c + 1.0f) * 0.5f * 60.0f - 30.0f;
    // A smaller table than the orbit's keeps the preview ball on its playfield.
    const VECTOR3 at = FitPreviewOrbit(b, a, table->playfieldBoxMin, table->playfieldBoxMax);
    table->updateCamera(1.0f, at);
    table->onAction(TABLE_ACTION_PREVIEW_BALL_X, static_cast<int32_t>(at.x * 100.0f));
    table->onAction(TABLE_ACTION_PREVIEW_BALL_Z, static_cast<int32_t>(at.z * 100.0f));
  } else {
    state.orbitAngle = 0.0f;
    StepAttractCamera();
  }
}

void c_pinballtable::StepAttractCamera() {
  // Before a game nothing follows a ball, and a camera never aimed looks from
  // the origin at the origin: the table's camera is driven at the middle of
  // the playfield instead, so the waiting table is seen whole. The top view
  // places itself in the table's own step.
  // A room view keeps the camera it aimed while it shows; a game takes the
  // camera from it.
  // A minigame game keeps the camera on the cabinet's screen.
  if (table == nullptr || table->camera == nullptr || minigameMode == 1) return;
  if (table->getInfo(TABLE_INFO_GAME_STARTED) != 0) roomViewShown = 0;
  if (table->getInfo(TABLE_INFO_GAME_STARTED) != 0 || table->getInfo(TABLE_INFO_CABINET_MODE) != 0 ||
      roomViewShown != 0)
    return;
  const VECTOR3 middle = table->playfieldBoxMin.Add(table->playfieldBoxMax).Scale(0.5f);
  table->updateCamera(1.0f, middle);
}

void c_pinballtable::StepModePage() {
  int32_t direction = 0;
  bool start = false;
  sControllerProfile* previous = input->GetProfile();
  for (sControllerProfile* profile : input->GetConnectedProfiles()) {
    input->SetProfile(profile);
    if (input->GetProfileState() != 1) continue;
    if ((input->GetButtonState(8) & 2) != 0) {
      direction = -1;
    } else if ((input->GetButtonState(9) & 2) != 0) {
      direction = 1;
    } else if ((input->GetButtonState(15) & 2) != 0) {
      start = true;
    }
    if (direction != 0 || start) break;
  }
  input->SetProfile(previous);
  if (direction == 0 && !start) return;

  bool selectable[7] = {};
  int32_t count = 0;
  for (int32_t i = 0; i < 7; ++i) {
    cDialogBase* box = FindControl(kModeBoxes[i], DIALOG_TYPE_CHECKBOX);
    selectable[i] = box != nullptr && !box->IsDisabledInTree();
    if (selectable[i]) ++count;
  }
  auto* radio = static_cast<cDialogRadioPanel*>(FindControl("options_gamemod_bar_radio", DIALOG_TYPE_RADIOPANEL));
  if (direction != 0) {
    if (radio == nullptr || radio->IsDisabledInTree() || count < 2) return;
    int32_t index = radio->GetIndex();
    for (int32_t step = 0; step < 7; ++step) {
      index += direction;
      if (index < 0) index = 6;
      if (index > 6) index = 0;
      if (selectable[index]) break;
    }
    radio->SetIndex(index, true, false);
    SetKeyFocus(FindControl(kModeBoxes[index]));
    return;
  }
  cDialogBase* play = FindControl("menu_ingame_play_save", DIALOG_TYPE_BUTTON);
  if (play != nullptr && !play->IsDisabledInTree() && play->IsVisibleInTree()) PressControl(play);
}

void c_pinballtable::StepIdleHiding(bool mainPage, bool freecamPage, bool vr) {
  if (mainPage || freecamPage) {
    if (clock->GetCountdownChanged(kIdleCountdown) == 4 && clock->GetCountdownState(kIdleCountdown) == 1) {
      cDialogBase* focus = KeyFocusOwner();
      variables->Get("menu_demo_key")->SetString(focus != nullptr ? focus->GetName() : "");
      if (mainPage) {
        for (const char* name : kIdlePanels) Fade(name, false);
      } else {
        Fade("ingame_freecam_menu", false);
      }
      variables->Get("menu_demo")->SetInt(1);
    }
  } else {
    variables->Get("menu_demo")->SetInt(0);
  }

  bool woke = vr;
  for (int32_t touch = 0; touch < 10 && !woke; ++touch) woke = input->GetTouchState(touch) == 1;
  const sInputPair moved = input->GetPointerDelta();
  if (std::fabs(moved.x) > 0.01f || std::fabs(moved.y) > 0.01f) woke = true;
  for (int32_t key : {265, 264, 263, 262, 257, 256}) {
    if (woke) break;
    woke = (input->GetKeyState(key) & 2) != 0;
  }
  for (int32_t controller : input->GetControllerIndices()) {
    for (const char* action : kMenuActions) {
      if (woke) break;
      woke = StoreMenuAction(input, controller, action, 2);
    }
  }
  if (!woke) {
    sControllerProfile* previous = input->GetProfile();
    for (sControllerProfile* profile : input->GetConnectedProfiles()) {
      input->SetProfile(profile);
      for (int32_t button = 0; button <= 24 && !woke; ++button) woke = (input->GetButtonState(button) & 2) != 0;
      for (int32_t pad : {26, 27}) {
        const sInputPair value = input->GetStick(pad);
        if (std::fabs(value.x) > 0.01f || std::fabs(value.y) > 0.01f) woke = true;
      }
      for (int32_t trigger : {28, 29}) {
        if (input->GetStick(trigger).x > 0.1f) woke = true;
      }
      if (woke) break;
    }
    input->SetProfile(previous);
  }
  if (woke) variables->Get("menu_demo_back")->SetInt(1);

  if (variables->Get("menu_demo_back")->GetInt() != 1) return;
  variables->Get("menu_demo_back")->SetInt(0);
  clock->ResetCountdown(kIdleCountdown, 0.0f);
  // Until the in-game menu first opens nothing else gives the countdown its
  // length: of length 0 it ran out in the next frame, so every key that
  // woke the panels also gave the focus back to where it was, and the
  // arrows could not leave the table page's OPTIONS.
  clock->SetCountdownLength(kIdleCountdown, kIdleSeconds);
  clock->SetCountdownState(kIdleCountdown, 3);
  if (variables->Get("menu_demo")->GetInt() != 1) return;
  const std::string focus = Text(variables, "menu_demo_key");
  if (!focus.empty()) SetKeyFocus(FindControl(focus.c_str()));
  if (mainPage) {
    for (const char* name : kIdlePanels) Fade(name, true);
  } else if (freecamPage) {
    Fade("ingame_freecam_menu", true);
  }
  variables->Get("menu_demo")->SetInt(0);
}

void c_pinballtable::StoreBinding(int32_t code, bool gamepad) {
  const std::string action = Text(variables, "keyboard_cnt_select");
  variables->Get("KEY_" + action)->SetInt(code);
  const char* back = gamepad ? "gamepad_set_button_back" : "keyboard_set_button_back";
  const size_t alt = action.find("_alt");
  if (alt == std::string::npos) {
    const std::string label = action + "_info";
    if (gamepad) {
      SetGamepadLabel(label.c_str(), code);
    } else {
      SetKeyLabel(label.c_str(), code);
    }
    variables->Get("keyboard_cnt_select")->SetString(action + "_alt");
    QueueOn(back, gamepad ? "gamepad_sec" : "keyboard_sec");
    return;
  }
  const std::string label = action.substr(0, alt) + "_info";
  if (gamepad) {
    AddGamepadLabel(label.c_str(), code);
  } else {
    AddKeyLabel(label.c_str(), code);
  }
  QueueOn(back, gamepad ? "gamepad_pri" : "keyboard_pri");
  QueueOn(back, "onClickUp");
}

void c_pinballtable::StepRecenterKeys() {
  iVRDevice* headset = device->GetVRDevice();
  if (headset == nullptr) return;
  for (const char* name : {"KEY_cnt_recenter", "KEY_cnt_recenter_alt"}) {
    const int32_t key = variables->Get(name)->GetInt();
    if ((input->GetKeyState(key) & 2) == 0) continue;
    headset->ResetSeatedPose();
    return;
  }
}

void c_pinballtable::StepBindingPages(float frameTime) {
  // 8. The keyboard page takes the lowest key released this frame; not in
  // the frame it opens, whose released key is the one that opened it.
  const bool keyboardPage = IsControlShown("ingame_leaderboards_keyboard_set");
  const bool keyboardPageWasShown = menuStep.keyboardPageShown;
  menuStep.keyboardPageShown = keyboardPage;
  if (keyboardPage && keyboardPageWasShown) {
    if (!input->HasKeyboard()) {
      QueueOn("keyboard_set_button_back", "onClickUp");
    } else {
      for (int32_t key = 0; key <= 348; ++key) {
        if ((input->GetKeyState(key) & 4) == 0) continue;
        StoreBinding(key == 256 ? -1 : key, false);
        break;
      }
    }
  }

  const bool gamepadPage = IsControlShown("ingame_leaderboards_gamepad_set");
  const bool rulesPage = IsControlShown("ingame_rules_menu");
  sControllerProfile* previous = input->GetProfile();
  std::vector<sControllerProfile*> profiles = input->GetConnectedProfiles();
  // 9. Without a connected pad the gamepad page closes.
  if (gamepadPage) {
    bool connected = false;
    for (sControllerProfile* profile : profiles) {
      input->SetProfile(profile);
      if (input->GetProfileState() == 1) connected = true;
    }
    if (!connected) QueueOn("gamepad_set_button_back", "onClickUp");
  }
  float scroll[2] = {0.0f, 0.0f};
  for (sControllerProfile* profile : profiles) {
    input->SetProfile(profile);
    if (gamepadPage) {
      for (int32_t button = 0; button <= 24; ++button) {
        if ((input->GetButtonState(button) & 4) == 0) continue;
        StoreBinding(button == 14 || button == 15 ? -1 : button, true);
        break;
      }
    }
    if (rulesPage) {
      const sInputPair pad = input->GetStick(27);
      scroll[0] += pad.x * -0.25f;
      scroll[1] += pad.y * -0.25f;
    }
  }
  input->SetProfile(previous);

  // 11. The rules text scrolls by keys, the store pad, a drag and the wheel.
  if (!rulesPage) return;
  for (int32_t controller : input->GetControllerIndices()) {
    if (StoreMenuAction(input, controller, "menu_up", 1)) scroll[0] += 0.5f, scroll[1] += 0.5f;
    if (StoreMenuAction(input, controller, "menu_down", 1)) scroll[0] -= 0.5f, scroll[1] -= 0.5f;
  }
  if ((input->GetKeyState(265) & 1) != 0) scroll[0] += 0.5f, scroll[1] += 0.5f;
  if ((input->GetKeyState(264) & 1) != 0) scroll[0] -= 0.5f, scroll[1] -= 0.5f;
  const float frames = frameTime / (1.0f / 60.0f);
  scroll[0] *= frames;
  scroll[1] *= frames;
  const int32_t drag = input->GetMouseButtonState(2);
  const float y = input->GetPointerPosition().y;
  menuStep.rulesAnchor = (drag & 2) != 0 ? y : menuStep.rulesAnchor;
  if ((drag & 1) != 0) {
    scroll[0] += menuStep.rulesAnchor - y;
    scroll[1] += menuStep.rulesAnchor - y;
  }
  scroll[1] += input->GetMouseState().y * 1.5f;
  if (auto* bar = static_cast<cDialogScrollbar*>(FindControl("table_rules_scrollbar", DIALOG_TYPE_SCROLLBAR))) {
    bar->AddScroll(scroll[0] * 0.02f, scroll[1] * 0.02f);
  }
}

}  // namespace zqv
