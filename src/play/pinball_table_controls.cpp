// The in-game controls' messages: most only queue the UI codes that bring
// the affected controls and settings up to date on the next drain.
#include <cstring>
#include <string>

#include "kernel/debug.h"
#include "play/pinball_table.h"
#include "table/table.h"
#include "ui/dialog_message.h"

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

}  // namespace

bool c_pinballtable::DispatchControlGroupOne(const cDialogMessage& message) {
  const std::string& name = message.GetControlName();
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
