// The world renderer's track segments: the chain of stretches of ground the
// player drives through, each with its world in one of the three slots,
// its entry bonus and its population of level entities. The segments
// themselves stay with the renderer (its pipeline and frame read them).
#pragma once

#include <cstdint>
#include <functional>

namespace zqv {

class antMenu;
class jzvrender;

class WorldSegments {
 public:
  explicit WorldSegments(jzvrender& renderer) : r(renderer) {}
  WorldSegments(const WorldSegments&) = delete;
  WorldSegments& operator=(const WorldSegments&) = delete;

  void resetSegments();
  void updateSegments();
  void segmentEntryExit(float* entryX, float* exitX) const;
  float segmentSpan() const;
  void placeSegmentSoldiers(int32_t index);
  void placeSegmentPowerups(int32_t index);
  void placeSegmentStars(int32_t index);
  void placeSegmentFuel(int32_t index);
  void placeSegmentHazards(int32_t index);
  // Soldiers, powerups, stars, fuel and hazards for k, k - 1 and k + 1.
  void populateAround(int32_t k);
  // The game object's front end; null without one.
  antMenu* frontEnd() const;
  // The height samples of playable ground index; 0 without its map.
  int32_t playableSamples(int32_t index) const;

  int32_t newestSegment = 0;
  int32_t lastEnteredSegment = 0;
  // Extends every playable ground and returns the new ground position; the
  // game object's track preparation when empty.
  std::function<int32_t()> extendGround;

 private:
  jzvrender& r;
};

}  // namespace zqv
