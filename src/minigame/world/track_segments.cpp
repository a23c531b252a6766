// The track segments the renderer keeps: the chain's start for a level, the
// bounds of the segment last entered, and the front end's track length and
// time limit, which read the renderer's lead and segment. The segments
// grow, are entered and are populated in levelgen/segment_update.cpp.
#include "minigame/components/spatial_components.h"
#include "minigame/framework/ecs/entity.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"
#include "minigame/world/internal/segments.h"
#include "minigame/world/jzvrender.h"

namespace zqv {

TrackSegment::TrackSegment(float triggerX, int32_t nextAdded, int32_t trackLength, int32_t trackValue,
                           float worldStartX, float worldEndX, int32_t levelNumber, int32_t environment, int32_t slot,
                           int32_t groundPosition, int32_t sampleCount)
    : triggerX(triggerX),
      nextAdded(nextAdded),
      trackLength(trackLength),
      trackValue(trackValue),
      worldStartX(worldStartX),
      worldEndX(worldEndX),
      levelNumber(levelNumber),
      environment(environment),
      slot(slot),
      groundPosition(groundPosition),
      sampleCount(sampleCount) {}

namespace {

const HeightMap2d* playableMap(const jzvrender& r, int32_t index) {
  ecs::Entity* ground = r.scene() != nullptr ? r.scene()->playableGround(index).get() : nullptr;
  return ground != nullptr ? ground->getComponent<HeightMap2d>() : nullptr;
}

}  // namespace

antMenu* WorldSegments::frontEnd() const { return r.game() != nullptr ? r.game()->frontEnd : nullptr; }

int32_t WorldSegments::playableSamples(int32_t index) const {
  const HeightMap2d* map = playableMap(r, index);
  return map != nullptr ? static_cast<int32_t>(map->heights.size()) : 0;
}

void WorldSegments::resetSegments() {
  antMenu* front = frontEnd();
  if (r.values.worldKept != 0) {
    for (size_t k = 0; k < r.segments.size(); ++k) {
      TrackSegment& s = r.segments[static_cast<int>(k)];
      if (k > 0) s.entered = 0;
      s.soldiersPlaced = s.powerupsPlaced = s.starsPlaced = s.fuelPlaced = s.hazardsPlaced = 0;
    }
    if (!r.segments.empty()) r.segments[0].soldiersPlaced = 1;
    r.values.currentSegment = -1;
    r.values.lastProcessedSegment = -1;
    r.values.lastProgressX = 0;
    r.values.highestY = 0;
    lastEnteredSegment = 0;
    r.values.shownSlot = -1;
    r.values.preparationBusy = 1;
    return;
  }
  r.currentSlot = 0;
  r.values.lastProcessedSegment = -1;
  r.values.currentSegment = -1;
  const int32_t samples = playableSamples(r.scene() != nullptr ? r.scene()->groundsPart().currentPlayable : 0);
  r.values.buildRangeStart = 0;
  r.values.buildRangeEnd = static_cast<float>(samples - 1) * 0.5f;
  for (int32_t& held : r.values.slotSegments) held = -111;
  int32_t trackLength = 0;
  int32_t trackValue = 0;
  int32_t level = 0;
  int32_t environment = 0;
  if (front != nullptr) {
    front->computeTrackLength();
    trackLength = front->trackLength;
    trackValue = front->worldValues().trackValue;
    level = front->segmentLevel;
    environment = front->environmentForLevel(level);
  }
  r.segments.clear();
  r.segments.reserve(16);
  TrackSegment first(0, 0, trackLength, trackValue, r.values.buildRangeStart, r.values.buildRangeEnd, level,
                     environment, r.currentSlot, 0, samples);
  first.entered = 1;
  first.hasWorld = 1;
  first.soldiersPlaced = 1;
  r.segments.push_back(first);
  newestSegment = 0;
  lastEnteredSegment = 0;
  r.values.slotSegments[r.currentSlot] = 0;
  if (front != nullptr) front->worldValues().shownLevelNumber = level;
}

void WorldSegments::segmentEntryExit(float* entryX, float* exitX) const {
  if (lastEnteredSegment < 0 || lastEnteredSegment >= static_cast<int32_t>(r.segments.size())) {
    *entryX = 0;
    *exitX = 0;
    return;
  }
  const TrackSegment& s = r.segments[lastEnteredSegment];
  *entryX = s.entryX;
  *exitX = s.exitX;
}

float WorldSegments::segmentSpan() const {
  float entry = 0;
  float exit = 0;
  segmentEntryExit(&entry, &exit);
  return exit - entry;
}

// The front end's track length reads the renderer's lead in, so it
// stands with the chain's start that asks it.
void cMenuLevels::computeTrackLength() {
  if (modeSettings().mode == 3) {
    mode3TrackLength();
    return;
  }
  menu_.trackBase = 300;
  const jzvrender* renderer = menu_.owner != nullptr ? menu_.owner->renderer : nullptr;
  menu_.trackLength =
      100 * (menu_.currentTier() + 3) + (renderer != nullptr ? renderer->segmentLead : WorldShared::kStartSegmentLead);
}

// The time limit reads the current segment in mode 5, so it stands beside
// the track length.
float cMenuLevels::levelTimeLimit(int32_t, int32_t) {
  float limit = menu_.extratime;
  if (modeSettings().mode == 5 && menu_.owner != nullptr && menu_.owner->renderer != nullptr) {
    limit += menu_.owner->renderer->segmentSpan() * 0.1f;
  }
  if (currentScene() != nullptr) currentScene()->ruleValues().timeLimit = limit;
  return limit;
}

void jzvrender::resetSegments() { segmentsPart->resetSegments(); }
void jzvrender::segmentEntryExit(float* entryX, float* exitX) const { segmentsPart->segmentEntryExit(entryX, exitX); }
float jzvrender::segmentSpan() const { return segmentsPart->segmentSpan(); }

}  // namespace zqv
