#include "sound/sound_manager.h"

#include <AL/al.h>
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/random.h"
#include "kernel/thread_task.h"
#include "sound/sound_music.h"
#include "sound/sound_source.h"
#include "sound_test_support.h"
#include "support/log_capture.h"

using namespace zqv;
using namespace zqv::soundtest;

namespace {

// Defines effects the way a definitions file does, without a pool, from the
// start settings (an earlier test may have left a path).
void Define(cManSound& sound, const std::string& xml) {
  tinyxml2::XMLDocument document;
  const std::string text = "<sounds>" + kSoundSettingsReset + xml + "</sounds>";
  ASSERT_EQ(document.Parse(text.c_str()), tinyxml2::XML_SUCCESS) << text;
  for (const tinyxml2::XMLElement* element = document.RootElement()->FirstChildElement(); element != nullptr;
       element = element->NextSiblingElement()) {
    EXPECT_TRUE(sound.ParseSoundXml(element, nullptr));
  }
}

TEST(SoundManager, NullDeviceGivesThirtyTwoSourcesWithTheLastForMusic) {
  LogCapture log(LOG_INFO);
  auto sound = NullManager();
  ASSERT_TRUE(sound->HasDevice());
  EXPECT_EQ(sound->GetMusicSourceIndex(), 31);  // 255 mono sources, capped
  EXPECT_EQ(sound->GetEffectSourceCount(), 30);
  for (int32_t i = 0; i <= 31; ++i) ASSERT_NE(sound->GetSource(i).Get(), nullptr) << i;
  EXPECT_EQ(sound->GetSource(31)->IsBusy(), SOUND_SOURCE_ACTIVE);  // reserved by the music player
  EXPECT_EQ(sound->GetSource(30)->IsBusy(), SOUND_SOURCE_IDLE);
  EXPECT_EQ(sound->GetSource(32).Get(), nullptr);
  EXPECT_EQ(sound->GetSource(-1).Get(), nullptr);
  ASSERT_NE(sound->GetMusic(), nullptr);
  const std::string text = log.Take();
  EXPECT_NE(text.find("[  FATAL]"), std::string::npos);
  EXPECT_NE(text.find("cManSound]Max Sound Source : 31\n"), std::string::npos) << text;
  EXPECT_NE(text.find("cManSound]Unknow source(32)"), std::string::npos) << text;
  EXPECT_NE(text.find("cManSound]Unknow source(-1)"), std::string::npos) << text;
}

// Runs in a process of its own, with a configuration of "sources = 11" (10
// mono sources): indices 0 to 10.
TEST(SoundDriver, ConfiguredSourceCountSetsTheTable) {
  const char* config = getenv("ALSOFT_CONF");
  if (config == nullptr) GTEST_SKIP() << "needs ALSOFT_CONF (its own CTest entry)";
  std::ifstream in(config);
  std::stringstream text;
  text << in.rdbuf();
  const size_t at = text.str().find("sources = ");
  ASSERT_NE(at, std::string::npos) << text.str();
  const int32_t sources = std::stoi(text.str().substr(at + 10));
  auto sound = NullManager();
  EXPECT_EQ(sound->GetMusicSourceIndex(), sources - 1);
  EXPECT_NE(sound->GetSource(sources - 1).Get(), nullptr);
  EXPECT_EQ(sound->GetSource(sources).Get(), nullptr);
}

TEST(SoundManager, LookupsAndLoadsByName) {
  auto sound = NullManager();
  MemoryFiles files;
  files.Add("fx/one.wav", ToneWav(0.1f));
  LogCapture log(LOG_INFO);
  EXPECT_EQ(sound->GetSFX("one").Get(), nullptr);  // nothing logged
  cHandle<cSFX> one = sound->LoadSFX("one", "fx/one");
  ASSERT_NE(one.Get(), nullptr);
  EXPECT_EQ(sound->GetSFX("one").Get(), one.Get());
  // A loaded name is returned without reading anything, whatever the path.
  EXPECT_EQ(sound->LoadSFX("one", "fx/not_there").Get(), one.Get());
  EXPECT_EQ(sound->LoadSFX("two", "fx/not_there").Get(), nullptr);
  const std::string text = log.Take();
  EXPECT_EQ(LogCapture::Count(text, "\n"), 1u) << text;
  EXPECT_NE(text.find("[  ERROR]"), std::string::npos) << text;
  EXPECT_NE(text.find("cManSound]Load failed [fx/not_there]"), std::string::npos) << text;
}

// Seeds whose first two draws fall on the same variant.
int64_t SeedRepeating(int32_t count, int32_t remainder) {
  for (uint32_t seed = 1; seed < 100000; ++seed) {
    SetRandomSeed(seed);
    const int32_t a = NextRandom() % count;
    const int32_t b = NextRandom() % count;
    if (a == remainder && b == remainder) return seed;
  }
  return -1;
}

TEST(SoundManager, RepeatedVariantPickMovesOn) {
  auto sound = NullManager();
  MemoryFiles files;
  for (const char* name : {"fx/hit01.wav", "fx/hit02.wav", "fx/hit03.wav", "fx/pair01.wav", "fx/pair02.wav"}) {
    files.Add(name, ToneWav(0.05f));
  }
  Define(*sound, "<sound id='hit' file='fx/hit' sequenceNum='3'/>");
  Define(*sound, "<sound id='pair' file='fx/pair' sequenceNum='2'/>");
  const struct {
    const char* name;
    int32_t count;
    int32_t first;
    int32_t repeated;
  } cases[] = {
      {"hit", 3, 1, 3}, {"hit", 3, 2, 1}, {"hit", 3, 3, 2}, {"pair", 2, 1, 2}, {"pair", 2, 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.first));
    const int64_t seed = SeedRepeating(c.count, c.first - 1);
    ASSERT_GE(seed, 0);
    // A fresh rule: "last" starts at -1.
    Define(*sound, "<sound id='" + std::string(c.name) + "' file='fx/" + c.name + "' sequenceNum='" +
                       std::to_string(c.count) + "'/>");
    SetRandomSeed(static_cast<uint32_t>(seed));
    const cSFX* first = sound->GetSFX(c.name).Get();
    const cSFX* second = sound->GetSFX(c.name).Get();
    EXPECT_EQ(first, sound->GetSFX(std::string(c.name) + "0" + std::to_string(c.first)).Get());
    EXPECT_EQ(second, sound->GetSFX(std::string(c.name) + "0" + std::to_string(c.repeated)).Get());
  }
}

TEST(SoundManager, UnloadingAVariantRemovesItsRule) {
  auto sound = NullManager();
  MemoryFiles files;
  for (const char* name : {"fx/hit01.wav", "fx/hit02.wav", "fx/hit.wav"}) files.Add(name, ToneWav(0.05f));
  Define(*sound, "<sound id='hit' file='fx/hit' sequenceNum='2'/>");
  EXPECT_NE(sound->GetSFX("hit").Get(), nullptr);
  cHandle<cSFX> second = sound->GetSFX("hit02");
  EXPECT_TRUE(sound->UnloadSFX(second));
  EXPECT_EQ(second.Get(), nullptr);  // every handle of it is empty now
  EXPECT_FALSE(sound->UnloadSFX(second));
  // No rule any more: "hit" means the effect named exactly so.
  EXPECT_EQ(sound->GetSFX("hit").Get(), nullptr);
  cHandle<cSFX> plain = sound->LoadSFX("hit", "fx/hit");
  EXPECT_EQ(sound->GetSFX("hit").Get(), plain.Get());
  EXPECT_NE(sound->GetSFX("hit01").Get(), nullptr);
}

TEST(SoundManager, UnloadStopsEverySourceThatHoldsTheEffect) {
  auto sound = NullManager();
  MemoryFiles files;
  files.Add("fx/loop.wav", ToneWav(0.2f));
  files.Add("fx/other.wav", ToneWav(0.2f));
  cHandle<cSFX> loop = sound->LoadSFX("loop", "fx/loop");
  cHandle<cSFX> other = sound->LoadSFX("other", "fx/other");
  sound->GetSource(0)->Play(loop, 1, VECTOR3{0, 0, 0}, true);
  sound->GetSource(0)->Queue(loop, 1);  // starts when the first one stops
  sound->GetSource(1)->Play(loop, 1, VECTOR3{0, 0, 0}, true);
  sound->GetSource(2)->Play(other, 1, VECTOR3{0, 0, 0}, true);
  EXPECT_TRUE(sound->StopSFX("loop"));
  EXPECT_EQ(loop.Get(), nullptr);
  EXPECT_EQ(sound->GetSource(0)->GetStatus(), SOUND_SOURCE_IDLE);
  EXPECT_EQ(sound->GetSource(1)->GetStatus(), SOUND_SOURCE_IDLE);
  EXPECT_EQ(sound->GetSource(2)->GetStatus(), SOUND_SOURCE_ACTIVE);
  EXPECT_FALSE(sound->StopSFX("loop"));

  sound->GetSource(3)->Play(other, 1, VECTOR3{0, 0, 0}, true);
  sound->UnloadAll();
  EXPECT_EQ(other.Get(), nullptr);
  for (int32_t i = 0; i <= sound->GetMusicSourceIndex(); ++i) {
    EXPECT_EQ(sound->GetSource(i)->GetStatus(), SOUND_SOURCE_IDLE) << i;
  }
  EXPECT_EQ(sound->GetSFX("other").Get(), nullptr);
}

TEST(SoundManager, FreeSourcesAreNeitherPlayingNorReserved) {
  auto sound = NullManager();
  MemoryFiles files;
  files.Add("fx/loop.wav", ToneWav(0.2f));
  cHandle<cSFX> loop = sound->LoadSFX("loop", "fx/loop");
  sound->GetSource(0)->SetAccess(SOUND_ACCESS_PRIVATE);
  EXPECT_EQ(sound->GetFreeSource()->GetIndex(), 1);
  for (int32_t i = 1; i < sound->GetMusicSourceIndex(); ++i) {
    cHandle<cSoundSource> source = sound->GetFreeSource();
    ASSERT_NE(source.Get(), nullptr) << i;
    EXPECT_EQ(source->GetIndex(), i);
    source->Play(loop, 1, VECTOR3{0, 0, 0}, true);
  }
  {
    LogCapture log(LOG_INFO);
    EXPECT_EQ(sound->GetFreeSource().Get(), nullptr);
    EXPECT_EQ(sound->GetFreeSource().Get(), nullptr);
    const std::string text = log.Take();
    EXPECT_EQ(LogCapture::Count(text, "[  ERROR][           cManSound]No more free source\n"), 2u) << text;
  }
  sound->StopSource(7);
  EXPECT_EQ(sound->GetFreeSource()->GetIndex(), 7);
  // The reserved one stays out of reach when it plays and stops again.
  sound->GetSource(0)->PlayDefault(loop);
  sound->StopSource(0);
  EXPECT_EQ(sound->GetSource(0)->IsBusy(), SOUND_SOURCE_ACTIVE);
  sound->GetSource(0)->SetAccess(SOUND_ACCESS_PUBLIC);
  EXPECT_EQ(sound->GetFreeSource()->GetIndex(), 0);
}

float Gain(const cHandle<cSoundSource>& source) {
  ALfloat gain = -1.0f;
  alGetSourcef(source->GetALSource(), AL_GAIN, &gain);
  return gain;
}

float Pitch(const cHandle<cSoundSource>& source) {
  ALfloat pitch = -1.0f;
  alGetSourcef(source->GetALSource(), AL_PITCH, &pitch);
  return pitch;
}

TEST(SoundManager, SourceFactorsAreClampedAndReachOpenAL) {
  auto sound = NullManager();
  sound->GetSource(4)->SetVolume(0.5f);
  const struct {
    int32_t index;
    float volume;
    float factor4;
    float factor9;
  } cases[] = {
      {4, 0.5f, 0.5f, 1.0f},  {-1, 1.5f, 1.0f, 1.0f}, {9, -3.0f, 1.0f, 0.0f},
      {40, 0.2f, 1.0f, 0.0f}, {-2, 0.2f, 1.0f, 0.0f}, {4, std::nanf(""), 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.index) + " " + std::to_string(c.volume));
    sound->SetSourceVolume(c.index, c.volume);
    EXPECT_EQ(sound->GetSourceVolumeFactor(4), c.factor4);
    EXPECT_EQ(sound->GetSourceVolumeFactor(9), c.factor9);
    EXPECT_FLOAT_EQ(Gain(sound->GetSource(4)), c.factor4 * 0.5f);
    EXPECT_FLOAT_EQ(Gain(sound->GetSource(9)), c.factor9);
  }
  sound->SetSourcePitch(-1, 1.5f);
  sound->GetSource(2)->SetPitch(1.6f);
  EXPECT_FLOAT_EQ(Pitch(sound->GetSource(2)), 2.0f);  // 1.5 x 1.6, at most 2
  EXPECT_FLOAT_EQ(Pitch(sound->GetSource(3)), 1.5f);
  EXPECT_EQ(sound->GetSourcePitchFactor(3), 1.5f);
}

TEST(SoundManager, StepRunsTheTaskListInOrderAndLaterTasksNextTime) {
  auto sound = NullManager();
  std::vector<int> ran;
  XThreadTask::AddToList(XThreadTask::SoundQueue(), [&] {
    ran.push_back(1);
    XThreadTask::AddToList(XThreadTask::SoundQueue(), [&] { ran.push_back(3); });
  });
  XThreadTask::AddToList(XThreadTask::SoundQueue(), [&] { ran.push_back(2); });
  sound->Update();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  sound->Update();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

// A task queued for one manager (a table's rolling sound holds its kernel)
// is dropped with it, never run by the next manager's step.
TEST(SoundManager, TasksStillQueuedWhenTheManagerGoesAreNotRunByTheNext) {
  bool ran = false;
  {
    auto first = NullManager();
    XThreadTask::AddToList(XThreadTask::SoundQueue(), [&] { ran = true; });
  }
  auto next = NullManager();
  next->Update();
  EXPECT_FALSE(ran);
}

TEST(SoundManager, WithoutADeviceEveryCallIsAnsweredAndNothingPlays) {
  LogCapture log(LOG_TRACE);
  sSoundDevice device;
  device.kind = sSoundDevice::NAMED;
  device.name = "no such sound device";
  cManSound sound(device);
  MemoryFiles files;
  files.Add("fx/tone.wav", ToneWav(0.1f));
  EXPECT_FALSE(sound.HasDevice());
  EXPECT_EQ(sound.LoadSFX("tone", "fx/tone").Get(), nullptr);
  EXPECT_EQ(sound.GetSFX("tone").Get(), nullptr);
  EXPECT_FALSE(sound.UnloadSFX(cHandle<cSFX>()));
  EXPECT_FALSE(sound.StopSFX("tone"));
  sound.UnloadAll();
  EXPECT_EQ(sound.GetSource(0).Get(), nullptr);
  EXPECT_EQ(sound.GetFreeSource().Get(), nullptr);
  EXPECT_EQ(sound.FindSourcePlayingName("tone").Get(), nullptr);
  sound.StopSource(0);
  sound.ResumeSource(0);
  sound.PauseSource(0);
  sound.SetSourceVolume(-1, 0.5f);
  sound.SetSourcePitch(-1, 0.5f);
  sound.SetListener(VECTOR3{1, 2, 3}, VECTOR3{0, 0, 0});
  sound.SetDistanceModel(true);
  sound.LoadSoundXml("fx/", "none");
  sound.Update();
  cSoundMusic* music = sound.GetMusic();
  ASSERT_NE(music, nullptr);
  music->Play("fx/tone", 1);
  EXPECT_FALSE(music->IsActive());
  EXPECT_EQ(music->GetPlayState(), SOUND_STOP);
  music->Stop();
  const std::string text = log.Take();
  EXPECT_EQ(text, cXDebug::BuildLine(LOG_FATAL, "cManSound", "No sound device, sound is off")) << text;
}

}  // namespace
