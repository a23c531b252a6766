#include "kernel/thread_task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "kernel/clock.h"
#include "kernel/kernel.h"
#include "kernel/thread.h"
#include "platform/platform.h"
#include "support/log_capture.h"

using namespace zqv;

namespace {

// The kernel's clock, which the pass reads, for the length of a test.
struct WithClock {
  WithClock() {
    GetMainThread();  // as main() does first: this thread is the main thread
    GetKernel()->m_clock = new cXClock();
    XThreadTask::RunList(XThreadTask::MainQueue());
  }
  ~WithClock() {
    XThreadTask::RunList(XThreadTask::MainQueue());
    XThreadTask::SetBudget(1.0f / 60.0f);
    delete GetKernel()->m_clock;
    GetKernel()->m_clock = nullptr;
  }
  // What cXD3D::BeginScene does at the start of a frame.
  void BeginFrame() {
    GetKernel()->m_clock->Update();
    XThreadTask::SetFrameStart(GetKernel()->m_clock->ReadCounter());
  }
};

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

TEST(MainThreadTasks, SlowTaskIsLoggedAndTheRestStaysQueuedInOrder) {
  WithClock clock;
  LogCapture capture(LOG_FATAL);
  std::vector<std::string> ran;
  XThreadTask::SetBudget(1.0f / 60.0f);
  XThreadTask::AddToList(XThreadTask::MainQueue(), [&] {
    ran.push_back("slow");
    Sleep(20);
    // Queued during the pass: runs after what this pass leaves over.
    XThreadTask::AddToList(XThreadTask::MainQueue(), [&] { ran.push_back("late"); });
  });
  XThreadTask::AddToList(XThreadTask::MainQueue(), [&] { ran.push_back("b"); });
  XThreadTask::AddToList(XThreadTask::MainQueue(), [&] { ran.push_back("c"); });

  clock.BeginFrame();
  XThreadTask::RunQueued(false);
  EXPECT_EQ(ran, (std::vector<std::string>{"slow"}));
  EXPECT_EQ(XThreadTask::MainQueue().GetCount(), 3u);
  const std::string out = capture.Take();
  EXPECT_EQ(LogCapture::Count(out, "[  FATAL][         XThreadTask]more then 16ms ("), 1u) << out;
  EXPECT_EQ(LogCapture::Count(out, "more then 8ms"), 0u) << out;
  EXPECT_EQ(LogCapture::Count(out, "[  FATAL][         XThreadTask]not able to execute under 16ms (+ "), 1u) << out;

  clock.BeginFrame();
  XThreadTask::RunQueued(false);
  EXPECT_EQ(ran, (std::vector<std::string>{"slow", "b", "c", "late"}));
}

TEST(MainThreadTasks, MiddleDurationLogsEightMilliseconds) {
  WithClock clock;
  XThreadTask::SetBudget(-1.0f);
  // A busy machine may stretch the sleep past 16 ms: try again then.
  for (int attempt = 0; attempt < 5; ++attempt) {
    LogCapture capture(LOG_FATAL);
    double took = 0.0;
    XThreadTask::AddToList(XThreadTask::MainQueue(), [&took] {
      const double start = platform::MonotonicSeconds();
      Sleep(10);
      took = platform::MonotonicSeconds() - start;
    });
    clock.BeginFrame();
    XThreadTask::RunQueued(false);
    const std::string out = capture.Take();
    if (took > 0.015) continue;
    EXPECT_EQ(LogCapture::Count(out, "[  FATAL][         XThreadTask]more then 8ms ("), 1u) << out;
    EXPECT_EQ(LogCapture::Count(out, "not able"), 0u) << "no deadline without a budget: " << out;
    return;
  }
  GTEST_SKIP() << "the machine is too busy for a 10 ms task";
}

TEST(MainThreadTasks, UnlimitedPassRunsEverything) {
  for (bool runAll : {false, true}) {
    WithClock clock;
    LogCapture capture(LOG_NONE);
    XThreadTask::SetBudget(runAll ? 1.0f / 60.0f : -1.0f);
    int count = 0;
    for (int i = 0; i < 4; ++i) {
      XThreadTask::AddToList(XThreadTask::MainQueue(), [&] {
        ++count;
        Sleep(10);
      });
    }
    clock.BeginFrame();
    XThreadTask::RunQueued(runAll);
    EXPECT_EQ(count, 4) << (runAll ? "run-all flag" : "budget -1");
  }
}

TEST(MainThreadTasks, RunOnMainThreadRunsAtOnceThereAndQueuesElsewhere) {
  WithClock clock;
  int ran = 0;
  XThreadTask::RunOnMainThread([&] { ++ran; });
  EXPECT_EQ(ran, 1);
  XThreadTask::RunOnMainThreadAndWait([&] { ++ran; });
  EXPECT_EQ(ran, 2) << "no pass needed on the main thread";

  std::atomic<bool> workerDone{false};
  std::atomic<bool> ranOnMain{false};
  std::thread worker([&] {
    XThreadTask::RunOnMainThread([&] { ++ran; });
    XThreadTask::RunOnMainThreadAndWait([&] { ranOnMain = XThreadTask::IsMainThread(); });
    workerDone = true;
  });
  for (int i = 0; i < 500 && !workerDone; ++i) {
    clock.BeginFrame();
    XThreadTask::RunQueued(false);
    Sleep(2);
  }
  worker.join();
  EXPECT_TRUE(ranOnMain.load());
  EXPECT_EQ(ran, 3);
}

TEST(MainThreadTasks, WorkerCompletionRunsOnTheMainThreadAfterTheBody) {
  WithClock clock;
  std::atomic<bool> bodyDone{false};
  std::atomic<bool> release{false};
  bool completionOnMain = false;
  int completions = 0;
  XThreadTask::StartWorker(
      [&] {
        while (!release) Sleep(1);
        EXPECT_FALSE(XThreadTask::IsMainThread());
        bodyDone = true;
      },
      [&] {
        completionOnMain = XThreadTask::IsMainThread();
        EXPECT_TRUE(bodyDone.load());
        ++completions;
        // A completion may start further workers.
        XThreadTask::StartWorker([] {}, [&] { ++completions; });
      });
  XThreadTask::RunQueued(false);
  EXPECT_EQ(completions, 0) << "the body still runs";
  const auto now = [] { return std::chrono::steady_clock::now(); };
  EXPECT_FALSE(XThreadTask::WaitForWorkers(now() + std::chrono::milliseconds(20))) << "the body still runs";
  release = true;
  ASSERT_TRUE(XThreadTask::WaitForWorkers(now() + std::chrono::seconds(60)));
  XThreadTask::RunQueued(false);
  EXPECT_TRUE(completionOnMain);
  // The completion's own worker (its completion may already have run).
  ASSERT_TRUE(XThreadTask::WaitForWorkers(now() + std::chrono::seconds(60)));
  XThreadTask::RunQueued(false);
  EXPECT_EQ(completions, 2);
}

TEST(MainThreadTasks, QueueRunAndDrop) {
  XThreadTask queue;
  std::vector<int> ran;
  XThreadTask::AddToList(queue, [&] { ran.push_back(1); });
  XThreadTask::AddToList(queue, [&] { ran.push_back(2); });
  XThreadTask::RunQueue(queue);
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  XThreadTask::AddToList(queue, [&] { ran.push_back(3); });
  XThreadTask::RunList(queue);
  EXPECT_EQ(queue.GetCount(), 0u);
  EXPECT_EQ(ran.size(), 2u) << "dropped unrun";
}

}  // namespace
