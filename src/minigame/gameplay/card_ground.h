// The world renderer's ground operations the road card uses: a dust cloud,
// the flattening of the terrain ahead and mode 7's smoothing. The front end
// holds a port while a renderer provides them (the game object hands it the
// renderer's); without one the card only plays its sound.
#pragma once

#include <cstdint>

namespace zqv {

class CardGroundPort {
 public:
  virtual ~CardGroundPort() = default;
  virtual void spawnGroundDust(int32_t x, float spare, float y, float width) = 0;
  virtual void flattenGround(int32_t start, float count, float strength) = 0;
  virtual void smoothGround(int32_t start, float count, float strength) = 0;
};

}  // namespace zqv
