// The world renderer's ray shadows: the terrain projector of the slot
// being built with its ray physics world, and the bakes the main thread
// runs a column a frame.
#pragma once

#include <cstdint>

namespace zqv {

class jzvrender;
class XPhysis;
struct WorldBuildInput;

class WorldShadows {
 public:
  explicit WorldShadows(jzvrender& renderer) : r(renderer) {}
  WorldShadows(const WorldShadows&) = delete;
  WorldShadows& operator=(const WorldShadows&) = delete;

  // The terrain projector of the current slot over the build input's
  // profile, and the fixed bake light.
  void setupRayShadows(const WorldBuildInput& input);
  // One column of the current projector's bake.
  void generateRayShadows();

  XPhysis* physics() const { return rayPhysics; }
  // A fresh ray physics world for the next build (under buildLock).
  void replacePhysics();
  void releasePhysics();

  // The projector of the current slot that takes the scenery's casters.
  int32_t activeRayShadow = 0;

 private:
  jzvrender& r;
  XPhysis* rayPhysics = nullptr;  // owned
};

}  // namespace zqv
