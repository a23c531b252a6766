// The table's sound jobs on the null driver: what the ball sound job marks
// and notes, the spoken name on source 15, the rolling loop held on source
// 3 and the coin on source 5.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>

#include "sound/sound_effect.h"
#include "sound/sound_source.h"
#include "support/log_capture.h"
#include "table/internal/sound_jobs.h"
#include "table_test_support.h"

using namespace zqv;
using namespace zqv::tabletest;

namespace {

class TableSoundJobs : public TableFixture {
 protected:
  void SetUp() override {
    sound = MakeSound();
    if (sound == nullptr) GTEST_SKIP() << "OpenAL opened no device";
  }
  void Load(const std::string& name, const std::string& file, const std::string& bytes = SilentWav()) {
    AddFile(file + ".wav", bytes);
    ASSERT_NE(sound->LoadSFX(name, file).Get(), nullptr) << name;
  }
  // The voice clips of the table "demo" and the word "retro", and the loop.
  void VoiceFiles() {
    AddFile("sound/menu/male/demo.wav", SilentWav());
    AddFile("sound/menu/male/retro.wav", SilentWav());
    Load("ballrolling", "sound/rolling");
  }
  cSFX* Effect(const std::string& name) { return sound->GetSFX(name).Get(); }

  cManSound* sound = nullptr;
};

TEST_F(TableSoundJobs, BallSoundsNoteWhatTheTableAddedAndMarkTheBallHits) {
  Load("menu_click", "sound/menu_click");  // loaded before the table
  AddFile("sound/t/light.wav", soundtest::SilenceWavString(4000, 8000));
  AddFile("sound/t/bell.wav", SilentWav());
  AddFile("sound/ball_hit02.wav", SilentWav());
  AddFile("sound/ball_hit03.wav", SilentWav());
  AddFile("script/t/t_sound.xml",
          "<sounds><path dir=\"sound/t/\"/><sound id=\"hitball_light\" file=\"light\"/>"
          "<sound id=\"bell\" file=\"bell\"/><path/></sounds>");
  table->tableId = table->filePrefix = "t";

  table->loadBallSounds("script/t/");

  EXPECT_EQ(table->content.tableSounds,
            (std::set<std::string>{"bell", "hitball_hard", "hitball_light", "hitball_medium"}));
  ASSERT_NE(Effect("hitball_light"), nullptr);
  EXPECT_NEAR(Effect("hitball_light")->GetDuration(), 0.5f, 1e-3f) << "the table's own definition stays";
  for (const char* hit : {"hitball_light", "hitball_medium", "hitball_hard"}) {
    ASSERT_NE(Effect(hit), nullptr) << hit;
    EXPECT_EQ(Effect(hit)->GetTag(), "mechanical") << hit;
    EXPECT_EQ(Effect(hit)->channel, 5) << hit;
  }
  const int32_t effects = sound->GetEffectSourceCount();
  for (int32_t i = 0; i < effects; ++i) EXPECT_EQ(sound->GetSourceVolumeFactor(i), 0.0f) << i;
  EXPECT_EQ(sound->GetSourceVolumeFactor(effects), 1.0f) << "the last effect source is left alone";

  // The voice waits for the sound step.
  VoiceFiles();
  table->tableId = "demo";
  EXPECT_EQ(sound->GetSource(15)->GetEffect().Get(), nullptr);
  sound->Update();
  EXPECT_EQ(sound->GetSource(15)->GetEffect().Get(), Effect("sound/menu/male/demo"));
}

TEST_F(TableSoundJobs, AVariantTableSaysItsNameThenTheWordAndHoldsTheRollingLoop) {
  VoiceFiles();
  Var("options_volume_tablename")->SetFloat(0.25f);
  for (const char* id : {"demoretro", "demo"}) {
    SCOPED_TRACE(id);
    table->tableId = id;
    table->speakTableName();
    cHandle<cSoundSource> voice = sound->GetSource(15);
    ASSERT_NE(Effect("sound/menu/male/demo"), nullptr);
    EXPECT_EQ(voice->GetEffect().Get(), Effect("sound/menu/male/demo"));
    EXPECT_EQ(voice->GetPlayState(), SOUND_PLAY);
    EXPECT_FLOAT_EQ(Effect("sound/menu/male/demo")->GetVolume(), 0.25f);
    EXPECT_EQ(voice->GetQueueLength(), std::string(id) == "demoretro" ? 1u : 0u);
    voice->ClearQueue();
    voice->Stop();
  }
  ASSERT_NE(Effect("sound/menu/male/retro"), nullptr);
  EXPECT_FLOAT_EQ(Effect("sound/menu/male/retro")->GetVolume(), 0.25f);

  cHandle<cSoundSource> rolling = sound->GetSource(3);
  EXPECT_EQ(rolling->GetEffect().Get(), Effect("ballrolling"));
  EXPECT_EQ(rolling->GetVolume(), 0.0f);
  EXPECT_EQ(rolling->IsBusy(), SOUND_SOURCE_ACTIVE) << "reserved";
}

TEST_F(TableSoundJobs, TheNameVolumeIsClampedAndNotANumberIsSilence) {
  VoiceFiles();
  table->tableId = "demo";
  const struct {
    float set;
    float heard;
  } cases[] = {
      {1.5f, 1.0f}, {0.4f, 0.4f}, {0.0f, 0.0f}, {-2.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    Var("options_volume_tablename")->SetFloat(c.set);
    table->speakTableName();
    EXPECT_FLOAT_EQ(Effect("sound/menu/male/demo")->GetVolume(), c.heard);
  }
}

// Runs in a process of its own with "sources = 4": sources 0 to 3 only.
TEST_F(TableSoundJobs, WithoutSourceFifteenTheVoiceIsSkipped) {
  if (getenv("ALSOFT_CONF") == nullptr) GTEST_SKIP() << "needs ALSOFT_CONF (its own CTest entry)";
  ASSERT_EQ(sound->GetMusicSourceIndex(), 3);
  VoiceFiles();
  table->tableId = "demoretro";
  LogCapture log(LOG_INFO);
  table->speakTableName();
  EXPECT_NE(log.Take().find("Unknow source(15)"), std::string::npos);
  EXPECT_EQ(sound->FindSourcePlaying(sound->GetSFX("sound/menu/male/demo")).Get(), nullptr);
  EXPECT_EQ(sound->GetSFX("sound/menu/male/retro").Get(), nullptr) << "the word is not even loaded";
  EXPECT_EQ(sound->GetSource(3)->GetEffect().Get(), Effect("ballrolling"));
}

TEST_F(TableSoundJobs, TheCoinPlaysOnSourceFiveAtFullVolume) {
  cHandle<cSoundSource> source = sound->GetSource(5);
  source->SetVolume(0.3f);
  cTableSoundJobs::playCoinSound();
  EXPECT_EQ(source->GetVolume(), 1.0f) << "also without the effect";
  EXPECT_EQ(source->GetEffect().Get(), nullptr);

  Load("coin", "sound/coin");
  cTableSoundJobs::playCoinSound();
  EXPECT_EQ(source->GetEffect().Get(), Effect("coin"));
  EXPECT_EQ(source->GetPlayState(), SOUND_PLAY);
  EXPECT_EQ(source->GetVolume(), 1.0f);
}

}  // namespace
