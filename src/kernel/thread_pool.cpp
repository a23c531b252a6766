#include "kernel/thread_pool.h"

#include <algorithm>

namespace zqv {

cThreadPool::cThreadPoolData::cThreadPoolData() {
  deferred.reserve(8);
  deferred.max_load_factor(1.0f);
}

cThreadPool::cThreadPool(int32_t workerCount, int32_t tag) {
  m_shared.queueSignal = &m_queueSignal;
  m_shared.queueMutex = &m_queueMutex;
  for (int32_t i = 0; i < workerCount; ++i) {
    auto* worker = new XThread(&cThreadPool::Worker, &m_shared, false);
    worker->GetData()->tag = tag;
    worker->Start();
    m_workers.push_back(worker);
  }
}

cThreadPool::~cThreadPool() {
  WaitIdle();
  {
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_shared.stop = 1;
  }
  m_queueSignal.notify_all();
  for (XThread* worker : m_workers) {
    worker->WaitFinished();
    delete worker;
  }
  m_workers.clear();
}

bool cThreadPool::IsDone(const cThreadPoolData& shared, const std::string& name) {
  return std::find(shared.done.begin(), shared.done.end(), name) != shared.done.end();
}

void cThreadPool::Post(Job job, const std::string& name, const std::string& after) {
  {
    std::lock_guard<std::mutex> lock(m_queueMutex);
    if (after.empty() || IsDone(m_shared, after)) {
      m_shared.ready.push_back({std::move(job), name});
    } else {
      m_shared.deferred[after].push_back({std::move(job), name});
    }
  }
  m_queueSignal.notify_one();
}

// Records a finished job, releases the jobs that waited for its name and
// tells the waiters when the pool has become idle.
void cThreadPool::Finish(cThreadPoolData& shared, const std::string& name) {
  bool becameIdle = false;
  {
    std::lock_guard<std::mutex> lock(*shared.queueMutex);
    if (!name.empty()) {
      shared.done.push_back(name);
      auto it = shared.deferred.find(name);
      if (it != shared.deferred.end()) {
        shared.ready.splice(shared.ready.end(), it->second);
        shared.deferred.erase(it);
      }
    }
    becameIdle = shared.ready.empty() && shared.running == 1;
    --shared.running;
  }
  shared.queueSignal->notify_one();
  if (becameIdle) {
    { std::lock_guard<std::mutex> lock(shared.idleMutex); }
    shared.idleSignal.notify_one();
    shared.queueSignal->notify_all();
  }
}

void cThreadPool::Worker(XThread_Data* data) {
  auto& shared = *static_cast<cThreadPoolData*>(data->data);
  for (;;) {
    cThreadPoolData::Entry entry;
    {
      std::unique_lock<std::mutex> lock(*shared.queueMutex);
      shared.queueSignal->wait(lock, [&] { return !shared.ready.empty() || shared.stop == 1; });
      if (shared.stop == 1) break;
      entry = std::move(shared.ready.front());
      shared.ready.pop_front();
      ++shared.running;
    }
    shared.queueSignal->notify_one();
    entry.job();
    Finish(shared, entry.name);
  }
}

void cThreadPool::WaitIdle() {
  m_queueSignal.notify_all();
  for (;;) {
    cThreadPoolData::Entry entry;
    bool taken = false;
    size_t pending = 0;
    {
      std::unique_lock<std::mutex> lock(m_queueMutex);
      m_queueSignal.wait(lock,
                         [&] { return !m_shared.ready.empty() || m_shared.stop == 1 || m_shared.deferred.empty(); });
      pending = m_shared.deferred.size() + m_shared.ready.size();
      if (pending != 0 && m_shared.stop == 0) {
        entry = std::move(m_shared.ready.front());
        m_shared.ready.pop_front();
        ++m_shared.running;
        taken = true;
      }
      if (m_shared.stop == 1) break;
    }
    if (pending == 0) break;
    if (taken) {
      m_queueSignal.notify_one();
      entry.job();
      Finish(m_shared, entry.name);
    }
  }
  std::unique_lock<std::mutex> idle(m_shared.idleMutex);
  m_shared.idleSignal.wait(idle, [&] {
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return m_shared.ready.empty() && m_shared.deferred.empty() && m_shared.running == 0;
  });
}

}  // namespace zqv
