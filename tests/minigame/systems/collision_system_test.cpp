#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../factory_support.h"
#include "minigame/components/ai_components.h"
#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/events/minigame_events.h"
#include "minigame/factory/entity_factory.h"
#include "minigame/factory/touching_pairs.h"
#include "minigame/framework/behave/actions.h"
#include "minigame/framework/ecs/entity_manager.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/framework/util/binder.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/scene.h"
#include "minigame/systems/minigame_systems.h"

using namespace zqv;

namespace {

// The collision system with its pick-up sounds written down.
class RecordingCollision : public CollisionSystem {
 public:
  std::vector<std::string> played;

 protected:
  void playSound(const std::string& name) override { played.push_back(name); }
};

void countTurnCall(int* calls) { ++*calls; }
void countExtraPickup(int* calls, ecs::Entity*) { ++*calls; }

// A scene with its five physical worlds and nothing else; contacts are put
// into world 0's pair list by hand unless a test steps the world.
struct CollisionPasses : testing::Test {
  CollisionPasses() : world(new ecs::World()), scene(new Scene()), factory(scene.get(), world.get()) {
    scene->world = world.get();
    for (int i = 0; i < 5; ++i) {
      EntityHandle dynamics;
      factory.createPhysicalWorld(dynamics);
      scene->worlds.push_back(dynamics);
    }
    system->setScene(world.get(), scene);
    scene->run.running = true;
    scene->ruleValues().fuelPickup = 1.5;
  }
  ~CollisionPasses() override {
    system.reset();
    world->releaseManagers();
    scene.reset();
  }

  PhysicalWorld* physical(int i) const {
    return scene->worlds[static_cast<size_t>(i)].get()->getComponent<PhysicalWorld>();
  }
  EntityHandle entity() { return world->entities->createEntity(); }
  // A car as the collision system knows one: wheels, run state, a tank.
  EntityHandle car(double fuel = 10) {
    EntityHandle e = entity();
    e.get()->addComponent<DualWheels>();
    e.get()->addComponent<CarInfo>();
    Fuel* tank = e.get()->addComponent<Fuel>();
    tank->amount = fuel;
    return e;
  }
  EntityHandle pickup(uint8_t removeWhenCollected, float fade, const char* sound) {
    EntityHandle e = entity();
    Collectable* collectable = e.get()->addComponent<Collectable>(removeWhenCollected);
    collectable->fade = fade;
    if (sound != nullptr) e.get()->addComponent<Sound>(sound);
    return e;
  }
  void touch(const EntityHandle& a, const EntityHandle& b) { physical(0)->contacts.push_back(orderedPair(a, b)); }
  void frame(double dt = 0.1) { system->runUpdate(world.get(), dt); }

  util::smartPtr<ecs::World> world;
  util::smartPtr<Scene> scene;
  EntityFactory factory;
  util::smartPtr<RecordingCollision> system{new RecordingCollision()};
};

TEST_F(CollisionPasses, APausedSceneChangesNothing) {
  const EntityHandle a = car();
  const EntityHandle star = pickup(1, 0, "star");
  star.get()->addComponent<Bonus>(1, 0, 0.0);
  CollisionCache* cache = a.get()->addComponent<CollisionCache>();
  cache->partners.emplace_back(star);
  touch(a, star);
  scene->levelFlow().paused = true;
  frame();
  EXPECT_EQ(cache->partners.size(), 1u);  // not even moved to the previous list
  EXPECT_TRUE(cache->previousPartners.empty());
  ASSERT_NE(star.get(), nullptr);
  EXPECT_EQ(star.get()->getComponent<Collectable>()->collected, 0);
  EXPECT_EQ(a.get()->getComponent<CarInfo>()->stars, 0);
  EXPECT_TRUE(system->played.empty());
}

TEST_F(CollisionPasses, EntitiesOfOneTrackIgnoreEachOther) {
  struct Case {
    int32_t carTrack;
    int32_t pickupTrack;
    bool handled;
  };
  for (const Case& c : {Case{7, 7, false}, Case{-1, -1, true}, Case{7, 8, true}}) {
    SCOPED_TRACE(testing::Message() << c.carTrack << " / " << c.pickupTrack);
    const EntityHandle a = car();
    a.get()->addComponent<extraTrackInfo>(0, 2)->extra = c.carTrack;
    CollisionCache* cache = a.get()->addComponent<CollisionCache>();
    const EntityHandle coin = pickup(0, 0, "coin");
    coin.get()->addComponent<extraTrackInfo>(1, 0)->extra = c.pickupTrack;
    coin.get()->addComponent<Bonus>(0, 1, 0.0);
    physical(0)->contacts.clear();
    touch(a, coin);
    frame();
    EXPECT_EQ(cache->partners.size(), c.handled ? 1u : 0u);
    EXPECT_EQ(a.get()->getComponent<CarInfo>()->coins, c.handled ? 1 : 0);
    EXPECT_EQ(coin.get()->getComponent<Collectable>()->collected, c.handled ? 1 : 0);
  }
}

TEST_F(CollisionPasses, BeforeTheStartContactListsStayEmptyButPickupsAreTaken) {
  const EntityHandle a = car();
  const EntityHandle rock = entity();
  extraCollider* carSide = a.get()->addComponent<extraCollider>();
  extraCollider* rockSide = rock.get()->addComponent<extraCollider>();
  const EntityHandle chest = pickup(1, 1.0f, "star");
  chest.get()->addComponent<extraCollectable>();
  int raised = 0;
  util::Functor<void(ecs::Entity*)> onExtra;
  util::bindFirst(&countExtraPickup, &raised, onExtra);
  const auto link = scene->connect<EventExtraCollectable>(onExtra);
  touch(a, rock);
  touch(a, chest);

  scene->run.running = false;
  frame();
  EXPECT_EQ(carSide->touched, 0);
  EXPECT_TRUE(carSide->partners.empty());
  EXPECT_TRUE(rockSide->hitters.empty());
  EXPECT_EQ(chest.get()->getComponent<Collectable>()->collected, 1);
  EXPECT_EQ(chest.get()->collector, a.get());
  EXPECT_EQ(raised, 1);

  // A pause countdown counts as started; a partner already touched last
  // frame is no new hitter.
  scene->levelFlow().pauseCountdown = 1;
  frame();
  EXPECT_EQ(carSide->touched, 1);
  ASSERT_EQ(carSide->partners.size(), 1u);
  EXPECT_EQ(carSide->partners[0].get(), rock.get());
  ASSERT_EQ(rockSide->hitters.size(), 1u);
  EXPECT_EQ(rockSide->hitters[0].get(), a.get());
  frame();
  EXPECT_TRUE(rockSide->hitters.empty());
  EXPECT_EQ(rockSide->previousPartners.size(), 1u);
  EXPECT_EQ(raised, 1);  // disarmed at the first contact
}

TEST_F(CollisionPasses, ATakenPickupGoesWhenItsLifetimeRunsOutFiveSubtractionsAFrame) {
  const EntityHandle a = car();
  const EntityHandle now = pickup(1, 0, nullptr);
  const EntityHandle later = pickup(1, 2.0f, nullptr);
  touch(a, now);
  touch(a, later);
  frame(0.125);  // five passes take 0.625 a frame
  EXPECT_EQ(now.get(), nullptr);
  ASSERT_NE(later.get(), nullptr);
  EXPECT_FLOAT_EQ(later.get()->getComponent<Collectable>()->fade, 1.375f);
  physical(0)->contacts.clear();
  frame(0.125);
  frame(0.125);
  ASSERT_NE(later.get(), nullptr);  // 0.125 left
  frame(0.125);
  EXPECT_EQ(later.get(), nullptr);
}

TEST_F(CollisionPasses, FuelFlowsAtTheRefillRateAndItsCanIsHeardOnlyBelowAFullTank) {
  struct Case {
    double carFuel;
    double added;  // per frame, three frames
    int sounds;
  };
  // Rate 1.5 x tank factor 2 = 3 a second: 0.3 a frame at dt 0.1.
  for (const Case& c : {Case{10, 0, 0}, Case{5, 0.3, 3}, Case{9.79, 0.07, 0}}) {
    SCOPED_TRACE(c.carFuel);
    system->played.clear();
    physical(0)->contacts.clear();
    const EntityHandle a = car(c.carFuel);
    a.get()->getComponent<CarInfo>()->tuning.tank = 2;
    const EntityHandle can = pickup(0, 0, "fuel");
    can.get()->addComponent<Fuel>();
    can.get()->getComponent<Fuel>()->amount = 5;
    touch(a, can);
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_NEAR(a.get()->getComponent<Fuel>()->amount, c.carFuel + 3 * c.added, 1e-9);
    EXPECT_NEAR(can.get()->getComponent<Fuel>()->amount, 5 - 3 * c.added, 1e-9);
    EXPECT_EQ(static_cast<int>(system->played.size()), c.sounds);
  }
}

TEST_F(CollisionPasses, NitroRefillsOnEveryFrameOfContactAlsoOnceTaken) {
  const EntityHandle a = car();
  Nitro* nitro = a.get()->addComponent<Nitro>();
  nitro->amount = 0;
  nitro->pickupFactor = 0.5;
  const EntityHandle station = pickup(0, 0, nullptr);
  station.get()->addComponent<Nitro>()->amount = 2;
  touch(a, station);
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_DOUBLE_EQ(nitro->amount, 3.0);
  EXPECT_DOUBLE_EQ(station.get()->getComponent<Nitro>()->amount, 2.0);
  frame();
  frame();
  EXPECT_DOUBLE_EQ(nitro->amount, 5.0);  // the capacity
}

TEST_F(CollisionPasses, ATimeBonusAboveTheLevelClockTakesOnlyTheElapsedPartFromTheTotal) {
  const EntityHandle a = car();
  scene->player = a;
  scene->run.raceTime = 5;
  scene->run.bonusTime = 20;
  const EntityHandle watch = pickup(1, 1.0f, "time");
  watch.get()->addComponent<Bonus>(1, 2, 8.0);
  touch(a, watch);
  frame();
  EXPECT_DOUBLE_EQ(scene->run.raceTime, 0.0);
  EXPECT_DOUBLE_EQ(scene->run.bonusTime, 15.0);
  const CarInfo* info = a.get()->getComponent<CarInfo>();
  EXPECT_EQ(info->stars, 1);
  EXPECT_EQ(info->coins, 2);
  frame();  // taken: no second bonus, no second sound
  EXPECT_EQ(info->stars, 1);
  EXPECT_EQ(system->played, std::vector<std::string>{"time"});
}

TEST_F(CollisionPasses, AFullTurnInTheAirCallsOnceAndRockingNever) {
  // Angular velocity over 25 frames of dt 0.1 (0.5 of turn a frame in the
  // five passes): the calls of onFullTurn.
  struct Case {
    float spin;
    bool rocking;
    int calls;
  };
  for (const Case& c : {Case{1, false, 1}, Case{-1, false, 1}, Case{1, true, 0}}) {
    SCOPED_TRACE(testing::Message() << c.spin << (c.rocking ? " rocking" : ""));
    const EntityHandle ground = entity();
    const EntityHandle body = entity();
    b2BodyDef definition;
    definition.type = b2_dynamicBody;
    b2Body* b = physical(0)->world->CreateBody(&definition);
    body.get()->addComponent<RigidBody>(b);
    CollisionState* state = body.get()->addComponent<CollisionState>(ground);
    int calls = 0;
    util::Functor<void()> onTurn;
    util::bindFirst(&countTurnCall, &calls, onTurn);
    state->onFullTurn = onTurn.impl;
    onTurn.impl = nullptr;
    for (int i = 0; i < 25; ++i) {
      const bool back = c.rocking && (i / 10) % 2 == 1;
      b->SetAngularVelocity(back ? -c.spin : c.spin);
      frame();
    }
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(state->touching, 0);
    EXPECT_NEAR(state->airTime, 25 * 5 * 0.1, 1e-9);
    touch(body, ground);  // landing clears the air bookkeeping
    frame();
    EXPECT_EQ(state->touching, 1);
    EXPECT_DOUBLE_EQ(state->airTime, 0.0);
    EXPECT_DOUBLE_EQ(state->rotation, 0.0);
    EXPECT_NEAR(state->contactTime, 0.5, 1e-9);
    physical(0)->contacts.clear();
    body.get()->destroy();
  }
}

TEST_F(CollisionPasses, AWheelTimerRunsTwicePerPassFivePassesAFrame) {
  const EntityHandle a = car();
  WheelSet& front = a.get()->getComponent<DualWheels>()->sets[0];
  front.contacts[0] = 1;
  frame(0.1);
  EXPECT_NEAR(front.contactTimes[0], 1.0, 1e-9);
  EXPECT_DOUBLE_EQ(front.airTimes[0], 0.0);
  EXPECT_NEAR(front.airTimes[1], 1.0, 1e-9);
  EXPECT_DOUBLE_EQ(front.contactTimes[1], 0.0);
}

TEST_F(CollisionPasses, TheExitFinishesThePlayerAndGatesAnOpponent) {
  const int32_t savedGate = modeSettings().tankVehicle;
  for (const int32_t gate : {0, 1}) {
    SCOPED_TRACE(gate);
    modeSettings().tankVehicle = gate;
    scene->run.exitReached = false;
    physical(0)->contacts.clear();
    const EntityHandle player = car();
    scene->player = player;
    const EntityHandle opponent = car();
    AIControl* control = opponent.get()->addComponent<AIControl>();
    const EntityHandle exit = pickup(0, 0, nullptr);
    exit.get()->addComponent<Exit>();
    touch(player, exit);
    touch(opponent, exit);
    frame();
    EXPECT_EQ(player.get()->getComponent<CarInfo>()->finished, 1);
    EXPECT_TRUE(scene->run.exitReached);
    EXPECT_EQ(opponent.get()->getComponent<CarInfo>()->finished, 1);
    EXPECT_EQ(control->atExit, gate == 0 ? 1 : 0);
    ASSERT_NE(exit.get(), nullptr);  // a marker stays
  }
  modeSettings().tankVehicle = savedGate;
}

// A hit whose Bonus takes the running player's condition to 0 or below
// ends the run as a hit: 1 for a pickup such as a mine, 2 for a projectile.
TEST_F(CollisionPasses, AHitThatUsesUpThePlayersConditionEndsTheRun) {
  struct Case {
    const char* what;
    float damage;
    bool projectile;
    bool player;
    bool running;
    int32_t reason;  // 0: the run goes on
  };
  const Case cases[] = {
      {"a mine", -1.1f, false, true, true, 1},
      {"a projectile", -1.1f, true, true, true, 2},
      {"a scratch", -0.1f, true, true, true, 0},
      {"a mine before the start", -1.1f, false, true, false, 0},
      {"a mine under an opponent", -1.1f, false, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scene->run.exitReached = scene->run.hitFinish = false;
    scene->run.finishReason = 0;
    scene->run.running = c.running;
    physical(0)->contacts.clear();
    const EntityHandle car = this->car();
    scene->player = c.player ? car : this->car();
    const EntityHandle hitter = pickup(1, 0, nullptr);
    hitter.get()->addComponent<Bonus>()->condition = c.damage;
    if (c.projectile) hitter.get()->addComponent<extraRocket>();
    touch(car, hitter);
    frame();
    EXPECT_EQ(scene->run.finishReason, c.reason);
    EXPECT_EQ(scene->run.hitFinish, c.reason != 0);
    EXPECT_EQ(scene->run.exitReached, c.reason != 0) << "the rules end a run at its exit flag";
  }
}

// The whole road: the stepper finds the car over a star in a stepped world
// and the collision system takes it.
TEST_F(CollisionPasses, ACarInASteppedWorldTakesTheStarItTouches) {
  util::smartPtr<DynamicsStepper> stepper(new DynamicsStepper());
  stepper->setScene(world.get(), scene);
  auto boxBody = [&](const EntityHandle& e, b2BodyType type, bool sensor) {
    b2BodyDef definition;
    definition.type = type;
    definition.gravityScale = 0;
    definition.userData.pointer = userDataOf(e);
    b2Body* body = physical(0)->world->CreateBody(&definition);
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.density = 1;
    fixture.isSensor = sensor;
    body->CreateFixture(&fixture);
    e.get()->addComponent<RigidBody>(body);
  };
  const EntityHandle a = car();
  scene->player = a;
  boxBody(a, b2_dynamicBody, false);
  const EntityHandle star = pickup(1, 0, "star");
  star.get()->addComponent<Bonus>(1, 0, 0.0);
  boxBody(star, b2_staticBody, true);
  for (int i = 0; i < 2 && star.get() != nullptr; ++i) {
    stepper->runUpdate(world.get(), 1.0 / 60.0);
    frame(1.0 / 60.0);
  }
  EXPECT_EQ(star.get(), nullptr);
  EXPECT_EQ(a.get()->getComponent<CarInfo>()->stars, 1);
  EXPECT_EQ(system->played, std::vector<std::string>{"star"});
}

}  // namespace
