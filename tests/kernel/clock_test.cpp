#include "kernel/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/event_control.h"
#include "kernel/kernel.h"
#include "support/recording_screen.h"

using namespace zqv;

namespace {

const double kSixtieth = static_cast<double>(1.0f / 60.0f);

// One clock update whose raw frame time is (almost exactly) the given value.
void Frame(cXClock& clock, double raw) {
  clock.SetAccumulator(raw);
  clock.Update();
}

// Updates with a frame time held at exactly 1/60 s.
void SteadyFrame(cXClock& clock) {
  clock.SetFrameTime(kSixtieth);
  Frame(clock, kSixtieth);
}

TEST(Clock, ResetForcesOneSixtieth) {
  cXClock clock;
  clock.Reset();
  EXPECT_EQ(clock.GetElapsedTime(), 1.0f / 60.0f);
  EXPECT_EQ(clock.GetRawElapsedTime(), 1.0f / 60.0f);
}

TEST(Clock, SmoothedTimeMovesFivePercentTowardsTheRawTime) {
  cXClock clock;
  clock.Reset();
  double expected = kSixtieth;
  for (int i = 0; i < 20; ++i) {
    Frame(clock, 1.0 / 30.0);
    // The raw time is 1/30 s plus the moments between the two readings.
    const double raw = clock.GetRawElapsedTime();
    ASSERT_GE(raw, 1.0 / 30.0 - 1e-6);
    expected += (raw - expected) * 0.05;
    ASSERT_NEAR(clock.GetElapsedTime(), expected, 1e-6) << "frame " << i;
  }
  EXPECT_LT(clock.GetElapsedTime(), 1.0f / 30.0f);
  EXPECT_LT(clock.GetPhase(), 3.14f);
}

TEST(Clock, CountdownFiresWhenItPassesItsLimit) {
  std::vector<std::string> log;
  cXKernel* kernel = GetKernel();
  kernel->m_eventControl = new cXEventControl(kernel);
  kernel->m_eventControl->AddEntry(new RecordingScreen("menu", &log));

  cXClock clock;
  clock.SetCountdown(7, 2.0f, true, "ball_saver_off");
  int updates = 0;
  while (clock.GetCountdownState(7) == 3 && updates < 1000) {
    const float before = clock.GetCountdownValue(7);
    SteadyFrame(clock);
    ++updates;
    if (clock.GetCountdownState(7) == 3) {
      ASSERT_LE(clock.GetCountdownValue(7), 2.0f);
    } else {
      EXPECT_GT(before + clock.GetElapsedTime(), 2.0f) << "fired on the update that passed the limit";
    }
  }
  EXPECT_EQ(clock.GetCountdownState(7), 1);
  EXPECT_EQ(clock.GetCountdownValue(7), 2.0f) << "a fired slot holds its limit";
  EXPECT_LE(updates, 121) << "about two seconds of 1/60 s frames";
  EXPECT_GE(updates, 100);
  EXPECT_EQ(log, (std::vector<std::string>{"menu.msg:ball_saver_off"}));
  SteadyFrame(clock);
  EXPECT_EQ(log.size(), 1u) << "fires once";
  EXPECT_EQ(clock.GetCountdownChanged(7), 5);

  delete kernel->m_eventControl;
  kernel->m_eventControl = nullptr;
}

TEST(Clock, CountingDownFiresBelowTheLimit) {
  cXClock clock;
  clock.SetCountdown(0, 0.5f, false);
  clock.ResetCountdown(0, 1.0f);
  clock.SetCountdownUserData(0, 1);
  clock.SetCountdownState(0, 3);
  int updates = 0;
  while (clock.GetCountdownState(0) == 3 && updates < 1000) {
    SteadyFrame(clock);
    ++updates;
  }
  EXPECT_EQ(clock.GetCountdownState(0), 1);
  EXPECT_EQ(clock.GetCountdownValue(0), 0.5f);
  EXPECT_LE(updates, 31);
  EXPECT_GE(updates, 25);
  clock.RestartCountdown(0);
  EXPECT_EQ(clock.GetCountdownValue(0), 1.0f);
}

TEST(Clock, FlagsAndTimeScale) {
  // Slot 0 (flags 1) ignores the time scale and measures the time; the others
  // are compared with it.
  struct Case {
    int32_t flags;
    float share;  // of slot 0's value
  };
  const Case cases[] = {{0, 0.5f}, {1, 1.0f}, {4, 0.5f}, {5, 0.5f}};  // 5 is not exactly 1: scaled
  cXClock clock;
  clock.SetTimeScale(2.0f);
  clock.SetCountdown(0, 100.0f, true);
  clock.SetCountdownFlags(0, 1);
  for (int32_t i = 0; i < 4; ++i) {
    clock.SetCountdown(i + 1, 100.0f, true);
    clock.SetCountdownFlags(i + 1, cases[i].flags);
  }
  for (int i = 0; i < 60; ++i) SteadyFrame(clock);
  const float measured = clock.GetCountdownValue(0);
  EXPECT_NEAR(measured, 1.0f, 0.1f);
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(clock.GetCountdownValue(i + 1), measured * cases[i].share) << "flags " << cases[i].flags;
  }
  // Free running: past the limit and counting on; 5 never fires either.
  clock.SetCountdownLength(3, 0.1f);
  clock.SetCountdownLength(4, 0.1f);
  for (int i = 0; i < 10; ++i) SteadyFrame(clock);
  EXPECT_EQ(clock.GetCountdownState(3), 3);
  EXPECT_EQ(clock.GetCountdownState(4), 3);
  EXPECT_GT(clock.GetCountdownValue(3), 0.5f);
}

int g_calls = 0;
bool g_stop = false;

TEST(Clock, CallbackRestartsTheSlotUnlessItStops) {
  cXClock clock;
  g_calls = 0;
  g_stop = false;
  clock.SetCountdownCallback(5, [](int32_t index, sCountdownResult* result) {
    EXPECT_EQ(index, 5);
    EXPECT_EQ(result->calls, g_calls + 1);
    ++g_calls;
    result->stop = g_stop ? 1 : 0;
    if (g_calls == 1) result->newLimit = 0.21f;
  });
  clock.SetCountdown(5, 0.1f, true);
  int updates = 0;
  while (g_calls == 0 && updates < 100) {
    SteadyFrame(clock);
    ++updates;
  }
  EXPECT_EQ(clock.GetCountdownState(5), 3) << "restarted by its callback";
  EXPECT_EQ(clock.GetCountdownValue(5), 0.0f);
  EXPECT_EQ(clock.GetCountdownLength(5), 0.21f);
  EXPECT_EQ(clock.GetCountdownCallCount(5), 1);
  g_stop = true;
  while (g_calls == 1 && updates < 200) {
    SteadyFrame(clock);
    ++updates;
  }
  EXPECT_EQ(clock.GetCountdownState(5), 1) << "a stopping callback leaves the slot fired";
  EXPECT_EQ(clock.GetCountdownCallCount(5), 0);
}

TEST(Clock, SlotIndexOutsideTheRangeIsIgnored) {
  cXClock clock;
  for (int32_t index : {40, -1}) {
    clock.SetCountdown(index, 1.0f, true, "x");
    clock.SetCountdownValue(index, 3.0f);
    clock.SetCountdownFlags(index, 1);
    clock.SetCountdownState(index, 3);
    clock.SetCountdownCallback(index, [](int32_t, sCountdownResult*) { FAIL() << "never called"; });
    clock.TickCountdown(index);
    EXPECT_EQ(clock.GetCountdownValue(index), 0.0f);
    EXPECT_EQ(clock.GetCountdownLength(index), 0.0f);
    EXPECT_EQ(clock.GetCountdownState(index), 0);
    EXPECT_EQ(clock.GetCountdownFlags(index), 0);
    EXPECT_EQ(clock.GetCountdownName(index), nullptr);
    EXPECT_EQ(clock.GetCountdownCallCount(index), -1);
    EXPECT_EQ(clock.GetCountdownSlot(index), nullptr);
  }
  // Slot 39 is the last one in range.
  clock.SetCountdown(39, 1.0f, true, "last");
  EXPECT_STREQ(clock.GetCountdownName(39), "last");
  clock.SetCountdown(39, -1.0f, false);
  EXPECT_EQ(clock.GetCountdownLength(39), 1.0f) << "a negative limit is refused";
}

TEST(Clock, SlotNamesAreCutToTheirField) {
  cXClock clock;
  const std::string longName(100, 'n');
  clock.SetCountdownName(2, longName.c_str());
  EXPECT_EQ(std::string(clock.GetCountdownName(2)), std::string(39, 'n'));
  EXPECT_EQ(clock.GetCountdownSlot(3)->name[0], '\0') << "the next slot is untouched";
  clock.SetCountdownName(2, nullptr);
  EXPECT_EQ(clock.GetCountdownName(2), nullptr);
}

TEST(Clock, StateChangeMarksWhetherTheStateStayed) {
  cXClock clock;
  clock.SetCountdownState(1, 3);
  EXPECT_EQ(clock.GetCountdownChanged(1), 4);
  clock.SetCountdownState(1, 3);
  EXPECT_EQ(clock.GetCountdownChanged(1), 5);
}

TEST(Timer, RunsAddUpUntilAged) {
  cXTimer timer;
  for (int i = 0; i < 3; ++i) {
    timer.Start();
    timer.AddSample(0.01);
  }
  EXPECT_NEAR(timer.GetTime(), 0.03, 1e-12);
  EXPECT_NEAR(timer.GetMin(), 0.01, 1e-12);
  EXPECT_NEAR(timer.GetMax(), 0.03, 1e-12);
  EXPECT_FALSE(timer.Age(0.5));
  timer.Start();
  timer.AddSample(0.01);
  EXPECT_NEAR(timer.GetTime(), 0.01, 1e-12) << "a new sum after aging";
  EXPECT_TRUE(timer.Age(2.0));
}

TEST(Timer, StartStopMeasures) {
  cXClock clock;
  cXTimer* timer = clock.GetTimer("Scene");
  EXPECT_EQ(timer, clock.GetTimer("Scene"));
  EXPECT_EQ(timer->GetMin(), -999.0);
  timer->Start();
  EXPECT_TRUE(timer->IsRunning());
  timer->Stop();
  EXPECT_FALSE(timer->IsRunning());
  EXPECT_GE(timer->GetTime(), 0.0);
  EXPECT_EQ(timer->GetMin(), timer->GetTime());
}

TEST(CountdownHistory, IndexWrapsBothWays) {
  cXClock clock;
  cCountdownHistory* history = clock.GetHistory();
  ASSERT_NE(history, nullptr);
  for (int i = 0; i < 599; ++i) history->Advance();
  EXPECT_EQ(history->GetIndex(), 599);
  history->Advance();
  EXPECT_EQ(history->GetIndex(), 0);
  history->StepBack();
  EXPECT_EQ(history->GetIndex(), 599);
  history->Advance();
  history->Advance();
  history->StepBack();
  EXPECT_EQ(history->GetIndex(), 0);
}

TEST(CountdownHistory, RestoreKeepsSlotsFlaggedTwo) {
  cXClock clock;
  clock.SetCountdownValue(0, 1.0f);
  clock.SetCountdownValue(1, 1.0f);
  clock.SetCountdownFlags(1, 2);
  clock.GetHistory()->Capture();
  clock.SetCountdownValue(0, 5.0f);
  clock.SetCountdownValue(1, 5.0f);
  clock.GetHistory()->Restore();
  EXPECT_EQ(clock.GetCountdownValue(0), 1.0f);
  EXPECT_EQ(clock.GetCountdownValue(1), 5.0f);
}

TEST(Calendar, DayOfWeek) {
  EXPECT_EQ(DayOfWeek(2000, 1, 1), 6);
  EXPECT_EQ(DayOfWeek(2024, 2, 29), 4);
  EXPECT_EQ(DayOfWeek(2026, 12, 14), 1);
  EXPECT_EQ(DayOfWeek(1900, 3, 1), 4);
  sLocalTime now;
  GetLocalTime(&now);
  EXPECT_GE(now.month, 1);
  EXPECT_LE(now.month, 12);
  EXPECT_EQ(DayOfWeek(now.year + 1900, now.month, now.day), now.weekday);
}

}  // namespace
