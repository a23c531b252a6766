// One physics material of the table world: friction, restitution and the
// number under which the collision handler keeps its contact parameters.
#pragma once

#include <cstdint>

namespace zqv {

// A plain value: the setters store as given; the engine sees a change only
// when the world applies its materials again.
struct sPhysicsMaterial {
  void setFriction(float value) { friction = value; }
  float getFriction() const { return friction; }
  void setRestitution(float value) { restitution = value; }
  float getRestitution() const { return restitution; }
  void setIndex(int32_t value) { index = value; }
  int32_t getIndex() const { return index; }

  float friction = 0.1f;
  float restitution = 0.3f;
  int32_t index = 0;  // 0 to 31: row and column of the engine's surface-pair table
};

}  // namespace zqv
