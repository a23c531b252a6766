#include <AL/al.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "sound/sound_manager.h"
#include "sound/sound_source.h"
#include "sound_test_support.h"

using namespace zqv;
using namespace zqv::soundtest;

namespace {

struct Vec {
  float x, y, z;
};

Vec SourcePosition(const cHandle<cSoundSource>& source) {
  ALfloat v[3] = {};
  alGetSourcefv(source->GetALSource(), AL_POSITION, v);
  return {v[0], v[1], v[2]};
}

void ExpectNear(const Vec& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-6f);
  EXPECT_NEAR(v.y, y, 1e-6f);
  EXPECT_NEAR(v.z, z, 1e-6f);
}

class ListenerTest : public testing::Test {
 protected:
  ListenerTest() : sound(LoopbackManager()) {
    files.Add("fx/tone.wav", ToneWav(1.0f, 440.0f, 22050, 0.5f));
    tone = sound->LoadSFX("tone", "fx/tone");
    tone->distance = 100.0f;  // what the definitions give by default
    tone->rolloff = 2.0f;
  }
  Vec Listener(ALenum what) const {
    ALfloat v[3] = {};
    alGetListenerfv(what, v);
    return {v[0], v[1], v[2]};
  }
  void ExpectOrientation(float x, float y, float z) const {
    ALfloat v[6] = {};
    alGetListenerfv(AL_ORIENTATION, v);
    EXPECT_NEAR(v[0], x, 1e-6f);
    EXPECT_NEAR(v[1], y, 1e-6f);
    EXPECT_NEAR(v[2], z, 1e-6f);
    EXPECT_EQ(v[3], 0.0f);
    EXPECT_EQ(v[4], 1.0f);
    EXPECT_EQ(v[5], 0.0f);
  }

  MemoryFiles files;
  std::unique_ptr<cManSound> sound;
  cHandle<cSFX> tone;
};

TEST_F(ListenerTest, FlatSoundKeepsTheListenerAtTheOrigin) {
  EXPECT_FALSE(sound->IsPositional());
  ALint model = 0;
  cHandle<cSoundSource> playing = sound->GetSource(2);
  playing->Play(tone, 1, VECTOR3{4, 5, 6}, true);
  sound->SetListener(VECTOR3{3, 4, 5}, VECTOR3{7, 7, 7});
  ExpectNear(Listener(AL_POSITION), 0, 0, 0);
  ExpectOrientation(0, 0, -1);
  ExpectNear(SourcePosition(playing), 0, 0, -0.01f);
  ExpectNear(SourcePosition(sound->GetSource(sound->GetMusicSourceIndex())), 0, 0, -0.01f);

  sound->SetDistanceModel(true);
  model = alGetInteger(AL_DISTANCE_MODEL);
  EXPECT_EQ(model, AL_EXPONENT_DISTANCE);
  sound->SetListener(VECTOR3{3, 4, 5}, VECTOR3{3, 4, 6});
  ExpectNear(Listener(AL_POSITION), 3, 4, 5);
  ExpectOrientation(0, 0, -1);
  // Switched off: at the origin at once, moving by minus the last position.
  sound->SetDistanceModel(false);
  EXPECT_EQ(alGetInteger(AL_DISTANCE_MODEL), AL_NONE);
  ExpectNear(Listener(AL_POSITION), 0, 0, 0);
  ExpectNear(Listener(AL_VELOCITY), -3, -4, -5);
  ExpectNear(SourcePosition(playing), 0, 0, -0.01f);
}

TEST_F(ListenerTest, TrackedSourcesFollowTheListenerAndOthersStay) {
  sound->SetDistanceModel(true);
  cHandle<cSoundSource> tracked = sound->GetSource(0);
  cHandle<cSoundSource> placed = sound->GetSource(1);
  cHandle<cSoundSource> idle = sound->GetSource(3);
  tracked->Play(tone, 1, VECTOR3{0, 0, 0}, true);
  tracked->EnableTracking();  // after the play, which clears it
  placed->Play(tone, 1, VECTOR3{8, 0, 0}, true);
  idle->SetPosition(VECTOR3{-5, 0, 0}, VECTOR3{0, 0, 0});
  idle->EnableTracking();

  sound->SetListener(VECTOR3{1, 2, 3}, VECTOR3{1, 2, 13});
  ExpectNear(Listener(AL_POSITION), 1, 2, 3);
  ExpectOrientation(0, 0, -1);                       // facing from the target back to the listener
  ExpectNear(SourcePosition(tracked), 1, 2, 2.99f);  // 0.01 behind, away from the target
  ExpectNear(SourcePosition(placed), 8, 0, 0);
  ExpectNear(SourcePosition(idle), -5, 0, 0);  // idle: not moved

  sound->SetListener(VECTOR3{2, 2, 2}, VECTOR3{2, 2, 2});
  ExpectOrientation(0, 0, 0);  // nothing to face: left as it is
  ExpectNear(Listener(AL_VELOCITY), 1, 0, -1);
}

TEST_F(ListenerTest, PlayGivesTheEffectsAttenuation) {
  tone->distance = 25.0f;
  tone->rolloff = 3.0f;
  cHandle<cSoundSource> source = sound->GetSource(0);
  source->Play(tone, 0, VECTOR3{0, 0, 0}, true);
  ALfloat reference = 0.0f, rolloff = 0.0f, maximum = 0.0f;
  alGetSourcef(source->GetALSource(), AL_REFERENCE_DISTANCE, &reference);
  alGetSourcef(source->GetALSource(), AL_ROLLOFF_FACTOR, &rolloff);
  alGetSourcef(source->GetALSource(), AL_MAX_DISTANCE, &maximum);
  EXPECT_EQ(reference, 25.0f);
  EXPECT_EQ(rolloff, 3.0f);
  EXPECT_FLOAT_EQ(maximum, 0.01f);
}

// An effect with its own position to one side: heard louder on that side
// with positional sound, the same in both channels without it.
TEST_F(ListenerTest, PlacedEffectIsPannedOnlyWithPositionalSound) {
  tone->hasPosition = true;
  tone->position = VECTOR3{20.0f, 0.0f, 0.0f};
  const auto channels = [&](bool positional) {
    sound->SetDistanceModel(positional);
    sound->SetListener(VECTOR3{0, 0, 0}, VECTOR3{0, 0, 1});
    cHandle<cSoundSource> source = sound->GetSource(0);
    source->Play(tone, 1, VECTOR3{0, 0, 0}, true);
    Render(*sound, 4096);  // let the panning settle
    const std::vector<float> out = Render(*sound, 8192);
    source->Stop();
    return std::pair<double, double>(Rms(out, 0), Rms(out, 1));
  };
  const auto [left, right] = channels(true);
  EXPECT_GT(right, 0.01);
  EXPECT_GT(right, left * 1.5);
  const auto [flatLeft, flatRight] = channels(false);
  EXPECT_GT(flatLeft, 0.01);
  EXPECT_NEAR(flatLeft, flatRight, flatLeft * 1e-3);
}

}  // namespace
