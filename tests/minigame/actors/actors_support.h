// A scene with its physical worlds, a front end and the player's body at
// the origin, with the enemies' sounds recorded instead of played, for the
// enemy and world upkeep tests.
#pragma once

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../factory_support.h"
#include "../minigame_scope.h"
#include "minigame/components/actor_records.h"
#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/state/actor_globals.h"

namespace actors_support {

using zqv::extraCollider;
using zqv::extraSoldier;

// Notes "name@source" for every sound; the sources in busy are playing.
struct RecordedSounds : zqv::ActorSoundPort {
  void play(const zqv::antMenu&, const std::string& name, int32_t source, int32_t, int32_t, float) override {
    played.push_back(name + "@" + std::to_string(source));
  }
  bool isPlaying(const zqv::antMenu&, int32_t source) override { return busy.count(source) != 0; }
  std::vector<std::string> played;
  std::set<int32_t> busy;
};

class ActorWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    // The chosen mode outlives a front end; each test starts from mode 1.
    menu.selectMinigame(zqv::kMinigameTypeNames[0]);
    menu.soundSources().soundPort = &sounds;
    level.scene->player = body(0, 0);
    energy = level.scene->player.get()->addComponent<extraSoldier>();
    collider = level.scene->player.get()->addComponent<extraCollider>();
  }
  void TearDown() override { menu.selectMinigame(zqv::kMinigameTypeNames[0]); }

  void selectMode(int32_t mode) { menu.selectMinigame(zqv::kMinigameTypeNames[mode - 1]); }

  // An entity with a unit circle body and its position.
  zqv::EntityHandle body(float x, float y, b2BodyType type = b2_dynamicBody) {
    zqv::EntityHandle entity = level.world->entities->createEntity();
    b2BodyDef def;
    def.type = type;
    def.position.Set(x, y);
    b2Body* made = level.physics(0)->CreateBody(&def);
    b2CircleShape shape;
    shape.m_radius = 0.5f;
    made->CreateFixture(&shape, 1.0f);
    entity.get()->addComponent<zqv::RigidBody>(made);
    entity.get()->addComponent<zqv::Position>(x, y);
    return entity;
  }
  static b2Body* bodyOf(const zqv::EntityHandle& entity) { return factory_support::Level::body(entity); }
  b2Body* playerBody() const { return bodyOf(level.scene->player); }

  // An inactive ground enemy of the group with its body and energy; its
  // index in the front end's list.
  size_t addEnemy(int32_t group, int32_t kind = 3) {
    zqv::SoldierRecord record;
    record.kind = kind;
    record.spawnGroup = group;
    record.active = 0;
    record.y = 1.5f;
    record.actors.first = body(-500, 0);
    record.actors.first.get()->addComponent<extraSoldier>()->health = 3;
    menu.soldierStep().soldiers.push_back(record);
    return menu.soldierStep().soldiers.size() - 1;
  }

  // A record released at x as the soldier step does it: active, walking,
  // its energy reset and alive.
  static void release(zqv::SoldierRecord& record, float x) {
    record.x = x;
    record.active = 1;
    record.header.next = "walk";
    record.header.value2 = 1;
    extraSoldier* soldier = soldierOf(record);
    soldier->reset();
    soldier->collidable = 1;
  }
  static extraSoldier* soldierOf(const zqv::SoldierRecord& record) {
    return record.actors.first.get()->getComponent<extraSoldier>();
  }

  factory_support::Level level;
  zqv::antMenu menu;
  RecordedSounds sounds;
  zqv::testsupport::MinigameScope scope{level.scene.get(), &menu};
  extraSoldier* energy = nullptr;
  extraCollider* collider = nullptr;
};

}  // namespace actors_support
