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
#include <memory>

#include "factory_support.h"
#include "kernel/random.h"
#include "minigame/ai3/car_ai_game.h"
#include "minigame/components/physics_components.h"
#include "minigame/framework/ecs/entity.h"
#include "minigame/kocsi3d/kocsi3d.h"
#include "minigame/kocsi3d/minigame_state.h"
#include "minigame/scene/scene.h"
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
  explicit MinigameRun(const char* typeName, int32_t shift = 0) : mode(typeName), shift(shift) {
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
    for (const HeldKeys& held : kKeyScript) {
      const int32_t at = frameCount - shift;
      if (at < held.first || at > held.last) continue;
      keys.right = keys.right || held.right;
      keys.left = keys.left || held.left;
      keys.up = keys.up || held.up;
      keys.down = keys.down || held.down;
    }
    if (scene().carContext) scene().carContext->arcadeInputs = keys;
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

  factory_support::ModeScope mode;
  std::unique_ptr<Kocsi3D> game = std::make_unique<Kocsi3D>("minigame");
  int32_t frameCount = 0;

 private:
  int32_t shift;
  uint32_t seed = 0;
};

struct HillClimbRun : MinigameRun {
  explicit HillClimbRun(int32_t shift = 0) : MinigameRun("minigame_HillClimb6", shift) {}
};

}  // namespace zqv::minigametest
