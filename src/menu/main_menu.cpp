#include "menu/main_menu.h"

#include <GLFW/glfw3.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "draw2d/sprite_manager.h"
#include "fs/user_profiles.h"
#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "gfx/screen_frame.h"
#include "kernel/clock.h"
#include "kernel/controll.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "kernel/window.h"
#include "menu/front_end_vr.h"
#include "online/achievements.h"
#include "online/leaderboard_page.h"
#include "online/leaderboard_store.h"
#include "online/replay_download.h"
#include "online/score_board.h"
#include "online/steam_network.h"
#include "play/play_controls.h"
#include "play/table_catalogue.h"
#include "ui/controls/dialog_radio_panel.h"
#include "ui/controls/dialog_slider.h"
#include "ui/controls/dialog_text_box.h"
#include "ui/dialog.h"
#include "ui/dialog_frame.h"
#include "ui/dialog_message.h"
#include "ui/dialog_registry.h"
#include "ui/files/dialog_loader.h"
#include "ui/input/dialog_navigation.h"
#include "ui/input/dialog_pointer.h"
#include "ui/settings/dialog_settings_store.h"

namespace zqv {

namespace {

const char* const kTableButtonPrefix = "table_";
const char* const kLoadPrefix = "load_";

// The kinds of game whose start message the menu passes on to "game" before
// the table's load key.
const char* const kGameKindStarts[] = {"replayStart", "networkStart",  "tournamentStart", "storyStart",
                                       "zombieStart", "miniGameStart", "campaignStart"};
const char* const kMinigameIdPrefix = "miniGameID_";

// The minigame buttons: each starts the demo table with its minigame.
struct sMinigameButton {
  const char* button;
  const char* minigame;
};
constexpr sMinigameButton kMinigameButtons[] = {
    {"minigame_demo", "minigame_HillClimb6"},       {"minigame_tank", "minigame_TankvsZombie"},
    {"minigame_tuning", "minigame_TuningMasters"},  {"minigame_fly", "minigame_FlyRacer"},
    {"minigame_moon", "minigame_MoonPatrol"},       {"minigame_trailer", "minigame_carTrailer"},
    {"minigame_tractor", "minigame_uphillTractor"},
};

// The light controls whose values "lights_copy" gives every table; the room
// switch is a radio panel, the others sliders.
const char* const kRoomSwitch = "switch_room";
const char* const kCopiedLightSliders[] = {"slider_flashing",
                                           "slider_lightmap",
                                           "slider_lightmap_force",
                                           "slider_coloring_hue",
                                           "slider_coloring_saturation",
                                           "slider_ledmod",
                                           "slider_led_coloring_hue",
                                           "slider_led_coloring_saturation"};

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

bool KeyWentDown(int32_t state) { return (state & 2) != 0; }

cVariableTable* MenuVariables(cXKernel* kernel) { return kernel != nullptr ? kernel->m_variableTable : nullptr; }

// The table id of a catalogue record: its load key without "load_".
std::string TableIdOf(const sTableInfo& info) {
  return StartsWith(info.loadKey.c_str(), kLoadPrefix) ? info.loadKey.substr(std::strlen(kLoadPrefix)) : info.loadKey;
}

void SetAutoIconify(cXWindow* windows, bool on) {
  for (size_t i = 0; i < windows->GetWindowCount(); ++i) {
    cWindow* window = windows->GetWindow(i);
    if (window != nullptr && window->GetHandle() != nullptr) {
      glfwSetWindowAttrib(window->GetHandle(), GLFW_AUTO_ICONIFY, on ? GLFW_TRUE : GLFW_FALSE);
    }
  }
}

}  // namespace

c_menu::c_menu(const char* name) : iBaseEventEntry(name) {
  // The process's lobby component, shared with the play screen; it lives
  // until the process ends.
  if (GetSteamNetwork() == nullptr) SetSteamNetwork(new CSteamNetwork());
  if (GetReplayDownload() == nullptr) SetReplayDownload(new CSteamLeaderboardsUGC());
  m_tournamentBoard = std::make_unique<CSteamLeaderboardsDownload>();
  m_tournamentBoard->prefix = "tournament_leaderboards";
  m_campaignBoard = std::make_unique<CSteamLeaderboardsDownload>();
  m_campaignBoard->prefix = "campaign_leaderboards";
}

c_menu::~c_menu() = default;

int c_menu::Init() {
  cXKernel* kernel = GetKernel();
  cDialogLoader loader;
  m_root = loader.Load("script/", "qx_menu_landscape", this);
  ReadSettings();
  GetLocalLeaderboards()->Load();
  if (kernel != nullptr && kernel->m_achievements != nullptr) kernel->m_achievements->LoadProgress();
  ApplyStartSwitches();
  if (kernel != nullptr && kernel->m_d3d != nullptr) kernel->m_d3d->SetRenderState(CXD3D_RS_VSYNC, 1);
  if (kernel != nullptr && kernel->m_manCamera != nullptr) kernel->m_manCamera->m_aspect2D = 2;
  StartFrontEndVR(kernel);
  SendTo("game", "CampaignLoad");
  ApplyPlayfieldWindow(!m_safeMode);
  StartTableFromCommandLine();
  return 0;
}

void c_menu::ReadSettings() {
  cDialogSettings& store = DialogSettingsStore();
  if (store.Load()) return;
  // The first start: the defaults become the file.
  store.Save();
  store.Load();
}

void c_menu::ApplyStartSwitches() {
  cXKernel* kernel = GetKernel();
  if (kernel == nullptr) return;
  cVariableTable* variables = MenuVariables(kernel);
  m_safeMode = kernel->HasSwitch("safemode");
  if (m_safeMode && variables != nullptr) {
    variables->Get("res_width")->SetInt(640);
    variables->Get("res_height")->SetInt(480);
    variables->Get("playfieldwindow_mode")->SetInt(0);
  }
  if (kernel->HasSwitch("rotate") && kernel->m_manCamera != nullptr) {
    const std::string side = kernel->GetSwitchValue("rotate");
    if (side == "left") kernel->m_manCamera->SetRotation(270.0f);
    if (side == "right") kernel->m_manCamera->SetRotation(90.0f);
  }
}

int c_menu::Enter() {
  ReleaseAllDialogPointers();
  // Back from a network game: its lobby shows again, not the main page.
  CSteamNetwork* network = GetSteamNetwork();
  if (network != nullptr && network->state == 1) {
    ShowControl("network_menu", true);
    ShowControl("network_lobbysearch", false);
    ShowControl("network_lobby", true);
    network->UpdateLobbyScreen(true);
    return 0;
  }
  ShowControl(kMainPage, true);
  const int32_t count = GetTableCount();
  for (int32_t i = 0; i < count; ++i) {
    cDialogBase* button = FindControl((kTableButtonPrefix + TableIdOf(GetTableInfo(i))).c_str());
    if (button == nullptr) continue;
    SetKeyFocus(button);
    break;
  }
  return 0;
}

int c_menu::Update() {
  cXKernel* kernel = GetKernel();
  // The lobby's packets, the replay download and the local boards go on
  // whether or not a frame is drawn.
  SendToSelf("updateNetwork");
  SendToSelf("update_progress");
  if (GetUserProfiles()->GetCurrentProfile() != nullptr) GetLocalLeaderboards()->Sync();
  RunBlankScreenFrame(kernel, [this, kernel] {
    const float frameTime =
        kernel != nullptr && kernel->m_clock != nullptr ? kernel->m_clock->GetElapsedTime() : 1.0f / 60.0f;
    DrawFrontEndDevices(kernel);
    UpdateAllDialogs(frameTime);
    if (BackActionPressed()) PressBackButton();
    if (kernel != nullptr && kernel->m_manSprite != nullptr) kernel->m_manSprite->Render(true, false);
    DrawSelectHighlight(m_fade);
  });
  return 0;
}

int c_menu::Leave() {
  ShowControl(kMainPage, false);
  // The other pages of the menu's set show over the next screen otherwise.
  for (const char* page : {"network_menu", "tournament_leaderboards_page", "campaign_leaderboards_page"}) {
    ShowControl(page, false);
  }
  return 0;
}

int c_menu::Exit() {
  delete m_root;
  m_root = nullptr;
  return 0;
}

int c_menu::OnMessage(const char* text) {
  if (text == nullptr) return 0;
  if (HandleScoreBoardReply(this, text)) return 0;
  if (StartsWith(text, "DIALOG")) {
    OnControlMessage(text);
    return 0;
  }
  // Messages from the other screens (the play screen's options, the
  // campaign map, the lobby) act whichever screen is current.
  if (std::strcmp(text, "updateNetwork") == 0) {
    if (CSteamNetwork* network = GetSteamNetwork()) network->PollP2P();
  } else if (std::strcmp(text, "resolution_switch") == 0) {
    ApplyPlayfieldWindow(true);
  } else if (std::strcmp(text, "backglass_resolution_switch") == 0) {
    ApplyBackglassWindow();
  } else if (std::strcmp(text, "secondaryDisplay") == 0) {
    UpdateSecondaryDisplay();
  } else if (std::strcmp(text, "lights_copy") == 0) {
    CopyLights();
  } else if (std::strcmp(text, "update_progress") == 0) {
    UpdateReplayDownload();
  } else if (std::strcmp(text, "applicationDidEnterBackground") == 0) {
    GetLocalLeaderboards()->Save();
  } else if (std::strcmp(text, "applicationDidExit") == 0) {
    GetLocalLeaderboards()->Save();
    GetUserProfiles()->SignOut();
  } else if (StartsWith(text, kLoadPrefix)) {
    if (text[std::strlen(kLoadPrefix)] != '\0') StartTable(text);
  } else if (StartsWith(text, kMinigameIdPrefix)) {
    SendTo("game", text);
  } else {
    for (const char* kind : kGameKindStarts) {
      if (std::strcmp(text, kind) == 0) SendTo("game", text);
    }
  }
  return 0;
}

void c_menu::OnControlMessage(const char* text) {
  cDialogMessage message(text);
  if (message.value != 1) return;  // a button's release; 5 is its hold
  const std::string& name = message.GetControlName();
  // The play screen's ways out of a network game reach the lobby from there.
  if (RouteNetworkGameExit(name)) return;
  // Broadcast to every active screen: another screen's buttons may share
  // these names.
  if (!IsCurrent()) return;
  if (RouteLobbyControl(name)) return;
  if (RouteBoardControl(name)) return;
  if (name == "main_button_exit") {
    CloseMainWindow();
    return;
  }
  for (const sMinigameButton& entry : kMinigameButtons) {
    if (name != entry.button) continue;
    // The demo table in minigame mode: the id and the start reach "game"
    // before the table loads.
    SendTo("game", (std::string(kMinigameIdPrefix) + entry.minigame).c_str());
    SendTo("game", "miniGameStart");
    StartTable("load_demo");
    return;
  }
  if (!StartsWith(name.c_str(), kTableButtonPrefix)) return;
  const std::string loadKey = kLoadPrefix + name.substr(std::strlen(kTableButtonPrefix));
  // A plain game: no kind message goes to "game" first.
  if (FindTableIndexByLoadKey(loadKey) >= 0) StartTable(loadKey);
}

bool c_menu::RouteNetworkGameExit(const std::string& name) {
  CSteamNetwork* network = GetSteamNetwork();
  if (network == nullptr) return false;
  if (name == "ingame_result_exit_mp") {
    network->ReturnToLobby();
    SendTo("game", "EVENT_BACK_TO_MENU");
    return true;
  }
  if (name == "button_yes_network") {
    SendTo("game", "EVENT_BACK_TO_MENU");
    network->LeaveLobby();
    return true;
  }
  return false;
}

bool c_menu::RouteLobbyControl(const std::string& name) {
  CSteamNetwork* network = GetSteamNetwork();
  if (network == nullptr) return false;
  if (name == "main_button_network" || name == "submenu_online" || name == "network_button_refresh") {
    network->SearchLobbies();
  } else if (name == "network_button_create") {
    network->CreateLobby(2);  // a public lobby
  } else if (name == "network_button_quick") {
    network->QuickMatch();
  } else if (name == "network_textbox") {
    auto* box = static_cast<cDialogTextBox*>(FindControl(name.c_str(), DIALOG_TYPE_TEXTBOX));
    if (box == nullptr) return true;
    network->SendChatText(box->GetEnteredText());
    box->Clear();
  } else if (name == "network_lobby_button_invite") {
    network->OpenInviteOverlay();
  } else if (name == "network_lobby_button_back") {
    network->LeaveLobby();
  } else if (name == "network_lobby_button_start") {
    network->OnLobbyControl(3, 0);
  } else if (name == "network_lobby_button_ready") {
    network->OnLobbyControl(4, 0);
  } else if (name == "network_lobby_options_button_back") {
    network->ApplyNetworkOptions();
  } else {
    // Numbered controls: 1-based slots and rows.
    int32_t n = 0;
    char rest = 0;
    const char* text = name.c_str();
    auto numbered = [&](const char* pattern) {
      // The whole name must be the pattern: nothing after the number.
      return std::sscanf(text, pattern, &n, &rest) == 1 && n >= 1;
    };
    if (numbered("lobby_join_%d%c")) {
      network->JoinLobbyByIndex(static_cast<uint32_t>(n - 1));
    } else if (numbered("player_kick_%d%c")) {
      network->OnLobbyControl(0, static_cast<uint32_t>(n - 1));
    } else if (numbered("player_mute_%d%c")) {
      network->OnLobbyControl(1, static_cast<uint32_t>(n - 1));
    } else if (numbered("player_promote_%d%c")) {
      network->OnLobbyControl(2, static_cast<uint32_t>(n - 1));
    } else {
      return false;
    }
  }
  return true;
}

void c_menu::StartTable(const std::string& loadKey) {
  XLog(LOG_INFO, "c_menu", "Start [%s]", loadKey.c_str());
  FadeFrontEndToBlack(GetKernel());
  SendTo("loading", ("fromMenu " + loadKey).c_str());
}

void c_menu::StartTableFromCommandLine() {
  cXKernel* kernel = GetKernel();
  if (kernel == nullptr || !kernel->HasSwitch("skipmenu")) return;
  const std::string table = kernel->GetSwitchValue("skipmenu");
  if (table.empty()) return;
  StartTable(kLoadPrefix + table);
}

void c_menu::ApplyPlayfieldWindow(bool useSlider) {
  cXKernel* kernel = GetKernel();
  cXWindow* windows = kernel != nullptr ? kernel->m_window : nullptr;
  if (windows == nullptr || windows->GetWindowCount() == 0) return;
  windows->SelectWindow(0);
  const sWindowSettings* current = windows->GetWindowSettings();
  if (current == nullptr) return;
  sWindowSettings settings = *current;
  // Only what the settings hold changes: without them the start-up's
  // window (and "engine_config.xml") stands.
  if (cVariableTable* variables = MenuVariables(kernel)) {
    if (variables->Exists("playfieldwindow_mode")) {
      settings.fullscreen = variables->Get("playfieldwindow_mode")->GetFloat() != 0.0f ? 1 : 0;
    }
    const int32_t width =
        variables->Exists("res_width") ? static_cast<int32_t>(variables->Get("res_width")->GetFloat()) : 0;
    const int32_t height =
        variables->Exists("res_height") ? static_cast<int32_t>(variables->Get("res_height")->GetFloat()) : 0;
    if (width > 0 && height > 0) settings.SetSize(width, height);
  }
  auto* slider = useSlider ? static_cast<cDialogSlider*>(FindControl("switch_res", DIALOG_TYPE_SLIDER)) : nullptr;
  const std::vector<sMonitorInfo*>& monitors = windows->GetMonitors();
  if (slider != nullptr && !monitors.empty() && monitors.front() != nullptr) {
    const std::vector<sWindowSettings>& modes = monitors.front()->modes;
    const int32_t index = static_cast<int32_t>(slider->GetValue());
    if (index >= 0 && index < static_cast<int32_t>(modes.size())) {
      settings.SetSize(modes[static_cast<size_t>(index)].width, modes[static_cast<size_t>(index)].height);
    }
  }
  settings.visible = 1;
  windows->ApplyWindowSettings(&settings);
}

void c_menu::ApplyBackglassWindow() {
  cXKernel* kernel = GetKernel();
  cXWindow* windows = kernel != nullptr ? kernel->m_window : nullptr;
  cVariableTable* variables = MenuVariables(kernel);
  if (windows == nullptr || windows->GetWindowCount() < 2) return;
  windows->SelectWindow(1);
  if (const sWindowSettings* current = windows->GetWindowSettings()) {
    sWindowSettings settings = *current;
    if (variables != nullptr && variables->Exists("backglasswindow_mode")) {
      settings.fullscreen = variables->Get("backglasswindow_mode")->GetFloat() != 0.0f ? 1 : 0;
    }
    settings.visible = 1;
    windows->ApplyWindowSettings(&settings);
  }
  windows->SelectWindow(0);
}

void c_menu::UpdateSecondaryDisplay() {
  cXKernel* kernel = GetKernel();
  cXWindow* windows = kernel != nullptr ? kernel->m_window : nullptr;
  cVariableTable* variables = MenuVariables(kernel);
  if (windows == nullptr || variables == nullptr || !windows->IsReady()) return;
  // The play screen sends this every frame: only a change does any work.
  const bool wanted = variables->Exists("secondaryDisplay") && variables->Get("secondaryDisplay")->GetFloat() != 0.0f;
  const size_t count = windows->GetWindowCount();
  if (wanted && count == 1) {
    sWindowSettings settings;
    settings.Set("backglass", "Brivanta Rivovid", 800, 600);
    const std::vector<sMonitorInfo*>& monitors = windows->GetMonitors();
    // A second monitor is the backglass's; with one the window shares it.
    if (!monitors.empty()) settings.monitor = monitors.size() > 1 ? monitors[1] : monitors[0];
    settings.fullscreen =
        variables->Exists("backglasswindow_mode") && variables->Get("backglasswindow_mode")->GetFloat() != 0.0f ? 1 : 0;
    if (settings.fullscreen != 0 && settings.monitor != nullptr && !settings.monitor->modes.empty()) {
      const sMonitorInfo* monitor = settings.monitor;
      const size_t mode = static_cast<size_t>(monitor->currentMode) < monitor->modes.size()
                              ? static_cast<size_t>(monitor->currentMode)
                              : monitor->modes.size() - 1;
      settings.SetSize(monitor->modes[mode].width, monitor->modes[mode].height);
    }
    settings.visible = 1;
    windows->Configure(settings);
    // The new window was made current; the frame draws into the main one.
    windows->SelectWindow(0);
    // Clicking into one window must not minimise the other full-screen one.
    SetAutoIconify(windows, false);
  } else if (!wanted && count >= 2) {
    // The main loop closes it on its next frame.
    if (cWindow* second = windows->GetWindow(1)) second->Close();
    if (cWindow* main = windows->GetWindow(0); main != nullptr && main->GetHandle() != nullptr) {
      glfwSetWindowAttrib(main->GetHandle(), GLFW_AUTO_ICONIFY, GLFW_TRUE);
    }
  }
}

void c_menu::CopyLights() {
  cVariableTable* variables = MenuVariables(GetKernel());
  if (variables == nullptr) return;
  auto* room = static_cast<cDialogRadioPanel*>(FindControl(kRoomSwitch, DIALOG_TYPE_RADIOPANEL));
  const int32_t count = GetTableCount();
  for (int32_t i = 0; i < count; ++i) {
    const std::string suffix = "_" + TableIdOf(GetTableInfo(i));
    if (room != nullptr) variables->Get(kRoomSwitch + suffix)->SetInt(room->GetIndex());
    for (const char* name : kCopiedLightSliders) {
      if (auto* slider = static_cast<cDialogSlider*>(FindControl(name, DIALOG_TYPE_SLIDER))) {
        variables->Get(name + suffix)->SetFloat(slider->GetValue());
      }
    }
  }
}

bool c_menu::PressBackButton() {
  cVariableTable* variables = MenuVariables(GetKernel());
  if (variables == nullptr || !variables->Exists("MENU_BACK_BUTTON")) return false;
  const std::string name = variables->Get("MENU_BACK_BUTTON")->GetString();
  cDialogBase* button = FindControl(name.c_str(), DIALOG_TYPE_BUTTON);
  if (button == nullptr || !button->IsVisibleInTree()) return false;
  PressControl(button);
  return true;
}

bool c_menu::BackActionPressed() {
  cXKernel* kernel = GetKernel();
  cXControll* input = kernel != nullptr ? kernel->m_controll : nullptr;
  if (input == nullptr) return false;
  bool back = KeyWentDown(input->GetKeyState(DIALOG_KEY_ESCAPE));
  sControllerProfile* selected = input->GetProfile();
  for (sControllerProfile* device : input->GetConnectedProfiles()) {
    if (device->deviceKind != CONTROLLER_JOYSTICK) continue;
    input->SetProfile(device);
    back = back || KeyWentDown(input->GetButtonState(GAMEPAD_B)) || KeyWentDown(input->GetButtonState(GAMEPAD_BACK));
  }
  input->SetProfile(selected);
  for (int32_t handle : input->GetControllerIndices()) {
    input->ActivateActionSet(handle, "MenuControls");
    back = back || KeyWentDown(input->GetDigitalAction("menu_cancel"));
  }
  return back;
}

void c_menu::CloseMainWindow() {
  cXKernel* kernel = GetKernel();
  cXWindow* windows = kernel != nullptr ? kernel->m_window : nullptr;
  if (windows == nullptr) return;
  if (cWindow* main = windows->GetWindow(0)) main->Close();
}

}  // namespace zqv
