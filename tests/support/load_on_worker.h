// Runs a table load on a worker while the test thread plays the main
// thread (its queue) and the loading screen (the fade hand-over).
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "kernel/named_signal.h"
#include "kernel/thread_task.h"
#include "table/table_load.h"

namespace zqv::testsupport {

// Returns once the load has returned and the queue is empty.
inline void RunLoadOnWorker(const std::function<void()>& load) {
  XThreadTask::IsMainThread();  // this thread is the main one
  std::atomic<bool> done{false};
  std::thread worker([&] {
    load();
    done = true;
  });
  cNamedSignal* fade = GetNamedSignal(kScreenToBlackSignal);
  while (!done) {
    XThreadTask::RunQueued(true);
    if (fade->Get() == "start") fade->Set("end");
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  worker.join();
  XThreadTask::RunQueued(true);
}

}  // namespace zqv::testsupport
