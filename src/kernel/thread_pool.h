// A job queue served by a fixed number of engine threads. Jobs may carry a
// name and name another job they must follow; WaitIdle puts the calling
// thread to work too, so a pool of 0 workers runs its jobs on the waiter.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/thread.h"

namespace zqv {

class cThreadPool {
 public:
  using Job = std::function<void()>;

  struct cThreadPoolData {
    struct Entry {
      Job job;
      std::string name;
    };
    cThreadPoolData();

    std::condition_variable idleSignal;
    std::mutex idleMutex;
    std::list<Entry> ready;                                      // may run, in posting and release order
    std::list<std::string> done;                                 // names of finished named jobs; never shrinks
    std::unordered_map<std::string, std::list<Entry>> deferred;  // waiting for a name
    int32_t running = 0;                                         // taken and not yet finished
    int32_t stop = 0;                                            // 1 once destruction has begun

    // Back-pointers to the pool's queue lock and signal.
    std::condition_variable* queueSignal = nullptr;
    std::mutex* queueMutex = nullptr;
  };

  cThreadPool(int32_t workerCount, int32_t tag);
  ~cThreadPool();
  cThreadPool(const cThreadPool&) = delete;
  cThreadPool& operator=(const cThreadPool&) = delete;

  // Queues a job; with an after-name it waits until a job of that name has
  // finished (at once when one already has).
  void Post(Job job, const std::string& name = {}, const std::string& after = {});
  // Runs ready jobs on the calling thread until nothing is pending, then waits
  // for the jobs still running elsewhere.
  void WaitIdle();

  static void Worker(XThread_Data* data);

  size_t GetWorkerCount() const { return m_workers.size(); }

 private:
  static bool IsDone(const cThreadPoolData& shared, const std::string& name);
  static void Finish(cThreadPoolData& shared, const std::string& name);

  std::vector<XThread*> m_workers;
  std::condition_variable m_queueSignal;
  std::mutex m_queueMutex;
  cThreadPoolData m_shared;
};

}  // namespace zqv
