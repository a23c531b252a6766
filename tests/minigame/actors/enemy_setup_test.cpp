// The enemy records of a run, the spawn points along the track, the enemy
// animation tables and the count of killed zombies.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "actors_support.h"
#include "kernel/random.h"
#include "minigame/state/run_values.h"

using namespace zqv;
using actors_support::ActorWorld;

namespace enemy_setup_test {

class EnemySetUp : public ActorWorld {
 protected:
  void SetUp() override {
    ActorWorld::SetUp();
    for (size_t i = 0; i < menu.state().randomStreams.size(); ++i)
      menu.state().randomStreams[i] = 1000u + 77u * static_cast<uint32_t>(i);
    SetRandomSeed(5);
  }
  // The run reset's spawn parameters of the mode.
  void resetParameters() { menu.soldierSetup().resetSpawning(modeSettings().mode == 4); }
  std::vector<SoldierSpawnPoint> pointsOfGroup(int32_t group) const {
    std::vector<SoldierSpawnPoint> found;
    for (const SoldierSpawnPoint& p : level.scene->enemyUpkeep().spawnPoints) {
      if (p.group == group) found.push_back(p);
    }
    return found;
  }
};

TEST_F(EnemySetUp, RecordsByMode) {
  struct Case {
    int32_t mode;
    uint8_t extraRider;
    std::vector<int32_t> leadingKinds;  // before the ground enemies
    bool groundEnemies;
    bool trailingRider;
  };
  const Case cases[] = {
      {1, 0, {1, 2, 2}, true, false},
      {1, 1, {1, 2, 2}, true, true},
      {4, 1, {2, 2}, true, false},
      {5, 1, {2, 2, 2, 2, 2, 2}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode * 10 + c.extraRider);
    selectMode(c.mode);
    level.scene->enemyUpkeep().extraRider = c.extraRider;
    menu.initSoldiers(1);
    std::vector<int32_t> expectedKinds = c.leadingKinds;
    std::vector<int32_t> expectedVariants(c.leadingKinds.size(), 2);
    if (c.groundEnemies) {
      const int32_t runs[8][2] = {{6, 0}, {6, 1}, {28, 2}, {6, 0}, {6, 1}, {6, 3}, {28, 2}, {6, 4}};
      for (const auto& run : runs) {
        expectedKinds.insert(expectedKinds.end(), static_cast<size_t>(run[0]), 3);
        expectedVariants.insert(expectedVariants.end(), static_cast<size_t>(run[0]), run[1]);
      }
    }
    if (c.trailingRider) {
      expectedKinds.push_back(1);
      expectedVariants.push_back(2);
    }
    expectedKinds.insert(expectedKinds.end(), 3, 3);
    expectedVariants.insert(expectedVariants.end(), 3, 2);

    std::vector<int32_t> kinds;
    std::vector<int32_t> variants;
    for (size_t i = 0; i < menu.soldierStep().soldiers.size(); ++i) {
      const SoldierRecord& record = menu.soldierStep().soldiers[i];
      kinds.push_back(record.kind);
      variants.push_back(record.variant);
      EXPECT_EQ(record.index, static_cast<int32_t>(i));
      const bool special = i + 3 >= menu.soldierStep().soldiers.size();
      EXPECT_EQ(record.spawnGroup, special ? 1 : 0);
      EXPECT_EQ(record.anchorChoice, c.mode != 4 && c.mode != 5 && i == 0 ? 0 : 1);
      if (record.kind == 3) {
        EXPECT_GE(record.startOffset, -200.0f);
        EXPECT_LE(record.startOffset, -171.0f);
      }
      EXPECT_EQ(record.active, 1);
    }
    EXPECT_EQ(kinds, expectedKinds);
    EXPECT_EQ(variants, expectedVariants);
    if (c.trailingRider) {
      EXPECT_EQ(menu.soldierStep().soldiers[menu.soldierStep().soldiers.size() - 4].startOffset, 0.0f);
    }
    if (c.mode == 5) {
      EXPECT_TRUE(level.scene->enemyUpkeep().spawnPoints.empty()) << "no spawn points, so no release";
    }
  }
}

TEST_F(EnemySetUp, AShortTrackGetsOnlyTheFinalAndTheSpecialPoints) {
  for (int32_t mode : {1, 4}) {
    SCOPED_TRACE(mode);
    selectMode(mode);
    resetParameters();
    level.scene->enemyUpkeep().spawnPoints.clear();
    menu.sellevel2 = 10;  // tier 1
    menu.trackLength = 100;
    menu.soldierStep().sectionStart = 20;
    menu.initSoldiers(0);
    const std::vector<SoldierSpawnPoint> ordinary = pointsOfGroup(0);
    if (mode == 4) {
      EXPECT_TRUE(ordinary.empty());
    } else {
      ASSERT_EQ(ordinary.size(), 1u);
      EXPECT_EQ(ordinary[0].x, 20.0f + 100 - 70);
      EXPECT_EQ(ordinary[0].spread, 10.0f);
      EXPECT_EQ(ordinary[0].count, 25);
    }
    EXPECT_EQ(menu.soldierSetup().enemyTotal(), 0);
    // Two special points: 40 / 3 apart, at most the tier + 1.
    const std::vector<SoldierSpawnPoint> special = pointsOfGroup(1);
    ASSERT_EQ(special.size(), 2u);
    EXPECT_EQ(special[0].x, 33.0f);
    EXPECT_EQ(special[1].x, 46.0f);
    EXPECT_EQ(special[0].count, 1);
    EXPECT_EQ(special[0].spread, 2.0f);
    EXPECT_EQ(menu.worldUpkeep().worldUpkeepFrames, 5);
  }
}

TEST_F(EnemySetUp, OrdinaryPointsFollowStreamsOneThreeAndFive) {
  menu.sellevel2 = 1;
  menu.trackLength = 400;
  resetParameters();
  std::array<uint32_t, 16> streams = menu.state().randomStreams;
  menu.initSoldiers(0);
  const std::vector<SoldierSpawnPoint> points = pointsOfGroup(0);
  ASSERT_GE(points.size(), 3u);
  float x = 70;
  int32_t total = 0;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    streams[1] = hashStep(streams[1]);
    const int32_t count = 3 + static_cast<int32_t>(streams[1] % 2u);
    EXPECT_EQ(points[i].x, x);
    EXPECT_EQ(points[i].count, count);
    total += count;
    streams[3] = hashStep(streams[3]);
    x += 25.0f + static_cast<float>(streams[3] % 45u);
  }
  EXPECT_GE(x, 400.0f - 60.0f);
  EXPECT_EQ(menu.soldierSetup().enemyLastX(), x);
  EXPECT_EQ(menu.soldierSetup().enemyTotal(), total);
  EXPECT_EQ(points.back().count, 15) << "the final point of tier 0";
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    EXPECT_GE(points[i].spread, 2.0f);
    EXPECT_LT(points[i].spread, 11.0f);
  }
}

TEST_F(EnemySetUp, SuccessiveSetUpsGrowDenserDownToASpacingOfTen) {
  menu.sellevel2 = 1;
  menu.trackLength = 300;
  resetParameters();
  std::vector<float> ranges;
  std::vector<float> minima;
  for (int i = 0; i < 5; ++i) {
    menu.initSoldiers(0);
    ranges.push_back(menu.soldierSetup().spawning().spacingRange);
    minima.push_back(menu.soldierSetup().spawning().spacingMin);
  }
  EXPECT_EQ(ranges, (std::vector<float>{35, 25, 15, 10, 10}));
  EXPECT_EQ(minima, (std::vector<float>{20, 15, 10, 10, 10}));
  EXPECT_EQ(menu.soldierSetup().spawning().countMin, 3.0f + 5 * 3);
  EXPECT_EQ(menu.soldierSetup().spawning().countRange, 2.0f + 5 * 3);
}

TEST_F(EnemySetUp, FlyingFromTierSixCutsCountsAndKeepsTheParameters) {
  selectMode(4);
  menu.sellevel2 = 6 * 9 + 1;
  menu.trackLength = 600;
  resetParameters();
  menu.soldierSetup().spawning().countMin = 5;
  menu.soldierSetup().spawning().countRange = 1;
  menu.initSoldiers(0);
  const std::vector<SoldierSpawnPoint> points = pointsOfGroup(0);
  ASSERT_FALSE(points.empty());
  for (const SoldierSpawnPoint& p : points) {
    EXPECT_EQ(p.count, 3) << "5 x 60 / 100";
    EXPECT_EQ(p.spread, std::round(p.spread * 1.5f) / 1.5f) << "w / 1.5";
  }
  EXPECT_EQ(points.front().x, 90.0f);
  EXPECT_EQ(menu.soldierSetup().spawning().spacingRange, 65.0f);
  EXPECT_EQ(menu.soldierSetup().spawning().spacingMin, 35.0f);
  EXPECT_EQ(menu.soldierSetup().spawning().countMin, 5.0f);
  EXPECT_EQ(menu.soldierSetup().spawning().countRange, 1.0f);
}

TEST_F(EnemySetUp, TierTwoGivesThreeSpecialPointsAndAnUnpreparedFrontEndDividesByNothing) {
  menu.sellevel2 = 19;
  menu.trackLength = 460;
  menu.soldierStep().sectionStart = 100;
  menu.initSoldiers(0);  // spacing and count ranges still 0
  const std::vector<SoldierSpawnPoint> special = pointsOfGroup(1);
  ASSERT_EQ(special.size(), 3u);
  EXPECT_EQ(special[0].x, 200.0f);
  EXPECT_EQ(special[1].x, 300.0f);
  EXPECT_EQ(special[2].x, 400.0f);
  EXPECT_EQ(pointsOfGroup(0).front().x, 100.0f + 70 + 35) << "a later section starts 35 further in";
}

TEST_F(EnemySetUp, KilledZombiesCountMilestonesOnceAndSoundOnAFreeSource) {
  menu.soldierStep().zombieDiedCC = 98;
  menu.onZombieKilled();
  EXPECT_EQ(menu.soldierStep().killMilestones[0], 0);
  sounds.busy.insert(4);
  menu.onZombieKilled();
  EXPECT_EQ(menu.soldierStep().zombieDiedCC, 100);
  EXPECT_EQ(menu.soldierStep().killMilestones[0], 1);
  ASSERT_EQ(sounds.played.size(), 1u) << "none while source 4 plays";
  EXPECT_EQ(sounds.played[0].rfind("zombie_death0", 0), 0u);
  EXPECT_EQ(sounds.played[0].substr(sounds.played[0].size() - 2), "@4");
  menu.soldierStep().killMilestones[0] = 0;
  menu.onZombieKilled();
  EXPECT_EQ(menu.soldierStep().killMilestones[0], 0) << "only at exactly 100";
  EXPECT_EQ(menu.score, 0.0f);

  selectMode(4);
  menu.soldierStep().zombieDiedCC = 199;
  menu.onZombieKilled();
  EXPECT_EQ(menu.soldierStep().killMilestones[1], 1);
  EXPECT_EQ(menu.score, 10.0f);
}

// The renderer's table as the enemies fill it.
struct RecordedTable : SoldierAnimationTable {
  void clear() override { calls.push_back("clear"); }
  void loadAnimation(const std::string& name, float scale) override {
    calls.push_back(name + " " + std::to_string(scale));
  }
  void loadTexturedAnimation(const std::string& name, float scale, int32_t kind, cTexture* texture) override {
    calls.push_back(name + " " + std::to_string(scale) + " " + std::to_string(kind) + " " +
                    (texture == body     ? "body"
                     : texture == weapon ? "weapon"
                                         : "?"));
  }
  void releaseAnimation(const std::string& name, int32_t count) override {
    calls.push_back("release " + name + " " + std::to_string(count));
  }
  cTexture* soldierTexture(const std::string& name) override {
    calls.push_back("texture " + name);
    return name == "ToonSoldiers_texture_blue" ? body : weapon;
  }
  std::vector<std::string> calls;
  cTexture* body = reinterpret_cast<cTexture*>(16);
  cTexture* weapon = reinterpret_cast<cTexture*>(32);
};

TEST_F(EnemySetUp, AnimationsLoadByModeAndZombiesRelease) {
  RecordedTable zombies;
  zombies.enemyTypeCount = 0;
  loadSoldierAnimations(zombies);
  EXPECT_EQ(zombies.calls,
            (std::vector<std::string>{"clear", "1_zombie_agressive_walk 0.020000", "7_zombie_agressive_walk 0.020000",
                                      "10_zombie_agressive_walk 0.020000", "15_zombie_agressive_walk 0.020000",
                                      "18_zombie_agressive_walk 0.020000", "2_zombie_agressive_walk_explosion 0.020000",
                                      "3_zombie_agressive_walk_explosion 0.020000", "general_idle 0.010000"}));
  EXPECT_EQ(zombies.enemyTypeCount, 5);

  selectMode(4);
  RecordedTable soldiers;
  loadSoldierAnimations(soldiers);
  ASSERT_EQ(soldiers.calls.size(), 1u + 2 + 24);
  EXPECT_EQ(soldiers.calls[1], "texture ToonSoldiers_texture_blue");
  EXPECT_EQ(soldiers.calls[2], "texture TS_weapons_texture");
  EXPECT_EQ(soldiers.calls[3], "Soldier_01_death 0.020000 2 body");
  EXPECT_EQ(soldiers.calls[6], "Soldier_01_Gun_Death 0.020000 2 weapon");
  EXPECT_EQ(soldiers.calls[26], "Soldier_04_Gun_Walk 0.020000 2 weapon");
  EXPECT_EQ(soldiers.enemyTypeCount, 4);

  RecordedTable released;
  releaseZombieAnimations(released);
  ASSERT_EQ(released.calls.size(), 7u);
  EXPECT_EQ(released.calls[0], "release 1_zombie_agressive_walk 0");
  EXPECT_EQ(released.calls[6], "release 3_zombie_agressive_walk_explosion 0");
}

TEST_F(EnemySetUp, RecordCopiesHoldTheirOwnReferencesAndTrailsWrap) {
  SoldierRecord record;
  record.actors.first = body(1, 1);
  record.anchor = record.actors.first;
  const int32_t before = *record.actors.first.cell();
  {
    SoldierRecord copy = record;
    EXPECT_EQ(*record.actors.first.cell(), before + 2 * util::kHandleStep);
    SoldierRecord moved = std::move(copy);
    EXPECT_EQ(*record.actors.first.cell(), before + 2 * util::kHandleStep) << "a move adds nothing";
  }
  EXPECT_EQ(*record.actors.first.cell(), before);
  EXPECT_EQ(record.header.current, "none");
  EXPECT_EQ(record.header.next, "start");
  EXPECT_EQ(record.damage, 200.0f);
  EXPECT_EQ(record.frameRate, 30);

  SoldierTrail trail;
  trail.add(VECTOR3{1, 2, 3}, 7);  // no room: the guarded fallback, nothing breaks
  EXPECT_EQ(trail.writePos, 0);
  trail.setCapacity(3);
  for (int i = 1; i <= 4; ++i) trail.add(VECTOR3{static_cast<float>(i), 0, 0}, i);
  EXPECT_EQ(trail.writePos, 1);
  EXPECT_EQ(trail.points[0].x, 4.0f);
  EXPECT_EQ(trail.tags[2], 3);
}

}  // namespace enemy_setup_test
