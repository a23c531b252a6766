// The track segments as the level grows: the next segment added as the
// player nears the newest one's end, a segment's entry (its bonus, its
// environment, its world built into a free slot) and its population of
// soldiers, powerups, stars, fuel and hazards.
#include <algorithm>
#include <cmath>

#include "minigame/components/object_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/framework/ecs/entity.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"
#include "minigame/systems/editor_control_system.h"
#include "minigame/ui_helpers/front_end_helpers.h"
#include "minigame/world/internal/segments.h"
#include "minigame/world/jzvrender.h"
#include "minigame/world/world_jobs.h"

namespace zqv {

namespace {

// The lead in world units before a trigger where a segment counts as begun.
float leadQuarter(const jzvrender& r) { return static_cast<float>(r.segmentLead) * 0.25f; }

void growSoldier(const jzvrender& r, float amount) {
  ecs::Entity* player = r.scene() != nullptr ? r.scene()->player.get() : nullptr;
  extraSoldier* soldier = player != nullptr ? player->getComponent<extraSoldier>() : nullptr;
  if (soldier != nullptr) soldier->changeHealth(amount);
}

// Mode 3 carries the craters of the previous segment's ground run onto the
// current one.
void carryDeformation(const jzvrender& r, const TrackSegment& previous, const TrackSegment& current) {
  const Scene* scene = r.scene();
  if (scene == nullptr) return;
  ecs::Entity* ground = scene->playableGround(scene->groundsPart().currentPlayable).get();
  HeightMap2d* map = ground != nullptr ? ground->getComponent<HeightMap2d>() : nullptr;
  if (map == nullptr) return;
  const int64_t target = int64_t{current.groundPosition} + (int64_t{previous.trackValue} - current.trackValue) * 2;
  const int64_t count = int64_t{previous.sampleCount} - previous.groundPosition;
  const int64_t source = previous.groundPosition;
  const auto size = static_cast<int64_t>(map->heights.size());
  if (map->deformation.size() < map->heights.size()) map->deformation.resize(map->heights.size(), 0.0f);
  for (int64_t i = 0; i < count; ++i) {
    const int64_t from = source + i;
    const int64_t to = target + i;
    if (from < 0 || to < 0 || from >= size || to >= size) continue;
    const float amount = map->deformation[static_cast<size_t>(from)];
    map->heights[static_cast<size_t>(to)] += amount;
    map->deformation[static_cast<size_t>(to)] += amount;
  }
  if (count > 0) {
    r.scene()->rebuildGroundStrips(static_cast<int32_t>(std::clamp<int64_t>(target, 0, size)),
                                   static_cast<int32_t>(std::min<int64_t>(count, size)),
                                   scene->groundsPart().currentPlayable);
  }
}

// What one pass of the segment update reads of the frame.
struct SegmentFrame {
  antMenu* front;
  float x;
  float y;
  int32_t mode;
  bool racing;
};

// Progress into the distance score.
void scoreProgress(jzvrender& r, const SegmentFrame& f) {
  float progress = 0;
  if (f.mode == 1) {
    progress = f.x - r.values.lastProgressX;
    if (progress > 0) growSoldier(r, progress * 0.5f);
    r.values.lastProgressX = f.x;
  } else if (f.mode == 7) {
    if (f.racing && f.y > r.values.highestY) {
      progress = f.y - r.values.highestY;
      r.values.highestY = f.y;
    }
  } else if (f.mode >= 2 && f.mode <= 6) {
    progress = f.x - r.values.lastProgressX;
    r.values.lastProgressX = f.x;
  }
  if (f.racing && progress > 0 && f.mode >= 1 && f.mode <= 7 && f.front != nullptr) f.front->score += progress;
}

// The next segment once the player nears the newest one's end.
void growTrack(jzvrender& r, const SegmentFrame& f) {
  const int32_t n = r.trackSegments().newestSegment;
  TrackSegment& newest = r.segments[n];
  if (!(f.x > newest.triggerX - leadQuarter(r) - 10.0f && newest.nextAdded == 0)) return;
  newest.nextAdded = 1;
  antMenu* front = f.front;
  if (front != nullptr) front->advanceSegmentLevel();
  int32_t u = 0;
  if (r.trackSegments().extendGround) {
    u = r.trackSegments().extendGround();
  } else if (r.game() != nullptr && r.game()->trackExtension) {
    u = r.game()->trackExtension();
  }
  const int32_t samples = r.trackSegments().playableSamples(2);
  const int32_t level = front != nullptr ? front->segmentLevel : 0;
  const float trigger = static_cast<float>(u) * 0.5f;
  const float worldStart = u > 0 ? static_cast<float>(u - r.segmentLead) * 0.5f : static_cast<float>(u) * 0.5f;
  r.segments.push_back(TrackSegment(trigger, 0, front != nullptr ? front->trackLength : 0,
                                    front != nullptr ? front->worldValues().trackValue : 0, worldStart,
                                    static_cast<float>(samples - 1) * 0.5f, level,
                                    front != nullptr ? front->environmentForLevel(level) : 0, 0, u, samples));
  if (n == 0) {
    r.segments[0].entryX = f.x;
    r.segments[0].exitX = trigger - leadQuarter(r);
    if (f.mode == 5 && front != nullptr) front->levelTimeLimit(0, 0);
  }
  ++r.trackSegments().newestSegment;
}

// The segment the player is in, walking back from the newest; -1 for none.
int32_t segmentAt(jzvrender& r, float x) {
  const int32_t count = static_cast<int32_t>(r.segments.size());
  for (int32_t i = r.trackSegments().newestSegment; i >= 0; --i) {
    if (x >= r.segments[i].triggerX - leadQuarter(r) && (i + 1 >= count || x < r.segments[i + 1].triggerX)) return i;
  }
  return -1;
}

// The effect screen, the segment number and the bounds of segment k > 0.
void announceSegment(jzvrender& r, const SegmentFrame& f, int32_t k) {
  const int32_t count = static_cast<int32_t>(r.segments.size());
  TrackSegment& s = r.segments[k];
  showDialog("minigame_effectscreen", true);
  if (f.front != nullptr) {
    makeEffectScreenHideJob (&f.front->delayedCalls)();
    f.front->worldValues().segmentNumber = k;
  }
  if (f.mode == 6) r.scene()->worldValues().stageValue = std::min(k + 1, 3);
  s.entryX = s.triggerX - leadQuarter(r);
  s.exitX = k + 1 < count ? r.segments[k + 1].triggerX - leadQuarter(r) : 1.0f - leadQuarter(r);
  r.scene()->worldValues().segmentEndX = s.exitX;
  r.scene()->worldValues().segmentEndFlag = 1;
}

// The mode's reward for reaching a segment, given the time left of the level.
void grantEntryBonus(jzvrender& r, antMenu* front, int32_t mode, double timeLeft) {
  const int32_t number = front->worldValues().segmentNumber;
  switch (mode) {
    case 1:
      growSoldier(r, 150.0f);
      front->extratime = static_cast<float>(timeLeft + 240);
      break;
    case 2: front->extratime = static_cast<float>(number * 10 + timeLeft + 15 - (number < 6 ? 5 : 0)); break;
    case 3:
      front->baseTime = static_cast<float>(number * 10 + 15);
      front->extratime = static_cast<float>(front->baseTime + timeLeft);
      front->worldValues().bonusCounter = 0;
      break;
    case 4:
      front->extratime = 10;
      r.scene()->ruleValues().timeLimit = 10;
      break;
    case 5: {
      const int32_t factor = std::min(number, 10);
      const auto bonus = static_cast<float>(factor * timeLeft * 10 + factor * 1000);
      front->score += bonus;
      front->showTimeBonus(bonus);
      front->extratime += 20;
      break;
    }
    case 6: {
      const auto bonus = static_cast<float>(r.scene()->worldValues().bonusFactor * timeLeft * 100);
      front->score += bonus;
      front->showTimeBonus(bonus);
      break;
    }
    default: break;
  }
  if (mode == 1 || mode == 2 || mode == 3 || mode == 5) front->levelTimeLimit(0, 0);
}

// The first entry of segment k in a run: the clock and the entry bonus.
void enterSegmentInRun(jzvrender& r, const SegmentFrame& f, int32_t k) {
  r.segments[k].entered = 1;
  // The time left of the level: its limit less the run's race clock.
  const double timeLeft = r.scene()->ruleValues().timeLimit - r.scene()->run.raceTime;
  if (f.front != nullptr && f.front->worldValues().perSegmentClock != 0) {
    r.scene()->run.raceTime = 0;
    r.scene()->run.bonusTime = 0;
    r.scene()->frontEndValues().levelClockB = 0;
  }
  if (f.front != nullptr) grantEntryBonus(r, f.front, f.mode, timeLeft);
  r.trackSegments().lastEnteredSegment = k;
}

// Segment k became the one the player is in.
void processSegment(jzvrender& r, const SegmentFrame& f, int32_t k) {
  TrackSegment& s = r.segments[k];
  if (k > 0) announceSegment(r, f, k);
  if (f.racing && s.entered == 0) enterSegmentInRun(r, f, k);
  r.values.lastProcessedSegment = k;
  r.setEnvironment(s.environment);
  r.values.trackValue = s.trackValue;  // the front end's copy, read by the road band
  if (f.mode == 3 && k > 0) carryDeformation(r, r.segments[k - 1], s);
}

// While no build runs: the segment next to build (k first, then a
// neighbour without a world), the population around k, and the slot the
// build takes (one holding none of k's neighbourhood).
void planBuild(jzvrender& r, int32_t k) {
  const int32_t count = static_cast<int32_t>(r.segments.size());
  const TrackSegment& s = r.segments[k];
  auto withoutWorld = [&](int32_t i) { return i >= 0 && i < count && r.segments[i].hasWorld == 0; };
  if (s.hasWorld == 0) {
    r.values.pendingBuild = k;
  } else if (r.values.pendingBuild == -1) {
    if (withoutWorld(k - 1)) {
      r.values.pendingBuild = k - 1;
    } else if (withoutWorld(k + 1)) {
      r.values.pendingBuild = k + 1;
    }
  }
  r.trackSegments().populateAround(k);
  if (r.values.pendingBuild != -1) {
    for (int32_t slot = 0; slot < jzvrender::kSlots; ++slot) {
      const int32_t held = r.values.slotSegments[slot];
      if (held != k && held != k - 1 && held != k + 1) r.currentSlot = slot;
    }
  }
}

// Moves the pending segment into the current slot and starts its world build.
void startPendingBuild(jzvrender& r, antMenu* front) {
  const int32_t count = static_cast<int32_t>(r.segments.size());
  const int32_t p = r.values.pendingBuild;
  r.values.pendingBuild = -1;
  const int32_t slot = r.currentSlot;
  const int32_t held = r.values.slotSegments[slot];
  if (held >= 0 && held < count) r.segments[held].hasWorld = 0;
  r.values.slotSegments[slot] = p;
  TrackSegment& target = r.segments[p];
  target.hasWorld = 1;
  target.slot = slot;
  r.values.buildRangeStart = target.worldStartX;
  r.values.buildRangeEnd = target.worldEndX;
  if (front != nullptr) {
    front->sellevel2 = target.levelNumber;
    front->trackLength = target.trackLength;
    front->worldValues().trackValue = target.trackValue;
  }
  r.scene()->worldValues().levelValue = target.levelNumber;
  r.startWorldBuild();
}

}  // namespace

void WorldSegments::updateSegments() {
  antMenu* front = r.trackSegments().frontEnd();
  if (front != nullptr) front->delayedCalls.tick(r.frameTime);
  if (r.readiness.load() != 7 || r.scene() == nullptr || r.scene()->isPaused() || r.segments.empty()) return;
  ecs::Entity* player = r.scene()->player.get();
  const Position* position = player != nullptr ? player->getComponent<Position>() : nullptr;
  if (position == nullptr) return;
  const SegmentFrame f{front, std::floor(position->x), std::floor(position->y), jzvrender::minigameMode(),
                       r.scene()->run.running};
  scoreProgress(r, f);
  growTrack(r, f);
  const int32_t k = segmentAt(r, f.x);
  if (k >= 0) {
    if (k != r.values.lastProcessedSegment) processSegment(r, f, k);
    const TrackSegment& s = r.segments[k];
    if (k != r.values.currentSegment && s.hasWorld == 1) {
      r.values.currentSegment = k;
      r.values.shownSlot = s.slot;
    }
    if (r.buildStage.load() == BUILD_IDLE) planBuild(r, k);
  }
  if (r.values.pendingBuild != -1) startPendingBuild(r, front);
}

void WorldSegments::populateAround(int32_t k) {
  const int32_t count = static_cast<int32_t>(r.segments.size());
  antMenu* front = r.trackSegments().frontEnd();
  const MinigameModeSettings& mode = modeSettings();
  using Placement = void (WorldSegments::*)(int32_t);
  struct Kind {
    bool enabled;
    int32_t TrackSegment::*flag;
    Placement place;
  };
  const Kind kinds[] = {
      {true, &TrackSegment::soldiersPlaced, &WorldSegments::placeSegmentSoldiers},
      {front != nullptr && front->worldValues().populatePowerups != 0, &TrackSegment::powerupsPlaced,
       &WorldSegments::placeSegmentPowerups},
      {front != nullptr && front->worldValues().populateStars != 0, &TrackSegment::starsPlaced,
       &WorldSegments::placeSegmentStars},
      {mode.fuelStations != 0, &TrackSegment::fuelPlaced, &WorldSegments::placeSegmentFuel},
      {true, &TrackSegment::hazardsPlaced, &WorldSegments::placeSegmentHazards},
  };
  for (const Kind& kind : kinds) {
    if (!kind.enabled) continue;
    for (int32_t i : {k, k - 1, k + 1}) {
      if (i < 0 || i >= count || r.segments[i].*kind.flag != 0) continue;
      (this->*kind.place)(i);
    }
  }
}

namespace {

// The population's common start: the segment's range and level seed.
antMenu* beginPopulation(jzvrender& r, const TrackSegment& s) {
  r.values.populationStartX = s.worldStartX;
  antMenu* front = r.trackSegments().frontEnd();
  if (front != nullptr) {
    front->sellevel2 = s.levelNumber;
    front->trackLength = s.trackLength;
    front->updateLevelSeed();
  }
  return front;
}

int32_t populationStart(const jzvrender& r) { return static_cast<int32_t>(r.values.populationStartX); }

// A placement stream continues from the states of the segments before
// index, summed with 32-bit wrap.
uint32_t streamStart(const qvector<TrackSegment>& segments, int32_t index, int32_t TrackSegment::*state) {
  uint32_t stream = 0;
  for (int32_t i = 0; i < index; ++i) stream += static_cast<uint32_t>(segments[i].*state);
  return stream;
}

EditorControlSystem* segmentEditorSystem(const jzvrender& r) {
  return r.game() != nullptr ? r.game()->editorControl.get() : nullptr;
}

// A streamed placement over the segment's range: the editor's stream
// resumes from the segments before it, and the segment keeps where the
// placement left it.
void placeStreamed(jzvrender& r, int32_t index, uint32_t EditorControlSystem::*stream, int32_t TrackSegment::*state,
                   void (Scene::*place)(int32_t, int32_t, int32_t)) {
  TrackSegment& s = r.segments[index];
  antMenu* front = beginPopulation(r, s);
  EditorControlSystem* editor = segmentEditorSystem(r);
  if (editor != nullptr) editor->*stream = streamStart(r.segments, index, state);
  if (r.scene() != nullptr && front != nullptr) {
    (r.scene()->*place)(front->levelSeed, populationStart(r), populationStart(r) + front->trackLength);
  }
  if (editor != nullptr) s.*state = static_cast<int32_t>(editor->*stream);
}

}  // namespace

void WorldSegments::placeSegmentSoldiers(int32_t index) {
  TrackSegment& s = r.segments[index];
  antMenu* front = beginPopulation(r, s);
  if (modeSettings().soldiersEnabled != 0 && front != nullptr) {
    front->trackLength = static_cast<int32_t>(s.worldEndX - s.worldStartX);
    front->initSoldiers(0);
  }
  s.soldiersPlaced = 1;
}

void WorldSegments::placeSegmentPowerups(int32_t index) {
  placeStreamed(r, index, &EditorControlSystem::powerupStream, &TrackSegment::powerupStreamState,
                &Scene::placePowerups);
  r.segments[index].powerupsPlaced = 1;
}

void WorldSegments::placeSegmentStars(int32_t index) {
  TrackSegment& s = r.segments[index];
  antMenu* front = beginPopulation(r, s);
  if (r.scene() != nullptr && front != nullptr) {
    r.scene()->placeStars(front->levelSeed, populationStart(r), populationStart(r) + front->trackLength);
  }
  s.starsPlaced = 1;
}

void WorldSegments::placeSegmentFuel(int32_t index) {
  placeStreamed(r, index, &EditorControlSystem::fuelStream, &TrackSegment::fuelStreamState, &Scene::placeFuel);
  r.segments[index].fuelPlaced = 1;
}

void WorldSegments::placeSegmentHazards(int32_t index) {
  TrackSegment& s = r.segments[index];
  antMenu* front = beginPopulation(r, s);
  const MinigameModeSettings& mode = modeSettings();
  if (r.scene() != nullptr && front != nullptr) {
    const int32_t x0 = populationStart(r);
    const int32_t x1 = x0 + front->trackLength;
    const struct {
      int32_t enabled;
      int32_t kinds;
    } sets[] = {{mode.segmentObjects4, 4},
                {mode.segmentObjects8, 8},
                {mode.segmentObjects2, 2},
                {mode.segmentObjects16, 16},
                {mode.mode == 7 ? 1 : 0, 896}};
    for (const auto& set : sets) {
      if (set.enabled != 0) r.scene()->placeHazards(front->levelSeed, x0, x1, set.kinds);
    }
  }
  s.hazardsPlaced = 1;
}

// --- the renderer's entries ---

void jzvrender::updateSegments() { segmentsPart->updateSegments(); }
void jzvrender::placeSegmentSoldiers(int32_t index) { segmentsPart->placeSegmentSoldiers(index); }
void jzvrender::placeSegmentPowerups(int32_t index) { segmentsPart->placeSegmentPowerups(index); }
void jzvrender::placeSegmentStars(int32_t index) { segmentsPart->placeSegmentStars(index); }
void jzvrender::placeSegmentFuel(int32_t index) { segmentsPart->placeSegmentFuel(index); }
void jzvrender::placeSegmentHazards(int32_t index) { segmentsPart->placeSegmentHazards(index); }

}  // namespace zqv
