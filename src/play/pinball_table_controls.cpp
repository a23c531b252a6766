// The in-game controls' messages: most only queue the UI codes that bring
// the affected controls and settings up to date on the next drain.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/controll.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "online/achievements.h"
#include "online/leaderboard_page.h"
#include "online/leaderboard_store.h"
#include "online/play_leaderboards.h"
#include "platform/store_client.h"
#include "play/internal/control_messages.h"
#include "play/internal/game_modes.h"
#include "play/internal/room_camera.h"
#include "play/internal/store_leaderboards.h"
#include "play/internal/vr_menu_panel.h"
#include "play/pinball_table.h"
#include "play/play_controls.h"
#include "sound/sound_manager.h"
#include "sound/sound_music.h"
#include "table/table.h"
#include "ui/controls/dialog_progress_bar.h"
#include "ui/controls/dialog_radio_panel.h"
#include "ui/dialog_base.h"
#include "ui/dialog_message.h"
#include "ui/dialog_values.h"
#include "ui/settings/dialog_settings.h"
#include "ui/settings/dialog_settings_store.h"

namespace zqv {

namespace {

struct sCodesRow {
  const char* name;
  std::vector<int32_t> codes;
};

// Menu pages: controls whose whole action is a list of codes.
const sCodesRow kPageCodes[] = {
    {"ingame_button_settings", {UI_REFRESH_SETTINGS_PAGE}},
    {"ingame_options_screen", {UI_REFRESH_SETTINGS_PAGE, UI_REFRESH_BALL_COLOUR, UI_REFRESH_FLIPPER_COLOUR}},
    {"ingame_options_graphics", {UI_REFRESH_SETTINGS_PAGE, UI_REFRESH_BALL_COLOUR, UI_REFRESH_FLIPPER_COLOUR}},
    {"ingame_options_light", {UI_REFRESH_SETTINGS_PAGE, UI_REFRESH_BALL_COLOUR, UI_REFRESH_FLIPPER_COLOUR}},
    {"button_gamesettings", {UI_REFRESH_SETTINGS_PAGE, UI_REFRESH_BALL_COLOUR, UI_REFRESH_FLIPPER_COLOUR}},
    {"button_physics", {UI_REFRESH_SETTINGS_PAGE, UI_REFRESH_BALL_COLOUR, UI_REFRESH_FLIPPER_COLOUR}},
    {"button_controller", {UI_REFRESH_SETTINGS_PAGE, UI_REFRESH_BALL_COLOUR, UI_REFRESH_FLIPPER_COLOUR}},
    {"button_volumes", {UI_REFRESH_SETTINGS_PAGE, UI_REFRESH_BALL_COLOUR, UI_REFRESH_FLIPPER_COLOUR}},
    {"menu_ingame_options", {UI_REFRESH_OPEN_MENU}},
    {"ingame_minigame_options", {UI_REFRESH_OPEN_MENU}},
    {"ingame_button_resume", {UI_REFRESH_CLOSE_MENU}},
    {"ingame_button_callhelp", {UI_REFRESH_CLOSE_MENU, UI_REFRESH_CALL_HELP}},
    {"menu_ingame_suboptions_back", {UI_REFRESH_PAGE_BACK}},
    {"freecam_button_back", {UI_REFRESH_PAGE_BACK}},
    {"artwork_button_back", {UI_REFRESH_PAGE_BACK}},
    {"main_button_freecam", {UI_REFRESH_FREE_CAMERA}},
    {"menu_ingame_env_fly", {UI_REFRESH_FREE_CAMERA}},
    {"leaderboards_button_back", {}},
};

// Graphics, display and room options: the control keeps its new value, the
// codes make the refresher apply it.
const sCodesRow kOptionCodes[] = {
    {"switch_ANISOTROPY", {UI_REFRESH_ANISOTROPY}},
    {"switch_texture_qua_rate", {UI_REFRESH_TEXTURE_QUALITY}},
    {"switch_cabinetmode", {UI_REFRESH_CABINET}},
    {"switch_cabinet_perspective", {UI_REFRESH_CABINET}},
    {"switch_cabinet_perspectiverotate", {UI_REFRESH_CABINET}},
    {"switch_vr_x", {UI_REFRESH_VR_VIEW}},
    {"switch_vr_z", {UI_REFRESH_VR_VIEW}},
    {"switch_vr_seatheight", {UI_REFRESH_VR_VIEW}},
    {"switch_vr_roomscale", {UI_REFRESH_VR_VIEW}},
    {"switch_vr_eye", {UI_REFRESH_VR_VIEW}},
    {"controller_default_vr", {UI_REFRESH_VR_VIEW}},
    {"controller_recenter_vr", {UI_REFRESH_RECENTRE_VR}},
    {"switch_raytrace", {UI_REFRESH_RAYTRACE, UI_REFRESH_LIGHTMAP_REFRESH_RATE}},
    {"switch_lightmap_qua_rate", {UI_REFRESH_LIGHTMAP_QUALITY}},
    {"switch_lightmap_refresh_rate", {UI_REFRESH_LIGHTMAP_REFRESH_RATE}},
    {"slider_lightmap", {UI_REFRESH_LIGHTMAP}},
    {"slider_light", {UI_REFRESH_LIGHTMAP, UI_REFRESH_LIGHT}},
    {"slider_flashing", {UI_REFRESH_FLASHING}},
    {"slider_afterglow", {UI_REFRESH_AFTERGLOW}},
    {"slider_coloring_r", {UI_REFRESH_LIGHT_COLOURING}},
    {"slider_coloring_g", {UI_REFRESH_LIGHT_COLOURING}},
    {"slider_coloring_b", {UI_REFRESH_LIGHT_COLOURING}},
    {"slider_coloring_hue", {UI_REFRESH_LIGHT_COLOURING}},
    {"slider_coloring_saturation", {UI_REFRESH_LIGHT_COLOURING}},
    {"slider_lightmap_force", {UI_REFRESH_LIGHTMAP_FORCE}},
    {"slider_ledmod", {UI_REFRESH_LED}},
    {"slider_led_coloring_r", {UI_REFRESH_LED}},
    {"slider_led_coloring_g", {UI_REFRESH_LED}},
    {"slider_led_coloring_b", {UI_REFRESH_LED}},
    {"slider_led_coloring_hue", {UI_REFRESH_LED}},
    {"slider_led_coloring_saturation", {UI_REFRESH_LED}},
    {"switch_dynamiclight", {UI_REFRESH_DYNAMIC_LIGHT}},
    {"switch_glowsmall", {UI_REFRESH_GLOW_SMALL}},
    {"switch_glowsmallballs", {UI_REFRESH_GLOW_SMALL_BALLS}},
    {"switch_glow_opa", {UI_REFRESH_POST_EFFECTS}},
    {"switch_mblur", {UI_REFRESH_POST_EFFECTS}},
    {"switch_noise", {UI_REFRESH_POST_EFFECTS}},
    {"switch_chroma", {UI_REFRESH_POST_EFFECTS}},
    {"switch_dof", {UI_REFRESH_POST_EFFECTS}},
    {"switch_rain", {UI_REFRESH_RAIN}},
    {"switch_usedtable", {UI_REFRESH_USED_TABLE}},
    {"switch_playfield_dirt", {UI_REFRESH_USED_TABLE}},
    {"switch_background", {UI_REFRESH_REFLECTION}},
    {"switch_metalshader", {UI_REFRESH_REFLECTION}},
    {"switch_particle", {UI_REFRESH_REFLECTION}},
    {"switch_reflection", {UI_REFRESH_REFLECTION}},
    {"switch_background_reflection", {UI_REFRESH_BACKGROUND_REFLECTION}},
    {"switch_dynamicreflection", {UI_REFRESH_DYNAMIC_REFLECTION}},
    {"switch_reflection_opa", {UI_REFRESH_REFLECTION_OPACITY}},
    {"switch_reflection_quality", {UI_REFRESH_REFLECTION_QUALITY}},
    {"switch_sidewall_reflection", {UI_REFRESH_SIDEWALL_REFLECTION}},
    {"switch_glass", {UI_REFRESH_GLASS_LOOK, UI_REFRESH_GLASS}},
    {"switch_glass_type", {UI_REFRESH_GLASS_LOOK, UI_REFRESH_GLASS}},
    {"switch_glass_intensity", {UI_REFRESH_GLASS_LOOK, UI_REFRESH_GLASS}},
    {"switch_glass_quality", {UI_REFRESH_GLASS_LOOK, UI_REFRESH_GLASS}},
    {"switch_backglass_reflection", {UI_REFRESH_GLASS_LOOK, UI_REFRESH_GLASS}},
    {"switch_backglass_intensity", {UI_REFRESH_GLASS_LOOK, UI_REFRESH_GLASS}},
    {"switch_room", {UI_REFRESH_REFLECTION, UI_REFRESH_ROOM}},
    {"background_type", {UI_REFRESH_BACKGROUND_TYPE}},
    {"envoptions_decoration_type", {UI_REFRESH_ENV_DECORATION}},
    {"envoptions_floor_type", {UI_REFRESH_ENV_FLOOR}},
    {"envoptions_walls_type", {UI_REFRESH_ENV_WALLS}},
    {"envoptions_couches_type", {UI_REFRESH_ENV_COUCHES}},
    {"envoptions_pillows_type", {UI_REFRESH_ENV_PILLOWS}},
    {"envoptions_pictures_type", {UI_REFRESH_ENV_PICTURES}},
    {"envoptions_carpet_type", {UI_REFRESH_ENV_CARPET}},
    {"envoptions_comode_type", {UI_REFRESH_ENV_COMODE}},
    {"room_floor_type", {UI_REFRESH_ROOM_TYPE}},
    {"room_wall_type", {UI_REFRESH_ROOM_TYPE}},
    {"quick_background_object_left", {UI_REFRESH_QUICK_BACKGROUND}},
    {"quick_background_object_right", {UI_REFRESH_QUICK_BACKGROUND}},
    {"balltype_skin", {UI_REFRESH_BALL_TYPE}},
    {"ball_color", {UI_REFRESH_BALL_COLOUR}},
    {"ball_ref", {UI_REFRESH_BALL_COLOUR}},
    {"ball_light", {UI_REFRESH_BALL_COLOUR}},
    {"ball_cont", {UI_REFRESH_BALL_COLOUR}},
    {"flipper_color", {UI_REFRESH_FLIPPER_COLOUR}},
    {"flipper_saturation", {UI_REFRESH_FLIPPER_COLOUR}},
    {"dmd_color", {UI_REFRESH_DMD_COLOUR}},
    {"dmd_saturation", {UI_REFRESH_DMD_COLOUR}},
    {"rubber_color", {UI_REFRESH_RUBBER_COLOUR}},
    {"rubber_saturation", {UI_REFRESH_RUBBER_COLOUR}},
};

// Game, physics and sound options.
const sCodesRow kGameCodes[] = {
    {"balls_bar_radio", {UI_REFRESH_BALLS, UI_REFRESH_GAME_RESULT}},
    {"switch_ball", {UI_REFRESH_BALLS, UI_REFRESH_GAME_RESULT}},
    {"game_mode_bar_radio",
     {UI_REFRESH_DEGREE, UI_REFRESH_FLIPPER_FORCE, UI_REFRESH_GUMMY, UI_REFRESH_FRICTION, UI_REFRESH_BALL_SPEED,
      UI_REFRESH_SIMULATION_GROUP_ONLY, UI_REFRESH_LOWER_BUMPER, UI_REFRESH_BUMPER, UI_REFRESH_GAP,
      UI_REFRESH_SLINGSHOT, UI_REFRESH_TILT_SENSITIVITY, UI_REFRESH_NUDGE_FORCE, UI_REFRESH_FLIPPER_TAP_PASS,
      UI_REFRESH_BALLS, UI_REFRESH_GAME_RESULT}},
    {"switch_simulation",
     {UI_REFRESH_DEGREE, UI_REFRESH_FLIPPER_FORCE, UI_REFRESH_GUMMY, UI_REFRESH_FRICTION, UI_REFRESH_BALL_SPEED,
      UI_REFRESH_SIMULATION_GROUP_ONLY, UI_REFRESH_LOWER_BUMPER, UI_REFRESH_BUMPER, UI_REFRESH_GAP,
      UI_REFRESH_SLINGSHOT, UI_REFRESH_TILT_SENSITIVITY, UI_REFRESH_NUDGE_FORCE, UI_REFRESH_FLIPPER_TAP_PASS,
      UI_REFRESH_BALLS, UI_REFRESH_GAME_RESULT}},
    {"slider_degree", {UI_REFRESH_DEGREE}},
    {"slider_flipperforce", {UI_REFRESH_FLIPPER_FORCE}},
    {"slider_gummy", {UI_REFRESH_GUMMY}},
    {"slider_friction", {UI_REFRESH_FRICTION}},
    {"slider_ballspeed", {UI_REFRESH_BALL_SPEED}},
    {"slider_bumper", {UI_REFRESH_BUMPER}},
    {"slider_lowerbumper", {UI_REFRESH_LOWER_BUMPER}},
    {"switch_gap", {UI_REFRESH_GAP}},
    {"slider_slingshotsensitivity", {UI_REFRESH_SLINGSHOT}},
    {"slider_tiltsensitivity", {UI_REFRESH_TILT_SENSITIVITY}},
    {"slider_nudgeforce", {UI_REFRESH_NUDGE_FORCE}},
    {"slider_flippertappass", {UI_REFRESH_FLIPPER_TAP_PASS}},
    {"info_touchtappass", {UI_REFRESH_FLIPPER_TAP_PASS}},
    {"tilt_type", {UI_REFRESH_TILT}},
    {"tilt_inv_type", {UI_REFRESH_TILT}},
    {"rumble_mode", {UI_REFRESH_RUMBLE}},
    {"volume_system", {UI_REFRESH_VOLUMES}},
    {"volume_padaudio", {UI_REFRESH_VOLUMES}},
    {"volume_master", {UI_REFRESH_VOLUMES}},
    {"volume_music", {UI_REFRESH_VOLUMES}},
    {"volume_background", {UI_REFRESH_VOLUMES}},
    {"volume_sfx", {UI_REFRESH_VOLUMES}},
    {"volume_voice", {UI_REFRESH_VOLUMES}},
    {"volume_flipper", {UI_REFRESH_VOLUMES}},
    {"volume_nudge", {UI_REFRESH_VOLUMES}},
    {"volume_tilt", {UI_REFRESH_VOLUMES}},
    {"volume_ball", {UI_REFRESH_VOLUMES}},
};

// Camera page, leaderboard and achievement pages, the results window.
const sCodesRow kPageCodesTwo[] = {
    {"menu_ingame_cam", {UI_REFRESH_CAMERA_MENU}},
    {"slider_multiballCam", {UI_REFRESH_MULTI_CAMERA}},
    {"ingame_button_leaderboards",
     {UI_REFRESH_LEADERBOARD_RESET, UI_REFRESH_BALLS, UI_REFRESH_LEADERBOARD_FIND, UI_REFRESH_LEADERBOARD_OPENED}},
    {"ingame_button_leaderboards_2",
     {UI_REFRESH_LEADERBOARD_RESET, UI_REFRESH_BALLS, UI_REFRESH_LEADERBOARD_FIND, UI_REFRESH_LEADERBOARD_OPENED}},
    {"leaderboards_type_l",
     {UI_REFRESH_LEADERBOARD_RESET, UI_REFRESH_LEADERBOARD_AROUND_ME, UI_REFRESH_LEADERBOARD_FIND}},
    {"leaderboards_type_g", {UI_REFRESH_LEADERBOARD_RESET, UI_REFRESH_LEADERBOARD_GLOBAL, UI_REFRESH_LEADERBOARD_FIND}},
    {"leaderboards_player_min10", {UI_REFRESH_LEADERBOARD_PREVIOUS, UI_REFRESH_LEADERBOARD_FIND}},
    {"leaderboards_player_plus10", {UI_REFRESH_LEADERBOARD_NEXT, UI_REFRESH_LEADERBOARD_FIND}},
    {"ingame_button_achievements", {UI_REFRESH_ACHIEVEMENTS_OPENED, UI_REFRESH_ACHIEVEMENT_LIST}},
    {"ingame_button_achievements_2", {UI_REFRESH_ACHIEVEMENTS_OPENED, UI_REFRESH_ACHIEVEMENT_LIST}},
    {"list_achievements_min10", {UI_REFRESH_ACHIEVEMENT_LIST_BACK, UI_REFRESH_ACHIEVEMENT_LIST}},
    {"list_achievements_plus10", {UI_REFRESH_ACHIEVEMENT_LIST_ON, UI_REFRESH_ACHIEVEMENT_LIST}},
    {"achievements_min10", {UI_REFRESH_ACHIEVEMENTS_BACK, UI_REFRESH_ACHIEVEMENTS}},
    {"achievements_plus10", {UI_REFRESH_ACHIEVEMENTS_ON, UI_REFRESH_ACHIEVEMENTS}},
    {"ingame_result_continue", {UI_REFRESH_BALLS, UI_REFRESH_GAME_RESULT}},
};

// Radio panels that act only while they show (their pages send them when
// they are set up too).
const sCodesRow kShownRadioCodes[] = {
    {"leaderboards_type_radio",
     {UI_REFRESH_LEADERBOARD_RESET, UI_REFRESH_LEADERBOARD_TYPE, UI_REFRESH_LEADERBOARD_FIND}},
    {"leaderboards_radio", {UI_REFRESH_LEADERBOARD_RESET, UI_REFRESH_LEADERBOARD_FIND}},
};

// The camera windows: the controls, the two windows that make them live,
// the table's preview view (-1: left alone) and the eye position edited.
struct sCameraWindowRow {
  const char* controls[4];
  const char* windows[2];
  int32_t preview;
  int32_t eyePosition;
};
const sCameraWindowRow kCameraWindows[] = {
    {{"slider_fov", "button_fov"}, {"fov_popup", "fov_window"}, 2, 1},
    {{"slider_deadzone", "button_deadzone"}, {"deadzone_popup", "deadzone_window"}, 2, 1},
    {{"slider_followspeed", "button_followspeed"}, {"followspeed_popup", "followspeed_window"}, 2, 1},
    {{"slider_eyex", "slider_eyey", "slider_eyez", "button_topeyeposition"},
     {"topeyeposition_popup", "topeyeposition_window"},
     -1,
     0},
    {{"slider_lookx", "slider_looky", "slider_lookz", "button_bottomeyeposition"},
     {"bottomeyeposition_popup", "bottomeyeposition_window"},
     -1,
     1},
};

const char* const kCameraWindowBacks[] = {"followspeed_popup_back", "deadzone_popup_back", "fov_popup_back",
                                          "cam_test_button_back"};

// The store input's action sets, registered in this order.
struct sActionSetRow {
  const char* name;
  std::vector<std::pair<const char*, bool>> actions;  // name, analog
};
const sActionSetRow kStoreActionSets[] = {
    {"MenuControls",
     {{"menu_up", false},
      {"menu_down", false},
      {"menu_left", false},
      {"menu_right", false},
      {"menu_select", false},
      {"menu_cancel", false}}},
    {"InGameControls",
     {{"ingame_left_flipper", false},
      {"ingame_right_flipper", false},
      {"ingame_plunge", false},
      {"ingame_camera", false},
      {"ingame_dmdpos", false},
      {"ingame_dmdsize", false},
      {"ingame_menu", false},
      {"ingame_nudge", true},
      {"ingame_plunge_analog", true}}},
    {"FlyControls", {{"fly_move", true}, {"fly_view", true}, {"fly_select", false}, {"fly_cancel", false}}},
    // "arcade_action_2" is listed twice; the second only looks it up again.
    {"ArcadeControls",
     {{"arcade_left", false},
      {"arcade_right", false},
      {"arcade_action_1", false},
      {"arcade_action_2", false},
      {"arcade_action_2", false},
      {"arcade_action_3", false},
      {"arcade_camera", false},
      {"arcade_ingame_menu", false}}},
    // The artwork editor's controls.
    {"TxEditControls",
     {{"txEdit_enter", false},
      {"txEdit_help", false},
      {"txEdit_zoomin", false},
      {"txEdit_zoomout", false},
      {"txEdit_select", false},
      {"txEdit_axisL", true},
      {"txEdit_axisR", true}}},
};

// Options the menu screen applies: window sizes and the second display.
const char* const kMenuOptions[][2] = {{"switch_playfieldwindow", "resolution_switch"},
                                       {"switch_backglasswindow", "backglass_resolution_switch"},
                                       {"switch_secondaryDisplay", "secondaryDisplay"}};

// Back buttons of the option pages that also end the table's preview.
const char* const kOptionBacks[] = {"options_button_back",      "menu_ingame_tableoptions_back",
                                    "menu_ingame_env_back",     "ambiencetype_popup_icon_button",
                                    "envhue_popup_icon_button", "ambientsound_popup_icon_button"};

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

void QueueCodes(c_pinballtable& screen, const sCodesRow& row) {
  for (int32_t code : row.codes) screen.QueueUIRefresh(code);
}

void TableAction(cRivovidTable* table, int32_t code, int32_t value) {
  if (table != nullptr) table->onAction(code, value);
}

// Leaves the menu for the game and lets the play button's script run later
// in the frame, as after a click of its own.
void OpenGame(bool queuePlay) {
  ShowControl("ingame_menu", false);
  ShowControl("ingame", true);
  if (!queuePlay) return;
  if (cDialogBase* play = FindControl("menu_ingame_play_save", DIALOG_TYPE_BUTTON)) play->QueueEvent("onClickUp");
}

// The in-game pages' own controls: their dialog scripts move between the
// pages and leave the table; the screen has nothing to do for them, and a
// click on one is no unknown control.
const char* const kScriptedControls[] = {
    "ingame_button_exit",
    "ingame_pause_exit",
    "menu_ingame_play_back",
    "options_gamemod_bar_radio",
    "gamemod_classic",
    "gamemod_checkpoint",
    "gamemod_timetrial",
    "gamemod_survivor",
    "gamemod_lamphunter",
    "gamemod_target",
    "gamemod_90sec",
    "players_bar_radio",
    "player_01",
    "player_02",
    "player_03",
    "player_04",
    "game_mode_01",
    "game_mode_02",
    "game_mode_03",
    "player_show_bar_radio",
    "player_show_01",
    "player_show_02",
    "player_show_03",
    "player_show_04",
    // The option list's headset page and the pages' key buttons.
    "ingame_options_vr",
    "cnt_left_flipper_info",
    "cnt_right_flipper_info",
    "cnt_plunger_info",
    "cnt_nudge_left_info",
    "cnt_nudge_right_info",
    "cnt_nudge_up_info",
};

bool IsScriptedControl(const std::string& name) {
  for (const char* scripted : kScriptedControls) {
    if (name == scripted) return true;
  }
  // The entries of the option pages' radio panels: the panel's own message
  // carries the choice.
  return name.rfind("step_", 0) == 0;
}

}  // namespace

void cControlMessages::RefreshModeProgressBars(const c_pinballtable& s) {
  // The achievement lists of each mode, by the bars' order.
  static const std::vector<int32_t> kModeLists[] = {{1, 3}, {4}, {5}, {6}, {7}, {8}, {1, 9}};
  cManAchievement* achievements = GetKernel()->m_achievements;
  for (size_t mode = 0; mode < std::size(kModeBars); ++mode) {
    auto* bar = static_cast<cDialogProgressBar*>(FindControl(kModeBars[mode], DIALOG_TYPE_PROGRESSBAR));
    if (bar == nullptr) continue;
    int32_t found = 0;
    int32_t done = 0;
    for (int32_t list : kModeLists[mode]) {
      for (const std::string& id : s.modeAchievements[static_cast<size_t>(list)]) {
        cAchievementsEX* record = achievements != nullptr ? achievements->Find(id) : nullptr;
        if (record == nullptr) continue;
        ++found;
        if (record->GetProgress() >= 100.0f) ++done;
      }
    }
    const float ratio = found > 0 ? static_cast<float>(done) / static_cast<float>(found) : 0.0f;
    bar->SetValue(ratio);
    bar->SetLabel(ratio >= 1.0f ? "COMPLETED" : "");
  }
}

void cControlMessages::OnPlayButton(c_pinballtable& s) {
  s.hudCounters.fill(0);
  if (s.GetModes().networkMode == 1) {
    OpenGame(true);
    s.SendToSelf("startNetworkGame");
  }
  if (s.GetModes().replayMode != 0 || s.GetModes().tournamentMode != 0) {
    OpenGame(true);
    s.SendToSelf("startTournementGame");
  } else if (s.GetModes().storyMode != 0) {
    OpenGame(true);
    s.SendToSelf("startStoryGame");
  } else if (s.GetModes().minigameMode != 0) {
    OpenGame(false);
    s.SendToSelf("startMiniGameGame");
  } else if (s.GetModes().campaignMode != 0) {
    OpenGame(true);
    s.SendToSelf("startCampaignGame");
  } else if (s.GetModes().zombieMode != 0) {
    OpenGame(true);
    s.SendToSelf("startZombieGame");
  } else {
    RefreshModeProgressBars(s);
  }
}

void cControlMessages::OnPlayFromMenu(c_pinballtable& s) {
  const char* start = nullptr;
  if (s.GetModes().networkMode == 1) {
    start = "startNetworkGame";
  } else if (s.GetModes().replayMode != 0 || s.GetModes().tournamentMode != 0) {
    start = "startTournementGame";
  } else if (s.GetModes().storyMode != 0) {
    start = "startStoryGame";
  } else if (s.GetModes().zombieMode != 0) {
    start = "startZombieGame";
  } else if (s.GetModes().campaignMode != 0) {
    start = "startCampaignGame";
  }
  if (start != nullptr) {
    OpenGame(true);
    s.SendToSelf(start);
  } else {
    if (s.sound != nullptr && s.sound->GetMusic() != nullptr) s.sound->GetMusic()->Stop();
    s.QueueUIRefresh(UI_REFRESH_NEW_GAME);
  }
  s.QueueUIRefresh(UI_REFRESH_BACKGROUND_OPTIONS);
}

void cControlMessages::CloseGameTimeInfo(c_pinballtable& s) {
  s.GetVRMenuPanel().vrPanelIndex = -1;
  s.QueueUIRefresh(UI_REFRESH_GAME_TIME_INFO_CLOSED);
  s.GetVRMenuPanel().vrPanelItem = 0;
  s.GetVRMenuPanel().vrPanelState = 0;
  if (s.table != nullptr) s.table->onAction(TABLE_ACTION_RUN_STATE, 2);
  ShowControl("countdown", false);
  if (s.table != nullptr) s.table->onAction(TABLE_ACTION_RUN_STATE, 0);
  if (s.sound != nullptr) {
    for (int32_t i = 0; i < s.sound->GetEffectSourceCount(); ++i) s.sound->ResumeSource(i);
    if (s.sound->GetMusic() != nullptr) s.sound->GetMusic()->Resume();
  }
  s.QueueUIRefresh(UI_REFRESH_BACKGROUND_OPTIONS);
}

bool cControlMessages::DispatchControlGroupOne(c_pinballtable& s, const cDialogMessage& message) {
  const std::string& name = message.GetControlName();
  if (Is(name, "ingame_gtbinfo_never") || Is(name, "ingame_gtbinfo_ok")) {
    CloseGameTimeInfo(s);
    return true;
  }
  if (Is(name, "ingame_button_play")) {
    OnPlayButton(s);
    return true;
  }
  if (Is(name, "menu_ingame_play_save")) {
    OnPlayFromMenu(s);
    return true;
  }
  for (const sCodesRow* row : {FindRow(kPageCodes, name), FindRow(kOptionCodes, name), FindRow(kGameCodes, name)}) {
    if (row == nullptr) continue;
    QueueCodes(s, *row);
    return true;
  }
  for (const auto& option : kMenuOptions) {
    if (!Is(name, option[0])) continue;
    s.SendTo("menu", option[1]);
    return true;
  }
  if (Is(name, "button_camera")) {
    if (message.extra == 1) s.QueueUIRefresh(UI_REFRESH_CAMERA_PAGE);
    return true;
  }
  if (Is(name, "steamapi_enable")) {
    ApplyStoreInputOption(s);
    return true;
  }
  if (Is(name, "switch_steam_notification")) {
    ApplyNotificationCorner(s);
    return true;
  }
  if (Is(name, "slider_camnum")) {
    ApplyChosenTableView(s);
    return true;
  }
  return false;
}

bool cControlMessages::DispatchControlGroupTwo(c_pinballtable& s, const cDialogMessage& message) {
  const std::string& name = message.GetControlName();
  // The ball-type buttons switch the table's preview and let the group's
  // tests go on.
  bool taken = false;
  if (Is(name, "balltype_button")) {
    TableAction(s.table.get(), TABLE_ACTION_OPTIONS_PAGE, 1);
    taken = true;
  }
  if (Is(name, "balltype_popup_icon_button")) {
    TableAction(s.table.get(), TABLE_ACTION_OPTIONS_PAGE, 0);
    taken = true;
  }
  if (Is(name, "tableoptions_extra_button")) {
    TableAction(s.table.get(), TABLE_ACTION_OPTIONS_PAGE, 1);
    return true;
  }
  for (const char* back : kOptionBacks) {
    if (!Is(name, back)) continue;
    TableAction(s.table.get(), TABLE_ACTION_OPTIONS_PAGE, 0);
    s.menuOpen = 0;
    s.QueueUIRefresh(UI_REFRESH_PAGE_BACK);
    // The pages close: what the player changed there is kept for the next start.
    if (cDialogSettings* store = GetDialogFrameworkSettings().store) store->Save();
    return true;
  }
  if (Is(name, "button_yes_copy")) {
    s.SendTo("menu", "lights_copy");
    return true;
  }
  if (Is(name, "menu_ingame_suboptions_camera")) {
    TableAction(s.table.get(), TABLE_ACTION_OPTIONS_PAGE, 2);
    s.QueueUIRefresh(UI_REFRESH_CAMERA_PAGE);
    s.QueueUIRefresh(UI_REFRESH_CAMERA_PREVIEW);
    return true;
  }
  if (const sCodesRow* row = FindRow(kPageCodesTwo, name)) {
    QueueCodes(s, *row);
    return true;
  }
  if (const sCodesRow* row = FindRow(kShownRadioCodes, name)) {
    if (IsControlShown(row->name)) QueueCodes(s, *row);
    return true;
  }
  if (Is(name, "achievements_button_native")) {
    s.OpenStoreOverlay("Achievements", 0);
    return true;
  }
  return taken;
}

bool cControlMessages::OnCameraWindowControl(c_pinballtable& s, const std::string& name) {
  for (const sCameraWindowRow& row : kCameraWindows) {
    bool named = false;
    for (const char* control : row.controls) named = named || (control != nullptr && Is(name, control));
    if (!named) continue;
    if (!IsControlShown(row.windows[0]) && !IsControlShown(row.windows[1])) return true;
    if (row.preview >= 0) TableAction(s.table.get(), TABLE_ACTION_OPTIONS_PAGE, row.preview);
    s.GetRoomCamera().eyePositionEdited = row.eyePosition;
    s.QueueUIRefresh(UI_REFRESH_CAMERA_PAGE);
    s.QueueUIRefresh(UI_REFRESH_CAMERA_WINDOW);
    return true;
  }
  for (const char* back : kCameraWindowBacks) {
    if (!Is(name, back)) continue;
    s.GetRoomCamera().cameraPreviewActive = 0;
    TableAction(s.table.get(), TABLE_ACTION_OPTIONS_PAGE, 0);
    s.QueueUIRefresh(UI_REFRESH_PAGE_BACK);
    return true;
  }
  return false;
}

bool cControlMessages::DispatchControlGroupThree(c_pinballtable& s, const cDialogMessage& message) {
  const std::string& name = message.GetControlName();
  if (OnCameraWindowControl(s, name)) return true;
  if (Is(name, "upload_failed_YES")) {
    RetryFailedUpload(s);
    return true;
  }
  if (Is(name, "options_replay_bar_radio")) {
    s.QueueUIRefresh(UI_REFRESH_REPLAY_SPEED);
    return true;
  }
  return false;
}

void cControlMessages::ApplyStoreInputOption(const c_pinballtable& s) {
  if (s.input == nullptr) return;
  const bool enabled = s.variables != nullptr && s.variables->Get("options_steamapi_enable_mode")->GetInt() != 0;
  s.input->SetStoreInputActive(enabled);
  if (!enabled) return;
  for (const sActionSetRow& set : kStoreActionSets) {
    s.input->AddActionSet(set.name);
    const cStoreActionSetAccess registered = s.input->GetActionSet(set.name);
    for (const auto& [action, analog] : set.actions) {
      if (analog) {
        registered->AddAnalogAction(action);
      } else {
        registered->AddDigitalAction(action);
      }
    }
  }
}

void cControlMessages::ApplyChosenTableView(const c_pinballtable& s) {
  // A load picks the view itself once it is done (and steps this panel
  // through other entries on the way): only a loaded table takes it here.
  if (s.table == nullptr || s.tableLoaded != 0) return;
  auto* selector = static_cast<cDialogRadioPanel*>(FindControl("slider_camnum", DIALOG_TYPE_RADIOPANEL));
  if (selector != nullptr) s.table->onAction(TABLE_ACTION_CAMERA, selector->GetIndex());
}

void cControlMessages::ApplyNotificationCorner(const c_pinballtable& s) {
  namespace store = platform::store;
  const int32_t value = s.variables != nullptr ? s.variables->Get("options_switch_steam_notification")->GetInt() : 0;
  // The pop-ups' corner and where the achievement panel goes with them
  // (x < 0: the panel stays where it is).
  struct sCorner {
    int32_t popups;
    float x, y;
    uint32_t align;
  };
  sCorner corner{store::kNotifyTopRight, -1.0f, 0.0f, 0};
  switch (value) {
    case 0: corner = {store::kNotifyTopLeft, 0.016f, 0.041f, DIALOG_ALIGN_LEFT | DIALOG_ALIGN_TOP}; break;
    case 1: corner = {store::kNotifyTopRight, 0.984f, 0.041f, DIALOG_ALIGN_RIGHT | DIALOG_ALIGN_TOP}; break;
    case 2: corner = {store::kNotifyBottomRight, 0.016f, 0.959f, DIALOG_ALIGN_LEFT | DIALOG_ALIGN_BOTTOM}; break;
    case 3: corner = {store::kNotifyBottomLeft, 0.984f, 0.959f, DIALOG_ALIGN_RIGHT | DIALOG_ALIGN_BOTTOM}; break;
    default: break;
  }
  store::SetOverlayNotificationPosition(corner.popups);
  if (corner.x < 0.0f) return;
  if (cDialogBase* panel = FindControl("achievement_menu")) {
    panel->SetDimension(corner.x, corner.y, 0.0f, 0.0f);
    panel->SetAlign(corner.align);
  }
}

int32_t cControlMessages::LeaderboardPlayerEntry(const std::string& controlName, size_t entries) {
  static const char kPrefix[] = "leaderboards_player_name_";
  const size_t at = controlName.find(kPrefix);
  if (at == std::string::npos) return -1;
  int32_t number = 0;
  if (std::sscanf(controlName.c_str() + at, "leaderboards_player_name_%d", &number) != 1) return -1;
  if (number < 1 || static_cast<size_t>(number - 1) >= entries) return -1;
  return number - 1;
}

void cControlMessages::OnLeaderboardPlayerName(c_pinballtable& s, const cDialogMessage& message) {
  if (message.value != 1) return;
  const std::vector<uint64_t> users = s.GetLeaderboardPageUsers();
  const int32_t entry = LeaderboardPlayerEntry(message.GetControlName(), users.size());
  if (entry < 0) return;
  s.OpenStoreOverlay("steamid", users[static_cast<size_t>(entry)]);
}

void cControlMessages::RetryFailedUpload(c_pinballtable& s) {
  if (s.GetModes().tournamentMode != 0) {
    s.RetryTournamentUpload();
    return;
  }
  const std::string board = s.variables != nullptr ? s.variables->Get("LEADERBOARD_TYPE_UPLOAD")->GetString() : "";
  s.ClearLocalUploadFlag(board);
}

std::vector<uint64_t> c_pinballtable::GetLeaderboardPageUsers() { return m_leaderboards->PageUsers(); }
void c_pinballtable::RetryTournamentUpload() { m_leaderboards->RetryTournamentUpload(); }

void c_pinballtable::ClearLocalUploadFlag(const std::string& board) { GetLocalLeaderboards()->ClearFailed(board); }

void c_pinballtable::OpenStoreOverlay(const char* page, uint64_t userId) {
  namespace store = platform::store;
  if (!store::IsOverlayEnabled()) {
    XLog(LOG_INFO, "c_pinballtable", "Store overlay not available, %s not opened", page);
    return;
  }
  if (userId != 0) {
    store::ActivateOverlayToUser(page, userId);
  } else {
    store::ActivateOverlay(page);
  }
}

int c_pinballtable::OnControlMessage(const char* text) { return cControlMessages::OnControlMessage(*this, text); }

int cControlMessages::OnControlMessage(c_pinballtable& s, const char* text) {
  const cDialogMessage message(text);
  bool taken = DispatchControlGroupOne(s, message);
  taken = DispatchControlGroupTwo(s, message) || taken;
  if (message.GetControlName().find("leaderboards_player_name_") != std::string::npos) {
    OnLeaderboardPlayerName(s, message);
    taken = true;
  }
  taken = DispatchControlGroupThree(s, message) || taken;
  // Controls of another current screen's pages reach here too: they are not ours to report.
  const cXEventControl* screens = s.GetController();
  const bool otherScreenCurrent =
      screens != nullptr && screens->GetCurrentEntry() != nullptr && screens->GetCurrentEntry() != &s;
  if (!taken && IsScriptedControl(message.GetControlName())) taken = true;
  if (!taken && !otherScreenCurrent) {
    XLog(LOG_ERROR, "c_pinballtable", "UNKNOWN %s", message.GetControlName().c_str());
  }
  return 0;
}

}  // namespace zqv
