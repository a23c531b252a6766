// Hand-over of work to the main thread, which alone owns the window and the
// GL context: run now or queue, optionally waiting; the per-frame pass that
// runs the queue within a time budget; and short workers whose completion
// runs on the main thread once they have ended.
#pragma once

#include <chrono>
#include <deque>
#include <functional>

#include "kernel/locks.h"

namespace zqv {

class XThread;
struct XThread_Data;

class XThreadTask {
 public:
  using Task = std::function<void()>;

  // The process-wide queues.
  static XThreadTask& MainQueue();
  static XThreadTask& SoundQueue();

  static bool IsMainThread();
  static void RunOnMainThread(const Task& task);
  static void RunOnMainThreadAndWait(const Task& task);
  // The frame's pass on the main thread: queued tasks within the budget
  // (all of them with runAll), then the completions of finished workers.
  static void RunQueued(bool runAll);
  static void AddToList(XThreadTask& queue, const Task& task);
  // Takes every task out and runs them in order.
  static void RunQueue(XThreadTask& queue);
  // Takes every task out and drops them unrun: for a queue whose tasks must
  // not outlive what they were queued for (tests empty the process-wide
  // queues between cases this way). The table's safe-point list, whose
  // queuers expect their changes to happen, runs with RunQueue instead.
  static void RunList(XThreadTask& queue);
  static void StartWorker(const Task& body, const Task& completion);
  static void StartWorkerWithData(const std::function<void(XThread_Data*)>& body, void* data, const Task& completion);
  static void AddCompletion(XThread* worker, const Task& completion);
  // On the main thread: sleeps until every worker started so far has ended
  // (their completions then run at the next RunQueued), or the deadline
  // passes; false in that case.
  static bool WaitForWorkers(std::chrono::steady_clock::time_point deadline);

  // The main queue's budget in seconds per frame; 0 or less means no limit.
  static void SetBudget(float seconds);
  static float GetBudget();
  // The clock reading the render device keeps as the frame's start; the
  // deadline of a pass is this plus the budget.
  static void SetFrameStart(double reading);
  static double GetFrameStart();

  size_t GetCount();

 private:
  float m_budget = 1.0f / 60.0f;
  std::deque<Task> m_tasks;
  cXCriticalSection m_lock;
};

}  // namespace zqv
