// A figure's construction, the presentation of its states, its hits, the
// hand-back of its body and the test of its target lamp.
#include "figures/soldier.h"

#include <algorithm>
#include <cstdio>

#include "figures/figures_table.h"
#include "figures/mode_variables.h"
#include "figures/soldier_manager.h"
#include "kernel/random.h"

namespace zqv {

namespace {

constexpr int8_t kUnchanged = -1;

struct sStateLook {
  const char* name;
  uint8_t enaCollision, alive, used, visible;
  const char* animName;
  uint8_t loopAnim, playAnim;
  int8_t fighting;
  uint8_t walkAnim;
  int32_t faceHitSource;
};

constexpr sStateLook kStateLooks[] = {
    {"start", 0, 0, 1, 0, "idle", 0, 1, 0, 0, 0},
    {"liftup", 0, 0, 1, 1, "idle", 1, 1, 0, 0, 0},
    {"walk", 1, 1, 1, 1, "walk", 1, 1, 0, 1, 0},
    {"idleTimer", 0, 1, 1, 1, "idle", 1, 1, 0, 0, 0},
    {"idleTimer2", 0, 1, 1, 1, "idle", 1, 1, 0, 0, 0},
    {"idleFight", 1, 1, 1, 1, "idle", 0, 1, 1, 0, 0},
    {"fight", 1, 1, 1, 1, "attack", 0, 1, 1, 0, 0},
    {"damage", 1, 1, 1, 1, "damage", 0, 1, kUnchanged, 0, 0},
    {"freeze", 1, 1, 1, 1, "idle", 1, 0, kUnchanged, 0, 0},
    {"died", 0, 0, 1, 1, "death", 0, 1, 0, 0, 1},
    {"null", 0, 0, 0, 0, "idle", 0, 1, 0, 0, 0},
};

}  // namespace

cSoldier::cSoldier(cSoldierManager* owner) : manager(owner) {
  serial = cSoldierManager::NameCounters().figureId++;
  const float wait = 3.0f + ModeRandom(4.0f);
  state.act_state.name = "start";
  state.act_state.timer = wait;
  state.act_state.duration = wait;
  state.entryStage = 1;
}

void cSoldier::SetState() {
  const std::string& name = state.act_state.name;
  const sStateLook* look = std::find_if(std::begin(kStateLooks), std::end(kStateLooks),
                                        [&](const sStateLook& entry) { return name == entry.name; });
  if (look == std::end(kStateLooks)) {
    std::fputs("unknown state\n", stdout);
  } else {
    enaCollision = look->enaCollision;
    alive = look->alive;
    used = look->used;
    visible = look->visible;
    animName = look->animName;
    loopAnim = look->loopAnim;
    playAnim = look->playAnim;
    if (look->fighting != kUnchanged) fighting = static_cast<uint8_t>(look->fighting);
    walkAnim = look->walkAnim;
    faceHitSource = look->faceHitSource;
  }
  if (used == 0) ReleaseBody();
}

void cSoldier::TakeDamage(float amount, bool doubleReport) {
  if (alive == 0 || !(lifeEnergy > 0.0f)) return;
  const float damage = std::min(amount, lifeEnergy);
  const float reported = doubleReport && manager != nullptr && manager->fireballOn ? 2.0f * damage : damage;
  SetModeFloat("soldierDamageValue", reported);
  QueueEvent("soldierDamagePoint");
  lifeEnergy -= amount;
  hit = 1;
  DamagePopup popup;
  popup.value = -damage;
  popup.position = VECTOR3{position.x, position.y + 11.0f, position.z};
  if (manager != nullptr) manager->hudDraw.damagePopups.push_back(popup);
}

void cSoldier::QueueEvent(const std::string& name) {
  if (manager != nullptr) manager->QueueEvent(name, "");
}

void cSoldier::ReleaseBody() {
  if (body != nullptr && manager != nullptr) {
    cXScopedLock guard(manager->bodyPools.bodyLock);
    manager->bodyPools.retiredBodies.push_back(body);
  }
  body = nullptr;
  route.clearPoints();
}

bool LampNumberFromName(const std::string& name, int32_t* number) {
  int64_t value = 0;
  for (char c : name) {
    if (c < '0' || c > '9') continue;
    value = value * 10 + (c - '0');
    if (value > INT32_MAX) return false;
  }
  *number = static_cast<int32_t>(value);
  return true;
}

bool IsLampLit(const iFiguresTable* table, const std::string& name) {
  int32_t lamp = 0;
  if (table == nullptr || !LampNumberFromName(name, &lamp)) return false;
  return table->GetLampStatus(lamp) != 0;
}

}  // namespace zqv
