#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "fs/mem_file.h"
#include "kernel/kernel.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"
#include "sound/sound_effect.h"
#include "sound/sound_manager.h"
#include "sound/sound_source.h"
#include "support/log_capture.h"
#include "support/wav_bytes.h"

using namespace zqv;

namespace {

const bool kNullDriver = setenv("ALSOFT_DRIVERS", "null", 0) == 0;

// A game object playing through a sound manager on OpenAL's null device,
// with long silent effects "a" and "b" (nothing steps the sources, so they
// stay busy until stopped).
class GameSounds : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kNullDriver);
    for (const char* name : {"a", "b"}) {
      files.push_back(std::string("sound/minigame/") + name + ".wav");
      cFileMan_MemData::RegisterCopy(files.back(), soundtest::SilenceWav(22050 * 5));
    }
    if (!sound->HasDevice()) GTEST_SKIP() << "no OpenAL device";
    game.services.sound = sound.get();
    game.addSound("a", "sound/minigame/a");
    game.addSound("b", "sound/minigame/b");
  }
  void TearDown() override {
    for (const std::string& name : files) cFileMan_MemData::Unregister(name);
  }

  // The sources that hold the effect of that name.
  std::vector<int32_t> playing(const std::string& name) {
    std::vector<int32_t> found;
    cSFX* effect = sound->GetSFX(name).Get();
    for (int32_t i = 0; i <= sound->GetMusicSourceIndex(); ++i) {
      if (effect != nullptr && sound->GetSource(i)->GetEffect().Get() == effect) found.push_back(i);
    }
    return found;
  }

  std::vector<std::string> files;
  std::unique_ptr<cManSound> sound = std::make_unique<cManSound>();
  Kocsi3D game{"minigame"};
};

TEST_F(GameSounds, ASecondLoopOnAnyFreeSourceStopsTheFirst) {
  const int32_t first = game.playSound("a", -1, 1, 0, 1.0f);
  EXPECT_EQ(playing("a"), std::vector<int32_t>{first});
  game.playSound("b", -1, 0, 0, 1.0f);  // takes the next free source
  const int32_t second = game.playSound("a", -1, 1, 0, 1.0f);
  EXPECT_EQ(playing("a"), std::vector<int32_t>{second});
  EXPECT_EQ(game.lastSource["a"], second);
}

TEST_F(GameSounds, AnOneShotNeverStopsAnEarlierInstance) {
  const int32_t first = game.playSound("a", -1, 0, 0, 1.0f);
  const int32_t second = game.playSound("a", -1, 0, 0, 1.0f);
  EXPECT_NE(first, second);
  EXPECT_EQ(playing("a").size(), 2u);
  EXPECT_EQ(game.lastSource["a"], second);
}

TEST_F(GameSounds, ABusyFixedSourceWithOnlyIfIdleIsLeftAlone) {
  EXPECT_EQ(game.playSound("a", 5, 0, 1, 1.0f), 5);
  EXPECT_EQ(game.playSound("b", 5, 0, 1, 0.5f), 5);
  EXPECT_EQ(playing("a"), std::vector<int32_t>{5});
  EXPECT_EQ(game.lastSource.count("b"), 0u);
  EXPECT_EQ(game.playSound("b", 5, 0, 0, 0.5f), 5);
  EXPECT_EQ(playing("b"), std::vector<int32_t>{5});
  EXPECT_TRUE(playing("a").empty());
  EXPECT_EQ(game.lastSource["b"], 5);
  EXPECT_FLOAT_EQ(sound->GetSource(5)->GetVolume(), 0.5f);
}

TEST_F(GameSounds, UnknownEffectsAndSourcesPlayNothing) {
  EXPECT_EQ(game.playSound("missing", 3, 0, 0, 1.0f), 3);
  EXPECT_EQ(game.lastSource.count("missing"), 0u);
  EXPECT_EQ(game.playSound("a", 99, 0, 0, 1.0f), 99);
  EXPECT_TRUE(playing("a").empty());
}

TEST_F(GameSounds, StopSoundStopsTheRememberedSourceOnly) {
  game.stopSound("never");  // nothing to stop
  const int32_t one = game.playSound("a", -1, 0, 0, 1.0f);
  const int32_t two = game.playSound("b", -1, 0, 0, 1.0f);
  game.stopSound("a");
  EXPECT_TRUE(playing("a").empty());
  EXPECT_EQ(playing("b"), std::vector<int32_t>{two});
  EXPECT_EQ(game.lastSource["a"], -1);
  game.stopSourceAt("ignored", two);
  EXPECT_TRUE(playing("b").empty());
  (void)one;
}

TEST_F(GameSounds, VolumeAndPitchAreClampedBySource) {
  game.playSound("a", 2, 1, 0, 1.0f);
  game.setSourceVolumePitch(2, 3.0f, 0.0f);
  EXPECT_FLOAT_EQ(sound->GetSource(2)->GetVolume(), 1.0f);
  EXPECT_FLOAT_EQ(sound->GetSource(2)->GetPitch(), 0.01f);
  game.setSourceVolumePitch(-1, 0.2f, 1.0f);  // ignored
}

TEST_F(GameSounds, WithEverySourceBusyTheNameIsLoggedAndZeroReturned) {
  for (int32_t i = 0; i <= sound->GetMusicSourceIndex(); ++i) {
    if (sound->GetSource(i)->IsBusy() == 0) game.playSound("a", i, 0, 0, 1.0f);
  }
  LogCapture log(LOG_FATAL);
  EXPECT_EQ(game.playSound("b", -1, 0, 0, 1.0f), 0);
  const std::string text = log.Take();
  EXPECT_NE(text.find("b \n"), std::string::npos) << text;
  EXPECT_TRUE(playing("b").empty());
}

TEST_F(GameSounds, StopAllStopsEveryEffectSourceBelowTheCount) {
  game.playSound("a", 0, 1, 0, 1.0f);
  game.playSound("b", 4, 1, 0, 1.0f);
  game.stopAllSounds();
  EXPECT_TRUE(playing("a").empty());
  EXPECT_TRUE(playing("b").empty());
}

TEST_F(GameSounds, UnloadStopsTheLoadedNamesAndKeepsTheEffects) {
  game.playSound("a", -1, 1, 0, 1.0f);
  game.playSound("b", -1, 0, 0, 1.0f);
  game.unloadSounds();
  EXPECT_TRUE(game.loadedSounds.empty());
  EXPECT_TRUE(playing("a").empty());
  EXPECT_TRUE(playing("b").empty());
  EXPECT_NE(sound->GetSFX("a").Get(), nullptr);
  EXPECT_NE(sound->GetSFX("b").Get(), nullptr);
}

TEST(GameSoundLists, EachModeLoadsItsListAndTagsTheTheme) {
  cFileMan_MemData::RegisterCopy("music/demo/theme.wav", soundtest::SilenceWav(100));
  struct Case {
    const char* type;
    size_t count;
  };
  const Case cases[] = {{"minigame_TankvsZombie", 72},
                        {"minigame_HillClimb6", 48},
                        {"minigame_FlyRacer", 69},
                        {"minigame_MoonPatrol", 51},
                        {"minigame_uphillTractor", 48}};
  auto sound = std::make_unique<cManSound>();
  antMenu menu;
  for (const Case& c : cases) {
    menu.selectMinigame(c.type);
    Kocsi3D game("minigame");
    game.services.sound = sound.get();
    game.loadModeSounds();
    EXPECT_EQ(game.loadedSounds.size(), c.count) << c.type;
    EXPECT_EQ(game.loadedSounds.front(), "click");
    EXPECT_EQ(game.loadedSounds.back(), "theme");
  }
  if (sound->HasDevice()) {
    ASSERT_NE(sound->GetSFX("theme").Get(), nullptr);
    EXPECT_EQ(sound->GetSFX("theme")->GetTag(), "music");
  }
  Kocsi3D game("minigame");
  game.loadResourceSounds();
  EXPECT_EQ(game.loadedSounds, (std::vector<std::string>{"medal", "magic", "ratchet", "bobcat", "brake", "jump",
                                                         "nitro", "wheel", "wing"}));
  cFileMan_MemData::Unregister("music/demo/theme.wav");
}

}  // namespace
