#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <vector>

#include "../ecs_support.h"
#include "catalogue_support.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/view_components.h"
#include "minigame/framework/util/binder.h"

namespace {

using catalogue_support::Physics;
using catalogue_support::Types;
using ecs_support::WorldFixture;
using zqv::extraCollider;
using zqv::FixtureList;
using zqv::ecs::Entity;
using zqv::util::Handle;

using SpatialPhysicsViewTypes =
    Types<zqv::Position, zqv::Rotation, zqv::Size, zqv::Radius, zqv::DepthInfo, zqv::HeightMap2d, FixtureList,
          zqv::PhysicalWorld, zqv::RigidBody, zqv::Exit, zqv::GroundInfo, zqv::Obstackle, zqv::CollisionState,
          zqv::CollisionCache, extraCollider, zqv::DebugDraw2d, zqv::DrawShape2d, zqv::Camera>;

struct SilentDraw : b2Draw {
  void DrawPolygon(const b2Vec2*, int32, const b2Color&) override {}
  void DrawSolidPolygon(const b2Vec2*, int32, const b2Color&) override {}
  void DrawCircle(const b2Vec2&, float, const b2Color&) override {}
  void DrawSolidCircle(const b2Vec2&, float, const b2Vec2&, const b2Color&) override {}
  void DrawSegment(const b2Vec2&, const b2Vec2&, const b2Color&) override {}
  void DrawTransform(const b2Transform&) override {}
  void DrawPoint(const b2Vec2&, float, const b2Color&) override {}
};

struct TurnCounter {
  void turned() { ++turns; }
  int turns = 0;
};

TEST(SpatialComponents, DefaultsAndConstructorForms) {
  WorldFixture f;
  Entity* entity = f.create();
  Handle<Entity> ground = f.entities().createEntity();

  const zqv::DepthInfo* depth = entity->addComponent<zqv::DepthInfo>(0.1f, 0.25f, 3.0f);
  EXPECT_EQ(depth->thickness, 0.1f);
  EXPECT_EQ(depth->extent, 0.25f);
  EXPECT_EQ(depth->reserved, 0.0f);
  EXPECT_EQ(depth->depth, 3.0f);
  EXPECT_EQ(depth->reserved2, 0.0f);

  EXPECT_EQ(entity->addComponent<zqv::GroundInfo>(ground)->layers, 3);
  const zqv::GroundInfo* layered = entity->addComponent<zqv::GroundInfo>(ground, 1 << 4);
  EXPECT_EQ(layered->layers, 16);
  EXPECT_EQ(layered->ground.get(), ground.get());

  const zqv::HeightMap2d* map = entity->addComponent<zqv::HeightMap2d>();
  EXPECT_EQ(map->spacing, 0.5f);
  EXPECT_EQ(map->reserved, 0);
  EXPECT_EQ(map->world.cell(), nullptr);

  const zqv::Camera* camera = entity->addComponent<zqv::Camera>();
  EXPECT_EQ(camera->enabled, 1);
  EXPECT_EQ(camera->zoom, 0.0f);
  EXPECT_EQ(entity->addComponent<zqv::DrawShape2d>()->selector, -1);
  EXPECT_EQ(entity->addComponent<zqv::Obstackle>(uint8_t{1})->flag, 1);

  const zqv::CollisionState* state = entity->addComponent<zqv::CollisionState>(ground);
  EXPECT_EQ(state->partner.get(), ground.get());
  EXPECT_EQ(state->touching, 0);
  EXPECT_EQ(state->onFullTurn, nullptr);
  const extraCollider* collider = entity->addComponent<extraCollider>();
  EXPECT_EQ(collider->touched, 0);
  EXPECT_TRUE(collider->hitters.empty());
}

TEST(SpatialComponents, ASecondPositionReplacesTheFirst) {
  WorldFixture f;
  Entity* entity = f.create();
  entity->addComponent<zqv::Position>(1.0f, 2.0f);
  struct Seen {
    void removed(zqv::ecs::World*, Entity* e, int32_t) {
      const auto* old = e->getComponent<zqv::Position>();
      values.push_back(old != nullptr ? old->x : -1.0f);
    }
    std::vector<float> values;
  } seen;
  zqv::ecs::EventComponentRemoved::Handler handler;
  zqv::util::bindFirst(&Seen::removed, &seen, handler);
  auto connection = f.world->connect<zqv::ecs::EventComponentRemoved>(handler);
  const zqv::Position* second = entity->addComponent<zqv::Position>(3.0f, 4.0f);
  EXPECT_EQ(seen.values, std::vector<float>{1.0f}) << "the old one is still there when its removal is announced";
  EXPECT_EQ(entity->getComponent<zqv::Position>(), second);
  EXPECT_EQ(second->x, 3.0f);
  EXPECT_EQ(second->y, 4.0f);
}

TEST(SpatialComponents, HasComponentAgreesWithGetComponentForEveryType) {
  Physics physics;
  WorldFixture f;
  Entity* bare = f.create();
  catalogue_support::expectHasAgreesWithGet(*bare, SpatialPhysicsViewTypes{});
  Entity* some = f.create();
  some->addComponent<zqv::Position>(0.0f, 0.0f);
  some->addComponent<zqv::Size>(1.0f, 2.0f);
  some->addComponent<FixtureList>();
  some->addComponent<zqv::RigidBody>(physics.box());
  some->addComponent<zqv::CollisionCache>();
  some->addComponent<zqv::Camera>();
  catalogue_support::expectHasAgreesWithGet(*some, SpatialPhysicsViewTypes{});
  EXPECT_TRUE(some->hasComponent<zqv::RigidBody>());
  EXPECT_FALSE(some->hasComponent<zqv::Exit>());
}

TEST(PhysicsComponents, RemovingRigidBodyDestroysItsBodiesAndSkipsNulls) {
  Physics physics;
  WorldFixture f;
  Entity* entity = f.create();
  entity->addComponent<zqv::Position>(5.0f, 6.0f);
  zqv::RigidBody* bodies = entity->addComponent<zqv::RigidBody>(physics.box(1.0f));
  bodies->bodies.push_back(nullptr);
  bodies->bodies.push_back(physics.box(2.0f));
  b2Body* other = physics.box(3.0f);
  ASSERT_EQ(physics.world->GetBodyCount(), 3);
  EXPECT_TRUE(entity->removeComponent(zqv::ecs::componentTypeId<zqv::RigidBody>()));
  EXPECT_EQ(physics.world->GetBodyCount(), 1);
  EXPECT_EQ(physics.world->GetBodyList(), other);
  EXPECT_EQ(physics.goodbyes.fixtures.size(), 2u);
  const zqv::Position* position = entity->getComponent<zqv::Position>();
  EXPECT_EQ(position->x, 5.0f);
  EXPECT_EQ(position->y, 6.0f);

  Entity* goal = f.create();
  goal->addComponent<zqv::Exit>()->body = other;
  goal->destroy();
  EXPECT_EQ(physics.world->GetBodyCount(), 0) << "the exit marker destroys its body";
  goal = f.create();
  goal->addComponent<zqv::Exit>();
  goal->destroy();  // no body to destroy
}

TEST(PhysicsComponents, PhysicalWorldsQueueEachWorldAndListenerOnce) {
  Physics physics;
  auto* secondWorld = new b2World(b2Vec2(0.0f, -7.5f));
  auto* listener = new b2ContactListener();
  WorldFixture f;
  Entity* first = f.create();
  Entity* second = f.create();
  zqv::PhysicalWorld* component = first->addComponent<zqv::PhysicalWorld>(physics.world, listener);
  component->retiredTo = &physics.retired;
  EXPECT_EQ(component->stepping, 1);
  EXPECT_EQ(component->lastStep, 0.0);
  component->contacts.push_back({Handle<Entity>(first), Handle<Entity>(second)});
  second->addComponent<zqv::PhysicalWorld>(secondWorld, listener)->retiredTo = &physics.retired;
  first->destroy();
  second->destroy();
  EXPECT_EQ(physics.retired.worlds, (std::vector<b2World*>{physics.world, secondWorld}));
  EXPECT_EQ(physics.retired.listeners, std::vector<b2ContactListener*>{listener});
  Entity* again = f.create();
  again->addComponent<zqv::PhysicalWorld>(physics.world, listener)->retiredTo = &physics.retired;
  again->destroy();
  EXPECT_EQ(physics.retired.worlds.size(), 2u) << "a world already queued is not queued again";
}

TEST(PhysicsComponents, DestroyingAnEntityWithEveryTypeReleasesEachThingOnce) {
  Physics physics;
  WorldFixture f;
  Handle<Entity> ground = f.entities().createEntity();
  Handle<Entity> handle = f.entities().createEntity();
  Entity* entity = handle.get();
  b2Body* main = physics.box();
  b2Body* part = physics.box(2.0f);
  TurnCounter turns;

  entity->addComponent<zqv::Position>(1.0f, 2.0f);
  entity->addComponent<zqv::Rotation>(0.0f, 1.0f);
  entity->addComponent<zqv::Size>(1.0f, 1.0f);
  entity->addComponent<zqv::Radius>(0.5f);
  entity->addComponent<zqv::DepthInfo>(0.1f, 0.25f, 0.0f);
  zqv::HeightMap2d* map = entity->addComponent<zqv::HeightMap2d>();
  map->heights = {0.0f, 1.0f, 4.0f};
  map->deformation = {0.0f, 0.0f, 0.0f};
  map->world = handle;
  FixtureList* fixtures = entity->addComponent<FixtureList>();
  fixtures->segments = {main->GetFixtureList(), nullptr, part->GetFixtureList()};
  fixtures->first = {main->GetFixtureList()};
  zqv::PhysicalWorld* physical = entity->addComponent<zqv::PhysicalWorld>(physics.world, new b2ContactListener());
  physical->retiredTo = &physics.retired;
  physical->contacts.push_back({handle, ground});
  zqv::RigidBody* rigid = entity->addComponent<zqv::RigidBody>(main);
  rigid->bodies.push_back(part);
  entity->addComponent<zqv::Exit>()->body = physics.box(4.0f);
  entity->addComponent<zqv::GroundInfo>(ground);
  entity->addComponent<zqv::Obstackle>(uint8_t{0})->owner = ground;
  zqv::CollisionState* state = entity->addComponent<zqv::CollisionState>(ground);
  zqv::util::Functor<void()> onTurn;
  zqv::util::bindFirst(&TurnCounter::turned, &turns, onTurn);
  state->onFullTurn = onTurn.impl->clone();
  zqv::CollisionCache* cache = entity->addComponent<zqv::CollisionCache>();
  cache->partners = {ground, handle};
  cache->previousPartners = {ground};
  extraCollider* collider = entity->addComponent<extraCollider>();
  collider->hitters = {ground, ground};
  collider->partners = {handle};
  entity->addComponent<zqv::DebugDraw2d>(new SilentDraw());
  entity->addComponent<zqv::DrawShape2d>()->lines.push_back({0.0f, 0.0f, 1.0f, 1.0f});
  entity->addComponent<zqv::Camera>()->target = ground;
  catalogue_support::expectHasAgreesWithGet(*entity, SpatialPhysicsViewTypes{});

  entity->destroy();
  EXPECT_FALSE(handle.isAlive());
  EXPECT_EQ(physics.world->GetBodyCount(), 0);
  ASSERT_EQ(physics.goodbyes.fixtures.size(), 3u);
  for (const auto& [fixture, count] : physics.goodbyes.fixtures) EXPECT_EQ(count, 1);
  EXPECT_EQ(physics.retired.worlds, std::vector<b2World*>{physics.world});
  EXPECT_EQ(physics.retired.listeners.size(), 1u);
  EXPECT_EQ(*ground.cell(), 2) << "every handle to the ground was released but the test's own";
}

TEST(PhysicsComponents, CollisionStateCountsFullTurnsInTheAir) {
  WorldFixture f;
  Handle<Entity> ground = f.entities().createEntity();
  zqv::CollisionState* state = f.create()->addComponent<zqv::CollisionState>(ground);
  TurnCounter turns;
  zqv::util::Functor<void()> onTurn;
  zqv::util::bindFirst(&TurnCounter::turned, &turns, onTurn);
  state->onFullTurn = onTurn.impl->clone();

  const double tenDegrees = 10.0 * 3.14159265358979323846 / 180.0;
  for (int frame = 0; frame < 36; ++frame) state->advance(false, 1.0, tenDegrees);
  EXPECT_EQ(turns.turns, 0) << "360 degrees in doubles is still short of 2 pi as a float";
  EXPECT_EQ(state->touching, 0);
  EXPECT_EQ(state->airTime, 36.0);
  state->advance(false, 1.0, tenDegrees);
  EXPECT_EQ(turns.turns, 1) << "370 degrees";
  EXPECT_EQ(state->rotation, 0.0);
  EXPECT_EQ(state->maxRotation, 0.0);
  state->advance(false, 0.5, -tenDegrees * 2);
  EXPECT_DOUBLE_EQ(state->rotation, -tenDegrees);
  EXPECT_DOUBLE_EQ(state->minRotation, tenDegrees) << "counting again from 0, backwards";
  EXPECT_EQ(state->maxRotation, 0.0);

  state->advance(true, 0.25, 5.0);
  EXPECT_EQ(state->touching, 1);
  EXPECT_EQ(state->airTime, 0.0);
  EXPECT_EQ(state->rotation, 0.0);
  EXPECT_EQ(state->minRotation, 0.0);
  EXPECT_EQ(state->contactTime, 0.25);
  state->advance(true, 0.25, 5.0);
  EXPECT_EQ(state->contactTime, 0.5);
  state->advance(false, 0.1, 0.0);
  EXPECT_EQ(state->contactTime, 0.0);
  EXPECT_DOUBLE_EQ(state->airTime, 0.1);
  EXPECT_EQ(turns.turns, 1);
}

}  // namespace
