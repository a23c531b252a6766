// The tank gun's step and the tank's angles (see soldier_drawing.h).
#include "minigame/actors/soldier_drawing.h"

#include <box2d/b2_body.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "kernel/random.h"
#include "minigame/actors/actor_helpers.h"
#include "minigame/components/actor_records.h"
#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/framework/ecs/entity.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/scene.h"
#include "minigame/world/level_objects.h"

namespace zqv {

namespace {

int32_t bits(float value) { return std::bit_cast<int32_t>(value); }
float real(int32_t word) { return std::bit_cast<float>(word); }

VECTOR3 vectorOf(const int32_t words[3]) { return VECTOR3{real(words[0]), real(words[1]), real(words[2])}; }
void storeVector(const VECTOR3& v, int32_t words[3]) {
  words[0] = bits(v.x);
  words[1] = bits(v.y);
  words[2] = bits(v.z);
}

const b2Body* mainBody(const ecs::Entity* entity) {
  const RigidBody* body = entity != nullptr ? entity->getComponent<RigidBody>() : nullptr;
  return body != nullptr && !body->bodies.empty() ? body->bodies[0] : nullptr;
}

// The bullet segment a-b against the enemy's vertical segment c-d, in x and
// y: both parameters strictly inside, shared endpoints and near-parallel
// segments miss.
bool segmentsCross(const VECTOR3& a, const VECTOR3& b, const VECTOR3& c, const VECTOR3& d) {
  auto same = [](const VECTOR3& p, const VECTOR3& q) { return p.x == q.x && p.y == q.y; };
  if (same(a, c) || same(a, d) || same(b, c) || same(b, d)) return false;
  if (std::max(a.x, b.x) < std::min(c.x, d.x) || std::max(c.x, d.x) < std::min(a.x, b.x) ||
      std::max(a.y, b.y) < std::min(c.y, d.y) || std::max(c.y, d.y) < std::min(a.y, b.y)) {
    return false;
  }
  const float rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
  const float denominator = rx * sy - ry * sx;
  if (std::fabs(denominator) < 1.1920929e-7f) return false;
  const float t = ((c.x - a.x) * sy - (c.y - a.y) * sx) / denominator;
  const float u = ((c.x - a.x) * ry - (c.y - a.y) * rx) / denominator;
  return t > 0 && t < 1 && u > 0 && u < 1;
}

void hitEnemies(antMenu& menu, GunBullet& bullet) {
  for (SoldierRecord& record : menu.soldierStep().soldiers) {
    if (record.kind != 3 || record.active == 0) continue;
    ecs::Entity* entity = record.actors.first.get();
    extraSoldier* soldier = entity != nullptr ? entity->getComponent<extraSoldier>() : nullptr;
    if (soldier == nullptr || soldier->flagC == 0 || !(soldier->health > 0)) continue;
    const VECTOR3 bottom{record.x, record.y - record.halfHeight, 0};
    const VECTOR3 top{record.x, record.y + record.halfHeight, 0};
    if (!segmentsCross(bullet.previous, bullet.position, bottom, top)) continue;
    soldier->applyDamage(-200.0f);
    bullet.position.x = record.x;
    bullet.state = 1;
  }
}

void fireBullet(Scene& scene, const TankGunFrame& frame) {
  GunBullet bullet;
  VECTOR3 direction{frame.muzzle.x - frame.barrelRear.x, frame.muzzle.y - frame.barrelRear.y, 0};
  const float squared = direction.x * direction.x + direction.y * direction.y;
  if (squared > 1e-30f) {
    const float length = std::sqrt(squared);
    direction.x /= length;
    direction.y /= length;
  }
  const float j = unitRandom() * 3.0f - 1.0f;
  bullet.direction = direction;
  bullet.position = VECTOR3{frame.muzzle.x - direction.x * j, frame.muzzle.y - direction.y * j, frame.muzzle.z};
  bullet.position.y += unitRandom() * 0.4f - 0.2f;
  bullet.previous = bullet.position;
  SoldierEntry entry;
  writeGunBullet(bullet, entry);
  scene.soldierShots.push_back(entry);
}

// Moves a flying bullet; hits the ground, draws its tracer, or spends it.
void moveBullet(Scene& scene, TankGunState& gun, const TankGunFrame& frame, GunBullet& bullet) {
  bullet.previous = bullet.position;
  const VECTOR3 v{bullet.direction.x * 120.0f * frame.dt, bullet.direction.y * 120.0f * frame.dt,
                  bullet.direction.z * 120.0f * frame.dt};
  if (bullet.bodyDriven == 0) {
    bullet.position.x += v.x;
    bullet.position.y += v.y;
    bullet.position.z += v.z;
  }
  bullet.distance += std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  bullet.frames += 1;
  bullet.age += frame.dt;
  if (scene.groundHeightAt(scene.player, bullet.position.x) > bullet.position.y) {
    ++gun.groundHits;
    if (gun.groundHits % 2 == 1 && gun.impacts.size() < 20) gun.impacts.push_back(bullet.position);
    bullet.state = 2;
  } else if (frame.tracer) {
    const float back = std::min(bullet.distance, 4.0f);
    const VECTOR3 tail{bullet.position.x - bullet.direction.x * back, bullet.position.y - bullet.direction.y * back,
                       bullet.position.z - bullet.direction.z * back};
    const uint32_t g = static_cast<uint32_t>(std::min(bullet.frames * 80, 255));
    frame.tracer(tail, bullet.position, 0xAAFF0000u + (g << 8), 0.2f);
  }
  const b2Body* body = mainBody(scene.player.get());
  const float px = body != nullptr ? body->GetPosition().x : 0.0f;
  const float py = body != nullptr ? body->GetPosition().y : 0.0f;
  const ecs::Entity* projectile = bullet.projectile.get();
  const extraCollider* collider = projectile != nullptr ? projectile->getComponent<extraCollider>() : nullptr;
  if (bullet.age > 2.0f || std::fabs(bullet.position.x - px) > 40.0f || std::fabs(bullet.position.y - py) > 70.0f ||
      (collider != nullptr && collider->touched != 0)) {
    bullet.state = 2;
  }
}

}  // namespace

GunBullet readGunBullet(const SoldierEntry& entry) {
  GunBullet bullet;
  bullet.age = real(entry.values1[0]);
  bullet.distance = real(entry.values1[1]);
  bullet.frames = entry.values1[2];
  bullet.state = entry.values1[3];
  bullet.spentFrames = entry.values1[4];
  bullet.bodyDriven = entry.values1[5];
  bullet.projectile = entry.soldier;
  bullet.hitsEnemies = entry.value1;
  bullet.fromEnemy = entry.value2;
  bullet.damage = entry.float1;
  bullet.origin = vectorOf(entry.values2);
  bullet.size = entry.float2;
  bullet.position = VECTOR3{entry.position[0], entry.position[1], entry.position[2]};
  bullet.previous = vectorOf(entry.values3);
  bullet.direction = vectorOf(entry.values3 + 3);
  return bullet;
}

void writeGunBullet(const GunBullet& bullet, SoldierEntry& entry) {
  entry.values1[0] = bits(bullet.age);
  entry.values1[1] = bits(bullet.distance);
  entry.values1[2] = bullet.frames;
  entry.values1[3] = bullet.state;
  entry.values1[4] = bullet.spentFrames;
  entry.values1[5] = bullet.bodyDriven;
  entry.soldier = bullet.projectile;
  entry.value1 = bullet.hitsEnemies;
  entry.value2 = bullet.fromEnemy;
  entry.float1 = bullet.damage;
  storeVector(bullet.origin, entry.values2);
  entry.float2 = bullet.size;
  entry.position[0] = bullet.position.x;
  entry.position[1] = bullet.position.y;
  entry.position[2] = bullet.position.z;
  storeVector(bullet.previous, entry.values3);
  storeVector(bullet.direction, entry.values3 + 3);
}

void updateTankGun(Scene& scene, antMenu& menu, TankGunState& gun, const TankGunFrame& frame,
                   const std::function<void()>& stopGunSound) {
  const float dt = frame.dt;
  if (scene.enemyUpkeep().gunFireTimer < 0) {
    scene.enemyUpkeep().gunFireTimer = 0;
    if (stopGunSound) stopGunSound();
  }
  // The weapon buttons darken while their slot reloads.
  const float cooldownOf[4] = {menu.weaponValue(3), menu.weaponValue(2), menu.weaponValue(4), 55.0f};
  static constexpr const char* kAlphaCuts[4] = {"alphacut1", "alphacut3", "alphacut2", "alphacut4"};
  for (int32_t k = 0; k < 4; ++k) {
    const float cooldown = scene.frontEndValues().shootCooldown[k + 1];
    const float f = cooldown == 0 ? 1.0f : cooldown / cooldownOf[k];
    const int32_t shown = static_cast<int32_t>(f * 1000.0f);
    if (shown == gun.shownAlphaCut[k]) continue;
    gun.shownAlphaCut[k] = shown;
    menu.setAlphaCut(kAlphaCuts[k], f, true);
  }
  for (int32_t k = 1; k <= 4; ++k) {
    if (!(scene.frontEndValues().shootCooldown[k] > 0)) continue;
    scene.frontEndValues().shootCooldown[k] -= dt;
    if (scene.frontEndValues().shootCooldown[k] <= 0) menu.onCardReady(k);
  }

  if (scene.enemyUpkeep().gunFireTimer > 0) {
    scene.enemyUpkeep().gunFireTimer -= dt;
    if (scene.enemyUpkeep().gunFireTimer < 0) {
      // The enemies' bullets go too: their bodies would fly on unwatched.
      for (SoldierEntry& shot : scene.soldierShots) {
        if (ecs::Entity* projectile = shot.soldier.get()) projectile->destroy();
      }
      scene.soldierShots.clear();
    } else {
      const bool due = modeSettings().mode != 4 || gun.fireClock > 0.2f;
      if (modeSettings().mode == 4 && due) gun.fireClock = 0;
      if (due) fireBullet(scene, frame);
    }
  }
  gun.fireClock += dt;
  if (!(scene.enemyUpkeep().gunFireTimer > 0)) gun.impacts.clear();

  for (SoldierEntry& entry : scene.soldierShots) {
    GunBullet bullet = readGunBullet(entry);
    if (bullet.state < 2 && bullet.bodyDriven != 0) {
      const b2Body* body = mainBody(bullet.projectile.get());
      if (bullet.projectile.get() == nullptr) {
        bullet.state = 2;
      } else if (body != nullptr) {
        bullet.position.x = body->GetPosition().x;
        bullet.position.y = body->GetPosition().y;
      }
    }
    if (bullet.state < 2 && bullet.bodyDriven == 0 && bullet.hitsEnemies == 1) hitEnemies(menu, bullet);
    if (bullet.state < 2) moveBullet(scene, gun, frame, bullet);
    if (bullet.state == 2 && ++bullet.spentFrames > 10) bullet.state = 22;
    if (bullet.state == 1) bullet.state = 2;
    writeGunBullet(bullet, entry);
  }
  std::vector<SoldierEntry>& shots = scene.soldierShots;
  for (size_t i = 0; i < shots.size();) {
    if (shots[i].values1[3] != 22) {
      ++i;
      continue;
    }
    if (ecs::Entity* projectile = shots[i].soldier.get()) projectile->destroy();
    shots[i] = shots.back();
    shots.pop_back();
  }
}

void drawAimingArc(antMenu& menu, const Scene& scene, TankGunState& gun, float t, float dt, const GunLineSink& sink) {
  if (modeSettings().soldierOptionTank == 0) return;
  VECTOR3 p{0, 0, 0};
  VECTOR3 v{0, 0, 0};
  menu.gunAimPoints(p, v);
  const float phase = std::fmod(t * 0.05f, 0.05f);
  p = VECTOR3{p.x + v.x * phase, p.y + v.y * phase, p.z + v.z * phase};
  v.y -= phase * 18.75f;
  const bool ready = scene.frontEndValues().shootReady[2] == 1;
  const float floor = ready ? 50.0f : 0.0f;
  const float rate = ready ? 410.0f : 500.0f;
  const bool hit = ready && gun.previewHit != 0;
  if (hit && gun.previewBrightness < 255.0f) {
    gun.previewBrightness += dt * 410.0f;
  } else if (gun.previewBrightness > floor) {
    gun.previewBrightness -= rate * dt;
  }
  gun.previewBrightness = std::clamp(gun.previewBrightness, floor, 255.0f);
  gun.previewHit = 0;
  const uint32_t colour = (static_cast<uint32_t>(static_cast<int32_t>(gun.previewBrightness)) << 24) + 0xff0000u;
  for (int32_t i = 0; i < 40; ++i) {
    const VECTOR3 q{p.x + v.x * 0.05f, p.y + v.y * 0.05f, p.z + v.z * 0.05f};
    v.y -= 0.9375f;
    if (menu.nearestSoldierDistance(q.x, q.y) < 2.0f) gun.previewHit = 1;
    if (sink) sink(p, q, colour, 0.2f);
    p = q;
  }
}

void drawPlaneTrails(SoldierRecord& record, float dt, const float matrix[16], const VECTOR3& eye, int32_t running,
                     const GunLineSink& sink) {
  for (SoldierTrail* trail : {&record.trailA, &record.trailB}) {
    const int32_t capacity = trail->capacity;
    for (int32_t i = 0; i + 1 < capacity && sink; ++i) {
      if (trail->tags[i] == 0 || trail->tags[i + 1] == 0) continue;
      const VECTOR3& a = trail->points[(i + trail->writePos) % capacity];
      const VECTOR3& b = trail->points[(i + 1 + trail->writePos) % capacity];
      if (!(std::fabs(a.x - b.x) < 15.0f)) continue;
      sink(VECTOR3{eye.x + a.x, eye.y + a.y, eye.z + a.z}, VECTOR3{eye.x + b.x, eye.y + b.y, eye.z + b.z}, 0x33aaaaaau,
           0.3f);
    }
  }
  record.trailTimer += dt;
  if (!(record.trailTimer > 0.04f)) return;
  record.trailTimer = 0;
  const float* r0 = matrix;
  const float* r1 = matrix + 4;
  const float* r2 = matrix + 8;
  const float* r3 = matrix + 12;
  const VECTOR3 base{r1[0] * 1.2f + r3[0] + r0[0] * 0.5f, r1[1] * 1.2f + r3[1] + r0[1] * 0.5f,
                     r1[2] * 1.2f + r3[2] + r0[2] * 0.5f};
  record.trailA.add(VECTOR3{base.x - 2 * r2[0] - eye.x, base.y - 2 * r2[1] - eye.y, base.z - 2 * r2[2] - eye.z},
                    running);
  record.trailB.add(VECTOR3{base.x + 2 * r2[0] - eye.x, base.y + 2 * r2[1] - eye.y, base.z + 2 * r2[2] - eye.z},
                    running);
}

bool soldierPlacement(Scene& scene, SoldierRecord& record, const SoldierView& view, MATRIX4& out) {
  constexpr float kHalfPi = 1.5707963f;
  ecs::Entity* entity = record.actors.first.get();
  const extraSoldier* soldier = entity != nullptr ? entity->getComponent<extraSoldier>() : nullptr;
  if (record.active == 0 || soldier == nullptr || soldier->flagC == 0) return false;
  if (record.kind != 1 && record.kind != 3) return false;
  const extraTrackInfo* track = entity->getComponent<extraTrackInfo>();
  const int32_t side = track != nullptr ? track->side : 0;
  const int32_t lane = track != nullptr ? track->value : 0;
  MATRIX4 base;
  MatrixRotationY(&base, side == 1 ? kHalfPi : -kHalfPi);
  if (record.kind == 3) {
    const float g = scene.groundHeightAt(scene.player, record.x);
    record.nearPlayer = 0;
    const float d0 = record.laneOffset + 2.0f;
    if (side == 1) {
      const VECTOR3 d{view.playerPosition.x - record.x, view.playerPosition.y - g, view.playerPosition.z - d0};
      const float reach = d.x < 0 ? 4.0f : 3.0f;
      float aim = 0;
      if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) < reach) {
        record.nearPlayer = 1;
        aim = std::atan2(d.x, d.z) + kHalfPi;
      }
      record.facing += (aim - record.facing) * view.dt * 2.1f;
      MATRIX4 turn;
      MatrixRotationY(&turn, record.facing);
      base = base * turn;
    }
    record.laneLift = lane == 3 ? 0.7f : lane == 4 ? 0.2f : 0.0f;
    MATRIX4 scale;
    MatrixScaling(&scale, record.scale, record.scale, record.scale);
    MATRIX4 place;
    MatrixTranslation(&place, record.x, g + record.laneLift, d0 + std::fmod(record.phaseA * 14.23f, 0.8f) - 0.4f);
    out = scale * base * place;
  } else {
    ecs::Entity* anchor = record.anchor.get();
    b2Body* body = nullptr;
    if (RigidBody* bodies = anchor != nullptr ? anchor->getComponent<RigidBody>() : nullptr) {
      body = bodies->bodies.empty() ? nullptr : bodies->bodies[0];
    }
    // The anchor keeps spinning: setting its spin again wakes it.
    if (body != nullptr && body->GetAngularVelocity() != 0) body->SetAngularVelocity(body->GetAngularVelocity());
    MATRIX4 offset;
    MatrixTranslation(&offset, 0.2f, -1.5f, 0.0f);
    MATRIX4 spin;
    MatrixRotationZ(&spin, body != nullptr ? body->GetAngle() : 0.0f);
    MATRIX4 seat;
    MatrixTranslation(&seat, view.riderSeat.x, view.riderSeat.y, view.riderSeat.z);
    out = base * offset * spin * seat;
  }
  static constexpr float kLaneDepth[5] = {1.5f, -1.5f, 0.0f, 3.0f, -3.0f};
  if (lane >= 0 && lane < 5) out.m[14] += kLaneDepth[lane];
  return true;
}

bool soldierInView(const MATRIX4& placement, const VECTOR3& eye) {
  const float ahead = placement.m[12] - eye.x;
  return ahead > -20.0f && ahead < 50.0f;
}

int32_t soldierFrame(const SoldierRecord& record, int32_t frameCount) {
  if (frameCount <= 0) return 0;
  if (record.animMode == 3) return frameCount - 1;
  if (record.animMode == 1) return 0;
  const int32_t frame = static_cast<int32_t>(std::floor(static_cast<float>(record.frameRate) * record.animTime));
  return ((frame % frameCount) + frameCount) % frameCount;
}

bool updateBurstPieces(SoldierRecord& record, int32_t frameCount, float dt) {
  if (static_cast<int32_t>(record.pieceOffsets.size()) < frameCount) {
    record.pieceOffsets.assign(static_cast<size_t>(frameCount), VECTOR3{0, 0, 0});
    record.pieceVelocities.assign(static_cast<size_t>(frameCount), VECTOR3{0, 0, 0});
    for (VECTOR3& velocity : record.pieceVelocities) {
      VECTOR3 direction{unitRandom() - 0.5f, unitRandom() - 0.5f, unitRandom() - 0.5f};
      const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
      if (length > 0) direction = VECTOR3{direction.x / length, direction.y / length, direction.z / length};
      const float speed = unitRandom() * 8.0f + 5.0f;
      velocity = VECTOR3{direction.x * speed, std::fabs(direction.y * speed), direction.z * speed};
    }
  }
  if (!(record.animTime < 2.5f)) return false;
  for (size_t i = 0; i < record.pieceOffsets.size(); ++i) {
    VECTOR3& offset = record.pieceOffsets[i];
    VECTOR3& velocity = record.pieceVelocities[i];
    offset = VECTOR3{offset.x + velocity.x * dt, offset.y + velocity.y * dt, offset.z + velocity.z * dt};
    velocity.y -= dt * 10.0f;
  }
  return true;
}

float burstSpin(const SoldierRecord& record, int32_t piece) {
  const float s = (std::fmod(record.phaseA * 34.23f, 3.0f) + 6.0f) * std::max(0.0f, record.animTime);
  return std::fmod(static_cast<float>(piece) * record.phaseB * 62.854f, 0.5f) * s;
}

void drawProjectileMarkers(std::vector<VECTOR3>& markers, const GunLineSink& sink) {
  for (const VECTOR3& p : markers) {
    if (!sink) break;
    const VECTOR3 centre{p.x, p.y + 0.5f, p.z};
    for (const VECTOR3& end : {VECTOR3{p.x + 1, centre.y, p.z}, VECTOR3{p.x - 1, centre.y, p.z},
                               VECTOR3{p.x, centre.y, p.z + 1}, VECTOR3{p.x, centre.y, p.z - 1}}) {
      sink(centre, end, 0xff00ff00u, 0.2f);
    }
  }
  markers.clear();
}

void updateTankAngles(TankAngles& angles, float bodyAngle, float t, float dt, int32_t mode) {
  constexpr float kTurn = 6.2831854820251465f;
  const float sign = bodyAngle < 0 ? -1.0f : 1.0f;
  const float wrapped = bodyAngle - std::floor(std::fabs(bodyAngle) / kTurn) * kTurn * sign;
  const float b = wrapped / 0.017453293005625408f;
  const float c = std::sin(t * 0.2f) * 12.0f - 12.0f;
  angles.cabinTarget = mode == 5 ? 0.0f : std::clamp(b + c, -30.0f, 15.0f);
  angles.cabinAngle += (angles.cabinTarget - angles.cabinAngle) * dt * 3.1f;
  angles.gunSway = mode == 5 ? 0.0f : std::clamp(c, -30.0f, 15.0f);
  angles.gunElevation = angles.gunSway - b;
}

namespace {

MATRIX4 translation(const VECTOR3& v) {
  MATRIX4 out;
  MatrixTranslation(&out, v.x, v.y, v.z);
  return out;
}

void drawPlane(SoldierRecord& record, extraSoldier& soldier, SoldierCanvas& canvas, const SoldierFrame& frame,
               int32_t running) {
  constexpr float kPi = 3.14159265f;
  constexpr float kRock = 0.1745329f;
  MATRIX4 turn;
  MatrixRotationY(&turn, kPi);
  MATRIX4 matrix = turn * rotateX(std::sin(frame.t * kPi / 5.0f) * kRock - kRock);
  const bool moon = modeSettings().mode == 5;
  if (moon) {
    MATRIX4 orientation;
    std::copy(record.orientation, record.orientation + 16, orientation.m);
    matrix = matrix * orientation;
  } else {
    matrix = matrix * translation(VECTOR3{record.x, record.y - 1.0f, record.z});
  }
  canvas.drawModel("plane", matrix);
  if (moon) {
    drawPlaneTrails(record, frame.dt, matrix.m, frame.eye, running,
                    [&canvas](const VECTOR3& a, const VECTOR3& b, uint32_t colour, float width) {
                      canvas.addMiniLine(a, b, colour, width);
                    });
  }
  std::copy(matrix.m + 12, matrix.m + 15, soldier.modelOffset);
}

// The frames of one animation on the placement: a burst as its pieces, else
// the frame the animation mode picks.
void drawFrames(SoldierRecord& record, const std::vector<cMesh*>& frames, SoldierCanvas& canvas,
                const MATRIX4& placement, float dt) {
  const int32_t count = static_cast<int32_t>(frames.size());
  if (record.animMode != 2) {
    const int32_t frame = soldierFrame(record, count);
    if (frame >= 0 && frame < count) canvas.drawMesh(frames[frame], placement);
    return;
  }
  if (!updateBurstPieces(record, count, dt)) return;
  for (int32_t i = 0; i < count && i < static_cast<int32_t>(record.pieceOffsets.size()); ++i) {
    const VECTOR3 centre = canvas.meshCentre(frames[i]);
    MATRIX4 spin;
    MatrixRotationZ(&spin, burstSpin(record, i));
    const MATRIX4 piece = translation(VECTOR3{-centre.x, -centre.y, -centre.z}) * spin * translation(centre) *
                          translation(record.pieceOffsets[i]) * placement;
    canvas.drawMesh(frames[i], piece);
  }
}

void drawLabels(const SoldierRecord& record, const extraSoldier& soldier, SoldierCanvas& canvas,
                const MATRIX4& placement) {
  const float px = placement.m[12], py = placement.m[13], pz = placement.m[14];
  if (record.kind == 1 && soldier.value2 > 0) {
    const float a = soldier.value2 * 0.5f;
    const float colour[4] = {1, 0, 0, std::clamp(a, 0.0f, 1.0f)};
    canvas.addLabel(VECTOR3{px, py + 3.0f + 10.0f - 10.0f * a, pz},
                    std::to_string(static_cast<int32_t>(soldier.value1)), colour);
  }
  if (record.kind == 3 && modeSettings().soldierCountText != 0 && soldier.rewardTime > 0) {
    const float r = soldier.rewardLength != 0 ? soldier.rewardTime / soldier.rewardLength : 1.0f;
    const float colour[4] = {1, 0, 0, std::clamp(r, 0.0f, 1.0f)};
    const int32_t shown = modeSettings().mode == 4 ? 10 : static_cast<int32_t>(soldier.rewardPoints);
    canvas.addLabel(VECTOR3{px, py + 3.0f + 7.0f - 7.0f * r, pz}, std::to_string(shown), colour);
  }
}

}  // namespace

void drawSoldier(Scene& scene, SoldierRecord& record, SoldierCanvas& canvas, const SoldierFrame& frame) {
  ecs::Entity* entity = record.actors.first.get();
  extraSoldier* soldier = entity != nullptr ? entity->getComponent<extraSoldier>() : nullptr;
  if (record.active == 0 || soldier == nullptr || soldier->flagC == 0) return;
  if (record.kind == 2) {
    drawPlane(record, *soldier, canvas, frame, scene.run.running ? 1 : 0);
    return;
  }
  SoldierView view;
  view.playerPosition = frame.playerPosition;
  view.riderSeat = frame.riderSeat;
  view.dt = frame.dt;
  MATRIX4 placement;
  if (!soldierPlacement(scene, record, view, placement)) return;
  if (!record.bodyAnimation.empty()) {
    const std::vector<cMesh*>& frames = canvas.frames(record.bodyAnimation);
    record.frameCount = static_cast<int32_t>(frames.size());
    if (!frames.empty()) {
      std::copy(placement.m + 12, placement.m + 15, soldier->modelOffset);
      if (soldierInView(placement, frame.eye)) {
        drawFrames(record, frames, canvas, placement, frame.dt);
        if (record.animMode != 2 && !record.gunAnimation.empty()) {
          const std::vector<cMesh*>& gun = canvas.frames(record.gunAnimation);
          const int32_t index = soldierFrame(record, static_cast<int32_t>(gun.size()));
          if (index >= 0 && index < static_cast<int32_t>(gun.size())) canvas.drawMesh(gun[index], placement);
        }
      }
    }
  }
  drawLabels(record, *soldier, canvas, placement);
}

void drawSoldiers(Scene& scene, antMenu& menu, SoldierCanvas& canvas, const SoldierFrame& frame, TankGunState& gun,
                  TankAngles& angles) {
  if (frame.inGameLastFrame == 0) return;
  canvas.setWorldIdentity();
  for (SoldierRecord& record : menu.soldierStep().soldiers) {
    if (record.active != 0) drawSoldier(scene, record, canvas, frame);
  }
  if (!scene.isPaused() && scene.run.running) {
    const GunLineSink tracer = [&canvas](const VECTOR3& a, const VECTOR3& b, uint32_t colour, float width) {
      canvas.addMiniLine(a, b, colour, width);
    };
    const GunLineSink marker = [&canvas](const VECTOR3& a, const VECTOR3& b, uint32_t colour, float width) {
      canvas.addGunLine(a, b, colour, width);
    };
    TankGunFrame gunFrame;
    gunFrame.dt = frame.dt;
    gunFrame.muzzle = frame.muzzle;
    gunFrame.barrelRear = frame.barrelRear;
    gunFrame.tracer = tracer;
    gunFrame.marker = marker;
    updateTankGun(scene, menu, gun, gunFrame, frame.stopGunSound);
    drawAimingArc(menu, scene, gun, frame.t, frame.dt, marker);
    if (frame.markers != nullptr) drawProjectileMarkers(*frame.markers, marker);
  }
  const b2Body* body = mainBody(scene.player.get());
  updateTankAngles(angles, body != nullptr ? body->GetAngle() : 0.0f, frame.t, frame.dt, modeSettings().mode);
}

}  // namespace zqv
