// The front-end set-up, the level rules, the terrain extension and the run
// reset, headless: no kernel services, a scene made by hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../minigame_scope.h"
#include "fs/mem_file.h"
#include "kernel/random.h"
#include "minigame/gameplay/predefined_routes.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/run_values.h"
#include "minigame/state/scene.h"

using namespace zqv;

namespace {

// Selects a mode for one test and mode 1 again afterwards; the front end's
// run values go back with the menu.
struct ModeMenu {
  explicit ModeMenu(const char* type) { menu.selectMinigame(type); }
  ~ModeMenu() { menu.selectMinigame("minigame_TankvsZombie"); }
  ModeMenu(const ModeMenu&) = delete;
  ModeMenu& operator=(const ModeMenu&) = delete;
  antMenu menu;
};

constexpr const char* kExtension = "script/minigame3/level3/terrain_base_ext.xml";

}  // namespace

TEST(FrontEndSetUp, RunsOnceAndBuildsTheModesCarTable) {
  const struct {
    const char* type;
    const char* car;
    const char* kind;
    const char* folder;
  } cases[] = {{"minigame_TankvsZombie", "tank01", "tank", "minigame"},
               {"minigame_HillClimb6", "car04", "buggy", "minigame2"},
               {"minigame_FlyRacer", "repcsi6", "repcsi", "minigame4"},
               {"minigame_carTrailer", "buggy", "buggy", "minigame3"},
               {"minigame_uphillTractor", "tracktor", "buggy", "minigame7"}};
  for (const auto& c : cases) {
    ModeMenu mode(c.type);
    antMenu& menu = mode.menu;
    menu.firstSetup = 0;
    menu.setUp();
    EXPECT_TRUE(menu.carTable().carNames.empty()) << "nothing with firstSetup 0";
    EXPECT_EQ(menu.isnewlevel, 0);
    menu.firstSetup = 1;
    menu.setUp();
    EXPECT_EQ(menu.firstSetup, 0);
    ASSERT_EQ(menu.carTable().carNames.size(), 1u);
    EXPECT_EQ(menu.carTable().carNames[0], c.car);
    EXPECT_EQ(menu.carTable().carKinds[0], c.kind);
    EXPECT_EQ(menu.carTable().carFolders[0], c.folder);
    EXPECT_EQ(menu.carName, c.car);
    EXPECT_EQ(menu.carTable().carList, menu.carTable().carNames);
    EXPECT_EQ(menu.runValues().carCount, 1);
    EXPECT_EQ(menu.gfxQuality, 1) << "no saved value";
    EXPECT_EQ(menu.sellevel2, 1);
    EXPECT_EQ(menu.segmentLevel, 1);
    EXPECT_EQ(menu.isnewlevel, 1);
    EXPECT_EQ(menu.cardData[6].enable, 1);
    EXPECT_EQ(menu.cardData[6].limit, 50);
    EXPECT_EQ(menu.cardData[7].enable, 0);
    EXPECT_EQ(menu.runValues().setupStages, 3);
    EXPECT_EQ(menu.runValues().levelGroupName, "campaign");
    EXPECT_EQ(menu.routes().size(), 19u);
    menu.carTable().carNames.clear();
    menu.setUp();
    EXPECT_TRUE(menu.carTable().carNames.empty()) << "a second call does nothing";
  }
}

TEST(FrontEndSetUp, AnUnownedSavedCarFallsBackToTheFirst) {
  ModeMenu mode("minigame_HillClimb6");
  // The save reader comes later; what it leaves is stood in by the value a
  // second car would have.
  mode.menu.runValues().lastselmesh = 3;
  mode.menu.setUp();
  EXPECT_EQ(mode.menu.selectedCar, 0);
  EXPECT_EQ(mode.menu.runValues().lastselmesh, 0);
  EXPECT_EQ(mode.menu.runValues().startCar, 0);
}

TEST(FrontEndLevels, TrackLengthsAndDifficulty) {
  ModeMenu mode("minigame_HillClimb6");
  antMenu& menu = mode.menu;
  menu.sellevel2 = 1;
  menu.computeTrackLength();
  EXPECT_EQ(menu.trackLength, 450);
  menu.sellevel2 = 10;
  menu.computeTrackLength();
  EXPECT_EQ(menu.trackLength, 550);
  EXPECT_EQ(menu.trackBase, 300);

  // Difficulty of mode 1 and mode 3.
  menu.selectMinigame("minigame_TankvsZombie");
  const struct {
    int32_t level;
    float factor;
  } cases[] = {{1, 0.206f}, {63, 0.938f}, {64, 0.575f}};
  for (const auto& c : cases) {
    menu.sellevel2 = c.level;
    EXPECT_NEAR(menu.difficultyFactor(), c.factor, 1e-5f) << "level " << c.level;
  }
  menu.selectMinigame("minigame_TuningMasters");
  EXPECT_EQ(menu.difficultyFactor(), 0.5f);
  menu.selectMinigame("minigame_FlyRacer");
  EXPECT_EQ(menu.environmentForLevel(40), 5);
}

TEST(FrontEndLevels, ModeThreeTiersTakeTheirStretchOfTheTerrain) {
  ModeMenu mode("minigame_TuningMasters");
  antMenu& menu = mode.menu;
  menu.trackStart = 7;
  menu.trackLength = 8;
  menu.mode3TrackLength();
  EXPECT_EQ(menu.trackStart, 7) << "no tier start: unchanged";
  EXPECT_EQ(menu.trackLength, 8);
  menu.levels().tierStarts = {100, 300};
  menu.levels().tierEnds = {500, 560};
  const struct { int32_t level, start, length; } cases[] = {{1, 85, 400}, {10, 285, 260}, {40, 285, 260}};
  for (const auto& c : cases) {
    menu.sellevel2 = c.level;
    menu.mode3TrackLength();
    EXPECT_EQ(menu.trackStart, c.start) << "level " << c.level;
    EXPECT_EQ(menu.trackLength, c.length) << "level " << c.level;
  }
  menu.levels().tierStarts = {100};
  menu.levels().tierEnds = {150};
  menu.mode3TrackLength();
  EXPECT_EQ(menu.trackLength, 100);
  menu.levels().tierEnds = {20100};
  menu.mode3TrackLength();
  EXPECT_EQ(menu.trackLength, 10000);
}

TEST(FrontEndLevels, TerrainExtensionReadsFromTheFirstCollectable) {
  ModeMenu mode("minigame_TuningMasters");
  antMenu& menu = mode.menu;
  menu.levels().tierStarts = {1};
  menu.levels().tierEnds = {2};
  menu.loadTerrainExt();
  EXPECT_EQ(menu.levels().tierStarts, std::vector<float>{1}) << "a missing file leaves the tables";

  cFileMan_MemData::RegisterCopy(kExtension, std::string("<terrain><Other><SpawnPoint x='5'/></Other></terrain>"));
  menu.loadTerrainExt();
  EXPECT_TRUE(menu.levels().tierStarts.empty()) << "children before the first Collectable are skipped";
  EXPECT_TRUE(menu.levels().tierEnds.empty());

  cFileMan_MemData::RegisterCopy(kExtension, std::string("<terrain>"
                                                         "<Skipped><SpawnPoint x='1'/></Skipped>"
                                                         "<Collectable><SpawnPoint x='300'/>"
                                                         "<Fuel x='1' width='3' maxValue='9'/></Collectable>"
                                                         "<Any><SpawnPoint x='100'/><Fuel y='2'/></Any>"
                                                         "<Any><SpawnPoint x='300'/></Any>"
                                                         "</terrain>"));
  menu.loadTerrainExt();
  EXPECT_EQ(menu.levels().tierStarts, (std::vector<float>{100, 300})) << "sorted, a repeated x once";
  EXPECT_EQ(menu.levels().tierEnds, (std::vector<float>{500, 560}));
  const std::vector<FuelZone>& fuelZones = menu.state().fuelZones;
  ASSERT_EQ(fuelZones.size(), 2u);
  EXPECT_EQ(fuelZones[0].y, 0.0f) << "the first zone's missing attribute";
  EXPECT_EQ(fuelZones[1].x, 1.0f) << "kept from the previous zone";
  EXPECT_EQ(fuelZones[1].y, 2.0f);
  EXPECT_EQ(fuelZones[1].maxValue, 9.0f);
  cFileMan_MemData::Unregister(kExtension);
}

TEST(FrontEndLevels, LevelStartActsOnlyOnItsText) {
  ModeMenu mode("minigame_HillClimb6");
  antMenu& menu = mode.menu;
  menu.sellevel2 = 3;
  menu.startNewGame(0, "startgame", 0);
  EXPECT_EQ(menu.levelActive, 0);
  EXPECT_EQ(menu.levelSeed, 0);
  Scene scene;
  scene.frontEndValues().quickStart = 1;
  {
    testsupport::MinigameScope scope(&scene, &menu);
    menu.startNewGame(0, "startgamenew", 0);
  }
  EXPECT_EQ(menu.levelActive, 1);
  EXPECT_EQ(menu.levelSeed, 3 * 823);
  EXPECT_EQ(menu.trackStart, 0);
  EXPECT_EQ(menu.trackLength, 450);
  EXPECT_EQ(menu.levelGroupName, "lvl_1");
  EXPECT_EQ(scene.levelFlow().levelGroup, "lvl_1");
  EXPECT_EQ(scene.frontEndValues().levelNumber, 3);
  EXPECT_EQ(menu.environment, 1);
  EXPECT_EQ(menu.tierButtonNames[0], "startgamenew");
  EXPECT_EQ(menu.runValues().goFrameCountdown, 1) << "a quick start";
}

TEST(FrontEndRunReset, TimeLimitsShootSlotsAndCounters) {
  const struct {
    const char* type;
    float base, extra;
  } cases[] = {{"minigame_HillClimb6", 45, 45}, {"minigame_MoonPatrol", 0, 0}, {"minigame_FlyRacer", 150, 0}};
  for (const auto& c : cases) {
    ModeMenu mode(c.type);
    mode.menu.resetgame(0);
    EXPECT_EQ(mode.menu.baseTime, c.base) << c.type;
    EXPECT_EQ(mode.menu.extratime, c.extra) << c.type;
  }

  Scene scene;
  auto scope = std::make_unique<testsupport::MinigameScope>(&scene);
  {
    ModeMenu mode("minigame_TankvsZombie");
    mode.menu.n_coin = 70;
    mode.menu.n_giftbox = 8;
    mode.menu.giftbox_reached = 2;
    mode.menu.resetgame(1);
    EXPECT_EQ(scene.frontEndValues().shootReady[4], 0);
    EXPECT_EQ(scene.frontEndValues().shootCooldown[4], 55.0f);
    EXPECT_EQ(scene.frontEndValues().shootReady[1] + scene.frontEndValues().shootReady[2] +
                  scene.frontEndValues().shootReady[3],
              3);
    EXPECT_EQ(mode.menu.shaderSet().alphaCuts.at("alphacut4"), 0.0f);
    EXPECT_EQ(mode.menu.shaderSet().alphaCuts.at("alphacut1"), 1.0f);
    EXPECT_EQ(mode.menu.n_coin, 0);
    EXPECT_EQ(mode.menu.giftboxdist, 50000.0f);
    EXPECT_EQ(mode.menu.giftbox_reached, 0);
    EXPECT_EQ(mode.menu.worldValues().renderResetPending, 1);
    EXPECT_EQ(scene.frontEndValues().runStartArg, 1);
    EXPECT_EQ(mode.menu.runValues().placementRandomState, 873874546);
    EXPECT_EQ(mode.menu.runValues().startPromptState, 1);
  }
  {
    ModeMenu mode("minigame_HillClimb6");
    mode.menu.resetgame(0);
    for (int32_t slot = 1; slot <= 6; ++slot) EXPECT_EQ(scene.frontEndValues().shootReady[slot], 1) << slot;
    EXPECT_EQ(mode.menu.shaderSet().alphaCuts.size(), 6u);
  }
  scope.reset();

  // The seed is the level x 23457; one value is drawn after it.
  ModeMenu mode("minigame_HillClimb6");
  mode.menu.sellevel2 = 3;
  mode.menu.resetgame(0);
  const int32_t after = NextRandom();
  SetRandomSeed(70371);
  NextRandom();
  EXPECT_EQ(after, NextRandom());
}

TEST(FrontEndRunReset, ARestartDropsTheRunningActionSequences) {
  ModeMenu mode("minigame_TankvsZombie");
  mode.menu.startBombRun(0);
  mode.menu.startBombRun(1);
  ASSERT_EQ(mode.menu.actionSequences().scriptActors.size(), 2u);
  testing::internal::CaptureStdout();
  mode.menu.resetgame(0);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(mode.menu.actionSequences().scriptActors.empty())
      << "a bomb run of the last run would go on in the new one";
  EXPECT_NE(printed.find(" / antMenu::initCards / "), std::string::npos);
}

TEST(FrontEndRunReset, FillsTheTrackTablesOfTheMode) {
  const struct {
    const char* type;
    int32_t cell, flags, value;
  } cases[] = {{"minigame_HillClimb6", 0, 2, 1},
               {"minigame_carTrailer", 0, 32, 1},
               {"minigame_uphillTractor", 11, 0, 0},
               {"minigame_uphillTractor", 12, 128, 1}};
  for (const auto& c : cases) {
    auto scene = std::make_unique<Scene>();
    testsupport::MinigameScope scope(scene.get());
    ModeMenu mode(c.type);
    mode.menu.resetgame(0);
    EXPECT_EQ(scene->track().trackFlags[c.cell], c.flags) << c.type << " cell " << c.cell;
    EXPECT_EQ(scene->track().trackValues[c.cell], c.value) << c.type << " cell " << c.cell;
  }
}
