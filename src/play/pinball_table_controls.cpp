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

// Graphics, display and room options: the control keeps its new value, the
// codes make the refresher apply it.
const sCodesRow kOptionCodes[] = {
    {"switch_ANISOTROPY", 1, {81}},
    {"switch_texture_qua_rate", 1, {114}},
    {"switch_cabinetmode", 1, {135}},
    {"switch_cabinet_perspective", 1, {135}},
    {"switch_cabinet_perspectiverotate", 1, {135}},
    {"switch_vr_x", 1, {136}},
    {"switch_vr_z", 1, {136}},
    {"switch_vr_seatheight", 1, {136}},
    {"switch_vr_roomscale", 1, {136}},
    {"switch_vr_eye", 1, {136}},
    {"controller_default_vr", 1, {136}},
    {"controller_recenter_vr", 1, {54}},
    {"switch_raytrace", 2, {107, 108}},
    {"switch_lightmap_qua_rate", 1, {109}},
    {"switch_lightmap_refresh_rate", 1, {108}},
    {"slider_lightmap", 1, {106}},
    {"slider_light", 2, {106, 113}},
    {"slider_flashing", 1, {104}},
    {"slider_afterglow", 1, {105}},
    {"slider_coloring_r", 1, {111}},
    {"slider_coloring_g", 1, {111}},
    {"slider_coloring_b", 1, {111}},
    {"slider_coloring_hue", 1, {111}},
    {"slider_coloring_saturation", 1, {111}},
    {"slider_lightmap_force", 1, {112}},
    {"slider_ledmod", 1, {110}},
    {"slider_led_coloring_r", 1, {110}},
    {"slider_led_coloring_g", 1, {110}},
    {"slider_led_coloring_b", 1, {110}},
    {"slider_led_coloring_hue", 1, {110}},
    {"slider_led_coloring_saturation", 1, {110}},
    {"switch_dynamiclight", 1, {92}},
    {"switch_glowsmall", 1, {100}},
    {"switch_glowsmallballs", 1, {101}},
    {"switch_glow_opa", 1, {96}},
    {"switch_mblur", 1, {96}},
    {"switch_noise", 1, {96}},
    {"switch_chroma", 1, {96}},
    {"switch_dof", 1, {96}},
    {"switch_rain", 1, {95}},
    {"switch_usedtable", 1, {94}},
    {"switch_playfield_dirt", 1, {94}},
    {"switch_background", 1, {83}},
    {"switch_metalshader", 1, {83}},
    {"switch_particle", 1, {83}},
    {"switch_reflection", 1, {83}},
    {"switch_background_reflection", 1, {84}},
    {"switch_dynamicreflection", 1, {93}},
    {"switch_reflection_opa", 1, {97}},
    {"switch_reflection_quality", 1, {98}},
    {"switch_sidewall_reflection", 1, {102}},
    {"switch_glass", 2, {99, 89}},
    {"switch_glass_type", 2, {99, 89}},
    {"switch_glass_intensity", 2, {99, 89}},
    {"switch_glass_quality", 2, {99, 89}},
    {"switch_backglass_reflection", 2, {99, 89}},
    {"switch_backglass_intensity", 2, {99, 89}},
    {"switch_room", 2, {83, 85}},
    {"background_type", 1, {103}},
    {"envoptions_decoration_type", 1, {141}},
    {"envoptions_floor_type", 1, {142}},
    {"envoptions_walls_type", 1, {143}},
    {"envoptions_couches_type", 1, {144}},
    {"envoptions_pillows_type", 1, {145}},
    {"envoptions_pictures_type", 1, {146}},
    {"envoptions_carpet_type", 1, {147}},
    {"envoptions_comode_type", 1, {148}},
    {"room_floor_type", 1, {139}},
    {"room_wall_type", 1, {139}},
    {"quick_background_object_left", 1, {140}},
    {"quick_background_object_right", 1, {140}},
    {"balltype_skin", 1, {91}},
    {"ball_color", 1, {90}},
    {"ball_ref", 1, {90}},
    {"ball_light", 1, {90}},
    {"ball_cont", 1, {90}},
    {"flipper_color", 1, {86}},
    {"flipper_saturation", 1, {86}},
    {"dmd_color", 1, {87}},
    {"dmd_saturation", 1, {87}},
    {"rubber_color", 1, {88}},
    {"rubber_saturation", 1, {88}},
};

// Options the menu screen applies: window sizes and the second display.
const char* const kMenuOptions[][2] = {{"switch_playfieldwindow", "resolution_switch"},
                                       {"switch_backglasswindow", "backglass_resolution_switch"},
                                       {"switch_secondaryDisplay", "secondaryDisplay"}};

// Back buttons of the option pages that also end the table's preview.
const char* const kOptionBacks[] = {"options_button_back",           "menu_ingame_tableoptions_back",
                                    "menu_ingame_env_back",          "ambiencetype_popup_icon_button",
                                    "envhue_popup_icon_button",      "ambientsound_popup_icon_button"};

bool Is(const std::string& name, const char* wanted) { return name == wanted; }

template <size_t N>
const sCodesRow* FindRow(const sCodesRow (&rows)[N], const std::string& name) {
  for (const sCodesRow& row : rows) {
    if (Is(name, row.name)) return &row;
  }
  return nullptr;
}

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
  for (const sCodesRow* row : {FindRow(kPageCodes, name), FindRow(kOptionCodes, name)}) {
    if (row == nullptr) continue;
    for (int32_t i = 0; i < row->count; ++i) QueueUIRefresh(row->codes[i]);
    return true;
  }
  for (const auto& option : kMenuOptions) {
    if (!Is(name, option[0])) continue;
    SendTo("menu", option[1]);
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
