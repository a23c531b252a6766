// Ground deformation: craters, flattening, smoothing and their undo. Every
// change to a height sample is added to the same sample's deformation, so
// the level start can take the whole deformation back out.
#include "minigame/world/internal/ground_deform.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "minigame/components/spatial_components.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"
#include "minigame/world/jzvrender.h"
#include "minigame/world/world_helpers.h"

namespace zqv {

namespace {

// The shown ground's height map, with its deformation as long as its
// heights; null when the scene or the ground is gone.
HeightMap2d* shownHeightMap(Scene* scene) {
  if (scene == nullptr) return nullptr;
  ecs::Entity* ground = scene->getGround(scene->groundsPart().currentGround).get();
  HeightMap2d* map = ground != nullptr ? ground->getComponent<HeightMap2d>() : nullptr;
  if (map != nullptr && map->deformation.size() < map->heights.size()) map->deformation.resize(map->heights.size(), 0);
  return map;
}

// Moves sample i by delta, deformation included; indices outside are skipped.
void moveSample(HeightMap2d& map, int64_t i, float delta) {
  if (i < 0 || i >= static_cast<int64_t>(map.heights.size())) return;
  map.heights[static_cast<size_t>(i)] += delta;
  map.deformation[static_cast<size_t>(i)] += delta;
}

bool inside(const HeightMap2d& map, int64_t i) { return i >= 0 && i < static_cast<int64_t>(map.heights.size()); }

float heightOf(const HeightMap2d& map, int64_t i) {
  return inside(map, i) ? map.heights[static_cast<size_t>(i)] : 0.0f;
}

void rebuild(Scene* scene, int64_t first, int64_t count) {
  if (scene == nullptr || count <= 0) return;
  if (first < 0) {
    count += first;
    first = 0;
  }
  if (count <= 0 || first > INT32_MAX) return;
  scene->rebuildGroundStrips(static_cast<int32_t>(first), static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX)),
                             scene->groundsPart().currentGround);
}

}  // namespace

int64_t clampedGroundStart(int64_t start, int64_t count, int64_t samples) {
  int64_t s = 2 * start;
  // A run ends at least 10 samples before the end of the profile.
  if (s + count > samples - 10) s = samples - count - 10;
  return s;
}

void WorldGroundDeform::digCrater(int32_t start, int32_t count, float depth) {
  HeightMap2d* map = shownHeightMap(r.scene());
  if (map == nullptr || count <= 0) return;
  const int64_t s = clampedGroundStart(start, count, static_cast<int64_t>(map->heights.size()));
  const float d = r.minigameMode() == 3 ? depth : depth * 0.5f;
  for (int32_t i = 0; i < count; ++i) {
    const float bowl = 0.5f - 0.5f * std::cos(static_cast<float>(i) * 6.2831855f / static_cast<float>(count));
    moveSample(*map, s + i, -bowl * d);
  }
  rebuild(r.scene(), s, count);
}

void WorldGroundDeform::digSteepCrater(float x) {
  HeightMap2d* map = shownHeightMap(r.scene());
  if (map == nullptr) return;
  const int64_t samples = static_cast<int64_t>(map->heights.size());
  int64_t start = 2 * static_cast<int64_t>(static_cast<int32_t>(x)) - 2;
  if (start + 10 > samples - 10) start = samples - 20;
  for (int32_t i = 0; i < 10; ++i) {
    moveSample(*map, start + i, -std::pow(std::sin(static_cast<float>(i) * 0.31415927f), 0.4f) * 0.8f * 1.125f);
  }
  rebuild(r.scene(), start, 10);
}

void WorldGroundDeform::flattenGround(int32_t start, int32_t count, float strength) {
  if (start <= 10 || count <= 0) return;
  HeightMap2d* map = shownHeightMap(r.scene());
  if (map == nullptr) return;
  HeightMap2d& m = *map;
  const int64_t s = clampedGroundStart(start, count, static_cast<int64_t>(m.heights.size()));
  const float n = static_cast<float>(count);
  const float k = 0.03f * strength;

  double sum = 0;
  int32_t summed = 0;
  for (int32_t j = 0; j < count; ++j) {
    if (!inside(m, s + j)) continue;
    sum += heightOf(m, s + j);
    ++summed;
  }
  if (summed == 0) return;
  const float mean = static_cast<float>(sum / summed);
  for (int32_t j = 0; j < count; ++j) {
    if (!inside(m, s + j)) continue;
    moveSample(m, s + j, (mean - heightOf(m, s + j)) * std::sin(static_cast<float>(j) * 3.1415927f / n) * k);
  }
  // Five passes toward the straight line between the run's ends.
  for (int32_t pass = 0; pass < 5; ++pass) {
    const float a = heightOf(m, s);
    const float b = heightOf(m, s + count - 1);
    for (int32_t j = 0; j < count; ++j) {
      if (s + j <= 0 || !inside(m, s + j)) continue;
      const float line = a + (b - a) * static_cast<float>(j) / n;
      moveSample(m, s + j, (line - heightOf(m, s + j)) * k);
    }
  }
  // Blend both edges into the untouched ground.
  if (inside(m, s - 3) && inside(m, s + 6)) {
    const float e = heightOf(m, s - 3);
    const float g = heightOf(m, s + 6) - e;
    for (int32_t q = 0; q <= 9; ++q) {
      const int64_t i = s - 3 + q;
      if (i <= 0 || !inside(m, i)) continue;
      moveSample(m, i, e + g * static_cast<float>(q) / 9.0f - heightOf(m, i));
    }
  }
  const int64_t right = s + count - 7;
  if (inside(m, right) && inside(m, s + count + 3)) {
    const float f = heightOf(m, right);
    const float g = heightOf(m, s + count + 3);
    for (int32_t j = 0; j <= 10; ++j) {
      if (!inside(m, right + j)) continue;
      moveSample(m, right + j, f + (g - f) * static_cast<float>(j) / 10.0f - heightOf(m, right + j));
    }
  }
  rebuild(r.scene(), s - 3, int64_t{count} + 7);
}

void WorldGroundDeform::smoothGround(int32_t start, int32_t count, float) {
  if (r.scene() == nullptr || r.scene()->worldValues().smoothingLock != 0 || count <= 0) return;
  HeightMap2d* map = shownHeightMap(r.scene());
  if (map == nullptr) return;
  HeightMap2d& m = *map;
  const int64_t s = clampedGroundStart(start, count, static_cast<int64_t>(m.heights.size()));
  const int32_t passes = r.minigameMode() == 3 ? 5 : 15;
  for (int32_t pass = 0; pass < passes; ++pass) {
    for (int32_t j = 0; j < count; ++j) {
      const int64_t i = s + j;
      if (i <= 0 || !inside(m, i + 1)) continue;
      const float mean = (heightOf(m, i - 1) + heightOf(m, i) + heightOf(m, i + 1)) / 3.0f;
      moveSample(m, i, mean - heightOf(m, i));
    }
  }
  // Lift the run back by part of its deformation.
  for (int32_t i = 0; i < count; ++i) {
    if (!inside(m, s + i)) continue;
    const float back = -m.deformation[static_cast<size_t>(s + i)];
    moveSample(m, s + i, std::sin(static_cast<float>(i) * 3.1415927f / static_cast<float>(count)) * 0.2f * back);
  }
  rebuild(r.scene(), s, count);
}

float clampedHeightAt(const HeightMap2d& map, float x) {
  const int64_t last = static_cast<int64_t>(map.heights.size()) - 2;
  int64_t v = static_cast<int64_t>(std::floor(x / map.spacing));
  v = v < 0 ? 0 : (v > last ? last : v);
  const float f = x / map.spacing - static_cast<float>(v);
  const float h0 = map.heights[static_cast<size_t>(v)];
  return h0 + (map.heights[static_cast<size_t>(v + 1)] - h0) * f;
}

void WorldGroundDeform::resetGroundDeformation() {
  HeightMap2d* map = shownHeightMap(r.scene());
  if (map == nullptr) return;
  for (size_t i = 0; i < map->heights.size(); ++i) {
    map->heights[i] -= map->deformation[i];
    map->deformation[i] = 0;
  }
  rebuild(r.scene(), 0, static_cast<int64_t>(map->heights.size()));
}

// --- the renderer's entries ---

void jzvrender::digCrater(int32_t start, int32_t count, float depth) {
  groundDeformPart->digCrater(start, count, depth);
}
void jzvrender::digSteepCrater(float x) { groundDeformPart->digSteepCrater(x); }
void jzvrender::flattenGround(int32_t start, int32_t count, float strength) {
  groundDeformPart->flattenGround(start, count, strength);
}
void jzvrender::smoothGround(int32_t start, int32_t count, float strength) {
  groundDeformPart->smoothGround(start, count, strength);
}
void jzvrender::resetGroundDeformation() { groundDeformPart->resetGroundDeformation(); }

}  // namespace zqv
