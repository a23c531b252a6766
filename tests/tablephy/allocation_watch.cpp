// Replaces the global operator new of the test program; built outside the
// unity batches so no caller sees the replacement inlined.
#include "allocation_watch.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> g_watching{false};
std::atomic<size_t> g_largest{0};
}  // namespace

void* operator new(size_t size) {
  if (g_watching.load(std::memory_order_relaxed)) {
    size_t seen = g_largest.load(std::memory_order_relaxed);
    while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
    }
  }
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

#include "support/other_new_forms.h"

namespace allocation_watch {

void Start() {
  g_largest = 0;
  g_watching = true;
}

size_t Stop() {
  g_watching = false;
  return g_largest.load();
}

}  // namespace allocation_watch
