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
#include "figures/internal/mode_step.h"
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
  modeStep.UpdateAll(dt);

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
    if (IsModeObjectLoaded("rocket")) weapons.DeliverShots(dt);
    if (IsPlaying()) {
      poses.EndOneShotAnimations();
      poses.RemoveDeadFigures();
    }
    weather.UpdateLightningLight(dt);
    poses.UpdatePoses(dt);
    poses.UpdateIceAnimations(dt);
    poses.UpdateFirePoints();
    for (size_t i = 0; i < towers.size(); ++i) weapons.UpdateTower(static_cast<int32_t>(i), dt);
    weather.UpdateTornado(dt);
    explosionSteps.UpdateExplosions(dt);
    weapons.UpdateExplosionLights();
  }

  // The popups and info texts gain entries on the physics thread (hits,
  // "infoTable"): their ticks take the lock again.
  {
    cXScopedLock guard(lock);
    for (size_t i = 0; i < hudDraw.damagePopups.size();) {
      DamagePopup& popup = hudDraw.damagePopups[i];
      if (popup.finished == 0) popup.Tick(dt);
      if (popup.finished != 0) {
        popup = hudDraw.damagePopups.back();
        hudDraw.damagePopups.pop_back();
      } else {
        ++i;
      }
    }
  }
  {
    cXScopedLock guard(lock);
    const bool playing = IsPlaying();
    for (size_t i = 0; i < hudDraw.infoTexts.size();) {
      InfoText& text = hudDraw.infoTexts[i];
      if (text.time > 0.0f && playing) text.time -= dt;
      if (text.time <= 0.0f) {
        text = hudDraw.infoTexts.back();
        hudDraw.infoTexts.pop_back();
      } else {
        ++i;
      }
    }
  }
  if (explosionEffects != nullptr) explosionEffects->Update(dt);
}

void cFiguresModeStep::UpdateAll(float dt) {
  if (!s_.running) return;
  cXScopedLock guard(s_.lock);
  const bool explosionsAllowed = ModeInt("enable_explosion") != 0;
  UpdateHalfLifeBursts(dt);

  for (size_t i = 0; i < s_.figures.size(); ++i) {
    s_.figures[i]->Update(dt);
    if (s_.figures[i]->needGenerate != 0) {
      s_.GenerateRoute(static_cast<int32_t>(i), nullptr);
      // A change of table clears the figures while planning.
      if (i >= s_.figures.size()) break;
    }
    cSoldier& figure = *s_.figures[i];
    if (figure.body == nullptr) {
      cXScopedLock bodies(s_.bodyPools.bodyLock);
      if (!s_.bodyPools.spareBodies.empty()) {
        XPhysis_Ball* body = s_.bodyPools.spareBodies.back();
        figure.body = body;
        // The physics step may run now: the body changes at its safe point.
        const float size = 3.0f * figure.scale;
        s_.table->RunAtSafePoint([body, size] {
          body->setCollisionBits(2, 2);
          body->setSize(size);
        });
        // The world's per-ball body lists: our world keeps none, its balls
        // meet every body whose bits allow it.
        s_.bodyPools.spareBodies.pop_back();
      }
    }
  }

  SeparateFigures(dt);
  s_.weapons.UpdateRockets(dt, explosionsAllowed);

  if (ModeInt("soldierLampValid") == 1) {
    bool anyLit = false;
    for (const std::string& name : s_.targetLamps) anyLit = anyLit || IsLampLit(s_.table, name);
    if (!anyLit) {
      s_.QueueEvent("soldierEndMode", "");
      s_.endModeRaised = true;
      SetModeInt("soldierLampValid", 0);
    }
  }
  if (s_.endModeRaised && s_.figures.empty()) s_.endModeRaised = false;

  s_.figureCountNow = static_cast<int32_t>(s_.figures.size());
  if (s_.figureCountNow != s_.figureCountSeen) {
    s_.figureCountSeen = s_.figureCountNow;
    if (s_.figureCountNow == 0 && ModeInt("soldierLampValid") != 0) s_.QueueEvent("soldierDiedAll", "");
  }

  for (size_t i = 0; i < s_.figures.size(); ++i) {
    cSoldier& figure = *s_.figures[i];
    if (figure.state.entryStage != 2) continue;
    const int32_t index = static_cast<int32_t>(i);
    if (figure.playAnim != 0) s_.PlayFigureAnimation(index, figure.animName, figure.loopAnim != 0, figure.modelIndex);
    if (figure.keepSecondAnim == 0 && !figure.secondAnimName.empty()) {
      s_.PlayFigureAnimationB(index, figure.secondAnimName, false, 0);
    }
    figure.state.entryStage = 0;
  }

  for (TowerRecord& tower : s_.towers) tower.UpdateState(dt);
  for (size_t i = 0; i < s_.towers.size(); ++i) {
    TowerRecord& tower = s_.towers[i];
    if (tower.state.entryStage == 0) continue;
    s_.PlayTowerAnimation(static_cast<int32_t>(i), tower.requestedAnimation, tower.loopAnimation);
    tower.state.entryStage = 0;
  }
}

void cFiguresModeStep::UpdateHalfLifeBursts(float dt) {
  for (size_t i = 0; i < s_.halfLifePoints.size();) {
    std::array<float, 3>& point = s_.halfLifePoints[i];
    if (point[2] >= 0.0f) {
      point[2] -= dt;
      ++i;
      continue;
    }
    if (s_.explosionEffects != nullptr) {
      sParticleDesc particle;
      const float x = point[0] + (figuresmode::DrawMod(1000) * 16.0f / 1000.0f - 8.0f);
      const float z = point[1] + (figuresmode::DrawMod(1000) * 16.0f / 1000.0f - 8.0f);
      particle.position = VECTOR3{x, s_.playfieldHeight, z};
      const float vx = figuresmode::DrawMod(1000) * 8.0f / 1000.0f - 4.0f;
      const float vy = figuresmode::DrawMod(1000) * 6.5f / 1000.0f;
      const float vz = figuresmode::DrawMod(1000) * 8.0f / 1000.0f - 4.0f;
      particle.velocity = VECTOR3{vx, vy, vz};
      particle.life = (figuresmode::DrawMod(1000) / 1000.0f + 1.9f) * 1.4f * 0.5f;
      particle.size = 0.0f;
      particle.growth = s_.particleSize * ((figuresmode::DrawMod(1000) / 2000.0f + 0.5f) * 0.5f * 3.25f * 10.0f);
      particle.rotation = figuresmode::DrawMod(3140) / 1000.0f;
      particle.spin = (figuresmode::DrawMod(10) - 5.0f) / 1000.0f;
      // No configured colour: white.
      const uint32_t r = static_cast<uint32_t>(NextRandom());
      particle.colour = s_.particleColors.empty() ? 0xFFFFFFFFu : s_.particleColors[r % s_.particleColors.size()];
      s_.explosionEffects->Spawn(particle);
    }
    s_.halfLifePoints.erase(s_.halfLifePoints.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void cFiguresModeStep::SeparateFigures(float dt) {
  (void)dt;
  for (std::unique_ptr<cSoldier>& figure : s_.figures) figure->yield = 0;
  auto test = [](cSoldier& figure, float heading) {
    if (heading <= kYieldHeading) return;
    figure.yield = 1;
    if (figure.pauseTimer == 0.0f) figure.pauseTimer = kYieldPause;
  };
  ForEachCollidingPair(s_.figures, [&test](cSoldier& a, cSoldier& b) {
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
  events.FireQueuedEvents();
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
    cXScopedLock bodies(bodyPools.bodyLock);
    bodyPools.RetireBodiesAtSafePoint();
    XPhysis* world = pathFinder != nullptr ? pathFinder->world : nullptr;
    if (world != nullptr) {
      while (bodyPools.pendingBodies > 0) {
        --bodyPools.pendingBodies;
        const std::string name = StringFormat("ballSoldier%d", NameCounters().body++);
        bodyPools.spareBodies.push_back(new XPhysis_Ball(world, name, 1));
      }
    }
  }
}

}  // namespace zqv
