#include "kernel/event_control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "support/log_capture.h"
#include "support/recording_screen.h"

using namespace zqv;

namespace {

using Events = std::vector<std::string>;

// Two registered screens; "a" is current and updating.
struct TwoScreens {
  Events log;
  cXEventControl control{GetKernel()};
  RecordingScreen* a = new RecordingScreen("a", &log);
  RecordingScreen* b = new RecordingScreen("b", &log);

  TwoScreens() {
    control.AddEntry(a);
    control.AddEntry(b);
    control.SetNextEntry(a);
    for (int i = 0; i < 3; ++i) control.Update();
    log.clear();
  }
  Events Frame() {
    log.clear();
    control.Update();
    return log;
  }
};

TEST(ScreenController, TimelineOfEachStartMode) {
  struct Case {
    int32_t mode;
    Events frames[3];
  };
  const Case cases[] = {
      {0, {{"a.Leave", "b.Init"}, {"b.Enter"}, {"b.Update"}}},
      {1, {{"a.Leave", "b.Enter"}, {"b.Update"}, {"b.Update"}}},
      {2, {{"a.Leave", "b.Exit"}, {}, {}}},
      // An unknown mode leaves the step state as the ending set it (enter).
      {3, {{"a.Leave", "b.Enter"}, {"b.Update"}, {"b.Update"}}},
  };
  for (const Case& c : cases) {
    TwoScreens screens;
    ASSERT_EQ(screens.a->SwitchTo("b", c.mode), 1);
    for (int f = 0; f < 3; ++f) {
      EXPECT_EQ(screens.Frame(), c.frames[f]) << "mode " << c.mode << ", frame " << f;
    }
    EXPECT_EQ(screens.control.GetPreviousEntry(), screens.a);
  }
}

TEST(ScreenController, CurrentModeDecidesHowTheOldScreenEnds) {
  struct Case {
    int32_t currentMode;
    Events first;
  };
  const Case cases[] = {
      {0, {"a.Leave", "b.Init"}},
      {1, {"a.Leave", "b.Init"}},
      {2, {"a.Exit", "b.Init"}},
      {3, {"b.Init"}},  // "fromStory": the old screen is neither left nor exited
  };
  for (const Case& c : cases) {
    TwoScreens screens;
    ASSERT_EQ(screens.a->SwitchTo("b", 0, c.currentMode), 1);
    EXPECT_EQ(screens.Frame(), c.first) << "current mode " << c.currentMode;
  }
}

TEST(ScreenController, ReturnWithModeOneSkipsInit) {
  TwoScreens screens;
  screens.a->SwitchTo("b", 0);
  screens.Frame();
  screens.Frame();
  ASSERT_EQ(screens.b->SwitchTo("a", 1), 1);
  EXPECT_EQ(screens.Frame(), (Events{"b.Leave", "a.Enter"}));
  EXPECT_EQ(screens.Frame(), (Events{"a.Update"}));
}

TEST(ScreenController, AfterExitDoStepLogsUnknownStateEveryFrame) {
  LogCapture capture;
  TwoScreens screens;
  screens.a->SwitchTo("b", 2);
  screens.Frame();  // b exits here
  screens.Frame();
  screens.Frame();
  std::string out = capture.Take();
  EXPECT_EQ(LogCapture::Count(out, "[   INFO][      cXEventControl]DoStep UNKNOW ST_CNT_\n"), 2u) << out;
}

TEST(ScreenController, NoCurrentScreenDoesNothing) {
  LogCapture capture;
  Events log;
  cXEventControl control(GetKernel());
  control.AddEntry(new RecordingScreen("a", &log));
  control.Update();
  control.Update();
  EXPECT_EQ(capture.Take(), "");
  EXPECT_TRUE(log.empty());
}

TEST(ScreenController, SwitchRefusals) {
  TwoScreens screens;
  EXPECT_EQ(screens.a->SwitchTo("missing", 0), 0) << "unknown name";
  EXPECT_EQ(screens.a->SwitchTo("a", 0), 0) << "the current screen";
  EXPECT_EQ(screens.a->SwitchTo("b", 1), 1);
  EXPECT_EQ(screens.a->SwitchTo("b", 0), 0) << "a switch is already pending";
  EXPECT_EQ(screens.b->GetMode(), 1) << "a refused request leaves the mode alone";
  EXPECT_EQ(screens.control.SetNextEntry(screens.a), 0);
  RecordingScreen loose("loose", nullptr);
  EXPECT_EQ(loose.SwitchTo("a", 0), 0) << "an unregistered screen has no controller";
}

TEST(ScreenController, DuplicateNameIsRefusedAndLogged) {
  LogCapture capture;
  Events log;
  cXEventControl control(GetKernel());
  ASSERT_TRUE(control.AddEntry(new RecordingScreen("menu", &log)));
  RecordingScreen second("menu", &log);
  EXPECT_FALSE(control.AddEntry(&second));
  EXPECT_EQ(second.GetController(), nullptr);
  EXPECT_NE(capture.Take().find("[   INFO][      cXEventControl]Font load....\n"), std::string::npos);
}

TEST(ScreenController, MessagesReachActiveScreensOnly) {
  TwoScreens screens;
  RecordingScreen* c = new RecordingScreen("c", &screens.log);
  screens.control.AddEntry(c);
  c->SetActive(false);
  screens.log.clear();
  EXPECT_EQ(screens.control.Broadcast("hello"), 1);
  EXPECT_EQ(screens.log, (Events{"a.msg:hello", "b.msg:hello"})) << "registration order; current or not";
  screens.log.clear();
  EXPECT_EQ(screens.control.SendMessage("c", "x"), 1);
  EXPECT_EQ(screens.control.SendMessage("nobody", "x"), 1);
  EXPECT_EQ(screens.b->SendTo("a", "y"), 1);
  EXPECT_EQ(screens.b->SendToSelf("z"), 1);
  EXPECT_EQ(screens.log, (Events{"a.msg:y", "b.msg:z"}));
}

TEST(ScreenController, DestructionExitsAndDeletesInRegistrationOrder) {
  Events log;
  {
    cXEventControl control(GetKernel());
    control.AddEntry(new RecordingScreen("a", &log));
    control.AddEntry(new RecordingScreen("b", &log));
  }
  EXPECT_EQ(log, (Events{"a.Exit", "a.deleted", "b.Exit", "b.deleted"}));
}

class PointerScreen : public iBaseEventEntry {
 public:
  PointerScreen() : iBaseEventEntry("pointer") {}
  int OnPointerBegan(int32_t slot, int32_t x, int32_t y) override { return Add("began", slot, x, y); }
  int OnPointerMoved(int32_t slot, int32_t x, int32_t y) override { return Add("moved", slot, x, y); }
  int OnPointerEnded(int32_t slot, int32_t x, int32_t y) override { return Add("ended", slot, x, y); }
  Events calls;

 private:
  int Add(const char* what, int32_t slot, int32_t x, int32_t y) {
    calls.push_back(std::string(what) + " " + std::to_string(slot) + " " + std::to_string(x) + "," + std::to_string(y));
    return 0;
  }
};

TEST(ScreenPointers, ReportedOnceGivesBeganMovedEnded) {
  PointerScreen screen;
  EXPECT_EQ(screen.ReportPointer(2, 5, 6, false), 0) << "a free slot needs may-begin";
  EXPECT_EQ(screen.SetPointer(2, 5, 6), 1);
  for (int i = 0; i < 4; ++i) screen.DispatchPointers(3);
  EXPECT_EQ(screen.calls, (Events{"began 2 5,6", "moved 2 5,6", "ended 2 5,6"}));
}

TEST(ScreenPointers, ReportsBeforeEachDispatchKeepItMoving) {
  PointerScreen screen;
  screen.SetPointer(0, 1, 1);
  screen.DispatchPointers(1);
  EXPECT_EQ(screen.ReportPointer(0, 2, 2, false), 1) << "a pending slot takes reports";
  screen.DispatchPointers(1);
  screen.ReportPointer(0, 3, 3, false);
  screen.DispatchPointers(1);
  screen.DispatchPointers(1);  // reports stopped: ends now
  screen.DispatchPointers(1);
  EXPECT_EQ(screen.calls, (Events{"began 0 1,1", "moved 0 2,2", "moved 0 3,3", "ended 0 3,3"}));
  EXPECT_EQ(screen.SetPointer(255, 0, 0), 1);
  EXPECT_EQ(screen.ReportPointer(-1, 0, 0, true), 0);
}

}  // namespace
