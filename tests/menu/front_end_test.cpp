#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fs/mem_file.h"
#include "gfx/camera_manager.h"
#include "kernel/clock.h"
#include "kernel/event_control.h"
#include "kernel/kernel.h"
#include "kernel/text_util.h"
#include "kernel/thread.h"
#include "kernel/thread_task.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "kernel/window.h"
#include "menu/loading_screen.h"
#include "menu/main_menu.h"
#include "online/play_leaderboards.h"
#include "online/replay_download.h"
#include "online/steam_network.h"
#include "platform/store_hooks.h"
#include "play/table_catalogue.h"
#include "support/recording_screen.h"
#include "support/store_fixture.h"
#include "ui/controls/dialog_radio_panel.h"
#include "ui/controls/dialog_slider.h"
#include "ui/controls/dialog_text.h"
#include "ui/controls/dialog_text_box.h"
#include "ui/dialog.h"
#include "ui/dialog_base.h"
#include "ui/dialog_events.h"
#include "ui/dialog_message.h"
#include "ui/dialog_registry.h"

using namespace zqv;

namespace {

using Log = std::vector<std::string>;

// The menu's dialog set for these tests: a table button, the exit button,
// two back buttons (one hidden) and the light controls.
const char* const kFrontEndDialogs =
    "<dialogs><menu name=\"main_menu\">"
    "<button name=\"table_demo\"/><button name=\"main_button_exit\"/><button name=\"minigame_tank\"/>"
    "<button name=\"minigame_demo\"/><button name=\"minigame_tuning\"/><button name=\"minigame_fly\"/>"
    "<button name=\"minigame_moon\"/><button name=\"minigame_trailer\"/><button name=\"minigame_tractor\"/>"
    "<button name=\"back_shown\"/><button name=\"back_hidden\" visible=\"false\"/>"
    "<radiopanel name=\"switch_room\"><checkbox name=\"r0\"/><checkbox name=\"r1\"/><checkbox "
    "name=\"r2\"/></radiopanel>"
    "<slider name=\"slider_flashing\"/><slider name=\"slider_lightmap\"/><slider name=\"slider_lightmap_force\"/>"
    "<slider name=\"slider_coloring_hue\"/><slider name=\"slider_coloring_saturation\"/>"
    "<slider name=\"slider_ledmod\"/><slider name=\"slider_led_coloring_hue\"/>"
    "<slider name=\"slider_led_coloring_saturation\"/><slider name=\"slider_light\"/>"
    "</menu><menu name=\"loading_page\" visible=\"false\">"
    "<label name=\"loading_title\"/><label name=\"loading_text\"/></menu></dialogs>";

// Stands for "game": records each message with whether it came on the main
// thread (the loading thread calls it too).
class MessageLogGame : public iBaseEventEntry {
 public:
  MessageLogGame() : iBaseEventEntry("game") {}
  int OnMessage(const char* text) override {
    if (std::strncmp(text, "DIALOG", 6) == 0) return 0;  // broadcast to every screen
    std::lock_guard<std::mutex> guard(lock);
    received.emplace_back(text, XThreadTask::IsMainThread());
    return 0;
  }
  std::vector<std::pair<std::string, bool>> Received() {
    std::lock_guard<std::mutex> guard(lock);
    return received;
  }
  std::mutex lock;
  std::vector<std::pair<std::string, bool>> received;
};

// The kernel's screens (menu, loading, game), clock and variables, with the
// menu's dialog set in memory and, when asked, a hidden main window as the
// start-up makes it. The screens run until the menu is current.
struct FrontEnd {
  cXKernel* kernel;
  c_menu* menu = new c_menu("menu");
  c_LoadingScreen* loading = new c_LoadingScreen("loading");
  MessageLogGame* game = new MessageLogGame();

  explicit FrontEnd(bool withWindow = false, cXKernel* own = GetKernel()) : kernel(own) {
    GetMainThread();
    cFileMan_MemData::RegisterCopy("script/qx_menu_landscape.xml", std::string(kFrontEndDialogs));
    kernel->m_clock = new cXClock();
    kernel->m_variableTable = new cVariableTable();
    if (withWindow) {
      kernel->SetName("Brivanta_Rivovid");
      kernel->m_window = new cXWindow(kernel);
      if (kernel->m_window->IsReady()) {
        sWindowSettings settings;
        settings.Set("main", "Brivanta Rivovid", 512, 908);
        settings.visible = 0;
        kernel->m_window->Configure(settings);
      }
    }
    kernel->m_eventControl = new cXEventControl(kernel);
    kernel->m_eventControl->AddEntry(menu);
    kernel->m_eventControl->AddEntry(loading);
    kernel->m_eventControl->AddEntry(game);
    kernel->m_eventControl->SetNextEntry(menu);
    Frame();  // Init
    Frame();  // Enter
  }
  ~FrontEnd() {
    delete kernel->m_eventControl;
    kernel->m_eventControl = nullptr;
    delete kernel->m_window;
    kernel->m_window = nullptr;
    delete kernel->m_variableTable;
    kernel->m_variableTable = nullptr;
    delete kernel->m_clock;
    kernel->m_clock = nullptr;
    cFileMan_MemData::Unregister("script/qx_menu_landscape.xml");
    DialogMessageQueue().clear();
    XThreadTask::SetBudget(1.0f / 60.0f);
  }
  void Frame() {
    kernel->m_clock->Update();
    kernel->m_eventControl->Update();
  }
  // The control message a button sends when it is released.
  void Click(const char* button) {
    const std::string text = FormatControlMessage(FindDialog(button), 1);
    ASSERT_FALSE(text.empty());
    kernel->m_eventControl->Broadcast(text.c_str());
  }
  const char* Current() { return kernel->m_eventControl->GetCurrentEntry()->GetName(); }
  cVariable* Variable(const std::string& name) { return kernel->m_variableTable->Get(name); }
  bool HasDisplay() { return kernel->m_window != nullptr && kernel->m_window->IsReady(); }
  cWindow* Main() { return kernel->m_window->GetWindow(0); }
};

TEST(FrontEnd, TableButtonStartsAPlainGameThroughTheLoadingThread) {
  FrontEnd front;
  ASSERT_STREQ(front.Current(), "menu");
  EXPECT_EQ(front.game->Received(), (std::vector<std::pair<std::string, bool>>{{"CampaignLoad", true}}))
      << "the first start asks the game for the campaign";
  front.game->received.clear();

  front.Click("table_demo");
  EXPECT_EQ(front.loading->GetLoadKey(), "load_demo");
  front.Frame();  // the menu left, the loading screen started
  EXPECT_FALSE(FindDialog("main_menu")->IsVisibleInTree());
  front.Frame();  // its Enter
  EXPECT_TRUE(FindDialog("loading_page")->IsVisibleInTree());
  EXPECT_EQ(WideToUtf8(static_cast<cDialogText*>(FindDialog("loading_title"))->GetDisplayText()), "Demo Table");
  EXPECT_EQ(WideToUtf8(static_cast<cDialogText*>(FindDialog("loading_text"))->GetDisplayText()), "Loading");
  for (int i = 0; i < 500 && std::string(front.Current()) != "game"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    front.Frame();
  }
  EXPECT_STREQ(front.Current(), "game");
  EXPECT_FALSE(FindDialog("loading_page")->IsVisibleInTree());
  EXPECT_EQ(front.game->Received(), (std::vector<std::pair<std::string, bool>>{{"load_demo", false}}))
      << "a plain game: no kind message, the key on the loading thread";
}

TEST(FrontEnd, EachMinigameButtonStartsTheDemoTableWithItsMinigame) {
  const std::pair<const char*, const char*> kButtons[] = {
      {"minigame_demo", "minigame_HillClimb6"},       {"minigame_tank", "minigame_TankvsZombie"},
      {"minigame_tuning", "minigame_TuningMasters"},  {"minigame_fly", "minigame_FlyRacer"},
      {"minigame_moon", "minigame_MoonPatrol"},       {"minigame_trailer", "minigame_carTrailer"},
      {"minigame_tractor", "minigame_uphillTractor"},
  };
  for (const auto& [button, minigame] : kButtons) {
    SCOPED_TRACE(button);
    FrontEnd front;
    front.game->received.clear();
    front.Click(button);
    EXPECT_EQ(front.loading->GetLoadKey(), "load_demo");
    EXPECT_EQ(front.game->Received(), (std::vector<std::pair<std::string, bool>>{
                                          {std::string("miniGameID_") + minigame, true}, {"miniGameStart", true}}))
        << "the minigame's id and the start reach the game before the table loads";
  }
}

TEST(FrontEnd, RotateSwitchTurnsTheCameraAndTheMenuUsesSquare2D) {
  for (const auto& [side, degrees] :
       std::vector<std::pair<const char*, float>>{{"left", 270.0f}, {"right", 90.0f}, {"up", 0.0f}}) {
    SCOPED_TRACE(side);
    cXKernel kernel;  // the switch stays on a kernel for good
    kernel.RegisterSwitch("rotate");
    kernel.AddArgument("-rotate");
    kernel.AddArgument(side);
    auto camera = std::make_unique<cManCamera>(&kernel);
    camera->ResetMatrices();  // as the start-up does
    kernel.m_manCamera = camera.get();
    {
      FrontEnd front(false, &kernel);
      camera->RefreshRotation();
      float sine = 0.0f, cosine = 0.0f;
      camera->GetLevelRotation(&sine, &cosine);
      EXPECT_NEAR(sine, std::sin(degrees * 3.14159265f / 180.0f), 1e-5f);
      EXPECT_NEAR(cosine, std::cos(degrees * 3.14159265f / 180.0f), 1e-5f);
      EXPECT_EQ(camera->m_aspect2D, 2);
    }
    kernel.m_manCamera = nullptr;
  }
}

TEST(FrontEnd, KindStartReachesTheGameBeforeTheLoadKeyReachesTheLoadingScreen) {
  Log log;
  cXEventControl screens(GetKernel());
  screens.AddEntry(new c_menu("menu"));
  screens.AddEntry(new RecordingScreen("loading", &log));
  screens.AddEntry(new RecordingScreen("game", &log));
  for (const char* text :
       {"campaignStart", "load_x", "miniGameID_3", "miniGameStart", "load_y", "networkStart", "load_", "no_kind"}) {
    screens.SendMessage("menu", text);
  }
  EXPECT_EQ(log, (Log{"game.msg:campaignStart", "loading.msg:fromMenu load_x", "game.msg:miniGameID_3",
                      "game.msg:miniGameStart", "loading.msg:fromMenu load_y", "game.msg:networkStart"}));
}

TEST(FrontEnd, ControlMessagesStartNothingWhileAnotherScreenIsCurrent) {
  FrontEnd front;
  front.menu->SwitchTo("game", 1);
  front.Frame();
  ASSERT_STREQ(front.Current(), "game");
  front.game->received.clear();
  front.Click("table_demo");
  front.Click("main_button_exit");
  front.Frame();
  EXPECT_STREQ(front.Current(), "game");
  EXPECT_EQ(front.kernel->m_eventControl->GetPendingEntry(), nullptr);
  EXPECT_TRUE(front.loading->GetLoadKey().empty());

  // A button held down (message value 5) or a table outside the catalogue
  // starts nothing either.
  front.menu->SwitchTo("menu", 1);
  front.Frame();
  ASSERT_STREQ(front.Current(), "menu");
  front.kernel->m_eventControl->Broadcast(FormatControlMessage(FindDialog("table_demo"), 5).c_str());
  front.kernel->m_eventControl->Broadcast("DIALOG 4 table_nosuch main_menu 1");
  EXPECT_EQ(front.kernel->m_eventControl->GetPendingEntry(), nullptr);
}

TEST(FrontEnd, LightsCopyWritesTheNineControlsForEveryTable) {
  FrontEnd front;
  static_cast<cDialogRadioPanel*>(FindDialog("switch_room"))->SetIndex(2, false, false);
  const char* const sliders[] = {"slider_flashing",
                                 "slider_lightmap",
                                 "slider_lightmap_force",
                                 "slider_coloring_hue",
                                 "slider_coloring_saturation",
                                 "slider_ledmod",
                                 "slider_led_coloring_hue",
                                 "slider_led_coloring_saturation"};
  float value = 1.0f;
  for (const char* name : sliders) static_cast<cDialogSlider*>(FindDialog(name))->SetValue(value++, false, false);
  static_cast<cDialogSlider*>(FindDialog("slider_light"))->SetValue(7.0f, false, false);

  front.kernel->m_eventControl->SendMessage("menu", "lights_copy");
  ASSERT_GT(GetTableCount(), 0);
  for (int32_t i = 0; i < GetTableCount(); ++i) {
    const std::string id = GetTableInfo(i).loadKey.substr(5);
    SCOPED_TRACE(id);
    EXPECT_EQ(front.Variable("switch_room_" + id)->GetInt(), 2);
    value = 1.0f;
    for (const char* name : sliders) EXPECT_EQ(front.Variable(name + ("_" + id))->GetFloat(), value++) << name;
    EXPECT_FALSE(front.kernel->m_variableTable->Exists("slider_light_" + id)) << "stays per table";
  }
}

TEST(FrontEnd, BackActionPressesTheNamedButtonOnlyWhenItIsVisible) {
  FrontEnd front;
  DialogMessageQueue().clear();
  EXPECT_FALSE(front.menu->PressBackButton()) << "no \"MENU_BACK_BUTTON\"";
  front.Variable("MENU_BACK_BUTTON")->SetString("back_hidden");
  EXPECT_FALSE(front.menu->PressBackButton());
  front.Variable("MENU_BACK_BUTTON")->SetString("switch_room");
  EXPECT_FALSE(front.menu->PressBackButton()) << "not a button";
  EXPECT_TRUE(DialogMessageQueue().empty());

  front.Variable("MENU_BACK_BUTTON")->SetString("back_shown");
  EXPECT_TRUE(front.menu->PressBackButton());
  ASSERT_EQ(DialogMessageQueue().size(), 1u);
  EXPECT_EQ(cDialogMessage(DialogMessageQueue().front().c_str()).GetControlName(), "back_shown");
}

// The windows need a display (Xvfb in the test run).
TEST(FrontEndWindows, FirstStartShowsTheMainWindowWithTheStartUpsSettings) {
  FrontEnd front(true);
  if (!front.HasDisplay()) GTEST_SKIP() << "no display for GLFW";
  EXPECT_TRUE(front.Main()->IsShown());
  EXPECT_EQ(front.Main()->Settings().fullscreen, 0);
}

TEST(FrontEndWindows, SecondaryDisplayOpensOneWindowAndClosesIt) {
  FrontEnd front(true);
  if (!front.HasDisplay()) GTEST_SKIP() << "no display for GLFW";
  cXWindow* windows = front.kernel->m_window;
  for (int i = 0; i < 100; ++i) front.kernel->m_eventControl->SendMessage("menu", "secondaryDisplay");
  EXPECT_EQ(windows->GetWindowCount(), 1u) << "the variable is not set";

  front.Variable("secondaryDisplay")->SetInt(1);
  for (int i = 0; i < 100; ++i) {
    front.kernel->m_eventControl->SendMessage("menu", "secondaryDisplay");
    windows->Step();
  }
  ASSERT_EQ(windows->GetWindowCount(), 2u);
  EXPECT_EQ(windows->GetCurrentWindow(), front.Main()) << "the frame goes on in the main window";
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(glfwGetWindowAttrib(windows->GetWindow(i)->GetHandle(), GLFW_AUTO_ICONIFY), GLFW_FALSE) << i;
  }
  EXPECT_TRUE(windows->GetWindow(1)->IsShown());

  front.Variable("secondaryDisplay")->SetInt(0);
  front.kernel->m_eventControl->SendMessage("menu", "secondaryDisplay");
  windows->Step();
  EXPECT_EQ(windows->GetWindowCount(), 1u);
  EXPECT_TRUE(front.Main()->IsShown()) << "only the second window closed";
}

TEST(FrontEndWindows, ResolutionSwitchAppliesModeAndSizeVisible) {
  FrontEnd front(true);
  if (!front.HasDisplay()) GTEST_SKIP() << "no display for GLFW";
  front.Variable("playfieldwindow_mode")->SetInt(0);
  front.Variable("res_width")->SetInt(700);
  front.Variable("res_height")->SetInt(500);
  front.kernel->m_eventControl->SendMessage("menu", "resolution_switch");
  const sWindowSettings& settings = front.Main()->Settings();
  EXPECT_EQ(settings.fullscreen, 0);
  EXPECT_EQ(settings.width, 700);
  EXPECT_EQ(settings.height, 500);
  EXPECT_EQ(settings.visible, 1);
  EXPECT_TRUE(front.Main()->IsShown());

  front.Variable("playfieldwindow_mode")->SetInt(1);
  front.kernel->m_eventControl->SendMessage("menu", "resolution_switch");
  EXPECT_EQ(front.Main()->Settings().fullscreen, 1);
}

TEST(FrontEndWindows, SafeModeStartsWindowedAt640By480) {
  // A kernel of its own: the switch stays on a kernel for good.
  cXKernel kernel;
  kernel.RegisterSwitch("safemode");
  kernel.AddArgument("-safemode");
  FrontEnd front(true, &kernel);
  if (!front.HasDisplay()) GTEST_SKIP() << "no display for GLFW";
  const sWindowSettings& settings = front.Main()->Settings();
  EXPECT_EQ(settings.width, 640);
  EXPECT_EQ(settings.height, 480);
  EXPECT_EQ(settings.fullscreen, 0);
  EXPECT_TRUE(front.Main()->IsShown());
}

TEST(FrontEndWindows, ExitButtonEndsTheMainLoop) {
  FrontEnd front(true);
  if (!front.HasDisplay()) GTEST_SKIP() << "no display for GLFW";
  front.Click("main_button_exit");
  front.kernel->m_window->Step();
  EXPECT_EQ(front.kernel->m_window->GetWindowCount(), 0u);
}

// A lobby component that records the calls the menu makes.
class RecordingLobby : public CSteamNetwork {
 public:
  void CreateLobby(int32_t kind) override { calls.push_back("CreateLobby " + std::to_string(kind)); }
  void SearchLobbies() override { calls.push_back("SearchLobbies"); }
  void QuickMatch() override { calls.push_back("QuickMatch"); }
  bool JoinLobbyByIndex(uint32_t position) override {
    calls.push_back("JoinLobbyByIndex " + std::to_string(position));
    return true;
  }
  void LeaveLobby() override { calls.push_back("LeaveLobby"); }
  void ReturnToLobby() override { calls.push_back("ReturnToLobby"); }
  void OpenInviteOverlay() override { calls.push_back("OpenInviteOverlay"); }
  void ApplyNetworkOptions() override { calls.push_back("ApplyNetworkOptions"); }
  void PollP2P() override { calls.push_back("PollP2P"); }
  void OnLobbyControl(int32_t action, uint32_t position) override {
    calls.push_back("OnLobbyControl " + std::to_string(action) + " " + std::to_string(position));
  }
  void SendChatText(const std::string& text) override { calls.push_back("SendChatText " + text); }
  std::vector<std::string> calls;
};

TEST(FrontEnd, LobbyControlsReachTheLobbyComponent) {
  CSteamNetwork* process = GetSteamNetwork();
  RecordingLobby lobby;
  SetSteamNetwork(&lobby);
  {
    FrontEnd front;
    cDialog* page = static_cast<cDialog*>(FindDialog("main_menu"));
    ASSERT_NE(page, nullptr);
    auto* box = new cDialogTextBox("network_textbox");
    page->AddChild(box, true);
    const std::pair<const char*, const char*> table[] = {
        {"main_button_network", "SearchLobbies"},
        {"submenu_online", "SearchLobbies"},
        {"network_button_refresh", "SearchLobbies"},
        {"network_button_create", "CreateLobby 2"},
        {"network_button_quick", "QuickMatch"},
        {"lobby_join_3", "JoinLobbyByIndex 2"},
        {"lobby_join_12", "JoinLobbyByIndex 11"},
        {"network_textbox", "SendChatText hello"},
        {"network_lobby_button_invite", "OpenInviteOverlay"},
        {"network_lobby_button_back", "LeaveLobby"},
        {"network_lobby_button_start", "OnLobbyControl 3 0"},
        {"network_lobby_button_ready", "OnLobbyControl 4 0"},
        {"network_lobby_options_button_back", "ApplyNetworkOptions"},
        {"player_kick_2", "OnLobbyControl 0 1"},
        {"player_mute_1", "OnLobbyControl 1 0"},
        {"player_promote_4", "OnLobbyControl 2 3"},
        {"player_kick_0", ""},
        {"player_kick_2x", ""},
        {"lobby_join_", ""},
    };
    for (const auto& [control, call] : table) {
      lobby.calls.clear();
      box->text = "hello";
      front.kernel->m_eventControl->Broadcast((std::string("DIALOG 4 main_menu ") + control + " 1").c_str());
      const std::vector<std::string> expected =
          *call != '\0' ? std::vector<std::string>{call} : std::vector<std::string>{};
      EXPECT_EQ(lobby.calls, expected) << control;
    }
    box->text = "bye";
    front.kernel->m_eventControl->Broadcast("DIALOG 21 main_menu network_textbox 1");
    EXPECT_TRUE(box->GetEnteredText().empty()) << "the chat box is emptied after sending";

    lobby.calls.clear();
    front.Frame();
    EXPECT_EQ(lobby.calls, std::vector<std::string>{"PollP2P"}) << "each frame polls through updateNetwork";

    // The ways out of a network game act while the play screen is current.
    front.menu->SwitchTo("game", 1);
    front.Frame();
    ASSERT_STREQ(front.Current(), "game");
    lobby.calls.clear();
    front.game->received.clear();
    front.kernel->m_eventControl->Broadcast("DIALOG 4 main_menu network_button_create 1");
    EXPECT_TRUE(lobby.calls.empty()) << "lobby buttons count only in the menu";
    front.kernel->m_eventControl->Broadcast("DIALOG 4 result_menu ingame_result_exit_mp 1");
    front.kernel->m_eventControl->Broadcast("DIALOG 4 ingame_menu button_yes_network 1");
    EXPECT_EQ(lobby.calls, (std::vector<std::string>{"ReturnToLobby", "LeaveLobby"}));
    ASSERT_EQ(front.game->Received().size(), 2u);
    EXPECT_EQ(front.game->Received()[0].first, "EVENT_BACK_TO_MENU");
    EXPECT_EQ(front.game->Received()[1].first, "EVENT_BACK_TO_MENU");
  }
  SetSteamNetwork(process);
}

// The tournament board's page of ten rows, and a row's shared replay
// downloaded and handed to the table; a failed download loads nothing.
TEST(FrontEnd, TheTournamentPageListsTenRowsAndARowsReplayPlaysWhenDownloaded) {
  StoreFolder store;
  // The user's own entry carries a shared replay; eleven others rank below.
  CSteamLeaderboardsUploadReplay upload;
  upload.score = 900000;
  std::vector<uint8_t> replay = {7, 7, 7, 1, 2, 3};
  upload.SetReplayData(replay);
  upload.SetReplayName("test1");
  upload.Find("Tournament4");
  StoreFolder::Pump(5);
  ASSERT_EQ(upload.state, LEADERBOARD_DONE);
  for (uint64_t user = 5000; user < 5011; ++user) {
    platform::store::SeedLeaderboardEntry("Tournament4", user, static_cast<int32_t>(1000 + user), {0, 0});
  }
  FrontEnd front;
  cDialog* page = static_cast<cDialog*>(FindDialog("main_menu"));
  ASSERT_NE(page, nullptr);
  std::vector<cDialogText*> names;
  for (int row = 1; row <= 10; ++row) {
    char name[64];
    std::snprintf(name, sizeof(name), "tournament_leaderboards_player_name_%02d", row);
    names.push_back(new cDialogText(name));
    page->AddChild(names.back(), true);
  }
  front.kernel->m_eventControl->Broadcast("DIALOG 4 main_menu main_button_tournament 1");
  StoreFolder::Pump(3);
  for (cDialogText* name : names) EXPECT_TRUE(name->IsVisible()) << name->GetName();

  // A failed download loads nothing.
  front.game->received.clear();
  platform::store::FailNextCall(platform::store::StoreCall::UGCDownload, platform::store::StoreFault::IoFailure);
  front.kernel->m_eventControl->Broadcast("DIALOG 4 main_menu tournament_leaderboards_player_replay_01 1");
  for (int i = 0; i < 4; ++i) {
    StoreFolder::Pump();
    front.Frame();
  }
  EXPECT_EQ(GetReplayDownload()->state, REPLAY_IDLE);
  EXPECT_TRUE(front.game->Received().empty());

  // The row's replay downloads, fills the bar, then goes to the table.
  front.kernel->m_eventControl->Broadcast("DIALOG 4 main_menu tournament_leaderboards_player_replay_01 1");
  EXPECT_EQ(GetReplayDownload()->state, REPLAY_REQUESTED);
  for (int i = 0; i < 6 && front.game->Received().empty(); ++i) {
    StoreFolder::Pump();
    front.Frame();
  }
  ASSERT_FALSE(front.game->Received().empty());
  EXPECT_EQ(front.game->Received()[0].first, "replayStart");
  std::shared_ptr<const sMemFileEntry> file = cFileMan_MemData::Find("replay");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(file->bytes, file->bytes + file->size), (std::vector<uint8_t>{7, 7, 7, 1, 2, 3}));
  EXPECT_EQ(GetReplayDownload()->state, REPLAY_IDLE);
  cFileMan_MemData::Unregister("replay");
}

}  // namespace
