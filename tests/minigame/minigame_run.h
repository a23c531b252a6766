// A minigame level of the game object (the hill climb unless another type
// name is given) played by a fixed key script: the
// game object without kernel services (nothing is loaded or drawn), the
// program's random generator seeded after the set-up, and each frame the
// game object's logic step with a fixed frame time. A run keeps its own
// place in the random sequence and makes its state the current minigame
// for its frame, so that two runs can be stepped in turn in one process.
#pragma once

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "factory_support.h"
#include "fs/mem_file.h"
#include "kernel/random.h"
#include "minigame/car_ai/car_ai_game.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/framework/ecs/entity.h"
#include "minigame/gameplay/hud_actions.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/progress_tables.h"
#include "minigame/state/scene.h"
#include "support/state_hash.h"

namespace zqv::minigametest {

inline constexpr double kRunFrame = 1.0 / 60.0;
inline constexpr int32_t kRunFrames = 900;
inline constexpr uint32_t kRunSeed = 20240611;

// The arcade keys held from frame first to last.
struct HeldKeys {
  int32_t first, last;
  bool right, left, up, down;
};
inline constexpr HeldKeys kKeyScript[] = {
    {30, 400, true, false, false, false}, {120, 160, true, false, true, false},  {420, 470, false, true, false, false},
    {480, 700, true, false, false, true}, {720, 760, false, false, true, false}, {780, 890, true, false, false, false},
};

class MinigameRun {
 public:
  // shift: frames the key script starts late (the run lasts as many frames
  // longer).
  explicit MinigameRun(const char* typeName, int32_t shift = 0, std::span<const HeldKeys> script = kKeyScript)
      : mode(typeName), shift(shift), script(script) {
    // The type named as the table names it, so that the set-up selects it
    // on the game's own state (the flying mode's physics step).
    game->OnMessage(("minigametype_" + std::string(typeName)).c_str());
    game->Init();
    const CurrentMinigame current(&game->state);
    SetRandomSeed(kRunSeed);
    Scene& scene = *game->state.scene;
    if (scene.carDefinitions.empty())
      scene.carDefinitions = {factory_support::smallTestCar(0), factory_support::smallTestCar(1)};
    scene.restartLevel();
    scene.setPaused(false);
    scene.run.running = true;
    seed = GetRandomSeed();
  }
  MinigameRun(const MinigameRun&) = delete;
  MinigameRun& operator=(const MinigameRun&) = delete;

  Scene& scene() const { return *game->state.scene; }
  bool done() const { return frameCount >= kRunFrames + shift; }

  void frame() {
    const CurrentMinigame current(&game->state);
    SetRandomSeed(seed);
    ai3::ArcadeInputs keys;
    for (const HeldKeys& held : script) {
      const int32_t at = frameCount - shift;
      if (at < held.first || at > held.last) continue;
      keys.right = keys.right || held.right;
      keys.left = keys.left || held.left;
      keys.up = keys.up || held.up;
      keys.down = keys.down || held.down;
    }
    if (scene().carContext) scene().carContext->arcadeInputs = keys;
    if (beforeStep) beforeStep();
    game->frameStep(kRunFrame);
    game->updateHud();
    seed = GetRandomSeed();
    ++frameCount;
  }

  // Every body of every Box2D world, then the run record.
  uint64_t hash() const {
    testsupport::StateHash h;
    for (const Scene::EntityHandle& handle : scene().worlds) {
      const ecs::Entity* entity = handle.get();
      const PhysicalWorld* physical = entity != nullptr ? entity->getComponent<PhysicalWorld>() : nullptr;
      if (physical == nullptr || physical->world == nullptr) continue;
      h.Value(physical->world->GetBodyCount());
      for (const b2Body* body = physical->world->GetBodyList(); body != nullptr; body = body->GetNext()) {
        h.Value(body->GetPosition().x);
        h.Value(body->GetPosition().y);
        h.Value(body->GetAngle());
        h.Value(body->GetLinearVelocity().x);
        h.Value(body->GetLinearVelocity().y);
        h.Value(body->GetAngularVelocity());
        h.Value(body->IsAwake());
      }
    }
    const RunRecord& run = scene().run;
    h.Value(run.finished);
    h.Value(run.exitReached);
    h.Value(run.hitFinish);
    h.Value(run.landed);
    h.Value(run.startX);
    h.Value(run.furthestX);
    h.Value(run.finishReason);
    h.Value(run.running);
    h.Value(run.raceTime);
    h.Value(run.bonusActive);
    h.Value(run.bonusTime);
    for (int32_t entry : run.list) h.Value(entry);
    return h.Get();
  }

  float playerX() const {
    const ecs::Entity* car = scene().player.get();
    const RigidBody* body = car != nullptr ? car->getComponent<RigidBody>() : nullptr;
    return body != nullptr && !body->bodies.empty() ? body->bodies[0]->GetPosition().x : 0.0f;
  }

  // What the front end's in-game step does before the game's step (the
  // flying mode's engine), run with the game current.
  std::function<void()> beforeStep;
  factory_support::ModeScope mode;
  std::unique_ptr<Kocsi3D> game = std::make_unique<Kocsi3D>("minigame");
  int32_t frameCount = 0;

 private:
  int32_t shift;
  std::span<const HeldKeys> script;
  uint32_t seed = 0;
};

// A mode's own content from the content folder, as the game reads it: its
// car's body file and its level folder's settings and base terrain (mode 1
// has the folder "script/minigame/level/").
class ModeContent {
 public:
  ModeContent(int32_t mode, const std::string& carFolder, const std::string& car) {
    const std::string n = mode == 1 ? "" : std::to_string(mode);
    const std::string level = "script/minigame" + n + "/level" + n + "/";
    for (const char* file : {"carsettings_min_1.xml", "carsettings_max_1.xml", "terrain_base.txt"}) {
      add(level + file);
    }
    add("object/" + carFolder + "/car/" + car + "/" + car + "_collusion.xml");
  }
  ~ModeContent() {
    for (const std::string& name : names) cFileMan_MemData::Unregister(name);
  }
  ModeContent(const ModeContent&) = delete;
  ModeContent& operator=(const ModeContent&) = delete;

  // Whether every file was found.
  bool complete() const { return missing.empty(); }
  const std::string& firstMissing() const { return missing; }

 private:
  void add(const std::string& name) {
    std::ifstream in(std::string(ZQV_SOURCE_CONTENT) + "/" + name, std::ios::binary);
    if (!in.good()) {
      if (missing.empty()) missing = name;
      return;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    cFileMan_MemData::RegisterCopy(name, text);
    names.push_back(name);
  }
  std::vector<std::string> names;
  std::string missing;
};

// The flying mode's engine before each game step, as the front end's
// in-game step runs it on the player's plane.
inline void runPlaneEngine(MinigameRun& run) {
  run.beforeStep = [&run] {
    ecs::Entity* car = run.scene().player.get();
    airplane1* plane = car != nullptr ? car->getComponent<airplane1>() : nullptr;
    if (plane != nullptr) airplaneStep(*plane, static_cast<float>(kRunFrame), TrackRecord{});
  };
}

struct HillClimbRun : MinigameRun {
  explicit HillClimbRun(int32_t shift = 0) : MinigameRun("minigame_HillClimb6", shift) {}
};

}  // namespace zqv::minigametest
