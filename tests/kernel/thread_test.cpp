#include "kernel/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace zqv;

namespace {

TEST(XThread, StateTransitionsOfACooperativeStop) {
  std::atomic<bool> entered{false};
  XThread thread(
      [&](XThread_Data* data) {
        entered = true;
        while (data->owner->IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      },
      nullptr, false);
  EXPECT_EQ(thread.GetData()->GetState(), XTHREAD_IDLE);
  thread.Start();
  while (!entered) std::this_thread::yield();
  EXPECT_EQ(thread.GetData()->GetState(), XTHREAD_RUNNING);
  thread.Start();  // starting a running thread does nothing
  EXPECT_EQ(thread.GetData()->GetState(), XTHREAD_RUNNING);
  thread.RequestStop();
  thread.WaitFinished();
  EXPECT_TRUE(thread.IsFinished());
  thread.Stop();
  EXPECT_EQ(thread.GetData(), nullptr);
}

TEST(XThread, FreshStartRecordIsCreated) {
  XThread_Data data(nullptr, false);
  EXPECT_EQ(data.GetState(), XTHREAD_CREATED);
  EXPECT_EQ(data.tag, -1);
  EXPECT_EQ(data.renderSlot, -1);
}

TEST(XThread, BodyThatReturnsAtOnceEndsIdle) {
  std::atomic<int> calls{0};
  XThread thread([&](XThread_Data*) { ++calls; }, nullptr, true);
  thread.WaitFinished();
  EXPECT_EQ(thread.GetData()->GetState(), XTHREAD_IDLE);
  thread.WaitFinished();  // returns at once
  EXPECT_EQ(calls.load(), 1);
  // An idle thread may be started again.
  thread.Start();
  thread.WaitFinished();
  EXPECT_EQ(calls.load(), 2);
}

TEST(XThread, RequestStopOnlyAffectsARunningThread) {
  XThread idle([](XThread_Data*) {}, nullptr, false);
  idle.RequestStop();
  EXPECT_EQ(idle.GetData()->GetState(), XTHREAD_IDLE);

  XThread_Data created(nullptr, false);
  EXPECT_EQ(created.GetState(), XTHREAD_CREATED);
}

TEST(XThread, ProcedureReceivesItsData) {
  int value = 0;
  XThread thread([](XThread_Data* data) { *static_cast<int*>(data->data) = 42; }, &value, true);
  thread.Stop();
  EXPECT_EQ(value, 42);
}

TEST(XThread, StopOfANeverStartedThreadReturns) {
  auto* thread = new XThread([](XThread_Data*) {}, nullptr, false);
  delete thread;  // must not wait for a thread that never ran
  SUCCEED();
}

TEST(XThread, MainThreadRecordKnowsItsThread) {
  XThread* main = GetMainThread();
  EXPECT_TRUE(main->IsCurrentThread());
  EXPECT_TRUE(main->IsRunning());
  bool otherSees = true;
  std::thread t([&] { otherSees = GetMainThread()->IsCurrentThread(); });
  t.join();
  EXPECT_FALSE(otherSees);
}

TEST(XThread, WaitFinishedPumpingCallsThePump) {
  std::atomic<bool> go{false};
  XThread thread(
      [&](XThread_Data*) {
        while (!go) std::this_thread::yield();
      },
      nullptr, true);
  int pumps = 0;
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    go = true;
  });
  thread.WaitFinishedPumping([&] { ++pumps; });
  release.join();
  EXPECT_GE(pumps, 1);
}

}  // namespace
