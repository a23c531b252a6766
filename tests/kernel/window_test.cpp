#include "kernel/window.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kernel/controll.h"
#include "kernel/event_control.h"
#include "kernel/kernel.h"
#include "kernel/lock_against_order.h"
#include "kernel/locks.h"
#include "kernel/x11_close_request.h"
#include "kernel/x11_key_tap.h"
#include "platform/platform.h"
#include "support/log_capture.h"
#include "support/recording_screen.h"

using namespace zqv;

namespace {

sWindowSettings Portrait() {
  sWindowSettings settings;
  settings.Set("main", "Brivanta Rivovid", 512, 908);
  return settings;
}

TEST(WindowSettings, ProfilesKeepTheOrientation) {
  struct Case {
    int32_t width, height;
    const char* profile;
    int32_t expectedWidth, expectedHeight, highDensity;
  };
  const Case cases[] = {
      {512, 908, "16:9", 337, 600, 0}, {908, 512, "16:9", 600, 337, 0},    {512, 908, "ipad3", 1536, 2048, 1},
      {800, 600, "21:9", 800, 342, 0}, {512, 908, "unknown", 512, 908, 0}, {512, 908, "16:9 ", 512, 908, 0},
  };
  for (const Case& c : cases) {
    sWindowSettings settings;
    settings.Set("main", "t", c.width, c.height);
    const int32_t orientation = settings.orientation;
    settings.ApplyProfile(c.profile);
    EXPECT_EQ(settings.width, c.expectedWidth) << c.profile << " on " << c.width << "x" << c.height;
    EXPECT_EQ(settings.height, c.expectedHeight) << c.profile;
    EXPECT_EQ(settings.highDensity, c.highDensity) << c.profile;
    EXPECT_EQ(settings.orientation, orientation) << c.profile;
  }
}

TEST(WindowSettings, SetDefaultsAndOrientation) {
  sWindowSettings settings;
  EXPECT_STREQ(settings.title, "Default #1");
  EXPECT_EQ(settings.width, 800);
  settings.Set("main", "Brivanta Rivovid", 512, 908);
  EXPECT_EQ(settings.orientation, 0x11);
  settings.SetOrientation(0x20);  // still portrait: nothing changes
  EXPECT_EQ(settings.width, 512);
  settings.SetOrientation(0x200);
  EXPECT_EQ(settings.orientation, 0x202);
  EXPECT_EQ(settings.width, 908);
  EXPECT_EQ(settings.height, 512);
}

TEST(EngineConfig, WindowAndScreenSettings) {
  struct Case {
    const char* xml;
    int32_t width, height, fullscreen, highDensity;
    bool safeClose;
    const char* title;  // null: none given
  };
  const Case cases[] = {
      {"<engine/>", 512, 908, 0, 0, false, nullptr},
      {"<e><screen id=\"16:9\" scale=\"1\"/></e>", 337, 600, 0, 0, false, nullptr},
      {"<e><screen id=\"16:9\" scale=\"1\" rotate=\"true\"/></e>", 600, 337, 0, 0, false, nullptr},
      {"<e><screen id=\"ipad3\" scale=\"1\"/></e>", 1536, 2048, 0, 1, false, nullptr},
      {"<e><screen x=\"512\" y=\"908\" scale=\"0.5\"/></e>", 256, 454, 0, 0, false, nullptr},
      {"<e><screen x=\"512\" y=\"908\" scale=\"0.5\" rotate=\"true\"/></e>", 454, 256, 0, 0, false, nullptr},
      {"<e><screen x=\"700\" scale=\"0.5\" fullscreen=\"true\"/></e>", 700, 908, 0, 0, false, nullptr},
      {"<e><screen x=\"400\" y=\"300\"/></e>", 400, 300, 0, 0, false, nullptr},  // no scale: rest skipped
      {"<e><screen x=\"400\" y=\"300\" scale=\"1\" fullscreen=\"true\"/></e>", 400, 300, 1, 0, false, nullptr},
      {"<e><window close=\"safe\" title=\"Demo\"/></e>", 512, 908, 0, 0, true, "Demo"},
      {"<e><window close=\"Safe\"/><other x=\"1\"/></e>", 512, 908, 0, 0, false, nullptr},
  };
  for (const Case& c : cases) {
    sWindowSettings settings = Portrait();
    sEngineWindowConfig config;
    ASSERT_TRUE(ReadEngineWindowConfig(c.xml, &settings, &config)) << c.xml;
    EXPECT_EQ(settings.width, c.width) << c.xml;
    EXPECT_EQ(settings.height, c.height) << c.xml;
    EXPECT_EQ(settings.fullscreen, c.fullscreen) << c.xml;
    EXPECT_EQ(settings.highDensity, c.highDensity) << c.xml;
    EXPECT_EQ(config.safeClose, c.safeClose) << c.xml;
    EXPECT_EQ(config.hasTitle, c.title != nullptr) << c.xml;
    if (c.title != nullptr) {
      EXPECT_EQ(config.title, c.title);
    }
  }
}

TEST(EngineConfig, BrokenTextChangesNothing) {
  for (const char* xml : {"", "<e><screen x=\"1\"", "not xml at all", "<a></b>"}) {
    sWindowSettings settings = Portrait();
    sEngineWindowConfig config;
    EXPECT_FALSE(ReadEngineWindowConfig(xml, &settings, &config)) << xml;
    EXPECT_EQ(settings.width, 512);
    EXPECT_EQ(settings.height, 908);
  }
}

TEST(WindowSettings, TallWindowKeepsItsAspectOnAShortScreen) {
  sWindowSettings settings = Portrait();
  FitToAvailableHeight(&settings, 768 - 63);
  EXPECT_EQ(settings.width, 397);
  EXPECT_EQ(settings.height, 705);
  settings = Portrait();
  FitToAvailableHeight(&settings, 1000);
  EXPECT_EQ(settings.width, 512);
  FitToAvailableHeight(&settings, 0);
  EXPECT_EQ(settings.height, 908);
}

// --- with a display -----------------------------------------------------------

std::vector<std::string> g_touches;

struct WindowFixture : testing::Test {
  cXKernel kernel;
  std::vector<std::string> screens;
  static int frames;

  void SetUp() override {
    frames = 0;
    kernel.SetName("Brivanta_Rivovid");
    kernel.SetConfig(
        0, nullptr, [](cXKernel*) { return ++frames > 0; }, nullptr);
    kernel.m_eventControl = new cXEventControl(&kernel);
    kernel.m_eventControl->AddEntry(new RecordingScreen("menu", &screens));
  }
  void TearDown() override {
    delete kernel.m_eventControl;
    kernel.m_eventControl = nullptr;
    platform::ClearMessageBoxAnswer();
  }
  static void Show(cXWindow& window, cWindow* which) {
    window.MakeCurrent(which);
    sWindowSettings settings = *window.GetWindowSettings();
    settings.visible = 1;
    window.ApplyWindowSettings(&settings);
  }
};
int WindowFixture::frames = 0;

#define REQUIRE_DISPLAY(window) \
  if (!(window).IsReady()) GTEST_SKIP() << "no display for GLFW"

TEST_F(WindowFixture, MainWindowStartsHiddenWithTheBuildTitle) {
  LogCapture capture(LOG_WARNING);
  cXWindow window(&kernel);
  REQUIRE_DISPLAY(window);
  sWindowSettings settings = Portrait();
  settings.visible = 0;
  window.Configure(settings);
  ASSERT_EQ(window.GetWindowCount(), 1u);
  cWindow* main = window.GetWindow(0);
  ASSERT_NE(main->GetHandle(), nullptr);
  EXPECT_EQ(main->GetTitle(), "Brivanta_Rivovid " + GetBuildDate() + " " + GetBuildId());
  EXPECT_FALSE(main->IsShown());
  EXPECT_FALSE(main->HasSafeClose());
  EXPECT_EQ(window.GetCurrentWindow(), main);

  sWindowSettings expected = Portrait();
  ASSERT_FALSE(window.GetMonitors().empty());
  const sMonitorInfo* monitor = window.GetMonitors().front();
  FitToAvailableHeight(&expected, monitor->modes[monitor->currentMode].height - GetTaskbarHeight());
  EXPECT_EQ(main->Settings().width, expected.width);
  EXPECT_EQ(main->Settings().height, expected.height);
  EXPECT_NE(capture.Take().find("[WARNING][            cXWindow]Load failed [engine_config.xml]"), std::string::npos)
      << "a missing file is logged and the start-up goes on";
}

TEST_F(WindowFixture, BrokenEngineConfigFallsBackWithALogLine) {
  LogCapture capture(LOG_ERROR);
  kernel.Hooks().loadTextFile = [](const char* name, std::string* text) {
    *text = std::strcmp(name, "engine_config.xml") == 0 ? "<engine><window title=\"x\"" : "";
    return true;
  };
  cXWindow window(&kernel);
  REQUIRE_DISPLAY(window);
  window.Configure(Portrait());
  EXPECT_EQ(window.GetWindow(0)->GetTitle().rfind("Brivanta_Rivovid ", 0), 0u);
  EXPECT_NE(capture.Take().find("[  ERROR][            cXWindow]Broken XML [engine_config.xml]"), std::string::npos);
}

// Sends a close request as a window manager does and lets GLFW see it.
void RequestCloseLikeAWindowManager(cXWindow& window, cWindow* target) {
  ASSERT_TRUE(SendWindowManagerClose(target->GetNativeHandle()));
  for (int i = 0; i < 20; ++i) {
    window.PollEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

TEST_F(WindowFixture, SafeCloseAsksAndCancelKeepsTheWindow) {
  kernel.Hooks().loadTextFile = [](const char*, std::string* text) {
    *text = "<engine><window close=\"safe\" title=\"Table Test\"/><screen x=\"400\" y=\"300\" scale=\"1\"/></engine>";
    return true;
  };
  cXWindow window(&kernel);
  REQUIRE_DISPLAY(window);
  window.Configure(Portrait());
  cWindow* main = window.GetWindow(0);
  EXPECT_EQ(main->GetTitle(), "Table Test");
  EXPECT_TRUE(main->HasSafeClose());
  EXPECT_EQ(main->Settings().width, 400);
  EXPECT_EQ(main->Settings().height, 300);
  EXPECT_TRUE(main->IsShown());

  platform::SetMessageBoxAnswer(platform::MessageBoxResult::Cancel);
  testing::internal::CaptureStderr();
  RequestCloseLikeAWindowManager(window, main);
  const std::string asked = testing::internal::GetCapturedStderr();
  EXPECT_NE(asked.find("Brivanta_Rivovid: Are you sure you want to exit?"), std::string::npos) << asked;
  EXPECT_TRUE(window.Step());
  EXPECT_EQ(window.GetWindowCount(), 1u) << "Cancel withdraws the close request";

  platform::SetMessageBoxAnswer(platform::MessageBoxResult::Ok);
  testing::internal::CaptureStderr();
  RequestCloseLikeAWindowManager(window, main);
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(window.Step());
  EXPECT_EQ(window.GetWindowCount(), 0u);
}

TEST_F(WindowFixture, HiddenWindowKeepsItsCloseRequestUntilShown) {
  cXWindow window(&kernel);
  REQUIRE_DISPLAY(window);
  sWindowSettings settings = Portrait();
  settings.visible = 0;
  window.Configure(settings);
  cWindow* main = window.GetWindow(0);
  main->Close();
  EXPECT_TRUE(window.Step());
  EXPECT_EQ(frames, 1) << "the frame ran";
  EXPECT_EQ(window.GetWindowCount(), 1u);
  EXPECT_EQ(screens, (std::vector<std::string>{"menu.msg:applicationDidEnterBackground"}))
      << "the hidden window is not focused";

  Show(window, main);
  EXPECT_TRUE(main->IsShown());
  EXPECT_TRUE(window.Step());
  EXPECT_EQ(frames, 1) << "no frame while windows close";
  EXPECT_EQ(window.GetWindowCount(), 0u);

  screens.clear();
  window.MainLoop();
  EXPECT_EQ(screens,
            (std::vector<std::string>{"menu.msg:applicationDidExit", "menu.msg:iphone_applicationDidEnterBackground"}));
}

TEST_F(WindowFixture, ClosingASecondWindowKeepsTheMainOne) {
  cXWindow window(&kernel);
  REQUIRE_DISPLAY(window);
  window.Configure(Portrait());
  sWindowSettings second;
  second.Set("second", "Backglass", 400, 300);
  window.Configure(second);
  ASSERT_EQ(window.GetWindowCount(), 2u);
  cWindow* main = window.GetWindow(0);
  window.GetWindow(1)->Close();
  EXPECT_TRUE(window.Step());
  EXPECT_EQ(window.GetWindowCount(), 1u);
  EXPECT_EQ(window.GetCurrentWindow(), main);
  main->Close();
  EXPECT_TRUE(window.Step());
  EXPECT_EQ(window.GetWindowCount(), 0u);
  EXPECT_EQ(window.GetCurrentWindow(), nullptr);
}

TEST_F(WindowFixture, FalseFrameResultEndsTheLoop) {
  kernel.SetConfig(
      0, nullptr, [](cXKernel*) { return ++frames < 3; }, nullptr);
  cXWindow window(&kernel);
  REQUIRE_DISPLAY(window);
  window.Configure(Portrait());
  window.MainLoop();
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(window.GetWindowCount(), 1u) << "the windows are left to the destructor";
}

TEST_F(WindowFixture, TouchesGetTheSmallestFreeSlot) {
  sWindowHooks hooks;
  hooks.setTouch = [](cXKernel*, int32_t slot, float x, float y) {
    g_touches.push_back("set " + std::to_string(slot) + " " + std::to_string(x) + " " + std::to_string(y));
  };
  hooks.releaseTouch = [](cXKernel*, int32_t slot) { g_touches.push_back("release " + std::to_string(slot)); };
  const sWindowHooks saved = cXWindow::GetHooks();
  cXWindow::SetHooks(hooks);
  cXWindow window(&kernel);
  g_touches.clear();
  using Point = cXWindow::sTouchPoint;
  const Point pressed[] = {{10, 1, 100, 50}, {11, 1, 0, 0}, {12, 1, 200, 100}};
  window.DispatchTouches(pressed, 3, 200, 100);
  const Point change[] = {{11, 0, 0, 0}, {13, 1, 0, 0}, {99, 2, 5, 5}};
  window.DispatchTouches(change, 3, 200, 100);
  EXPECT_EQ(g_touches, (std::vector<std::string>{"set 3 0.500000 0.500000", "set 4 0.000000 0.000000",
                                                 "set 5 1.000000 1.000000", "release 4", "set 4 0.000000 0.000000"}));
  // Slots above 21 are not passed on.
  g_touches.clear();
  std::vector<Point> many;
  for (int32_t id = 100; id < 125; ++id) many.push_back({id, 1, 0, 0});
  window.DispatchTouches(many.data(), static_cast<int32_t>(many.size()), 200, 100);
  EXPECT_EQ(g_touches.size(), 19u) << "slots 3 to 21 were free";
  EXPECT_EQ(g_touches.back(), "set 24 0.000000 0.000000");
  cXWindow::SetHooks(saved);
}

// The render device's flush, run as a window becomes current, takes the
// device lock, which the device holds while it asks the window whether it
// is gone: the flush must run without the window lock, or the two orders
// meet. The probe asks for the window from another thread while the hook
// runs and notes whether the answer came (the window lock was free).
struct sFlushProbe {
  cXWindow* window = nullptr;
  int32_t flushes = 0;
  int32_t answered = 0;
  std::vector<std::thread> askers;
};
sFlushProbe g_flushProbe;

TEST_F(WindowFixture, BecomingCurrentFlushesWithoutTheWindowLock) {
  const sWindowHooks saved = cXWindow::GetHooks();
  sWindowHooks hooks = saved;
  hooks.flushRenderStates = [](cXKernel*) {
    auto asked = std::make_shared<std::promise<void>>();
    std::future<void> answer = asked->get_future();
    g_flushProbe.askers.emplace_back([asked] {
      (void)g_flushProbe.window->GetCurrentWindow();
      asked->set_value();
    });
    // Once one answer stayed away, the rest are not waited for.
    const bool waited = g_flushProbe.answered == g_flushProbe.flushes;
    ++g_flushProbe.flushes;
    // A held lock keeps the answer until this hook has returned.
    if (waited && answer.wait_for(std::chrono::seconds(20)) == std::future_status::ready) ++g_flushProbe.answered;
  };
  cXWindow::SetHooks(hooks);
  {
    cXWindow window(&kernel);
    g_flushProbe = sFlushProbe{};
    g_flushProbe.window = &window;
    if (window.IsReady()) {
      window.Configure(Portrait());
      sWindowSettings second;
      second.Set("second", "Backglass", 400, 300);
      window.Configure(second);
      window.SelectWindow(0);
      window.MakeCurrent(window.GetWindow(1));
      window.GetWindow(1)->Close();
      EXPECT_TRUE(window.Step());
    }
    for (std::thread& asker : g_flushProbe.askers) asker.join();
    g_flushProbe.askers.clear();
  }
  cXWindow::SetHooks(saved);
  if (g_flushProbe.flushes == 0) GTEST_SKIP() << "no display for GLFW";
  EXPECT_EQ(g_flushProbe.answered, g_flushProbe.flushes);
}

// The window lock ranks inside the render-device lock: a frame takes the
// device and then asks for its window. A device lock taken while the window
// lock is held (here by a hook the window runs under it) is reported.
std::string g_lockReports;
cXCriticalSection* g_deviceLock = nullptr;

TEST_F(WindowFixture, TheDeviceLockUnderTheWindowLockIsReported) {
#ifndef ZQV_LOCK_CHECK
  GTEST_SKIP() << "built without the lock-order check";
#else
  cXCriticalSection device(LOCK_RANK_DEVICE, "render device");
  g_deviceLock = &device;
  g_lockReports.clear();
  SetLockOrderHandler([](const char* taking, int32_t, const char* held, int32_t) {
    g_lockReports += std::string(taking) + " under " + held + ";";
  });
  const sWindowHooks saved = cXWindow::GetHooks();
  {
    cXWindow window(&kernel);
    window.Configure(Portrait());
    {
      cXScopedLock outer(device);
      EXPECT_NE(window.GetCurrentWindow(), nullptr);
    }
    EXPECT_EQ(g_lockReports, "") << "the device, then the window: the order the frame uses";

    sWindowHooks hooks = saved;
    hooks.setDensityFactor = [](cXKernel*, float) {
      LockAgainstTheOrder(*g_deviceLock);
      g_deviceLock->Unlock();
    };
    cXWindow::SetHooks(hooks);
    const sWindowSettings settings = *window.GetWindowSettings();
    window.ApplyWindowSettings(&settings);
    cXWindow::SetHooks(saved);
  }
  SetLockOrderHandler(nullptr);
  g_deviceLock = nullptr;
  EXPECT_EQ(g_lockReports, "render device under window;");
#endif
}

std::vector<std::pair<int32_t, bool>> g_keyEvents;

// Polls the window system until done holds or a minute has passed.
bool PollUntil(cXWindow& window, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    window.PollEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

TEST_F(WindowFixture, AKeyTappedBetweenTwoFramesReadsDownForOneFrame) {
  const sWindowHooks saved = cXWindow::GetHooks();
  sWindowHooks hooks = saved;
  hooks.keyEvent = [](cXKernel* k, int32_t key, bool pressed) {
    g_keyEvents.emplace_back(key, pressed);
    k->m_controll->QueueKeyEvent(key, pressed);
  };
  cXWindow::SetHooks(hooks);
  g_keyEvents.clear();
  {
    cXWindow window(&kernel);
    if (!window.IsReady()) {
      cXWindow::SetHooks(saved);
      GTEST_SKIP() << "no display for GLFW";
    }
    window.Configure(Portrait());
    cXControll input(&kernel);
    kernel.m_window = &window;
    kernel.m_controll = &input;
    GLFWwindow* handle = window.GetWindow(0)->GetHandle();
    ASSERT_TRUE(FocusShownWindow(window.GetWindow(0)->GetNativeHandle()));
    ASSERT_TRUE(PollUntil(window, [handle] { return glfwGetWindowAttrib(handle, GLFW_FOCUSED) != 0; }));
    input.Update(1.0 / 60.0);
    ASSERT_EQ(input.GetKeyState(GLFW_KEY_A), INPUT_UP);

    // Down and up both arrive before the next frame's update.
    ASSERT_TRUE(TapKey("a"));
    ASSERT_TRUE(PollUntil(window, [] { return g_keyEvents.size() >= 2; }));
    EXPECT_EQ(g_keyEvents, (std::vector<std::pair<int32_t, bool>>{{GLFW_KEY_A, true}, {GLFW_KEY_A, false}}));
    EXPECT_EQ(glfwGetKey(handle, GLFW_KEY_A), GLFW_RELEASE) << "the window reads the key up by now";
    input.Update(1.0 / 60.0);
    EXPECT_EQ(input.GetKeyState(GLFW_KEY_A), INPUT_PRESSED);
    input.Update(1.0 / 60.0);
    EXPECT_EQ(input.GetKeyState(GLFW_KEY_A), INPUT_RELEASED);
    input.Update(1.0 / 60.0);
    EXPECT_EQ(input.GetKeyState(GLFW_KEY_A), INPUT_UP);
    kernel.m_controll = nullptr;
    kernel.m_window = nullptr;
  }
  cXWindow::SetHooks(saved);
}

}  // namespace
