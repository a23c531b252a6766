#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "kernel/random.h"
#include "levelgen_support.h"
#include "minigame/components/ai_components.h"
#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/levelgen/level_generation.h"
#include "minigame/levelgen/placement_support.h"
#include "minigame/levelgen/series_marker.h"
#include "minigame/state/kocsi3d.h"

using namespace zqv;
using levelgen_support::Editor;

namespace {

// A flat current ground of 6000 samples (3000 units).
void flatten(Editor& e, float height = 0.0f) { e.map(e.current()).heights.assign(6000, height); }

// The x of every live entity of the kind, in increasing order.
std::vector<float> positionsOf(Editor& e, const std::string& kind) {
  std::vector<float> xs;
  for (EntityHandle& entity : levelgen::entitiesWith<EntityInfo>(e.world.get())) {
    if (entity.get()->getComponent<EntityInfo>()->name != kind) continue;
    const Position* at = entity.get()->getComponent<Position>();
    if (at != nullptr) xs.push_back(at->x);
  }
  std::sort(xs.begin(), xs.end());
  return xs;
}

size_t countWith(Editor& e, const std::string& kind) { return positionsOf(e, kind).size(); }

void flagEverywhere(Editor& e, int32_t flags, int32_t value) { e.scene->setTrackCells(0, 100000, flags, value); }

}  // namespace

TEST(ChunkPopulation, PowerupSpacingFromTheEarlierCount) {
  Editor e;  // mode 1 places powerups
  flatten(e);
  e.editor->placePowerups(e.world.get(), 5, 100, 2000);
  std::vector<float> xs = positionsOf(e, "powerapp");
  ASSERT_GE(xs.size(), 5u);
  EXPECT_GE(xs[0], 220.0f);
  EXPECT_LE(xs[0], 269.0f);
  for (size_t i = 1; i < xs.size(); ++i) {
    EXPECT_GE(xs[i] - xs[i - 1], 120.0f);
    EXPECT_LE(xs[i] - xs[i - 1], 169.0f);
  }
  EXPECT_EQ(e.editor->powerupsPlaced, static_cast<int32_t>(xs.size()));

  Editor later;
  flatten(later);
  later.editor->powerupsPlaced = 10;
  later.editor->placePowerups(later.world.get(), 5, 100, 2500);
  xs = positionsOf(later, "powerapp");
  ASSERT_GE(xs.size(), 3u);
  EXPECT_GE(xs[0], 520.0f);
  for (size_t i = 1; i < xs.size(); ++i) {
    EXPECT_GE(xs[i] - xs[i - 1], 420.0f);
    EXPECT_LE(xs[i] - xs[i - 1], 469.0f);
  }

  // A chunk shorter than the first offset places none; mode 2 has none.
  Editor shortChunk;
  flatten(shortChunk);
  shortChunk.editor->placePowerups(shortChunk.world.get(), 5, 100, 219);
  EXPECT_EQ(countWith(shortChunk, "powerapp"), 0u);
  Editor mode2("minigame_HillClimb6");
  flatten(mode2);
  mode2.editor->placePowerups(mode2.world.get(), 5, 100, 2000);
  EXPECT_EQ(countWith(mode2, "powerapp"), 0u);
}

TEST(ChunkPopulation, StreamsRepeatFromTheSameState) {
  auto run = [](uint32_t stream) {
    Editor e;
    flatten(e);
    e.editor->powerupStream = stream;
    e.editor->placePowerups(e.world.get(), 5, 0, 2000);
    return std::make_pair(positionsOf(e, "powerapp"), e.editor->powerupStream);
  };
  const auto first = run(kPowerupStreamStart);
  EXPECT_EQ(run(kPowerupStreamStart), first);
  EXPECT_NE(run(first.second).first, first.first);
  EXPECT_EQ(placementStep(0), (0u - 771171059u) & 0x7FFFFFFFu);
}

TEST(ChunkPopulation, FuelGapsGrowByTenOutsideModeSeven) {
  Editor e;
  flatten(e);
  e.editor->placeFuel(e.world.get(), 5, 100, 2500);
  const std::vector<float> xs = positionsOf(e, "fuel");
  ASSERT_GE(xs.size(), 5u);
  EXPECT_GE(xs[0], 200.0f);
  EXPECT_LE(xs[0], 279.0f);
  for (size_t i = 1; i < xs.size(); ++i) {
    const float fixed = 100.0f + 10.0f * static_cast<float>(i - 1);
    EXPECT_GE(xs[i] - xs[i - 1], fixed) << i;
    EXPECT_LE(xs[i] - xs[i - 1], fixed + 79.0f) << i;
  }
  EXPECT_EQ(e.editor->fuelCansPlaced, static_cast<int32_t>(xs.size()));

  Editor tractor("minigame_uphillTractor");
  flatten(tractor);
  tractor.editor->placeFuel(tractor.world.get(), 5, 100, 1000);
  const std::vector<float> steady = positionsOf(tractor, "fuel");
  ASSERT_EQ(steady.size(), 8u);
  for (size_t i = 0; i < steady.size(); ++i) EXPECT_EQ(steady[i], 100.0f + 102.0f * static_cast<float>(i + 1));

  Editor shortChunk;
  flatten(shortChunk);
  shortChunk.editor->placeFuel(shortChunk.world.get(), 5, 100, 199);
  EXPECT_EQ(countWith(shortChunk, "fuel"), 0u);
}

TEST(ChunkPopulation, MinesComeOnePerGroupUntilTheSeventh) {
  Editor e;
  flatten(e);
  flagEverywhere(e, 2, 1);
  e.editor->placeHazards(e.world.get(), 11, 0, 3000, 2);
  const std::vector<float> xs = positionsOf(e, "bonus");
  ASSERT_GE(xs.size(), 8u);
  // Groups are at least 15 apart; mines of one group 1.5.
  std::vector<int> groups;
  for (size_t i = 0; i < xs.size(); ++i) {
    if (i > 0 && xs[i] - xs[i - 1] < 2.0f) {
      ++groups.back();
    } else {
      groups.push_back(1);
    }
  }
  ASSERT_GE(groups.size(), 7u);
  for (int g = 0; g < 6; ++g) EXPECT_EQ(groups[g], 1) << g;
  EXPECT_TRUE(groups[6] == 2 || groups[6] == 3) << groups[6];

  // Without the flag nothing; the same seed, the same places.
  Editor none;
  flatten(none);
  none.editor->placeHazards(none.world.get(), 11, 0, 3000, 2);
  EXPECT_EQ(countWith(none, "bonus"), 0u);
  Editor again;
  flatten(again);
  flagEverywhere(again, 2, 1);
  again.editor->placeHazards(again.world.get(), 11, 0, 3000, 2);
  EXPECT_EQ(positionsOf(again, "bonus"), xs);
}

TEST(ChunkPopulation, BallsRocksAndFallingObjects) {
  // k = (value - 1) mod 3 = 0: one ball per position.
  Editor e;
  flatten(e);
  flagEverywhere(e, 16 | 4 | 0x80, 1);
  e.editor->placeHazards(e.world.get(), 3, 0, 1000, 16);
  const size_t balls = countWith(e, "ball");
  EXPECT_GT(balls, 0u);
  EXPECT_LE(balls, 1000u / 50u);

  // Rocks: the track value shortens their step.
  auto rockGaps = [](int32_t value) {
    Editor r;
    flatten(r);
    flagEverywhere(r, 4, value);
    r.editor->placeHazards(r.world.get(), 3, 0, 3000, 4);
    const std::vector<float> xs = positionsOf(r, "rockrock");
    EXPECT_EQ(r.scene->levelGen().rockList.size(), xs.size());
    EXPECT_EQ(r.editor->rockCounter, static_cast<int32_t>(xs.size()) + 1);
    float widest = 0;
    for (size_t i = 1; i < xs.size(); ++i) widest = std::max(widest, xs[i] - xs[i - 1]);
    return widest;
  };
  EXPECT_LE(rockGaps(1), 89.0f);
  EXPECT_LE(rockGaps(9), 50.0f - 32.0f + 23.0f);

  // Meteors carry their look, variant 1 to 5.
  e.editor->placeHazards(e.world.get(), 3, 0, 300, 0x80);
  const auto meteors = levelgen::entitiesWith<extrameteor>(e.world.get());
  ASSERT_FALSE(meteors.empty());
  for (const EntityHandle& m : meteors) {
    const extrameteor* look = m.get()->getComponent<extrameteor>();
    EXPECT_GE(look->variant, 1);
    EXPECT_LE(look->variant, 5);
  }
}

TEST(ChunkPopulation, PlacedBalloonsBobByTheirBehaviour) {
  Editor e;
  flatten(e, 1.0f);
  e.editor->placeHazards(e.world.get(), 7, 0, 3000, 8);
  const auto balloons = levelgen::entitiesWith<SpecialItem>(e.world.get());
  ASSERT_FALSE(balloons.empty());
  for (const EntityHandle& balloon : balloons) {
    const AnimState* host = balloon.get()->getComponent<AnimState>();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->trees.count("balloon"), 1u) << "every placed balloon carries its behaviour";
  }
}

TEST(ChunkPopulation, MeteorsAreProjectileBodiesInTheGroundsWorld) {
  Editor e;
  flatten(e);
  flagEverywhere(e, 0x80, 2);
  e.editor->placeHazards(e.world.get(), 3, 0, 300, 0x80);
  const auto meteors = levelgen::entitiesWith<extrameteor>(e.world.get());
  ASSERT_FALSE(meteors.empty());
  const EntityHandle physicalWorld = e.scene->worldOf(e.current());
  ASSERT_NE(physicalWorld.get(), nullptr);
  const b2World* physics = physicalWorld.get()->getComponent<PhysicalWorld>()->world;
  for (const EntityHandle& m : meteors) {
    EXPECT_EQ(m.get()->getComponent<EntityInfo>()->name, "projectile");
    const RigidBody* rigid = m.get()->getComponent<RigidBody>();
    ASSERT_TRUE(rigid != nullptr && !rigid->bodies.empty());
    const b2Body* body = rigid->bodies.front();
    EXPECT_EQ(body->GetWorld(), physics);
    EXPECT_EQ(body->GetLinearVelocity(), b2Vec2(0.0f, 0.0f));
    // Rows rise 0.3 a meteor from 0.4 above the flat ground.
    const float step = (body->GetPosition().y - 0.4f) / 0.3f;
    EXPECT_NEAR(step, std::round(step), 1e-3f);
  }
}

TEST(ChunkPopulation, StarPatternsAndTheStarLine) {
  Editor e("minigame_HillClimb6");
  flatten(e, 2.0f);
  SetRandomSeed(4);
  e.editor->placeStars(e.world.get(), 1, 0, 400);
  const size_t stars = countWith(e, "bonus");
  // Budget (25 - 0) x (b - a) x 2 / 200 with b - a from 351 to 370.
  EXPECT_GE(stars, 87u);
  EXPECT_LE(stars, 92u + 15u);
  size_t bucketed = 0;
  for (const auto& bucket : e.scene->levelGen().cellEntities) bucketed += bucket.size();
  EXPECT_EQ(bucketed, stars);

  // Tier 25: no budget, no stars.
  Editor high("minigame_HillClimb6");
  flatten(high);
  high.mode.menu.sellevel2 = 25 * 9 + 1;
  high.editor->placeStars(high.world.get(), 1, 0, 400);
  EXPECT_EQ(countWith(high, "bonus"), 0u);

  // Mode 4: a star every 5 units, 7 above the ground 70 samples on.
  Editor line("minigame_FlyRacer");
  flatten(line);
  for (size_t i = 0; i < 6000; ++i) line.map(line.current()).heights[i] = static_cast<float>(i) * 0.01f;
  SetRandomSeed(4);
  line.editor->placeStars(line.world.get(), 1, 100, 300);
  std::vector<float> xs;
  for (EntityHandle& s : levelgen::entitiesWith<Bonus>(line.world.get())) {
    const Position* at = s.get()->getComponent<Position>();
    xs.push_back(at->x);
    EXPECT_NEAR(at->y, (at->x * 2.0f + 70.0f) * 0.01f + 7.0f, 1e-3f);
  }
  std::sort(xs.begin(), xs.end());
  ASSERT_GE(xs.size(), 30u);
  for (size_t i = 1; i < xs.size(); ++i) EXPECT_EQ(xs[i] - xs[i - 1], 5.0f);

  // A star past the last bucket goes to bucket 0 with the guard's line.
  Editor far("minigame_FlyRacer");
  far.map(far.current()).heights.assign(70000, 0.0f);
  for (auto& bucket : far.scene->levelGen().cellEntities) bucket.clear();
  testing::internal::CaptureStdout();
  far.editor->placeStars(far.world.get(), 1, 15000, 15040);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("ERROR fixarray[index] \n"), std::string::npos);
  EXPECT_EQ(far.scene->levelGen().cellEntities[0].size(), countWith(far, "bonus"));
}

TEST(PlacementTools, RandomBumpsFillTheExtraSamples) {
  Editor e;
  HeightMap2d map;
  map.heights.assign(300, 0.0f);
  map.deformation.assign(300, 5.0f);
  SetRandomSeed(8);
  addRandomBumps(map);
  float total = 0;
  for (size_t i = 0; i < 300; ++i) {
    EXPECT_EQ(map.heights[i], map.deformation[i]) << i;
    total += map.deformation[i];
  }
  EXPECT_GT(total, 0.0f);
  // 100 bumps, three draws each.
  SetRandomSeed(8);
  for (int i = 0; i < 300; ++i) NextRandom();
  const int32_t next = NextRandom();
  SetRandomSeed(8);
  addRandomBumps(map);
  EXPECT_EQ(NextRandom(), next);

  // A bump wider than the ground is skipped, its draws still taken.
  HeightMap2d tiny;
  tiny.heights.assign(12, 0.0f);
  tiny.deformation.assign(12, 0.0f);
  addRandomBumps(tiny);
  EXPECT_EQ(tiny.heights, std::vector<float>(12, 0.0f));
}

TEST(PlacementTools, GatesNeverOnAFallSwingsMayAndRulesKeepDistance) {
  Editor e;
  HeightMap2d& map = e.map(e.current());
  // A saw: rising 0.2 per unit for 10 units, falling 0.2 per unit for 10.
  map.heights.resize(1300);
  for (size_t i = 0; i < map.heights.size(); ++i) {
    const float x = static_cast<float>(i) * 0.5f;
    const float u = std::fmod(x, 20.0f);
    map.heights[i] = u < 10.0f ? 0.2f * u : 0.2f * (20.0f - u);
  }
  SetRandomSeed(21);
  e.editor->placeGates(e.world.get(), e.current(), 1, 8, 600);
  e.editor->placeSwings(e.world.get(), e.current(), 1, 8, 600);
  e.editor->placeFallenTrees(e.world.get(), e.current(), 1, 8, 600);
  const auto h = [&](float x) { return levelgen::heightAt(map, x); };
  for (float x : positionsOf(e, "kapu")) EXPECT_GE(h(x + 2.0f) - h(x), 0.0f) << x;
  bool swingOnFall = false;
  for (float x : positionsOf(e, "hinta")) swingOnFall |= h(x + 2.0f) < h(x);
  EXPECT_TRUE(swingOnFall);
  std::vector<float> used = e.editor->usedPositions;
  EXPECT_EQ(used.size(), countWith(e, "kapu") + countWith(e, "hinta") + countWith(e, "kidoltfa"));
  std::sort(used.begin(), used.end());
  for (size_t i = 1; i < used.size(); ++i) EXPECT_GE(used[i] - used[i - 1], 15.0f);

  // Not the current ground: nothing.
  const size_t before = countWith(e, "kapu");
  e.editor->placeGates(e.world.get(), e.scene->playableGround(0), 1, 8, 600);
  EXPECT_EQ(countWith(e, "kapu"), before);
}

TEST(PlacementTools, FuelAtMarksAndLogsInTheValley) {
  Editor e;
  HeightMap2d& map = e.map(e.current());
  map.heights.assign(400, 0.0f);
  map.heights[30] = 1.0f;   // a peak
  map.heights[60] = 1.0f;   // too close to the first
  map.heights[200] = 1.0f;  // far enough
  SeriesMarker marker;
  marker.mark(map.heights, 1.0f, 1, 50, -1, 1);
  EXPECT_EQ(marker.labels[30], 1);
  EXPECT_EQ(marker.labels[60], -1);
  EXPECT_EQ(marker.labels[200], 1);
  e.editor->placeFuelAtMarks(e.world.get(), e.current());
  EXPECT_EQ(positionsOf(e, "fuel"), (std::vector<float>{15.0f, 100.0f}));

  for (size_t i = 0; i < map.heights.size(); ++i) map.heights[i] = std::fabs(static_cast<float>(i) * 0.5f - 70.0f);
  e.editor->placeLogsInValley(e.world.get(), e.current(), 1, 3, 150);
  EXPECT_EQ(positionsOf(e, "faronk"), (std::vector<float>{67.0f, 70.0f, 73.0f}));
}

TEST(PlacementTools, ObstacleStacksAndGroups) {
  Editor e;
  HeightMap2d& map = e.map(e.current());
  map.heights.assign(1300, 0.0f);
  SetRandomSeed(2);
  EXPECT_TRUE(e.editor->placeObstacleStack(e.world.get(), e.current(), 6, 0, 1, 30.0f, 540, true));
  EXPECT_EQ(levelgen::entitiesWith<Obstackle>(e.world.get()).size(), 6u);
  EXPECT_LT(e.editor->usedPositions.back(), 270.0f);
  // Obstacle groups with no obstacles or no groups place nothing.
  e.editor->placeObstacleGroups(e.world.get(), e.current(), 0, 3, 1);
  e.editor->distributeObstacleGroups(e.world.get(), e.current(), 0, 5, 0, 1);
  EXPECT_EQ(levelgen::entitiesWith<Obstackle>(e.world.get()).size(), 6u);
  e.mode.menu.trackLength = 600;
  e.editor->placeObstacleGroups(e.world.get(), e.current(), 9, 3, 1);
  EXPECT_EQ(levelgen::entitiesWith<Obstackle>(e.world.get()).size(), 15u);
  e.editor->placeObstaclesAtMiddle(e.world.get(), e.current(), 1, 2, 600);
  EXPECT_EQ(levelgen::entitiesWith<Obstackle>(e.world.get()).size(), 23u);
}

// Each placement tool's objects stand in the ground's physical world with
// bodies of their own: the swing and the gate hang on a joint.
TEST(PlacementTools, EveryToolsObjectsHaveTheirBodiesInTheGroundsWorld) {
  struct Case {
    const char* tool;
    std::function<void(Editor&)> place;
    std::vector<std::string> kinds;
    bool jointed;
  };
  const Case cases[] = {
      {"obstacles at random",
       [](Editor& e) { e.editor->placeObstaclesRandomly(e.world.get(), e.current(), 2.0f, 3); },
       {"obstacle"},
       false},
      {"an obstacle stack",
       [](Editor& e) { e.editor->placeObstacleStack(e.world.get(), e.current(), 3, 0, 1, 30.0f, 540, true); },
       {"obstacle"},
       false},
      {"obstacles at the middle",
       [](Editor& e) { e.editor->placeObstaclesAtMiddle(e.world.get(), e.current(), 1, 1, 600); },
       {"obstacle"},
       false},
      {"fallen trees",
       [](Editor& e) { e.editor->placeFallenTrees(e.world.get(), e.current(), 1, 3, 600); },
       {"kidoltfa"},
       false},
      {"swings", [](Editor& e) { e.editor->placeSwings(e.world.get(), e.current(), 1, 3, 600); }, {"hinta"}, true},
      {"gates", [](Editor& e) { e.editor->placeGates(e.world.get(), e.current(), 1, 3, 600); }, {"kapu"}, true},
      {"large rocks",
       [](Editor& e) { e.editor->placeLargeRocks(e.world.get(), e.current(), 1, 3, 600); },
       {"object_nagyrock01", "object_nagyrock02"},
       false},
      {"logs and rubber",
       [](Editor& e) { e.editor->placeLogsAndRubber(e.world.get(), e.current(), 1, 4, 600); },
       {"object_faronkb01", "object_faronkb02", "object_faronkb03", "object_gumikb01", "object_gumikb02",
        "object_gumikb03"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    Editor e;
    e.map(e.current()).heights.assign(1300, 0.0f);
    SetRandomSeed(3);
    c.place(e);
    const b2World* groundWorld =
        levelgen::physicalWorldOf(*e.scene, e.current()).get()->getComponent<PhysicalWorld>()->world;
    size_t placed = 0;
    for (EntityHandle& entity : levelgen::entitiesWith<EntityInfo>(e.world.get())) {
      const std::string& kind = entity.get()->getComponent<EntityInfo>()->name;
      if (std::find(c.kinds.begin(), c.kinds.end(), kind) == c.kinds.end()) continue;
      ++placed;
      const RigidBody* rigid = entity.get()->getComponent<RigidBody>();
      ASSERT_NE(rigid, nullptr) << kind;
      ASSERT_FALSE(rigid->bodies.empty()) << kind;
      const b2Body* body = rigid->bodies.front();
      EXPECT_EQ(body->GetWorld(), groundWorld) << kind;
      EXPECT_NE(body->GetFixtureList(), nullptr) << kind;
      EXPECT_EQ(entity.get()->getComponent<GroundInfo>()->ground.get(), e.current().get()) << kind;
      EXPECT_EQ(body->GetJointList() != nullptr, c.jointed) << kind;
      const Position* at = entity.get()->getComponent<Position>();
      ASSERT_NE(at, nullptr);
      EXPECT_FLOAT_EQ(at->x, body->GetPosition().x) << kind;
    }
    EXPECT_GT(placed, 0u);
  }
}

TEST(ChunkPopulation, ARunResetRepeatsThePowerups) {
  factory_support::ModeScope mode("minigame_TankvsZombie");
  Kocsi3D game("minigame");
  game.editorControl = util::smartPtr<EditorControlSystem>(new EditorControlSystem());
  game.editorControl->powerupStream = 12345u;
  game.editorControl->fuelStream = 777u;
  game.frontEnd->resetgame(0);
  EXPECT_EQ(game.editorControl->powerupStream, kPowerupStreamStart);
  EXPECT_EQ(game.editorControl->fuelStream, 777u) << "the fuel stream is never set back";
}
