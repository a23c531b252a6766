// Settings the options put on a sound effect, and that copies keep them.
#include <gtest/gtest.h>

#include "sound/sound_effect.h"

using namespace zqv;

namespace {

TEST(SoundEffectSettings, PadAudioFlagIsSetByAnyNonZeroByteAndCopied) {
  cSFX effect(nullptr);
  EXPECT_FALSE(effect.padAudio);
  effect.SetPadAudio(1);
  EXPECT_TRUE(effect.padAudio);
  cSFX copy(effect);
  EXPECT_TRUE(copy.padAudio);
  effect.SetPadAudio(0);
  EXPECT_FALSE(effect.padAudio);
  effect.SetPadAudio(0x80);
  EXPECT_TRUE(effect.padAudio);
}

}  // namespace
