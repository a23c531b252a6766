#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "sound/sound_manager.h"
#include "sound/sound_source.h"
#include "sound_test_support.h"

using namespace zqv;
using namespace zqv::soundtest;

namespace {

// Loader threads load and look up while the main thread plays, unloads by
// handle and by name and empties the table, and the sound step runs beside
// them: nothing may race (run under ThreadSanitizer) and nothing may crash.
TEST(SoundThreads, LoadsOnTwoThreadsWhileTheMainThreadUnloads) {
  auto sound = NullManager();
  MemoryFiles files;
  const int kNames = 6;
  for (int i = 0; i < kNames; ++i) files.Add("fx/t" + std::to_string(i) + ".wav", ToneWav(0.02f, 300.0f + 50.0f * i));

  std::atomic<bool> done{false};
  std::atomic<int> loaded{0};
  auto loader = [&](int offset) {
    for (int round = 0; round < 40; ++round) {
      for (int i = 0; i < kNames; ++i) {
        const std::string name = "t" + std::to_string((i + offset) % kNames);
        cHandle<cSFX> effect = sound->LoadSFX(name, "fx/" + name);
        if (effect.Get() != nullptr) ++loaded;
        cHandle<cSFX> again = sound->GetSFX(name);
        if (cSFX* sfx = again.Get()) (void)sfx->GetDuration();
      }
    }
  };
  std::thread step([&] {
    while (!done.load()) sound->Update();
  });
  std::thread first(loader, 0);
  std::thread second(loader, 3);
  for (int round = 0; round < 200; ++round) {
    const std::string name = "t" + std::to_string(round % kNames);
    cHandle<cSoundSource> source = sound->GetFreeSource();
    if (source.Get() != nullptr) source->PlayDefault(sound->GetSFX(name));
    if (round % 3 == 0) sound->UnloadSFX(sound->GetSFX(name));
    if (round % 3 == 1) sound->StopSFX(name);
    if (round % 50 == 49) sound->UnloadAll();
  }
  first.join();
  second.join();
  done = true;
  step.join();
  EXPECT_GT(loaded.load(), 0);
  sound->UnloadAll();
  for (int i = 0; i < kNames; ++i) EXPECT_EQ(sound->GetSFX("t" + std::to_string(i)).Get(), nullptr);
}

// The options set an effect's volume on the loading thread (through
// ForEachEffect) while the sound step applies it to the source playing it:
// the step must read the volume whole, and the last one set wins.
TEST(SoundThreads, EffectVolumeSetWhileTheStepAppliesIt) {
  auto sound = NullManager();
  MemoryFiles files;
  files.Add("fx/hum.wav", ToneWav(0.5f, 440.0f));
  cHandle<cSFX> hum = sound->LoadSFX("hum", "fx/hum");
  ASSERT_NE(hum.Get(), nullptr);
  cHandle<cSoundSource> source = sound->GetSource(2);
  ASSERT_NE(source.Get(), nullptr);
  source->Play(hum, 1, VECTOR3{0, 0, 0}, true);

  std::atomic<bool> done{false};
  std::thread step([&] {
    while (!done.load()) sound->Update();
  });
  for (int round = 0; round < 300; ++round) {
    const float volume = round % 2 == 0 ? 0.25f : 0.75f;
    sound->ForEachEffect([volume](cSFX& effect) { effect.SetVolume(volume); });
  }
  done = true;
  step.join();
  EXPECT_FLOAT_EQ(hum->GetVolume(), 0.75f);
}

}  // namespace
