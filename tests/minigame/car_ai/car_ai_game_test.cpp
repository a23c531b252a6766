#include "minigame/car_ai/car_ai_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../drive_support.h"
#include "minigame/car_ai/ai_state.h"
#include "minigame/car_ai/car_ai_states.h"
#include "minigame/components/object_components.h"

using namespace zqv;
using ai3::AIState;
using ai3::GameCarContext;
using drive_support::Track;

namespace {

// The types down slot 0 from the root.
std::vector<const void*> active(const ai3::machine* root) {
  std::vector<const void*> types;
  const dfsm::IState* at = root;
  while (at != nullptr) {
    types.push_back(at->type);
    const auto* composite = dynamic_cast<const dfsm::IStateMachine*>(at);
    at = composite != nullptr && !composite->children.empty() ? composite->children[0] : nullptr;
  }
  return types;
}

const void* innermost(const AIState& state) { return active(state.root()).back(); }

struct Race {
  Race() {
    car = track.car(0, 0);
    track.scene->player = car;
    car.get()->addComponent<Nitro>()->amount = 5;
  }
  Race(const Race&) = delete;
  Race& operator=(const Race&) = delete;

  void frames(AIState& state, int n) {
    for (int i = 0; i < n; ++i) {
      state.update();
      track.control->update(track.world.get(), 1.0 / 60.0);
    }
  }

  Track track;
  EntityHandle car;
  GameCarContext context{track.scene.get(), track.control.get()};
};

}  // namespace

TEST(CarAIDriving, FromTheBrakedStartThroughTheRace) {
  Race race;
  race.track.scene->run.running = false;
  race.context.arcadeInputs.right = true;
  AIState state(&race.context, race.car);
  race.frames(state, 3);
  EXPECT_EQ(innermost(state), ai3::WaitingForLampStart::tag()) << "right is ignored before the race runs";
  EXPECT_FLOAT_EQ(Track::joint(race.car, 0, 0)->GetMaxMotorTorque(), 100.0f * 5) << "braked at 1.0";

  race.track.scene->run.running = true;
  std::vector<const void*> passed;
  for (int i = 0; i < 4; ++i) {
    race.frames(state, 1);
    passed.push_back(innermost(state));
  }
  EXPECT_NE(std::find(passed.begin(), passed.end(), ai3::NitroStarting::tag()), passed.end())
      << "through the nitro start";
  EXPECT_EQ(innermost(state), ai3::DriveingForward::tag());
  EXPECT_GT(Track::joint(race.car, 0, 0)->GetMaxMotorTorque(), 0.0f);

  race.context.arcadeInputs.right = false;
  race.frames(state, 2);
  EXPECT_EQ(innermost(state), ai3::IdleState::tag());
  race.context.arcadeInputs.left = true;
  race.frames(state, 2);
  EXPECT_EQ(innermost(state), ai3::DriveingBackward::tag());
  race.context.arcadeInputs.left = false;
  race.context.arcadeInputs.right = true;
  race.frames(state, 3);
  EXPECT_EQ(innermost(state), ai3::DriveingForward::tag());

  // Turbo with nitro: burnt down to 0, the latch holds and the tank is
  // refilled with 100 charges on the way out.
  Nitro* nitro = race.car.get()->getComponent<Nitro>();
  nitro->capacity = 5;
  nitro->amount = 0.01;
  race.context.soundMode = 0;
  race.track.control->trigger(0);
  state.update();
  EXPECT_EQ(innermost(state), ai3::Nitroing::tag());
  for (int i = 0; i < 4; ++i) {
    race.track.control->trigger(0);
    state.update();
  }
  EXPECT_EQ(innermost(state), ai3::DriveingForward::tag());
  EXPECT_TRUE(state.root()->turboLatch);
  EXPECT_EQ(race.context.soundMode, 5) << "the player's nitro sound";
  EXPECT_EQ(nitro->amount, 5.0);
  EXPECT_EQ(nitro->charges, 100);

  race.track.scene->run.raceTime = 12.5;
  race.car.get()->getComponent<CarInfo>()->finished = 1;
  race.car.get()->addComponent<AIControl>();
  race.frames(state, 2);
  EXPECT_EQ(innermost(state), ai3::AtExitState::tag());
  EXPECT_EQ(race.car.get()->getComponent<AIControl>()->finishTime, 12.5);
}

namespace {

// A height profile of 41 samples 0.5 apart (x from 0 to 20) as the scene's
// main ground.
HeightMap2d* mainGround(Track& track) {
  track.scene->groundsPart().mainGround = track.world->entities->createEntity();
  HeightMap2d* map = track.scene->groundsPart().mainGround.get()->addComponent<HeightMap2d>();
  map->spacing = 0.5f;
  map->heights.assign(41, -5.0f);
  return map;
}

}  // namespace

TEST(CarAIDriving, FlightOrientatesAndLandingResumesTheChildOfBefore) {
  Race race;
  mainGround(race.track);  // far below the wheels
  race.track.scene->run.running = true;
  race.context.arcadeInputs.right = true;
  const EntityHandle rival = race.track.car(10, 0);
  CollisionState* collision = rival.get()->addComponent<CollisionState>(EntityHandle());
  Nitro* nitro = rival.get()->addComponent<Nitro>();
  nitro->capacity = 5;
  AIState state(&race.context, rival);
  for (int i = 0; i < 6 && innermost(state) != ai3::DriveingForward::tag(); ++i) state.update();
  ASSERT_EQ(innermost(state), ai3::DriveingForward::tag());

  // Airborne: the race's flight state replaces the driving one.
  nitro->amount = 1;
  collision->airTime = 1.0;
  state.update();
  state.update();
  EXPECT_EQ(active(state.root()),
            (std::vector<const void*>{ai3::machine::tag(), ai3::RaceingState::tag(), ai3::Orientateing::tag()}));
  state.update();
  EXPECT_EQ(innermost(state), ai3::Orientateing::tag()) << "stays while in the air";

  // Landed: back in the driving child of before, not through the nitro start
  // (which would reload an opponent's tank).
  collision->airTime = 0;
  state.update();
  state.update();
  EXPECT_EQ(active(state.root()), (std::vector<const void*>{ai3::machine::tag(), ai3::RaceingState::tag(),
                                                            ai3::DriveingState::tag(), ai3::DriveingForward::tag()}));
  EXPECT_EQ(nitro->amount, 1.0);
}

TEST(CarAIDriving, TheLeftControlThrottlesAFlyingCraftBackInEveryFlightState) {
  Race race;
  HeightMap2d* ground = mainGround(race.track);
  ground->heights.assign(41, 50.0f);  // over the wheels: on the ground
  race.track.scene->run.running = true;
  race.track.scene->driveValues().aircraftMode = 1;
  race.car.get()->addComponent<CollisionState>(EntityHandle());
  airplane1* plane = race.car.get()->addComponent<airplane1>();
  const float& throttle = plane->values[4];
  plane->values[4] = 1.0f;
  race.context.arcadeInputs.right = true;
  AIState state(&race.context, race.car);
  for (int i = 0; i < 6 && innermost(state) != ai3::DriveingForward::tag(); ++i) state.update();
  ASSERT_EQ(innermost(state), ai3::DriveingForward::tag());
  EXPECT_EQ(throttle, 1.0f) << "right alone leaves the throttle";

  race.context.arcadeInputs.left = true;
  state.update();
  EXPECT_LT(throttle, 1.0f) << "driving forward";
  race.context.arcadeInputs.right = false;
  state.update();
  state.update();
  ASSERT_EQ(innermost(state), ai3::IdleState::tag()) << "left never reverses a craft";
  float before = throttle;
  state.update();
  EXPECT_LT(throttle, before) << "coasting";

  ground->heights.assign(41, -5.0f);  // a craft's wheels clear of it fly
  state.update();
  state.update();
  ASSERT_EQ(innermost(state), ai3::Orientateing::tag());
  before = throttle;
  state.update();
  EXPECT_LT(throttle, before) << "in the air";
}

TEST(CarAIDriving, OnlyAPeakIsACrest) {
  Race race;
  HeightMap2d* map = mainGround(race.track);
  struct Case {
    const char* ground;
    float x;
    bool crest;
  };
  const Case cases[] = {{"flat", 10, false}, {"slope up", 10, false}, {"slope down", 10, false}, {"peak", 10, true},
                        {"peak", 5, false},  {"valley", 10, false},   {"gentle peak", 10, false}};
  for (const Case& c : cases) {
    for (size_t i = 0; i < map->heights.size(); ++i) {
      const float x = 0.5f * static_cast<float>(i);
      const std::string ground = c.ground;
      float h = 0;
      if (ground == "slope up") h = 0.5f * x;
      if (ground == "slope down") h = -0.5f * x;
      if (ground == "peak") h = 5 - 0.5f * std::fabs(x - 10);
      if (ground == "valley") h = 0.5f * std::fabs(x - 10);
      if (ground == "gentle peak") h = 5 - 0.4f * std::fabs(x - 10);  // 0.08 over 0.2: under the threshold
      map->heights[i] = h;
    }
    EXPECT_EQ(ai3::isCrest(*race.track.scene, c.x), c.crest) << c.ground << " at " << c.x;
  }
}

TEST(CarAIDriving, OpponentsNitroFollowsTheRecordedResults) {
  for (int wins : {0, 1}) {
    Race race;
    const EntityHandle rival = race.track.car(10, 0);
    Nitro* nitro = rival.get()->addComponent<Nitro>();
    nitro->capacity = 10;
    race.context.raceResults[2] = static_cast<uint8_t>(wins);
    AIState opponent(&race.context, rival);
    EXPECT_FLOAT_EQ(static_cast<float>(nitro->capacity), wins == 0 ? 7.0f : 10.0f);
    EXPECT_EQ(nitro->amount, nitro->capacity);
    Nitro* own = race.car.get()->getComponent<Nitro>();
    own->capacity = 10;
    AIState player(&race.context, race.car);
    EXPECT_EQ(own->capacity, 10.0) << "the player's nitro is never scaled";
  }
}

namespace {

// Walks the machine to the lamp's green wait.
class LampContext : public GameCarContext {
 public:
  using GameCarContext::GameCarContext;
  void update(ai3::WaitingForLampStart& s, ai3::Event&) override { s.post(dfsm::makeEvent<ai3::EventMoveToStart>(0)); }
  void update(ai3::MoveingToStart& s, ai3::Event&) override { s.post(dfsm::makeEvent<ai3::EventAtLamp>(0)); }
};

void recordIgnition(std::vector<std::pair<ecs::Entity*, float>>* log, ecs::Entity* car, float strength) {
  log->emplace_back(car, strength);
}

}  // namespace

TEST(CarAIDriving, TheGreenLampIgnitesOnTheControlSystem) {
  Race race;
  LampContext context(race.track.scene.get(), race.track.control.get());
  std::vector<std::pair<ecs::Entity*, float>> ignitions;
  EventCarIgnite::Handler handler;
  util::bindFirst(&recordIgnition, &ignitions, handler);
  const auto link = race.track.control->connect<EventCarIgnite>(handler);
  AIState state(&context, race.car);
  for (int i = 0; i < 4 && innermost(state) != ai3::WaitingForGreen::tag(); ++i) state.update();
  ASSERT_EQ(innermost(state), ai3::WaitingForGreen::tag());
  ignitions.clear();
  state.update();
  ASSERT_EQ(ignitions.size(), 1u);
  EXPECT_EQ(ignitions[0].first, race.car.get());
  EXPECT_EQ(ignitions[0].second, 13333.334f);
}

TEST(CarAIDriving, AnOpponentOnItsRoofIsPutBack) {
  for (bool player : {false, true}) {
    Race race;
    race.track.ground(-50, 50, -1);
    const EntityHandle rival = race.track.car(5, 0);
    if (player) race.track.scene->player = rival;
    rival.get()->addComponent<CollisionState>(EntityHandle())->contactTime = 4.1;
    for (WheelSet& set : rival.get()->getComponent<DualWheels>()->sets) {
      for (int k = 0; k < 2; ++k) set.airTimes[k] = 5.5;
    }
    race.track.scene->run.running = true;
    race.context.arcadeInputs.right = true;
    const float before = Track::chassis(rival)->GetPosition().y;
    AIState state(&race.context, rival);
    for (int i = 0; i < 4; ++i) state.update();
    ASSERT_EQ(active(state.root())[1], ai3::RaceingState::tag());
    const float after = Track::chassis(rival)->GetPosition().y;
    if (player) {
      EXPECT_EQ(after, before) << "the player's car is never put back";
    } else {
      EXPECT_NEAR(after, before + 3.0f, 1e-3f) << "rebuilt once, 2.0 above its body (the chassis 1 above that)";
    }
  }
}

namespace {

// Records the speed bonus the style-2 jump asks for, and when.
class BonusContext : public GameCarContext {
 public:
  using GameCarContext::GameCarContext;
  void speedBonus(ai3::machine&, float forwardSpeed) override {
    bonuses.push_back(forwardSpeed);
    jumpsBefore = car.get() != nullptr && car.get()->getComponent<AnimState>() != nullptr
                      ? static_cast<int>(car.get()->getComponent<AnimState>()->trees.size())
                      : 0;
  }
  EntityHandle car;
  std::vector<float> bonuses;
  int jumpsBefore = -1;
};

}  // namespace

TEST(CarAIDriving, JumpsByStyle) {
  Race race;
  race.track.physics()->SetGravity(b2Vec2(0, 0));
  AIState state(&race.context, race.car);
  b2Body* body = Track::chassis(race.car);
  AnimState* anim = race.car.get()->addComponent<AnimState>();
  {
    factory_support::ModeScope mode("minigame_HillClimb6");  // style 1
    ai3::jump(*state.root(), race.context);
    ASSERT_EQ(anim->trees.count("jump"), 1u);
    ai3::jump(*state.root(), race.context);
    std::vector<int> kicks;
    for (int tick = 1; tick <= 68; ++tick) {
      const float before = body->GetLinearVelocity().y;
      anim->update(1.0 / 60.0);
      if (body->GetLinearVelocity().y != before) kicks.push_back(tick);
      if (tick == 67) {
        EXPECT_EQ(anim->trees.count("jump"), 1u);
      }
    }
    EXPECT_EQ(kicks, (std::vector<int>{1, 9})) << "a second jump while one runs is refused";
    EXPECT_NEAR(body->GetLinearVelocity().y, 0.0f, 1e-4f) << "down 6, then up 6";
    EXPECT_EQ(anim->trees.count("jump"), 0u) << "gone after its 68th tick";

    for (WheelSet& set : race.car.get()->getComponent<DualWheels>()->sets) {
      for (int k = 0; k < 2; ++k) set.airTimes[k] = 0.2;
    }
    ai3::jump(*state.root(), race.context);
    EXPECT_EQ(anim->trees.count("jump"), 0u) << "every wheel long in the air";
  }
  {
    factory_support::ModeScope mode("minigame_MoonPatrol");  // style 2
    race.car.get()->getComponent<DualWheels>()->sets[1].airTimes[1] = 0.05;
    BonusContext bonus(race.track.scene.get(), race.track.control.get());
    bonus.car = race.car;
    body->SetLinearVelocity(b2Vec2(3, 0));
    ai3::jump(*state.root(), bonus);
    EXPECT_EQ(bonus.bonuses, (std::vector<float>{3.0f}));
    EXPECT_EQ(bonus.jumpsBefore, 0) << "the bonus comes before the jump is stored";
    EXPECT_EQ(bonus.jumpMarker, 1);
    EXPECT_EQ(anim->trees.count("jump"), 1u);
  }
}

TEST(CarAIDriving, OnlyThePlayersMachineResetsTheSharedContactDebounce) {
  Race race;
  race.track.scene->run.running = true;
  race.context.arcadeInputs.right = true;
  const EntityHandle rival = race.track.car(10, 0);
  AIState opponent(&race.context, rival);
  AIState player(&race.context, race.car);
  for (int i = 0; i < 3; ++i) {
    opponent.update();
    player.update();
  }
  race.context.contactChangeFrames = 0;
  race.context.acceptedContacts = 0;
  for (WheelSet& set : rival.get()->getComponent<DualWheels>()->sets) set.contacts[0] = 1;
  Track::chassis(rival)->SetLinearVelocity(b2Vec2(2, 0));
  for (int i = 0; i < 6; ++i) opponent.update();
  EXPECT_EQ(race.context.acceptedContacts, 2) << "accepted after more than five frames";
  EXPECT_EQ(race.context.contactChangeFrames, 6) << "an opponent leaves the counter";
  player.update();
  EXPECT_EQ(race.context.acceptedContacts, 0) << "the player stands still: no contact counts";
  EXPECT_EQ(race.context.contactChangeFrames, 0);
}

TEST(CarAIDriving, KeepRollingHoldsTheMinimumSpeed) {
  factory_support::ModeScope mode("minigame_MoonPatrol");
  Race race;
  race.track.scene->driveValues().minRollSpeed = 3.5f;
  b2Body* body = Track::chassis(race.car);
  body->SetLinearVelocity(b2Vec2(1, 0));
  ai3::keepRolling(body, race.car, *race.track.scene, 1.0 / 60.0);
  EXPECT_FLOAT_EQ(body->GetLinearVelocity().x, 3.5f);
  body->SetLinearVelocity(b2Vec2(5, -1));
  ai3::keepRolling(body, race.car, *race.track.scene, 1.0 / 60.0);
  EXPECT_FLOAT_EQ(body->GetLinearVelocity().x, 5.0f) << "fast enough: unchanged";
  race.car.get()->addComponent<extraSoldier>()->health = 0;
  ai3::keepRolling(body, race.car, *race.track.scene, 1.0 / 60.0);
  EXPECT_EQ(body->GetLinearVelocity().x, 0.0f) << "out of energy: only the vertical speed";
  EXPECT_EQ(body->GetLinearVelocity().y, -1.0f);
}
