#include "menu/loading_screen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kernel/clock.h"
#include "kernel/event_control.h"
#include "kernel/kernel.h"
#include "kernel/named_signal.h"
#include "kernel/thread.h"
#include "kernel/thread_task.h"
#include "support/recording_screen.h"

using namespace zqv;

namespace {

using Events = std::vector<std::string>;

// Stands for "game": records what it gets and, for a load key, holds the
// loading thread until the test lets it go.
class GameScreen : public RecordingScreen {
 public:
  explicit GameScreen(Events* log) : RecordingScreen("game", log) {}
  // Called on the loading thread: records into the promise only, since the
  // shared log belongs to the main thread.
  int OnMessage(const char* text) override {
    onMainThread = XThreadTask::IsMainThread();
    received.set_value(text);
    std::unique_lock<std::mutex> lock(mutex);
    released.wait(lock, [this] { return release; });
    return 0;
  }
  void Release() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      release = true;
    }
    released.notify_all();
  }

  std::promise<std::string> received;
  std::atomic<bool> onMainThread{true};
  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
};

struct Frames {
  Events log;
  cXKernel* kernel = GetKernel();
  c_LoadingScreen* loading = new c_LoadingScreen("loading");
  GameScreen* game = new GameScreen(&log);

  Frames() {
    GetMainThread();
    kernel->m_clock = new cXClock();
    kernel->m_eventControl = new cXEventControl(kernel);
    kernel->m_eventControl->AddEntry(new RecordingScreen("menu", &log));
    kernel->m_eventControl->AddEntry(loading);
    kernel->m_eventControl->AddEntry(game);
    kernel->m_eventControl->SetNextEntry(kernel->m_eventControl->Find("menu"));
    for (int i = 0; i < 3; ++i) Frame();
  }
  ~Frames() {
    game->Release();
    delete kernel->m_eventControl;
    kernel->m_eventControl = nullptr;
    delete kernel->m_clock;
    kernel->m_clock = nullptr;
    XThreadTask::SetBudget(1.0f / 60.0f);
  }
  // One frame as the main loop runs it.
  Events Frame() {
    log.clear();
    kernel->m_clock->Update();
    kernel->m_eventControl->Update();
    return log;
  }
  std::string Current() { return kernel->m_eventControl->GetCurrentEntry()->GetName(); }
};

TEST(LoadingScreen, LoadsOnItsThreadAndHandsOverToGame) {
  Frames frames;
  XThreadTask::SetBudget(-1.0f);
  frames.kernel->m_eventControl->SendMessage("loading", "fromMenu load_demo");
  EXPECT_EQ(frames.loading->GetLoadKey(), "load_demo");

  EXPECT_EQ(frames.Frame(), (Events{"menu.Leave"})) << "the menu is left, the loading screen initialised";
  EXPECT_EQ(frames.Current(), "loading");
  EXPECT_EQ(XThreadTask::GetBudget(), -1.0f);

  std::future<std::string> key = frames.game->received.get_future();
  frames.Frame();  // Enter: clock reset, budget, loading thread
  EXPECT_EQ(XThreadTask::GetBudget(), 1.0f / 60.0f) << "the budget while loading";
  EXPECT_EQ(frames.kernel->m_clock->GetElapsedTime(), 1.0f / 60.0f) << "the clock was reset";
  ASSERT_EQ(key.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(key.get(), "load_demo");
  EXPECT_FALSE(frames.game->onMainThread.load()) << "the key arrives on the loading thread";

  // While "game" holds the loading thread, the loading screen stays.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(frames.Frame(), Events{});
    EXPECT_EQ(frames.Current(), "loading");
    EXPECT_EQ(XThreadTask::GetBudget(), 1.0f / 60.0f);
  }
  frames.game->Release();
  for (int i = 0; i < 500 && frames.loading->IsLoading(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    frames.Frame();
  }
  EXPECT_FALSE(frames.loading->IsLoading()) << "the thread was joined";
  EXPECT_EQ(XThreadTask::GetBudget(), -1.0f) << "no budget once loaded";
  EXPECT_EQ(frames.kernel->m_eventControl->GetPendingEntry(), frames.game);
  EXPECT_EQ(frames.game->GetMode(), 1);
  EXPECT_EQ(frames.Frame(), (Events{"game.Enter"})) << "mode 1: entered without Init";
  EXPECT_EQ(frames.Frame(), (Events{"game.Update"}));
}

TEST(LoadingScreen, StoryLoadLeavesTheCurrentScreenAlone) {
  Frames frames;
  frames.kernel->m_eventControl->SendMessage("loading", "xfromStory");
  EXPECT_TRUE(frames.loading->IsStoryLoad());
  std::future<std::string> key = frames.game->received.get_future();
  EXPECT_EQ(frames.Frame(), Events{}) << "current mode 3: the menu is neither left nor exited";
  frames.Frame();
  ASSERT_EQ(key.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(key.get(), "changeNextTableT");
}

TEST(LoadingScreen, OtherMessagesChangeNothing) {
  Frames frames;
  frames.kernel->m_eventControl->SendMessage("loading", "fromMenu");  // no blank, no key
  frames.kernel->m_eventControl->SendMessage("loading", "applicationDidExit");
  EXPECT_EQ(frames.kernel->m_eventControl->GetPendingEntry(), nullptr);
  EXPECT_EQ(frames.Frame(), (Events{"menu.Update"}));
}

TEST(LoadingScreen, FadesToBlackForTheTableLoad) {
  // "game" holds the loading thread, as the table load does while it waits
  // for the fade.
  Frames frames;
  frames.kernel->m_eventControl->SendMessage("loading", "fromMenu load_demo");
  frames.Frame();
  frames.Frame();
  cNamedSignal* signal = GetNamedSignal("screenToBlack");
  std::atomic<bool> sawEnd{false};
  std::thread loader([&] {
    signal->Set("start");
    sawEnd = signal->WaitFor("end", std::chrono::seconds(10));
    signal->Set("");
  });
  for (int i = 0; i < 200 && signal->Get() != "proccess"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (signal->Get() == "start") frames.Frame();
  }
  EXPECT_TRUE(frames.loading->GetFade().IsRunning());
  int fadeFrames = 0;
  while (frames.loading->GetFade().IsRunning() && fadeFrames < 1000) {
    frames.kernel->m_clock->SetFrameTime(1.0 / 60.0);
    frames.kernel->m_eventControl->Update();
    ++fadeFrames;
  }
  loader.join();
  EXPECT_EQ(frames.Current(), "loading");
  EXPECT_TRUE(sawEnd.load());
  EXPECT_NEAR(fadeFrames, 15, 1) << "a quarter second at 60 frames a second";
  float colour[4];
  frames.loading->GetFade().GetColour(colour);
  EXPECT_EQ(colour[3], 1.0f);
  EXPECT_EQ(signal->Get(), "");
}

// Stands for "game" running a table load: it asks for the fade, waits for
// its end, then waits for a step on the main thread.
class TableLoadScreen : public iBaseEventEntry {
 public:
  TableLoadScreen() : iBaseEventEntry("game") {}
  int OnMessage(const char*) override {
    cNamedSignal* signal = GetNamedSignal("screenToBlack");
    signal->Set("start");
    sawEnd = signal->WaitFor("end", std::chrono::seconds(10));
    signal->Set("");
    XThreadTask::RunOnMainThreadAndWait([this] { mainThreadStep = true; });
    return 0;
  }
  std::atomic<bool> sawEnd{false};
  std::atomic<bool> mainThreadStep{false};
};

// The window closes while the table loads: leaving the loading screen lets
// the load finish instead of waiting for it for ever.
TEST(LoadingScreen, LeavingWhileATableLoadsLetsTheLoadFinish) {
  GetMainThread();
  cXKernel* kernel = GetKernel();
  kernel->m_clock = new cXClock();
  kernel->m_eventControl = new cXEventControl(kernel);
  Events log;
  auto* loading = new c_LoadingScreen("loading");
  auto* game = new TableLoadScreen();
  kernel->m_eventControl->AddEntry(new RecordingScreen("menu", &log));
  kernel->m_eventControl->AddEntry(loading);
  kernel->m_eventControl->AddEntry(game);
  kernel->m_eventControl->SetNextEntry(kernel->m_eventControl->Find("menu"));
  kernel->m_eventControl->Update();
  kernel->m_eventControl->SendMessage("loading", "fromMenu load_demo");
  kernel->m_eventControl->Update();
  kernel->m_eventControl->Update();  // Enter: the loading thread starts
  cNamedSignal* signal = GetNamedSignal("screenToBlack");
  for (int i = 0; i < 5000 && signal->Get() != "start"; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(signal->Get(), "start");

  loading->Exit();
  EXPECT_FALSE(loading->IsLoading());
  EXPECT_TRUE(game->sawEnd.load());
  EXPECT_TRUE(game->mainThreadStep.load());
  delete kernel->m_eventControl;
  kernel->m_eventControl = nullptr;
  delete kernel->m_clock;
  kernel->m_clock = nullptr;
  XThreadTask::SetBudget(1.0f / 60.0f);
}

TEST(ScreenFade, RunsFromStartToEndColour) {
  cScreenFade fade;
  fade.SetFrom(1.0f, 0.0f, 0.0f, 0.0f);
  fade.SetTo(0.0f, 0.0f, 1.0f, 1.0f);
  fade.Reset();
  fade.Advance(0.5f);
  EXPECT_EQ(fade.GetTime(), 0.0f) << "not started";
  fade.Start();
  fade.Advance(0.25f);
  float colour[4];
  fade.GetColour(colour);
  EXPECT_FLOAT_EQ(colour[0], 0.75f);
  EXPECT_FLOAT_EQ(colour[3], 0.25f);
  fade.Advance(5.0f);
  EXPECT_EQ(fade.GetTime(), 1.0f);
  EXPECT_FALSE(fade.IsRunning());
  fade.Reset();
  fade.GetColour(colour);
  EXPECT_EQ(colour[0], 1.0f);
}

}  // namespace

namespace {

// A loader thread handing count steps to the main thread one after the
// other, each waited for; it has queued its first when made.
struct StepChain {
  std::atomic<int> done{0};
  std::thread thread;
  explicit StepChain(int count) {
    thread = std::thread([this, count] {
      for (int k = 0; k < count; ++k) XThreadTask::RunOnMainThreadAndWait([this] { ++done; });
    });
    while (XThreadTask::MainQueue().GetCount() == 0) std::this_thread::yield();
  }
  ~StepChain() { thread.join(); }
};

TEST(LoadingScreen, OneTaskPassServesAChainOfWaitedStepsWithinItsBudget) {
  GetMainThread();
  cXKernel* kernel = GetKernel();
  kernel->m_clock = new cXClock();
  XThreadTask::SetBudget(1.0f);
  XThreadTask::SetFrameStart(kernel->m_clock->ReadCounter());

  // A pass with nothing queued returns at once.
  const auto idleStart = std::chrono::steady_clock::now();
  c_LoadingScreen::ServeLoaderSteps(kernel);
  EXPECT_LT(std::chrono::steady_clock::now() - idleStart, std::chrono::milliseconds(500))
      << "no wait for steps that nobody hands over";

  // A generous wait for the next step: a busy machine may be slow to run
  // the loader again.
  {
    StepChain chain(20);
    c_LoadingScreen::ServeLoaderSteps(kernel, 0.5);
    EXPECT_EQ(chain.done.load(), 20) << "the whole chain in one pass, not one step a frame";
  }
  // Past the budget the pass stops: the rest waits for the next frame.
  XThreadTask::SetFrameStart(kernel->m_clock->ReadCounter() - 2.0);
  {
    StepChain chain(3);
    c_LoadingScreen::ServeLoaderSteps(kernel, 0.5);
    EXPECT_EQ(chain.done.load(), 1) << "a pass over its budget runs one step";
    while (chain.done.load() < 3) XThreadTask::RunQueued(true);
  }

  delete kernel->m_clock;
  kernel->m_clock = nullptr;
  XThreadTask::SetBudget(1.0f / 60.0f);
}

// Under the finished black fade the uploads do not wait for black frames:
// the pass runs past the spent frame budget, and it waits for the load's
// first upload, which the loader queues only once it has seen "end".
TEST(LoadingScreen, PassUnderTheBlackFadeServesTheUploadsPastTheFrameBudget) {
  GetMainThread();
  cXKernel* kernel = GetKernel();
  kernel->m_clock = new cXClock();
  XThreadTask::SetBudget(1.0f / 60.0f);
  XThreadTask::SetFrameStart(kernel->m_clock->ReadCounter() - 1.0);
  {
    StepChain chain(20);
    c_LoadingScreen::ServeLoaderSteps(kernel, 0.5, 10.0);
    EXPECT_EQ(chain.done.load(), 20) << "the whole chain, though the frame's budget is spent";
  }
  {
    std::atomic<int> done{0};
    std::thread loader([&done] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      for (int k = 0; k < 3; ++k) XThreadTask::RunOnMainThreadAndWait([&done] { ++done; });
    });
    c_LoadingScreen::ServeLoaderSteps(kernel, 0.5, 10.0);
    EXPECT_EQ(done.load(), 3) << "the first upload was waited for, not left to the next frame";
    while (done.load() < 3) XThreadTask::RunQueued(true);
    loader.join();
  }
  delete kernel->m_clock;
  kernel->m_clock = nullptr;
}

}  // namespace
