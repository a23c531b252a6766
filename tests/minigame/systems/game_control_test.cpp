#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../drive_support.h"
#include "minigame/state/kocsi3d.h"

using namespace zqv;
using drive_support::Track;

namespace {

// The car's torque shares at torque 100, ratio 0.75: wheel 0 75, wheel 1 25.
constexpr float kFrontShare = 75.0f;
constexpr float kRearShare = 25.0f;

// The linear momentum of the car's chassis and wheels.
b2Vec2 momentum(const EntityHandle& car) {
  b2Vec2 sum = Track::chassis(car)->GetMass() * Track::chassis(car)->GetLinearVelocity();
  for (const WheelSet& set : car.get()->getComponent<DualWheels>()->sets) {
    for (int j = 0; j < 2; ++j) sum += set.bodies[j]->GetMass() * set.bodies[j]->GetLinearVelocity();
  }
  return sum;
}

}  // namespace

TEST(GameControl, TheTorqueRampsUpFromItsStateChange) {
  Track track;
  const EntityHandle car = track.car(0, 0);
  ecs::Entity* e = car.get();
  // Right after the change the torque is sqrt(0.2) of the share; the wheels
  // stand still, so their grip asks for the whole share.
  track.control->applyDrive(0, e, true, false);
  EXPECT_EQ(e->getComponent<DualWheels>()->exitTimerStarted, 2);
  EXPECT_NEAR(Track::joint(car, 0, 0)->GetMaxMotorTorque(), std::sqrt(0.2f) * kFrontShare, 1e-3f);
  EXPECT_NEAR(Track::joint(car, 1, 1)->GetMaxMotorTorque(), std::sqrt(0.2f) * kRearShare, 1e-3f);
  EXPECT_FLOAT_EQ(Track::joint(car, 0, 0)->GetMotorSpeed(), -20.0f);
  track.control->applyDrive(0.5, e, true, false);
  EXPECT_NEAR(Track::joint(car, 0, 0)->GetMaxMotorTorque(), std::sqrt(0.6f) * kFrontShare, 1e-3f);
  track.control->applyDrive(1.0, e, true, false);
  EXPECT_FLOAT_EQ(Track::joint(car, 0, 0)->GetMaxMotorTorque(), kFrontShare) << "full after the ramp";
  EXPECT_FLOAT_EQ(e->getComponent<DualWheels>()->sets[0].motorTorque[0], kFrontShare);

  // A wheel already turning at its target speed gets half its share.
  WheelSet& front = e->getComponent<DualWheels>()->sets[0];
  front.speedSamples[0].push_back({0.01f, -20.0f});
  track.control->applyDrive(0.1, e, true, false);
  EXPECT_FLOAT_EQ(Track::joint(car, 0, 0)->GetMaxMotorTorque(), 0.5f * kFrontShare);
  EXPECT_FLOAT_EQ(Track::joint(car, 0, 1)->GetMaxMotorTorque(), kRearShare) << "its neighbour still stands";

  // Nothing before the run starts.
  track.scene->run.running = false;
  front.speedSamples[0].clear();
  track.control->applyDrive(0.1, e, false, true);
  EXPECT_EQ(e->getComponent<DualWheels>()->exitTimerStarted, 2);
}

TEST(GameControl, NitroDoublesTheSpeedAndAnEmptyTankKeepsTheMotors) {
  Track track;
  const EntityHandle car = track.car(0, 0);
  ecs::Entity* e = car.get();
  e->getComponent<Fuel>()->amount = 0;
  Track::joint(car, 0, 0)->SetMotorSpeed(5);
  Track::joint(car, 0, 0)->SetMaxMotorTorque(7);
  e->getComponent<CarInfo>()->wheelSpeed = 3;
  track.control->applyDrive(0.1, e, true, false);
  EXPECT_EQ(e->getComponent<DualWheels>()->exitTimerStarted, 0);
  EXPECT_EQ(e->getComponent<CarInfo>()->wheelSpeed, 0.0f);
  EXPECT_EQ(Track::joint(car, 0, 0)->GetMotorSpeed(), 5.0f) << "the motors keep their settings";
  EXPECT_EQ(Track::joint(car, 0, 0)->GetMaxMotorTorque(), 7.0f);

  track.control->applyDrive(0.1, e, false, true);
  EXPECT_EQ(e->getComponent<DualWheels>()->exitTimerStarted, 4);
  EXPECT_FLOAT_EQ(Track::joint(car, 0, 0)->GetMotorSpeed(), -40.0f);
  EXPECT_FLOAT_EQ(Track::joint(car, 1, 0)->GetMaxMotorTorque(), 100.0f) << "the engine torque, unramped";
  EXPECT_FLOAT_EQ(Track::joint(car, 1, 1)->GetMaxMotorTorque(), 250.0f);
  EXPECT_EQ(e->getComponent<Fuel>()->amount, 0.0) << "nitro burns no fuel";
}

TEST(GameControl, CommandsForReverseBrakeAndScales) {
  Track track;
  const EntityHandle car = track.car(0, 0);
  ecs::Entity* e = car.get();
  e->getComponent<CarInfo>()->tuning.chip = 1;  // engine torque 200
  track.scene->driveValues().controlMultipliers[0] = 0.5f;
  track.scene->driveValues().controlMultipliers[1] = 2.0f;
  e->getComponent<DualWheels>()->sets[1].wheelState[0] = 0.5f;

  GameControlSystem2::WheelCommands drive = track.control->computeWheelCommands(e, 0, true, true, false);
  EXPECT_FLOAT_EQ(drive.torque[0], 75.0f);
  EXPECT_FLOAT_EQ(drive.torque[1], 25.0f);
  EXPECT_FLOAT_EQ(drive.speed[0], -40.0f);
  EXPECT_FLOAT_EQ(drive.speed[1], -20.0f) << "odd wheels follow the rear set's condition";
  EXPECT_FALSE(drive.braking);

  GameControlSystem2::WheelCommands reverse = track.control->computeWheelCommands(e, 1, false, false, false);
  EXPECT_FLOAT_EQ(reverse.speed[0], 10.0f);
  EXPECT_FLOAT_EQ(reverse.torque[0], 150.0f);

  GameControlSystem2::WheelCommands brake = track.control->computeWheelCommands(e, 0, false, true, false);
  EXPECT_TRUE(brake.braking);
  EXPECT_EQ(brake.speed[0], 0.0f);
  EXPECT_FLOAT_EQ(brake.torque[0], 100.0f) << "twice the mean share";
  EXPECT_FLOAT_EQ(brake.torque[3], 100.0f);
}

TEST(GameControl, BrakingPushesTheChassisOncePerSetAtMostSixThousand) {
  Track track;
  track.physics()->SetGravity(b2Vec2(0, 0));
  const EntityHandle car = track.car(0, 5);
  ecs::Entity* e = car.get();
  b2Body* chassis = Track::chassis(car);
  chassis->SetLinearVelocity(b2Vec2(1, 0));
  DualWheels* wheels = e->getComponent<DualWheels>();
  wheels->sets[0].pairs[0][1] = -10;  // 10 x 700 per second: past the limit
  wheels->sets[1].pairs[0][1] = -1;   // 700
  track.physical()->lastStep = 1.0 / 700.0;
  const b2Vec2 before = momentum(car);
  track.control->applyDrive(0.1, e, false, false);
  EXPECT_FLOAT_EQ(Track::joint(car, 1, 1)->GetMotorSpeed(), 0.0f);
  EXPECT_FLOAT_EQ(Track::joint(car, 1, 1)->GetMaxMotorTorque(), 0.0f) << "the rear set gets nothing";
  EXPECT_FLOAT_EQ(Track::joint(car, 0, 1)->GetMaxMotorTorque(), 100.0f);
  EXPECT_EQ(e->getComponent<CarInfo>()->wheelSpeed, 0.0f);
  track.physics()->Step(0.01f, 8, 4);
  const b2Vec2 after = momentum(car);
  EXPECT_NEAR(after.x - before.x, -(6000.0f + 700.0f) * 0.01f, 0.5f);
  EXPECT_NEAR(after.y - before.y, 0.0f, 0.5f);

  // Before the world's first step there is no inverse step and no force.
  Track fresh;
  fresh.physics()->SetGravity(b2Vec2(0, 0));
  const EntityHandle still = fresh.car(0, 5);
  Track::chassis(still)->SetLinearVelocity(b2Vec2(1, 0));
  still.get()->getComponent<DualWheels>()->sets[0].pairs[0][1] = -10;
  const b2Vec2 start = momentum(still);
  fresh.control->applyDrive(0.1, still.get(), false, false);
  fresh.physics()->Step(0.01f, 8, 4);
  EXPECT_NEAR(momentum(still).x, start.x, 0.01f);
}

TEST(GameControl, ContactsOfAWheelAverageOverTheStep) {
  Track track;
  // Two ledges with a gap between them: the wheel rests on both edges.
  track.ground(-3, -0.1f, 1);
  track.ground(0.1f, 3, 1);
  EntityHandle car;
  b2Body* chassis = track.addBody(car, b2_staticBody, 0, 20);
  Track::addBox(chassis, 1, 0.2f);
  car.get()->addComponent<RigidBody>(chassis);
  auto* wheels = car.get()->addComponent<DualWheels>();
  car.get()->addComponent<CarInfo>();
  b2Body* wheel = track.addBody(car, b2_dynamicBody, 0, 1 + 0.2828f);
  Track::addCircle(wheel, 0.3f);
  wheels->sets[0].bodies[0] = wheel;
  for (int frame = 0; frame < 2; ++frame) track.stepper->runUpdate(track.world.get(), 1.5 / 700.0);
  const WheelSet& front = wheels->sets[0];
  ASSERT_GE(front.contacts[0], 2);
  EXPECT_EQ(front.contacts[0] % 2, 0) << "both edges in every step";
  EXPECT_NEAR(front.state[0][0], 0.0f, 0.02f) << "the mean of the two edges";
  EXPECT_NEAR(front.state[0][1], 1.0f, 0.02f);
  EXPECT_LT(front.pairs[0][1], 0.0f) << "the impulse points from the wheel into the ground";
  EXPECT_EQ(wheels->sets[1].contacts[0], 0);
  EXPECT_EQ(car.get()->getComponent<CarInfo>()->hits, 0) << "the chassis touches nothing";
}

TEST(GameControl, ChassisContactsCountPerSolvedContact) {
  Track track;
  track.ground(-5, 5, 0);
  const EntityHandle car = track.car(0, 0);
  // Upside down: the chassis lies on the ground, the wheels above it.
  Track::chassis(car)->SetTransform(b2Vec2(0, 0.19f), 0);
  for (int frame = 0; frame < 3; ++frame) track.stepper->runUpdate(track.world.get(), 1.0 / 60.0);
  EXPECT_GT(car.get()->getComponent<CarInfo>()->hits, 0);
}

TEST(GameControl, FuelUse) {
  struct Case {
    const char* name;
    bool running, throttle, braking, fly;
    double drain, amount;
    double expectedAmount;
    float expectedLoad;
  };
  const double dt = 0.5;
  const std::vector<Case> cases{
      {"idle", true, false, false, false, 0.02, 5, 5 - 0.02 * dt * 0.5, 1200},
      {"throttle", true, true, false, false, 0.02, 5, 5 - 0.04 * dt * 0.5, 2400},
      {"braking", true, true, true, false, 0.02, 5, 5, 0},
      {"flying", true, true, false, true, 0.02, 5, 5, 2400},
      {"empty", true, true, false, false, 0.02, 0, 0, 0},
      {"no drain", true, true, false, false, 0, 5, 5, 0},
      {"before the start", false, true, false, false, 0.02, 5, 5, -1},
  };
  for (const Case& c : cases) {
    Track track;
    const EntityHandle car = track.car(0, 0);
    track.scene->run.running = c.running;
    track.scene->driveValues().aircraftMode = c.fly ? 1 : 0;
    track.scene->driveValues().controlValue = c.drain;
    car.get()->getComponent<Fuel>()->amount = c.amount;
    car.get()->getComponent<CarInfo>()->load = -1;
    track.control->consumeFuel(dt, car.get(), c.throttle, c.braking);
    EXPECT_DOUBLE_EQ(car.get()->getComponent<Fuel>()->amount, c.expectedAmount) << c.name;
    EXPECT_FLOAT_EQ(car.get()->getComponent<CarInfo>()->load, c.expectedLoad) << c.name;
  }
  Track track;
  const EntityHandle car = track.car(0, 0);
  track.scene->driveValues().aircraftMode = 1;
  car.get()->getComponent<Fuel>()->amount = 5;
  track.control->burnFlightFuel(1.0, car.get());
  EXPECT_NEAR(car.get()->getComponent<Fuel>()->amount, 5 - 0.3 * 1.5, 1e-9) << "low flight burns more";
}

TEST(GameControl, AirborneTest) {
  struct Case {
    const char* name;
    bool collisionState, heights, fly;
    double airTime;
    float wheelY;
    bool airborne;
  };
  const std::vector<Case> cases{
      {"no collision state", false, true, false, 1, 5, false},
      {"no ground heights", true, false, false, 0, 0.3f, true},
      {"high but just left the ground", true, true, false, 0.05, 5, false},
      {"high and long in the air", true, true, false, 0.1, 5, true},
      {"long in the air but on the ground", true, true, false, 0.1, 0.32f, false},
      {"flying counts no time", true, true, true, 0, 5, true},
  };
  for (const Case& c : cases) {
    Track track;
    const EntityHandle car = track.car(0, 0);
    track.scene->driveValues().aircraftMode = c.fly ? 1 : 0;
    track.scene->groundsPart().mainGround = track.world->entities->createEntity();
    if (c.heights) {
      auto* heights = track.scene->groundsPart().mainGround.get()->addComponent<HeightMap2d>();
      heights->heights = std::vector<float>(40, 0.0f);
    }
    if (c.collisionState)
      car.get()->addComponent<CollisionState>(track.scene->groundsPart().mainGround)->airTime = c.airTime;
    for (WheelSet& set : car.get()->getComponent<DualWheels>()->sets) {
      for (int j = 0; j < 2; ++j) set.bodies[j]->SetTransform(b2Vec2(set.bodies[j]->GetPosition().x, c.wheelY), 0);
    }
    EXPECT_EQ(track.control->isAirborne(car.get()), c.airborne) << c.name;
  }
}

TEST(GameControl, BookkeepingValues) {
  Track track;
  const EntityHandle car = track.car(0, 0);
  ecs::Entity* e = car.get();
  DualWheels* wheels = e->getComponent<DualWheels>();
  track.control->distributeTorque(e);
  EXPECT_FLOAT_EQ(wheels->sets[1].motorTorque[0], kFrontShare);
  EXPECT_FLOAT_EQ(wheels->sets[1].motorTorque[1], kRearShare);
  wheels->sets[0].motorSpeed[0] = 20;  // one positive product
  EXPECT_FLOAT_EQ(track.control->commandedPower(e), 20 * kFrontShare);
  EXPECT_FLOAT_EQ(e->getComponent<CarInfo>()->power, 20 * kFrontShare);
  EXPECT_FLOAT_EQ(track.control->averageSpeedBase(e), 20.0f);
  wheels->sets[0].wheelState[1] = 1.5f;
  wheels->sets[1].wheelState[0] = -0.5f;
  track.control->clampWheelCondition(e);
  EXPECT_EQ(wheels->sets[0].wheelState[1], 1.0f);
  EXPECT_EQ(wheels->sets[1].wheelState[0], 0.0f);
  for (WheelSet& set : wheels->sets) set.speedSamples[0].push_back({1.0f, -4.0f});
  EXPECT_FLOAT_EQ(track.control->drivenWheelSpin(e, false), 4.0f * kFrontShare / (kFrontShare + kRearShare));
  EXPECT_EQ(track.control->drivenWheelSpin(e, true), 0.0f);
  EXPECT_EQ(track.control->motorPower(e), 0.0f) << "no step yet";
}

TEST(GameControl, UpdateTicksAICarsAndClearsTheFlagsUnlessPaused) {
  Track track;
  const EntityHandle car = track.car(0, 0);
  car.get()->addComponent<CollisionState>(EntityHandle());
  auto* ai = car.get()->addComponent<AIControl>();
  const EntityHandle bare = track.world->entities->createEntity();
  auto* idle = bare.get()->addComponent<AIControl>();
  track.control->trigger(0);
  track.control->trigger(4);
  track.control->trigger(7);
  track.scene->levelFlow().paused = true;
  track.control->update(track.world.get(), 0.05);
  EXPECT_EQ(track.control->triggers[0], 1) << "a paused frame keeps the flags";
  EXPECT_EQ(track.control->runningTime, 0.0);
  track.scene->levelFlow().paused = false;
  track.control->update(track.world.get(), 0.05);
  EXPECT_EQ(track.control->triggers[4], 0);
  EXPECT_DOUBLE_EQ(ai->timeStep, 0.05);
  EXPECT_DOUBLE_EQ(idle->timeStep, 1.0 / 60.0) << "no body, no tick";
  EXPECT_DOUBLE_EQ(track.control->runningTime, currentGame() != nullptr ? currentGame()->frameTime : 0.05);
}
