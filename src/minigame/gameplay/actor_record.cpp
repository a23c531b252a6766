#include "minigame/gameplay/actor_record.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "kernel/random.h"
#include "kernel/text_util.h"
#include "minigame/actors/actor_helpers.h"
#include "minigame/components/actor_records.h"
#include "minigame/components/ai_components.h"
#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/factory/entity_factory.h"
#include "minigame/framework/ecs/component_manager.h"
#include "minigame/gameplay/actor_damage.h"
#include "minigame/gameplay/predefined_routes.h"
#include "minigame/state/actor_globals.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"

namespace zqv {

namespace {

constexpr float kWalkSpeed = 1.5f;      // units a second a walking soldier covers
constexpr float kBomberPace = 6.0f;     // how fast a bomber overtakes the car
constexpr float kBomberRange = 150.0f;  // a bomber this far from the car gives up
constexpr int kBombStick = 3;           // bombs a bomber drops in one pass

// (NextRandom() mod 10000) / 10000 x n.
float randomUpTo(float n) { return static_cast<float>(NextRandom() % 10000) / 10000.0f * n; }

void playActorSound(const char* name) {
  if (currentGame() != nullptr) currentGame()->playSound(name, -1, 0, 0, 1.0f);
}

// The player's car's body position; the origin without one.
VECTOR2 playerPosition() {
  const b2Body* body = currentScene() != nullptr ? actorMainBody(currentScene()->player.get()) : nullptr;
  return body != nullptr ? VECTOR2{body->GetPosition().x, body->GetPosition().y} : VECTOR2{0, 0};
}

std::string numbered(const char* prefix, int32_t number, const char* suffix) {
  char text[64];
  std::snprintf(text, sizeof text, "%s%02d%s", prefix, number, suffix);
  return text;
}

// The waits: a first run sets the timer, later runs count it down. The
// time is base plus a random part up to randomSpan, drawn on every run.
struct TimedWait {
  uint64_t command;
  float base;
  float randomSpan;
};

constexpr TimedWait kTimedWaits[] = {
    {hashStr("wait"), 1.0f, 0.0f},      {hashStr("wait_rnd"), 0.3f, 0.7f},   {hashStr("wait_rnd4"), 0.7f, 0.0f},
    {hashStr("wait_long"), 1.0f, 1.0f}, {hashStr("wait_brief"), 0.0f, 0.1f}, {hashStr("wait_longer"), 1.0f, 2.0f},
};

}  // namespace

int32_t ActorRecord::currentSide() const {
  const ecs::Entity* alive = entity.get();
  const extraTrackInfo* track = alive != nullptr ? alive->getComponent<extraTrackInfo>() : nullptr;
  return track != nullptr ? track->side : side;
}

void ActorRecord::advanceCommand(bool done) { advanceQueue(done, commands, previousCommand, command, commandStarted); }

void ActorRecord::update(float dt) {
  const CommandFrame frame{currentSide(), commandStarted == 1, dt};
  commandStarted = 0;
  advanceCommand(runCommand(frame));
  const extraSoldier* soldier = soldierOf(entity);
  if (active != 0 && soldier != nullptr && soldier->flagC != 0) launcher.update(dt);
  step(dt);
}

bool ActorRecord::runCommand(const CommandFrame& frame) {
  struct Handler {
    uint64_t command;
    bool (ActorRecord::*run)(const CommandFrame&);
  };
  static constexpr Handler kHandlers[] = {
      {hashStr("start"), &ActorRecord::startCommand},
      {hashStr("takeoff"), &ActorRecord::takeoffCommand},
      {hashStr("fly"), &ActorRecord::doneAtOnce},
      {hashStr("stop"), &ActorRecord::stopCommand},
      {hashStr("walk"), &ActorRecord::walkCommand},
      {hashStr("skip"), &ActorRecord::doneAtOnce},
      {hashStr("fire"), &ActorRecord::fireCommand},
      {hashStr("rocket_start"), &ActorRecord::rocketStartCommand},
      {hashStr("bomb_start"), &ActorRecord::bombStartCommand},
      {hashStr("bomb2_start"), &ActorRecord::bomb2StartCommand},
      {hashStr("dead"), &ActorRecord::deadCommand},
  };
  const uint64_t key = hashStr(command);
  for (const TimedWait& wait : kTimedWaits) {
    if (wait.command == key) {
      return waitCommand(wait.randomSpan > 0 ? wait.base + randomUpTo(wait.randomSpan) : wait.base, frame);
    }
  }
  for (const Handler& handler : kHandlers) {
    if (handler.command == key) return (this->*handler.run)(frame);
  }
  return false;
}

bool ActorRecord::waitCommand(float seconds, const CommandFrame& frame) {
  if (frame.first) {
    waitTimer = seconds;
    return false;
  }
  waitTimer -= frame.dt;
  return waitTimer < 0;
}

bool ActorRecord::doneAtOnce(const CommandFrame&) { return true; }

bool ActorRecord::startCommand(const CommandFrame& frame) {
  if (frame.first) {
    spawnBody("none");
    if (kind == 3) {
      if (extraSoldier* soldier = soldierOf(entity); soldier != nullptr) soldier->collidable = 0;
    } else if (kind == 2) {
      commands.insert(commands.end(), {"takeoff", "fly"});
    } else if (kind == 1) {
      commands.insert(commands.end(), {"stop", "wait_rnd", "walk"});
    }
  }
  return true;
}

bool ActorRecord::takeoffCommand(const CommandFrame& frame) {
  if (frame.first) {
    if (extraSoldier* soldier = soldierOf(entity); soldier != nullptr) soldier->flagC = 0;
  }
  return true;
}

bool ActorRecord::stopCommand(const CommandFrame& frame) {
  if (frame.first) setAnimation(hashStr("stop"), 0);
  return true;
}

bool ActorRecord::walkCommand(const CommandFrame& frame) {
  if (frame.first) {
    setAnimation(hashStr("walk"), 0);
    if (speed == 0) speed = frame.side == 1 ? -kWalkSpeed : kWalkSpeed;
    return false;
  }
  return scriptDone != 0;
}

bool ActorRecord::fireCommand(const CommandFrame& frame) {
  if (frame.first) {
    if (entity.get() != nullptr) {
      setAnimation(hashStr("fire"), frame.side);
      burstStage = 0;
    }
    return false;
  }
  if (scriptDone != 0) return true;
  fireWeapon(frame.side);
  return false;
}

bool ActorRecord::rocketStartCommand(const CommandFrame& frame) {
  if (frame.first) {
    const extraSoldier* soldier = soldierOf(entity);
    if (soldier != nullptr && soldier->health > 0) launchRocket(frame.side);
  }
  return true;
}

void ActorRecord::launchRocket(int32_t s) {
  setAnimation(hashStr("rocket_start"), 1);
  util::HandlePair<ecs::Entity> pair{entity, {}};
  launcher.findTarget(pair.second, s ^ 1, pair, targetsCar != 0);
  launcher.lifetime = 3.0f;
  if (modeSettings().mode == 4 || pair.second.get() == nullptr) return;
  if (s == 0) {
    launcher.lifetime = 5.0f;
    FireRequest request;
    request.kind = "bullet";
    request.shooterAndTarget = &pair;
    request.heavy = kind == 2 ? 1 : 0;
    launcher.fire(request);
  } else if (targetsCar != 0) {
    const bool guarded = currentFrontEnd() != nullptr && (currentFrontEnd()->soldierStep().actorRun.carGuards[0] != 0 ||
                                                          currentFrontEnd()->soldierStep().actorRun.carGuards[1] != 0);
    extraSoldier* car = soldierOf(pair.second);
    if (car != nullptr && !guarded) applyActorDamage(*car, -25.0f);
  } else if (extraSoldier* hit = soldierOf(pair.second); hit != nullptr) {
    applyActorDamage(*hit, -50.0f);
  }
}

void ActorRecord::fireAt(const char* kindName, int32_t targetSide, bool aimAtCar, int32_t heavy) {
  util::HandlePair<ecs::Entity> pair{entity, {}};
  launcher.findTarget(pair.second, targetSide, pair, aimAtCar);
  FireRequest request;
  request.kind = kindName;
  request.shooterAndTarget = &pair;
  request.heavy = heavy;
  request.turretShot = 1;
  if (entity.get() != nullptr) launcher.fire(request);
}

bool ActorRecord::bombStartCommand(const CommandFrame& frame) {
  if (frame.first) {
    launcher.lifetime = 3.0f;
    fireAt("bomb", frame.side ^ 1, targetsCar != 0, kind == 2 ? 1 : 0);
  }
  return true;
}

bool ActorRecord::bomb2StartCommand(const CommandFrame& frame) {
  if (frame.first) {
    launcher.lifetime = 10.0f;
    if (currentFrontEnd() != nullptr) currentFrontEnd()->soldierStep().actorRun.bomberSpeed = flightValue;
    fireAt("bomb2", frame.side ^ 1, false, 0);
  }
  return true;
}

bool ActorRecord::deadCommand(const CommandFrame& frame) {
  if (frame.first) {
    bodyHistory.clear();
    weaponHistory.clear();
    setAnimation(hashStr("dead"), 0);
  } else if (scriptDone != 0) {
    putAwayBody(frame.side);
  }
  return false;
}

void ActorRecord::putAwayBody(int32_t s) {
  extraSoldier* soldier = soldierOf(entity);
  // The body lies until its fall timer has run out.
  if (soldier != nullptr && soldier->value3 > 0) return;
  if (s == 0) {
    if (soldier != nullptr) soldier->flagC = 0;
    x = static_cast<float>(deathSlot * 4 - 201);
  } else if (s == 1) {
    active = 0;
    if (soldier != nullptr) {
      soldier->flagC = 0;
      soldier->collidable = 0;
    }
    x = deathX;
    y = -100.0f;
  } else if (s == 2) {
    commands.clear();
    commands.push_back("fly");
  }
  if (soldier != nullptr) {
    soldier->value8 = x;
    placeBody(*entity.get());
  }
}

int32_t ActorRecord::fireWeapon(int32_t shotSide) {
  const int32_t n = static_cast<int32_t>(std::floor(static_cast<float>(fireRate) * fireRateFactor));
  int32_t next = 0;
  if (weapon == 1 || weapon == 5) {
    if (burstStage == 0 && n >= (weapon == 5 ? 5 : 1)) next = 1;
  } else if (weapon == 2 || weapon == 3) {
    if (burstStage == 0 && n >= 1) next = 1;
    if (burstStage == 1 && n >= 4) next = 2;
    if (burstStage == 2 && n >= 7) next = 3;
  } else if (weapon == 4) {
    if (burstStage == 0) next = 1;
  }
  if (next == 0) return 0;
  burstStage = next;
  const extraSoldier* soldier = soldierOf(entity);
  Scene* scene = currentScene();
  // A dead body fires nothing.
  if (soldier == nullptr || scene == nullptr) return next;
  if (weapon == 4) {
    util::HandlePair<ecs::Entity> pair{entity, {}};
    launcher.findTarget(pair.second, shotSide ^ 1, pair, targetsCar != 0);
    launcher.lifetime = 5.0f;
    if (pair.second.get() != nullptr) {
      playActorSound("grenade_launcher_shoot");
      FireRequest request;
      request.kind = "bullet";
      request.score = -static_cast<int32_t>(grenadeScore);
      request.shooterAndTarget = &pair;
      request.tag = "kopasz";
      request.heavy = 1;
      launcher.fire(request);
    }
    return next;
  }
  const float direction = shotSide == 1 ? -1.0f : 1.0f;
  const VECTOR2 start{soldier->value8 + direction, y + 1.2f};
  SoldierEntry shot;
  scene->spawnGunBullet(shot.soldier, start, VECTOR2{start.x + 2.0f * direction, start.y},
                        VECTOR2{120.0f * direction, 0.0f}, 0, 0);
  shot.float1 = grenadeScore;  // damage
  shot.float2 = 15.0f;         // speed
  shot.value1 = 1;             // flags
  shot.position[0] = start.x;
  shot.position[1] = start.y;
  scene->soldierShots.push_back(shot);
  playActorSound(weapon == 1 ? "handgun" : "machine_gun");
  return next;
}

void ActorRecord::spawnBody(const std::string& model) {
  Scene* scene = currentScene();
  if (scene == nullptr) return;
  if (ecs::Entity* old = entity.get(); old != nullptr) old->destroy();
  EntityFactory factory(scene, scene->world);
  const EntityHandle ground = scene->getGroundOf(scene->player);
  factory.createSoldierBody(entity, scene->worldOf(scene->player), ground, VECTOR2{x, y}, 0.6f, 1.8f, 0.0f, 0,
                            static_cast<int32_t>(kind), 0);
  ecs::Entity* body = entity.get();
  if (body == nullptr) return;
  extraSoldier* soldier = body->getComponent<extraSoldier>();
  soldier->kind = model;
  soldier->mode = static_cast<int32_t>(kind);
  soldier->value8 = x;
  body->getComponent<extraTrackInfo>()->side = side;
}

void ActorRecord::setAnimation(uint64_t commandHash, int32_t stage, bool keepHistory) {
  if (keepHistory) {
    bodyHistory.push_back(bodyAnimation);
    weaponHistory.push_back(weaponAnimation);
  }
  if (kind != 3) {
    bodyAnimation = "general_idle";
    return;
  }
  const bool zombie = modeSettings().zombies != 0 && modeSettings().mode == 1;
  const int32_t w = std::clamp(weapon, 1, 5);
  if (commandHash == hashStr("stop") || commandHash == hashStr("walk")) {
    if (stage == 0) {
      bodyAnimation = "soldierFullAnim";
    } else {
      setWalkAnimation();
    }
  } else if (commandHash == hashStr("fire") || commandHash == hashStr("rocket_start")) {
    if (stage == 0) {
      bodyAnimation = "soldierFullAnim";
    } else if (zombie) {
      setWalkAnimation();
    } else if (w == 5) {
      bodyAnimation = "Soldier_04_Knife_Attack";
      weaponAnimation = "Soldier_05_Attack";
    } else {
      bodyAnimation = numbered("Soldier_", w, "_shoot");
      weaponAnimation = numbered("Soldier_", w, "_Gun_Shoot");
    }
  } else if (commandHash == hashStr("dead")) {
    if (zombie) {
      bodyAnimation =
          (NextRandom() % 2) == 0 ? "2_zombie_agressive_walk_explosion" : "3_zombie_agressive_walk_explosion";
      animationState = 2;
    } else if (w == 5) {
      bodyAnimation = "Soldier_05_death";
      weaponAnimation = "Soldier_04_Knife_Death";
    } else {
      bodyAnimation = numbered("Soldier_", w, "_death");
      weaponAnimation = numbered("Soldier_", w, "_Gun_Death");
    }
    deathShown = 1;
  }
}

void ActorRecord::setWalkAnimation() {
  animationState = 1;
  if (modeSettings().mode == 1 && modeSettings().zombies != 0) {
    bodyAnimation = std::to_string(std::clamp(weapon, 1, 20)) + "_zombie_agressive_walk";
    return;
  }
  const int32_t w = std::clamp(weapon, 1, 5);
  if (w == 5) {
    bodyAnimation = "Soldier_05_walk";
    weaponAnimation = "Soldier_05_Knife_Walk";
  } else {
    bodyAnimation = numbered("Soldier_", w, "_walk");
    weaponAnimation = numbered("Soldier_", w, "_Gun_Walk");
  }
}

void ActorRecord::shufflePaths(int32_t count) {
  std::vector<std::pair<int32_t, int32_t>> keyed;
  for (int32_t i = 0; i < count; ++i) keyed.emplace_back(count > 0 ? NextRandom() % count : 0, i);
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  pathOrder.clear();
  for (const auto& entry : keyed) pathOrder.push_back(entry.second);
  pathCursor = 0;
}

VECTOR3 ActorRecord::pathPoint(float progress) const {
  if (routes == nullptr || pathIndex < 0 || static_cast<size_t>(pathIndex) >= routes->size()) return VECTOR3{0, 0, 0};
  cSplinePath& route = (*routes)[static_cast<size_t>(pathIndex)];
  const float distance = std::clamp(progress * route.totalLength, 0.0f, 0.999f * route.totalLength);
  return route.pointAtDistance(distance);
}

void ActorRecord::bomberFrame(float progress) {
  const VECTOR3 ahead = pathPoint(progress + 0.01f);
  const VECTOR3 here = pathPoint(progress);
  const VECTOR3 behind = pathPoint(progress - 0.01f);
  float fx = ahead.x - behind.x;
  float fy = ahead.y - behind.y;
  float fz = ahead.z - behind.z;
  const float length = std::sqrt(fx * fx + fy * fy + fz * fz);
  if (length > 0) {
    fx /= length;
    fy /= length;
    fz /= length;
  } else {
    fx = 1;
  }
  // Up is the world's y made square to the heading; the side completes it.
  float ux = -fy * fx;
  float uy = 1.0f - fy * fy;
  float uz = -fy * fz;
  const float upLength = std::sqrt(ux * ux + uy * uy + uz * uz);
  if (upLength > 0) {
    ux /= upLength;
    uy /= upLength;
    uz /= upLength;
  }
  const float sx = fy * uz - fz * uy;
  const float sy = fz * ux - fx * uz;
  const float sz = fx * uy - fy * ux;
  const float frame[16] = {fx, fy, fz, 0, ux, uy, uz, 0, sx, sy, sz, 0, here.x, here.y - 1.0f, here.z, 1.0f};
  std::copy(std::begin(frame), std::end(frame), bomberMatrix);
}

void ActorRecord::flyBomber(float dt) {
  const float progress = flightDuration > 0 ? flightTime / flightDuration : 0.0f;
  flightTime += dt;
  const VECTOR3 at = pathPoint(progress);
  bomberPosition[0] = at.x;
  bomberPosition[1] = at.y;
  bomberPosition[2] = at.z;
  x = at.x;
  y = at.y;
  bomberFrame(progress);
  if (flightTime < flightDuration) return;
  const int32_t count = routes != nullptr ? static_cast<int32_t>(routes->size()) : 0;
  if (count == 0) return;
  if (pathCursor >= static_cast<int32_t>(pathOrder.size())) shufflePaths(count);
  pathIndex = pathOrder[static_cast<size_t>(pathCursor++)];
  flightDuration = randomUpTo(2.0f) + (*routes)[static_cast<size_t>(pathIndex)].totalLength / 10.0f;
  flightTime = 0;
}

bool ActorRecord::startBomber() {
  extraSoldier* soldier = soldierOf(entity);
  antMenu* menu = currentFrontEnd();
  if (soldier == nullptr || menu == nullptr || menu->soldierStep().actorRun.bomberRequests <= 0) return false;
  --menu->soldierStep().actorRun.bomberRequests;
  const bool mode5 = modeSettings().mode == 5;
  soldier->health = 100.0f;
  soldier->flagC = 1;
  bomberCountdown = mode5 ? 4.0f : 2.0f;
  const VECTOR2 car = playerPosition();
  flightValue = -10.0f;
  flightTime = 0;
  x = car.x - 10.0f;
  y = car.y + 10.0f;
  if (mode5 && routes != nullptr && !routes->empty()) {
    shufflePaths(static_cast<int32_t>(routes->size()));
    pathIndex = pathOrder[static_cast<size_t>(pathCursor++)];
    flightDuration = randomUpTo(2.0f) + (*routes)[static_cast<size_t>(pathIndex)].totalLength / 10.0f;
    flightTime = 0;
  }
  return true;
}

void ActorRecord::stopBomber(extraSoldier& soldier) {
  soldier.flagC = 0;
  antMenu* menu = currentFrontEnd();
  if (menu == nullptr) return;
  auto playing = menu->soldierStep().actorRun.playingSounds.find("bomber");
  if (playing == menu->soldierStep().actorRun.playingSounds.end()) return;
  if (currentGame() != nullptr) currentGame()->stopSourceAt("bomber_flying", playing->second);
  menu->soldierStep().actorRun.playingSounds.erase(playing);
}

void ActorRecord::flyBomberRun(extraSoldier& soldier, float dt) {
  const VECTOR2 car = playerPosition();
  if (modeSettings().mode == 5 && routes != nullptr && !routes->empty()) {
    flyBomber(dt);
    if (std::fabs(car.x - x) > kBomberRange) {
      stopBomber(soldier);
      return;
    }
  } else {
    flightTime += dt;
    x = car.x - 10.0f + kBomberPace * flightTime;
    y = car.y + 10.0f;
    // Past the car with its load dropped, it waits for the next request.
    if (flightValue >= 1000.0f && commands.empty() && x - car.x > kBomberRange) {
      stopBomber(soldier);
      return;
    }
  }
  // The x over the car until the drop, then 1000: a spent bomber.
  if (flightValue < 1000.0f) flightValue = x - car.x;
  const float before = bomberCountdown;
  bomberCountdown -= dt;
  if (before > 0 && bomberCountdown <= 0) {
    // The load goes in a short stick of bombs, then the bomber leaves.
    for (int i = 0; i < kBombStick; ++i) commands.insert(commands.end(), {"bomb2_start", "wait_rnd4"});
    commands.push_back("fly");
    flightValue = 1000.0f;
    if (currentScene() != nullptr) currentScene()->launcherShared.shotTimer = 0;
  }
}

void ActorRecord::takeTouch(ecs::Entity& body, extraSoldier& soldier) {
  extraCollider* collider = body.getComponent<extraCollider>();
  if (collider == nullptr || collider->hitters.empty()) return;
  const util::Handle<ecs::Entity> touched = collider->hitters.front();
  collider->hitters.pop_front();
  ecs::Entity* other = touched.get();
  if (other == nullptr) return;
  Scene* scene = currentScene();
  if (scene != nullptr && other == scene->player.get()) {
    if (currentFrontEnd() != nullptr) currentFrontEnd()->soldierStep().soldierRun.enemyContact = 1;
    if (AITankControl* tank = body.getComponent<AITankControl>(); tank != nullptr)
      tank->header.queue.push_back("brake");
    return;
  }
  if (kind == 2) {
    if (std::fabs(flightValue) < 5.0f && other->getComponent<extraRocket>() == nullptr) {
      active = 0;
      soldier.flagC = 0;
      if (modeSettings().mode == 5 && currentFrontEnd() != nullptr) currentFrontEnd()->score += 200.0f;
      spawnWorldEffect(x, y, -1.5f, 3, currentSide(), 1.0f, 1.0f, 1);
    }
    return;
  }
  if (other->getComponent<HeightMap2d>() != nullptr) {
    // A foot soldier that falls to the ground is done for.
    if (kind == 1) applyActorDamage(soldier, -10000.0f);
    return;
  }
  if (other->getComponent<extraGun>() == nullptr) applyActorDamage(soldier, -200.0f);
}

void ActorRecord::placeBody(ecs::Entity& body) const {
  b2Body* physics = actorMainBody(&body);
  if (physics == nullptr) return;
  const b2Vec2 at = physics->GetPosition();
  if (at.x == x && at.y == y) return;
  physics->SetTransform(b2Vec2(x, y), physics->GetAngle());
  const float sign = speed > 0 ? 1.0f : (speed < 0 ? -1.0f : 0.0f);
  physics->SetLinearVelocity(b2Vec2(sign * 0.01f, physics->GetLinearVelocity().y));
}

void ActorRecord::drawSway() {
  swayA = -(20.0f + randomUpTo(40.0f));
  swayB = modeSettings().mode == 4 ? -10.0f : -(40.0f + randomUpTo(80.0f));
}

void ActorRecord::step(float dt) {
  ecs::Entity* body = entity.get();
  extraSoldier* soldier = body != nullptr ? body->getComponent<extraSoldier>() : nullptr;
  if (active == 0 || soldier == nullptr) return;
  if (kind == 2 && soldier->flagC == 0 && command == "fly" && !startBomber()) return;
  if (soldier->flagC == 0) return;
  drawSway();
  soldier->tick(dt);
  if (kind == 2) {
    flyBomberRun(*soldier, dt);
    if (soldier->flagC == 0) return;
  } else if (command == "walk") {
    x += speed * dt;
  }
  if (kind != 2) {
    for (const ExplosionRecord& blast : explosionList(currentSide())) {
      const float dx = soldier->modelOffset[0] - blast.x;
      const float dy = soldier->modelOffset[1] - blast.y;
      const float dz = soldier->modelOffset[2] - blast.z;
      const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
      if (d <= blast.radius && blast.radius > 0) applyActorDamage(*soldier, blast.damageAt(d));
    }
  }
  soldier->value8 = x;
  placeBody(*body);
  takeTouch(*body, *soldier);
  if (soldier->health <= 0 && command != "dead") {
    commands.clear();
    commands.push_back("dead");
    advanceCommand(true);
  }
}

}  // namespace zqv
