// A figure's frame step: one branch per state, then the route position,
// the timers, the hit, death and freeze requests and the state's entry.
#include <cmath>
#include <string>

#include "effects/particle_world.h"
#include "figures/figures_table.h"
#include "figures/soldier.h"
#include "figures/soldier_manager.h"
#include "kernel/random.h"
#include "tablephy/xphysics_shapes.h"

namespace zqv {

namespace {

// Counts the state's timer down; finished once it runs out.
void CountDown(sStateEntry& entry, float dt) {
  if (entry.timer > 0.0f) {
    entry.timer -= dt;
    if (entry.timer <= 0.0f) entry.finished = 1;
  }
}

float Draw1000() { return static_cast<float>(NextRandom() % 1000); }

// What a state's branch reads: the frame's step, the route's length and the
// state's elapsed share, all taken before the branch runs.
struct sStateStep {
  sStateEntry& current;
  float dt;
  float length;
  float r;
};

void StepStart(cSoldier& s, const sStateStep& step) {
  s.attackCooldown = 0.0f;
  s.attackCounter = 3;
  if (step.current.finished != 0) {
    s.endAnim = 0;
    s.state.Request("liftup", 0.7f);
    if (step.length > 0.0f) s.position = s.GetRoutePoint(s.splinePhase);
    s.QueueEvent("soldierBorn");
    s.GetPathPose(s.splinePhase, &s.orientation);
    s.orientation.m[13] -= 10.0f;
  }
  CountDown(step.current, step.dt);
}

void StepLiftUp(cSoldier& s, const sStateStep& step) {
  s.lift = s.spin = step.r * -5.0f;
  if (step.r < 0.5f) s.enaCollision = 1;
  CountDown(step.current, step.dt);
  if (step.current.finished != 0) {
    s.state.Request("walk", 0.0f);
    s.lift = s.spin = 0.0f;
    s.endAnim = 0;
  }
}

void StepWalk(cSoldier& s, const sStateStep& step) {
  if (step.length <= 0.0f) return;
  if (s.pauseTimer != 0.0f) {
    s.state.Request("idleTimer2", 2.0f);
    s.endAnim = 0;
    if (s.rerouteCooldown == 0.0f) {
      s.needGenerate = 1;
      s.rerouteCooldown = 1.0f;
    }
    return;
  }
  s.splinePhase += s.walkSpeed * step.dt * 8.0f / step.length;
  bool arrived = false;
  if (s.splinePhase > s.endPhase) {
    s.splinePhase = s.endPhase;
    arrived = true;
  } else if (s.blocked != 0 && s.splinePhase > 0.9f) {
    arrived = true;
  }
  if (arrived) {
    if (!s.DecideAttack()) s.state.Request("idleFight", s.idleFightTime);
    s.endAnim = 0;
  }
}

void StepIdleTimer(cSoldier& s, const sStateStep& step) {
  CountDown(step.current, step.dt);
  if (step.current.finished != 0) {
    s.endAnim = 0;
    s.state.changed = 1;
  }
}

void StepIdleTimer2(cSoldier& s, const sStateStep& step) {
  CountDown(step.current, step.dt);
  if (step.current.finished != 0 || s.yield == 0) {
    s.state.Enqueue("walk", 0.0f);
    s.state.changed = 1;
    s.pauseTimer = 0.0f;
    s.endAnim = 0;
  }
}

// After an attack's decision: back to walking when the target's lamp is out.
void WalkUnlessAttacking(cSoldier& s) {
  if (!s.DecideAttack()) {
    s.state.Request("walk", 0.0f);
    s.needGenerate = 1;
  }
}

void StepIdleFight(cSoldier& s, const sStateStep& step) {
  if (step.current.finished != 0) s.endAnim = 2;
  CountDown(step.current, step.dt);
  if (s.endAnim == 2) {
    s.endAnim = 0;
    WalkUnlessAttacking(s);
  }
}

void StepFight(cSoldier& s, const sStateStep& step) {
  CountDown(step.current, step.dt);
  if (step.current.finished != 0) step.current.finished = 0;
  if (s.endAnim == 2) {
    s.endAnim = 0;
    s.QueueEvent(s.fightEvent);
    WalkUnlessAttacking(s);
  }
}

void StepDamage(cSoldier& s, const sStateStep&) {
  if (s.endAnim != 2) return;
  s.endAnim = 0;
  if (!s.state.history.empty() && s.state.history.back().name == "fight") {
    s.state.Request("idleFight", s.idleFightTime);
  } else {
    s.state.ReturnToPrevious("damage", "walk");
  }
  if (s.freezeStage > 2) s.keepSecondAnim = 1;
}

// The ice animation in or out as the figure's second animation.
void StartIceAnim(cSoldier& s, const char* anim) {
  s.keepSecondAnim = 0;
  s.secondAnimName = anim;
  s.endAnim2 = 0;
  s.SetState();
  s.state.entryStage = 2;
}

void StepFreeze(cSoldier& s, const sStateStep& step) {
  if (s.freezeStage == 2) {
    s.endAnim = 0;
    StartIceAnim(s, "ice_in");
    s.freezeStage = 3;
    if (s.freezeTime <= 0.0f) s.freezeTime = 10.0f;
  } else if (s.freezeStage == 3) {
    if (s.freezeTime > 0.0f) s.freezeTime -= step.dt;
    if (s.freezeTime <= 0.0f) {
      s.endAnim = 0;
      s.freezeStage = 4;
      s.freezeTime = 0.0f;
      StartIceAnim(s, "ice_out");
    }
  } else if (s.freezeStage == 4 && s.endAnim2 == 2) {
    s.state.ReturnToPrevious("freeze", "walk");
    s.freezeStage = 0;
    s.freezeTime = 0.0f;
    s.secondAnimName.clear();
    s.keepSecondAnim = 0;
  }
}

void StepDied(cSoldier& s, const sStateStep& step) {
  CountDown(step.current, step.dt);
  if (step.r < 0.5f) {
    const float v = 1.0f - 2.0f * step.r;
    s.lift = -2.0f * v;
    const float fifths = 5.0f * v;
    if (fifths - std::floor(fifths) < 0.5f) s.blink = 1;
  }
  if (s.endAnim == 2) {
    s.endAnim = 0;
    s.state.Clear();
    s.state.Request("null", 0.0f);
    s.enaCollision = 0;
    s.lift = 0.0f;
  }
}

struct sStateBranch {
  const char* name;
  void (*step)(cSoldier&, const sStateStep&);
  bool timesOut;  // the animation timeout counts down in this state
};

constexpr sStateBranch kStateBranches[] = {
    {"start", StepStart, false},
    {"liftup", StepLiftUp, false},
    {"walk", StepWalk, false},
    {"idleTimer", StepIdleTimer, false},
    {"idleTimer2", StepIdleTimer2, false},
    {"idleFight", StepIdleFight, true},
    {"fight", StepFight, true},
    {"damage", StepDamage, true},
    {"freeze", StepFreeze, true},
    {"died", StepDied, true},
};

// The current state's branch; true when the animation timeout counts.
bool RunStateBranch(cSoldier& s, float dt, float length) {
  sStateEntry& current = s.state.act_state;
  const std::string name = current.name;
  const sStateStep step{current, dt, length, current.timer / current.duration};
  for (const sStateBranch& branch : kStateBranches) {
    if (name != branch.name) continue;
    branch.step(s, step);
    return branch.timesOut;
  }
  return false;
}

void CountAnimTimeout(cSoldier& s, float dt) {
  if (s.animTimeout <= 0.0f) return;
  s.animTimeout -= dt;
  if (s.animTimeout < 0.0f) s.endAnim = s.endAnim2 = 2;
}

// The position on the route, and the body with it (parked below the table
// while the figure has no collision). The physics step may run now: the
// body moves at the table's safe point.
void PlaceOnRoute(cSoldier& s, float length) {
  if (length > 0.0f) s.position = s.GetRoutePoint(s.splinePhase);
  if (s.body == nullptr) return;
  XPhysis_Ball* body = s.body;
  const VECTOR3 at{s.position.x, s.enaCollision != 0 ? s.position.y + 3.0f : -100.0f, s.position.z};
  iFiguresTable* table = s.manager != nullptr ? s.manager->GetTable() : nullptr;
  if (table == nullptr) {
    body->setPosition(at);
    return;
  }
  table->RunAtSafePoint([body, at] { body->setPosition(at); });
}

void CountTimers(cSoldier& s, float dt) {
  if (s.yield == 0 && s.pauseTimer > 0.0f) s.pauseTimer = std::fmax(s.pauseTimer - dt, 0.0f);
  if (s.rerouteCooldown > 0.0f) s.rerouteCooldown = std::fmax(s.rerouteCooldown - dt, 0.0f);
  if (s.attackCooldown > 0.0f) s.attackCooldown -= dt;
  if (s.fireFlashTimer > 0.0f) s.fireFlashTimer -= dt;
}

// A living figure's hit, death and freeze requests.
void RequestHitDeathFreeze(cSoldier& s) {
  if (s.lifeEnergy > 0.0f && s.hit != 0) {
    s.endAnim = 0;
    s.state.RequestOnce("damage", 0.0f, true);
    s.hit = 0;
    if (s.freezeStage > 2) s.keepSecondAnim = 1;
  }
  if (s.lifeEnergy <= 0.0f) {
    s.lifeEnergy = 0.0f;
    const std::string& now = s.state.act_state.name;
    if (now != "died" && now != "null") {
      s.state.Clear();
      s.state.Request("died", 1.0f);
      s.freezeTime = 0.0f;
      s.freezeStage = 0;
      s.secondAnimName.clear();
      s.endAnim = 0;
    }
  }
  if (s.freezeStage == 1) {
    s.state.RequestOnce("freeze", 0.0f, true);
    s.freezeStage = 2;
    s.keepSecondAnim = 0;
  }
}

void CountRouteTimer(cSoldier& s, float dt) {
  if (s.routeTimer <= 0.0f) return;
  s.routeTimer -= dt;
  if (s.routeTimer <= 0.0f) s.routeTimerExpired = 1;
}

// The entered state's flags and body, its event and its timers.
void EnterState(cSoldier& s) {
  s.SetState();
  s.endPhase = 0.99f;
  const std::string& entered = s.state.act_state.name;
  if (entered == "walk") {
    s.freezeStage = 0;
    s.freezeTime = 0.0f;
    s.secondAnimName.clear();
  } else if (entered == "fight") {
    s.attackCooldown = 0.5f;
    s.fightEvent = "soldierFight" + s.targetName;
    if (s.fireType != 0) {
      s.SpawnFireBurst();
      s.fireFlashTimer = 0.2f;
    }
    s.QueueEvent("soldierFight");
  } else if (entered == "damage") {
    s.QueueEvent("soldierDamage");
    s.attackCooldown = 2.0f;
  } else if (entered == "died") {
    s.QueueEvent("soldierDied");
    s.lifeEnergy = 0.0f;
  }
  s.animTimeout = entered == "died" ? 5.0f : 3.0f;
  s.state.entryStage = 2;
}

}  // namespace

bool cSoldier::DecideAttack() {
  if (!IsLampLit(manager != nullptr ? manager->GetTable() : nullptr, targetName)) return false;
  attackCounter = (attackCounter + 1) % 7;
  if (attackCounter < 4 || attackCooldown > 0.0f) {
    state.Request("idleFight", idleFightTime);
  } else {
    state.Request("fight", 0.06f);
  }
  return true;
}

void cSoldier::SpawnFireBurst() {
  cParticleWorld* particles = manager != nullptr ? manager->explosionEffects : nullptr;
  if (particles == nullptr) return;
  const VECTOR3 facing{orientation.m[8], orientation.m[9], orientation.m[10]};
  for (int32_t i = 0; i < 10; ++i) {
    sParticleDesc particle;
    particle.position = firePoint.Add(facing.Scale(0.1f * static_cast<float>(i)));
    const float vx = Draw1000() * 1.8f / 1000.0f;
    const float vy = Draw1000() * 1.8f / 1000.0f;
    const float vz = Draw1000() * 1.8f / 1000.0f;
    particle.velocity = facing.Scale(7.0f).Add(VECTOR3{vx, vy, vz});
    particle.life = Draw1000() / 1000.0f + 1.0f;
    particle.size = 0.5f;
    particle.growth = (Draw1000() / 2000.0f + 0.5f) * 0.5f * 2.25f;
    particle.rotation = static_cast<float>(NextRandom() % 3140) / 1000.0f;
    particle.spin = static_cast<float>(NextRandom() % 10 - 5) / 10000.0f;
    particle.colour = 0xFFFFFFFFu;
    particles->Spawn(particle);
  }
}

void cSoldier::Update(float dt) {
  const float length = route.totalLength;
  blink = 0;
  if (RunStateBranch(*this, dt, length)) CountAnimTimeout(*this, dt);
  PlaceOnRoute(*this, length);
  CountTimers(*this, dt);
  if (alive != 0) RequestHitDeathFreeze(*this);
  CountRouteTimer(*this, dt);
  state.Advance(serial);
  if (state.entryStage == 1) EnterState(*this);
  contactPrev = contact;
  contact = 0;
}

}  // namespace zqv
