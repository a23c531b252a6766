#include "kernel/random.h"

#include <atomic>

namespace zqv {

namespace random_detail {
// One sequence for the whole process; atomic, so threads that draw at once
// each take a step of it instead of racing on the seed.
std::atomic<uint32_t> g_seed{0};
}  // namespace random_detail

void SetRandomSeed(uint32_t seed) { random_detail::g_seed.store(seed, std::memory_order_relaxed); }
uint32_t GetRandomSeed() { return random_detail::g_seed.load(std::memory_order_relaxed); }

int32_t NextRandom() {
  uint32_t seed = random_detail::g_seed.load(std::memory_order_relaxed);
  uint32_t next;
  do {
    next = seed * 214013u + 2531011u;
  } while (!random_detail::g_seed.compare_exchange_weak(seed, next, std::memory_order_relaxed));
  return static_cast<int32_t>((next >> 16) & 0x7FFF);
}

}  // namespace zqv
