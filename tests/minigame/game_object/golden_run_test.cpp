// A hill-climb level of the game object, and each other mode's first
// level, guarded by one number each: a fixed
// input script drives the player's car for a fixed count of frames, each
// frame the game object's logic step with a fixed frame time (in the flying
// mode after the plane's engine, as the front end runs it), and the hash
// covers every Box2D body of every world and the scene's run record
// (minigame_run.h). A change of behaviour in the step, the systems, the car
// AI or the rules changes it. The hash was last recorded when the car's
// chassis took the convex decomposition's pieces; mode 4's when its plane
// was given its flying weight and gear.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "../minigame_run.h"
#include "minigame/state/ant_menu.h"

using namespace zqv;
using namespace zqv::minigametest;

namespace {

constexpr uint64_t kGoldenHash = 0x641925a5b19d9425;

TEST(MinigameGoldenRun, EndsWithTheRecordedHashEveryTime) {
  uint64_t first = 0;
  for (int32_t run = 1; run <= 2; ++run) {
    HillClimbRun game;
    ASSERT_NE(game.scene().player.get(), nullptr) << "the rule's start placed the player's car";
    const float startX = game.playerX();
    while (!game.done()) game.frame();
    EXPECT_GT(game.playerX(), startX + 5.0f) << "the right key drove the car forward";
    const uint64_t hash = game.hash();
    if (run == 1) {
      first = hash;
      EXPECT_EQ(hash, kGoldenHash) << std::hex << "0x" << hash;
    } else {
      EXPECT_EQ(hash, first) << "the second game object in the process plays as the first";
    }
  }
}

// Every other mode's first level, each under its own number: the mode's
// table column, its car's body and settings and its base terrain from the
// content folder, and its rules step the same fixed script.
struct ModeGolden {
  const char* typeName;
  int32_t mode;
  const char* car;
  const char* folder;
  uint64_t hash;
};

constexpr ModeGolden kModeGoldens[] = {
    {"minigame_TankvsZombie", 1, "tank01", "minigame", 0xbc5d5af7a88e13db},
    {"minigame_TuningMasters", 3, "yeti", "minigame3", 0xb329ab5c3a5d1d52},
    {"minigame_FlyRacer", 4, "repcsi6", "minigame4", 0x1b895e6b56edccbc},
    {"minigame_MoonPatrol", 5, "tank01", "minigame", 0x3574100688947ee6},
    {"minigame_carTrailer", 6, "buggy", "minigame3", 0x1b695a85685e7169},
    {"minigame_uphillTractor", 7, "tracktor", "minigame7", 0x81244d8df384b5ad},
};

void PrintTo(const ModeGolden& golden, std::ostream* out) { *out << golden.typeName; }

class MinigameModeGoldenRun : public ::testing::TestWithParam<ModeGolden> {};

TEST_P(MinigameModeGoldenRun, EndsWithTheModesRecordedHashEveryTime) {
  const ModeGolden& golden = GetParam();
  uint64_t first = 0;
  for (int32_t run = 1; run <= 2; ++run) {
    const ModeContent content(golden.mode, golden.folder, golden.car);
    ASSERT_TRUE(content.complete()) << content.firstMissing();
    MinigameRun game(golden.typeName);
    if (golden.mode == 4) runPlaneEngine(game);
    ASSERT_EQ(modeSettings().mode, golden.mode);
    ASSERT_FALSE(game.scene().carDefinitions.empty());
    EXPECT_EQ(game.scene().carDefinitions[0].name, golden.car) << "the mode's car from its body file";
    EXPECT_GT(game.scene().terrain().baseHeights.size(), 1000u) << "the mode's base terrain";
    ASSERT_NE(game.scene().player.get(), nullptr) << "the rule's start placed the player's vehicle";
    const float startX = game.playerX();
    while (!game.done()) game.frame();
    EXPECT_GT(game.playerX(), startX + 5.0f) << "the right key drove the vehicle forward";
    const uint64_t hash = game.hash();
    if (run == 1) {
      first = hash;
      EXPECT_EQ(hash, golden.hash) << std::hex << "0x" << hash;
    } else {
      EXPECT_EQ(hash, first) << "the second game object in the process plays as the first";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryMode, MinigameModeGoldenRun, ::testing::ValuesIn(kModeGoldens),
                         [](const ::testing::TestParamInfo<ModeGolden>& info) {
                           return "Mode" + std::to_string(info.param.mode);
                         });

}  // namespace
