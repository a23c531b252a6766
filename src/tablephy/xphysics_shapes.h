// The physics objects other than triangle meshes: the ball with its size,
// spin damping and speed limiter; the box and plane that meshes of shape
// codes 25 and 27 become; and the shapeless anchor every world makes for
// its joints.
#pragma once

#include <cstdint>
#include <string>

#include "tablephy/xphysics_object.h"

namespace zqv {

class XPhysis_Ball : public XPhysis_Object {
 public:
  // A sphere of radius 1, mass 0.07, material "golyo", group 2, mask 3.
  XPhysis_Ball(BPhysis* world, const std::string& name, int32_t kind);
  // The ball of a mesh of shape code 26, sized from its bounding box.
  XPhysis_Ball(BPhysis* world, const std::string& name, int32_t kind, cMesh* mesh);

  // Radius size x base radius, mass size x base mass x 0.07, inertia of a
  // solid sphere. Nothing without a body.
  virtual void setSize(float size);
  float getSize() const { return m_size; }
  void setDrawSize(float size) { m_drawSize = size; }
  float getDrawSize() const { return m_drawSize; }
  // Spin damping and the speed limiter, then the object's step.
  void update() override;

  bool isLimiterActive() const { return m_limiterActive != 0; }
  int32_t getLimiterCountdown() const { return m_limiterCountdown; }
  float getLimiterDecay() const { return m_limiterDecay; }

 private:
  void makeSphere();
  void dampSpin(float k, float blend);
  void limitSpeed(float blend);

  float m_size = 1.0f;
  float m_drawSize = 1.0f;
  int32_t m_limiterCountdown = 0;  // steps before the limiter acts
  uint8_t m_limiterActive = 0;
  VECTOR3 m_limiterDirection{0, 0, 0};
  float m_limiterHoldSpeed = 0;
  float m_limiterDecay = 0;
};

// Records its mesh; no geom, so it takes part in no contact.
class XPhysis_Box : public XPhysis_Object {
 public:
  XPhysis_Box(BPhysis* world, const std::string& name, int32_t kind, cMesh* mesh);
  VECTOR3 getExtents() const { return m_halfExtents; }

 private:
  VECTOR3 m_halfExtents{0, 0, 0};
};

class XPhysis_Plane : public XPhysis_Object {
 public:
  XPhysis_Plane(BPhysis* world, const std::string& name, int32_t kind, cMesh* mesh);
};

// "empty", kinematic: a fixed body and no geom.
class XPhysis_Empty : public XPhysis_Object {
 public:
  explicit XPhysis_Empty(BPhysis* world);
};

}  // namespace zqv
