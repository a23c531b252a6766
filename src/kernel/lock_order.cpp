#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "kernel/locks.h"

namespace zqv {

namespace {

struct HeldLock {
  const cXCriticalSection* lock;
  int32_t rank;
  const char* name;
  int32_t count;  // times taken by this thread
};

// Each thread's ranked locks in the order taken. A thread's own book: no
// other thread reads it.
thread_local std::vector<HeldLock> t_held;

void AbortOnInversion(const char* taking, int32_t takingRank, const char* held, int32_t heldRank) {
  std::fprintf(stderr, "lock order broken: \"%s\" (rank %d) taken while \"%s\" (rank %d) is held\n", taking, takingRank,
               held, heldRank);
  std::fflush(stderr);
  std::abort();
}

std::atomic<LockOrderHandler> g_handler{&AbortOnInversion};

}  // namespace

void SetLockOrderHandler(LockOrderHandler handler) {
  g_handler.store(handler != nullptr ? handler : &AbortOnInversion);
}

void LockOrderAcquire(const cXCriticalSection* lock, int32_t rank, const char* name, bool check) {
  for (HeldLock& held : t_held) {
    if (held.lock == lock) {
      ++held.count;
      return;
    }
  }
  if (check) {
    for (const HeldLock& held : t_held) {
      if (held.rank > rank) {
        g_handler.load()(name, rank, held.name, held.rank);
        break;
      }
    }
  }
  t_held.push_back({lock, rank, name, 1});
}

void LockOrderRelease(const cXCriticalSection* lock) {
  for (auto it = t_held.rbegin(); it != t_held.rend(); ++it) {
    if (it->lock == lock) {
      if (--it->count == 0) t_held.erase(std::next(it).base());
      return;
    }
  }
}

}  // namespace zqv
