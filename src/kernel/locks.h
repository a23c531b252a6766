// The engine's recursive lock, its scope guard and a counting semaphore.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

// The lock-order check is built into debug builds and into builds that ask
// for it (the test build: ZQV_LOCK_CHECK).
#if !defined(NDEBUG) && !defined(ZQV_LOCK_CHECK)
#define ZQV_LOCK_CHECK 1
#endif

namespace zqv {

// The one lock order: a thread takes ranked locks in rising rank, so the
// render-device lock is outermost. Taking a lock of a lower rank while one
// of a higher rank is held is a fault the check reports at once (instead of
// the deadlock it may cause one day). Taking a lock again that the thread
// holds is always allowed; unranked locks are not checked.
enum LockRank : int32_t {
  LOCK_RANK_NONE = 0,
  LOCK_RANK_DEVICE = 10,          // cXD3D::GetLock
  LOCK_RANK_SPRITE_INDICES = 20,  // the sprites' shared index buffer
  LOCK_RANK_BUFFER_LIST = 30,     // cBaseBuffer::allBuffersLock
  LOCK_RANK_BUFFER = 40,          // a buffer's own lock (GetBufferLock)
  LOCK_RANK_WINDOW = 50,          // cXWindow's window list: innermost, held only around GLFW
};

class cXCriticalSection;

// Called with the lock about to be taken and the higher one held. The
// default prints both to standard error and aborts; a test may set its own
// (null restores the default).
using LockOrderHandler = void (*)(const char* taking, int32_t takingRank, const char* held, int32_t heldRank);
void SetLockOrderHandler(LockOrderHandler handler);
// The checker's book of the locks this thread holds (check builds only).
void LockOrderAcquire(const cXCriticalSection* lock, int32_t rank, const char* name, bool check);
void LockOrderRelease(const cXCriticalSection* lock);

class cXCriticalSection {
 public:
  cXCriticalSection() = default;
  explicit cXCriticalSection(void* owner) : m_owner(owner) {}
  // A ranked lock; the name shows in the check's report.
  cXCriticalSection(LockRank rank, const char* rankName) : m_rank(rank), m_rankName(rankName) {}
  cXCriticalSection(const cXCriticalSection&) = delete;
  cXCriticalSection& operator=(const cXCriticalSection&) = delete;

  // The name is for debugging only and is ignored.
  void Lock(const char* name = "") {
    (void)name;
#ifdef ZQV_LOCK_CHECK
    // Checked before waiting: an inversion is reported, not hung on.
    if (m_rank != LOCK_RANK_NONE) LockOrderAcquire(this, m_rank, m_rankName, true);
#endif
    m_section.lock();
  }
  int Unlock() {
#ifdef ZQV_LOCK_CHECK
    if (m_rank != LOCK_RANK_NONE) LockOrderRelease(this);
#endif
    m_section.unlock();
    return 0;
  }
  bool TryLock(const char* name = "") {
    (void)name;
    const bool taken = m_section.try_lock();
#ifdef ZQV_LOCK_CHECK
    // A try never waits, so it cannot close a cycle: booked, not checked.
    if (taken && m_rank != LOCK_RANK_NONE) LockOrderAcquire(this, m_rank, m_rankName, false);
#endif
    return taken;
  }

  void* GetOwner() const { return m_owner; }
  LockRank GetRank() const { return m_rank; }

 private:
  void* m_owner = nullptr;
  LockRank m_rank = LOCK_RANK_NONE;
  const char* m_rankName = "";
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
  // As Wait, giving up at the deadline: false when it passed first.
  bool WaitBefore(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_signal.wait_until(lock, deadline, [this] { return m_count != 0; })) return false;
    --m_count;
    m_signal.notify_one();
    return true;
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
