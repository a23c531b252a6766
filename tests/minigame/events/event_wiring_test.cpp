// The minigame's signals and their wiring, proven with a test renderer and a
// test control system that make their connections in the game's order.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../ecs_support.h"
#include "minigame/events/connection_lists.h"
#include "minigame/events/minigame_events.h"
#include "minigame/framework/ecs/system.h"

namespace event_wiring_test {

using namespace zqv;
using ecs::Entity;
using ecs::World;
using util::bindFirst;
using util::Connection;
using util::smartPtr;

// The scene: a counted event set.
struct TestScene : util::refCounted<1>, util::EventSet {};

// Handlers of the control system's second base: their member pointers,
// taken as members of the control system, carry a this-adjustment.
struct DynamicsListener {
  virtual ~DynamicsListener() = default;
  void onDynamicsPreUpdate(World*, double dt) { log.push_back("pre " + std::to_string(dt)); }
  void onDynamicsPostUpdate(World*, double dt) { log.push_back("post " + std::to_string(dt)); }
  std::vector<std::string> log;
};

struct TestStepper : ecs::SystemBase {
  void update(World*, double) override { steps.push_back("step"); }
  std::vector<std::string>& steps;
  explicit TestStepper(std::vector<std::string>& log) : steps(log) {}
};

struct TestControl : ecs::SystemBase, DynamicsListener {
  void onPostSolve(Entity* world, b2Contact*, const b2ContactImpulse*) { solvedOn.push_back(world); }

  // The set-up's wiring: the post-solve handler once per physical world,
  // the two dynamics handlers once, all kept in the named registry.
  void connect(const std::vector<Entity*>& physicalWorlds, ecs::SystemBase& stepper) {
    for (Entity* world : physicalWorlds) {
      EventPostSolve::Handler onSolve;
      bindFirst(&TestControl::onPostSolve, this, onSolve);
      addNamedConnection(world->connect<EventPostSolve>(onSolve), "");
    }
    using Handler = void (TestControl::*)(World*, double);
    ecs::EventPreUpdate::Handler pre;
    bindFirst(static_cast<Handler>(&TestControl::onDynamicsPreUpdate), this, pre);
    addNamedConnection(stepper.connect<ecs::EventPreUpdate>(pre), "");
    ecs::EventPostUpdate::Handler post;
    bindFirst(static_cast<Handler>(&TestControl::onDynamicsPostUpdate), this, post);
    addNamedConnection(stepper.connect<ecs::EventPostUpdate>(post), "");
  }

  std::vector<Entity*> solvedOn;
};

// The world renderer's side of the wiring.
struct TestRenderer {
  template <class E, class Method>
  void subscribe(util::EventSet& set, Method method) {
    typename E::Handler handler;
    bindFirst(method, this, handler);
    subscriptionList.append(set.connect<E>(handler));
  }

  void beginLevelEvents(TestScene& scene, TestControl& control) {
    subscriptionList.releaseAll();
    subscribe<EventCarIgnite>(control, &TestRenderer::onCarIgnite);
    subscribe<EventLavaCreated>(scene, &TestRenderer::onLavaCreated);
    subscribe<EventMineDetonated>(scene, &TestRenderer::onEntity);
    subscribe<EventGroundChanged>(scene, &TestRenderer::onGroundChanged);
    subscribe<EventRocketCreated>(scene, &TestRenderer::onRocketCreated);
    subscribe<EventRocketGNDCreated>(scene, &TestRenderer::onRocketCreated);
    subscribe<EventStartSmokeing>(scene, &TestRenderer::onEntity);
    subscribe<EventStopSmokeing>(scene, &TestRenderer::onEntity);
    subscribe<EventStartMagnet>(scene, &TestRenderer::onEntity);
    subscribe<EventStopMagnet>(scene, &TestRenderer::onEntity);
    subscribe<EventRocketTick>(scene, &TestRenderer::onRocketTick);
    subscribe<EventExtraCollectable>(scene, &TestRenderer::onEntity);
  }
  void watchEntity(Entity* entity) {
    ecs::EventEntityDestroyed::Handler handler;
    bindFirst(&TestRenderer::onWatchedEntityDestroyed, this, handler);
    watchList.append(entity->connect<ecs::EventEntityDestroyed>(handler));
  }
  void resetLevel() { watchList.releaseAll(); }

  void onCarIgnite(Entity* car, float strength) {
    ignitions.push_back(car);
    lastStrength = strength;
  }
  void onLavaCreated(Entity* lava) { onRocketCreated(lava); }
  void onRocketCreated(Entity* entity) {
    subscribe<ecs::EventEntityDestroyed>(*entity, &TestRenderer::onWatchedEntityDestroyed);
  }
  void onEntity(Entity*) { ++entityEvents; }
  void onGroundChanged(Entity*, float, float) {}
  void onRocketTick() { ++rocketTicks; }
  void onWatchedEntityDestroyed(World*, Entity* entity) {
    // Still there: its manager answers its id with it.
    destroyed.push_back(entity->manager->getEntity(entity->id).get() == entity ? entity->id : -1);
  }

  std::vector<Entity*> ignitions;
  float lastStrength = 0;
  int entityEvents = 0;
  int rocketTicks = 0;
  std::vector<int32_t> destroyed;
  // The lists the game's renderer keeps in the minigame's state.
  ConnectionList subscriptionList;
  ConnectionList watchList;
};

struct Wiring : testing::Test, ecs_support::WorldFixture {
  ~Wiring() override {
    renderer.subscriptionList.releaseAll();
    renderer.watchList.releaseAll();
  }
  smartPtr<TestScene> scene{new TestScene()};
  TestRenderer renderer;
};

TEST(MinigameEvents, NamesAndTypeKeys) {
  EXPECT_STREQ(ecs::EventPreUpdate().getName(), "::zqv::ecs::EventPreUpdate");
  EXPECT_STREQ(ecs::EventPostUpdate().getName(), "::zqv::ecs::EventPostUpdate");
  EXPECT_STREQ(ecs::EventEntityDestroyed().getName(), "::zqv::ecs::EventEntityDestroyed");
  EXPECT_STREQ(EventPostSolve().getName(), "::zqv::EventPostSolve");
  const util::Event* games[] = {
      new EventCarIgnite(),     new EventExtraCollectable(), new EventGroundChanged(),    new EventLavaCreated(),
      new EventMineDetonated(), new EventRocketCreated(),    new EventRocketGNDCreated(), new EventRocketTick(),
      new EventStartMagnet(),   new EventStartSmokeing(),    new EventStopMagnet(),       new EventStopSmokeing(),
  };
  std::set<const void*> keys;
  for (const util::Event* event : games) {
    EXPECT_STREQ(event->getName(), "");
    keys.insert(event->getType());
  }
  keys.insert(EventPostSolve().getType());
  EXPECT_EQ(keys.size(), 13u);
  for (const util::Event* event : games) delete event;
  EXPECT_EQ(kCarIgniteStrength, 13333.333984375f);
}

TEST_F(Wiring, EmittingBeforeAnyoneConnectedDoesNothing) {
  scene->emit<EventRocketTick>();
  EXPECT_EQ(scene->findEvent(util::typeKeyOf<EventRocketTick>()), nullptr) << "no event object is made";
  EXPECT_EQ(renderer.rocketTicks, 0);
}

TEST_F(Wiring, EntityDestroyedReachesTheEntityBeforeTheWorld) {
  std::vector<std::string> log;
  ecs_support::Recorder onEntity(&log, "entity");
  ecs_support::Recorder onWorld(&log, "world");
  Entity* e = create();
  onWorld.listen(*world);
  onEntity.listen(*e);
  e->destroy();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], "entity destroyed " + std::to_string(0));
  EXPECT_EQ(log[1], "world destroyed " + std::to_string(0));
}

TEST_F(Wiring, LevelStartHoldsTwelveSubscriptionsPlusOnePerCreatedEntity) {
  smartPtr<TestControl> control(new TestControl());
  renderer.beginLevelEvents(*scene, *control);
  EXPECT_EQ(renderer.subscriptionList.size(), 12u);
  Entity* lava = create();
  Entity* rocket = create();
  scene->emit<EventLavaCreated>(lava);
  scene->emit<EventRocketCreated>(rocket);
  scene->emit<EventRocketGNDCreated>(create());
  scene->emit<EventMineDetonated>(lava);
  EXPECT_EQ(renderer.subscriptionList.size(), 15u);
  EXPECT_EQ(renderer.entityEvents, 1);
  scene->emit<EventRocketTick>();
  EXPECT_EQ(renderer.rocketTicks, 1);

  // A dead entity's connection stays in the list, inert.
  rocket->destroy();
  EXPECT_EQ(renderer.destroyed, (std::vector<int32_t>{1}));
  EXPECT_EQ(renderer.subscriptionList.size(), 15u);
  EXPECT_EQ(renderer.subscriptionList.entries[13]->event, nullptr);

  // The restart: exactly the twelve again, and the old ones are gone.
  renderer.beginLevelEvents(*scene, *control);
  EXPECT_EQ(renderer.subscriptionList.size(), 12u);
  lava->destroy();
  EXPECT_EQ(renderer.destroyed.size(), 1u) << "the lava's watch went with the restart";
  scene->emit<EventRocketTick>();
  EXPECT_EQ(renderer.rocketTicks, 2) << "one handler per event after the restart";
}

TEST_F(Wiring, WatchedEntityReportsItsOwnDestructionOnce) {
  Entity* watched = create();
  Entity* other = create();
  renderer.watchEntity(watched);
  other->destroy();
  EXPECT_TRUE(renderer.destroyed.empty()) << "another entity's destruction does not reach it";
  const int32_t id = watched->id;
  watched->destroy();
  EXPECT_EQ(renderer.destroyed, (std::vector<int32_t>{id})) << "once, while the entity still exists";
  ASSERT_EQ(renderer.watchList.size(), 1u);
  EXPECT_EQ(renderer.watchList.entries[0]->event, nullptr) << "inert after its set is gone";

  Entity* next = create();
  renderer.watchEntity(next);
  renderer.resetLevel();
  EXPECT_EQ(renderer.watchList.size(), 0u);
  next->destroy();
  EXPECT_EQ(renderer.destroyed.size(), 1u) << "the reset disconnected it";
}

TEST_F(Wiring, NewControlSystemReachesNoOldHandlerUntilTheNextLevelStart) {
  std::vector<std::string> steps;
  smartPtr<TestStepper> stepper(new TestStepper(steps));
  smartPtr<TestControl> control(new TestControl());
  Entity* physical = create();
  control->connect({physical}, *stepper);
  renderer.beginLevelEvents(*scene, *control);
  control->emit<EventCarIgnite>(physical, kCarIgniteStrength);
  EXPECT_EQ(renderer.ignitions.size(), 1u);
  EXPECT_EQ(renderer.lastStrength, kCarIgniteStrength);

  // A new set-up replaces the system; the old one takes its connections.
  control = new TestControl();
  control->connect({physical}, *stepper);
  control->emit<EventCarIgnite>(physical, 1.0f);
  EXPECT_EQ(renderer.ignitions.size(), 1u);
  stepper->runUpdate(world.get(), 0.5);
  EXPECT_EQ(control->log, (std::vector<std::string>{"pre 0.500000", "post 0.500000"}))
      << "the old system's handlers went with it";
  renderer.beginLevelEvents(*scene, *control);
  control->emit<EventCarIgnite>(physical, 1.0f);
  EXPECT_EQ(renderer.ignitions.size(), 2u);
}

TEST_F(Wiring, DynamicsHandlersRunOnceAroundEachStepWhateverTheWorldCount) {
  for (int worlds : {1, 2}) {
    SCOPED_TRACE(worlds);
    std::vector<std::string> steps;
    smartPtr<TestStepper> stepper(new TestStepper(steps));
    smartPtr<TestControl> control(new TestControl());
    std::vector<Entity*> physicalWorlds;
    for (int k = 0; k < worlds; ++k) physicalWorlds.push_back(create());
    control->connect(physicalWorlds, *stepper);
    EXPECT_EQ(control->namedLinks.size(), static_cast<size_t>(worlds + 2));
    stepper->runUpdate(world.get(), 0.25);
    stepper->runUpdate(world.get(), 0.125);
    EXPECT_EQ(control->log,
              (std::vector<std::string>{"pre 0.250000", "post 0.250000", "pre 0.125000", "post 0.125000"}));
    EXPECT_EQ(steps.size(), 2u);
    for (Entity* physical : physicalWorlds) physical->emit<EventPostSolve>(physical, nullptr, nullptr);
    EXPECT_EQ(control->solvedOn, physicalWorlds) << "the post-solve handler answers on every world";
  }
}

// --- Binders of the wiring ------------------------------------------------------

struct Listener {
  void none() { ++calls; }
  void one(Entity*) { ++calls; }
  void two(Entity*, float) { ++calls; }
  void three(Entity*, float, float) { ++calls; }
  void other(Entity*) { --calls; }
  int calls = 0;
};

struct GameRule {
  int kind;
};
GameRule* makeTimeRule(TestScene*) { return new GameRule{24}; }
GameRule* makeNormalRule(TestScene*) { return new GameRule{1}; }

TEST(WiringBinders, EqualExactlyWhenFunctionAdjustmentAndObjectAgree) {
  Listener a;
  Listener b;
  util::Functor<void(Entity*)> aOne;
  util::Functor<void(Entity*)> aOneAgain;
  util::Functor<void(Entity*)> bOne;
  util::Functor<void(Entity*)> aOther;
  bindFirst(&Listener::one, &a, aOne);
  bindFirst(&Listener::one, &a, aOneAgain);
  bindFirst(&Listener::one, &b, bOne);
  bindFirst(&Listener::other, &a, aOther);
  const util::Functor<void(Entity*)> clone = aOne;

  smartPtr<TestControl> control(new TestControl());
  smartPtr<TestControl> second(new TestControl());
  using Handler = void (TestControl::*)(World*, double);
  util::Functor<void(World*, double)> pre;
  util::Functor<void(World*, double)> preAgain;
  util::Functor<void(World*, double)> post;
  util::Functor<void(World*, double)> preSecond;
  bindFirst(static_cast<Handler>(&TestControl::onDynamicsPreUpdate), control.get(), pre);
  bindFirst(static_cast<Handler>(&TestControl::onDynamicsPreUpdate), control.get(), preAgain);
  bindFirst(static_cast<Handler>(&TestControl::onDynamicsPostUpdate), control.get(), post);
  bindFirst(static_cast<Handler>(&TestControl::onDynamicsPreUpdate), second.get(), preSecond);

  struct Row {
    const char* what;
    bool equal;
    bool expected;
  };
  const Row rows[] = {
      {"same member, same object", aOne.equals(aOneAgain), true},
      {"a clone", aOne.equals(clone), true},
      {"same member on two objects", aOne.equals(bOne), false},
      {"two members on one object", aOne.equals(aOther), false},
      {"second base: same member and object", pre.equals(preAgain), true},
      {"second base: clone", pre.equals(util::Functor<void(World*, double)>(pre)), true},
      {"second base: two members", pre.equals(post), false},
      {"second base: two objects", pre.equals(preSecond), false},
  };
  for (const Row& row : rows) EXPECT_EQ(row.equal, row.expected) << row.what;

  // The adjusted call lands on the second base of the right object.
  pre(nullptr, 2.0);
  EXPECT_EQ(control->log, (std::vector<std::string>{"pre 2.000000"}));
  EXPECT_TRUE(second->log.empty());

  // Member functions of none to three arguments.
  util::Functor<void()> f0;
  util::Functor<void(Entity*, float)> f2;
  util::Functor<void(Entity*, float, float)> f3;
  bindFirst(&Listener::none, &a, f0);
  bindFirst(&Listener::two, &a, f2);
  bindFirst(&Listener::three, &a, f3);
  f0();
  aOne(nullptr);
  f2(nullptr, 1.0f);
  f3(nullptr, 1.0f, 2.0f);
  aOther(nullptr);
  EXPECT_EQ(a.calls, 3);

  // The rule factories: equal when they wrap the same function.
  using Factory = util::Functor<GameRule*(TestScene*)>;
  using Handler24 = util::FunctorHandler<Factory, GameRule* (*)(TestScene*)>;
  const Factory timeRule(new Handler24(&makeTimeRule));
  const Factory timeCopy = timeRule;
  const Factory normal(new Handler24(&makeNormalRule));
  EXPECT_TRUE(timeRule.equals(timeCopy));
  EXPECT_FALSE(timeRule.equals(normal));
  GameRule* rule = timeCopy(nullptr);
  EXPECT_EQ(rule->kind, 24);
  delete rule;
}

}  // namespace event_wiring_test
