// One walking figure of the figures mode. It rises out of the playfield,
// walks its route to a target lamp, fights while the lamp is lit, takes
// hits, freezes and dies, all decided by its own frame step from a queue of
// named states. It speaks to the table script only through the manager's
// queued events. The manager owns it; everything here runs under the
// manager's lock.
#pragma once

#include <cstdint>
#include <string>

#include "figures/state_queue.h"
#include "math/matrix.h"
#include "math/spline_path.h"
#include "math/vector.h"

namespace zqv {

class XPhysis_Ball;
class iFiguresTable;
class cSoldierManager;

class cSoldier {
 public:
  // The next figure id, a "start" state of 3 to 7 seconds. The manager
  // (none in some tests) takes its events, popups and released body.
  explicit cSoldier(cSoldierManager* manager = nullptr);
  cSoldier(const cSoldier&) = delete;
  cSoldier& operator=(const cSoldier&) = delete;

  // --- placement on the route ---
  // The route point at the phase (kept below 0.99 of the length).
  VECTOR3 GetRoutePoint(float phase);
  // The pose at the phase into target: facing along the route, placed at
  // the figure's position raised by lift; sets heading. Returns the raised
  // position.
  VECTOR3 GetPathPose(float phase, MATRIX4* target);
  // The route distances the pose samples at the phase (d - 0.1, d, d + 0.1
  // kept inside the route).
  static void PoseDistances(float length, float phase, float* a, float* b, float* c);
  // The horizontal look rotation along A -> B -> C (zero rows when both
  // steps are too short).
  static MATRIX4 BuildHeadingRotation(const VECTOR3& a, const VECTOR3& b, const VECTOR3& c);
  // hitPose := the turn from `from` towards `towards` about the vertical
  // axis; nothing once the figure has no energy.
  void FaceHitSource(const VECTOR3& from, const VECTOR3& towards);

  // --- the figure's life ---
  // The frame step: the current state's branch, the route position, the
  // timers, hits, death and freeze requests, the state advance and entry.
  void Update(float dt);
  // Flags and body animation of the current state; an unknown name prints
  // "unknown state" and changes nothing. Ends with ReleaseBody once unused.
  void SetState();
  // A hit: "soldierDamageValue" (twice the damage with doubleReport while
  // the fireball is on), "soldierDamagePoint", the energy, a popup.
  void TakeDamage(float amount, bool doubleReport);
  // The body back to the manager's retired list; the route emptied.
  void ReleaseBody();
  // A script event through the manager, for its next rules step.
  void QueueEvent(const std::string& name);
  // At the target: false when its lamp is unlit (the caller's branch runs);
  // else the next of seven decisions: an idle, or a strike on 4 to 6 when
  // no cooldown runs.
  bool DecideAttack();
  // Ten particles from firePoint along the facing into the mode's particle world.
  void SpawnFireBurst();

  // --- fields ---
  cStateQueue state;  // its owner field is secondAnimActive
  float idleFightTime = 1.0f;
  cSoldierManager* manager = nullptr;  // not owned
  cSplinePath route;
  XPhysis_Ball* body = nullptr;
  VECTOR3 position{0, 0, 0};
  VECTOR3 heading{0, 0, 0};
  int32_t serial = 0;
  float maxEnergy = 100.0f;
  float hudHealth = 100.0f;
  float hudAlpha = 0.0f;
  float lifeEnergy = 100.0f;
  float routeTimer = 0.0f;
  float routeTimerLength = 1.0f;
  uint8_t routeTimerExpired = 0;
  uint8_t contactPrev = 0;
  uint8_t contact = 0;
  uint8_t blocked = 0;
  float pauseTimer = 0.0f;
  float rerouteCooldown = 0.0f;
  uint8_t yield = 0;
  uint8_t enaCollision = 0;
  uint8_t alive = 0;
  uint8_t used = 0;
  uint8_t visible = 0;
  uint8_t playAnim = 0;
  uint8_t fighting = 0;
  uint8_t rocketTargeted = 0;
  uint8_t towerTargeted = 0;
  uint8_t hit = 0;
  uint8_t walkAnim = 0;
  int32_t faceHitSource = 0;
  float fireFlashTimer = 1.0f;
  std::string animName;
  std::string secondAnimName;  // "ice_in", "ice_out" or empty
  uint8_t loopAnim = 0;
  float splinePhase = 0.0f;
  float endPhase = 0.99f;
  float freezeTime = 0.0f;
  float animTimeout = 0.0f;
  int32_t modelIndex = -1;  // -1: no model of its kind, never drawn or animated
  int32_t attackCounter = 3;
  float attackCooldown = 0.0f;
  int32_t previousTarget = -1;
  int32_t currentTarget = -1;
  std::string targetName;
  int32_t endAnim = 0;
  int32_t endAnim2 = 0;
  uint8_t needGenerate = 0;
  uint8_t keepSecondAnim = 0;
  int32_t freezeStage = 0;  // 0 none, 1 requested, 2 queued, 3 frozen, 4 thawing
  uint8_t blink = 0;
  float lift = 0.0f;
  float spin = 0.0f;
  float walkSpeed = 0.4f;
  float scale = 0.75f;
  float height = 18.0f;
  uint8_t heightMeasured = 0;
  uint8_t fireType = 0;
  uint8_t boss = 0;
  uint8_t placed = 0;
  VECTOR3 firePoint{0, 0, 0};
  std::string fightEvent;
  MATRIX4 orientation{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  MATRIX4 placement{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  MATRIX4 hitPose{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  std::string controlName;
  std::string controlNameB;
};

// The lamp number the name's decimal digits make, in order (0 without
// any); false when they make a number no lamp list can reach.
bool LampNumberFromName(const std::string& name, int32_t* number);
// The table's lamp of the name's number has a status other than 0. A
// number that is not a lamp of the table counts as unlit.
bool IsLampLit(const iFiguresTable* table, const std::string& name);

// The look rotation for the direction from `from` to `towards`: rows -r,
// u, f with r = f x up and u = r x f, each normalised when it has length.
MATRIX4 LookRotation(const VECTOR3& from, const VECTOR3& towards);

}  // namespace zqv
