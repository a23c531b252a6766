#include "kernel/random.h"

namespace zqv {

namespace random_detail {
uint32_t g_seed = 0;
}

void SetRandomSeed(uint32_t seed) { random_detail::g_seed = seed; }
uint32_t GetRandomSeed() { return random_detail::g_seed; }

int32_t NextRandom() {
  random_detail::g_seed = random_detail::g_seed * 214013u + 2531011u;
  return static_cast<int32_t>((random_detail::g_seed >> 16) & 0x7FFF);
}

}  // namespace zqv
