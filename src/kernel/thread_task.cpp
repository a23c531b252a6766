#include "kernel/thread_task.h"

#include <atomic>
#include <list>
#include <memory>
#include <utility>
#include <vector>

#include "kernel/clock.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/thread.h"
#include "platform/platform.h"

namespace zqv {

namespace {

struct sCompletions {
  // At exit, workers that finished after the last frame's pass are joined
  // and freed with what their bodies held; their completions are dropped
  // unrun. A worker still running is left alone, so exit never waits on it.
  ~sCompletions() {
    for (auto& [worker, completion] : pending) {
      if (worker->IsFinished()) delete worker;
    }
  }

  cXCriticalSection lock;
  std::list<std::pair<XThread*, XThreadTask::Task>> pending;
};

sCompletions& Completions() {
  static sCompletions completions;
  return completions;
}

std::atomic<double> g_frameStart{0.0};

// The clock's counter; the monotonic clock when the kernel has no clock.
double ReadCounter() {
  cXClock* clock = GetKernel()->m_clock;
  return clock != nullptr ? clock->ReadCounter() : platform::MonotonicSeconds();
}

}  // namespace

XThreadTask& XThreadTask::MainQueue() {
  static XThreadTask queue;
  return queue;
}

XThreadTask& XThreadTask::SoundQueue() {
  static XThreadTask queue;
  return queue;
}

bool XThreadTask::IsMainThread() { return GetMainThread()->IsCurrentThread(); }

void XThreadTask::RunOnMainThread(const Task& task) {
  if (IsMainThread()) {
    task();
    return;
  }
  AddToList(MainQueue(), task);
}

void XThreadTask::RunOnMainThreadAndWait(const Task& task) {
  auto block = std::make_shared<cSemaphore>();
  Task wrapper = [task, block] {
    task();
    block->Modify([](int& count) { count = 10000; });
  };
  if (IsMainThread()) {
    wrapper();
  } else {
    AddToList(MainQueue(), wrapper);
  }
  block->Wait();
}

void XThreadTask::AddToList(XThreadTask& queue, const Task& task) {
  cXScopedLock guard(queue.m_lock);
  queue.m_tasks.push_back(task);
}

void XThreadTask::RunQueue(XThreadTask& queue) {
  std::deque<Task> tasks;
  {
    cXScopedLock guard(queue.m_lock);
    tasks.swap(queue.m_tasks);
  }
  for (Task& task : tasks) task();
}

void XThreadTask::RunList(XThreadTask& queue) {
  std::deque<Task> tasks;
  cXScopedLock guard(queue.m_lock);
  tasks.swap(queue.m_tasks);
}

size_t XThreadTask::GetCount() {
  cXScopedLock guard(m_lock);
  return m_tasks.size();
}

void XThreadTask::SetBudget(float seconds) {
  XThreadTask& queue = MainQueue();
  cXScopedLock guard(queue.m_lock);
  queue.m_budget = seconds;
}

float XThreadTask::GetBudget() {
  XThreadTask& queue = MainQueue();
  cXScopedLock guard(queue.m_lock);
  return queue.m_budget;
}

void XThreadTask::SetFrameStart(double reading) { g_frameStart = reading; }
double XThreadTask::GetFrameStart() { return g_frameStart; }

void XThreadTask::RunQueued(bool runAll) {
  XThreadTask& main = MainQueue();
  std::deque<Task> local;
  float budget = 0.0f;
  {
    cXScopedLock guard(main.m_lock);
    local.swap(main.m_tasks);
    budget = main.m_budget;
  }
  const bool unlimited = budget <= 0.0f || runAll;
  const double deadline = g_frameStart.load() + static_cast<double>(budget);
  bool first = true;
  while (!local.empty()) {
    if (!unlimited && !first && deadline <= ReadCounter() + 0.001) break;
    first = false;
    const double t0 = ReadCounter();
    local.front()();
    const double t1 = ReadCounter();
    const double d = t1 - t0;
    if (d > 0.016) {
      XLog(LOG_FATAL, "XThreadTask", "more then 16ms (%.1f ms)", d * 1000.0);
    } else if (d > 0.008) {
      XLog(LOG_FATAL, "XThreadTask", "more then 8ms (%.1f ms)", d * 1000.0);
    }
    if (!unlimited && t1 > deadline) {
      XLog(LOG_FATAL, "XThreadTask", "not able to execute under 16ms (+ %.1f ms)", (t1 - deadline) * 1000.0);
    }
    local.pop_front();
  }
  {
    // What did not run goes first, then what others queued meanwhile.
    cXScopedLock guard(main.m_lock);
    for (Task& task : main.m_tasks) local.push_back(std::move(task));
    main.m_tasks.swap(local);
  }

  // Completions of finished workers. Each runs with the list unlocked, so it
  // may start further workers; only this pass removes entries, so the
  // iterator stays valid meanwhile.
  sCompletions& completions = Completions();
  completions.lock.Lock();
  for (auto it = completions.pending.begin(); it != completions.pending.end();) {
    if (!it->first->IsFinished()) {
      ++it;
      continue;
    }
    Task completion = std::move(it->second);
    delete it->first;
    it = completions.pending.erase(it);
    if (completion) {
      completions.lock.Unlock();
      completion();
      completions.lock.Lock();
    }
  }
  completions.lock.Unlock();
}

void XThreadTask::StartWorker(const Task& body, const Task& completion) {
  XThread* worker = new XThread([body](XThread_Data*) { body(); }, nullptr, true);
  AddCompletion(worker, completion);
}

void XThreadTask::StartWorkerWithData(const std::function<void(XThread_Data*)>& body, void* data,
                                      const Task& completion) {
  XThread* worker = new XThread([body](XThread_Data* start) { body(start); }, data, true);
  AddCompletion(worker, completion);
}

// Only the main thread's pass frees workers, so the pointers copied here stay
// valid while this (main) thread sleeps on them.
bool XThreadTask::WaitForWorkers(std::chrono::steady_clock::time_point deadline) {
  std::vector<XThread*> workers;
  {
    sCompletions& completions = Completions();
    cXScopedLock guard(completions.lock);
    for (const auto& entry : completions.pending) workers.push_back(entry.first);
  }
  bool ended = true;
  for (XThread* worker : workers) ended = worker->WaitFinishedUntil(deadline) && ended;
  return ended;
}

void XThreadTask::AddCompletion(XThread* worker, const Task& completion) {
  if (worker == nullptr) return;
  sCompletions& completions = Completions();
  cXScopedLock guard(completions.lock);
  completions.pending.emplace_back(worker, completion);
}

}  // namespace zqv
