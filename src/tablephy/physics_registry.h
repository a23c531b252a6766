// The world's registry: the flipper motors (one record per flipper, left
// and right lists) and one ball helper per ball, which nudges the ball out
// of known resting spots, damps its shallow hops and bends its fast shots
// toward targets it already heads for.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "math/vector.h"

namespace zqv {

class BPhysis_Object;

// One flipper's motor. Mode 0 never kicks, 1 kicks while its kick flag is
// up, 2 kicks in every update.
struct BPhysis_FlipperMotor {
  BPhysis_FlipperMotor(BPhysis_Object* object, float strengthFactor, float rampStepFactor)
      : flipper(object), strength(strengthFactor), rampStep(rampStepFactor) {}

  // Drives the flipper's first joint: a kick with a heavy flipper, or the
  // hold and return with a light one, the force ramping up after each
  // change of the kick flag.
  void update();

  BPhysis_Object* flipper;
  int32_t mode = 0;
  float strength = 1.0f;
  float rampStep = 1.0f;  // added to the ramp every update
  uint8_t kick = 0;       // raised while the button is down, cleared by the kick
  float ramp = 0.2f;      // kept within [0.1, 1]
  uint8_t lastKick = 0;
  int32_t count = 0;  // updates since the kick flag last changed, at most 100
};

struct sNudgeZone {
  VECTOR3 position{0, 0, 0};  // centre of the zone
  VECTOR3 force{0, 0, 0};
};

class BPhysis_BallHelper {
 public:
  explicit BPhysis_BallHelper(BPhysis_Object* ball) : m_ball(ball) {}

  // Nudge, hop damping and aim assist, in this order.
  void update(float dt);
  // A null object is ignored.
  void addTarget(BPhysis_Object* object);
  void addNudgeZone(const VECTOR3& position, const VECTOR3& force);
  // Drops the first occurrence.
  void removeTarget(BPhysis_Object* object);

  BPhysis_Object* getBall() const { return m_ball; }
  const std::vector<BPhysis_Object*>& getTargets() const { return m_targets; }
  const std::vector<sNudgeZone>& getZones() const { return m_zones; }
  int32_t getCountdown() const { return m_countdown; }
  bool isAiming() const { return m_aiming != 0; }
  float getRestTime() const { return m_restTime; }
  float getNudgeTimer() const { return m_nudgeTimer; }
  BPhysis_Object* getTarget() const { return m_target; }
  VECTOR3 getTargetPoint() const { return m_targetPoint; }

 private:
  void nudge(float dt);
  void dampHop();
  void aim();
  void scan(const VECTOR3& p, const VECTOR3& heading);
  void steer(const VECTOR3& p, const VECTOR3& heading, float speed);

  BPhysis_Object* m_ball;                  // not owned
  std::vector<BPhysis_Object*> m_targets;  // not owned
  int32_t m_countdown = 0;                 // aim-assist counter, in updates
  uint8_t m_aiming = 0;
  float m_restTime = 0;    // seconds spent slow since the last reset
  float m_nudgeTimer = 0;  // from 1.0 down by the step; no nudge below 0.05
  VECTOR3 m_nudgeForce{0, 0, 0};
  std::vector<sNudgeZone> m_zones;
  BPhysis_Object* m_target = nullptr;  // only compared
  VECTOR3 m_targetPoint{0, 0, 0};
};

class BPhysis_Registry {
 public:
  BPhysis_Registry() = default;
  BPhysis_Registry(const BPhysis_Registry&) = delete;
  BPhysis_Registry& operator=(const BPhysis_Registry&) = delete;

  // By the shape code of the object's mesh: 4 and 30 a left flipper, 5 and
  // 31 a right one, 26 a ball helper; nothing for other codes.
  void addObject(BPhysis_Object* object);
  // Drops the object's flipper records, its place in every target list and
  // its ball helper.
  void removeObject(BPhysis_Object* object);
  void updateFlippers(float dt);
  void updateBallHelpers(float dt);

  // Forgets every flipper record (their objects are about to be rebuilt).
  void clearFlippers() {
    m_left.clear();
    m_right.clear();
  }

  // A helper for any object (the table's balls).
  BPhysis_BallHelper* addBallHelper(BPhysis_Object* object);
  // Raises the kick flag of every record of mode 1 or 2 on the side (0 left,
  // any other right); 1 when there was one, else 0.
  int32_t kickFlippers(int32_t side);

  // Copied into new records; also given to the records present.
  void setStrength(float strength);
  float getStrength() const { return m_strength; }
  void setRampStep(float step) { m_rampStep = step; }
  float getRampStep() const { return m_rampStep; }

  const std::vector<std::unique_ptr<BPhysis_FlipperMotor>>& getLeftFlippers() const { return m_left; }
  const std::vector<std::unique_ptr<BPhysis_FlipperMotor>>& getRightFlippers() const { return m_right; }
  const std::vector<std::unique_ptr<BPhysis_BallHelper>>& getBallHelpers() const { return m_helpers; }
  // The first record of the object in either list, or null.
  BPhysis_FlipperMotor* findFlipper(const BPhysis_Object* object) const;

 private:
  std::vector<std::unique_ptr<BPhysis_FlipperMotor>> m_left;
  std::vector<std::unique_ptr<BPhysis_FlipperMotor>> m_right;
  std::vector<std::unique_ptr<BPhysis_BallHelper>> m_helpers;
  float m_strength = 1.0f;
  float m_rampStep = 1.0f;
};

}  // namespace zqv
