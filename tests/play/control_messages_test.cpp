// The play screen's answers to its in-game controls' messages, sent through
// OnMessage as the dialog system writes them.
#include "play/internal/control_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_screen_fixture.h"
#include "kernel/controll.h"
#include "platform/store_client.h"
#include "play/internal/game_modes.h"
#include "play/internal/room_camera.h"
#include "play/internal/vr_menu_panel.h"
#include "support/log_capture.h"
#include "table/table.h"
#include "table/table_links.h"
#include "ui/controls/dialog_checkbox.h"
#include "ui/controls/dialog_progress_bar.h"
#include "ui/controls/dialog_radio_panel.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog_base.h"
#include "ui/dialog_values.h"

using namespace zqv;
using namespace zqv::testsupport;

namespace {

struct ControlMessagesTest : GameScreenFixture {
  std::vector<std::string> menuLog;
  void SetUp() override {
    GameScreenFixture::SetUp();
    kernel->m_eventControl->AddEntry(new RecordingScreen("menu", &menuLog));
  }
  // A button click as the dialog system reports it.
  int Click(const std::string& name) { return screen->OnMessage(("DIALOG 4 panel " + name + " 1").c_str()); }
  // Any control's message as the dialog system writes it for its kind:
  // check boxes and radio panels carry their state before the value.
  int Send(int32_t type, const std::string& name, int32_t state, int32_t value = 1) {
    std::string text = "DIALOG " + std::to_string(type) + " panel " + name + " ";
    if (type == DIALOG_TYPE_SLIDER) text += "0.500000 ";
    if (type == DIALOG_TYPE_CHECKBOX || type == DIALOG_TYPE_RADIOPANEL) text += std::to_string(state) + " ";
    return screen->OnMessage((text + std::to_string(value)).c_str());
  }
  int32_t& PreviewView() { return screen->table->settings.ingameOptionsPage; }
};

TEST_F(ControlMessagesTest, MenuPageAndBackControlsQueueTheirCodes) {
  struct Case {
    const char* name;
    std::vector<int32_t> codes;
    bool closesPreview = false;
  };
  const Case cases[] = {
      {"ingame_button_settings", {14}},
      {"button_volumes", {14, 90, 86}},
      {"ingame_options_light", {14, 90, 86}},
      {"ingame_minigame_options", {25}},
      {"ingame_button_resume", {26}},
      {"ingame_button_callhelp", {26, 27}},
      {"freecam_button_back", {0}},
      {"menu_ingame_env_fly", {7}},
      {"leaderboards_button_back", {}},
      {"options_button_back", {0}, true},
      {"ambientsound_popup_icon_button", {0}, true},
      {"switch_glass_quality", {99, 89}},
      {"switch_room", {83, 85}},
      {"switch_reflection", {83}},
      {"slider_led_coloring_hue", {110}},
      {"envoptions_comode_type", {148}},
      {"switch_playfieldwindow", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen->menuOpen = 1;
    LogCapture log(LOG_ERROR);
    EXPECT_EQ(Click(c.name), 0);
    EXPECT_EQ(screen->Drain(), c.codes);
    EXPECT_EQ(log.Take().find("UNKNOWN"), std::string::npos);
    EXPECT_EQ(screen->menuOpen, c.closesPreview ? 0 : 1);
  }
  EXPECT_EQ(menuLog, std::vector<std::string>({"menu.msg:resolution_switch"}));
}

// A table camera of three views.
struct ThreeViews : iTableCamera {
  int32_t GetCameraCount() override { return 3; }
  void Reload() override {}
};

TEST_F(ControlMessagesTest, TableViewChosenOnTheCameraPageIsUsedAtOnce) {
  screen->table->camera = new ThreeViews();
  auto* views = Add<cDialogRadioPanel>("slider_camnum");
  for (const char* entry : {"step_slider_camnum_0", "step_slider_camnum_1", "step_slider_camnum_2"}) {
    views->AddChild(new cDialogCheckbox(entry), true);
  }
  views->SetIndex(2, false, false);
  LogCapture log(LOG_ERROR);
  EXPECT_EQ(Send(DIALOG_TYPE_RADIOPANEL, "slider_camnum", 2, 2), 0);
  EXPECT_EQ(screen->table->getInfo(6), 2);
  EXPECT_EQ(Var("camera")->GetInt(), 2);
  // While a table loads, the load sets the view itself when it is done.
  screen->tableLoaded = 1;
  views->SetIndex(0, false, false);
  EXPECT_EQ(Send(DIALOG_TYPE_RADIOPANEL, "slider_camnum", 2, 0), 0);
  EXPECT_EQ(screen->table->getInfo(6), 2);
  EXPECT_EQ(log.Take().find("UNKNOWN"), std::string::npos);
}

TEST_F(ControlMessagesTest, GameTimeInfoButtonsEndItsPause) {
  for (const char* name : {"ingame_gtbinfo_never", "ingame_gtbinfo_ok"}) {
    SCOPED_TRACE(name);
    Add(std::string("countdown"));
    screen->GetVRMenuPanel().vrPanelIndex = 2;
    screen->GetVRMenuPanel().vrPanelState = 1;
    EXPECT_EQ(Click(name), 0);
    EXPECT_FALSE(Shown("countdown"));
    EXPECT_EQ(screen->GetVRMenuPanel().vrPanelIndex, -1);
    EXPECT_EQ(screen->GetVRMenuPanel().vrPanelState, 0);
    EXPECT_EQ(screen->Drain(), std::vector<int32_t>({23, 82}));
    cDialogBase* countdown = FindDialog("countdown");
    root->RemoveChild(countdown);
    delete countdown;
  }
}

TEST_F(ControlMessagesTest, SomeControlsOnlyMessageTheMenu) {
  for (const char* name :
       {"button_yes_copy", "switch_playfieldwindow", "switch_backglasswindow", "switch_secondaryDisplay"}) {
    EXPECT_EQ(Click(name), 0);
  }
  EXPECT_EQ(menuLog, std::vector<std::string>({"menu.msg:lights_copy", "menu.msg:resolution_switch",
                                               "menu.msg:backglass_resolution_switch", "menu.msg:secondaryDisplay"}));
  EXPECT_TRUE(screen->Drain().empty());
}

TEST_F(ControlMessagesTest, OnlyNamesNoGroupTakesAreLogged) {
  {
    LogCapture log(LOG_ERROR);
    EXPECT_EQ(Click("no_such_control"), 0);
    const std::string text = log.Take();
    EXPECT_EQ(LogCapture::Count(text, "UNKNOWN no_such_control"), 1u) << text;
  }
  // The in-game pages' own buttons and boxes, which their scripts answer.
  for (const char* name :
       {"balltype_button", "balltype_popup_icon_button", "leaderboards_player_name_3", "ingame_button_exit",
        "menu_ingame_play_back", "gamemod_classic", "player_04", "players_bar_radio", "player_show_bar_radio"}) {
    SCOPED_TRACE(name);
    LogCapture log(LOG_ERROR);
    EXPECT_EQ(Click(name), 0);
    EXPECT_EQ(log.Take().find("UNKNOWN"), std::string::npos);
  }
  {
    // The menu's own buttons reach every screen: while another screen is current they are not ours.
    kernel->m_eventControl->SetNextEntry(kernel->m_eventControl->Find("loading"));
    kernel->m_eventControl->Update();
    LogCapture log(LOG_ERROR);
    EXPECT_EQ(Click("table_demo"), 0);
    EXPECT_EQ(log.Take().find("UNKNOWN"), std::string::npos);
  }
  EXPECT_TRUE(screen->Drain().empty());
  EXPECT_TRUE(menuLog.empty());
}

TEST_F(ControlMessagesTest, PlayInAPlainGameOnlyRefreshesTheModeBars) {
  // No achievement of any mode is known: every bar shows 0, no label.
  auto* bar = Add<cDialogProgressBar>("progressbar_ingame_survivor");
  bar->SetValue(0.5f);
  bar->SetLabel("COMPLETED");
  screen->hudCounters = {3, 1, 4, 1};
  EXPECT_EQ(Click("ingame_button_play"), 0);
  EXPECT_EQ(bar->GetValue(), 0.0f);
  EXPECT_TRUE(bar->GetLabel2()->GetText().empty());
  EXPECT_EQ(screen->hudCounters, (decltype(screen->hudCounters){0, 0, 0, 0}));
  EXPECT_TRUE(screen->kindMessages.empty());
  EXPECT_TRUE(screen->Drain().empty());
}

TEST_F(ControlMessagesTest, PlayInANetworkTournamentStartsBothInOrder) {
  Add("ingame_menu");
  Add("ingame", false);
  screen->GetModes().networkMode = 1;
  screen->GetModes().tournamentMode = 1;
  EXPECT_EQ(Click("ingame_button_play"), 0);
  const std::vector<std::string> starts(screen->kindMessages.begin(), screen->kindMessages.end());
  EXPECT_EQ(starts, std::vector<std::string>({"startNetworkGame", "startTournementGame"}));
  EXPECT_FALSE(Shown("ingame_menu"));
  EXPECT_TRUE(Shown("ingame"));
  screen->GetModes().networkMode = 0;
  screen->GetModes().tournamentMode = 0;
}

TEST_F(ControlMessagesTest, PlayFromTheMenuStartsAPlainGameOrTheKindsGame) {
  EXPECT_EQ(Click("menu_ingame_play_save"), 0);
  EXPECT_EQ(screen->Drain(), std::vector<int32_t>({9, 82}));
  EXPECT_TRUE(screen->kindMessages.empty());

  screen->GetModes().storyMode = 1;
  EXPECT_EQ(Click("menu_ingame_play_save"), 0);
  EXPECT_EQ(screen->kindMessages, std::vector<std::string>({"startStoryGame"}));
  EXPECT_EQ(screen->Drain(), std::vector<int32_t>({82})) << "code 82 last in every case";
  screen->GetModes().storyMode = 0;
}

TEST_F(ControlMessagesTest, GameCameraBoardAndResultControlsQueueCodesAndSetThePreview) {
  const std::vector<int32_t> kPhysicsCodes = {115, 116, 117, 118, 119, 120, 122, 121, 123, 124, 125, 126, 133, 39, 45};
  constexpr int32_t kUntouched = 5;
  struct Case {
    int32_t type;
    const char* name;
    int32_t state;
    std::vector<int32_t> codes;
    int32_t preview = kUntouched;  // the table's preview view afterwards
    bool endsCameraPreview = false;
  };
  const Case cases[] = {
      {DIALOG_TYPE_RADIOPANEL, "game_mode_bar_radio", 2, kPhysicsCodes},
      {DIALOG_TYPE_CHECKBOX, "switch_simulation", 1, kPhysicsCodes},
      {DIALOG_TYPE_RADIOPANEL, "balls_bar_radio", 1, {39, 45}},
      {DIALOG_TYPE_SLIDER, "slider_lowerbumper", -1, {122}},
      {DIALOG_TYPE_RADIOPANEL, "tilt_inv_type", 0, {128}},
      {DIALOG_TYPE_RADIOPANEL, "rumble_mode", 1, {127}},
      {DIALOG_TYPE_BUTTON, "info_touchtappass", -1, {133}},
      {DIALOG_TYPE_SLIDER, "volume_ball", -1, {134}},
      {DIALOG_TYPE_CHECKBOX, "button_camera", 0, {}},
      {DIALOG_TYPE_CHECKBOX, "button_camera", 1, {29}},
      {DIALOG_TYPE_BUTTON, "menu_ingame_suboptions_camera", -1, {29, 11}, 2},
      {DIALOG_TYPE_BUTTON, "menu_ingame_cam", -1, {52}},
      {DIALOG_TYPE_SLIDER, "slider_multiballCam", -1, {132}},
      // No camera window is open: their controls do nothing.
      {DIALOG_TYPE_SLIDER, "slider_fov", -1, {}},
      {DIALOG_TYPE_BUTTON, "button_bottomeyeposition", -1, {}},
      {DIALOG_TYPE_BUTTON, "cam_test_button_back", -1, {0}, 0, true},
      {DIALOG_TYPE_BUTTON, "balltype_button", -1, {}, 1},
      {DIALOG_TYPE_BUTTON, "balltype_popup_icon_button", -1, {}, 0},
      {DIALOG_TYPE_BUTTON, "tableoptions_extra_button", -1, {}, 1},
      {DIALOG_TYPE_BUTTON, "ingame_button_leaderboards_2", -1, {48, 39, 43, 44}},
      {DIALOG_TYPE_BUTTON, "leaderboards_type_g", -1, {48, 42, 43}},
      // The board radios act only while they show; these are missing.
      {DIALOG_TYPE_RADIOPANEL, "leaderboards_type_radio", 1, {}},
      {DIALOG_TYPE_RADIOPANEL, "leaderboards_radio", 0, {}},
      {DIALOG_TYPE_BUTTON, "leaderboards_player_min10", -1, {46, 43}},
      {DIALOG_TYPE_BUTTON, "ingame_button_achievements", -1, {36, 31}},
      {DIALOG_TYPE_BUTTON, "list_achievements_plus10", -1, {34, 31}},
      {DIALOG_TYPE_BUTTON, "achievements_min10", -1, {37, 35}},
      {DIALOG_TYPE_BUTTON, "ingame_result_continue", -1, {39, 45}},
      {DIALOG_TYPE_RADIOPANEL, "options_replay_bar_radio", 3, {138}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " state " + std::to_string(c.state));
    PreviewView() = kUntouched;
    screen->GetRoomCamera().eyePositionEdited = 7;
    screen->GetRoomCamera().cameraPreviewActive = 1;
    LogCapture log(LOG_ERROR);
    EXPECT_EQ(Send(c.type, c.name, c.state), 0);
    EXPECT_EQ(screen->Drain(), c.codes);
    EXPECT_EQ(PreviewView(), c.preview);
    EXPECT_EQ(screen->GetRoomCamera().eyePositionEdited, 7);
    EXPECT_EQ(screen->GetRoomCamera().cameraPreviewActive, c.endsCameraPreview ? 0 : 1);
    EXPECT_EQ(log.Take().find("UNKNOWN"), std::string::npos);
  }
  EXPECT_TRUE(screen->kindMessages.empty());
  EXPECT_TRUE(menuLog.empty());
  EXPECT_TRUE(screen->online.empty());
}

TEST_F(ControlMessagesTest, CameraWindowsAndBoardRadiosActOnlyWhileTheyShow) {
  Add("fov_window");
  cDialog* hiddenPage = Add("camera_page", false);
  auto* topEye = new cDialog("topeyeposition_popup");
  hiddenPage->AddChild(topEye, true);
  Add("leaderboards_type_radio");
  Add("leaderboards_radio");

  PreviewView() = 0;
  EXPECT_EQ(Send(DIALOG_TYPE_SLIDER, "slider_fov", -1), 0);
  EXPECT_EQ(PreviewView(), 2);
  EXPECT_EQ(screen->GetRoomCamera().eyePositionEdited, 1);
  EXPECT_EQ(screen->Drain(), std::vector<int32_t>({29, 10}));

  // The top-eye window is open but its page is hidden: not shown in the tree.
  PreviewView() = 5;
  EXPECT_EQ(Send(DIALOG_TYPE_SLIDER, "slider_eyex", -1), 0);
  EXPECT_EQ(screen->GetRoomCamera().eyePositionEdited, 1);
  EXPECT_TRUE(screen->Drain().empty());

  hiddenPage->SetVisible(true, false);
  EXPECT_EQ(Send(DIALOG_TYPE_SLIDER, "slider_eyex", -1), 0);
  EXPECT_EQ(screen->GetRoomCamera().eyePositionEdited, 0);
  EXPECT_EQ(PreviewView(), 5) << "the eye windows leave the table's view alone";
  EXPECT_EQ(screen->Drain(), std::vector<int32_t>({29, 10}));

  EXPECT_EQ(Send(DIALOG_TYPE_RADIOPANEL, "leaderboards_type_radio", 1), 0);
  EXPECT_EQ(screen->Drain(), std::vector<int32_t>({48, 40, 43}));
  EXPECT_EQ(Send(DIALOG_TYPE_RADIOPANEL, "leaderboards_radio", 0), 0);
  EXPECT_EQ(screen->Drain(), std::vector<int32_t>({48, 43}));
}

// Records what the store input asks of the store client.
class RecordingStoreInput final : public platform::store::ControllerApi {
 public:
  bool Init() override {
    calls.push_back("init");
    return true;
  }
  bool Shutdown() override {
    calls.push_back("shutdown");
    return true;
  }
  void RunFrame() override {}
  int32_t GetConnectedControllers(uint64_t* handles) override {
    for (int32_t i = 0; i < kMaxControllers; ++i) handles[i] = 0;
    return 0;
  }
  uint64_t GetActionSetHandle(const char* name) override { return Record("set", name); }
  uint64_t GetDigitalActionHandle(const char* name) override { return Record("digital", name); }
  uint64_t GetAnalogActionHandle(const char* name) override { return Record("analog", name); }
  uint64_t GetCurrentActionSet(uint64_t) override { return 0; }
  void ActivateActionSet(uint64_t, uint64_t) override {}
  bool GetDigitalActionData(uint64_t, uint64_t) override { return false; }
  AnalogData GetAnalogActionData(uint64_t, uint64_t) override { return {}; }
  void TriggerVibration(uint64_t, uint16_t, uint16_t) override {}

  uint64_t Record(const char* kind, const char* name) {
    calls.push_back(std::string(kind) + " " + name);
    return calls.size();
  }
  std::vector<std::string> calls;
};

TEST_F(ControlMessagesTest, StoreInputSwitchRegistersTheFourActionSetsInOrder) {
  RecordingStoreInput store;
  platform::store::SetController(&store);
  cXControll input(kernel);
  screen->input = &input;

  Var("options_steamapi_enable_mode")->SetInt(1);
  EXPECT_EQ(Send(DIALOG_TYPE_CHECKBOX, "steamapi_enable", 1), 0);
  EXPECT_TRUE(input.IsStoreInputActive());
  const std::vector<std::string> expected = {
      "init",
      "set MenuControls",
      "digital menu_up",
      "digital menu_down",
      "digital menu_left",
      "digital menu_right",
      "digital menu_select",
      "digital menu_cancel",
      "set InGameControls",
      "digital ingame_left_flipper",
      "digital ingame_right_flipper",
      "digital ingame_plunge",
      "digital ingame_camera",
      "digital ingame_dmdpos",
      "digital ingame_dmdsize",
      "digital ingame_menu",
      "analog ingame_nudge",
      "analog ingame_plunge_analog",
      "set FlyControls",
      "analog fly_move",
      "analog fly_view",
      "digital fly_select",
      "digital fly_cancel",
      "set ArcadeControls",
      "digital arcade_left",
      "digital arcade_right",
      "digital arcade_action_1",
      "digital arcade_action_2",
      "digital arcade_action_2",
      "digital arcade_action_3",
      "digital arcade_camera",
      "digital arcade_ingame_menu",
      "set TxEditControls",
      "digital txEdit_enter",
      "digital txEdit_help",
      "digital txEdit_zoomin",
      "digital txEdit_zoomout",
      "digital txEdit_select",
      "analog txEdit_axisL",
      "analog txEdit_axisR",
  };
  EXPECT_EQ(store.calls, expected);
  EXPECT_NE(input.GetActionSet("ArcadeControls")->digital.count("arcade_ingame_menu"), 0u);

  store.calls.clear();
  Var("options_steamapi_enable_mode")->SetInt(0);
  EXPECT_EQ(Send(DIALOG_TYPE_CHECKBOX, "steamapi_enable", 0), 0);
  EXPECT_FALSE(input.IsStoreInputActive());
  EXPECT_EQ(store.calls, std::vector<std::string>({"shutdown"})) << "off registers nothing";
  EXPECT_TRUE(screen->Drain().empty());

  screen->input = nullptr;
  platform::store::SetController(nullptr);
}

TEST_F(ControlMessagesTest, NotificationSwitchPlacesThePopupsAndTheAchievementPanel) {
  namespace store = platform::store;
  struct Case {
    int32_t value;
    int32_t popups;
    bool movesPanel;
    float x, y;
    uint32_t align;
  };
  const Case cases[] = {
      {0, store::kNotifyTopLeft, true, 0.016f, 0.041f, DIALOG_ALIGN_LEFT | DIALOG_ALIGN_TOP},
      {1, store::kNotifyTopRight, true, 0.984f, 0.041f, DIALOG_ALIGN_RIGHT | DIALOG_ALIGN_TOP},
      {2, store::kNotifyBottomRight, true, 0.016f, 0.959f, DIALOG_ALIGN_LEFT | DIALOG_ALIGN_BOTTOM},
      {3, store::kNotifyBottomLeft, true, 0.984f, 0.959f, DIALOG_ALIGN_RIGHT | DIALOG_ALIGN_BOTTOM},
      {7, store::kNotifyTopRight, false, 0, 0, 0},
      {-1, store::kNotifyTopRight, false, 0, 0, 0},
  };
  cDialog* panel = Add("achievement_menu");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    panel->SetDimension(0.5f, 0.5f, 0.6f, 0.6f);
    panel->SetAlign(DIALOG_ALIGN_HCENTER);
    store::SetOverlayNotificationPosition(-5);
    Var("options_switch_steam_notification")->SetInt(c.value);
    EXPECT_EQ(Send(DIALOG_TYPE_RADIOPANEL, "switch_steam_notification", c.value), 0);
    EXPECT_EQ(store::GetOverlayNotificationPosition(), c.popups);
    const sDialogRect& rect = panel->GetDimensionRect();
    if (c.movesPanel) {
      EXPECT_FLOAT_EQ(rect.left, c.x);
      EXPECT_FLOAT_EQ(rect.top, c.y);
      EXPECT_FLOAT_EQ(rect.right, 0.0f);
      EXPECT_EQ(panel->GetAlign(), c.align);
    } else {
      EXPECT_FLOAT_EQ(rect.left, 0.5f);
      EXPECT_FLOAT_EQ(rect.top, 0.5f);
      EXPECT_EQ(panel->GetAlign(), static_cast<uint32_t>(DIALOG_ALIGN_HCENTER));
    }
  }
  EXPECT_TRUE(screen->Drain().empty());
  store::SetOverlayNotificationPosition(store::kNotifyBottomRight);
}

TEST_F(ControlMessagesTest, PlayerNameClickOpensThatPlayersPageWhenOnThePage) {
  struct Case {
    const char* name;
    size_t entries;
    int32_t entry;
  };
  const Case cases[] = {
      {"leaderboards_player_name_3", 2, -1},  {"leaderboards_player_name_3", 3, 2},
      {"leaderboards_player_name_1", 1, 0},   {"leaderboards_player_name_0", 5, -1},
      {"leaderboards_player_name_", 5, -1},   {"leaderboards_player_name_x", 5, -1},
      {"leaderboards_player_name_-2", 5, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(c.entries));
    EXPECT_EQ(cControlMessages::LeaderboardPlayerEntry(c.name, c.entries), c.entry);
  }

  screen->pageUsers = {76561190000000011ull, 22, 33};
  EXPECT_EQ(Send(DIALOG_TYPE_BUTTON, "leaderboards_player_name_1", -1, 5), 0) << "not a click";
  EXPECT_EQ(Send(DIALOG_TYPE_BUTTON, "leaderboards_player_name_4", -1), 0) << "off the page";
  EXPECT_TRUE(screen->online.empty());
  EXPECT_EQ(Send(DIALOG_TYPE_BUTTON, "leaderboards_player_name_1", -1), 0);
  EXPECT_EQ(screen->online, std::vector<std::string>({"overlay:steamid:76561190000000011"}));
  EXPECT_TRUE(screen->Drain().empty());
}

TEST_F(ControlMessagesTest, NativeAchievementsButtonAsksTheOverlayWhichLogsOffline) {
  LogCapture log(LOG_INFO);
  EXPECT_EQ(Click("achievements_button_native"), 0);
  EXPECT_EQ(screen->online, std::vector<std::string>({"overlay:Achievements:0"}));
  const std::string text = log.Take();
  EXPECT_NE(text.find("Store overlay not available"), std::string::npos) << text;
  EXPECT_EQ(text.find("UNKNOWN"), std::string::npos) << text;
}

TEST_F(ControlMessagesTest, UploadRetryDependsOnTheGameKind) {
  Var("LEADERBOARD_TYPE_UPLOAD")->SetString("Demo Table - ARCADE - 3 BALLS");
  EXPECT_EQ(Click("upload_failed_YES"), 0);
  screen->GetModes().tournamentMode = 1;
  EXPECT_EQ(Click("upload_failed_YES"), 0);
  screen->GetModes().tournamentMode = 0;
  EXPECT_EQ(screen->online, std::vector<std::string>({"clear:Demo Table - ARCADE - 3 BALLS", "tournament retry"}));
  EXPECT_TRUE(screen->Drain().empty());
}

}  // namespace
