#include "sound/sound_source.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/sound_manager.h"
#include "sound_test_support.h"
#include "support/log_capture.h"

using namespace zqv;
using namespace zqv::soundtest;

namespace {

const VECTOR3 kOrigin{0.0f, 0.0f, 0.0f};

// A loopback manager (time moves only as it renders) with a few effects.
class SourceTest : public testing::Test {
 protected:
  SourceTest() : sound(LoopbackManager()) {
    files.Add("fx/short.wav", ToneWav(0.05f));
    files.Add("fx/long.wav", ToneWav(0.5f, 300.0f));
    files.Add("fx/third.wav", ToneWav(0.05f, 600.0f));
    shortFx = sound->LoadSFX("short", "fx/short");
    longFx = sound->LoadSFX("long", "fx/long");
    thirdFx = sound->LoadSFX("third", "fx/third");
    source = sound->GetSource(0);
  }

  // Mixes some time, then runs the sound step.
  void Advance(float seconds) {
    Render(*sound, static_cast<int32_t>(seconds * 44100.0f));
    sound->Update();
  }
  ALint ALState() const {
    ALint state = 0;
    alGetSourcei(source->GetALSource(), AL_SOURCE_STATE, &state);
    return state;
  }
  ALint ALBuffer() const {
    ALint buffer = -1;
    alGetSourcei(source->GetALSource(), AL_BUFFER, &buffer);
    return buffer;
  }
  float ALGain() const {
    ALfloat gain = -1.0f;
    alGetSourcef(source->GetALSource(), AL_GAIN, &gain);
    return gain;
  }

  MemoryFiles files;
  std::unique_ptr<cManSound> sound;
  cHandle<cSFX> shortFx;
  cHandle<cSFX> longFx;
  cHandle<cSFX> thirdFx;
  cHandle<cSoundSource> source;
};

TEST_F(SourceTest, HigherPriorityKeepsTheSource) {
  const struct {
    int32_t playing;
    int32_t incoming;
    bool replaced;
  } cases[] = {{5, 2, false}, {5, 5, true}, {5, 7, true}, {0, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.playing) + " then " + std::to_string(c.incoming));
    longFx->priority = c.playing;
    shortFx->priority = c.incoming;
    source->Play(longFx, 1, kOrigin, true);
    source->Play(shortFx, 0, kOrigin, true);
    EXPECT_EQ(source->GetEffect().Get(), c.replaced ? shortFx.Get() : longFx.Get());
    EXPECT_EQ(static_cast<uint32_t>(ALBuffer()), c.replaced ? shortFx->GetBuffer() : longFx->GetBuffer());
    EXPECT_EQ(ALState(), AL_PLAYING);
    source->Stop();
  }
  // An unloaded effect holds nothing back.
  longFx->priority = 9;
  source->Play(longFx, 1, kOrigin, true);
  sound->UnloadSFX(thirdFx);  // another effect: the source keeps playing
  EXPECT_EQ(source->GetEffect().Get(), longFx.Get());
  cHandle<cSFX> kept = longFx;
  sound->GetSource(1)->Play(shortFx, 0, kOrigin, false);
  EXPECT_TRUE(sound->StopSFX("long"));
  source->Play(shortFx, 0, kOrigin, true);
  EXPECT_EQ(source->GetEffect().Get(), shortFx.Get());
}

TEST_F(SourceTest, PlayingOverAQueueConsumesItsFirstRecord) {
  source->Play(longFx, 1, kOrigin, true);
  source->Queue(thirdFx, 0);
  source->Queue(thirdFx, 1);
  source->Play(shortFx, 0, kOrigin, true);
  EXPECT_EQ(source->GetQueueLength(), 1u);
  EXPECT_EQ(source->GetEffect().Get(), shortFx.Get());
  // The queued effect was started and at once replaced: the new one sounds.
  EXPECT_EQ(static_cast<uint32_t>(ALBuffer()), shortFx->GetBuffer());
  EXPECT_EQ(ALState(), AL_PLAYING);
  EXPECT_EQ(source->GetPlayState(), SOUND_PLAY);
}

TEST_F(SourceTest, QueuedEffectsPlayOneAfterAnotherAsEachEnds) {
  source->Play(shortFx, 0, kOrigin, true);
  source->Queue(cHandle<cSFX>(), 0);  // dropped without playing anything
  files.Add("fx/gone.wav", ToneWav(0.05f));
  source->Queue(sound->LoadSFX("gone", "fx/gone"), 0);
  EXPECT_TRUE(sound->StopSFX("gone"));  // its record now holds an empty handle too
  source->Queue(thirdFx, 0);
  source->Queue(longFx, 0);
  std::vector<const cSFX*> heard;
  for (int step = 0; step < 60 && source->GetStatus() == SOUND_SOURCE_ACTIVE; ++step) {
    const cSFX* now = source->GetEffect().Get();
    if (heard.empty() || heard.back() != now) heard.push_back(now);
    Advance(1.0f / 60.0f);
  }
  EXPECT_EQ(heard, (std::vector<const cSFX*>{shortFx.Get(), thirdFx.Get(), longFx.Get()}));
  EXPECT_EQ(source->GetStatus(), SOUND_SOURCE_IDLE);
  EXPECT_EQ(source->IsBusy(), SOUND_SOURCE_IDLE);
  EXPECT_EQ(ALBuffer(), 0);
}

TEST_F(SourceTest, LoopingEffectEndsOnlyWhenStopped) {
  source->Play(shortFx, 1, kOrigin, true);
  source->Queue(thirdFx, 0);
  for (int step = 0; step < 30; ++step) Advance(1.0f / 60.0f);
  EXPECT_EQ(source->GetEffect().Get(), shortFx.Get());
  EXPECT_EQ(ALState(), AL_PLAYING);
  source->Stop();
  EXPECT_EQ(source->GetEffect().Get(), thirdFx.Get());
  EXPECT_EQ(source->GetQueueLength(), 0u);
}

TEST_F(SourceTest, BoundWithoutStartWaitsForPlayState) {
  source->Play(longFx, 0, kOrigin, false);
  EXPECT_EQ(source->GetStatus(), SOUND_SOURCE_ACTIVE);
  EXPECT_EQ(source->GetPlayState(), SOUND_STOP);
  EXPECT_NE(ALState(), AL_PLAYING);
  source->SetPlayState(SOUND_PLAY);
  EXPECT_EQ(ALState(), AL_PLAYING);
  source->SetPlayState(SOUND_PAUSE);
  EXPECT_EQ(ALState(), AL_PAUSED);
  source->Stop();
  source->SetPlayState(SOUND_PLAY);  // idle: nothing changes
  EXPECT_EQ(source->GetPlayState(), SOUND_STOP);
}

TEST_F(SourceTest, OwnVolumeAndPitchAreClampedAndMultiplied) {
  const struct {
    float in;
    float volume;
  } volumes[] = {{1.7f, 1.0f}, {-0.3f, 0.0f}, {0.4f, 0.4f}};
  for (const auto& v : volumes) {
    source->SetVolume(v.in);
    EXPECT_EQ(source->GetVolume(), v.volume);
  }
  const struct {
    float in;
    float pitch;
  } pitches[] = {{3.0f, 2.0f}, {0.0f, 0.01f}, {0.5f, 0.5f}};
  for (const auto& p : pitches) {
    source->SetPitch(p.in);
    EXPECT_EQ(source->GetPitch(), p.pitch);
  }
  // Gain: channel factor x own volume x the effect's volume; every play
  // resets the own volume and pitch to 1.
  longFx->SetVolume(0.5f);
  source->Play(longFx, 1, kOrigin, true);
  EXPECT_EQ(source->GetVolume(), 1.0f);
  EXPECT_EQ(source->GetPitch(), 1.0f);
  source->SetVolume(0.8f);
  sound->SetSourceVolume(0, 0.5f);
  EXPECT_FLOAT_EQ(ALGain(), 0.5f * 0.8f * 0.5f);
  longFx->SetVolume(1.0f);
  Advance(1.0f / 60.0f);  // the step re-applies the gain
  EXPECT_FLOAT_EQ(ALGain(), 0.5f * 0.8f);
}

TEST_F(SourceTest, FadesStepByATenthOfTheirSpeed) {
  source->Play(longFx, 1, kOrigin, true);
  source->Fade(SOUND_FADE_OUT, 1.0f);
  float level = 1.0f;
  int steps = 0;
  while (source->GetStatus() == SOUND_SOURCE_ACTIVE && steps < 20) {
    Advance(1.0f / 60.0f);
    ++steps;
    if (source->GetStatus() != SOUND_SOURCE_ACTIVE) break;
    EXPECT_NEAR(source->GetFadeLevel(), level - 0.1f, 1e-5f) << steps;
    EXPECT_NEAR(source->GetVolume(), source->GetFadeLevel(), 1e-5f);
    level = source->GetFadeLevel();
  }
  EXPECT_GE(steps, 10);
  EXPECT_LE(steps, 11);
  EXPECT_EQ(source->GetStatus(), SOUND_SOURCE_IDLE);
  EXPECT_EQ(source->GetVolume(), 1.0f);  // a finished fade-out leaves 1.0

  source->Play(longFx, 1, kOrigin, true);
  source->SetVolume(0.5f);
  source->Fade(SOUND_FADE_IN, 0.5f);  // 0.2 a step up to the volume at its start
  Advance(1.0f / 60.0f);
  EXPECT_NEAR(source->GetVolume(), 0.5f * 0.2f, 1e-5f);
  for (int i = 0; i < 5; ++i) Advance(1.0f / 60.0f);
  EXPECT_EQ(source->GetFadeMode(), SOUND_FADE_NONE);

  sound->GetSource(5)->Fade(SOUND_FADE_OUT, 1.0f);  // idle: nothing
  EXPECT_EQ(sound->GetSource(5)->GetFadeMode(), SOUND_FADE_NONE);
}

TEST_F(SourceTest, FlatSoundPutsEverySourceJustInFront) {
  ASSERT_FALSE(sound->IsPositional());
  source->SetPosition(VECTOR3{5.0f, -3.0f, 2.0f}, VECTOR3{1.0f, 1.0f, 1.0f});
  ALfloat where[3] = {};
  ALfloat speed[3] = {};
  alGetSourcefv(source->GetALSource(), AL_POSITION, where);
  alGetSourcefv(source->GetALSource(), AL_VELOCITY, speed);
  EXPECT_EQ(where[0], 0.0f);
  EXPECT_EQ(where[1], 0.0f);
  EXPECT_EQ(where[2], -0.01f);
  EXPECT_EQ(speed[0] + speed[1] + speed[2], 0.0f);
}

TEST_F(SourceTest, PlayPositionIsAFractionOfTheEffect) {
  source->Play(longFx, 1, kOrigin, true);
  const struct {
    float in;
    float seconds;
  } cases[] = {{0.5f, 0.25f}, {1.0f, 0.0f}, {-0.2f, 0.0f}, {0.2f, 0.1f}};
  for (const auto& c : cases) {
    source->SetPlayPosition(c.in);
    ALfloat seconds = -1.0f;
    alGetSourcef(source->GetALSource(), AL_SEC_OFFSET, &seconds);
    EXPECT_NEAR(seconds, c.seconds, 1e-3f) << c.in;
    EXPECT_NEAR(source->GetPlayPosition(), c.seconds / 0.5f, 2e-3f) << c.in;
  }
}

TEST_F(SourceTest, ReservedSourceStaysBusyAfterItsSoundEnds) {
  cHandle<cSoundSource> reserved = sound->GetSource(0);
  reserved->SetAccess(SOUND_ACCESS_PRIVATE);
  reserved->Play(shortFx, 0, kOrigin, true);
  for (int step = 0; step < 10; ++step) Advance(1.0f / 60.0f);
  EXPECT_EQ(reserved->GetStatus(), SOUND_SOURCE_IDLE);
  EXPECT_EQ(reserved->IsBusy(), SOUND_SOURCE_ACTIVE);
  EXPECT_NE(sound->GetFreeSource()->GetIndex(), 0);
  reserved->SetAccess(0);  // any other mode keeps a reserved source busy
  EXPECT_EQ(reserved->IsBusy(), SOUND_SOURCE_ACTIVE);
}

}  // namespace
