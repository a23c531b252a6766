// Ten seconds at 60 frames a second of a minigame level's five Box2D worlds:
// the dynamics stepper (sub-steps, pose copy, touching pairs) against a bare
// loop of b2World::Step making the same sub-steps over the same worlds.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <vector>

#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/factory/entity_factory.h"
#include "minigame/framework/ecs/component_manager.h"
#include "minigame/framework/ecs/entity_manager.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"
#include "minigame/systems/minigame_systems.h"

using namespace zqv;

namespace {

constexpr int kFrames = 600;
constexpr float kFrame = 1.0f / 60.0f;

// The scene's generated level, each world given a pile of boxes resting on
// its ground, every world stepping.
struct Level {
  Level() : world(new ecs::World()), scene(new Scene()) {
    scene->init(world.get());
    for (const EntityHandle& dynamics : scene->worlds) {
      PhysicalWorld* physical = dynamics.get()->getComponent<PhysicalWorld>();
      physical->stepping = 1;
      for (int i = 0; i < 40; ++i) {
        EntityHandle box = world->entities->createEntity();
        b2BodyDef definition;
        definition.type = b2_dynamicBody;
        definition.position.Set(static_cast<float>(i % 20) * 1.5f + 2.0f, 3.0f + static_cast<float>(i / 20) * 1.2f);
        definition.userData.pointer = userDataOf(box);
        b2Body* body = physical->world->CreateBody(&definition);
        b2PolygonShape shape;
        shape.SetAsBox(0.5f, 0.5f);
        body->CreateFixture(&shape, 1.0f);
        box.get()->addComponent<RigidBody>(body);
        box.get()->addComponent<Position>(0.0f, 0.0f);
      }
    }
    stepper->setScene(world.get(), scene);
  }
  ~Level() {
    stepper.reset();
    world->releaseManagers();
    scene.reset();  // deletes the retired worlds
  }
  Level(const Level&) = delete;
  Level& operator=(const Level&) = delete;

  util::smartPtr<ecs::World> world;
  util::smartPtr<Scene> scene;
  util::smartPtr<DynamicsStepper> stepper{new DynamicsStepper()};
};

void BM_DynamicsStepper(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Level level;
    state.ResumeTiming();
    for (int frame = 0; frame < kFrames; ++frame) level.stepper->runUpdate(level.world.get(), kFrame);
  }
}
BENCHMARK(BM_DynamicsStepper)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_BareWorldSteps(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Level level;
    std::vector<b2World*> worlds;
    for (const EntityHandle& dynamics : level.scene->worlds) {
      worlds.push_back(dynamics.get()->getComponent<PhysicalWorld>()->world);
    }
    DynamicsStepper counter;  // the same sub-step counts
    state.ResumeTiming();
    for (int frame = 0; frame < kFrames; ++frame) {
      for (b2World* physics : worlds) {
        const int32_t steps = counter.takeSteps(kFrame);
        for (int32_t k = 0; k < steps; ++k) physics->Step(static_cast<float>(currentPhysicsTimeStep()), 8, 4);
      }
    }
  }
}
BENCHMARK(BM_BareWorldSteps)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
