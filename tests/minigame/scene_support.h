// The scene a test makes by its init and the log of its pause and finish
// events, shared by the tests of the scene and of its parts.
#pragma once

#include <memory>
#include <vector>

#include "factory_support.h"
#include "minigame/framework/util/binder.h"
#include "minigame/framework/util/signal.h"
#include "minigame/state/scene.h"
#include "minigame/state/scene_events.h"

namespace scene_support {

// A scene made by init in a fresh entity world and the given mode; Box2D
// worlds deleted last.
struct InitScene {
  explicit InitScene(const char* type = "minigame_TankvsZombie")
      : mode(type), world(new zqv::ecs::World()), scene(std::make_unique<zqv::Scene>()) {
    scene->init(world.get());
  }
  ~InitScene() { world->releaseManagers(); }
  InitScene(const InitScene&) = delete;
  InitScene& operator=(const InitScene&) = delete;

  bool stepping(int index) const {
    return scene->worlds[static_cast<size_t>(index)].get()->getComponent<zqv::PhysicalWorld>()->stepping != 0;
  }

  factory_support::ModeScope mode;
  zqv::util::smartPtr<zqv::ecs::World> world;
  std::unique_ptr<zqv::Scene> scene;
};

// Counts the scene's pause and finish events.
struct EventLog {
  explicit EventLog(zqv::Scene& scene) {
    zqv::EventScenePaused::Handler paused;
    zqv::util::bindFirst(&EventLog::onPaused, this, paused);
    connections.push_back(scene.connect<zqv::EventScenePaused>(paused));
    zqv::EventSceneFinished::Handler finished;
    zqv::util::bindFirst(&EventLog::onFinished, this, finished);
    connections.push_back(scene.connect<zqv::EventSceneFinished>(finished));
  }
  void onPaused(bool value) { pauses.push_back(value); }
  void onFinished() { ++finishes; }
  std::vector<bool> pauses;
  int finishes = 0;
  std::vector<zqv::util::smartPtr<zqv::util::Connection>> connections;
};

}  // namespace scene_support
