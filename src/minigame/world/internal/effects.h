// The world renderer's effects: the effect queue and its sprites, the
// soldier code's two line batches, the score labels, the background blur
// and the points the particle pass turns into bursts and puffs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math/vector.h"
#include "minigame/world/jzvrender.h"
#include "util/guarded_arrays.h"

namespace zqv {

class WorldEffects {
 public:
  WorldEffects(jzvrender& renderer, WorldShared& shared) : r(renderer), shared(shared) {}
  WorldEffects(const WorldEffects&) = delete;
  WorldEffects& operator=(const WorldEffects&) = delete;

  // Queues an effect at (x, y - 1, z - 2); a marker adds (x, y, z - 1) to
  // markerPoints unless kind is 4.
  void spawnEffect(float x, float y, float z, int32_t kind, int32_t tag, float scale, float weight, int32_t marker);
  // Advances the queue at 20 frames a second and draws it; removes at most
  // one finished record a call.
  void drawEffects(float dt);
  void drawEffectSprite(int32_t index, int32_t kind, float x, float y, float z, int32_t frame, int32_t tag, float scale,
                        float weight, const std::string& atlasName, const std::string& frameFormat);
  // The soldier code's lines, colour 0xAARRGGBB.
  void addMiniLine(float x0, float y0, float z0, float x1, float y1, float z1, uint32_t colour, float thickness);
  void addGunLine(float x0, float y0, float z0, float x1, float y1, float z1, uint32_t colour);
  void flushLineBatches();
  void addLabel(float x, float y, float z, const std::string& text, float r, float g, float b, float a);
  // Shows the labels in view on "soldierScore0" to "soldierScore30".
  void drawLabels();
  // The frame's labels go at its start.
  void clearLabels() { labels.clear(); }
  size_t labelCount() const { return labels.size(); }
  // The background drawn blurred into the blur chain's target.
  void blurBackground();
  void drawBlurResult();
  // Deletes the line batches and the blur chain (the level reset's part).
  void releaseSmallEffects();
  // The run reset's: the points emptied.
  void clearPoints();

  std::vector<EffectRecord>& queue() { return shared.effectQueue; }
  uint32_t& seedState() { return shared.effectSeedState; }
  QuadLineBatch* miniLines() const { return shared.miniLineBatch; }
  QuadLineBatch* gunLines() const { return shared.gunLineBatch; }

  // Burst markers, trail points and pick-up puffs for the particle pass.
  qvector<VECTOR3> markerPoints;
  qvector<VECTOR3> trailPoints;
  qvector<VECTOR3> puffPoints;

 private:
  jzvrender& r;
  WorldShared& shared;
  qvector<WorldLabel> labels;
};

}  // namespace zqv
