// What the table script fires at the figures: rockets, tower bullets, the
// freeze, lightning, the tornado and info texts. Each command only starts
// its effect; the frame step runs it. The commands come on the physics
// thread and take the manager's lock, as the frame step and the drawing
// read what they write.
#include <memory>
#include <string>

#include "figures/figures_table.h"
#include "figures/mode_variables.h"
#include "figures/pathfinder.h"
#include "figures/soldier.h"
#include "figures/soldier_manager.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/random.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "tablephy/xphysics_shapes.h"

namespace zqv {

namespace {

constexpr float kRocketSpeed = 150.0f;
constexpr size_t kBoltTextures = 10;
constexpr float kStrikeRadius = 20.0f;
constexpr float kStrikeTime = 0.3f;
constexpr int32_t kStrikeRedraws = 100;
constexpr float kDefaultTornadoTime = 7.0f;

}  // namespace

void cSoldierManager::LaunchRocket(const std::string& name) {
  cXScopedLock guard(lock);
  // Figures no rocket aims at first, then any living one.
  int32_t target = -1;
  for (size_t i = 0; i < figures.size() && target < 0; ++i) {
    if (figures[i]->alive != 0 && figures[i]->rocketTargeted == 0) target = static_cast<int32_t>(i);
  }
  for (size_t i = 0; i < figures.size() && target < 0; ++i) {
    if (figures[i]->alive != 0) target = static_cast<int32_t>(i);
  }
  if (target >= 0) figures[static_cast<size_t>(target)]->rocketTargeted = 1;

  RocketRecord rocket;
  MatrixIdentity(&rocket.launchMatrix);
  cObjectEntry* own = table != nullptr ? FindModeObject(table->GetTableId()) : nullptr;
  if (cMesh* mesh = own != nullptr ? own->GetMesh(name) : nullptr) {
    rocket.position = mesh->GetBasePosition();
    mesh->GetBaseMatrix(&rocket.launchMatrix);
  }
  rocket.state = 1;
  rocket.target = target;
  rocket.start = rocket.position;
  const MATRIX4& m = rocket.launchMatrix;
  rocket.velocity = VECTOR3{m.m[8], m.m[9], m.m[10]}.Normalized().Scale(kRocketSpeed);
  const float wobbleX = ModeRandom(4.0f) - 2.0f;
  const float wobbleZ = ModeRandom(4.0f) - 2.0f;
  rocket.aimOffset = VECTOR3{wobbleX, 0.0f, wobbleZ};
  rocket.name = name;
  weapons.rockets.push_back(rocket);
  QueueEvent("rocketLaunch", "");
}

void cSoldierManager::AddBullets(const std::string& name, int32_t number) {
  cXScopedLock guard(lock);
  if (name == "left" && !towers.empty()) towers[0].bullets += number;
  if (name == "right" && towers.size() >= 2) towers[1].bullets += number;
}

void cSoldierManager::FreezeAll() {
  cXScopedLock guard(lock);
  const float time = ModeFloat("freezeValue");
  for (std::unique_ptr<cSoldier>& figure : figures) {
    if (figure->freezeStage == 0) figure->freezeStage = 1;
    figure->freezeTime = time;
  }
}

void cSoldierManager::LightningStrike() {
  cXScopedLock guard(lock);
  if (pathFinder == nullptr) return;
  int32_t living = 0;
  for (const std::unique_ptr<cSoldier>& figure : figures) living += figure->alive != 0 ? 1 : 0;

  weather.boltTextures.clear();
  if (!lightningTextures.empty()) {
    for (size_t i = 0; i < kBoltTextures; ++i) {
      weather.boltTextures.push_back(lightningTextures[static_cast<size_t>(NextRandom()) % lightningTextures.size()]);
    }
  }
  const VECTOR3 low = pathFinder->boxMin;
  const VECTOR3 high = pathFinder->boxMax;
  const float r1 = ModeRandom(1.0f);
  const float r2 = ModeRandom(1.0f);
  const float r3 = ModeRandom(1.0f);
  weather.strikePoint =
      VECTOR3{low.x + (high.x - low.x) * r3, low.y + (high.y - low.y) * r2, low.z + (high.z - low.z) * r1};
  if (table != nullptr) {
    for (int32_t i = 0; i < table->GetBallCount(); ++i) {
      if (ModeInt(StringFormat("ball_usage[%d]", i)) != 0) continue;
      if (XPhysis_Ball* ball = table->GetBall(i)) ball->getPosition(weather.strikePoint);
      if (living == 0) SetModeFloat("ballDamage", ModeFloat("ballDamage") + 5.0f);
    }
  }
  weather.strikePoint.y = high.y;
  if (living > 0) {
    size_t pick = static_cast<size_t>(NextRandom()) % figures.size();
    for (int32_t tries = 0; tries < kStrikeRedraws && figures[pick]->alive == 0; ++tries) {
      pick = static_cast<size_t>(NextRandom()) % figures.size();
    }
    const VECTOR3 at = figures[pick]->position;
    const float r4 = ModeRandom(2.0f);
    const float r5 = ModeRandom(2.0f);
    weather.strikePoint = VECTOR3{at.x + r5 - 1.0f, weather.strikePoint.y, at.z + r4 - 1.0f};
  }

  const float damage = ModeFloat("lightningDamage");
  weather.boltTargets.clear();
  for (std::unique_ptr<cSoldier>& entry : figures) {
    cSoldier& figure = *entry;
    const float h = weather.strikePoint.Sub(figure.position).Length() / kStrikeRadius;
    if (h < 1.0f) {
      figure.FaceHitSource(figure.position, weather.strikePoint);
      figure.TakeDamage(damage * (1.0f - h), false);
    }
    if (figure.alive != 0) weather.boltTargets.push_back(figure.position);
  }
  weather.lightningTime = kStrikeTime;
}

void cSoldierManager::TornadoOn() {
  cXScopedLock guard(lock);
  weather.tornadoDamageSecond = -1;
  const float time = static_cast<float>(ModeInt("slingshotTimeR"));
  weather.tornadoTime = time > 0.0f ? time : kDefaultTornadoTime;
}

void cSoldierManager::TornadoOff() {
  cXScopedLock guard(lock);
  weather.tornadoTime = -0.01f;
}

void cSoldierManager::ShowInfo(const std::string& name, float seconds, const std::string& pos, float value) {
  cXScopedLock guard(lock);
  for (InfoText& text : hudDraw.infoTexts) {
    if (text.name == name && text.posName == pos) text.time = -1.0f;
  }
  cObjectEntry* own = table != nullptr ? FindModeObject(table->GetTableId()) : nullptr;
  cMesh* mesh = own != nullptr ? own->GetMesh(pos) : nullptr;
  if (mesh == nullptr) return;
  InfoText text;
  text.position = mesh->GetBasePosition();
  text.name = name;
  text.posName = pos;
  text.time = seconds;
  text.value = value;
  hudDraw.infoTexts.push_back(text);
}

}  // namespace zqv
