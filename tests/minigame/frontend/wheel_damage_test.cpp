// Mode 5's wheel damage: after the wheel rescue, a player wheel whose top is
// below the dented ground costs the player's soldier its energy; other
// modes and the second vehicle lose nothing.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <memory>

#include "../factory_support.h"
#include "../front_end_support.h"
#include "../minigame_scope.h"
#include "minigame/components/object_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/framework/ecs/entity_manager.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/run_values.h"
#include "minigame/state/scene.h"

using namespace zqv;

class WheelDamage : public FrontEndHelpers {
 protected:
  void SetUp() override {
    FrontEndHelpers::SetUp();
    scene.world = world.get();
    ground = world->entities->createEntity().get();
    map = ground->addComponent<HeightMap2d>();
    map->spacing = 1.0f;
    map->heights = {2.0f, 2.0f, 2.0f, 2.0f};
    scene.grounds = {ground, ground, ground, ground};
    scene.groundsPart().currentGround = 3;
  }
  void TearDown() override {
    scene.player = Scene::EntityHandle();
    scene.grounds.clear();
    world->releaseManagers();
    scene.world = nullptr;
    FrontEndHelpers::TearDown();
  }
  // The front end's level started, current with the scene.
  std::unique_ptr<testsupport::MinigameScope> started(antMenu& menu) {
    menu.state().levelStarted = 1;
    return std::make_unique<testsupport::MinigameScope>(&scene, &menu);
  }
  // A car of one wheel of radius 0.5 resting on the ground, with a soldier.
  extraSoldier* playerCar() {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(1.0f, 2.5f);
    b2Body* body = physics.CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = 0.5f;
    body->CreateFixture(&circle, 1.0f);
    ecs::Entity* car = world->entities->createEntity().get();
    DualWheels* wheels = car->addComponent<DualWheels>();
    wheels->sets[0].bodies[0] = body;
    wheels->sets[0].count = 1;
    wheels->sets[1].count = 0;
    car->addComponent<CarInfo>();
    scene.player = car;
    extraSoldier* soldier = car->addComponent<extraSoldier>();
    soldier->health = 50000.0f;
    soldier->maxHealth = 60000.0f;
    return soldier;
  }

  Scene scene;
  util::smartPtr<ecs::World> world{new ecs::World()};
  b2World physics{b2Vec2(0, 0)};
  ecs::Entity* ground = nullptr;
  HeightMap2d* map = nullptr;
};

TEST_F(WheelDamage, AWheelBelowTheDentedGroundCostsTheMode5PlayerItsEnergy) {
  const struct {
    const char* type;
    float dent;
    float health;
  } cases[] = {{"minigame_MoonPatrol", 0.0f, 50000.0f},
               {"minigame_MoonPatrol", -3.0f, 40000.0f},
               {"minigame_HillClimb6", -3.0f, 50000.0f}};
  for (const auto& c : cases) {
    factory_support::ModeScope mode(c.type);
    antMenu menu;
    const auto current = started(menu);
    map->deformation.assign(4, c.dent);
    extraSoldier* soldier = playerCar();
    menu.updateInGame(1, 0.0f);
    EXPECT_EQ(soldier->health, c.health) << c.type << " dent " << c.dent;
    EXPECT_EQ(soldier->value1, c.health == 50000.0f ? 0.0f : -10000.0f) << c.type;
  }
  map->deformation.assign(4, -3.0f);
  factory_support::ModeScope mode("minigame_MoonPatrol");
  antMenu menu;
  const auto current = started(menu);
  extraSoldier* soldier = playerCar();
  soldier->health = 5000.0f;
  menu.updateInGame(1, 0.0f);
  EXPECT_EQ(soldier->health, 0.0f) << "energy stops at 0";
}
