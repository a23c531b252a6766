// The engine joint of a moving table part, between the world's anchor and
// the part's body, and its per-substep motor and stops.
#pragma once

#include <cstdint>

#include "tablephy/physics_joint.h"

namespace zqv {

namespace phy {
class i_joint;
}  // namespace phy

class XPhysis_Joint : public BPhysis_Joint {
 public:
  // The fixed side is the world's anchor; the engine joint comes with create.
  XPhysis_Joint(BPhysis_Object* object, int32_t shapeCode);
  // Under the world lock the engine joint leaves the world.
  ~XPhysis_Joint() override;

  float getPosition() override;
  // The engine joint has no second vector: it is kept here.
  void setSecondVector(const VECTOR3& v) override;
  VECTOR3 getSecondVector() override { return m_secondVector; }
  void createHinge() override;
  void createBallJoint() override;
  void createSlider() override;
  // Motor and stops into the engine joint; near the stops the motor eases
  // off (sliders, ball joints) or starts softly (hinges leaving the low stop).
  void update() override;
  void enable() override;
  void disable() override;

  phy::i_joint* getEngineJoint() const { return m_joint; }

 private:
  enum class EngineKind { kHinge, kBall, kSlider };
  void createEngineJoint(EngineKind kind);

  phy::i_joint* m_joint = nullptr;  // counted: removing a body may drop the world's reference first
};

}  // namespace zqv
