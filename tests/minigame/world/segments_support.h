// A mode-2 game object with a renderer ready to run its track segments over
// a scripted player: each ground extension adds 1000 samples, so segment k
// has its trigger at 500 k.
#pragma once

#include <memory>

#include "minigame/components/spatial_components.h"
#include "minigame/framework/ecs/component_manager.h"
#include "minigame/framework/ecs/entity_manager.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/scene.h"
#include "minigame/systems/editor_control_system.h"
#include "minigame/world/internal/segments.h"
#include "minigame/world/jzvrender.h"

namespace zqv {

struct SegmentTrack {
  void start() {
    saved = modeSettings();
    modeSettings().mode = 2;
    game = std::make_unique<Kocsi3D>("minigame");
    game->editorControl = util::smartPtr<EditorControlSystem>(new EditorControlSystem());
    game->state.scene = &scene;
    player = world->entities->createEntity().get();
    player->addComponent<Position>(0.0f, 0.0f);
    scene.player = player;
    scene.run.running = true;
    renderer = std::make_unique<jzvrender>();
    renderer->trackSegments().extendGround = [this] { return ground += 1000; };
    renderer->readiness = 7;
    renderer->resetSegments();
  }
  void stop() {
    renderer->waitForBuild();
    renderer.reset();
    game->state.scene = nullptr;
    world->releaseManagers();
    game.reset();
    modeSettings() = saved;
  }

  MinigameModeSettings saved;
  std::unique_ptr<Kocsi3D> game;
  util::smartPtr<ecs::World> world{new ecs::World()};
  Scene scene;
  ecs::Entity* player = nullptr;
  std::unique_ptr<jzvrender> renderer;
  int32_t ground = 0;
};

}  // namespace zqv
