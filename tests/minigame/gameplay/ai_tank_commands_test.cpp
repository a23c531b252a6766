// The opponent tank's commands over real Box2D wheel joints.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include "../factory_support.h"
#include "../minigame_scope.h"
#include "kernel/random.h"
#include "minigame/components/ai_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/framework/ecs/component_manager.h"

using namespace zqv;

namespace ai_tank_commands_test {

// A box on two wheels of radius 0.5, one a set, each on a motor joint.
struct Tank {
  Tank() {
    b2World* world = level.scene->worlds[0].get()->getComponent<PhysicalWorld>()->world;
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(20, 3);
    chassis = world->CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(1.5f, 0.4f);
    chassis->CreateFixture(&box, 1.0f);
    entity = level.world->entities->createEntity();
    ecs::Entity* tank = entity.get();
    tank->addComponent<RigidBody>(chassis);
    wheels = tank->addComponent<DualWheels>();
    for (int k = 0; k < 2; ++k) {
      def.position.Set(k == 0 ? 21.2f : 18.8f, 2.4f);
      b2Body* wheel = world->CreateBody(&def);
      b2CircleShape circle;
      circle.m_radius = 0.5f;
      wheel->CreateFixture(&circle, 1.0f);
      b2WheelJointDef joint;
      joint.Initialize(chassis, wheel, wheel->GetPosition(), b2Vec2(0, 1));
      joint.enableMotor = true;
      wheels->sets[k].count = 1;
      wheels->sets[k].bodies[0] = wheel;
      wheels->sets[k].joints[0] = world->CreateJoint(&joint);
    }
    control = tank->addComponent<AITankControl>(entity);
  }
  Tank(const Tank&) = delete;
  Tank& operator=(const Tank&) = delete;

  void run(const char* command, const char* previous = "none") {
    control->header.next = command;
    control->header.current = previous;
    control->header.value2 = 1;
    control->update(1.0 / 60.0);
  }
  b2WheelJoint* joint(int set) { return static_cast<b2WheelJoint*>(wheels->sets[set].joints[0]); }

  factory_support::Level level;
  testsupport::MinigameScope scope{level.scene.get()};
  EntityHandle entity;
  b2Body* chassis = nullptr;
  DualWheels* wheels = nullptr;
  AITankControl* control = nullptr;
};

TEST(AITankCommands, BrakeNearlyStillEndsInItsFrame) {
  Tank tank;
  tank.chassis->SetLinearVelocity(b2Vec2(0.005f, 0));
  tank.control->header.queue = {"pause"};
  tank.run("brake");
  EXPECT_EQ(tank.control->header.next, "pause");
  EXPECT_EQ(tank.joint(0)->GetMotorSpeed(), 0.0f);
  EXPECT_EQ(tank.joint(1)->GetMaxMotorTorque(), tank.control->value3);

  tank.chassis->SetLinearVelocity(b2Vec2(2.0f, 0));
  tank.control->header.queue = {"pause"};
  tank.run("brake");
  EXPECT_EQ(tank.control->header.next, "brake") << "still moving";
}

TEST(AITankCommands, ShootStopResumesForwardOnlyAfterForward) {
  struct Case {
    const char* previous;
    const char* resumed;
  };
  for (const Case& c : {Case{"forward", "forward"}, Case{"backward", "backward"}, Case{"brake", "backward"},
                        Case{"pause", "backward"}}) {
    Tank tank;
    tank.run("shoot_stop", c.previous);
    EXPECT_EQ(tank.control->header.next, "brake") << c.previous;
    EXPECT_EQ(tank.control->header.queue, (std::deque<std::string>{"pause_short", c.resumed})) << c.previous;
  }
}

TEST(AITankCommands, BackwardPastTheLimitTurnsBackInTheSameFrame) {
  Tank tank;
  tank.control->range = 25.0f;
  tank.run("backward");
  EXPECT_EQ(tank.control->header.next, "brake");
  EXPECT_EQ(tank.control->header.queue, (std::deque<std::string>{"pause", "forward"}));
  EXPECT_FLOAT_EQ(tank.joint(0)->GetMotorSpeed(), tank.control->value1 / 0.5f);

  Tank inside;
  inside.control->range = 5.0f;
  inside.run("backward");
  EXPECT_EQ(inside.control->header.next, "backward") << "a finished drive with nothing queued keeps driving";
}

TEST(AITankCommands, EachDriveDrawsValuesWithinFivePercentAboveTheBase) {
  Tank tank;
  tank.control->base1 = 10.0f;
  tank.control->base2 = 500.0f;
  tank.control->base3 = 80.0f;
  for (uint32_t seed = 1; seed < 30; ++seed) {
    SetRandomSeed(seed);
    tank.run("forward");
    EXPECT_GE(tank.control->value1, 10.0f);
    EXPECT_LE(tank.control->value1, 10.5f);
    EXPECT_GE(tank.control->value2, 500.0f);
    EXPECT_LE(tank.control->value2, 525.0f);
    EXPECT_GE(tank.control->value3, 80.0f);
    EXPECT_LE(tank.control->value3, 84.0f);
    EXPECT_FLOAT_EQ(tank.joint(1)->GetMotorSpeed(), -tank.control->value1 / 0.5f) << "toward larger x";
  }
}

TEST(AITankCommands, StartBrakesThreeSecondsThenQueuesBrake) {
  Tank tank;
  tank.control->header.queue = {"forward"};
  int frames = 0;
  while (tank.control->header.next == "start" && frames < 400) {
    tank.control->update(0.5);
    ++frames;
  }
  EXPECT_EQ(frames, 7) << "3 s counted from the first frame, done below 0";
  EXPECT_EQ(tank.control->header.next, "forward");
  EXPECT_EQ(tank.control->header.queue, (std::deque<std::string>{"brake"}));
  antMenu menu;
  tank.control->header.value2 = 1;
  tank.control->header.next = "brake";
  tank.chassis->SetLinearVelocity(b2Vec2(0, 0));
  menu.updateAITanks(0.01f);
  EXPECT_EQ(tank.control->header.next, "brake") << "brake finished and gave way to the queued brake";
  EXPECT_EQ(tank.control->header.current, "brake");
}

}  // namespace ai_tank_commands_test
