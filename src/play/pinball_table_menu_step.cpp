// The play screen's in-game menu step (internal/menu_step.h).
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
#include "play/internal/game_modes.h"
#include "play/internal/menu_step.h"
#include "play/internal/room_camera.h"
#include "play/internal/store_leaderboards.h"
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

std::string cInGameMenuStep::BoardStanding(int64_t rank, int64_t entries) {
  if (rank == 0 || entries < 1) return "--";
  const double share = static_cast<double>(rank) / static_cast<double>(entries) * 100.0;
  return std::to_string(static_cast<int32_t>(std::ceil(share)));
}

void cInGameMenuStep::StepLeaderboardPage(c_pinballtable& s, float frameTime) {
  nameCountdown -= frameTime;
  if (nameCountdown < 0.0f) {
    nameCountdown = 5.0f;
    if (s.GetLeaderboards().leaderboardDownload != nullptr &&
        s.GetLeaderboards().leaderboardDownload->state == LEADERBOARD_DONE) {
      int32_t row = 1;
      for (const LeaderboardEntry_t& entry : s.GetLeaderboards().leaderboardDownload->entries) {
        char control[48];
        std::snprintf(control, sizeof(control), "leaderboards_player_name_%02d", row++);
        if (cDialogBase* name = FindControl(control, DIALOG_TYPE_TEXT)) name->SetTextUtf8(GetFriendName(entry.userId));
      }
    }
  }
  const std::string board = s.GetLeaderboardDisplayName(s.variables->Get("LEADERBOARD_TYPE_ID")->GetInt());
  const int64_t best = GetLocalLeaderboards()->GetBestScore(board);
  s.variables->Get("OFFLINE_SCORE")
      ->SetString(FormatNumberGrouped(best, 2, s.variables->Get("options_dmd_separator")->GetString()));
}

void c_pinballtable::UpdateInGameMenu(float frameTime) { m_menuStep->Run(*this, frameTime); }

void cInGameMenuStep::Run(c_pinballtable& s, float frameTime) {
  if (s.HasFrameComponents()) StepMenu(s, frameTime);
  StepTable(s, frameTime);
}

void cInGameMenuStep::StepMenu(c_pinballtable& s, float frameTime) {
  const std::string page = Text(s.variables, "MENU_BACK_BUTTON");
  const bool mainPage = page == "ingame_button_exit";
  const bool modePage = page == "menu_ingame_play_back";
  const bool boardPage = page == "leaderboards_button_back";
  const bool freecamPage = page == "freecam_button_back";
  const bool vr = s.device->GetRenderState(kRenderStateVR) != 0;

  SlideTableBesideMenu(s, frameTime, vr);
  ShowAchievementProgress(mainPage);
  if (modePage) StepModePage(s);
  // The leaderboard page's player names (every 5 s) and the board's local best.
  if (boardPage) StepLeaderboardPage(s, frameTime);
  if (mainPage || boardPage || modePage) ShowBoardStandings(s);
  // Idle hiding of the panels, never in a network game.
  if (s.GetModes().networkMode == 0) StepIdleHiding(s, mainPage, freecamPage, vr);

  s.QueueUIRefresh(UI_REFRESH_BACK_KEY);
  // Binding capture and rules scrolling.
  StepBindingPages(s, frameTime);
  for (int32_t code :
       {UI_REFRESH_FRAME_START, UI_REFRESH_DUST, UI_REFRESH_HUD, UI_REFRESH_FRAME_AFTER_HUD, UI_REFRESH_FRAME_END}) {
    s.QueueUIRefresh(code);
  }
  s.DrainUIRefreshQueue();
  StepRecenterKeys(s);

  const bool running = s.table != nullptr && s.table->getInfo(TABLE_INFO_GAME_STARTED) != 0 &&
                       s.table->getInfo(TABLE_INFO_RUN_STATE) == 0;
  if (running) s.RefreshUI(UI_REFRESH_ANALOG_NUDGE);
  if (s.GetModes().minigameMode == 1 && IsControlShown("ingame")) s.RefreshUI(UI_REFRESH_MINIGAME_PLAY);
}

// The table view beside the open panel: it glides there while the menu is
// open and follows at once otherwise.
void cInGameMenuStep::SlideTableBesideMenu(c_pinballtable& s, float frameTime, bool vr) {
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
  if (!haveMenuOpen) {
    lastMenuOpen = s.menuOpen;
    haveMenuOpen = true;
  }
  if (s.menuOpen != lastMenuOpen) {
    if (s.menuOpen == 1) {
      s.menuOffset[0] = target[0];
      s.menuOffset[1] = target[1];
    } else {
      s.GetRoomCamera().roomViewShown = 0;  // the pages that showed it are gone
    }
    lastMenuOpen = s.menuOpen;
  }
  if (s.menuOpen == 1) {
    const float f = std::clamp(frameTime * 10.0f, 0.0f, 1.0f);
    s.menuOffset[0] += (target[0] - s.menuOffset[0]) * f;
    s.menuOffset[1] += (target[1] - s.menuOffset[1]) * f;
  } else {
    s.menuOffset[0] = target[0];
    s.menuOffset[1] = target[1];
  }
}

// The achievement button and the "Achievements" board's best.
void cInGameMenuStep::ShowAchievementProgress(bool mainPage) {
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
void cInGameMenuStep::ShowBoardStandings(c_pinballtable& s) {
  const int32_t saved = s.variables->Get("LEADERBOARD_TYPE_ID_SAVE")->GetInt();
  for (int32_t board = 0; board <= 15; ++board) {
    const std::string name = StringReplaceAll(c_pinballtable::GetLeaderboardNameKey(board), "-", "\n");
    const sLeaderboardEntry record = GetLocalLeaderboards()->GetEntry(s.GetLeaderboardDisplayName(board));
    const std::string standing = BoardStanding(record.rank, record.total);
    if (board == saved) SetBothLabels("ingame_button_leaderboards", "LEADERBOARDS\n(TOP " + standing + "%)");
    char control[40];
    std::snprintf(control, sizeof(control), "leaderboards_type_show_%02d", board);
    auto* box = static_cast<cDialogCheckbox*>(FindControl(control, DIALOG_TYPE_CHECKBOX));
    if (box != nullptr && box->GetLabel() != nullptr) box->GetLabel()->SetTextUtf8(name + "\n(TOP " + standing + "%)");
  }
}

void cInGameMenuStep::StepTable(c_pinballtable& s, float frameTime) {
  if (s.table == nullptr) return;
  s.flipperCallCount = 0;
  s.table->hooks.flipperKeyHook = [screen = &s] { screen->OnFlipperCallback(); };
  s.table->onFlipperKey();
  if (s.camera != nullptr) {
    s.camera->GetMatrix(s.GetRoomCamera().pickInverseView, cManCamera::MATRIX_VIEW_INVERSE);
    s.camera->GetMatrix(s.GetRoomCamera().pickProjection, cManCamera::MATRIX_PROJECTION);
  }
  s.table->update(frameTime);
  if (s.variables == nullptr || s.clock == nullptr) return;

  // 20. The play clock.
  if (s.table->getInfo(TABLE_INFO_GAME_STARTED) != 0 && s.table->getInfo(TABLE_INFO_RUN_STATE) == 0) {
    cVariable* time = s.variables->Get("current_time");
    time->SetFloat(time->GetFloat() + frameTime);
  } else if (s.clock->GetCountdownState(0) == 3) {
    s.RefreshUI(UI_REFRESH_ATTRACT_COUNTDOWN);
    s.RefreshUI(UI_REFRESH_ANALOG_NUDGE);
  }

  // 21. The orbiting preview of the camera page.
  if (s.GetRoomCamera().cameraPreviewActive != 0) {
    if (s.camera != nullptr) s.camera->SetMode(0);
    orbitAngle = std::fmod(orbitAngle + frameTime * 0.8f, 6.2831854820251465f);
    const float sine = std::sin(orbitAngle);
    const float cosine = std::cos(orbitAngle);
    const float a = (1.0f - sine) * 0.5f * 110.0f - 50.0f;
    const float b = (cosine + 1.0f) * 0.5f * 60.0f - 30.0f;
    // A smaller table than the orbit's keeps the preview ball on its playfield.
    const VECTOR3 at = FitPreviewOrbit(b, a, s.table->measures.playfieldBoxMin, s.table->measures.playfieldBoxMax);
    s.table->updateCamera(1.0f, at);
    s.table->onAction(TABLE_ACTION_PREVIEW_BALL_X, static_cast<int32_t>(at.x * 100.0f));
    s.table->onAction(TABLE_ACTION_PREVIEW_BALL_Z, static_cast<int32_t>(at.z * 100.0f));
  } else {
    orbitAngle = 0.0f;
    StepAttractCamera(s);
  }
}

void cInGameMenuStep::StepAttractCamera(c_pinballtable& s) {
  // Before a game nothing follows a ball, and a camera never aimed looks from
  // the origin at the origin: the table's camera is driven at the middle of
  // the playfield instead, so the waiting table is seen whole. The top view
  // places itself in the table's own step.
  // A room view keeps the camera it aimed while it shows; a game takes the
  // camera from it.
  // A minigame game keeps the camera on the cabinet's screen.
  if (s.table == nullptr || s.table->camera == nullptr || s.GetModes().minigameMode == 1) return;
  if (s.table->getInfo(TABLE_INFO_GAME_STARTED) != 0) s.GetRoomCamera().roomViewShown = 0;
  if (s.table->getInfo(TABLE_INFO_GAME_STARTED) != 0 || s.table->getInfo(TABLE_INFO_CABINET_MODE) != 0 ||
      s.GetRoomCamera().roomViewShown != 0)
    return;
  const VECTOR3 middle = s.table->measures.playfieldBoxMin.Add(s.table->measures.playfieldBoxMax).Scale(0.5f);
  s.table->updateCamera(1.0f, middle);
}

void cInGameMenuStep::StepModePage(c_pinballtable& s) {
  int32_t direction = 0;
  bool start = false;
  sControllerProfile* previous = s.input->GetProfile();
  for (sControllerProfile* profile : s.input->GetConnectedProfiles()) {
    s.input->SetProfile(profile);
    if (s.input->GetProfileState() != 1) continue;
    if ((s.input->GetButtonState(8) & 2) != 0) {
      direction = -1;
    } else if ((s.input->GetButtonState(9) & 2) != 0) {
      direction = 1;
    } else if ((s.input->GetButtonState(15) & 2) != 0) {
      start = true;
    }
    if (direction != 0 || start) break;
  }
  s.input->SetProfile(previous);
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

void cInGameMenuStep::StepIdleHiding(c_pinballtable& s, bool mainPage, bool freecamPage, bool vr) {
  if (mainPage || freecamPage) {
    if (s.clock->GetCountdownChanged(kIdleCountdown) == 4 && s.clock->GetCountdownState(kIdleCountdown) == 1) {
      cDialogBase* focus = KeyFocusOwner();
      s.variables->Get("menu_demo_key")->SetString(focus != nullptr ? focus->GetName() : "");
      if (mainPage) {
        for (const char* name : kIdlePanels) Fade(name, false);
      } else {
        Fade("ingame_freecam_menu", false);
      }
      s.variables->Get("menu_demo")->SetInt(1);
    }
  } else {
    s.variables->Get("menu_demo")->SetInt(0);
  }

  bool woke = vr;
  for (int32_t touch = 0; touch < 10 && !woke; ++touch) woke = s.input->GetTouchState(touch) == 1;
  const sInputPair moved = s.input->GetPointerDelta();
  if (std::fabs(moved.x) > 0.01f || std::fabs(moved.y) > 0.01f) woke = true;
  for (int32_t key : {265, 264, 263, 262, 257, 256}) {
    if (woke) break;
    woke = (s.input->GetKeyState(key) & 2) != 0;
  }
  for (int32_t controller : s.input->GetControllerIndices()) {
    for (const char* action : kMenuActions) {
      if (woke) break;
      woke = StoreMenuAction(s.input, controller, action, 2);
    }
  }
  if (!woke) {
    sControllerProfile* previous = s.input->GetProfile();
    for (sControllerProfile* profile : s.input->GetConnectedProfiles()) {
      s.input->SetProfile(profile);
      for (int32_t button = 0; button <= 24 && !woke; ++button) woke = (s.input->GetButtonState(button) & 2) != 0;
      for (int32_t pad : {26, 27}) {
        const sInputPair value = s.input->GetStick(pad);
        if (std::fabs(value.x) > 0.01f || std::fabs(value.y) > 0.01f) woke = true;
      }
      for (int32_t trigger : {28, 29}) {
        if (s.input->GetStick(trigger).x > 0.1f) woke = true;
      }
      if (woke) break;
    }
    s.input->SetProfile(previous);
  }
  if (woke) s.variables->Get("menu_demo_back")->SetInt(1);

  if (s.variables->Get("menu_demo_back")->GetInt() != 1) return;
  s.variables->Get("menu_demo_back")->SetInt(0);
  s.clock->ResetCountdown(kIdleCountdown, 0.0f);
  // Until the in-game menu first opens nothing else gives the countdown its
  // length: of length 0 it ran out in the next frame, so every key that
  // woke the panels also gave the focus back to where it was, and the
  // arrows could not leave the table page's OPTIONS.
  s.clock->SetCountdownLength(kIdleCountdown, kIdleSeconds);
  s.clock->SetCountdownState(kIdleCountdown, 3);
  if (s.variables->Get("menu_demo")->GetInt() != 1) return;
  const std::string focus = Text(s.variables, "menu_demo_key");
  if (!focus.empty()) SetKeyFocus(FindControl(focus.c_str()));
  if (mainPage) {
    for (const char* name : kIdlePanels) Fade(name, true);
  } else if (freecamPage) {
    Fade("ingame_freecam_menu", true);
  }
  s.variables->Get("menu_demo")->SetInt(0);
}

void cInGameMenuStep::StoreBinding(c_pinballtable& s, int32_t code, bool gamepad) {
  const std::string action = Text(s.variables, "keyboard_cnt_select");
  s.variables->Get("KEY_" + action)->SetInt(code);
  const char* back = gamepad ? "gamepad_set_button_back" : "keyboard_set_button_back";
  const size_t alt = action.find("_alt");
  if (alt == std::string::npos) {
    const std::string label = action + "_info";
    if (gamepad) {
      s.SetGamepadLabel(label.c_str(), code);
    } else {
      s.SetKeyLabel(label.c_str(), code);
    }
    s.variables->Get("keyboard_cnt_select")->SetString(action + "_alt");
    QueueOn(back, gamepad ? "gamepad_sec" : "keyboard_sec");
    return;
  }
  const std::string label = action.substr(0, alt) + "_info";
  if (gamepad) {
    s.AddGamepadLabel(label.c_str(), code);
  } else {
    s.AddKeyLabel(label.c_str(), code);
  }
  QueueOn(back, gamepad ? "gamepad_pri" : "keyboard_pri");
  QueueOn(back, "onClickUp");
}

void cInGameMenuStep::StepRecenterKeys(c_pinballtable& s) {
  iVRDevice* headset = s.device->GetVRDevice();
  if (headset == nullptr) return;
  for (const char* name : {"KEY_cnt_recenter", "KEY_cnt_recenter_alt"}) {
    const int32_t key = s.variables->Get(name)->GetInt();
    if ((s.input->GetKeyState(key) & 2) == 0) continue;
    headset->ResetSeatedPose();
    return;
  }
}

void cInGameMenuStep::StepBindingPages(c_pinballtable& s, float frameTime) {
  // 8. The keyboard page takes the lowest key released this frame; not in
  // the frame it opens, whose released key is the one that opened it.
  const bool keyboardPage = IsControlShown("ingame_leaderboards_keyboard_set");
  const bool keyboardPageWasShown = keyboardPageShown;
  keyboardPageShown = keyboardPage;
  if (keyboardPage && keyboardPageWasShown) {
    if (!s.input->HasKeyboard()) {
      QueueOn("keyboard_set_button_back", "onClickUp");
    } else {
      for (int32_t key = 0; key <= 348; ++key) {
        if ((s.input->GetKeyState(key) & 4) == 0) continue;
        StoreBinding(s, key == 256 ? -1 : key, false);
        break;
      }
    }
  }

  const bool gamepadPage = IsControlShown("ingame_leaderboards_gamepad_set");
  const bool rulesPage = IsControlShown("ingame_rules_menu");
  sControllerProfile* previous = s.input->GetProfile();
  std::vector<sControllerProfile*> profiles = s.input->GetConnectedProfiles();
  // 9. Without a connected pad the gamepad page closes.
  if (gamepadPage) {
    bool connected = false;
    for (sControllerProfile* profile : profiles) {
      s.input->SetProfile(profile);
      if (s.input->GetProfileState() == 1) connected = true;
    }
    if (!connected) QueueOn("gamepad_set_button_back", "onClickUp");
  }
  float scroll[2] = {0.0f, 0.0f};
  for (sControllerProfile* profile : profiles) {
    s.input->SetProfile(profile);
    if (gamepadPage) {
      for (int32_t button = 0; button <= 24; ++button) {
        if ((s.input->GetButtonState(button) & 4) == 0) continue;
        StoreBinding(s, button == 14 || button == 15 ? -1 : button, true);
        break;
      }
    }
    if (rulesPage) {
      const sInputPair pad = s.input->GetStick(27);
      scroll[0] += pad.x * -0.25f;
      scroll[1] += pad.y * -0.25f;
    }
  }
  s.input->SetProfile(previous);

  // 11. The rules text scrolls by keys, the store pad, a drag and the wheel.
  if (!rulesPage) return;
  for (int32_t controller : s.input->GetControllerIndices()) {
    if (StoreMenuAction(s.input, controller, "menu_up", 1)) scroll[0] += 0.5f, scroll[1] += 0.5f;
    if (StoreMenuAction(s.input, controller, "menu_down", 1)) scroll[0] -= 0.5f, scroll[1] -= 0.5f;
  }
  if ((s.input->GetKeyState(265) & 1) != 0) scroll[0] += 0.5f, scroll[1] += 0.5f;
  if ((s.input->GetKeyState(264) & 1) != 0) scroll[0] -= 0.5f, scroll[1] -= 0.5f;
  const float frames = frameTime / (1.0f / 60.0f);
  scroll[0] *= frames;
  scroll[1] *= frames;
  const int32_t drag = s.input->GetMouseButtonState(2);
  const float y = s.input->GetPointerPosition().y;
  rulesAnchor = (drag & 2) != 0 ? y : rulesAnchor;
  if ((drag & 1) != 0) {
    scroll[0] += rulesAnchor - y;
    scroll[1] += rulesAnchor - y;
  }
  scroll[1] += s.input->GetMouseState().y * 1.5f;
  if (auto* bar = static_cast<cDialogScrollbar*>(FindControl("table_rules_scrollbar", DIALOG_TYPE_SCROLLBAR))) {
    bar->AddScroll(scroll[0] * 0.02f, scroll[1] * 0.02f);
  }
}

}  // namespace zqv
