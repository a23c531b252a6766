// The placement rules' small lookups: the ground height the generators
// read and the test for the player's current ground.
#pragma once

#include <algorithm>
#include <cmath>

#include "minigame/components/spatial_components.h"
#include "minigame/state/scene.h"

namespace zqv::levelgen {

// Linear between the samples floor(x / d) and the next, the lower index
// kept within 0 .. n - 2 (so the end pieces extend); the first sample (or
// 0) for fewer than two samples.
inline float heightAt(const HeightMap2d& map, float x) {
  const std::vector<float>& s = map.heights;
  if (s.size() < 2 || !(map.spacing > 0.0f)) return s.empty() ? 0.0f : s.front();
  const float u = x / map.spacing;
  const double lower = std::clamp<double>(std::floor(static_cast<double>(u)), 0.0, static_cast<double>(s.size() - 2));
  const auto i = static_cast<size_t>(lower);
  const float t = u - static_cast<float>(i);
  return s[i] + (s[i + 1] - s[i]) * t;
}

inline bool isCurrentPlayable(const Scene& scene, const util::Handle<ecs::Entity>& ground) {
  return ground.isAlive() && ground.get() == scene.playableGround(scene.groundsPart().currentPlayable).get();
}

}  // namespace zqv::levelgen
