#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "../factory_support.h"
#include "../minigame_scope.h"
#include "../scene_support.h"
#include "fs/fs_test_support.h"
#include "fs/mem_file.h"
#include "kernel/random.h"
#include "minigame/components/object_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/view_components.h"
#include "minigame/framework/util/binder.h"
#include "minigame/scene/number_reader.h"
#include "minigame/state/game_rule.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/scene_events.h"

using namespace zqv;
using factory_support::ModeScope;
using scene_support::EventLog;
using scene_support::InitScene;

namespace {

struct CountingRule : GameRule {
  CountingRule(Scene* scene, std::string label) : GameRule(scene), label(std::move(label)) {}
  std::string name() const override { return label; }
  void start() override { ++starts; }
  void finish() override { ++finishes; }
  bool isWon() const override { return true; }
  std::string label;
  int starts = 0;
  int finishes = 0;
};

GameRule* makeRaceRule(Scene* scene) { return new CountingRule(scene, "race"); }

TEST(SceneInit, BuildsFiveWorldsWithTheirGroundsAndStandsStill) {
  InitScene s;
  const Scene& scene = *s.scene;
  EXPECT_EQ(scene.worlds.size(), 5u);
  EXPECT_EQ(scene.grounds.size(), 5u);
  EXPECT_EQ(scene.groundsPart().decorGrounds.size(), 5u);
  EXPECT_EQ(scene.groundsPart().playableGroundIndices, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(scene.playableGround(scene.groundsPart().currentPlayable).get(),
            scene.getGround(scene.groundsPart().currentGround).get());
  EXPECT_NE(scene.getGround(3).get(), nullptr);
  EXPECT_EQ(scene.groundsPart().mainGround.get(), scene.grounds[1].get());
  // The normal rule's start switches the played ground's world on.
  for (int w = 0; w < 5; ++w) EXPECT_EQ(s.stepping(w), w == 3) << w;
  EXPECT_TRUE(scene.isPaused());
  EXPECT_EQ(scene.levelFlow().levelGroup, "0");
  EXPECT_EQ(scene.ruleValues().timeLimit, 100.0);
  EXPECT_EQ(scene.ruleValues().fuelPickup, 1.5);
  EXPECT_EQ(scene.sceneCamera().pan.dragScaleX, 200.0f);
  EXPECT_EQ(scene.sceneCamera().pan.dragScaleY, 100.0f);
  EXPECT_EQ(scene.run.owner, &scene);
  EXPECT_EQ(scene.camera.get()->getComponent<EntityInfo>()->name, "camera");
  for (int i = 0; i < 5; ++i) {
    const b2Filter filter = scene.groundFilterAt(i);
    const bool end = i == 0 || i == 4;
    EXPECT_EQ(filter.categoryBits, end ? 0 : 1) << i;
    EXPECT_EQ(filter.maskBits, end ? 0 : 0x1F) << i;
    EXPECT_EQ(scene.groundFilter(scene.grounds[static_cast<size_t>(i)]).maskBits, filter.maskBits) << i;
    const auto* decor = scene.groundsPart().decorGrounds[static_cast<size_t>(i)].get()->getComponent<FixtureList>();
    EXPECT_EQ(decor->segments[0]->GetFilterData().maskBits, 0) << "decor grounds collide with nothing";
  }
}

TEST(ScenePause, FinishOnceThenTheCountdownPauses) {
  struct Case {
    const char* mode;
    bool pausedBefore;
    float countdown;
  };
  for (const Case& c : {Case{"minigame_TankvsZombie", false, 3.0f}, Case{"minigame_TankvsZombie", true, 3.0f},
                        Case{"minigame_FlyRacer", false, 7.0f}}) {
    InitScene s(c.mode);
    Scene& scene = *s.scene;
    scene.setPaused(c.pausedBefore);
    EventLog log(scene);
    scene.run.running = true;
    scene.finishGame();
    scene.updatePauseCountdown(0.5f);
    scene.finishGame();
    EXPECT_EQ(log.finishes, 1) << c.mode;
    EXPECT_FALSE(scene.run.running);
    EXPECT_FLOAT_EQ(scene.levelFlow().pauseCountdown, c.countdown - 0.5f) << "no second countdown";
    scene.updatePauseCountdown(c.countdown - 0.75f);
    EXPECT_EQ(scene.isPaused(), c.pausedBefore) << "not yet";
    scene.updatePauseCountdown(0.25f);
    EXPECT_TRUE(scene.isPaused());
    EXPECT_FALSE(s.stepping(2));
    EXPECT_EQ(scene.levelFlow().pauseCountdown, 0.0f);
    EXPECT_EQ(log.pauses, c.pausedBefore ? std::vector<bool>{} : std::vector<bool>{true});
    scene.setPaused(false);
    scene.updatePauseCountdown(10.0f);
    EXPECT_FALSE(scene.isPaused()) << "a countdown of 0 does nothing";
  }
}

TEST(SceneRules, LevelGroupsInstallTheirRuleAndKeepItWithoutAFactory) {
  Kocsi3D game("minigame");
  game.registerFallbackGroups();
  game.registerLevelGroup("race", 2,
                          RuleFactory(new util::FunctorHandler<RuleFactory, GameRule* (*)(Scene*)>(&makeRaceRule)));
  InitScene s;
  Scene& scene = *s.scene;
  EXPECT_EQ(scene.ruleName("0", 0), "normal");
  EXPECT_FALSE(scene.isWin());

  game.levelGroups["race"][1].ghost.resize(4);
  scene.setLevelGroup("race");
  auto* rule = static_cast<CountingRule*>(scene.gameRule);
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(scene.ruleName("race", 0), "race");
  EXPECT_TRUE(scene.isWin());
  scene.setLevelGroup("empty");
  EXPECT_EQ(scene.gameRule, rule) << "the fallback has no factory";
  EXPECT_EQ(scene.levelFlow().levelGroup, "empty");

  scene.run.exitReached = true;
  scene.run.raceTime = 12;
  scene.restartLevel();
  EXPECT_EQ(rule->starts, 1);
  EXPECT_FALSE(scene.run.exitReached);
  EXPECT_EQ(scene.run.raceTime, 0.0);
  scene.finishGame();
  EXPECT_EQ(rule->finishes, 1);
  EXPECT_TRUE(game.levelGroups["race"][1].ghost.empty());
  EXPECT_EQ(game.levelGroups["race"][1].ghost.capacity(), 0u);
}

TEST(TrackTables, CellsAndTheirEdges) {
  Scene scene;
  scene.track().trackFlags[9999] = 7;
  scene.track().trackFlags[0] = 3;
  struct Case {
    float x;
    int32_t flags;
    bool error;
  };
  for (const Case& c :
       {Case{99999.9f, 7, false}, Case{100000.0f, 3, true}, Case{-10.0f, 3, true}, Case{-5.0f, 3, false}}) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(scene.trackFlagsAt(c.x), c.flags) << c.x;
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, c.error ? "ERROR fixarray[index] \n" : "") << c.x;
  }
  scene.setTrackRange(95, 101, 5, 6);
  EXPECT_EQ(scene.track().trackFlags[9], 5);
  EXPECT_EQ(scene.track().trackValues[9], 6);
  EXPECT_EQ(scene.track().trackFlags[10], 0);
  EXPECT_EQ(scene.track().trackFlags[8], 0);
  scene.setTrackRange(99990, 100100, 1, 1);  // cells past the table are skipped
  EXPECT_EQ(scene.track().trackFlags[9999], 1);
}

// The segments of the track in order: (first cell, last cell, flags, value).
struct Segment {
  int32_t first, last, flags, value;
};
std::vector<Segment> segmentsOf(const Scene& scene) {
  std::vector<Segment> segments;
  for (int32_t c = 0; c < Scene::kTrackCells; ++c) {
    if (scene.track().trackFlags[c] == 0) continue;
    if (!segments.empty() && segments.back().last == c - 1 && segments.back().flags == scene.track().trackFlags[c]) {
      segments.back().last = c;
    } else {
      segments.push_back({c, c, scene.track().trackFlags[c], scene.track().trackValues[c]});
    }
  }
  return segments;
}

TEST(TrackTables, GeneratorsNumberEachKindsSegments) {
  for (uint32_t seed : {1u, 99u, 12345u}) {
    SetRandomSeed(seed);
    auto scene = std::make_unique<Scene>();
    scene->generateTrack();
    EXPECT_EQ(scene->track().trackFlags[0], 2) << seed;
    EXPECT_EQ(scene->track().trackValues[0], 1) << seed;
    const auto segments = segmentsOf(*scene);
    ASSERT_GT(segments.size(), 6u);
    std::map<int32_t, int32_t> next;  // by counter: bit 1 kinds share one
    for (size_t i = 0; i < segments.size(); ++i) {
      const Segment& s = segments[i];
      const int32_t kind = s.flags & ~4;
      const int32_t expectedKind = i % 3 == 0 ? 2 : i % 3 == 1 ? ((i / 3) % 2 == 0 ? 1 : 17) : 16;
      EXPECT_EQ(kind, expectedKind) << seed << " segment " << i;
      const int32_t counter = (kind & 1) != 0 ? 0 : kind;
      EXPECT_EQ(s.value, ++next[counter]) << seed << " segment " << i;
      if (i + 1 < segments.size()) {
        EXPECT_GE(segments[i + 1].first - s.last - 1, 1) << "a gap";
        EXPECT_LE(segments[i + 1].first - s.last - 1, 2) << "of 15 units";
      }
    }
    scene->generateTrackMode7();
    for (int32_t c = 0; c < 12; ++c) EXPECT_EQ(scene->track().trackFlags[c], 0) << c;
    EXPECT_EQ(scene->track().trackFlags[12], 128);
    EXPECT_EQ(scene->track().trackValues[12], 1);
    const auto seven = segmentsOf(*scene);
    EXPECT_EQ(seven[1].flags, 256);
    EXPECT_EQ(seven[3].value, 2);
  }
}

TEST(TerrainFiles, NumbersAndTheRoadFallback) {
  struct Case {
    const char* text;
    std::vector<float> values;
  };
  for (const Case& c :
       {Case{"1 2e1 -0.5", {1, 20, -0.5f}}, Case{"", {0}}, Case{"x 1.5e2, -3\n", {150, -3}}, Case{"7 ", {7}}}) {
    std::vector<float> values;
    readNumbers(c.text, values);
    EXPECT_EQ(values, c.values) << c.text;
  }

  fstest::TempHome home;
  cFileMan_MemData::RegisterCopy("script/minigame/level/terrain_base.txt", std::string("1 2 3"));
  cFileMan_MemData::RegisterCopy("script/minigame/level/terrain_base2.txt", std::string("4 5"));
  std::ofstream(home.Save("road2.txt")) << "6";
  ModeScope mode("minigame_TankvsZombie");
  const testsupport::MinigameScope current(nullptr, &mode.menu);
  Scene scene;
  scene.loadBaseTerrain();
  EXPECT_EQ(scene.terrain().baseHeights, (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(scene.terrain().roadHeights, scene.terrain().baseHeights) << "no road file";
  mode.menu.terrainVariant = 1;
  scene.loadBaseTerrain();
  EXPECT_EQ(scene.terrain().baseHeights, (std::vector<float>{4, 5}));
  EXPECT_EQ(scene.terrain().roadHeights, std::vector<float>{6});
  cFileMan_MemData::Unregister("script/minigame/level/terrain_base.txt");
  cFileMan_MemData::Unregister("script/minigame/level/terrain_base2.txt");
}

}  // namespace
