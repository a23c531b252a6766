// A figure's frame step: one branch per state, then the route position,
// the timers, the hit, death and freeze requests and the state's entry.
#include <cmath>
#include <string>

#include "effects/particle_world.h"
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
  sStateEntry& current = state.act_state;
  const std::string name = current.name;
  const float length = route.totalLength;
  const float r = current.timer / current.duration;
  bool timeout = false;

  blink = 0;
  if (name == "start") {
    attackCooldown = 0.0f;
    attackCounter = 3;
    if (current.finished != 0) {
      endAnim = 0;
      state.Request("liftup", 0.7f);
      if (length > 0.0f) position = GetRoutePoint(splinePhase);
      QueueEvent("soldierBorn");
      GetPathPose(splinePhase, &orientation);
      orientation.m[13] -= 10.0f;
    }
    CountDown(current, dt);
  } else if (name == "liftup") {
    lift = spin = r * -5.0f;
    if (r < 0.5f) enaCollision = 1;
    CountDown(current, dt);
    if (current.finished != 0) {
      state.Request("walk", 0.0f);
      lift = spin = 0.0f;
      endAnim = 0;
    }
  } else if (name == "walk") {
    if (length > 0.0f) {
      if (pauseTimer != 0.0f) {
        state.Request("idleTimer2", 2.0f);
        endAnim = 0;
        if (rerouteCooldown == 0.0f) {
          needGenerate = 1;
          rerouteCooldown = 1.0f;
        }
      } else {
        splinePhase += walkSpeed * dt * 8.0f / length;
        bool arrived = false;
        if (splinePhase > endPhase) {
          splinePhase = endPhase;
          arrived = true;
        } else if (blocked != 0 && splinePhase > 0.9f) {
          arrived = true;
        }
        if (arrived) {
          if (!DecideAttack()) state.Request("idleFight", idleFightTime);
          endAnim = 0;
        }
      }
    }
  } else if (name == "idleTimer") {
    CountDown(current, dt);
    if (current.finished != 0) {
      endAnim = 0;
      state.changed = 1;
    }
  } else if (name == "idleTimer2") {
    CountDown(current, dt);
    if (current.finished != 0 || yield == 0) {
      state.Enqueue("walk", 0.0f);
      state.changed = 1;
      pauseTimer = 0.0f;
      endAnim = 0;
    }
  } else if (name == "idleFight") {
    if (current.finished != 0) endAnim = 2;
    CountDown(current, dt);
    if (endAnim == 2) {
      endAnim = 0;
      if (!DecideAttack()) {
        state.Request("walk", 0.0f);
        needGenerate = 1;
      }
    }
    timeout = true;
  } else if (name == "fight") {
    CountDown(current, dt);
    if (current.finished != 0) current.finished = 0;
    if (endAnim == 2) {
      endAnim = 0;
      QueueEvent(fightEvent);
      if (!DecideAttack()) {
        state.Request("walk", 0.0f);
        needGenerate = 1;
      }
    }
    timeout = true;
  } else if (name == "damage") {
    if (endAnim == 2) {
      endAnim = 0;
      if (!state.history.empty() && state.history.back().name == "fight") {
        state.Request("idleFight", idleFightTime);
      } else {
        state.ReturnToPrevious("damage", "walk");
      }
      if (freezeStage > 2) keepSecondAnim = 1;
    }
    timeout = true;
  } else if (name == "freeze") {
    if (freezeStage == 2) {
      endAnim = 0;
      keepSecondAnim = 0;
      secondAnimName = "ice_in";
      endAnim2 = 0;
      SetState();
      state.entryStage = 2;
      freezeStage = 3;
      if (freezeTime <= 0.0f) freezeTime = 10.0f;
    } else if (freezeStage == 3) {
      if (freezeTime > 0.0f) freezeTime -= dt;
      if (freezeTime <= 0.0f) {
        endAnim = 0;
        freezeStage = 4;
        freezeTime = 0.0f;
        keepSecondAnim = 0;
        secondAnimName = "ice_out";
        endAnim2 = 0;
        SetState();
        state.entryStage = 2;
      }
    } else if (freezeStage == 4 && endAnim2 == 2) {
      state.ReturnToPrevious("freeze", "walk");
      freezeStage = 0;
      freezeTime = 0.0f;
      secondAnimName.clear();
      keepSecondAnim = 0;
    }
    timeout = true;
  } else if (name == "died") {
    CountDown(current, dt);
    if (r < 0.5f) {
      const float v = 1.0f - 2.0f * r;
      lift = -2.0f * v;
      const float fifths = 5.0f * v;
      if (fifths - std::floor(fifths) < 0.5f) blink = 1;
    }
    if (endAnim == 2) {
      endAnim = 0;
      state.Clear();
      state.Request("null", 0.0f);
      enaCollision = 0;
      lift = 0.0f;
    }
    timeout = true;
  }
  if (timeout && animTimeout > 0.0f) {
    animTimeout -= dt;
    if (animTimeout < 0.0f) endAnim = endAnim2 = 2;
  }

  if (length > 0.0f) position = GetRoutePoint(splinePhase);
  if (body != nullptr) {
    body->setPosition(VECTOR3{position.x, enaCollision != 0 ? position.y + 3.0f : -100.0f, position.z});
  }

  if (yield == 0 && pauseTimer > 0.0f) pauseTimer = std::fmax(pauseTimer - dt, 0.0f);
  if (rerouteCooldown > 0.0f) rerouteCooldown = std::fmax(rerouteCooldown - dt, 0.0f);
  if (attackCooldown > 0.0f) attackCooldown -= dt;
  if (fireFlashTimer > 0.0f) fireFlashTimer -= dt;

  if (alive != 0) {
    if (lifeEnergy > 0.0f && hit != 0) {
      endAnim = 0;
      state.RequestOnce("damage", 0.0f, true);
      hit = 0;
      if (freezeStage > 2) keepSecondAnim = 1;
    }
    if (lifeEnergy <= 0.0f) {
      lifeEnergy = 0.0f;
      const std::string& now = state.act_state.name;
      if (now != "died" && now != "null") {
        state.Clear();
        state.Request("died", 1.0f);
        freezeTime = 0.0f;
        freezeStage = 0;
        secondAnimName.clear();
        endAnim = 0;
      }
    }
    if (freezeStage == 1) {
      state.RequestOnce("freeze", 0.0f, true);
      freezeStage = 2;
      keepSecondAnim = 0;
    }
  }

  if (routeTimer > 0.0f) {
    routeTimer -= dt;
    if (routeTimer <= 0.0f) routeTimerExpired = 1;
  }

  state.Advance(serial);

  if (state.entryStage == 1) {
    SetState();
    endPhase = 0.99f;
    const std::string& entered = state.act_state.name;
    if (entered == "walk") {
      freezeStage = 0;
      freezeTime = 0.0f;
      secondAnimName.clear();
    } else if (entered == "fight") {
      attackCooldown = 0.5f;
      fightEvent = "soldierFight" + targetName;
      if (fireType != 0) {
        SpawnFireBurst();
        fireFlashTimer = 0.2f;
      }
      QueueEvent("soldierFight");
    } else if (entered == "damage") {
      QueueEvent("soldierDamage");
      attackCooldown = 2.0f;
    } else if (entered == "died") {
      QueueEvent("soldierDied");
      lifeEnergy = 0.0f;
    }
    animTimeout = entered == "died" ? 5.0f : 3.0f;
    state.entryStage = 2;
  }

  contactPrev = contact;
  contact = 0;
}

}  // namespace zqv
