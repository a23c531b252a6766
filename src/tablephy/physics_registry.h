// The world's registry of flipper motors and ball helpers.
#pragma once

#include <vector>

namespace zqv {

class BPhysis_Object;

class BPhysis_Registry {
 public:
  BPhysis_Registry() = default;
  BPhysis_Registry(const BPhysis_Registry&) = delete;
  BPhysis_Registry& operator=(const BPhysis_Registry&) = delete;

  void addObject(BPhysis_Object* object);
  void removeObject(BPhysis_Object* object);
  void updateFlippers(float dt);
  void updateBallHelpers(float dt);

  // Copied into every new flipper record; the world sets it (and that of
  // the records present) to 1.0.
  void setStrength(float strength);
  float getStrength() const { return m_strength; }

 private:
  float m_strength = 1.0f;
  float m_rampStep = 1.0f;
};

}  // namespace zqv
