// The mode's time step: the frame step on the main thread and the rules
// step on the physics thread, with the half-life bursts and the two pair
// tests of figures that walk into each other.
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "effects/particle_world.h"
#include "figures/figures_table.h"
#include "figures/mode_helpers.h"
#include "figures/mode_variables.h"
#include "figures/pathfinder.h"
#include "figures/soldier.h"
#include "figures/soldier_manager.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/random.h"
#include "kernel/variable.h"
#include "math/vector_ops.h"
#include "model/object_manager.h"
#include "tablephy/xphysics_shapes.h"
#include "tablephy/xphysics_world.h"

namespace zqv {

namespace {

constexpr float kSeparationDistanceSquared = 16.0f;  // 4 units
constexpr float kYieldHeading = 0.7f;
constexpr float kYieldPause = 2.0f;
constexpr float kBlockRadius = 4.5f;
constexpr float kFireballFactor = 1000000.0f;

bool IsModeObjectLoaded(const std::string& name) {
  cManObject* objects = GetKernel()->m_manObject;
  return objects != nullptr && objects->Lookup(name) != nullptr;
}

// Normalised when it has a length above 1e-30, else as it is.
VECTOR3 SeparationDirection(const VECTOR3& v) {
  const float squared = vec::dot(v, v);
  if (!(static_cast<double>(squared) > 1e-30)) return v;
  return v.Scale(1.0f / std::sqrt(squared));
}

// Each pair of figures that both collide, once, the earlier first.
template <typename Visit>
void ForEachCollidingPair(std::vector<std::unique_ptr<cSoldier>>& figures, Visit visit) {
  for (size_t ia = 0; ia < figures.size(); ++ia) {
    cSoldier& a = *figures[ia];
    if (a.enaCollision == 0) continue;
    for (size_t ib = ia + 1; ib < figures.size(); ++ib) {
      cSoldier& b = *figures[ib];
      if (b.enaCollision != 0) visit(a, b);
    }
  }
}

}  // namespace

bool cSoldierManager::IsPlaying() const { return running && table != nullptr && table->GetPauseState() == 0; }

void cSoldierManager::Update(float dt) {
  if (table == nullptr) return;
  tableMatrix = table->GetPlacement();
  UpdateAll(dt);

  // A model missed in this frame is read again in this frame.
  bool reload = false;
  {
    cXScopedLock guard(lock);
    reload = enemyObjects.empty() || !IsModeObjectLoaded(enemyObjects.front()) ||
             (!freezeObjects.empty() && !IsModeObjectLoaded(freezeObjects.front()));
  }
  if (reload) LoadConfig();

  {
    cXScopedLock guard(lock);
    if (IsModeObjectLoaded("rocket")) DeliverShots(dt);
    if (IsPlaying()) {
      EndOneShotAnimations();
      RemoveDeadFigures();
    }
    UpdateLightningLight(dt);
    UpdatePoses(dt);
    UpdateIceAnimations(dt);
    UpdateFirePoints();
    for (size_t i = 0; i < towers.size(); ++i) UpdateTower(static_cast<int32_t>(i), dt);
    UpdateTornado(dt);
    UpdateExplosions(dt);
    UpdateExplosionLights();
  }

  // The popups and info texts gain entries on the physics thread (hits,
  // "infoTable"): their ticks take the lock again.
  {
    cXScopedLock guard(lock);
    for (size_t i = 0; i < damagePopups.size();) {
      DamagePopup& popup = damagePopups[i];
      if (popup.finished == 0) popup.Tick(dt);
      if (popup.finished != 0) {
        popup = damagePopups.back();
        damagePopups.pop_back();
      } else {
        ++i;
      }
    }
  }
  {
    cXScopedLock guard(lock);
    const bool playing = IsPlaying();
    for (size_t i = 0; i < infoTexts.size();) {
      InfoText& text = infoTexts[i];
      if (text.time > 0.0f && playing) text.time -= dt;
      if (text.time <= 0.0f) {
        text = infoTexts.back();
        infoTexts.pop_back();
      } else {
        ++i;
      }
    }
  }
  if (explosionEffects != nullptr) explosionEffects->Update(dt);
}

void cSoldierManager::UpdateAll(float dt) {
  if (!running) return;
  cXScopedLock guard(lock);
  const bool explosionsAllowed = ModeInt("enable_explosion") != 0;
  UpdateHalfLifeBursts(dt);

  for (size_t i = 0; i < figures.size(); ++i) {
    figures[i]->Update(dt);
    if (figures[i]->needGenerate != 0) {
      GenerateRoute(static_cast<int32_t>(i), nullptr);
      // A change of table clears the figures while planning.
      if (i >= figures.size()) break;
    }
    cSoldier& figure = *figures[i];
    if (figure.body == nullptr) {
      cXScopedLock bodies(bodyLock);
      if (!spareBodies.empty()) {
        XPhysis_Ball* body = spareBodies.back();
        figure.body = body;
        // The physics step may run now: the body changes at its safe point.
        const float size = 3.0f * figure.scale;
        table->RunAtSafePoint([body, size] {
          body->setCollisionBits(2, 2);
          body->setSize(size);
        });
        // The world's per-ball body lists: our world keeps none, its balls
        // meet every body whose bits allow it.
        spareBodies.pop_back();
      }
    }
  }

  SeparateFigures(dt);
  UpdateRockets(dt, explosionsAllowed);

  if (ModeInt("soldierLampValid") == 1) {
    bool anyLit = false;
    for (const std::string& name : targetLamps) anyLit = anyLit || IsLampLit(table, name);
    if (!anyLit) {
      QueueEvent("soldierEndMode", "");
      endModeRaised = true;
      SetModeInt("soldierLampValid", 0);
    }
  }
  if (endModeRaised && figures.empty()) endModeRaised = false;

  figureCountNow = static_cast<int32_t>(figures.size());
  if (figureCountNow != figureCountSeen) {
    figureCountSeen = figureCountNow;
    if (figureCountNow == 0 && ModeInt("soldierLampValid") != 0) QueueEvent("soldierDiedAll", "");
  }

  for (size_t i = 0; i < figures.size(); ++i) {
    cSoldier& figure = *figures[i];
    if (figure.state.entryStage != 2) continue;
    const int32_t index = static_cast<int32_t>(i);
    if (figure.playAnim != 0) PlayFigureAnimation(index, figure.animName, figure.loopAnim != 0, figure.modelIndex);
    if (figure.keepSecondAnim == 0 && !figure.secondAnimName.empty()) {
      PlayFigureAnimationB(index, figure.secondAnimName, false, 0);
    }
    figure.state.entryStage = 0;
  }

  for (TowerRecord& tower : towers) tower.UpdateState(dt);
  for (size_t i = 0; i < towers.size(); ++i) {
    TowerRecord& tower = towers[i];
    if (tower.state.entryStage == 0) continue;
    PlayTowerAnimation(static_cast<int32_t>(i), tower.requestedAnimation, tower.loopAnimation);
    tower.state.entryStage = 0;
  }
}

void cSoldierManager::UpdateHalfLifeBursts(float dt) {
  for (size_t i = 0; i < halfLifePoints.size();) {
    std::array<float, 3>& point = halfLifePoints[i];
    if (point[2] >= 0.0f) {
      point[2] -= dt;
      ++i;
      continue;
    }
    if (explosionEffects != nullptr) {
      sParticleDesc particle;
      const float x = point[0] + (figuresmode::DrawMod(1000) * 16.0f / 1000.0f - 8.0f);
      const float z = point[1] + (figuresmode::DrawMod(1000) * 16.0f / 1000.0f - 8.0f);
      particle.position = VECTOR3{x, playfieldHeight, z};
      const float vx = figuresmode::DrawMod(1000) * 8.0f / 1000.0f - 4.0f;
      const float vy = figuresmode::DrawMod(1000) * 6.5f / 1000.0f;
      const float vz = figuresmode::DrawMod(1000) * 8.0f / 1000.0f - 4.0f;
      particle.velocity = VECTOR3{vx, vy, vz};
      particle.life = (figuresmode::DrawMod(1000) / 1000.0f + 1.9f) * 1.4f * 0.5f;
      particle.size = 0.0f;
      particle.growth = particleSize * ((figuresmode::DrawMod(1000) / 2000.0f + 0.5f) * 0.5f * 3.25f * 10.0f);
      particle.rotation = figuresmode::DrawMod(3140) / 1000.0f;
      particle.spin = (figuresmode::DrawMod(10) - 5.0f) / 1000.0f;
      // No configured colour: white.
      const uint32_t r = static_cast<uint32_t>(NextRandom());
      particle.colour = particleColors.empty() ? 0xFFFFFFFFu : particleColors[r % particleColors.size()];
      explosionEffects->Spawn(particle);
    }
    halfLifePoints.erase(halfLifePoints.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void cSoldierManager::SeparateFigures(float dt) {
  (void)dt;
  for (std::unique_ptr<cSoldier>& figure : figures) figure->yield = 0;
  auto test = [](cSoldier& figure, float heading) {
    if (heading <= kYieldHeading) return;
    figure.yield = 1;
    if (figure.pauseTimer == 0.0f) figure.pauseTimer = kYieldPause;
  };
  ForEachCollidingPair(figures, [&test](cSoldier& a, cSoldier& b) {
    const VECTOR3 flat{b.position.x - a.position.x, 0.0f, b.position.z - a.position.z};
    if (!(vec::dot(flat, flat) < kSeparationDistanceSquared)) return;
    const VECTOR3 d = SeparationDirection(flat);
    const float ga = vec::dot(d, a.heading);
    const float gb = -vec::dot(d, b.heading);
    if (ga > 0.0f && gb > 0.0f && ga > gb) {
      test(b, gb);
    } else {
      test(a, ga);
      if (!(ga > 0.0f && gb > 0.0f)) test(b, gb);
    }
  });
}

void cSoldierManager::UpdateBallHits(float dt) {
  (void)dt;
  if (!running || table == nullptr || table->GetPauseState() != 0) return;
  TakeBallHits();
  FireQueuedEvents();
}

void cSoldierManager::TakeBallHits() {
  cXScopedLock guard(lock);
  const float ballDamage = ModeFloat("ballDamage");

  const int32_t ballCount = table->GetBallCount();
  for (int32_t j = 0; j < ballCount; ++j) {
    XPhysis_Ball* ball = table->GetBall(j);
    if (ball == nullptr) continue;
    if (ModeInt(StringFormat("ball_usage[%d]", j)) != 0) continue;
    for (std::unique_ptr<cSoldier>& entry : figures) {
      cSoldier& figure = *entry;
      if (figure.enaCollision == 0 || figure.body == nullptr) continue;
      if (!table->IsTouching(figure.body, ball)) continue;
      VECTOR3 v{0, 0, 0};
      ball->getLinearVelocity(v);
      float damage = v.Length() * ballDamage / 100.0f;
      if (figure.contactPrev == 0) {
        if (fireballOn) damage *= kFireballFactor;
        figure.FaceHitSource(figure.position.Add(v), figure.position);
        figure.TakeDamage(damage, true);
      }
      figure.contact = 1;
    }
  }

  for (std::unique_ptr<cSoldier>& figure : figures) figure->blocked = 0;
  ForEachCollidingPair(figures, [](cSoldier& a, cSoldier& b) {
    const VECTOR3 d = a.position.Sub(b.position);
    const float reach = kBlockRadius * a.scale;
    if (!(vec::dot(d, d) < reach * reach)) return;
    const float fa = -vec::dot(d, VECTOR3{a.orientation.m[8], a.orientation.m[9], a.orientation.m[10]});
    const float fb = vec::dot(d, VECTOR3{b.orientation.m[8], b.orientation.m[9], b.orientation.m[10]});
    if (fa > 0.0f) a.blocked = 1;
    if (fb > 0.0f) b.blocked = 1;
    if (a.fighting == 0 && b.fighting == 0) {
      if (fa > 0.0f && a.routeTimerExpired != 0) a.needGenerate = 1;
      if (fb > 0.0f && b.routeTimerExpired != 0) b.needGenerate = 1;
    }
  });

  {
    cXScopedLock bodies(bodyLock);
    RetireBodiesAtSafePoint();
    XPhysis* world = pathFinder != nullptr ? pathFinder->world : nullptr;
    if (world != nullptr) {
      while (pendingBodies > 0) {
        --pendingBodies;
        const std::string name = StringFormat("ballSoldier%d", NameCounters().body++);
        spareBodies.push_back(new XPhysis_Ball(world, name, 1));
      }
    }
  }
}

// The script's lock comes before ours (its commands reach the manager), so
// the events fire with none of the manager's locks held.
void cSoldierManager::FireQueuedEvents() {
  // Commands of the fired events may queue more on this thread: the same
  // loop fires them.
  for (;;) {
    std::string name;
    std::string argument;
    {
      cXScopedLock events(eventLock);
      if (pendingEventNames.empty()) return;
      name = std::move(pendingEventNames.front());
      argument = std::move(pendingEventArgs.front());
      pendingEventNames.pop_front();
      pendingEventArgs.pop_front();
    }
    if (!argument.empty()) {
      if (cVariable* parm = ModeVariable("soldierParm")) parm->SetString(argument);
    }
    table->CallEvent(name);
  }
}

}  // namespace zqv
