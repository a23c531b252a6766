#include "sound/sound_music.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <string>

#include "sound/sound_manager.h"
#include "sound/sound_source.h"
#include "sound_test_support.h"
#include "support/log_capture.h"

using namespace zqv;
using namespace zqv::soundtest;

namespace {

class MusicTest : public testing::Test {
 protected:
  MusicTest() : sound(LoopbackManager()), music(sound->GetMusic()) {
    files.Add("music/menu/theme.wav", ToneWav(0.5f, 220.0f));
    files.Add("music/game/short.wav", ToneWav(0.05f, 330.0f));
    files.Add("fx/theme.wav", ToneWav(0.2f, 440.0f));
    source = sound->GetSource(sound->GetMusicSourceIndex());
  }
  ALint ALState() const {
    ALint state = 0;
    alGetSourcei(source->GetALSource(), AL_SOURCE_STATE, &state);
    return state;
  }
  float Factor() const { return sound->GetSourceVolumeFactor(sound->GetMusicSourceIndex()); }

  MemoryFiles files;
  std::unique_ptr<cManSound> sound;
  cSoundMusic* music;
  cHandle<cSoundSource> source;
};

TEST_F(MusicTest, PlayPauseResumeStopAcrossStates) {
  EXPECT_EQ(source->IsBusy(), SOUND_SOURCE_ACTIVE);  // reserved at creation
  EXPECT_EQ(music->GetPlayState(), SOUND_STOP);
  EXPECT_EQ(music->Open("", 1), 0);

  music->Play("music/menu/theme", 1);
  EXPECT_TRUE(music->IsActive());
  EXPECT_EQ(music->GetTrackName(), "music/menu/theme");
  EXPECT_EQ(music->GetPlayState(), SOUND_PLAY);
  EXPECT_EQ(ALState(), AL_PLAYING);
  EXPECT_EQ(source->GetEffect().Get(), sound->GetSFX("theme").Get());

  music->Pause();
  EXPECT_EQ(music->GetPlayState(), SOUND_PAUSE);
  EXPECT_EQ(ALState(), AL_PAUSED);
  music->Play("music/menu/theme", 1);  // the open, paused track resumes
  EXPECT_EQ(music->GetPlayState(), SOUND_PLAY);
  EXPECT_EQ(ALState(), AL_PLAYING);
  music->Play("music/menu/theme", 1);  // playing: nothing changes
  EXPECT_EQ(ALState(), AL_PLAYING);
  music->Pause();
  music->Resume();
  EXPECT_EQ(ALState(), AL_PLAYING);
  EXPECT_EQ(music->Open("music/game/short", 0), 0);  // one track at a time

  music->Stop();
  EXPECT_FALSE(music->IsActive());
  EXPECT_EQ(music->GetPlayState(), SOUND_STOP);
  EXPECT_EQ(source->GetStatus(), SOUND_SOURCE_IDLE);
  EXPECT_EQ(source->IsBusy(), SOUND_SOURCE_ACTIVE);  // still reserved
  music->Pause();
  music->Resume();  // closed: nothing happens
  EXPECT_EQ(source->GetStatus(), SOUND_SOURCE_IDLE);
}

TEST_F(MusicTest, OnlyATrackThePlayerLoadedIsUnloadedAtStop) {
  music->Play("music/menu/theme", 1);
  EXPECT_TRUE(music->OwnsTrack());
  music->Stop();
  EXPECT_EQ(sound->GetSFX("theme").Get(), nullptr);

  cHandle<cSFX> loaded = sound->LoadSFX("theme", "fx/theme");
  music->Play("music/menu/theme", 1);  // the loaded effect of that file name
  EXPECT_FALSE(music->OwnsTrack());
  EXPECT_EQ(source->GetEffect().Get(), loaded.Get());
  music->Stop();
  EXPECT_EQ(sound->GetSFX("theme").Get(), loaded.Get());

  // Another track stops (and unloads) the one before.
  music->Play("music/game/short", 1);
  music->Play("music/menu/theme", 1);
  EXPECT_EQ(sound->GetSFX("short").Get(), nullptr);
  EXPECT_EQ(music->GetTrackName(), "music/menu/theme");
}

TEST_F(MusicTest, VolumeAndLevel) {
  const struct {
    float in;
    float stored;
  } volumes[] = {{0.005f, 0.0f}, {3.0f, 1.0f}, {0.4f, 0.4f}, {-1.0f, 0.0f}};
  for (const auto& v : volumes) {
    music->SetVolume(v.in);
    EXPECT_EQ(music->GetVolume(), v.stored) << v.in;
  }
  // The level is the factor that stays after a track starts.
  music->SetVolume(0.4f);
  music->Play("music/menu/theme", 1);
  EXPECT_EQ(Factor(), 1.0f);
  music->SetVolume(0.6f);
  EXPECT_FLOAT_EQ(Factor(), 0.6f);
  music->SetLevel(1.5f);
  EXPECT_EQ(music->GetLevel(), 1.0f);
  EXPECT_EQ(Factor(), 1.0f);
  music->SetLevel(0.3f);
  EXPECT_FLOAT_EQ(Factor(), 0.3f);
}

TEST_F(MusicTest, EndedTrackStaysOpenUntilStopped) {
  music->Play("music/game/short", 0);
  for (int i = 0; i < 10; ++i) {
    Render(*sound, 735);
    sound->Update();
  }
  EXPECT_TRUE(music->IsActive());
  EXPECT_EQ(music->GetPlayState(), SOUND_STOP);
  music->Play("music/game/short", 0);  // resumes a source that holds nothing
  EXPECT_NE(ALState(), AL_PLAYING);
  music->Stop();
  music->Play("music/game/short", 0);
  EXPECT_EQ(ALState(), AL_PLAYING);
}

TEST_F(MusicTest, TrackPathsLongerThanTheBufferAreRefused) {
  const std::string longest(cSoundMusic::kMaxTrackName, 'x');
  LogCapture log(LOG_INFO);
  EXPECT_EQ(music->Open(longest + "x", 1), 0);
  EXPECT_NE(log.Take().find("cSoundMusic]Track name too long (2550 characters)"), std::string::npos);
  EXPECT_TRUE(music->GetTrackName().empty());
  EXPECT_EQ(music->Open(longest, 1), 0);  // fits, but there is no such file
  EXPECT_EQ(music->GetTrackName(), longest);
}

}  // namespace
