// A scene made by init, the level editor system bound to it with scripted
// input and its own front end, for the level generation tests. The Box2D
// worlds are deleted after the entities, as the game object does.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "../factory_support.h"
#include "minigame/components/spatial_components.h"
#include "minigame/state/scene.h"
#include "minigame/systems/editor_control_system.h"
#include "minigame/systems/editor_input.h"

namespace levelgen_support {

// Keys pressed or held for the next frames; everything else is up.
struct ScriptedInput : zqv::EditorInput {
  int32_t keyState(int32_t key) override {
    const auto found = keys.find(key);
    return found != keys.end() ? found->second : 8;
  }
  bool mouseButtonDown(int32_t button) override { return buttons[button & 1]; }
  float pointerX() override { return x; }
  float pointerY() override { return y; }

  std::map<int32_t, int32_t> keys;
  bool buttons[2] = {false, false};
  float x = 0.5f;
  float y = 0.5f;
};

// A base terrain whose segments differ, so seeds choose different grounds.
inline std::vector<float> segmentedBase(int32_t segments, int32_t length) {
  std::vector<float> base;
  for (int32_t r = 0; r < segments; ++r) {
    for (int32_t c = 0; c < length; ++c) {
      base.push_back(static_cast<float>((r * 7) % 5) + 0.02f * static_cast<float>(c % (40 + 13 * r)));
    }
  }
  return base;
}

struct Editor {
  explicit Editor(const char* type = "minigame_TankvsZombie")
      : mode(type), world(new zqv::ecs::World()), scene(new zqv::Scene()), editor(new zqv::EditorControlSystem()) {
    scene->init(world.get());
    auto scripted = std::make_unique<ScriptedInput>();
    input = scripted.get();
    editor->input = std::move(scripted);
    editor->frontEnd = &mode.menu;
    mode.menu.trackLength = 300;
    mode.menu.sellevel2 = 1;
    mode.menu.selectedCar = 1;
    editor->setScene(world.get(), scene);
  }
  ~Editor() {
    editor.reset();
    world->releaseManagers();
    scene.reset();
  }
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  // One update with the keys in the given states, then every key up.
  void frame(std::map<int32_t, int32_t> keys) {
    input->keys = std::move(keys);
    editor->runUpdate(world.get(), 0.0);
    input->keys.clear();
  }
  zqv::HeightMap2d& map(const zqv::EntityHandle& ground) { return *ground.get()->getComponent<zqv::HeightMap2d>(); }
  zqv::HeightMap2d& playable(int32_t i) { return map(scene->playableGround(i)); }
  zqv::EntityHandle current() const { return scene->playableGround(scene->groundsPart().currentPlayable); }

  factory_support::ModeScope mode;
  zqv::util::smartPtr<zqv::ecs::World> world;
  zqv::util::smartPtr<zqv::Scene> scene;
  zqv::util::smartPtr<zqv::EditorControlSystem> editor;
  ScriptedInput* input = nullptr;
};

}  // namespace levelgen_support
