// The minigame's one integer hash: every random choice of the track
// generators, the world builder and the front end's random streams comes
// from it, so a level seed reproduces a level.
#pragma once

#include <cstdint>

namespace zqv {

// A 31-bit result, in 32-bit wrap-around arithmetic.
constexpr uint32_t noiseHash(uint32_t x) {
  x ^= x >> 13;
  return (x * (x * x * 60493u + 19990303u) - 771171059u) & 0x7FFFFFFFu;
}

}  // namespace zqv
