#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_friction_joint.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../factory_support.h"
#include "minigame/components/ai_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/factory/entity_factory.h"
#include "minigame/framework/behave/actions.h"
#include "minigame/framework/ecs/entity_manager.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/framework/util/binder.h"
#include "minigame/state/scene.h"
#include "minigame/systems/minigame_systems.h"
#include "minigame/systems/zombie_state.h"

using namespace zqv;

namespace {

constexpr float kZombieStep = 1.0f / 64.0f;  // exact, so the joints' reaction forces are too

behave::Status zombieWalkStatus(behave::Status* status) { return *status; }

struct ZombieFigure : testing::Test {
  ZombieFigure() : world(new ecs::World()), scene(new Scene()), factory(scene.get(), world.get()) {
    scene->world = world.get();
    EntityHandle dynamics;
    factory.createPhysicalWorld(dynamics);
    scene->worlds.push_back(dynamics);
    scene->player = world->entities->createEntity();
    anim->setScene(world.get(), scene);
  }
  ~ZombieFigure() override {
    anim.reset();
    world->releaseManagers();
    scene.reset();
  }

  b2World* physics() const { return scene->worlds[0].get()->getComponent<PhysicalWorld>()->world; }
  // A body of mass 1 without fixtures, flying along x at 64 when dynamic.
  b2Body* body(b2BodyType type, float x) {
    b2BodyDef definition;
    definition.type = type;
    definition.position.Set(x, 0);
    definition.gravityScale = 0;
    definition.linearVelocity.Set(type == b2_dynamicBody ? 64.0f : 0.0f, 0);
    b2Body* made = physics()->CreateBody(&definition);
    const b2MassData unit{1.0f, b2Vec2(0, 0), 1.0f};
    made->SetMassData(&unit);
    return made;
  }
  // Holds the body to a still one with at most that force.
  b2Joint* anchor(b2Body* moving, float maxForce) {
    b2FrictionJointDef definition;
    definition.Initialize(moving, body(b2_staticBody, moving->GetPosition().x + 3), moving->GetPosition());
    definition.maxForce = maxForce;
    return physics()->CreateJoint(&definition);
  }
  EntityHandle figure(const std::vector<b2Body*>& bodies) {
    EntityHandle e = world->entities->createEntity();
    RigidBody* rigid = e.get()->addComponent<RigidBody>();
    rigid->bodies = bodies;
    e.get()->addComponent<CollisionState>(EntityHandle());
    e.get()->addComponent<AnimState>();
    return e;
  }
  // One world step whose joints' reaction forces the figure then reads.
  void step() {
    physics()->Step(kZombieStep, 8, 4);
    scene->worlds[0].get()->getComponent<PhysicalWorld>()->lastStep = kZombieStep;
  }
  // One animation frame; what it printed.
  std::string frame(double dt) {
    testing::internal::CaptureStdout();
    anim->runUpdate(world.get(), dt);
    return testing::internal::GetCapturedStdout();
  }

  util::smartPtr<ecs::World> world;
  util::smartPtr<Scene> scene;
  EntityFactory factory;
  util::smartPtr<AnimSystem> anim{new AnimSystem()};
};

TEST_F(ZombieFigure, AJointAtTheBreakForceTearsAndOneJustBelowStays) {
  struct Case {
    float force;
    bool torn;
  };
  float x = 0;
  for (const Case& c : {Case{140.0f, true}, Case{139.9f, false}}) {
    SCOPED_TRACE(c.force);
    b2Body* limb = body(b2_dynamicBody, x += 100);
    anchor(limb, c.force);
    const EntityHandle e = figure({limb});
    step();
    ZombieState state(scene.get(), e);
    EXPECT_EQ(state.update(), behave::Success);
    EXPECT_EQ(limb->GetJointList() == nullptr, c.torn);
  }
}

TEST_F(ZombieFigure, TearingStopsAtTheFirstBodyThatIsNotDynamic) {
  b2Body* first = body(b2_dynamicBody, 0);
  b2Body* still = body(b2_staticBody, 100);
  b2Body* last = body(b2_dynamicBody, 200);
  anchor(first, 500);
  anchor(last, 500);
  const EntityHandle e = figure({first, still, last});
  step();
  ZombieState state(scene.get(), e);
  state.update();
  EXPECT_EQ(first->GetJointList(), nullptr);
  EXPECT_NE(last->GetJointList(), nullptr);
  // Paused: nothing is torn.
  scene->levelFlow().paused = true;
  still->SetType(b2_dynamicBody);
  EXPECT_EQ(state.update(), behave::Failure);
  EXPECT_NE(last->GetJointList(), nullptr);
}

TEST_F(ZombieFigure, TheTouchCollapsesTheFigureAndItGoesTwoSecondsLater) {
  b2Body* limb = body(b2_staticBody, 0);
  b2PolygonShape box;
  box.SetAsBox(0.5f, 0.5f);
  b2FixtureDef sensor;
  sensor.shape = &box;
  sensor.isSensor = true;
  limb->CreateFixture(&sensor);
  const EntityHandle e = figure({limb});
  attachZombieBehaviour(scene.get(), e);
  EXPECT_EQ(e.get()->getComponent<CollisionState>()->partner.get(), scene->player.get());
  // Another behaviour still running keeps the entity after its death.
  behave::Status walking = behave::Running;
  util::Functor<behave::Status()> walk;
  util::bindFirst(&zombieWalkStatus, &walking, walk);
  e.get()->getComponent<AnimState>()->setBehavior("walk", new behave::ActionFunctor(walk));

  for (int i = 0; i < 3; ++i) EXPECT_EQ(frame(0.125), "");
  EXPECT_EQ(limb->GetType(), b2_staticBody);

  e.get()->getComponent<CollisionState>()->touching = 1;
  EXPECT_EQ(frame(0.125), "touchTarget()\n");
  EXPECT_EQ(limb->GetType(), b2_dynamicBody);
  EXPECT_TRUE(limb->IsAwake());
  EXPECT_FALSE(limb->GetFixtureList()->IsSensor());
  // The wait counts the touch frame: 16 frames of 0.125 s make the 2.0 s.
  for (int i = 0; i < 14; ++i) ASSERT_EQ(frame(0.125), "") << i;
  EXPECT_EQ(frame(0.125), "zombie is dead\n");
  ASSERT_NE(e.get(), nullptr);
  EXPECT_EQ(e.get()->getComponent<AnimState>()->trees.count("zombie"), 0u);
  walking = behave::Success;
  frame(0.125);
  EXPECT_EQ(e.get(), nullptr);
}

}  // namespace
