#include <algorithm>

#include "tablephy/physics_joint.h"
#include "tablephy/physics_object.h"
#include "tablephy/physics_registry.h"

namespace zqv {

void BPhysis_FlipperMotor::update() {
  if (count < 100) ++count;
  const float kickVelocity = strength * 70.0f * 0.8f;
  const float holdVelocity = strength * 70.0f * 0.5f;
  if (kick != lastKick) {
    ramp = rampStep;
    lastKick = kick;
    count = 0;
  }
  ramp = std::clamp(ramp, 0.1f, 1.0f);

  // How far the flipper stands between its stops, 0 at rest.
  BPhysis_Joint* joint = GetObjectJoint(flipper);
  if (joint == nullptr) return;
  const double low = joint->getLowLimit() * 0.017453293;
  const double high = joint->getHighLimit() * 0.017453293;
  float t = static_cast<float>(std::clamp((joint->getPosition() - low) / (high - low), 0.0, 1.0));

  float massFactor;
  if ((kick == 1 && mode == 1) || mode == 2) {
    // Hardest from the rest position, with a heavy flipper.
    const float u = 1.0f - t;
    flipper->setMotor(kickVelocity, ramp * 400.0f * (0.7f * u + 0.3f), 1);
    kick = 0;
    massFactor = (0.8f * u + 0.2f) * 100.0f;
  } else {
    // Hold or return with a light flipper, easing in over 24 updates.
    massFactor = (0.8f * t + 0.2f) * 5.0f;
    if (count < 24) t = (t - 0.4f) * static_cast<float>(count) / 24.0f + 0.4f;
    flipper->setMotor(-(t * holdVelocity), ramp * 50.0f * (0.98f * t + 0.02f), 1);
  }
  flipper->setMass(massFactor * ramp);
  ramp = std::clamp(ramp + rampStep, 0.1f, 1.0f);
}

}  // namespace zqv
