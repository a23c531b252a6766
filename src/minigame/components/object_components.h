// What kind of game object an entity is, and the small state of pickups,
// projectiles, soldiers and level objects: kind and sound names, the
// collectable and bonus records, and the extra... markers and records the
// front end, the actors and the world renderer find their objects by.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "math/vector.h"
#include "minigame/framework/ecs/entity.h"
#include "util/guarded_arrays.h"
#include "util/handle.h"

namespace zqv {

// The kind of the entity ("dynamics", "aicar", "bonus", ... or a level
// object's file name).
struct EntityInfo {
  explicit EntityInfo(std::string name) : name(std::move(name)) {}
  std::string name;
};

// The sound played when a vehicle picks the entity up or hits it.
struct Sound {
  explicit Sound(const char* text) : name(text != nullptr ? text : "") {}
  std::string name;
};

struct Collectable {
  explicit Collectable(uint8_t removeWhenCollected, uint8_t secondFlag = 0)
      : removeWhenCollected(removeWhenCollected), secondFlag(secondFlag) {}
  uint8_t removeWhenCollected;  // 1 for bonus pickups
  uint8_t secondFlag;
  float fade = 0;         // the renderer scales the drawing by it
  uint8_t collected = 0;  // a vehicle has taken it
};

// What a pickup gives its collector.
struct Bonus {
  Bonus() = default;
  Bonus(int32_t stars, int32_t coins, double time) : stars(stars), coins(coins), time(time) {}
  int32_t stars = 0;
  int32_t coins = 0;
  double time = 0;      // seconds taken off the player's run time
  float condition = 0;  // added to the collector's CarInfo.condition
};

// The "Special" pickup.
struct SpecialItem {
  SpecialItem() = default;
};

// The "powerapp" pickups: the first contact disarms it.
struct extraCollectable {
  extraCollectable() = default;
  uint8_t armed = 1;
};

// Destroyed when the scene clears a level.
struct extraDeletable {
  extraDeletable() = default;
  int32_t value = 0;
};

struct extraType {
  extraType() = default;
  int32_t value = 0;
};

struct extraXP {
  extraXP() = default;
  float xp = 0;
};

struct extraInfo {
  extraInfo() = default;
  float scale = 0;  // a meteor's random size factor
};

struct extraProperties {
  extraProperties() = default;
  int32_t value1 = 0;
  int32_t value2 = 0;
};

// Bodies put to sleep while far ahead of the player.
struct extraPhySleep {
  extraPhySleep() = default;
  uint8_t asleep = 0;
};

// Things weapons may hit.
struct extraShootable {
  extraShootable() = default;
  int32_t value1 = 0;
  int32_t value2 = 0;
  float value3 = 0;
};

struct extraTrackInfo {
  extraTrackInfo(int32_t side, int32_t value) : side(side), value(value) {}
  int32_t side;   // 0 the player's side, 1 hostile
  int32_t value;  // 2 for the player's vehicle
  int32_t extra = 0;
};

struct extraGun {
  extraGun() = default;
  int32_t value1 = 0;
  int32_t value2 = 0;
};

struct extraMine {
  extraMine() = default;
  int32_t value = 0;
};

// The look of a meteor, drawn from the engine's random numbers when built.
struct extrameteor {
  extrameteor();
  int32_t variant;    // 1 to 5
  int32_t sizeClass;  // 0 to 2
  float scale;        // sizeClass / 3 + 0.7
};

// The world renderer's magnet effect.
struct extramagnet {
  static constexpr int kPhases = 20;

  // The renderer defines what a line holds.
  struct Line {
    std::vector<float> points;
    int32_t values[3] = {0, 0, 0};
  };

  extramagnet();
  // Regenerates the arcs 15 times a second (world/magnet_lightning.cpp).
  void update(float dt);
  Line lines[5];
  int32_t count = 100;
  float range = 1000;
  float phases[kPhases];  // 0, 0.25, 0.5, 0.75, five times
  // The five arcs relative to the carrier: three from the origin to one end
  // point, two branching off arcs 0 and 2 at their point 32.
  zqv::qvector<zqv::VECTOR3> bolts[5];
  float timer = 1000.0f;  // seconds since the last regeneration; the first update regenerates
};

// A rocket or bullet fired by the actors.
struct extraRocket {
  extraRocket();
  zqv::util::HandlePair<zqv::ecs::Entity> owners;
  float value1 = 0;
  int32_t state = 0;
  std::string label1;
  std::string label2;
  uint32_t kindKey;  // the low 32 bits of hashStr("none")
  int32_t xpReward = 0;
  float value3 = 0;
  float value4 = 0;
  float point[3] = {0, 0, 0};
  int32_t value5 = 0;
  float value6 = 0;
  int32_t value7 = 1;
};

// A soldier, tank or plane actor.
struct extraSoldier {
  extraSoldier() = default;

  // health += x within 0 to maxHealth; every change counts in damageTotal.
  // Damage is negative.
  void changeHealth(float x);
  // Damage (negative) or healing through the guards: nothing while flagA
  // (air-blow) or flagB (armour) is set or health is gone; value1 gets the
  // change limited to the health there was, value2 shows it for 2 s.
  void applyDamage(float delta);
  // health += delta within 0 to maxHealth, no guards.
  void addHealth(float delta);
  // Full health, the counters and guards cleared, visible again.
  void reset();
  // The age clock (value4) grows; value2 and value3 count down to 0.
  void tick(float dt);

  zqv::util::HandlePair<zqv::ecs::Entity> owners;
  std::string kind = "none";  // "tank", "repcsi" or "car"
  int32_t mode = 0;
  float health = 100;
  float value1 = 0;  // the last change
  float value2 = 0;  // seconds the last change stays shown
  float damageTotal = 0;
  float maxHealth = 100;
  float value3 = 0;  // a second countdown
  float value4 = 0;  // the age clock
  float factor = 1;
  float value5 = 0;
  uint8_t flagA = 0;
  uint8_t flagB = 0;
  zqv::util::Handle<zqv::ecs::Entity> link;
  uint8_t flagC = 1;                 // visible: the enemy takes part
  uint8_t collidable = 1;            // alive; 0: nothing collides with the entity
  float value8 = 0;                  // the track position
  float modelOffset[3] = {0, 0, 0};  // the actor model's translation
  int32_t value6 = 0;
  int32_t value7 = 0;
  // The reward shown over a killed ground enemy, its seconds left (counted
  // down by the actor step) and the seconds it was shown for.
  float rewardPoints = 0;
  float rewardTime = 0;
  float rewardLength = 0;
};

}  // namespace zqv
