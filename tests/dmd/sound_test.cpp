// An animation's sound: which of the display's channels it takes, the
// numbered variant, the hand-over to the main thread and the fade on stop.
// OpenAL Soft on its null driver.
#include <stdlib.h>

#include <set>
#include <thread>

#include "dmd/internal/settings.h"
#include "dmd_test_support.h"
#include "fs/mem_file.h"
#include "sound/sound_manager.h"
#include "sound/sound_source.h"
#include "support/wav_bytes.h"

using namespace zqv;
using namespace zqv::dmdtest;

namespace {

const bool kNullDriver = setenv("ALSOFT_DRIVERS", "null", 0) == 0;

class AnimationSound : public DisplayTest {
 protected:
  void SetUp() override {
    (void)kNullDriver;
    DisplayTest::SetUp();
    kernel->m_manSound = new cManSound();
    MakeDisplay(DMD_MODE_DMD);
    for (const char* name : {"tone", "hit1", "hit2", "hit3"}) {
      const std::string path = std::string("dmdsound/") + name;
      cFileMan_MemData::RegisterCopy(path + ".wav", soundtest::ToneWav(0.5f, 440.0f, 22050, 0.05f));
      effects[name] = kernel->m_manSound->LoadSFX(name, path).get();
    }
  }
  void TearDown() override {
    display.reset();
    XThreadTask::RunList(XThreadTask::MainQueue());
    delete kernel->m_manSound;
    kernel->m_manSound = nullptr;
    for (const char* name : {"tone", "hit1", "hit2", "hit3"}) {
      cFileMan_MemData::Unregister(std::string("dmdsound/") + name + ".wav");
    }
    DisplayTest::TearDown();
  }
  cSoundSource* Source(int32_t index) { return kernel->m_manSound->GetSource(index).get(); }
  // Keeps a source busy with the tone at a volume.
  void Occupy(int32_t index, float volume) {
    Source(index)->Play(kernel->m_manSound->GetSFX("tone"), 1, VECTOR3{0, 0, 0}, true);
    Source(index)->SetVolume(volume);
  }
  void Channels(std::vector<int16_t> channels) { display->Settings().GetSoundChannels() = std::move(channels); }

  std::map<std::string, cSFX*> effects;
};

TEST_F(AnimationSound, ChannelChoiceIdleFirstElseTheQuietest) {
  ASSERT_TRUE(kernel->m_manSound->HasDevice()) << "the null driver";
  cDMDAnimation* a = Add("a");
  struct Case {
    const char* what;
    std::vector<int16_t> channels;
    std::vector<std::pair<int32_t, float>> busy;  // source, volume
    int32_t chosen;
  };
  const Case cases[] = {
      {"the first idle one", {3, 4, 5}, {{3, 0.1f}}, 4},
      {"an unknown index is skipped", {99, 5}, {}, 5},
      {"all busy: the quietest", {3, 4, 5}, {{3, 0.8f}, {4, 0.3f}, {5, 0.5f}}, 4},
      {"ties keep the earlier channel", {3, 4, 5}, {{3, 0.6f}, {4, 0.3f}, {5, 0.3f}}, 4},
      {"none configured", {}, {}, -1},
  };
  for (const Case& c : cases) {
    for (int32_t index : {3, 4, 5}) Source(index)->Stop();
    for (const auto& [index, volume] : c.busy) Occupy(index, volume);
    Channels(c.channels);
    testing::internal::CaptureStdout();
    a->Start();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(a->soundSource, c.chosen) << c.what;
    EXPECT_EQ(out.find("!!!!ERRROR\n") != std::string::npos, c.chosen < 0) << c.what;
  }
}

TEST_F(AnimationSound, NoSourceAtAllPrintsTheErrorAndPlaysSilently) {
  Channels({3});
  delete kernel->m_manSound;
  kernel->m_manSound = nullptr;
  MakeDisplay(DMD_MODE_DMD);
  cDMDAnimation* a = Add("a");
  a->sound = "tone";
  testing::internal::CaptureStdout();
  a->Start();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "!!!!ERRROR\n");
  EXPECT_EQ(a->playing, 1);
}

TEST_F(AnimationSound, NoSoundDeviceIsSoundOffNotAnError) {
  Channels({3});
  delete kernel->m_manSound;
  sSoundDevice missing;
  missing.kind = sSoundDevice::NAMED;
  missing.name = "no such sound device";
  kernel->m_manSound = new cManSound(missing);
  ASSERT_FALSE(kernel->m_manSound->HasDevice());
  MakeDisplay(DMD_MODE_DMD);
  cDMDAnimation* a = Add("a");
  a->sound = "tone";
  testing::internal::CaptureStdout();
  a->Start();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(a->soundSource, -1);
  EXPECT_EQ(a->playing, 1);
}

TEST_F(AnimationSound, PlaysOnTheMainThreadWithItsVariant) {
  Channels({6});
  cDMDAnimation* a = Add("a");
  a->sound = "${which}";
  a->randomSFX = 3;
  kernel->m_variableTable->Get("which")->SetString("hit");

  std::thread script([a] { a->Start(); });
  script.join();
  EXPECT_EQ(a->soundSource, 6);
  EXPECT_EQ(Source(6)->GetStatus(), SOUND_SOURCE_IDLE) << "not before the main thread's pass";
  XThreadTask::RunQueued(true);
  EXPECT_EQ(Source(6)->GetStatus(), SOUND_SOURCE_ACTIVE);

  std::set<cSFX*> played;
  for (int i = 0; i < 40; ++i) {
    a->Start();  // on the main thread: at once
    cSFX* effect = Source(6)->GetEffect().get();
    ASSERT_NE(effect, nullptr);
    played.insert(effect);
    EXPECT_EQ(Source(6)->IsTracking(), 1) << "an effect without a position follows the listener";
  }
  EXPECT_EQ(played, (std::set<cSFX*>{effects["hit1"], effects["hit2"], effects["hit3"]})) << "digits 1 to 3";
}

TEST_F(AnimationSound, PositionedEffectStaysWhereItIs) {
  Channels({7});
  effects["tone"]->hasPosition = true;
  effects["tone"]->position = VECTOR3{1.0f, 2.0f, 3.0f};
  cDMDAnimation* a = Add("a");
  a->sound = "tone";
  a->Start();
  EXPECT_EQ(Source(7)->GetEffect().get(), effects["tone"]);
  EXPECT_EQ(Source(7)->IsTracking(), 0);
}

TEST_F(AnimationSound, StoppedBeforeTheMainThreadPlaysNothing) {
  Channels({8});
  cDMDAnimation* a = Add("a");
  a->sound = "tone";
  std::thread script([a] {
    a->Start();
    a->Stop(false, false);
  });
  script.join();
  XThreadTask::RunQueued(true);
  EXPECT_EQ(Source(8)->GetStatus(), SOUND_SOURCE_IDLE) << "the source was given up";
}

TEST_F(AnimationSound, StopFadesOnlyWhenAsked) {
  Channels({9});
  cDMDAnimation* a = Add("a");
  a->sound = "tone";
  a->Start();
  ASSERT_EQ(Source(9)->GetStatus(), SOUND_SOURCE_ACTIVE);
  a->Stop(false, false);
  EXPECT_EQ(Source(9)->GetFadeMode(), SOUND_FADE_NONE) << "the sound goes on";
  a->Start();
  a->Stop(false, true);
  EXPECT_EQ(Source(9)->GetFadeMode(), SOUND_FADE_OUT);
  EXPECT_EQ(a->soundSource, -1);
}

}  // namespace
