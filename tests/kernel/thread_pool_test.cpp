#include "kernel/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace zqv;

namespace {

struct Recorder {
  std::mutex mutex;
  std::vector<std::string> order;
  void Add(const std::string& s) {
    std::lock_guard<std::mutex> lock(mutex);
    order.push_back(s);
  }
};

TEST(ThreadPool, ZeroWorkersRunOnTheWaiterInPostingOrder) {
  cThreadPool pool(0, -1);
  Recorder rec;
  std::thread::id runner;
  for (int i = 0; i < 5; ++i)
    pool.Post([&, i] {
      rec.Add(std::to_string(i));
      runner = std::this_thread::get_id();
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(rec.order.empty()) << "nothing runs before WaitIdle";
  pool.WaitIdle();
  EXPECT_EQ(rec.order, (std::vector<std::string>{"0", "1", "2", "3", "4"}));
  EXPECT_EQ(runner, std::this_thread::get_id());
}

TEST(ThreadPool, SingleWorkerKeepsPostingOrder) {
  cThreadPool pool(1, -1);
  Recorder rec;
  cSemaphore finished;
  for (int i = 0; i < 50; ++i) {
    pool.Post([&, i] {
      rec.Add(std::to_string(i));
      if (i == 49) finished.Signal();
    });
  }
  // Waiting on the worker alone: WaitIdle would run jobs on this thread too.
  finished.Wait();
  pool.WaitIdle();
  ASSERT_EQ(rec.order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(rec.order[i], std::to_string(i));
}

TEST(ThreadPool, DeferredJobWaitsForAJobPostedLater) {
  cThreadPool pool(4, -1);
  Recorder rec;
  pool.Post([&] { rec.Add("dmd"); }, "dmd", "xmlevent");
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(rec.order.empty());
  pool.Post(
      [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        rec.Add("xmlevent");
      },
      "xmlevent");
  pool.WaitIdle();
  EXPECT_EQ(rec.order, (std::vector<std::string>{"xmlevent", "dmd"}));
}

TEST(ThreadPool, AfterNameOfAFinishedJobIsReadyAtOnce) {
  cThreadPool pool(0, -1);
  Recorder rec;
  pool.Post([&] { rec.Add("a"); }, "a");
  pool.WaitIdle();
  pool.Post([&] { rec.Add("b"); }, "", "a");
  pool.WaitIdle();
  EXPECT_EQ(rec.order, (std::vector<std::string>{"a", "b"}));
}

TEST(ThreadPool, WaitIdleOnAnIdlePoolReturns) {
  cThreadPool pool(2, -1);
  pool.WaitIdle();
  pool.WaitIdle();
  SUCCEED();
}

TEST(ThreadPool, WaitIdleWaitsForRunningJobs) {
  cThreadPool pool(3, -1);
  std::atomic<int> done{0};
  for (int i = 0; i < 12; ++i) {
    pool.Post([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
      ++done;
    });
  }
  pool.WaitIdle();
  EXPECT_EQ(done.load(), 12);
}

TEST(ThreadPool, DestructorRunsQueuedJobs) {
  std::atomic<int> done{0};
  {
    cThreadPool pool(0, -1);
    for (int i = 0; i < 7; ++i) pool.Post([&] { ++done; });
  }
  EXPECT_EQ(done.load(), 7);
}

TEST(ThreadPool, JobMayPostToItsOwnPool) {
  cThreadPool pool(2, 5);
  std::atomic<int> done{0};
  pool.Post([&] {
    pool.Post([&] { ++done; });
    ++done;
  });
  pool.WaitIdle();
  EXPECT_EQ(done.load(), 2);
}

}  // namespace
