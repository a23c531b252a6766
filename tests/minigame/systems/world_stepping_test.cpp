#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../factory_support.h"
#include "../minigame_scope.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/factory/entity_factory.h"
#include "minigame/framework/behave/actions.h"
#include "minigame/framework/ecs/entity_manager.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/state/scene.h"
#include "minigame/systems/minigame_systems.h"

using namespace zqv;

namespace {

constexpr float kFloatSixtieth = 1.0f / 60.0f;  // the clock's frame time, a float

// Physical worlds of a scene, each with a body moving at 1 unit/s along x,
// so the sub-steps a world made are its body's x times 700.
struct Stepping {
  explicit Stepping(int worldCount) : world(new ecs::World()), scene(new Scene()), factory(scene.get(), world.get()) {
    scene->world = world.get();
    for (int i = 0; i < worldCount; ++i) {
      EntityHandle dynamics;
      factory.createPhysicalWorld(dynamics);
      scene->worlds.push_back(dynamics);
      movers.push_back(makeBody(i, b2_dynamicBody, 0, 100 + 10.0f * static_cast<float>(i)));
      movers.back().get()->addComponent<Position>(0.0f, 0.0f);
      bodyOf(movers.back())->SetLinearVelocity(b2Vec2(1, 0));
    }
    stepper->setScene(world.get(), scene);
  }
  ~Stepping() {
    stepper.reset();
    world->releaseManagers();
    scene.reset();
  }
  Stepping(const Stepping&) = delete;
  Stepping& operator=(const Stepping&) = delete;

  PhysicalWorld* physical(int i) const {
    return scene->worlds[static_cast<size_t>(i)].get()->getComponent<PhysicalWorld>();
  }
  static b2Body* bodyOf(const EntityHandle& e) { return e.get()->getComponent<RigidBody>()->bodies[0]; }
  // A 1 x 1 box of its own entity in world i.
  EntityHandle makeBody(int i, b2BodyType type, float x, float y) {
    EntityHandle e = world->entities->createEntity();
    b2BodyDef definition;
    definition.type = type;
    definition.position.Set(x, y);
    definition.userData.pointer = userDataOf(e);
    b2Body* body = physical(i)->world->CreateBody(&definition);
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    body->CreateFixture(&box, 1.0f);
    e.get()->addComponent<RigidBody>(body);
    return e;
  }
  int stepsMade(int i) const {
    return static_cast<int>(std::lround(bodyOf(movers[static_cast<size_t>(i)])->GetPosition().x * 700.0));
  }

  util::smartPtr<ecs::World> world;
  util::smartPtr<Scene> scene;
  EntityFactory factory;
  util::smartPtr<DynamicsStepper> stepper{new DynamicsStepper()};
  std::vector<EntityHandle> movers;
};

std::vector<int> stepCounts(double dt, int frames) {
  DynamicsStepper stepper;
  std::vector<int> counts;
  for (int i = 0; i < frames; ++i) counts.push_back(stepper.takeSteps(dt));
  return counts;
}

}  // namespace

TEST(DynamicsStepper, SubStepsCarryTheirFraction) {
  EXPECT_EQ(stepCounts(kFloatSixtieth, 3), (std::vector<int>{11, 12, 12}));
  EXPECT_EQ(stepCounts(1.0 / 60.0, 3), (std::vector<int>{11, 12, 11})) << "the third carry comes to 1, not past it";
  EXPECT_EQ(stepCounts(0.5 / 700.0, 3), (std::vector<int>{0, 0, 1})) << "a carry of exactly 1 does not step";
  for (int count : stepCounts(1.0 / 15.0, 6)) EXPECT_TRUE(count == 46 || count == 47) << count;
  EXPECT_EQ(stepCounts(200.0 / 700.0, 1), (std::vector<int>{0})) << "200 sub-steps make none";
  DynamicsStepper stepper;
  stepper.takeSteps(kFloatSixtieth);
  const double fraction = stepper.stepFraction;
  EXPECT_EQ(stepper.takeSteps(0), 0);
  EXPECT_EQ(stepper.stepFraction, fraction);
}

TEST(DynamicsStepper, WorldsStepInRealBox2DAndShareOneFraction) {
  Stepping one(1);
  int total = 0;
  for (int frame = 0; frame < 3; ++frame) one.stepper->runUpdate(one.world.get(), kFloatSixtieth);
  total = one.stepsMade(0);
  EXPECT_EQ(total, 35);
  EXPECT_DOUBLE_EQ(one.physical(0)->lastStep, 1.0 / 700.0);
  EXPECT_NEAR(one.movers[0].get()->getComponent<Position>()->x, 35.0f / 700.0f, 1e-5f) << "the pose is copied";

  Stepping three(3);
  three.stepper->runUpdate(three.world.get(), kFloatSixtieth);
  EXPECT_EQ(three.stepsMade(0), 11);
  EXPECT_EQ(three.stepsMade(1), 12);
  EXPECT_EQ(three.stepsMade(2), 12);
}

TEST(DynamicsStepper, TouchingPairsAreListedOnceInIdOrderAlsoWhileStandingStill) {
  Stepping s(1);
  s.physical(0)->stepping = 0;
  // A ground box touched by two boxes resting on it; the second is a piece of
  // a compound object owned by an entity of its own.
  const EntityHandle owner = s.world->entities->createEntity();
  const EntityHandle ground = s.makeBody(0, b2_staticBody, 0, 0);
  const EntityHandle first = s.makeBody(0, b2_dynamicBody, -0.6f, 0.99f);
  const EntityHandle piece = s.makeBody(0, b2_dynamicBody, 0.6f, 0.99f);
  piece.get()->addComponent<Obstackle>(uint8_t{0})->owner = owner;
  // Contacts are found by one step and touch from the next; the stepper
  // itself leaves the world alone.
  for (int k = 0; k < 2; ++k) s.physical(0)->world->Step(1.0f / 700.0f, 8, 4);
  const float before = Stepping::bodyOf(first)->GetPosition().y;
  s.stepper->runUpdate(s.world.get(), kFloatSixtieth);
  EXPECT_EQ(Stepping::bodyOf(first)->GetPosition().y, before) << "standing still";
  std::vector<std::pair<int32_t, int32_t>> ids;
  for (const auto& pair : s.physical(0)->contacts) ids.emplace_back(pair.first.get()->id, pair.second.get()->id);
  const int32_t o = owner.get()->id;
  const int32_t g = ground.get()->id;
  const int32_t f = first.get()->id;
  const int32_t p = piece.get()->id;
  std::vector<std::pair<int32_t, int32_t>> expected{{g, f}, {g, p}, {o, g}};
  for (auto& pair : expected) {
    if (pair.second < pair.first) std::swap(pair.first, pair.second);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ids, expected);

  // The same pair appended twice (as the listener and the walk may) stays once.
  s.physical(0)->contacts.push_back({ground, first});
  s.stepper->runUpdate(s.world.get(), 0);
  EXPECT_EQ(s.physical(0)->contacts.size(), 3u);
}

TEST(DynamicsStepper, DeadHandlesSortFirst) {
  Stepping s(1);
  const EntityHandle a = s.world->entities->createEntity();
  const EntityHandle b = s.world->entities->createEntity();
  const util::HandlePair<ecs::Entity> dead{EntityHandle(), b};
  const util::HandlePair<ecs::Entity> live{a, b};
  EXPECT_TRUE(touchingPairLess(dead, live));
  EXPECT_FALSE(touchingPairLess(live, dead));
  EXPECT_TRUE(touchingPairLess({a, EntityHandle()}, live));
}

TEST(DynamicsStepper, TheFlyingMinigameTakesTheLongerSubStep) {
  Stepping one(1);
  {
    factory_support::ModeScope flying("minigame_FlyRacer");
    const testsupport::MinigameScope current(one.scene.get(), &flying.menu);
    one.stepper->runUpdate(one.world.get(), 1.0 / 60.0);
    EXPECT_DOUBLE_EQ(one.physical(0)->lastStep, 1.0 / 400.0);
  }
  one.stepper->runUpdate(one.world.get(), 1.0 / 60.0);
  EXPECT_DOUBLE_EQ(one.physical(0)->lastStep, 1.0 / 700.0) << "no minigame: the default step";
}
