// A front end of a selected mode over a scene of its own with an entity
// world, a player car with the components the HUD reads, and lookups of
// the texts and fades of its controls.
#pragma once

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "factory_support.h"
#include "front_end_support.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/framework/ecs/entity_manager.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/run_values.h"
#include "minigame/state/scene.h"
#include "minigame_scope.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog_effects.h"

namespace zqv {

class HudFrontEnd : public FrontEndHelpers {
 protected:
  void SetUp() override {
    FrontEndHelpers::SetUp();
    scope = std::make_unique<testsupport::MinigameScope>(&scene);
    world = util::smartPtr<ecs::World>(new ecs::World());
    scene.world = world.get();
  }
  void TearDown() override {
    scene.player = Scene::EntityHandle();
    world->releaseManagers();
    scene.world = nullptr;
    scope.reset();
    menu.reset();
    mode.reset();
    FrontEndHelpers::TearDown();
  }
  // A new front end of the mode, current with the scene.
  void select(const char* type) {
    scope.reset();
    menu.reset();
    mode.reset();
    mode = std::make_unique<factory_support::ModeScope>(type);
    menu = std::make_unique<antMenu>();
    menu->carName = "tank01";
    scope = std::make_unique<testsupport::MinigameScope>(&scene, menu.get());
  }
  ecs::Entity* makePlayer() {
    ecs::Entity* car = world->entities->createEntity().get();
    car->addComponent<CarInfo>();
    car->addComponent<Nitro>();
    car->addComponent<Fuel>();
    car->addComponent<DualWheels>();
    scene.player = car;
    return car;
  }
  // The player's body at x.
  void placePlayer(ecs::Entity* car, float x) {
    b2BodyDef def;
    def.position.Set(x, 0.0f);
    car->addComponent<RigidBody>(physics.CreateBody(&def));
  }
  void labels(std::initializer_list<const char*> names) {
    for (const char* name : names) add<cDialogText>(name);
  }
  std::string text(const char* name) {
    const std::u16string wide = static_cast<cDialogText*>(FindDialog(name))->GetDisplayText();
    return std::string(wide.begin(), wide.end());
  }
  // After the fades have run their course.
  bool shown(const char* name) {
    DialogEffects().Update(10.0f);
    return FindDialog(name)->IsVisible();
  }

  b2World physics{b2Vec2(0, 0)};
  Scene scene;
  util::smartPtr<ecs::World> world;
  std::unique_ptr<factory_support::ModeScope> mode;
  std::unique_ptr<antMenu> menu;
  std::unique_ptr<testsupport::MinigameScope> scope;
};

// The front end with the car rebuild counted instead of run.
class UpgradesFrontEnd : public HudFrontEnd {
 protected:
  void select(const char* type) {
    HudFrontEnd::select(type);
    menu->upgrades().carRebuildHook = [this] { ++rebuilds; };
  }
  CarPartEntry& part(const char* name) { return *menu->findCarPart("tank01", name); }

  int32_t rebuilds = 0;
};

}  // namespace zqv
