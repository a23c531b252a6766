// Loads a table on a worker while the calling thread plays the main thread
// (its queue) and the loading screen (the fade hand-over).
#pragma once

#include <atomic>
#include <thread>

#include "kernel/named_signal.h"
#include "kernel/thread_task.h"
#include "table/table.h"
#include "table/table_load.h"

namespace zqv::benchsupport {

// Returns once the load has returned and the queue is empty. Yields rather
// than sleeps so the timed load is not rounded up to a sleep's granularity.
inline void LoadTableOnWorker(cRivovidTable& table, const char* id) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    table.load(id);
    done = true;
  });
  cNamedSignal* fade = GetNamedSignal(kScreenToBlackSignal);
  while (!done) {
    XThreadTask::RunQueued(true);
    if (fade->Get() == "start") fade->Set("end");
    std::this_thread::yield();
  }
  worker.join();
  XThreadTask::RunQueued(true);
}

}  // namespace zqv::benchsupport
