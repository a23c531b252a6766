// A hill-climb level of the game object, and each other mode's first
// level, guarded by one number each: a fixed
// input script drives the player's car for a fixed count of frames, each
// frame the game object's logic step with a fixed frame time, and the hash
// covers every Box2D body of every world and the scene's run record
// (minigame_run.h). A change of behaviour in the step, the systems, the car
// AI or the rules changes it. The hash was last recorded when the car's
// chassis took the convex decomposition's pieces.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "fs/mem_file.h"
#include "minigame/antmenu/ant_menu.h"
#include "minigame_run.h"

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
    {"minigame_FlyRacer", 4, "repcsi6", "minigame4", 0x6ee4bd1eb6ee3bee},
    {"minigame_MoonPatrol", 5, "tank01", "minigame", 0x3574100688947ee6},
    {"minigame_carTrailer", 6, "buggy", "minigame3", 0x1b695a85685e7169},
    {"minigame_uphillTractor", 7, "tracktor", "minigame7", 0x81244d8df384b5ad},
};

void PrintTo(const ModeGolden& golden, std::ostream* out) { *out << golden.typeName; }

// The mode's own content from the content folder, as the game reads it:
// its car's body file and its level folder's settings and base terrain.
class ModeContent {
 public:
  explicit ModeContent(const ModeGolden& golden) {
    const std::string n = golden.mode == 1 ? "" : std::to_string(golden.mode);
    const std::string level = "script/minigame" + n + "/level" + n + "/";
    for (const char* file : {"carsettings_min_1.xml", "carsettings_max_1.xml", "terrain_base.txt"}) {
      add(level + file);
    }
    add("object/" + std::string(golden.folder) + "/car/" + golden.car + "/" + golden.car + "_collusion.xml");
  }
  ~ModeContent() {
    for (const std::string& name : names) cFileMan_MemData::Unregister(name);
  }
  ModeContent(const ModeContent&) = delete;
  ModeContent& operator=(const ModeContent&) = delete;

 private:
  void add(const std::string& name) {
    std::ifstream in(std::string(ZQV_SOURCE_CONTENT) + "/" + name, std::ios::binary);
    ASSERT_TRUE(in.good()) << name;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    cFileMan_MemData::RegisterCopy(name, text);
    names.push_back(name);
  }
  std::vector<std::string> names;
};

class MinigameModeGoldenRun : public ::testing::TestWithParam<ModeGolden> {};

TEST_P(MinigameModeGoldenRun, EndsWithTheModesRecordedHashEveryTime) {
  const ModeGolden& golden = GetParam();
  uint64_t first = 0;
  for (int32_t run = 1; run <= 2; ++run) {
    const ModeContent content(golden);
    MinigameRun game(golden.typeName);
    ASSERT_EQ(modeSettings().mode, golden.mode);
    ASSERT_FALSE(game.scene().carDefinitions.empty());
    EXPECT_EQ(game.scene().carDefinitions[0].name, golden.car) << "the mode's car from its body file";
    EXPECT_GT(game.scene().baseHeights.size(), 1000u) << "the mode's base terrain";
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
