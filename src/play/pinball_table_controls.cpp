// The in-game controls' messages: most only queue the UI codes that bring
// the affected controls and settings up to date on the next drain.
#include <cstring>
#include <string>

#include "kernel/debug.h"
#include "play/pinball_table.h"
#include "play/play_controls.h"
#include "sound/sound_manager.h"
#include "sound/sound_music.h"
#include "table/table.h"
#include "ui/dialog_base.h"
#include "ui/dialog_message.h"
#include "ui/dialog_progress_bar.h"

namespace zqv {

namespace {

struct sCodesRow {
  const char* name;
  int32_t count;
  int32_t codes[3];
};

// Menu pages: controls whose whole action is a list of codes.
const sCodesRow kPageCodes[] = {
    {"ingame_button_settings", 1, {14}},
    {"ingame_options_screen", 3, {14, 90, 86}},
    {"ingame_options_graphics", 3, {14, 90, 86}},
    {"ingame_options_light", 3, {14, 90, 86}},
    {"button_gamesettings", 3, {14, 90, 86}},
    {"button_physics", 3, {14, 90, 86}},
    {"button_controller", 3, {14, 90, 86}},
    {"button_volumes", 3, {14, 90, 86}},
    {"menu_ingame_options", 1, {25}},
    {"ingame_minigame_options", 1, {25}},
    {"ingame_button_resume", 1, {26}},
    {"ingame_button_callhelp", 2, {26, 27}},
    {"menu_ingame_suboptions_back", 1, {0}},
    {"freecam_button_back", 1, {0}},
    {"artwork_button_back", 1, {0}},
    {"main_button_freecam", 1, {7}},
    {"menu_ingame_env_fly", 1, {7}},
    {"leaderboards_button_back", 0, {}},
};

// Back buttons of the option pages that also end the table's preview.
const char* const kOptionBacks[] = {"options_button_back",           "menu_ingame_tableoptions_back",
                                    "menu_ingame_env_back",          "ambiencetype_popup_icon_button",
                                    "envhue_popup_icon_button",      "ambientsound_popup_icon_button"};

bool Is(const std::string& name, const char* wanted) { return name == wanted; }

const char* const kModeBars[] = {"progressbar_ingame_classic",    "progressbar_ingame_checkpoint",
                                 "progressbar_ingame_timetrial",  "progressbar_ingame_survivor",
                                 "progressbar_ingame_lamphunter", "progressbar_ingame_target",
                                 "progressbar_ingame_90sec"};

// Leaves the menu for the game and lets the play button's script run later
// in the frame, as after a click of its own.
void OpenGame(bool queuePlay) {
  ShowControl("ingame_menu", false);
  ShowControl("ingame", true);
  if (!queuePlay) return;
  if (cDialogBase* play = FindControl("menu_ingame_play_save", DIALOG_TYPE_BUTTON)) play->QueueEvent("onClickUp");
}

}  // namespace

void c_pinballtable::RefreshModeProgressBars() {
  // Without the achievements component no achievement of a mode is known,
  // so every bar shows an empty ratio.
  for (const char* name : kModeBars) {
    auto* bar = static_cast<cDialogProgressBar*>(FindControl(name, DIALOG_TYPE_PROGRESSBAR));
    if (bar == nullptr) continue;
    const float ratio = 0.0f;
    bar->SetValue(ratio);
    bar->SetLabel(ratio >= 1.0f ? "COMPLETED" : "");
  }
}

void c_pinballtable::OnPlayButton() {
  hudCounters.fill(0);
  if (networkMode == 1) {
    OpenGame(true);
    SendToSelf("startNetworkGame");
  }
  if (replayMode != 0 || tournamentMode != 0) {
    OpenGame(true);
    SendToSelf("startTournementGame");
  } else if (storyMode != 0) {
    OpenGame(true);
    SendToSelf("startStoryGame");
  } else if (minigameMode != 0) {
    OpenGame(false);
    SendToSelf("startMiniGameGame");
  } else if (campaignMode != 0) {
    OpenGame(true);
    SendToSelf("startCampaignGame");
  } else if (zombieMode != 0) {
    OpenGame(true);
    SendToSelf("startZombieGame");
  } else {
    RefreshModeProgressBars();
  }
}

void c_pinballtable::OnPlayFromMenu() {
  const char* start = nullptr;
  if (networkMode == 1) {
    start = "startNetworkGame";
  } else if (replayMode != 0 || tournamentMode != 0) {
    start = "startTournementGame";
  } else if (storyMode != 0) {
    start = "startStoryGame";
  } else if (zombieMode != 0) {
    start = "startZombieGame";
  } else if (campaignMode != 0) {
    start = "startCampaignGame";
  }
  if (start != nullptr) {
    OpenGame(true);
    SendToSelf(start);
  } else {
    if (sound != nullptr && sound->GetMusic() != nullptr) sound->GetMusic()->Stop();
    QueueUIRefresh(9);
  }
  QueueUIRefresh(82);
}

void c_pinballtable::CloseGameTimeInfo() {
  vrPanelIndex = -1;
  QueueUIRefresh(23);
  vrPanelItem = 0;
  vrPanelState = 0;
  if (table != nullptr) table->onAction(50, 2);
  ShowControl("countdown", false);
  if (table != nullptr) table->onAction(50, 0);
  if (sound != nullptr) {
    for (int32_t i = 0; i < sound->GetEffectSourceCount(); ++i) sound->ResumeSource(i);
    if (sound->GetMusic() != nullptr) sound->GetMusic()->Resume();
  }
  QueueUIRefresh(82);
}

bool c_pinballtable::DispatchControlGroupOne(const cDialogMessage& message) {
  const std::string& name = message.GetControlName();
  if (Is(name, "ingame_gtbinfo_never") || Is(name, "ingame_gtbinfo_ok")) {
    CloseGameTimeInfo();
    return true;
  }
  if (Is(name, "ingame_button_play")) {
    OnPlayButton();
    return true;
  }
  if (Is(name, "menu_ingame_play_save")) {
    OnPlayFromMenu();
    return true;
  }
  for (const sCodesRow& row : kPageCodes) {
    if (!Is(name, row.name)) continue;
    for (int32_t i = 0; i < row.count; ++i) QueueUIRefresh(row.codes[i]);
    return true;
  }
  return false;
}

bool c_pinballtable::DispatchControlGroupTwo(const cDialogMessage& message) {
  const std::string& name = message.GetControlName();
  bool taken = false;
  // The ball-type buttons' own actions come with the option pages; both
  // names keep the group's tests going.
  if (Is(name, "balltype_button") || Is(name, "balltype_popup_icon_button")) taken = true;
  for (const char* back : kOptionBacks) {
    if (!Is(name, back)) continue;
    if (table != nullptr) table->onAction(70, 0);
    menuOpen = 0;
    QueueUIRefresh(0);
    return true;
  }
  if (Is(name, "button_yes_copy")) {
    SendTo("menu", "lights_copy");
    return true;
  }
  return taken;
}

bool c_pinballtable::DispatchControlGroupThree(const cDialogMessage& message) {
  (void)message;
  return false;
}

int c_pinballtable::OnControlMessage(const char* text) {
  const cDialogMessage message(text);
  bool taken = DispatchControlGroupOne(message);
  taken = DispatchControlGroupTwo(message) || taken;
  // Player names on the leaderboard pages; their clicks need the online
  // boards, which are not there yet.
  if (message.GetControlName().find("leaderboards_player_name_") != std::string::npos) taken = true;
  taken = DispatchControlGroupThree(message) || taken;
  if (!taken) XLog(LOG_ERROR, "c_pinballtable", "UNKNOWN %s", message.GetControlName().c_str());
  return 0;
}

}  // namespace zqv
