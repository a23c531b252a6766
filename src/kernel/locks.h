// The engine's recursive lock, its scope guard and a counting semaphore.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

namespace zqv {

class cXCriticalSection {
 public:
  cXCriticalSection() = default;
  explicit cXCriticalSection(void* owner) : m_owner(owner) {}
  cXCriticalSection(const cXCriticalSection&) = delete;
  cXCriticalSection& operator=(const cXCriticalSection&) = delete;

  // The name is for debugging only and is ignored.
  void Lock(const char* name = "") {
    (void)name;
    m_section.lock();
  }
  int Unlock() {
    m_section.unlock();
    return 0;
  }
  bool TryLock(const char* name = "") {
    (void)name;
    return m_section.try_lock();
  }

  void* GetOwner() const { return m_owner; }

 private:
  void* m_owner = nullptr;
  std::recursive_mutex m_section;
};

// Holds a cXCriticalSection for a scope. Release() gives it back early; the
// destructor then does nothing, so the lock is never released twice.
class cXScopedLock {
 public:
  explicit cXScopedLock(cXCriticalSection* lock) : m_lock(lock) {
    if (m_lock != nullptr) {
      m_lock->Lock();
      m_owns = true;
    }
  }
  explicit cXScopedLock(cXCriticalSection& lock) : cXScopedLock(&lock) {}
  ~cXScopedLock() { Release(); }
  cXScopedLock(const cXScopedLock&) = delete;
  cXScopedLock& operator=(const cXScopedLock&) = delete;

  void Release() {
    if (m_owns && m_lock != nullptr) {
      m_lock->Unlock();
    }
    m_owns = false;
    m_lock = nullptr;
  }
  bool Owns() const { return m_owns; }

 private:
  cXCriticalSection* m_lock = nullptr;
  bool m_owns = false;
};

// Counting semaphore: every Signal releases exactly one Wait.
class cSemaphore {
 public:
  cSemaphore() = default;
  cSemaphore(const cSemaphore&) = delete;
  cSemaphore& operator=(const cSemaphore&) = delete;

  void Wait() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_signal.wait(lock, [this] { return m_count != 0; });
    --m_count;
    m_signal.notify_one();
  }
  void Signal() {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_count;
    // All: a WaitUntil sleeper may be the one whose predicate now holds.
    m_signal.notify_all();
  }
  // Changes the count under the mutex and wakes every waiter.
  void Modify(const std::function<void(int&)>& change) {
    std::lock_guard<std::mutex> lock(m_mutex);
    change(m_count);
    m_signal.notify_all();
  }
  int GetCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_count;
  }
  // Sleeps until the predicate holds for the count (tested under the mutex,
  // again after every change); the count is left as it is.
  void WaitUntil(const std::function<bool(int)>& predicate) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_signal.wait(lock, [&] { return predicate(m_count); });
  }

 private:
  std::condition_variable m_signal;
  std::mutex m_mutex;
  int m_count = 0;
};

}  // namespace zqv
