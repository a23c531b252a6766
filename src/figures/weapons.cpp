// The weapons' steps of the frame: towers and their shots, rockets,
// lightning, tornado and the explosion lights.
#include "figures/internal/weapons.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effects/particle_world.h"
#include "figures/figures_table.h"
#include "figures/mode_helpers.h"
#include "figures/mode_records.h"
#include "figures/mode_variables.h"
#include "figures/soldier.h"
#include "figures/soldier_manager.h"
#include "kernel/random.h"
#include "kernel/variable.h"
#include "math/vector_ops.h"
#include "model/animation_control.h"
#include "model/bounding_box.h"
#include "model/mesh.h"
#include "model/mesh_bone.h"
#include "model/object_entry.h"

namespace zqv {

namespace {

constexpr float kShotDuration = 0.4f;
constexpr float kShotRise = 7.0f;
constexpr float kFlashTime = 0.2f;
constexpr float kAimOffset = 0.17453292f;  // 10 degrees: a tower without fire meshes shoots from its side
constexpr float kAimRate = 4.0f;
constexpr float kClimbTime = 0.6f;
constexpr float kClimbHeight = 100.0f;
constexpr float kSteerRate = 4.0f;
constexpr float kArrival = 0.5f;
constexpr float kBlastRadius = 20.0f;
constexpr float kExplosionLift = 2.0f;
constexpr float kExplosionSize = 0.7f;
constexpr int32_t kLightNames = 20;
constexpr float kLightHeight = 107.0f;

VECTOR3 Translation(const MATRIX4& m) { return VECTOR3{m.m[12], m.m[13], m.m[14]}; }

// The white smoke of rockets and tower shots.
sParticleDesc Smoke(const VECTOR3& position, const VECTOR3& direction, float push, float spread, float life,
                    float growth) {
  sParticleDesc particle;
  particle.position = position;
  const float u1 = figuresmode::DrawMod(1000) * spread / 1000.0f;
  const float u2 = figuresmode::DrawMod(1000) * spread / 1000.0f;
  const float u3 = figuresmode::DrawMod(1000) * spread / 1000.0f;
  particle.velocity = direction.Scale(push).Add(VECTOR3{u1, u2, u3});
  particle.life = (figuresmode::DrawMod(1000) / 1000.0f + life) * 0.25f;
  particle.size = 0.5f;
  particle.growth = (figuresmode::DrawMod(1000) / 2000.0f + 0.5f) * 0.5f * 2.25f * growth;
  particle.rotation = figuresmode::DrawMod(3140) / 1000.0f;
  particle.spin = (figuresmode::DrawMod(10) - 5.0f) / 10000.0f;
  particle.colour = 0xFFFFFFFFu;
  return particle;
}

}  // namespace

// --- towers ---

void TowerRecord::UpdateState(float dt) {
  sStateEntry& current = state.act_state;
  if (current.name == "idle") {
    if (targetInSight && bullets > 0) {
      state.Request("attack", 0.1f);
      --bullets;
    }
    if (animationDone) {
      animationDone = false;
      state.Request("idle", 0.0f);
    }
  } else if (current.name == "start") {
    state.Request("idle", 0.0f);
  } else if (current.name == "attack") {
    if (current.timer > 0.0f) {
      current.timer -= dt;
      if (current.timer <= 0.0f) current.finished = 1;
    }
    if (current.finished != 0) {
      ++shotsReady;
      current.finished = 0;
    }
    if (animationDone) {
      animationDone = false;
      state.Request("idle", 0.0f);
    }
  }
  state.Advance(0);
  if (state.entryStage == 0) return;
  if (state.act_state.name == "attack") {
    requestedAnimation = "shoot";
    loopAnimation = false;
    return;
  }
  requestedAnimation = "idle";
  --idleCount;
  if (idleCount > 0 || lookAnimations.empty()) return;
  requestedAnimation = lookAnimations.front();
  idleCount = NextRandom() % 3 + 3;
}

float TowerRecord::GetAimYaw() const {
  const float dx = targetPoint.x - pivot.x;
  const float dz = targetPoint.z - pivot.z;
  return static_cast<float>(std::atan2(dx, dz) + M_PI);
}

void TowerRecord::GetShotStart(VECTOR3* start, VECTOR3* direction) const {
  VECTOR3 d = targetPoint.Sub(muzzle);
  d.y = 0.0f;
  d = d.Normalized();
  *direction = d;
  if (muzzleFound) {
    *start = muzzle;
    return;
  }
  VECTOR3 p = pivot.Add(VECTOR3{d.x * 6.5f + d.z * 2.2f, 0.9f, d.z * 6.5f - d.x * 2.2f});
  // On the right of the table the shot leaves half a unit further in.
  if (p.x > 0.0f) p = p.Add(VECTOR3{-d.z, 0.0f, d.x}.Scale(0.5f));
  *start = p;
}

void cFiguresWeapons::DeliverShots(float dt) {
  if (!s_.IsPlaying()) return;
  for (ShotRecord& shot : shots) {
    shot.elapsed += dt;
    if (shot.elapsed > shot.duration) shot.arrived = true;
  }
  // One a frame: shots that arrive together land on successive frames.
  for (size_t i = 0; i < shots.size(); ++i) {
    ShotRecord& shot = shots[i];
    if (!shot.arrived) continue;
    if (shot.targetIndex >= 0 && static_cast<size_t>(shot.targetIndex) < s_.figures.size()) {
      cSoldier& figure = *s_.figures[static_cast<size_t>(shot.targetIndex)];
      if (figure.serial == shot.targetId) {
        figure.FaceHitSource(figure.position, shot.start);
        figure.TakeDamage(ModeFloat("soldierDamage"), false);
      }
    }
    shots[i] = shots.back();
    shots.pop_back();
    break;
  }
}

namespace {

// The tower's own animation, advanced while the game plays.
void AnimateTower(TowerRecord& tower, cObjectEntry* model, float dt, bool playing) {
  cMeshBone* bone = model->GetMeshBone();
  if (bone == nullptr) return;
  cAnimationControl* control = bone->findOrCreateAnimationControl(tower.controlName);
  if (playing) {
    bone->update(dt, cSoldierManager::kAnimationUpdateFlags, control);
    if (control->isFinished() != 0) tower.animationDone = true;
  }
}

// The weapon's pivot: its mesh, else the middle of the model (the origin
// for a model without a valid box).
VECTOR3 WeaponPivot(cObjectEntry* model) {
  VECTOR3 weapon{0, 0, 0};
  if (cMesh* mesh = model->FindMesh("weapon*", nullptr)) {
    MATRIX4 local;
    mesh->GetLocalMatrix(&local);
    weapon = Translation(local);
  } else {
    sBoundingBox box;
    model->GetBoundingBox(&box);
    if (figuresmode::IsValidBox(box)) weapon = figuresmode::BoxCentre(box);
  }
  return weapon;
}

// The muzzle: a fire mesh drawn at random, turned with the tower; the pivot
// when there is none or it has no box.
void PickMuzzle(TowerRecord& tower, cObjectEntry* model, const MATRIX4& turn, const MATRIX4& link) {
  std::vector<cMesh*> muzzles;
  for (cMesh* mesh = model->FindMesh("fire_*", nullptr); mesh != nullptr; mesh = model->FindMesh("fire_*", mesh)) {
    muzzles.push_back(mesh);
  }
  tower.muzzle = tower.pivot;
  tower.muzzleFound = false;
  if (muzzles.empty()) return;
  tower.muzzlePick = static_cast<uint32_t>(NextRandom());
  cMesh* mesh = muzzles[tower.muzzlePick % muzzles.size()];
  const sBoundingBox box = mesh->GetBoundingBox(false);
  if (figuresmode::IsValidBox(box)) {
    VECTOR3 turned;
    TransformPoint(&turned, figuresmode::BoxCentre(box), turn);
    tower.muzzle = turned.Add(Translation(link));
    tower.muzzleFound = true;
  }
}

// The muzzle flash looking along the shot, turned a quarter.
MATRIX4 FlashMatrix(const TowerRecord& tower) {
  VECTOR3 p;
  VECTOR3 d;
  tower.GetShotStart(&p, &d);
  const VECTOR3 side = vec::cross(VECTOR3{0, 1, 0}, d).Normalized();
  const VECTOR3 up = vec::cross(d, side).Normalized();
  const VECTOR3 ahead = d.Normalized();
  const MATRIX4 look{{side.x, side.y, side.z, 0, up.x, up.y, up.z, 0, ahead.x, ahead.y, ahead.z, 0, p.x, p.y, p.z, 1}};
  MATRIX4 quarter;
  MatrixRotationY(&quarter, -1.5707964f);
  return quarter * look;
}

}  // namespace

void cFiguresWeapons::UpdateTower(int32_t index, float dt) {
  TowerRecord& tower = s_.towers[static_cast<size_t>(index)];
  cObjectEntry* model = cSoldierManager::FindModeObject(tower.objectName);
  if (model == nullptr) return;
  const bool playing = s_.IsPlaying();
  AnimateTower(tower, model, dt, playing);

  const VECTOR3 weapon = WeaponPivot(model);
  MATRIX4 link;
  MatrixIdentity(&link);
  const size_t bar = tower.linkPosition.find('|');
  if (bar != std::string::npos && tower.linkPosition.find('|', bar + 1) == std::string::npos) {
    cObjectEntry* base = cSoldierManager::FindModeObject(tower.linkPosition.substr(0, bar));
    cMesh* mesh = base != nullptr ? base->GetMesh(tower.linkPosition.substr(bar + 1)) : nullptr;
    if (mesh != nullptr) mesh->GetLocalMatrix(&link);
  }
  tower.pivot = weapon.Add(Translation(link));
  MATRIX4 turn;
  MatrixRotationY(&turn, tower.yaw);

  int32_t target = -1;
  tower.targetPoint = s_.FindNearestFigure(tower.pivot, &target);
  tower.targetInSight = false;
  const bool fired = playing && target != -1 && TowerEngages(tower, model, target, turn, link);

  float aim = tower.GetAimYaw();
  if (!tower.muzzleFound) aim += kAimOffset;
  tower.yaw += (aim - tower.yaw) * dt * kAimRate;
  // The drawn turn is last frame's: the tower lags its aim by a frame.
  tower.upperMatrix = turn * link;
  tower.baseMatrix = link;
  tower.visible = true;

  if (tower.flashTime > 0.0f) {
    tower.flashMatrix = FlashMatrix(tower);
    if (playing) tower.flashTime -= dt;
  }
  if (fired && s_.explosionEffects != nullptr) {
    VECTOR3 p;
    VECTOR3 d;
    tower.GetShotStart(&p, &d);
    s_.explosionEffects->Spawn(Smoke(p, d, 7.0f, 1.8f, 1.0f, 1.0f));
  }
}

bool cFiguresWeapons::TowerEngages(TowerRecord& tower, cObjectEntry* model, int32_t target, const MATRIX4& turn,
                                   const MATRIX4& link) {
  cSoldier& figure = *s_.figures[static_cast<size_t>(target)];
  // Marked, the figure is left to the towers after this one.
  if (tower.bullets > 0) figure.towerTargeted = 1;
  tower.targetInSight = figure.fighting != 0;
  if (!tower.targetInSight || figure.alive == 0 || tower.shotsReady <= 0) return false;
  PickMuzzle(tower, model, turn, link);
  figure.FaceHitSource(tower.targetPoint, tower.muzzle);
  s_.QueueEvent("machineGun", "");
  VECTOR3 start;
  VECTOR3 direction;
  tower.GetShotStart(&start, &direction);
  ShotRecord shot;
  shot.start = start;
  shot.end = tower.targetPoint.Add(VECTOR3{0, kShotRise, 0});
  shot.duration = kShotDuration;
  shot.targetIndex = target;
  shot.targetId = figure.serial;
  shots.push_back(shot);
  tower.flashTime = kFlashTime;
  --tower.shotsReady;
  return true;
}

// --- rockets ---

void RocketRecord::Update(float dt, float playfieldHeight, cParticleWorld* particles) {
  previousPosition = position;
  const VECTOR3 aim = targetPoint.Add(aimOffset);
  const VECTOR3 steer = age < kClimbTime ? start.Add(VECTOR3{0, kClimbHeight, 0}) : aim;
  position = position.Add(velocity.Scale(dt));
  const VECTOR3 toward = steer.Sub(position).Normalized();
  velocity = velocity.Add(toward.Scale(speed).Sub(velocity).Scale(kSteerRate * dt));
  if (playfieldHeight > position.y || position.Sub(aim).Length() < kArrival || age > lifetime) {
    state = 2;
  }
  age += dt;

  if (particles == nullptr) return;
  const VECTOR3 back = velocity.Normalized();
  for (int32_t k = 1; k <= 3; ++k) {
    const VECTOR3 at = previousPosition.Add(position.Sub(previousPosition).Scale(static_cast<float>(k) * 0.25f));
    particles->Spawn(Smoke(at, back, -5.0f, 1.5f, 1.5f, 6.0f));
  }
  if (state != 2) return;
  for (int32_t i = 0; i < 30; ++i) {
    sParticleDesc blast;
    const float ox = figuresmode::DrawMod(1000) * 20.0f / 1000.0f - 10.0f;
    const float oz = figuresmode::DrawMod(1000) * 10.0f / 1000.0f - 5.0f;
    blast.position = position.Add(VECTOR3{ox, 0.0f, oz});
    const float vx = figuresmode::DrawMod(1000) * 8.0f / 1000.0f - 4.0f;
    const float vy = figuresmode::DrawMod(1000) * 6.5f / 1000.0f;
    const float vz = figuresmode::DrawMod(1000) * 8.0f / 1000.0f - 4.0f;
    blast.velocity = VECTOR3{vx, vy, vz};
    blast.life = (figuresmode::DrawMod(1000) / 1000.0f + 1.5f) * 0.4f;
    blast.size = 2.0f;
    blast.growth = (figuresmode::DrawMod(1000) / 2000.0f + 0.5f) * 0.5f * 3.25f * 4.0f;
    blast.rotation = figuresmode::DrawMod(3140) / 1000.0f;
    blast.spin = (figuresmode::DrawMod(10) - 5.0f) / 1000.0f;
    blast.colour = 0xFFFFFFFFu;
    particles->Spawn(blast);
  }
}

void cFiguresWeapons::UpdateRockets(float dt, bool explosionsAllowed) {
  for (RocketRecord& rocket : rockets) {
    if (rocket.state != 1) continue;
    const bool hasTarget = rocket.target >= 0 && static_cast<size_t>(rocket.target) < s_.figures.size();
    rocket.targetPoint = hasTarget ? s_.figures[static_cast<size_t>(rocket.target)]->position : VECTOR3{0, 200.0f, 0};
    rocket.Update(dt, s_.playfieldHeight, s_.explosionEffects);
    if (rocket.state != 2) continue;
    const float damage = ModeFloat("rocketDamage");
    for (std::unique_ptr<cSoldier>& entry : s_.figures) {
      cSoldier& figure = *entry;
      const float h = rocket.position.Sub(figure.position).Length() / kBlastRadius;
      if (!(h < 1.0f)) continue;
      figure.FaceHitSource(figure.position, rocket.start);
      figure.TakeDamage(damage * (1.0f - h), false);
    }
    rocket.state = 3;
    if (explosionsAllowed) {
      s_.explosionSteps.AddExplosion(rocket.position.Add(VECTOR3{0, kExplosionLift, 0}), 0, 0, kExplosionSize);
    }
    s_.QueueEvent("rocketImpact", "");
  }
  for (size_t i = 0; i < rockets.size(); ++i) {
    if (rockets[i].state != 3) continue;
    rockets[i] = rockets.back();
    rockets.pop_back();
    break;
  }
}

// --- lights and weather ---

void cFiguresWeapons::UpdateExplosionLights() {
  if (s_.table != nullptr && s_.table->HasLights()) {
    // Every name lit last frame goes, past the first 20 too.
    const int32_t names = std::max(kLightNames, explosionLightCount);
    for (int32_t i = 0; i < names; ++i) s_.table->RemoveLight("rocket" + std::to_string(i));
    explosionLightCount = 0;
    for (size_t k = 0; k < s_.explosionSteps.explosions.size(); ++k) {
      const ExplosionRecord& explosion = s_.explosionSteps.explosions[k];
      if (!(explosion.time > 0.0f)) continue;
      const float fade =
          1.0f - std::clamp(explosion.time / (static_cast<float>(explosion.frameCount) * 0.15f), 0.0f, 1.0f);
      const float height = 1.0f - std::clamp(std::fabs(explosion.position.y - kLightHeight) / 30.0f, 0.0f, 1.0f);
      s_.table->SetLight("rocket" + std::to_string(k), explosion.position, VECTOR3{239, 132, 7}, fade * height * 0.8f);
      explosionLightCount = static_cast<int32_t>(k) + 1;
    }
  }
  for (size_t i = 0; i < s_.explosionSteps.explosions.size(); ++i) {
    if (s_.explosionSteps.explosions[i].time != -1.0f) continue;
    s_.explosionSteps.explosions.erase(s_.explosionSteps.explosions.begin() + static_cast<std::ptrdiff_t>(i));
    break;
  }
}

}  // namespace zqv
