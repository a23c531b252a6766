#include "online/score_check.h"

namespace zqv {

namespace {

// Every uploader and reader shares these; changing one marks every stored
// score as suspicious.
constexpr uint32_t kScoreCheckSeed = 0x5EC1A7E3u;
constexpr uint32_t kScoreCheckMul1 = 0x7FEB352Du;
constexpr uint32_t kScoreCheckMul2 = 0x846CA68Bu;

}  // namespace

int32_t ScoreCheckValue(int32_t score) {
  uint32_t x = static_cast<uint32_t>(score) ^ kScoreCheckSeed;
  x ^= x >> 16;
  x *= kScoreCheckMul1;
  x ^= x >> 15;
  x *= kScoreCheckMul2;
  x ^= x >> 16;
  return static_cast<int32_t>(x);
}

}  // namespace zqv
