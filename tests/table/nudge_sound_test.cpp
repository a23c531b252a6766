// The nudge's sound task: it sets the loudness of the effect "nudge" from
// the anchor's velocity at the next sound step, and plays nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "sound/sound_effect.h"
#include "sound/sound_manager.h"
#include "table/sound_tasks.h"
#include "table_test_support.h"

using namespace zqv;
using namespace zqv::tabletest;

namespace {

class NudgeSound : public TableFixture {
 protected:
  NudgeSound() {
    sound = MakeSound();
    if (sound == nullptr) return;
    AddFile("nudge.wav", SilentWav());
    sound->LoadSFX("nudge", "nudge");
    sound->LoadSFX("click", "nudge");
  }
  float Volume(const char* name) { return sound->GetSFX(name)->GetVolume(); }

  cManSound* sound = nullptr;
};

TEST_F(NudgeSound, LevelIsTheSpeedOver44TimesTheOption) {
  if (sound == nullptr) GTEST_SKIP() << "no OpenAL device";
  struct Case {
    VECTOR3 velocity;
    float option;
    float volume;
  };
  for (const Case& c : {Case{{0, 0, 22}, 0.8f, 0.4f}, Case{{0, 88, 0}, 1.0f, 1.0f}, Case{{0, 0, 0}, 1.0f, 0.0f},
                        Case{{33, 0, 44}, 0.2f, 0.25f}}) {
    Var("options_volume_nudge")->SetFloat(c.option);
    applyNudgeSoundLevel(kernel, c.velocity);
    EXPECT_FLOAT_EQ(Volume("nudge"), c.volume) << c.velocity.x << " " << c.velocity.y << " " << c.velocity.z;
  }
  EXPECT_EQ(Volume("click"), 1.0f);
  EXPECT_EQ(sound->FindSourcePlayingName("nudge").Get(), nullptr) << "nothing played";
}

TEST_F(NudgeSound, WithoutTheEffectNothingChanges) {
  if (sound == nullptr) GTEST_SKIP() << "no OpenAL device";
  sound->UnloadSFX(sound->GetSFX("nudge"));
  Var("options_volume_nudge")->SetFloat(1.0f);
  applyNudgeSoundLevel(kernel, {0, 0, 22});
  EXPECT_EQ(Volume("click"), 1.0f);
}

TEST_F(NudgeSound, ANudgeSetsTheLevelAtTheNextSoundStepEvenAfterTheTableWent) {
  if (sound == nullptr) GTEST_SKIP() << "no OpenAL device";
  MakeWorld();
  Var("options_volume_nudge")->SetFloat(0.5f);
  Var("script_nudge_force")->SetFloat(1.0f);
  table->settings.gameStarted = 1;
  table->onAction(17, 0);
  EXPECT_EQ(Volume("nudge"), 1.0f) << "not before the sound step";
  sound->Update();
  EXPECT_FLOAT_EQ(Volume("nudge"), 45.0f / 44.0f * 0.5f);

  table->onAction(19, 0);
  table.reset();
  sound->Update();
  // The anchor's velocity after the second nudge: both kicks.
  EXPECT_FLOAT_EQ(Volume("nudge"), std::sqrt(2.0f) * 45.0f / 44.0f * 0.5f);
}

}  // namespace
