// The enemies of a run: the records, the spawn points along the track and
// the animation tables the renderer loads for them.
#include <algorithm>
#include <cstdio>

#include "kernel/random.h"
#include "minigame/components/physics_components.h"
#include "minigame/state/actor_globals.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"

namespace zqv {

b2Body* actorMainBody(const ecs::Entity* entity) {
  const RigidBody* body = entity != nullptr ? entity->getComponent<RigidBody>() : nullptr;
  return body != nullptr && !body->bodies.empty() ? body->bodies.front() : nullptr;
}

jzvrender* actorRenderer(const antMenu& menu) { return menu.owner != nullptr ? menu.owner->renderer : nullptr; }

void ActorSoundPort::play(const antMenu& menu, const std::string& name, int32_t source, int32_t loop,
                          int32_t onlyIfIdle, float volume) {
  if (menu.owner != nullptr) menu.owner->playSound(name, source, loop, onlyIfIdle, volume);
}

bool ActorSoundPort::isPlaying(const antMenu& menu, int32_t source) { return menu.isSoundPlaying(source); }

namespace {

constexpr const char* kSoldierSourceFile = "src/minigame/actors/soldier_setup.cpp";

// How the spawn parameters change after each full set-up, by tier (7 and
// above read the last column).
constexpr float kSpacingRangeDrop[8] = {10, 10, 3, 3, 3, 3, 3, 3};
constexpr float kSpacingMinDrop[8] = {5, 5, 3, 3, 3, 3, 3, 3};
constexpr float kCountMinRise[8] = {3, 3, 1.2f, 1.2f, 1.1f, 1.1f, 1.1f, 1.1f};
constexpr float kCountRangeRise[8] = {3, 3, 1.3f, 1.3f, 1.1f, 1.1f, 1.1f, 1.1f};

// r mod (int)range; a range below 1 (a front end the run reset has not
// prepared) would divide by zero and gives 0 instead.
int32_t randomBelow(int32_t r, float range) {
  const auto n = static_cast<int32_t>(range);
  return n > 0 ? r % n : 0;
}

float randomFraction() { return static_cast<float>(NextRandom() % 10000) / 10000.0f; }

int32_t tierIndex(int32_t tier) { return std::clamp(tier, 0, 7); }

}  // namespace

void cMenuSoldierSetup::initSoldiers(int32_t rebuildRecords) {
  std::printf("%s / %s / %d\n", kSoldierSourceFile, "antMenu::initSoldiers", 956);
  menu_.soldierStep().soldierDepthCounter = -300.0f;
  menu_.worldUpkeep().worldUpkeepFrames = 5;
  Scene* scene = currentScene();
  if (rebuildRecords != 0) {
    menu_.computeTrackLength();
    if (scene != nullptr) scene->enemyUpkeep().spawnPoints.clear();
  }
  enemyTotal_ = 0;
  const bool alongTrack = modeSettings().soldiersAlongTrack != 0 && scene != nullptr;
  if (alongTrack) placeSpawnPoints(*scene);
  if (rebuildRecords != 0) buildSoldierRecords(scene);
  if (alongTrack) placeSpecialSpawnPoints(*scene);
}

void cMenuSoldierSetup::placeSpawnPoints(Scene& scene) {
  const int32_t mode = modeSettings().mode;
  const int32_t tier = menu_.currentTier();
  std::vector<SoldierSpawnPoint>& points = scene.enemyUpkeep().spawnPoints;
  const bool cutCounts = mode == 4 && tier >= 6;
  placeEnemyGroups(points, cutCounts);
  if (!cutCounts) tightenSpawning(tier);
  for (SoldierSpawnPoint& point : points) {
    const float width = static_cast<float>(5 + menu_.streamRandom(5) % 5);
    point.spread = mode == 4 ? width / 1.5f : randomFraction() * width + 2.0f;
  }
  if (mode != 4) {
    points.push_back(
        {menu_.soldierStep().sectionStart + static_cast<float>(menu_.trackLength) - 70.0f, 10.0f, 10 * tier + 15, 0});
  }
}

void cMenuSoldierSetup::placeEnemyGroups(std::vector<SoldierSpawnPoint>& points, bool cutCounts) {
  float x = modeSettings().mode == 4 ? 90.0f : 70.0f;
  if (menu_.soldierStep().sectionStart > 50.0f) x += 35.0f;
  while (x < static_cast<float>(menu_.trackLength) - 60.0f) {
    const int32_t r1 = menu_.streamRandom(1);
    int32_t count =
        static_cast<int32_t>(spawning_.countMin + static_cast<float>(randomBelow(r1, spawning_.countRange)));
    if (cutCounts) count = count * 60 / 100;
    points.push_back({menu_.soldierStep().sectionStart + x, 0.0f, count, 0});
    enemyTotal_ += count;
    const int32_t r3 = menu_.streamRandom(3);
    // At least 1: a front end the run reset has not prepared has a
    // spacing of 0, which would never leave the loop.
    x += std::max(1.0f, spawning_.spacingMin + static_cast<float>(randomBelow(r3, spawning_.spacingRange)));
  }
  enemyLastX_ = x;
}

void cMenuSoldierSetup::resetSpawning(bool flying) {
  enemyLastX_ = 0;
  spawning_.spacingRange = flying ? 65.0f : 45.0f;
  spawning_.spacingMin = flying ? 35.0f : 25.0f;
  spawning_.countMin = 3.0f;
  spawning_.countRange = 2.0f;
}

void cMenuSoldierSetup::tightenSpawning(int32_t tier) {
  const int32_t k = tierIndex(tier);
  spawning_.spacingRange = std::max(10.0f, spawning_.spacingRange - kSpacingRangeDrop[k]);
  spawning_.spacingMin = std::max(10.0f, spawning_.spacingMin - kSpacingMinDrop[k]);
  spawning_.countMin += kCountMinRise[k];
  spawning_.countRange += kCountRangeRise[k];
}

void cMenuSoldierSetup::buildSoldierRecords(const Scene* scene) {
  const MinigameModeSettings& settings = modeSettings();
  const int32_t mode = settings.mode;
  menu_.soldierStep().soldiers.clear();
  SoldierRecord working;
  int32_t index = 0;
  auto append = [&] {
    working.index = index++;
    menu_.soldierStep().soldiers.push_back(working);
  };
  const bool rider = settings.tankVehicle != 0 && mode != 5;
  if (rider) {
    working.kind = 1;
    working.variant = 2;
    working.anchorChoice = 0;
    append();
  }
  working.anchorChoice = 1;
  const int32_t planes = mode == 5 ? 6 : 2;
  for (int32_t i = 0; i < planes; ++i) {
    working.kind = 2;
    working.variant = 2;
    append();
  }
  if (settings.soldiersAlongTrack != 0) {
    static constexpr int32_t kRuns[8][2] = {{6, 0}, {6, 1}, {28, 2}, {6, 0}, {6, 1}, {6, 3}, {28, 2}, {6, 4}};
    for (const auto& run : kRuns) {
      for (int32_t i = 0; i < run[0]; ++i) {
        working.kind = 3;
        working.variant = run[1];
        working.startOffset = static_cast<float>(NextRandom() % 30 - 200);
        working.laneOffset = 0;
        append();
      }
    }
  }
  if (rider && scene != nullptr && scene->enemyUpkeep().extraRider != 0) {
    working.kind = 1;
    working.variant = 2;
    working.startOffset = 0;
    append();
  }
  for (int32_t i = 0; i < 3; ++i) {
    working.kind = 3;
    working.variant = 2;
    working.spawnGroup = 1;
    working.startOffset = static_cast<float>(NextRandom() % 30 - 200);
    append();
  }
}

void cMenuSoldierSetup::placeSpecialSpawnPoints(Scene& scene) {
  const int32_t n = menu_.currentTier() + 1;
  const int32_t length = menu_.trackLength - 60;
  const int32_t step = length / (n + 1);
  int32_t placed = 0;
  for (int32_t p = step; p < length && placed < n; p += step, ++placed) {
    scene.enemyUpkeep().spawnPoints.push_back({menu_.soldierStep().sectionStart + static_cast<float>(p), 2.0f, 1, 1});
  }
}

}  // namespace zqv
