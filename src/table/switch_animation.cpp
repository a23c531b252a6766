// Rollover wires, spot targets and drop targets are static detectors in the
// physics world; their meshes still move when hit. The motion is driven by
// how long the script's contact table still counts a ball as touching, and
// is composed in the mesh's own base frame onto the placement the caller set
// for this step.
#include <algorithm>
#include <cmath>

#include "model/mesh.h"
#include "script/detector_callback.h"
#include "table/table.h"
#include "tablephy/physics_object.h"
#include "tablephy/xphysics_shapes.h"
#include "tablephy/xphysics_world.h"

namespace zqv {

namespace {

enum SWITCH_MODE { SWITCH_NONE, SWITCH_WIRE, SWITCH_SPOT, SWITCH_DROP };

constexpr int32_t kShapeSensor = 6;
constexpr int32_t kShapeSpotTarget = 33;
constexpr int32_t kShapeDropTarget = 28;

// A contact report keeps its pair 0.2 s; above this a ball still touches.
constexpr double kTouchThreshold = 0.15;
constexpr float kRate = 360.0f;  // wire degrees and drop depth per second
constexpr float kWireMax = 18.0f;
constexpr float kDropMax = 10.0f;
constexpr float kSpringStiffness = 400.0f;
constexpr float kSpringDamping = 10.99f;
constexpr int kSpringSteps = 10;
constexpr float kSpotMin = -2.5f;
constexpr float kSpotMax = 4.5f;
constexpr float kSpotSpeedLimit = 200.5f;
constexpr float kDegreesToRadians = 0.017453292f;

SWITCH_MODE ModeOf(int32_t shapeCode) {
  switch (shapeCode) {
    case kShapeSensor: return SWITCH_WIRE;
    case kShapeSpotTarget: return SWITCH_SPOT;
    case kShapeDropTarget: return SWITCH_DROP;
    default: return SWITCH_NONE;
  }
}

// A turn about the mesh's x axis by -degrees.
MATRIX4 TiltX(float degrees) {
  const float radians = -degrees * kDegreesToRadians;
  MATRIX4 r;
  MatrixIdentity(&r);
  r.m[5] = std::cos(radians);
  r.m[6] = std::sin(radians);
  r.m[9] = -std::sin(radians);
  r.m[10] = std::cos(radians);
  return r;
}

}  // namespace

void cRivovidTable::animateSwitch(cMesh* mesh, float dt, bool storedState) {
  const SWITCH_MODE mode = ModeOf(mesh->l_pPhySettings.Device);
  if (mode == SWITCH_NONE) return;

  const MATRIX4 placement = *mesh->GetMatrixPtr();
  MATRIX4 motion;
  MatrixIdentity(&motion);

  if (BPhysis_Object* physics = mesh->GetPhysics()) {
    // The first ball of the list still touching decides.
    bool hit = false;
    float speed = 0.0f;
    auto* contacts =
        world != nullptr ? dynamic_cast<c_XMLPhy_detector_callback*>(world->getDetectorCallback()) : nullptr;
    if (contacts != nullptr) {
      for (XPhysis_Ball* ball : balls) {
        if (static_cast<double>(contacts->getTouchTime(ball, physics)) > kTouchThreshold) {
          hit = true;
          speed = storedState ? ball->getStoredVelocity().Length() : ball->getSpeed();
          break;
        }
      }
    }

    float position = physics->getSwitchPosition();
    switch (mode) {
      case SWITCH_WIRE:
        position = std::clamp(hit ? position + kRate * dt : position - kRate * dt, 0.0f, kWireMax);
        motion = TiltX(position);
        break;
      case SWITCH_SPOT: {
        float velocity = physics->getSwitchVelocity();
        if (hit) {
          position += speed * dt;
          velocity = std::fabs(velocity) + speed * dt;
        } else {
          const float h = dt * 3.0f / 10.0f;
          for (int step = 0; step < kSpringSteps; ++step) {
            position += velocity * h;
            velocity -= (velocity * kSpringDamping + position * kSpringStiffness) * h;
          }
        }
        position = std::clamp(position, kSpotMin, kSpotMax);
        physics->setSwitchVelocity(std::clamp(velocity, -kSpotSpeedLimit, kSpotSpeedLimit));
        motion = TiltX(position);
        break;
      }
      case SWITCH_DROP: {
        position = std::clamp(hit ? position + kRate * dt : position - kRate * dt, 0.0f, kDropMax);
        const double depth = position;
        MatrixTranslation(&motion, 0.0f, static_cast<float>(0.05 * depth), static_cast<float>(0.025 * depth));
        break;
      }
      case SWITCH_NONE: break;
    }
    physics->setSwitchPosition(position);
  }

  MATRIX4 base, baseInverse;
  mesh->GetBaseRotation(&base);
  mesh->GetBaseInverseRotation(&baseInverse);
  mesh->SetMatrix(baseInverse * motion * base * placement);
}

}  // namespace zqv
