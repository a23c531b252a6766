// An entity world, a scene with five physical worlds and their grounds, and
// a factory bound to both, for the factory tests. The Box2D worlds are
// deleted after the entities, as the game object does.
#pragma once

#include <box2d/box2d.h>

#include <memory>

#include "minigame/components/physics_components.h"
#include "minigame/factory/entity_factory.h"
#include "minigame/framework/ecs/component_manager.h"
#include "minigame/framework/ecs/entity_manager.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/scene.h"

namespace factory_support {

// Selects a minigame mode for one test and mode 1 again afterwards.
struct ModeScope {
  explicit ModeScope(const char* type) { menu.selectMinigame(type); }
  ~ModeScope() { menu.selectMinigame("minigame_TankvsZombie"); }
  ModeScope(const ModeScope&) = delete;
  ModeScope& operator=(const ModeScope&) = delete;
  zqv::antMenu menu;
};

// Four wheels of radius 0.4, 1.2 either side of the middle, mounted 1.05
// below them: the test cars' wheel layout.
inline void fitTestWheels(zqv::CarDefinition& row) {
  for (int k = 0; k < 4; ++k) {
    row.wheelRadius[k] = 0.4f;
    row.wheelOffset[k] = zqv::VECTOR2{k % 2 == 0 ? 1.2f : -1.2f, 0.4f};
    row.mountPoint[k] = zqv::VECTOR2{row.wheelOffset[k].x, row.wheelOffset[k].y - 1.05f};
  }
}

// A small car of four test wheels for a scene's table when the test's
// folders hold none.
inline zqv::CarDefinition smallTestCar(int32_t index) {
  zqv::CarDefinition row;
  row.index = index;
  row.name = "car04";
  row.outline = {{-1.5f, -0.3f}, {1.5f, -0.3f}, {1.5f, 0.2f}, {0.5f, 0.25f}, {-0.8f, 0.6f}, {-1.5f, 0.2f}};
  row.computeBounds();
  fitTestWheels(row);
  row.minParameters.torque = 1000;
  return row;
}

struct Level {
  Level() : world(new zqv::ecs::World()), scene(std::make_unique<zqv::Scene>()), factory(scene.get(), world.get()) {
    scene->world = world.get();
    for (int i = 0; i < 5; ++i) {
      zqv::EntityHandle dynamics;
      factory.createPhysicalWorld(dynamics);
      scene->worlds.push_back(dynamics);
      zqv::EntityHandle ground;
      factory.createGround(ground, dynamics, scene->collisionFilter(1, 0), 0.0f, 2.0f, 0.0f, true);
      scene->grounds.push_back(ground);
    }
  }
  ~Level() {
    world->releaseManagers();  // the scene deletes the retired worlds after
  }
  Level(const Level&) = delete;
  Level& operator=(const Level&) = delete;

  b2World* physics(int index) const {
    return scene->worlds[static_cast<size_t>(index)].get()->getComponent<zqv::PhysicalWorld>()->world;
  }
  static b2Body* body(const zqv::EntityHandle& entity) {
    return entity.get()->getComponent<zqv::RigidBody>()->bodies.front();
  }
  static b2Fixture* fixture(const zqv::EntityHandle& entity) { return body(entity)->GetFixtureList(); }
  void step(int index, int steps) {
    for (int i = 0; i < steps; ++i) physics(index)->Step(1.0f / 60.0f, 8, 4);
  }

  zqv::util::smartPtr<zqv::ecs::World> world;
  std::unique_ptr<zqv::Scene> scene;
  zqv::EntityFactory factory;
};

}  // namespace factory_support
