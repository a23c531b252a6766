#include <box2d/box2d.h>
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <string>
#include <typeinfo>
#include <vector>

#include "../ecs_support.h"
#include "minigame/car_ai/ai_state.h"
#include "minigame/car_ai/car_ai_states.h"
#include "minigame/components/ai_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/events/minigame_events.h"
#include "minigame/framework/behave/actions.h"
#include "minigame/framework/util/binder.h"

namespace car_ai_test {

using namespace zqv::ai3;
using zqv::dfsm::eventTag;
using zqv::dfsm::IState;
using zqv::dfsm::makeEvent;
using zqv::util::BlockAllocator;
using Log = std::vector<std::string>;

// A context that writes "<hook> <state> <event>" for every hook and posts
// scripted events: each step waits for the update of its state type, then
// posts on that state (or on its parent).
class ScriptedContext : public Context {
 public:
  struct Step {
    const void* stateType;
    const void* eventType;
    bool onParent;
  };
  template <class S, class E>
  void post(bool onParent = false) {
    script.push_back(Step{S::tag(), eventTag<E>(), onParent});
  }

  bool isPaused() const override { return paused; }
  void beforeStart(machine& m) override {
    log.push_back("before " + std::to_string(m.children.size()));
    m.isPlayerCar = true;
  }
  void afterStart(machine& m) override { log.push_back("after " + std::to_string(m.children.size())); }
  zqv::util::EventSet* ignitionTarget() override { return target; }

  void update(machine& s, Event& e) override { hook("update", s, e); }
  void update(StartingState& s, Event& e) override { hook("update", s, e); }
  void update(WaitingForLampStart& s, Event& e) override { hook("update", s, e); }
  void update(MoveingToStart& s, Event& e) override { hook("update", s, e); }
  void update(AtLampState& s, Event& e) override { hook("update", s, e); }
  void update(WaitingForGreen& s, Event& e) override { hook("update", s, e); }
  void update(Igniteing& s, Event& e) override { hook("update", s, e); }
  void update(RaceingState& s, Event& e) override { hook("update", s, e); }
  void update(DriveingState& s, Event& e) override { hook("update", s, e); }
  void update(Orientateing& s, Event& e) override { hook("update", s, e); }
  void update(NitroStarting& s, Event& e) override { hook("update", s, e); }
  void update(DriveingForward& s, Event& e) override { hook("update", s, e); }
  void update(DriveingBackward& s, Event& e) override { hook("update", s, e); }
  void update(IdleState& s, Event& e) override { hook("update", s, e); }
  void update(Nitroing& s, Event& e) override { hook("update", s, e); }
  void update(PushingState& s, Event& e) override { hook("update", s, e); }
  void update(AtExitState& s, Event& e) override { hook("update", s, e); }
  void enter(RaceingState& s, Event& e) override { hook("enter", s, e); }
  void enter(NitroStarting& s, Event& e) override { hook("enter", s, e); }
  void enter(DriveingForward& s, Event& e) override { hook("enter", s, e); }
  void enter(Nitroing& s, Event& e) override { hook("enter", s, e); }
  void enter(PushingState& s, Event& e) override { hook("enter", s, e); }
  void enter(AtExitState& s, Event& e) override { hook("enter", s, e); }
  void leave(Nitroing& s, Event& e) override { hook("leave", s, e); }

  bool paused = false;
  zqv::util::EventSet* target = nullptr;
  std::deque<Step> script;
  Log log;

 private:
  // "zqv::ai3::StartingState" without its namespace.
  template <class S>
  static std::string nameOf() {
    int status = 0;
    char* full = abi::__cxa_demangle(typeid(S).name(), nullptr, nullptr, &status);
    std::string name = full != nullptr ? full : typeid(S).name();
    std::free(full);
    return name.substr(name.rfind(':') + 1);
  }
  template <class S>
  void hook(const char* what, S& state, Event& event) {
    const std::string name = nameOf<S>();
    log.push_back(std::string(what) + " " + name +
                  (event.type == eventTag<zqv::dfsm::EventLifecycle>() ? " lifecycle" : ""));
    if (script.empty() || script.front().stateType != state.type) return;
    const Step step = script.front();
    script.pop_front();
    IState* on = step.onParent ? static_cast<IState*>(state.parent) : &state;
    on->post(Event(step.eventType, 0));
  }
};

// The type of the occupant of slot 0, down the tree.
std::vector<const void*> activeTypes(const machine* root) {
  std::vector<const void*> types;
  const IState* at = root;
  while (at != nullptr) {
    types.push_back(at->type);
    const auto* composite = dynamic_cast<const zqv::dfsm::IStateMachine*>(at);
    at = composite != nullptr && !composite->children.empty() ? composite->children[0] : nullptr;
  }
  return types;
}

// The occupant of slot 0 at the depth (0: the root).
IState* occupant(machine* root, int depth) {
  IState* at = root;
  for (int d = 0; d < depth && at != nullptr; ++d) {
    auto* composite = dynamic_cast<zqv::dfsm::IStateMachine*>(at);
    at = composite != nullptr && !composite->children.empty() ? composite->children[0] : nullptr;
  }
  return at;
}

template <class... S>
std::vector<const void*> chain() {
  return {machine::tag(), S::tag()...};
}

struct CarAI : testing::Test, ecs_support::WorldFixture {
  CarAI() : car(create()) {}
  zqv::util::Handle<zqv::ecs::Entity> carHandle() { return zqv::util::Handle<zqv::ecs::Entity>(car); }

  ScriptedContext context;
  zqv::ecs::Entity* car;
};

TEST_F(CarAI, StartedMachineWaitsForTheLampAndAnUpdateRunsInnermostFirst) {
  AIState state(&context, carHandle());
  EXPECT_EQ(activeTypes(state.root()), (chain<StartingState, WaitingForLampStart>()));
  EXPECT_EQ(context.log, (Log{"before 0", "after 1"})) << "no entry hook at the start";
  EXPECT_TRUE(state.root()->isPlayerCar) << "the set-up before the start writes the machine";
  EXPECT_EQ(state.root()->car.get(), car);
  EXPECT_EQ(state.root()->context, &context);
  EXPECT_TRUE(state.holder.starter.empty());

  context.log.clear();
  EXPECT_EQ(state.update(), zqv::behave::Success);
  EXPECT_EQ(context.log, (Log{"update machine", "update WaitingForLampStart", "update StartingState"}));

  context.paused = true;
  context.log.clear();
  EXPECT_EQ(state.update(), zqv::behave::Failure);
  EXPECT_TRUE(context.log.empty()) << "nothing runs while paused";
}

TEST_F(CarAI, ScriptedRaceWalksTheChart) {
  zqv::util::EventSet control;
  std::vector<std::pair<zqv::ecs::Entity*, float>> ignitions;
  struct Ignitions {
    void seen(zqv::ecs::Entity* e, float strength) { list->emplace_back(e, strength); }
    std::vector<std::pair<zqv::ecs::Entity*, float>>* list;
  } listener{&ignitions};
  zqv::EventCarIgnite::Handler onIgnite;
  zqv::util::bindFirst(&Ignitions::seen, &listener, onIgnite);
  auto connection = control.connect<zqv::EventCarIgnite>(onIgnite);
  context.target = &control;

  AIState state(&context, carHandle());
  machine* root = state.root();
  auto run = [&](int updates = 1) {
    for (int k = 0; k < updates; ++k) state.update();
  };
  auto waitTime = [&] {
    IState* green = occupant(root, 3);
    EXPECT_EQ(green->type, WaitingForGreen::tag());
    return static_cast<WaitingForGreen*>(green)->waitTime;
  };

  context.post<WaitingForLampStart, EventMoveToStart>();
  context.post<MoveingToStart, EventAtLamp>();
  run(2);
  EXPECT_EQ(activeTypes(root), (chain<StartingState, AtLampState, WaitingForGreen>()));
  std::vector<double> waits{waitTime()};

  for (int round = 0; round < 2; ++round) {
    context.post<WaitingForGreen, EventIgnite>();
    context.post<Igniteing, EventIgniteDone>();
    run();
    EXPECT_EQ(occupant(root, 3)->type, Igniteing::tag());
    run();
    waits.push_back(waitTime());
  }
  for (double wait : waits) {
    EXPECT_GE(wait, 0.5);
    EXPECT_LE(wait, 1.49);
    EXPECT_DOUBLE_EQ(std::round(wait * 100) / 100, wait);
  }
  EXPECT_FALSE(waits[0] == waits[1] && waits[1] == waits[2]) << "a new wait time at each entry";
  ASSERT_FALSE(ignitions.empty());
  EXPECT_EQ(ignitions[0].first, car);
  EXPECT_EQ(ignitions[0].second, 13333.334f);

  context.post<WaitingForGreen, EventIgnite>();
  run();
  EXPECT_EQ(activeTypes(root), (chain<StartingState, AtLampState, Igniteing>()));

  context.log.clear();
  context.post<AtLampState, EventRaceStart>(true);
  run();
  EXPECT_EQ(activeTypes(root), (chain<RaceingState, DriveingState, NitroStarting>()));
  EXPECT_NE(std::find(context.log.begin(), context.log.end(), "enter RaceingState"), context.log.end());
  EXPECT_NE(std::find(context.log.begin(), context.log.end(), "enter NitroStarting"), context.log.end());

  IState* start = occupant(root, 3);
  EXPECT_EQ(machineOf(start), root);
  EXPECT_EQ(findEnclosingState(start), occupant(root, 1));
  EXPECT_EQ(machineOf(root), nullptr) << "the root has no enclosing machine";
  EXPECT_EQ(findEnclosingState(occupant(root, 1)), nullptr);

  context.post<NitroStarting, EventNitroDone>();
  run();
  EXPECT_EQ(activeTypes(root), (chain<RaceingState, DriveingState, DriveingForward>()));

  context.log.clear();
  run();
  EXPECT_EQ(context.log,
            (Log{"update machine", "update DriveingForward", "update DriveingState", "update RaceingState"}));

  context.post<DriveingForward, EventStop>();
  run();
  EXPECT_EQ(activeTypes(root), (chain<RaceingState, DriveingState, IdleState>()));
  context.post<IdleState, EventStop>();
  run();
  EXPECT_EQ(activeTypes(root), (chain<RaceingState, DriveingState, IdleState>())) << "no transition: no change";
  context.post<IdleState, EventDriveForward>();
  run();

  context.post<DriveingForward, EventOrientate>(true);
  run();
  EXPECT_EQ(activeTypes(root), (chain<RaceingState, Orientateing>()));
  EXPECT_EQ(static_cast<Orientateing*>(occupant(root, 2))->car.get(), car) << "taken from the machine";
  context.log.clear();
  context.post<Orientateing, EventOrientated>();
  run();
  EXPECT_EQ(activeTypes(root), (chain<RaceingState, DriveingState, DriveingForward>()));
  EXPECT_NE(std::find(context.log.begin(), context.log.end(), "enter DriveingForward"), context.log.end())
      << "the landing rebuilt the child of before, entering it again";
  EXPECT_EQ(std::find(context.log.begin(), context.log.end(), "enter NitroStarting"), context.log.end());

  // A flight under nitro: Nitroing's exit action runs when the flight
  // records it and when the exit ends the race.
  context.post<DriveingForward, EventNitro>();
  context.post<Nitroing, EventOrientate>(true);
  run(2);
  EXPECT_EQ(activeTypes(root), (chain<RaceingState, Orientateing>()));
  EXPECT_NE(std::find(context.log.begin(), context.log.end(), "leave Nitroing"), context.log.end());
  context.post<Orientateing, EventOrientated>();
  run();
  EXPECT_EQ(activeTypes(root), (chain<RaceingState, DriveingState, Nitroing>()));

  context.log.clear();
  context.post<RaceingState, EventAtExit>();
  run();
  EXPECT_EQ(activeTypes(root), (chain<AtExitState>()));
  EXPECT_NE(std::find(context.log.begin(), context.log.end(), "leave Nitroing"), context.log.end());
  EXPECT_EQ(context.log.back(), "enter AtExitState");
  EXPECT_TRUE(context.script.empty());
}

TEST_F(CarAI, RaceingStateRestoreEntersBeforeItsChildren) {
  AIState state(&context, carHandle());
  machine* root = state.root();
  context.post<WaitingForLampStart, EventRaceStart>(true);
  state.update();
  ASSERT_EQ(root->children[0]->type, RaceingState::tag());
  Event lifecycle = makeEvent<zqv::dfsm::EventLifecycle>(0);
  IState* race = root->children[0];
  root->children[0] = nullptr;
  race->exitWithHistory(lifecycle);
  context.log.clear();
  zqv::util::smartPtr<zqv::dfsm::IHistory> record = root->takeHistory(0, RaceingState::tag());
  ASSERT_FALSE(record.isNull());
  record->restore(root, lifecycle);
  EXPECT_EQ(context.log, (Log{"enter RaceingState lifecycle", "enter NitroStarting lifecycle"}));
  EXPECT_EQ(activeTypes(root), (chain<RaceingState, DriveingState, NitroStarting>()));
}

// Free blocks per size class.
std::vector<int> freeCounts() {
  std::vector<int> counts;
  const auto* allocator = BlockAllocator::instance();
  for (auto* head : allocator->freeLists) {
    int n = 0;
    for (auto* block = head; block != nullptr; block = block->next) ++n;
    counts.push_back(n);
  }
  return counts;
}

TEST_F(CarAI, ReplacingTheTreeStopsTheMachineAndReturnsEveryBlock) {
  // Into Nitroing: the race starts, the start nitro ends, nitro is asked.
  auto scriptToNitro = [&] {
    context.post<WaitingForLampStart, EventRaceStart>(true);
    context.post<NitroStarting, EventNitroDone>();
    context.post<DriveingForward, EventNitro>();
  };
  auto* anim = car->addComponent<zqv::AnimState>();
  auto* control = car->addComponent<zqv::AIControl>();
  // A first run makes the tables and the chunks.
  scriptToNitro();
  attachCarAI(&context, carHandle());
  attachCarAI(&context, carHandle());
  for (int k = 0; k < 3; ++k) control->update(1.0 / 60.0);
  anim->setBehavior("jump", new zqv::behave::TimedCommand(5.0));
  anim->setBehavior("wave", new zqv::behave::TimedCommand(5.0));
  delete control->tree;
  control->tree = nullptr;
  anim->setBehavior("wave", nullptr);

  const std::vector<int> before = freeCounts();
  const size_t tables = zqv::dfsm::StateMachineManager::deleters->size();
  scriptToNitro();
  attachCarAI(&context, carHandle());
  attachCarAI(&context, carHandle());  // a second AI state: the first one goes
  EXPECT_EQ(zqv::dfsm::StateMachineManager::deleters->size(), tables) << "both share one set of tables";
  // Concurrent (stop on failure) > Loop for ever > the AI update, bound to
  // the state.
  auto* root = dynamic_cast<zqv::behave::Concurrent*>(control->tree);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->policy, zqv::behave::Concurrent::StopOnFailure);
  ASSERT_EQ(root->children.size(), 1u);
  auto* loop = dynamic_cast<zqv::behave::Loop*>(root->child(0).node);
  ASSERT_NE(loop, nullptr);
  EXPECT_EQ(loop->limit, -1);
  auto* action = dynamic_cast<zqv::behave::ActionFunctor*>(loop->child);
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->action->getType(),
            (zqv::util::typeKeyOf<
                zqv::util::BinderFirst<zqv::behave::Status (AIState::*)(), zqv::util::smartPtr<AIState>>>()));
  for (int k = 0; k < 3; ++k) control->update(1.0 / 60.0);
  EXPECT_EQ(control->status, zqv::behave::Running);
  anim->setBehavior("jump", new zqv::behave::TimedCommand(5.0));
  anim->setBehavior("wave", new zqv::behave::TimedCommand(5.0));

  context.log.clear();
  zqv::behave::Behavior* tree = control->tree;
  control->tree = nullptr;
  delete tree;
  EXPECT_EQ(context.log, (Log{"leave Nitroing lifecycle"}));
  EXPECT_EQ(anim->trees.count("jump"), 0u) << "the AI's jump goes with it";
  EXPECT_EQ(anim->trees.count("wave"), 1u);
  anim->setBehavior("wave", nullptr);
  EXPECT_EQ(freeCounts(), before) << "every state and functor block is back";
}

TEST_F(CarAI, ADeadCarGetsNoAIAndAStateOfADeadCarStillStops) {
  zqv::util::Handle<zqv::ecs::Entity> gone(create());
  gone.get()->destroy();
  attachCarAI(&context, gone);
  EXPECT_TRUE(context.log.empty());

  auto* state = new AIState(&context, carHandle());
  zqv::util::smartPtr<AIState> held(state);
  context.post<WaitingForLampStart, EventRaceStart>(true);
  context.post<NitroStarting, EventNitroDone>();
  context.post<DriveingForward, EventNitro>();
  for (int k = 0; k < 3; ++k) state->update();
  car->destroy();
  context.log.clear();
  held.reset();
  EXPECT_EQ(context.log, (Log{"leave Nitroing lifecycle"}));
}

TEST(CarAIBinders, TheCarAIsFunctorClassesBindCallAndCompare) {
  ecs_support::WorldFixture world;
  zqv::ecs::Entity* car = world.create();
  b2World physics(b2Vec2(0.0f, -7.5f));
  b2BodyDef definition;
  definition.type = b2_dynamicBody;
  definition.angle = 0.0f;
  b2Body* body = physics.CreateBody(&definition);
  car->addComponent<zqv::RigidBody>(body);

  AIState state(nullptr, zqv::util::Handle<zqv::ecs::Entity>(car));
  machine* root = state.root();
  zqv::util::Functor<void()> up =
      bindCarCommand(root, &machine::liftUp, zqv::util::Handle<zqv::ecs::Entity>(car), 4.0f);
  zqv::util::Functor<void()> forward =
      bindCarCommand(root, &machine::liftUpForward, zqv::util::Handle<zqv::ecs::Entity>(car), 3.5);
  zqv::util::Functor<void()> along =
      bindCarCommand(root, &machine::liftAlongUp, zqv::util::Handle<zqv::ecs::Entity>(car), 6.0f);
  up();
  EXPECT_FLOAT_EQ(body->GetLinearVelocity().y, 4.0f);
  forward();
  EXPECT_FLOAT_EQ(body->GetLinearVelocity().x, 2.0f);
  EXPECT_FLOAT_EQ(body->GetLinearVelocity().y, 7.5f);
  body->SetTransform(body->GetPosition(), 3.14159265f / 2.0f);
  along();
  EXPECT_NEAR(body->GetLinearVelocity().x, -4.0f, 1e-4);
  EXPECT_NEAR(body->GetLinearVelocity().y, 7.5f, 1e-4);

  // Clones compare equal; the float and double forms are distinct classes.
  const zqv::util::Functor<void()> upCopy = up;
  EXPECT_TRUE(up.equals(upCopy));
  EXPECT_FALSE(up.equals(forward));
  using FloatBinder = zqv::util::BinderFirst<zqv::util::Functor<void(float)>, float>;
  using DoubleBinder = zqv::util::BinderFirst<zqv::util::Functor<void(float)>, double>;
  EXPECT_EQ(up.impl->getType(), zqv::util::typeKeyOf<FloatBinder>());
  EXPECT_EQ(forward.impl->getType(), zqv::util::typeKeyOf<DoubleBinder>());

  // A command bound to a car that died does nothing; its clone holds an
  // empty handle.
  car->removeComponent(zqv::ecs::componentTypeId<zqv::RigidBody>());
  car->destroy();
  const zqv::util::Functor<void()> late = up;
  late();
  using HandleBinder = zqv::util::BinderFirst<zqv::util::Functor<void(zqv::util::Handle<zqv::ecs::Entity>, float)>,
                                              zqv::util::Handle<zqv::ecs::Entity>>;
  const auto& inner = static_cast<const FloatBinder&>(*late.impl).callable();
  EXPECT_EQ(inner.impl->getType(), zqv::util::typeKeyOf<HandleBinder>());
  EXPECT_EQ(static_cast<const HandleBinder&>(*inner.impl).bound().cell(), nullptr);

  // The update actions are FunctorHandlers, one class per state type.
  for (auto init : {&Nitroing::initTable, &DriveingState::initTable, &RaceingState::initTable}) init();
  using Handler = zqv::util::FunctorHandler<zqv::util::Functor<void(Nitroing*, Event&)>, void (Nitroing::*)(Event&)>;
  using Internal = zqv::dfsm::Transition<Nitroing, zqv::dfsm::None>;
  auto* internal = static_cast<Internal*>(Nitroing::table->transitions[0].transitions[0]);
  EXPECT_EQ(internal->action->getType(), zqv::util::typeKeyOf<Handler>());
  EXPECT_EQ(DriveingState::table->historyEvent, eventTag<EventOrientated>());
  EXPECT_EQ(RaceingState::table->historyEvent, eventTag<zqv::dfsm::EventLifecycle>());
}

}  // namespace car_ai_test
