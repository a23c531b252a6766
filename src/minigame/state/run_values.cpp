#include "minigame/state/run_values.h"

#include "kernel/random.h"

namespace zqv {

float giftBoxDistance(int32_t giftBoxes) {
  if (giftBoxes < 0) giftBoxes = 0;
  if (giftBoxes > 6) giftBoxes = 6;
  return kGiftBoxDistances[giftBoxes];
}

uint32_t randomWord() {
  uint32_t word = 0;
  for (int i = 0; i < 4; ++i) word = word * 256u + static_cast<uint32_t>(NextRandom() % 255);
  return word;
}

uint32_t hashStep(uint32_t s) {
  s ^= s >> 13;
  return (s * (s * s * 60493u + 19990303u) - 771171059u) & 0x7FFFFFFFu;
}

}  // namespace zqv
