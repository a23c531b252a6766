// The table play screen as the screen controller runs it, with the real
// dialog framework and a table whose parts record what happens to them:
// leaving a table, entering, the UI refresh queue, the frame's steps, the
// way back to the menu, the minigame hand-over and the flipper hook (Mesa
// under Xvfb) and the scoreboard's name reply.
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dialog_test_support.h"
#include "draw2d/draw2d_gl_support.h"
#include "fs/file_man.h"
#include "fs/mem_file.h"
#include "fs/user_profiles.h"
#include "kernel/controll.h"
#include "kernel/event_control.h"
#include "kernel/sync_loop.h"
#include "kernel/thread.h"
#include "kernel/thread_task.h"
#include "model/object_manager.h"
#include "online/score_board.h"
#include "play/internal/achievement_popups.h"
#include "play/internal/game_modes.h"
#include "play/pinball_table.h"
#include "play/play_links.h"
#include "support/held_keys.h"
#include "support/recording_screen.h"
#include "table/internal/replay.h"
#include "table/table.h"
#include "table/table_links.h"
#include "ui/builtins/dialog_expression.h"
#include "ui/controls/dialog_button.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog.h"
#include "ui/dialog_events.h"
#include "ui/dialog_registry.h"
#include "ui/dialog_script.h"

using namespace zqv;

namespace {

using Events = std::vector<std::string>;

// The screen with its later-filled steps recorded.
class PlayUnderTest : public c_pinballtable {
 public:
  explicit PlayUnderTest(Events* log) : c_pinballtable("game"), m_log(log) {}
  int OnMessage(const char* text) override {
    m_log->push_back(std::string("msg:") + text);
    if (onMessage) onMessage(text);
    return c_pinballtable::OnMessage(text);
  }
  void RefreshUI(int32_t code) override {
    m_log->push_back("refresh:" + std::to_string(code));
    if (onRefresh) onRefresh(code);
  }
  void StartFromCommandLine(float) override { m_log->push_back("commandLine"); }
  void DrawSecondaryDisplay(cSyncLoop&) override { m_log->push_back("backglass"); }

  std::function<void(int32_t)> onRefresh;
  std::function<void(const std::string&)> onMessage;

 private:
  Events* m_log;
};

class RecordingFigures final : public iTableFigures {
 public:
  explicit RecordingFigures(Events* log) : m_log(log) {}
  ~RecordingFigures() override { m_log->push_back("figures.deleted"); }
  void ReleaseResources() override { m_log->push_back("figures.ReleaseResources"); }
  void Stop() override {}
  void Reset() override { m_log->push_back("figures.Reset"); }

 private:
  Events* m_log;
};

class RecordingDisplay final : public iTableDisplay {
 public:
  explicit RecordingDisplay(Events* log) : m_log(log) {}
  ~RecordingDisplay() override { m_log->push_back("display.deleted"); }
  void Release() override { m_log->push_back("display.Release"); }
  void ResetBallScores() override {}
  void ResetAnimations() override {}
  void Update(float) override {}
  std::string GetCurrentAnimationName() override { return std::string(); }
  void PlayAnimation(const std::string&) override {}

 private:
  Events* m_log;
};

class RecordingEditor final : public ArtworkEditorHolder {
 public:
  explicit RecordingEditor(Events* log) : m_log(log) {}
  ~RecordingEditor() override { m_log->push_back("editor.deleted"); }
  void Release() override { m_log->push_back("editor.Release"); }
  void HandleMessage(const char*) override {}
  void ResetView() override { m_log->push_back("editor.ResetView"); }
  void ApplyView() override {}
  void ResetState() override {}
  void OpenPanels() override {}
  void Update(float) override {}

 private:
  Events* m_log;
};

struct PlayScreen : test2d::Draw2DGL {
  Events log;
  cHeldKeys* pads = nullptr;  // with pads plugged in
  PlayUnderTest* screen = nullptr;
  cDialog* root = nullptr;
  std::unique_ptr<cXD3D> stopped;  // a device that cannot draw

  void SetUp() override {
    Draw2DGL::SetUp();
    GetMainThread();
    kernel->m_manObject = new cManObject();
    kernel->m_controll = new cXControll(kernel);
    auto source = std::make_unique<cHeldKeys>();
    pads = source.get();
    kernel->m_controll->SetInputSource(std::move(source));
    kernel->m_eventControl = new cXEventControl(kernel);
    kernel->m_clock->SetFrameTime(1.0 / 60.0);  // nothing updates the clock: every frame is 1/60 s
    RegisterDialogExpressionBuiltins();
  }
  void TearDown() override {
    delete kernel->m_eventControl;  // exits and deletes the screens
    kernel->m_eventControl = nullptr;
    XThreadTask::RunQueued(true);
    DeleteTopLevelDialogs();
    DialogRegistry().clear();
    DialogEventQueue().clear();
    DialogMessageQueue().clear();
    delete kernel->m_controll;
    kernel->m_controll = nullptr;
    delete kernel->m_manObject;
    kernel->m_manObject = nullptr;
    SetMinigameFactory(nullptr);
    SetArtworkEditorFactory(nullptr);
    stopped.reset();
    Draw2DGL::TearDown();
  }
  // "game" (the screen) beside a recording "menu"; drawing is possible
  // unless asked otherwise.
  bool Make(bool canDraw = true) {
    if (!Start()) return false;
    if (!canDraw) {
      stopped = std::make_unique<cXD3D>(kernel);
      kernel->m_d3d = stopped.get();
    }
    screen = new PlayUnderTest(&log);
    kernel->m_d3d = device.get();
    kernel->m_eventControl->AddEntry(new RecordingScreen("menu", &log));
    kernel->m_eventControl->AddEntry(screen);
    root = new cDialog("ingame_root");
    TopLevelDialogs().push_back(root);
    return true;
  }
  template <class T = cDialog>
  T* Add(const char* name, bool visible = true) {
    return playtest::AddTestControl<T>(root, name, visible);
  }
  static void AddScript(cDialogBase* control, const char* event, const std::string& text) {
    std::vector<std::string> lines = SplitScriptLines(PrepareScriptText(text));
    auto* script = new cDialogScript();
    ParseDialogScript(lines, 0, lines.size(), script, control, DIALOG_SCRIPT_TOP);
    control->AddEvent(event, script);
  }
  cVariable* Var(const char* name) { return kernel->m_variableTable->Get(name); }
  Events Frame() {
    log.clear();
    screen->Update();
    return log;
  }
  static int Count(const Events& events, const std::string& what) {
    return static_cast<int>(std::count(events.begin(), events.end(), what));
  }
};

#define MAKE_SCREEN(...) \
  if (!Make(__VA_ARGS__)) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)"

TEST_F(PlayScreen, LeavingTakesTheTableDownInOrder) {
  MAKE_SCREEN();
  SetMinigameFactory([this](const char* name) { return new RecordingScreen(name, &log); });
  screen->GetModes().minigameId = "cars";
  kernel->m_eventControl->SendMessage("game", "startMiniGameGame");
  ASSERT_NE(screen->minigame, nullptr);
  EXPECT_EQ(log,
            (Events{"msg:startMiniGameGame", "minigame.msg:minigametype_cars", "minigame.Init", "minigame.Enter"}));
  kernel->m_eventControl->SendMessage("game", "startMiniGameGame");
  EXPECT_EQ(Count(log, "minigame.Init"), 1) << "a running minigame is not made again";

  cRivovidTable* table = screen->table.get();
  table->soldierManager = new RecordingFigures(&log);
  table->dmd = new RecordingDisplay(&log);
  table->tableId = "demo";
  table->onAction(54, 3);
  XThreadTask::AddToList(table->deferredTasks, [this] { log.push_back("table.task"); });
  screen->artworkEditor = new RecordingEditor(&log);
  screen->tableId = "demo";
  screen->GetModes().minigameMode = 1;
  screen->GetModes().storyMode = 1;
  screen->GetModes().minigameActive = 1;
  AddScript(Add("minigame_bottom_menu"), "backToMiniGame", "sendMessage('game','back to the minigame')");
  for (const char* name :
       {"disableAchievements", "missionPoint", "DMD_BALL_SCORE_TEST", "DMD_BALL_SCORE", "DMD_BALL_SCORE[0]", "eTilt"}) {
    Var(name)->SetInt(5);
  }
  screen->QueueUIRefresh(4);

  log.clear();
  EXPECT_EQ(screen->Leave(), 1);
  EXPECT_EQ(log, (Events{"msg:destroy_artwork", "editor.ResetView", "editor.Release", "editor.deleted", "figures.Reset",
                         "table.task", "msg:check_stat", "msg:back to the minigame", "msg:save_light",
                         "display.Release", "display.deleted", "figures.ReleaseResources", "figures.deleted",
                         "minigame.Leave", "minigame.Exit", "minigame.deleted", "msg:menuDevicePrefer"}));
  for (const char* name :
       {"disableAchievements", "missionPoint", "DMD_BALL_SCORE_TEST", "DMD_BALL_SCORE", "DMD_BALL_SCORE[0]", "eTilt"}) {
    EXPECT_EQ(Var(name)->GetInt(), 0) << name;
  }
  EXPECT_EQ(screen->artworkEditor, nullptr);
  EXPECT_EQ(screen->minigame, nullptr);
  EXPECT_EQ(screen->GetModes().minigameMode + screen->GetModes().storyMode + screen->GetModes().minigameActive, 0);
  EXPECT_TRUE(screen->tableId.empty());
  EXPECT_TRUE(table->getTableId().empty()) << "unloaded";
  EXPECT_EQ(table->getInfo(54), 0) << "mission number 0";
  EXPECT_EQ(screen->GetUIRefreshCount(), 0u) << "queued codes dropped, not run";

  // Again with nothing to take down and none of the controls: the same
  // steps, each skipped quietly.
  DeleteTopLevelDialogs();
  DialogRegistry().clear();
  root = nullptr;
  log.clear();
  EXPECT_EQ(screen->Leave(), 1);
  EXPECT_EQ(log, (Events{"msg:destroy_artwork", "msg:check_stat", "msg:save_light", "msg:menuDevicePrefer"}));
}

// A downloaded replay: the play screen starts its table's playback and
// drops the memory file "replay" when it leaves the table.
TEST_F(PlayScreen, ADownloadedReplayPlaysAndIsDroppedWhenTheTableIsLeft) {
  MAKE_SCREEN();
  cFileMan_MemData::Unregister("replay");
  cFileMan_MemData::RegisterCopy("replay", std::vector<uint8_t>{7, 7, 7, 1, 2, 3});
  kernel->m_eventControl->SendMessage("game", "replayStart");
  EXPECT_EQ(screen->GetModes().replayMode, 1);
  kernel->m_eventControl->SendMessage("game", "startTournementGame");  // what the finished load sends
  EXPECT_EQ(screen->table->getReplay().ReplayState(), TABLE_REPLAY_PLAY);
  ASSERT_NE(cFileMan_MemData::Find("replay"), nullptr) << "kept while the replay plays";
  EXPECT_EQ(screen->Leave(), 1);
  EXPECT_EQ(cFileMan_MemData::Find("replay"), nullptr);
}

TEST_F(PlayScreen, WithoutAMinigameFactoryNothingIsMadeAndTheHandOverRunsOnTheMainThread) {
  MAKE_SCREEN();
  kernel->m_eventControl->SendMessage("game", "startMiniGameGame");
  EXPECT_EQ(screen->minigame, nullptr);

  std::atomic<bool> madeOnMain{false};
  SetMinigameFactory([&](const char* name) {
    madeOnMain = XThreadTask::IsMainThread();
    return new RecordingScreen(name, nullptr);
  });
  std::atomic<bool> done{false};
  std::thread sender([&] {
    screen->OnMessage("startMiniGameGame");
    done = true;
  });
  while (!done.load()) XThreadTask::RunQueued(true);
  sender.join();
  // A message from a thread other than the loading one waits for the main
  // thread's queue.
  XThreadTask::RunQueued(true);
  EXPECT_NE(screen->minigame, nullptr);
  EXPECT_TRUE(madeOnMain.load());
}

TEST_F(PlayScreen, EnteringTwiceRestartsTheFadeFromFullBlack) {
  MAKE_SCREEN();
  Var("menuDevicePrefer")->SetInt(1);
  for (int pass = 0; pass < 2; ++pass) {
    log.clear();
    EXPECT_EQ(screen->Enter(), 1);
    EXPECT_EQ(log, Events{"msg:setMenuDevicePrefer"});
    EXPECT_EQ(screen->menuDevicePrefer, 1);
    float colour[4];
    screen->GetFade().GetColour(colour);
    EXPECT_EQ(colour[3], 1.0f) << pass;
    EXPECT_EQ(screen->GetFade().GetTime(), 0.0f) << pass;
    EXPECT_TRUE(screen->GetFade().IsRunning()) << pass;
    for (int frame = 0; frame < 10; ++frame) screen->Update();
    screen->GetFade().GetColour(colour);
    EXPECT_NEAR(colour[3], 1.0f - 20.0f / 60.0f, 1e-4f) << "ten frames of 1/60 s at twice the speed";
  }
  for (int frame = 0; frame < 20; ++frame) screen->Update();
  EXPECT_FALSE(screen->GetFade().IsRunning()) << "half a second";
}

TEST_F(PlayScreen, ADrainWhoseRefreshDrainsAgainRunsEachCodeOnce) {
  MAKE_SCREEN();
  screen->onRefresh = [this](int32_t code) {
    if (code == 1) {
      screen->QueueUIRefresh(4);
      screen->DrainUIRefreshQueue();
    }
  };
  for (int32_t code : {1, 2, 3}) screen->QueueUIRefresh(code);
  log.clear();
  screen->DrainUIRefreshQueue();
  EXPECT_EQ(log, (Events{"refresh:1", "refresh:2", "refresh:3", "refresh:4"}));
  EXPECT_EQ(screen->GetUIRefreshCount(), 0u);
  screen->QueueUIRefresh(9);
  screen->ClearUIRefreshQueue();
  log.clear();
  screen->DrainUIRefreshQueue();
  EXPECT_EQ(log, Events{});
}

TEST_F(PlayScreen, AFrameThatCannotDrawStillRunsItsLastSteps) {
  MAKE_SCREEN(false);
  screen->Enter();
  screen->refreshAfterFrame = 1;
  EXPECT_EQ(Frame(), (Events{"commandLine", "menu.msg:secondaryDisplay", "refresh:137"}));
  EXPECT_EQ(screen->refreshAfterFrame, 0);
  EXPECT_EQ(screen->GetFade().GetTime(), 0.0f) << "nothing between the scene's begin and end ran";
}

TEST_F(PlayScreen, OneWindowAsksTheMenuForTheBackglassEveryFrame) {
  MAKE_SCREEN();
  for (int frame = 0; frame < 3; ++frame) {
    const Events events = Frame();
    EXPECT_EQ(Count(events, "menu.msg:secondaryDisplay"), 1) << frame;
    EXPECT_EQ(Count(events, "backglass"), 0);
    EXPECT_EQ(Count(events, "refresh:137"), 0) << "only when asked for";
  }
}

TEST_F(PlayScreen, ALostGamepadIsReportedOnce) {
  MAKE_SCREEN();
  pads->pads = 2;
  Frame();
  EXPECT_EQ(Count(Frame(), "msg:controllerDisconnected"), 0);
  pads->pads = 1;
  EXPECT_EQ(Count(Frame(), "msg:controllerDisconnected"), 1);
  EXPECT_EQ(Count(Frame(), "msg:controllerDisconnected"), 0);
  pads->pads = 2;
  EXPECT_EQ(Count(Frame(), "msg:controllerDisconnected"), 0) << "a pad coming back says nothing";
}

TEST_F(PlayScreen, AchievementPopUpsShowOneAtATimeFor2Point5Seconds) {
  MAKE_SCREEN();
  cDialog* menu = Add("achievement_menu", false);
  AddScript(menu, "achievementShow", "setControl('achievement_menu','visible',1)");
  AddScript(menu, "achievementHide", "setControl('achievement_menu','visible',0)");
  auto* name = Add<cDialogText>("achievement_name");
  screen->QueueAchievementPopup("store_id", "Shown by the store");
  screen->QueueAchievementPopup("", "Table - Sim - Master");
  screen->QueueAchievementPopup("", "Second - One");
  EXPECT_EQ(screen->GetAchievementPopups().Count(), 2u) << "records with a store id are the store's";

  Frame();
  EXPECT_EQ(name->GetLiteralText(), u"Table Sim Master");
  EXPECT_TRUE(menu->IsVisible());
  EXPECT_EQ(screen->GetAchievementPopups().Count(), 1u);
  int frames = 1;
  while (menu->IsVisible() && frames < 400) {
    Frame();
    ++frames;
  }
  EXPECT_NEAR(frames, 152, 1) << "shown until more than 2.5 s of 1/60 s frames have passed";
  EXPECT_EQ(name->GetLiteralText(), u"Table Sim Master") << "the next waits while the first is shown";
  Frame();
  EXPECT_EQ(name->GetLiteralText(), u"Second\nOne");
  EXPECT_EQ(screen->GetAchievementPopups().Count(), 0u);
}

TEST_F(PlayScreen, WithoutNetworkPlayTheResultButtonsShowAtOnce) {
  MAKE_SCREEN();
  Add("ingame_result_window");
  cDialog* buttons = Add("result_buttons", false);
  cDialog* label = Add("result_label");
  Var("options_network")->SetInt(0);
  Var("MENU_BACK_BUTTON_RESULT")->SetString("result_back");
  Frame();
  EXPECT_TRUE(buttons->IsVisible());
  EXPECT_FALSE(label->IsVisible());
  EXPECT_EQ(Var("MENU_BACK_BUTTON")->GetString(), "result_back");
}

TEST_F(PlayScreen, AChangedUserBacksOutOfTheMenusPageByPage) {
  MAKE_SCREEN();
  // Each back button's press opens the page above (as the dialog scripts do).
  auto page = [this](const char* button, const char* next) {
    auto* control = Add<cDialogButton>(button);
    control->messageHook = [this, button, next](cDialogBase*, int32_t kind) {
      log.push_back(std::string("press:") + button + ":" + std::to_string(kind));
      Var("MENU_BACK_BUTTON")->SetString(next);
    };
  };
  page("options_back", "");
  page("menu_ingame_options", "button_no_normal");
  page("button_yes_normal", "game_over");
  page("game_over", "never reached");
  Var("MENU_BACK_BUTTON")->SetString("options_back");
  screen->QueueUIRefresh(6);
  GetUserProfiles()->GetCurrent();
  GetUserProfiles()->SignOut();
  const Events events = Frame();
  Events presses = [&] {
    Events only;
    for (const std::string& e : events) {
      if (e.rfind("press:", 0) == 0 || e.rfind("refresh:", 0) == 0) only.push_back(e);
    }
    return only;
  }();
  EXPECT_EQ(Count(events, "refresh:6"), 2) << "the queued code and the menu step's own";
  presses.erase(
      std::remove_if(presses.begin(), presses.end(), [](const std::string& e) { return e.rfind("refresh:", 0) == 0; }),
      presses.end());
  EXPECT_EQ(presses, (Events{"press:options_back:1", "press:menu_ingame_options:1", "press:button_yes_normal:1"}))
      << "ends after the press made on \"button_no_normal\"";
  EXPECT_EQ(Count(Frame(), "press:game_over:1"), 0) << "only in the frame the user changed";

  // A back press that changes nothing ends the loop instead of hanging it.
  page("stuck_back", "stuck_back");
  Var("MENU_BACK_BUTTON")->SetString("stuck_back");
  GetUserProfiles()->SignOut();
  EXPECT_EQ(Count(Frame(), "press:stuck_back:1"), 1);
  // A page without its back button ends it at once.
  Var("MENU_BACK_BUTTON")->SetString("no_such_button");
  GetUserProfiles()->SignOut();
  Frame();
  EXPECT_EQ(Var("MENU_BACK_BUTTON")->GetString(), "no_such_button");
}

TEST_F(PlayScreen, TheFlipperHookPollsAgainOnASecondCallAndSkipsReplays) {
  MAKE_SCREEN();
  cRivovidTable* table = screen->table.get();
  auto calls = [this](int n) {
    log.clear();
    screen->flipperCallCount = 0;
    for (int i = 0; i < n; ++i) screen->OnFlipperCallback();
    return log;
  };
  EXPECT_EQ(calls(2), Events{}) << "no game running";
  EXPECT_EQ(screen->flipperCallCount, 0);
  table->settings.gameStarted = 1;
  EXPECT_EQ(calls(1), Events{"refresh:15"});
  EXPECT_EQ(calls(2), (Events{"refresh:15", "refresh:17", "refresh:15"}));
  EXPECT_EQ(screen->flipperCallCount, 2);
  screen->GetModes().replayMode = 1;
  EXPECT_EQ(calls(2), Events{"refresh:17"}) << "a replay runs no 15";
  screen->GetModes().replayMode = 0;
  screen->GetModes().networkMode = 1;
  EXPECT_EQ(calls(1), Events{}) << "not this player's turn without a lobby";
  screen->GetModes().networkMode = 0;
  table->onAction(50, 1);
  EXPECT_EQ(calls(2), Events{}) << "paused";
}

// A score that enters the local scoreboard: the name request's reply
// reaches the current play screen, which submits it; the file holds it.
TEST_F(PlayScreen, AScoreEnteringTheScoreboardIsSubmittedUnderTheRepliedName) {
  MAKE_SCREEN();
  cXEventControl* screens = kernel->m_eventControl;
  screens->SetNextEntry(screen);
  screens->Update();  // the screen is current
  char pattern[] = "/tmp/zqv_scoreboard_XXXXXX";
  const char* folder = mkdtemp(pattern);
  ASSERT_NE(folder, nullptr);
  const std::string base = GetBaseFolder();
  GetBaseFolder() = std::string(folder) + "/";
  auto makeBoard = [](cxScoreBoard& board) {
    board.Init();
    board.SetMode(SCOREBOARD_RANKED);
    board.CreateBoards(1, 5);
    board.ResetBoards();
  };
  cxScoreBoard board;
  makeBoard(board);
  kernel->m_scoreBoard = &board;
  EXPECT_TRUE(board.requestSubmit_(4200));
  char name[cxScoreBoard::kNameBytes] = {};
  int64_t score = 0;
  ASSERT_TRUE(board.GetEntry(0, name, &score));
  EXPECT_STREQ(name, "tolvin") << "the platform's default name";
  EXPECT_EQ(score, 4200);
  ASSERT_TRUE(board.GetEntry(1, name, &score));
  EXPECT_STREQ(name, "EMPTY");
  EXPECT_EQ(board.GetHighlight(), 0);
  cxScoreBoard reread;
  makeBoard(reread);
  ASSERT_TRUE(reread.Load());
  ASSERT_TRUE(reread.GetEntry(0, name, &score));
  EXPECT_STREQ(name, "tolvin");
  EXPECT_EQ(score, 4200);
  kernel->m_scoreBoard = nullptr;
  GetBaseFolder() = base;
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

TEST_F(PlayScreen, BackToTheMenuAfterTheFadeAndTheExitScript) {
  MAKE_SCREEN();
  cXEventControl* screens = kernel->m_eventControl;
  screens->SetNextEntry(screen);
  screens->Update();  // the screen is current
  AddScript(Add("exit_holder"), "leaveTable", "sendMessage('game','exit script')");
  Var("MENU_AFTEREXIT")->SetString("exit_holder::leaveTable");

  for (int pass = 0; pass < 2; ++pass) {
    screen->GetFade().SetFrom(0, 0, 0, 1);  // already black
    screen->GetFade().Reset();
    screens->SendMessage("game", "EVENT_BACK_TO_MENU");
    float colour[4];
    screen->GetFade().GetColour(colour);
    EXPECT_EQ(colour[3], 0.0f) << "the fade starts over from clear";
    bool scriptRan = false;
    bool switchAskedBeforeScript = false;
    screen->onMessage = [&](const std::string& text) {
      if (text != "exit script") return;
      scriptRan = true;
      switchAskedBeforeScript = screens->GetPendingEntry() != nullptr;
    };
    int frames = 0;
    while (screens->GetPendingEntry() == nullptr && frames < 300) {
      Frame();
      ++frames;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(screen->GetFade().HasFinished());
    EXPECT_GE(frames, 30) << "half a second of 1/60 s frames at least";
    EXPECT_LT(frames, 300);
    EXPECT_EQ(screens->GetPendingEntry(), screens->Find("menu"));
    EXPECT_TRUE(scriptRan);
    EXPECT_FALSE(switchAskedBeforeScript) << "the script runs before the switch is asked for";
    GLFWwindow* main = kernel->m_window->GetWindow(0)->GetHandle();
    EXPECT_EQ(glfwWindowShouldClose(main) != 0, pass == 1) << "only a table started with \"skipmenu\" ends the program";
    screens->Update();  // Leave and the menu
    EXPECT_EQ(screens->GetCurrentEntry(), screens->Find("menu"));
    screens->SetNextEntry(screen);
    screens->Update();
    kernel->RegisterSwitch("skipmenu");
    kernel->AddArgument("-skipmenu");
  }
}

}  // namespace
