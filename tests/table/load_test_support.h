// Pieces the table load tests share: a pool that records what the loader
// posts and runs it in an order of its own, and a driver that runs a load
// on a worker while the test thread plays the main thread and the loading
// screen.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "kernel/named_signal.h"
#include "kernel/thread_task.h"
#include "support/load_on_worker.h"
#include "table/table_load.h"

namespace zqv::tabletest {

// Keeps every posted job; WaitIdle runs the ready ones newest first, so a
// missing dependency shows as a job running before the one it needs.
class RecordingPool : public iTableLoadPool {
 public:
  struct sPost {
    std::string name;
    std::string after;
  };

  void Post(std::function<void()> job, const std::string& name, const std::string& after) override {
    posts.push_back({name, after});
    m_waiting.push_back({std::move(job), name, after});
  }
  void WaitIdle() override {
    ++waits;
    for (;;) {
      auto ready = m_waiting.end();
      for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
        if (it->after.empty() || Ran(it->after)) ready = it;
      }
      if (ready == m_waiting.end()) break;
      sJob job = std::move(*ready);
      m_waiting.erase(ready);
      job.job();
      ran.push_back(job.name);
    }
  }
  bool Ran(const std::string& name) const {
    for (const std::string& done : ran) {
      if (done == name) return true;
    }
    return false;
  }
  // The posts of that name, in order.
  std::vector<sPost> Named(const std::string& name) const {
    std::vector<sPost> found;
    for (const sPost& post : posts) {
      if (post.name == name) found.push_back(post);
    }
    return found;
  }

  std::vector<sPost> posts;
  std::vector<std::string> ran;  // names of the jobs run, in order
  int32_t waits = 0;

 private:
  struct sJob {
    std::function<void()> job;
    std::string name;
    std::string after;
  };
  std::vector<sJob> m_waiting;
};

using testsupport::RunLoadOnWorker;

}  // namespace zqv::tabletest
