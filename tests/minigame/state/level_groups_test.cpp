#include "minigame/state/level_groups.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "fs/mem_file.h"
#include "minigame/framework/util/binder.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/scene.h"

using namespace zqv;

namespace {

GameRule* const kRuleA = reinterpret_cast<GameRule*>(0x10);
GameRule* makeRuleA(Scene*) { return kRuleA; }

RuleFactory factoryOf(GameRule* (*make)(Scene*)) {
  return RuleFactory(new util::FunctorHandler<RuleFactory, GameRule* (*)(Scene*)>(make));
}

// Level files of mode 1 as memory files, gone with the object.
struct LevelFolder {
  explicit LevelFolder() {
    antMenu menu;
    menu.selectMinigame("minigame_TankvsZombie");
  }
  ~LevelFolder() {
    for (const std::string& name : names) cFileMan_MemData::Unregister(name);
  }
  void add(const std::string& group, const std::string& text) {
    names.push_back("script/minigame/level/" + group + "/difficulty.txt");
    cFileMan_MemData::RegisterCopy(names.back(), text);
  }
  std::vector<std::string> names;
};

TEST(DifficultyFile, TableOfTexts) {
  struct Case {
    const char* text;
    int32_t levels;
    bool read;
    int32_t a, b, start;
  };
  const Case cases[] = {
      {"3 250 5", 1, true, 3, 250, 0},   // the start level clamps to the only level
      {"3 250 5", 10, true, 3, 250, 4},  // the third value counts from 1
      {"2 80\n", 1, true, 2, 80, 0},     // the third read finds nothing
      {"2 80", 5, false, 1, 100, 0},     // the text ended within the second number
      {"2\n", 5, false, 1, 100, 0},      // the second read fails
      {"", 5, false, 1, 100, 0},
      {"x 1 2", 5, false, 1, 100, 0},
      {"4 9 -7", 5, true, 4, 9, 0},
      {"4 9 -2147483648", 5, true, 4, 9, 0},
      {"4 9 99999999999", 5, true, 4, 9, 4},  // an overflowing third value is the largest
      {"99999999999 9 2", 5, false, 1, 100, 0},
      {"1 2 3", 0, true, 1, 2, 0},  // a group without levels starts at 0
  };
  for (const Case& c : cases) {
    LevelGroupRecord record;
    EXPECT_EQ(applyDifficulty(c.text, c.levels, record), c.read) << '"' << c.text << '"';
    EXPECT_EQ(record.difficultyA, c.a) << c.text;
    EXPECT_EQ(record.difficultyB, c.b) << c.text;
    EXPECT_EQ(record.startLevel, c.start) << c.text << " on " << c.levels;
  }
}

TEST(DifficultyFile, RegistrationReadsTheGroupFileFromTheModeFolder) {
  LevelFolder folder;
  folder.add("lvl_3", "3 250 5");
  Kocsi3D game("minigame");
  game.registerLevelGroup("lvl_3", 10, RuleFactory());
  game.registerLevelGroup("lvl_missing", 10, RuleFactory());
  EXPECT_EQ(game.groupRecords["lvl_3"].difficultyA, 3);
  EXPECT_EQ(game.groupRecords["lvl_3"].difficultyB, 250);
  EXPECT_EQ(game.groupRecords["lvl_3"].startLevel, 4);
  EXPECT_EQ(game.groupRecords["lvl_missing"].difficultyB, 100);
  EXPECT_FALSE(game.loadDifficulty("lvl_missing"));
  EXPECT_TRUE(game.loadDifficulty("lvl_3"));
}

TEST(LevelGroups, NewRecordsHoldTheirDefaults) {
  const LevelRecord level;
  EXPECT_EQ(level.timeLimit, -1.0f);
  EXPECT_EQ(level.recordTime, -1.0f);
  EXPECT_EQ(level.locked, 1);
  EXPECT_EQ(level.seed, 127);
  EXPECT_EQ(level.itemIndex, -1);
  EXPECT_TRUE(level.ruleFactory.empty());
  const LevelGroupRecord group;
  EXPECT_EQ(group.currentLevel, -1);
  EXPECT_EQ(group.difficultyA, 1);
  EXPECT_EQ(group.difficultyB, 100);
  EXPECT_EQ(group.startLevel, 0);
  EXPECT_EQ(group.baseTime, 100.0f);
  EXPECT_EQ(group.totalTime, 100.0f);
}

TEST(LevelGroups, RegistrationUnlocksOnlyTheFirstLevelAndCopiesTheFactoryIntoEach) {
  Kocsi3D game("minigame");
  game.registerLevelGroup("lvl_0", 3, factoryOf(&makeRuleA));
  std::vector<LevelRecord>& levels = game.getLevelGroup("lvl_0");
  ASSERT_EQ(levels.size(), 3u);
  EXPECT_EQ(levels[0].locked, 0);
  EXPECT_EQ(levels[1].locked, 1);
  EXPECT_EQ(levels[2].locked, 1);
  for (LevelRecord& level : levels) {
    ASSERT_FALSE(level.ruleFactory.empty());
    EXPECT_EQ(level.ruleFactory(nullptr), kRuleA);
  }
  EXPECT_NE(levels[0].ruleFactory.impl, levels[1].ruleFactory.impl);
  EXPECT_NE(levels[1].ruleFactory.impl, levels[2].ruleFactory.impl);
}

TEST(LevelGroups, RegisteringANameAgainResetsItsRecordAndLevels) {
  Kocsi3D game("minigame");
  game.registerLevelGroup("g", 2, RuleFactory());
  game.getLevelGroup("g")[1].recordTime = 12.0f;
  game.getGroupValue("g")->currentLevel = 1;
  game.registerLevelGroup("g", 4, RuleFactory());
  ASSERT_EQ(game.getLevelGroup("g").size(), 4u);
  EXPECT_EQ(game.getLevelGroup("g")[1].recordTime, -1.0f);
  EXPECT_EQ(game.getGroupValue("g")->currentLevel, -1);
}

TEST(LevelGroups, LookupsClampTheIndexAndFallBackToEmpty) {
  Kocsi3D game("minigame");
  game.registerFallbackGroups();
  game.registerLevelGroup("three", 3, RuleFactory());
  std::vector<LevelRecord>& three = game.getLevelGroup("three");
  EXPECT_EQ(game.getLevelRecord("three", 1), &three[1]);
  EXPECT_EQ(game.getLevelRecord("three", 7), &three[2]);
  EXPECT_EQ(game.getLevelRecord("three", 0xFFFFFFFFu), &three[2]);
  std::vector<LevelRecord>& fallback = game.getLevelGroup("empty");
  ASSERT_EQ(fallback.size(), 1u);
  EXPECT_EQ(&game.getLevelGroup("nowhere"), &fallback);
  EXPECT_EQ(game.getLevelRecord("nowhere", 5), &fallback[0]);
  EXPECT_EQ(game.getGroupValue("nowhere"), &game.groupRecords["empty"]);
  EXPECT_EQ(game.getLevelGroup("-1").size(), 1u);
}

TEST(LevelGroups, AGroupWithoutLevelsAndAMissingFallbackStillGiveARecord) {
  Kocsi3D game("minigame");
  game.registerLevelGroup("none", -3, RuleFactory());
  EXPECT_TRUE(game.getLevelGroup("none").empty());
  LevelRecord* record = game.getLevelRecord("none", 0);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record, &game.getLevelGroup("empty")[0]);
  EXPECT_EQ(game.getLevelRecord("other", 3), record);
}

TEST(LevelGroups, GroupTimeAddsTheTimeLeftOnRecordedLevels) {
  Kocsi3D game("minigame");
  Scene scene;
  game.state.scene = &scene;
  scene.levelFlow().levelGroup = "timed";
  game.registerLevelGroup("timed", 2, RuleFactory());
  std::vector<LevelRecord>& levels = game.getLevelGroup("timed");
  levels[0].recordTime = 40.0f;
  levels[0].timeLimit = 60.0f;
  levels[1].recordTime = -1.0f;
  levels[1].timeLimit = 60.0f;
  game.getGroupValue("timed")->baseTime = 75.0f;
  game.sumGroupTime();
  EXPECT_EQ(game.getGroupValue("timed")->totalTime, 95.0f);

  float out[2] = {5.0f, 6.0f};
  game.getLevelTimes("timed", 1, out);  // negatives read as 0
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_EQ(out[1], 60.0f);
  game.getLevelTimes("timed", 9, out);
  EXPECT_EQ(out[0], 0.0f);
  scene.levelFlow().levelGroup.clear();
  out[0] = 5.0f;
  game.getLevelTimes("timed", 0, out);
  EXPECT_EQ(out[0], 5.0f);
  game.state.scene = nullptr;
  game.sumGroupTime();  // no scene: nothing to do
}

}  // namespace
