// Balloons and mines: their trees in the pickups' AnimState, ticked by hand
// as the animation system does.
#include "minigame/factory/object_behaviours.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../factory_support.h"
#include "kernel/random.h"
#include "minigame/components/ai_components.h"
#include "minigame/components/object_components.h"
#include "minigame/events/minigame_events.h"
#include "minigame/framework/behave/actions.h"
#include "minigame/framework/util/binder.h"

using namespace zqv;

namespace object_behaviours_test {

struct Objects {
  Objects() = default;
  Objects(const Objects&) = delete;
  Objects& operator=(const Objects&) = delete;

  EntityHandle balloon(float amplitude, float y = 5.0f) {
    EntityHandle out;
    level.factory.createSpecial(out, level.scene->worlds[0], level.scene->grounds[0], VECTOR2{10.0f, y}, 1.0f, 1.0f,
                                false, false);
    BalloonState::attach(level.scene.get(), out, amplitude);
    return out;
  }
  static AnimState* host(const EntityHandle& entity) { return entity.get()->getComponent<AnimState>(); }
  static float y(const EntityHandle& entity) { return factory_support::Level::body(entity)->GetPosition().y; }
  static void collect(const EntityHandle& entity) { entity.get()->getComponent<Collectable>()->collected = 1; }
  // One animation-system frame of dt.
  static void frame(const EntityHandle& entity, double dt = 1.0 / 60.0) { host(entity)->update(dt); }

  factory_support::Level level;
};

TEST(Balloon, StoringAgainReplacesTheTreeAndNullRemovesOnlyThatName) {
  Objects objects;
  EntityHandle balloon = objects.balloon(0.0f);
  AnimState* host = Objects::host(balloon);
  host->setBehavior("other", new behave::Loop(new behave::TimedCommand(10.0), -1));
  const behave::Behavior* first = host->trees.at("balloon");
  BalloonState::attach(objects.level.scene.get(), balloon, 2.0f);
  EXPECT_NE(host->trees.at("balloon"), first);
  EXPECT_EQ(host->trees.size(), 2u);
  for (int i = 0; i < 75; ++i) Objects::frame(balloon, 1.0 / 60.0);
  EXPECT_NEAR(Objects::y(balloon), 5.0f + 2.0f, 1e-3) << "the second tree bobs, a quarter period in";
  host->setBehavior("balloon", nullptr);
  EXPECT_EQ(host->trees.count("balloon"), 0u);
  EXPECT_EQ(host->trees.count("other"), 1u);
}

TEST(Balloon, BobsWithAPeriodOfFiveSecondsAndAmplitudeZeroStaysPut) {
  Objects objects;
  EntityHandle bobbing = objects.balloon(2.0f);
  EntityHandle still = objects.balloon(0.0f, 7.0f);
  for (int i = 0; i < 25; ++i) {
    Objects::frame(bobbing, 0.05);
    Objects::frame(still, 0.05);
    EXPECT_EQ(Objects::y(still), 7.0f);
  }
  EXPECT_NEAR(Objects::y(bobbing), 7.0f, 1e-4) << "1.25 s: the crest";
  for (int i = 0; i < 75; ++i) Objects::frame(bobbing, 0.05);
  EXPECT_NEAR(Objects::y(bobbing), 5.0f, 1e-4) << "5 s: back at baseY";
  EXPECT_EQ(factory_support::Level::body(bobbing)->GetAngle(), 0.0f);
}

TEST(Balloon, CollectedItRisesThenIsDestroyedAfterItsDelay) {
  Objects objects;
  EntityHandle balloon = objects.balloon(0.0f);
  Objects::collect(balloon);
  Objects::frame(balloon, 0.1);
  EXPECT_NEAR(Objects::y(balloon), 5.5f, 1e-5) << "5 units a second";
  int frames = 1;
  while (balloon.get() != nullptr && frames < 100) {
    Objects::frame(balloon, 0.1);
    ++frames;
  }
  EXPECT_EQ(balloon.get(), nullptr);
  EXPECT_GE(frames, 12);
  EXPECT_LE(frames, 13);
}

TEST(Balloon, CollectedWhilePausedDoesNotRiseButIsStillDestroyed) {
  Objects objects;
  EntityHandle balloon = objects.balloon(1.0f);
  for (int i = 0; i < 10; ++i) Objects::frame(balloon);
  const float y = Objects::y(balloon);
  objects.level.scene->levelFlow().paused = true;
  Objects::collect(balloon);
  int frames = 0;
  while (balloon.get() != nullptr && frames < 200) {
    if (frames > 0) {
      EXPECT_EQ(Objects::y(balloon), y);
    }
    Objects::frame(balloon);
    ++frames;
  }
  EXPECT_EQ(balloon.get(), nullptr) << "the delay counts the stepper's frames, paused or not";
  EXPECT_GE(frames, 71);
  EXPECT_LE(frames, 73);
}

struct Counter {
  void bump() { ++count; }
  int count = 0;
};

TEST(AnimationHost, TreesFinishIndependentlyAndTheCompletionRunsOnce) {
  Objects objects;
  EntityHandle balloon = objects.balloon(0.0f);
  AnimState* host = Objects::host(balloon);
  host->setBehavior("balloon", new behave::TimedCommand(2.5 / 60.0));
  host->setBehavior("second", new behave::TimedCommand(4.5 / 60.0));
  Counter counter;
  util::Functor<void()> command;
  util::bindFirst(&Counter::bump, &counter, command);
  host->onFinished = command.impl;
  command.impl = nullptr;
  for (int i = 0; i < 3; ++i) Objects::frame(balloon);
  EXPECT_EQ(host->trees.size(), 1u);
  EXPECT_EQ(counter.count, 0);
  for (int i = 0; i < 4; ++i) Objects::frame(balloon);
  EXPECT_TRUE(host->trees.empty());
  EXPECT_EQ(counter.count, 1);
}

// Mines on ground 0 and a dynamic box as the player's car.
struct Minefield : Objects {
  Minefield() {
    b2World* physics = level.physics(0);
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(3.0f, 2.0f);
    def.gravityScale = 0.0f;
    b2Body* body = physics->CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(1.0f, 0.5f);
    // Heavy enough that the push stays below the solver's per-step limits.
    body->CreateFixture(&box, 1000.0f);
    car = level.world->entities->createEntity();
    car.get()->addComponent<RigidBody>(body);
    level.scene->player = car;
    EventMineDetonated::Handler handler;
    util::bindFirst(&Minefield::onDetonated, this, handler);
    connection = level.scene->connect<EventMineDetonated>(handler);
  }
  EntityHandle mine() {
    EntityHandle out;
    level.factory.createMinePickup(out, level.scene->worlds[0], level.scene->grounds[0], VECTOR2{3.0f, 0.0f}, 1.0f,
                                   1.0f, 0.0f);
    return out;
  }
  b2Body* carBody() const { return factory_support::Level::body(car); }
  void onDetonated(ecs::Entity* mine) {
    detonated.push_back(mine);
    if (car.get() != nullptr) awakeAtEvent.push_back(carBody()->IsAwake());
  }

  EntityHandle car;
  util::smartPtr<util::Connection> connection;
  std::vector<ecs::Entity*> detonated;
  std::vector<bool> awakeAtEvent;
};

TEST(Mine, TheCreatorArmsItAndItDetonatesOnceHoweverLongTheCarStaysOnIt) {
  Minefield field;
  EntityHandle mine = field.mine();
  ASSERT_EQ(Objects::host(mine)->trees.count("mine"), 1u);
  for (int i = 0; i < 5; ++i) Objects::frame(mine);
  EXPECT_TRUE(field.detonated.empty());
  Objects::collect(mine);
  for (int i = 0; i < 50; ++i) Objects::frame(mine);
  ASSERT_EQ(field.detonated.size(), 1u);
  EXPECT_EQ(field.detonated[0], mine.get());
  EXPECT_TRUE(Objects::host(mine)->trees.empty());
  EXPECT_NE(mine.get(), nullptr) << "the mine arms no completion";
}

TEST(Mine, ASleepingCarIsWokenAndPushedInTheSameStepAfterTheListeners) {
  Minefield field;
  EntityHandle mine = field.mine();
  field.carBody()->SetAwake(false);
  Objects::collect(mine);
  Objects::frame(mine);
  ASSERT_EQ(field.awakeAtEvent.size(), 1u);
  EXPECT_FALSE(field.awakeAtEvent[0]) << "the listener runs before the force";
  EXPECT_TRUE(field.carBody()->IsAwake());
  field.level.physics(0)->Step(1.0f / 60.0f, 8, 4);
  const float mass = field.carBody()->GetMass();
  EXPECT_NEAR(field.carBody()->GetLinearVelocity().y, 400000.0f / mass / 60.0f, 1e-3f);
}

TEST(Mine, ThePushPointLiesBetween015LeftAnd005RightOfTheCar) {
  float least = 1;
  float most = -1;
  for (uint32_t seed = 0; seed < 300; ++seed) {
    Minefield field;
    EntityHandle mine = field.mine();
    SetRandomSeed(seed * 7919u);
    Objects::collect(mine);
    Objects::frame(mine);
    b2Body* body = field.carBody();
    field.level.physics(0)->Step(1.0f / 60.0f, 8, 4);
    // torque = offset x 400000 about the box's centre, which is its origin.
    const float offset = body->GetAngularVelocity() * body->GetInertia() * 60.0f / 400000.0f;
    least = std::min(least, offset);
    most = std::max(most, offset);
  }
  EXPECT_GE(least, -0.15f - 1e-3f);
  EXPECT_LE(most, 0.05f + 1e-3f);
  EXPECT_LT(least, -0.12f);
  EXPECT_GT(most, 0.02f);
}

TEST(Mine, ADeadCarGetsNoPushButTheDetonationStillCounts) {
  Minefield field;
  EntityHandle mine = field.mine();
  field.car.get()->destroy();
  Objects::collect(mine);
  Objects::frame(mine);
  EXPECT_EQ(field.detonated.size(), 1u);
  EXPECT_TRUE(Objects::host(mine)->trees.empty());
}

}  // namespace object_behaviours_test
