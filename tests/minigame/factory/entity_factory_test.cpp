#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../factory_support.h"
#include "minigame/components/object_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/view_components.h"
#include "minigame/factory/contact_listener.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"

using namespace zqv;
using factory_support::Level;
using factory_support::ModeScope;

namespace {

void expectFilter(const b2Filter& filter, uint16_t category, uint16_t mask, int16_t group, const char* what) {
  EXPECT_EQ(filter.categoryBits, category) << what;
  EXPECT_EQ(filter.maskBits, mask) << what;
  EXPECT_EQ(filter.groupIndex, group) << what;
}

// Box2D's standard test, as the world's contact filter applies it.
bool collide(const b2Filter& a, const b2Filter& b) {
  b2World physics(b2Vec2(0.0f, 0.0f));
  b2BodyDef definition;
  b2Body* body = physics.CreateBody(&definition);
  b2CircleShape circle;
  circle.m_radius = 1.0f;
  b2FixtureDef fixture;
  fixture.shape = &circle;
  fixture.filter = a;
  b2Fixture* first = body->CreateFixture(&fixture);
  fixture.filter = b;
  b2Fixture* second = body->CreateFixture(&fixture);
  b2ContactFilter filter;
  return filter.ShouldCollide(first, second);
}

TEST(CollisionFilters, KindsAndTheWheelMaskOfModeSeven) {
  ModeScope tank("minigame_TankvsZombie");
  Scene scene;
  expectFilter(scene.collisionFilter(1, 0), 0x0001, 0x001F, 0, "ground");
  expectFilter(scene.collisionFilter(2, 0), 0x0002, 0x008F, -1, "chassis");
  expectFilter(scene.collisionFilter(4, 0), 0x0004, 0x0003, -1, "wheel");
  expectFilter(scene.collisionFilter(8, 0), 0x0008, 0xFFF9, 0, "projectile");
  expectFilter(scene.collisionFilter(16, 0), 0x0010, 0x0011, 0, "soldier variant");
  expectFilter(scene.collisionFilter(32, 3), 0x0100, 0x000A, 0, "soldier slot 3");
  expectFilter(scene.collisionFilter(41, 0), 0x0008, 0x000B, 0, "object 41");
  expectFilter(scene.collisionFilter(81, 0), 0x0008, 0xFFFF, 0, "object 81");
  expectFilter(scene.collisionFilter(3, 0), 0, 0, 0, "unknown kind");
  expectFilter(scene.collisionFilter(32, 40), 0, 0x000A, 0, "slot past the bits");

  EXPECT_FALSE(collide(scene.filters().filterKind2(), scene.filters().filterKind4())) << "a car's chassis and wheels";
  EXPECT_FALSE(collide(scene.filters().filterKind4(), scene.filters().filterKind4()));
  EXPECT_TRUE(collide(scene.filters().filterKind2(), scene.filters().filterKind1()));
  EXPECT_FALSE(collide(scene.filters().filterKind4(), scene.filters().filterKind81()))
      << "logs pass under wheels outside mode 7";
  {
    ModeScope tractor("minigame_uphillTractor");
    expectFilter(scene.collisionFilter(4, 0), 0x0004, 0x000B, -1, "wheel in mode 7");
    EXPECT_TRUE(collide(scene.filters().filterKind4(), scene.filters().filterKind81()));
    EXPECT_FALSE(collide(scene.filters().filterKind2(), scene.filters().filterKind4()));
  }
}

double area(const std::vector<VECTOR2>& points) {
  double sum = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const VECTOR2& a = points[i];
    const VECTOR2& b = points[(i + 1) % points.size()];
    sum += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  return sum / 2;
}

TEST(Triangulation, TableOfOutlines) {
  std::vector<VECTOR2> trailer;
  for (const VECTOR2& p : std::vector<VECTOR2>{{243, 60},
                                               {243, 72},
                                               {125, 72},
                                               {125, 170},
                                               {115, 170},
                                               {115, 82},
                                               {-125, 82},
                                               {-125, 123},
                                               {-134, 123},
                                               {-134, 60}}) {
    trailer.push_back({p.x / 100.0f, (p.y - 60.0f) / 100.0f});
  }
  struct Case {
    const char* name;
    std::vector<VECTOR2> outline;
    bool ok;
    size_t triangles;
  };
  const Case cases[] = {
      {"counter-clockwise square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true, 2},
      {"clockwise box", {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}, true, 2},
      {"three collinear points", {{0, 0}, {1, 0}, {2, 0}}, false, 0},
      {"two points", {{0, 0}, {1, 0}}, false, 0},
      {"trailer outline", trailer, true, 8},
  };
  for (const Case& c : cases) {
    std::vector<VECTOR2> triangles;
    EXPECT_EQ(triangulatePolygon(c.outline, triangles), c.ok) << c.name;
    ASSERT_EQ(triangles.size(), c.triangles * 3) << c.name;
    if (!c.ok) continue;
    double covered = 0;
    for (size_t i = 0; i < triangles.size(); i += 3) {
      const double part = area({triangles[i], triangles[i + 1], triangles[i + 2]});
      EXPECT_GT(std::abs(part), 0.0) << c.name << ": no flat triangle";
      covered += std::abs(part);
    }
    EXPECT_NEAR(covered, std::abs(area(c.outline)), 1e-4) << c.name << ": the triangles cover the outline once";
  }
}

TEST(EntityFactory, UserDataNamesLiveEntitiesOnly) {
  Level level;
  EntityHandle entity = level.world->entities->createEntity();
  const uintptr_t value = userDataOf(entity);
  EXPECT_EQ(value, indexToUserData(entity.get()->id));
  EXPECT_EQ(entityFromUserData(level.world.get(), value).get(), entity.get());
  EXPECT_EQ(userDataToIndex(0), -1);
  EXPECT_EQ(indexToUserData(-1), 0u);
  EXPECT_EQ(entityFromUserData(level.world.get(), 0).get(), nullptr);
  entity.get()->destroy();
  EXPECT_EQ(userDataOf(entity), 0u);
  EXPECT_EQ(entityFromUserData(level.world.get(), value).get(), nullptr);

  // Every body a creator makes carries its entity.
  EntityHandle fuel;
  level.factory.createFuel(fuel, level.scene->worlds[2], level.scene->grounds[2], 4, 1, 1, 1, 5);
  EXPECT_EQ(Level::body(fuel)->GetUserData().pointer, userDataOf(fuel));
  EXPECT_EQ(Level::body(level.scene->grounds[2])->GetUserData().pointer, userDataOf(level.scene->grounds[2]));
}

TEST(EntityFactory, PhysicalWorldIsRetiredOnceOnItsSceneAndLivesUntilTheSceneGoes) {
  Level level;
  const EntityHandle& dynamics = level.scene->worlds[0];
  const auto* physical = dynamics.get()->getComponent<PhysicalWorld>();
  ASSERT_NE(physical, nullptr);
  EXPECT_EQ(dynamics.get()->getComponent<EntityInfo>()->name, "dynamics");
  EXPECT_EQ(physical->stepping, 1);
  b2World* physics = physical->world;
  EXPECT_EQ(physics->GetGravity().x, 0.0f);
  EXPECT_EQ(physics->GetGravity().y, -7.5f);
  const auto* draw = dynamics.get()->getComponent<DebugDraw2d>();
  ASSERT_NE(draw, nullptr);
  EXPECT_EQ(draw->draw->GetFlags(), static_cast<uint32>(b2Draw::e_shapeBit));

  const int32_t id = dynamics.get()->id;
  level.world->entities->destroyEntity(id);
  level.world->entities->destroyEntity(id);
  const RetiredWorlds& retired = level.scene->retiredWorlds;
  EXPECT_EQ(retired.worlds, std::vector<b2World*>{physics});
  EXPECT_EQ(retired.listeners.size(), 1u);
  EXPECT_EQ(physics->GetBodyCount(), 1) << "the ground's body is still there";
  // Every world waits for the scene, which goes after the entities.
  level.world->releaseManagers();
  EXPECT_EQ(retired.worlds.size(), 5u);
}

TEST(EntityFactory, FixedMassKeepsTheCentreAndScalesTheInertia) {
  Level level;
  b2BodyDef definition;
  definition.type = b2_dynamicBody;
  b2Body* body = level.physics(0)->CreateBody(&definition);
  b2PolygonShape box;
  box.SetAsBox(1.0f, 0.5f, b2Vec2(2.0f, 1.0f), 0.0f);
  body->CreateFixture(&box, 3.0f);
  const b2Vec2 centre = body->GetLocalCenter();
  const float inertia = body->GetInertia();
  const float mass = body->GetMass();
  setBodyMass(body, 40.0f);
  EXPECT_FLOAT_EQ(body->GetMass(), 40.0f);
  EXPECT_FLOAT_EQ(body->GetLocalCenter().x, centre.x);
  EXPECT_FLOAT_EQ(body->GetLocalCenter().y, centre.y);
  EXPECT_NEAR(body->GetInertia(), inertia / mass * 40.0f, 1e-3f);
}

TEST(Grounds, ChunksOfTwentySamplesAndTheWall) {
  Level level;
  level.scene->terrain().baseHeights.assign(100, 1.0f);
  const EntityHandle& ground = level.scene->grounds[2];
  level.factory.setGroundFromTerrain(level.scene->worlds[2], ground, 0, 20);
  const auto* map = ground.get()->getComponent<HeightMap2d>();
  ASSERT_EQ(map->heights.size(), 41u);
  auto* fixtures = ground.get()->getComponent<FixtureList>();
  ASSERT_GE(fixtures->segments.size(), 2u);
  EXPECT_TRUE(fixtures->segments.size() == 2 || fixtures->segments[2] == nullptr) << "the lone last sample";
  b2Fixture* first = fixtures->segments[0];
  const auto* chain0 = static_cast<const b2ChainShape*>(first->GetShape());
  const auto* chain1 = static_cast<const b2ChainShape*>(fixtures->segments[1]->GetShape());
  ASSERT_EQ(chain0->m_count, 21);
  ASSERT_EQ(chain1->m_count, 21);
  EXPECT_EQ(chain0->m_vertices[0].x, 10.0f) << "built from the right end";
  EXPECT_EQ(chain1->m_vertices[20].x, 10.0f) << "neighbours share their end sample";
  EXPECT_EQ(first->GetFilterData().categoryBits, 0x0001);
  b2Body* body = Level::body(ground);
  int count = 0;
  for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) ++count;
  EXPECT_EQ(count, 3) << "two chains and the wall";

  level.factory.buildGroundBody(level.scene->worlds[2], ground, first->GetFilterData(), 1);
  EXPECT_EQ(fixtures->segments[0], first);
  int polygons = 0;
  count = 0;
  for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
    ++count;
    polygons += f->GetType() == b2Shape::e_polygon ? 1 : 0;
  }
  EXPECT_EQ(count, 3);
  EXPECT_EQ(polygons, 1);

  // A chunk asked for past the end has no samples and is skipped.
  level.factory.buildGroundBody(level.scene->worlds[2], ground, first->GetFilterData(), 7);
  EXPECT_LE(fixtures->segments.size(), 3u);
}

// A new ground over the playable pieces: the strip takes the factory's knot
// step, offset and envelope, and the ground gets its chain body.
TEST(Grounds, AStripGroundFollowsTheEnvelopeItIsGiven) {
  Level level;
  level.scene->groundsPart().playableGroundIndices = {1, 2};
  level.scene->grounds[1].get()->getComponent<HeightMap2d>()->heights.assign(41, 1.0f);
  level.scene->grounds[2].get()->getComponent<HeightMap2d>()->heights.assign(41, 3.0f);
  const struct {
    int32_t lower;
    float height;
  } cases[] = {{0, 3.5f}, {1, 1.5f}};
  for (const auto& c : cases) {
    const EntityHandle ground = level.world->entities->createEntity();
    level.factory.setGroundStrip(level.scene->worlds[0], ground, level.scene->collisionFilter(1, 0), 10, 0.5f, c.lower);
    const auto* map = ground.get()->getComponent<HeightMap2d>();
    ASSERT_EQ(map->heights.size(), 41u) << c.lower;
    EXPECT_FLOAT_EQ(map->heights[0], c.height) << c.lower;
    EXPECT_FLOAT_EQ(map->heights[15], c.height) << c.lower;
    EXPECT_NE(ground.get()->getComponent<RigidBody>(), nullptr) << c.lower;
  }
}

TEST(Grounds, ABallRestsAndABoxSlidesOverAChunkBorderSmoothly) {
  Level level;
  const EntityHandle& ground = level.scene->grounds[2];
  EXPECT_EQ(ground.get()->getComponent<HeightMap2d>()->heights.size(), 300u);

  EntityHandle ball;
  level.factory.createBall(ball, level.scene->worlds[2], ground, {5.0f, 2.0f}, 0.5f, 3, 0.0f);
  b2Body* ballBody = Level::body(ball);
  EXPECT_FALSE(ballBody->IsAwake()) << "the ball starts asleep";
  level.step(2, 30);
  EXPECT_EQ(ballBody->GetPosition().y, 2.0f) << "and stays put untouched";
  ballBody->SetAwake(true);
  level.step(2, 240);
  EXPECT_NEAR(ballBody->GetPosition().y, 0.5f, 0.03f);

  b2BodyDef definition;
  definition.type = b2_dynamicBody;
  definition.position.Set(7.0f, 0.5f);
  b2Body* box = level.physics(2)->CreateBody(&definition);
  b2PolygonShape shape;
  shape.SetAsBox(0.5f, 0.5f);
  b2FixtureDef fixture;
  fixture.shape = &shape;
  fixture.density = 1.0f;
  fixture.friction = 0.0f;
  fixture.filter = level.scene->filters().filterKind1();
  box->CreateFixture(&fixture);
  box->SetLinearVelocity(b2Vec2(4.0f, 0.0f));
  float highest = 0;
  for (int i = 0; i < 90; ++i) {
    level.step(2, 1);
    highest = std::max(highest, box->GetLinearVelocity().y);
  }
  EXPECT_GT(box->GetPosition().x, 11.0f) << "crossed x 10";
  EXPECT_LT(highest, 0.05f) << "no jump at the border";
  EXPECT_NEAR(box->GetLinearVelocity().x, 4.0f, 0.05f);
}

TEST(Grounds, GroundLayoutAndTheCamera) {
  Level level;
  const ecs::Entity* ground = level.scene->grounds[1].get();
  EXPECT_EQ(ground->getComponent<EntityInfo>()->name, "ground");
  EXPECT_TRUE(ground->hasComponent<extraCollider>());
  EXPECT_TRUE(ground->hasComponent<Rotation>());
  EXPECT_EQ(ground->getComponent<HeightMap2d>()->world.get(), level.scene->worlds[1].get());
  EXPECT_EQ(ground->getComponent<HeightMap2d>()->deformation.size(), 300u);

  EntityHandle camera;
  level.factory.createCamera(camera, level.scene->grounds[1]);
  EXPECT_EQ(camera.get()->getComponent<EntityInfo>()->name, "camera");
  EXPECT_EQ(camera.get()->getComponent<Camera>()->target.get(), ground);
  const auto* shape = camera.get()->getComponent<DrawShape2d>();
  EXPECT_EQ(static_cast<uint32_t>(shape->selector), 0xFF2255FFu);
  ASSERT_EQ(shape->lines.size(), 3u);
  EXPECT_EQ(shape->lines[2].x1, -0.5f);
  EXPECT_EQ(shape->lines[2].y2, -2.3f);
}

TEST(SceneGrounds, RebuildingStripsRebuildsTheCoveredChunksOnly) {
  factory_support::Level level;
  Scene& scene = *level.scene;
  auto* map = scene.grounds[2].get()->getComponent<HeightMap2d>();
  map->heights[5] = 1;
  map->heights[25] = 1;
  scene.rebuildGroundStrips(0, 15, 2);
  const auto* fixtures = scene.grounds[2].get()->getComponent<FixtureList>();
  const auto* chunk0 = static_cast<const b2ChainShape*>(fixtures->segments[0]->GetShape());
  const auto* chunk1 = static_cast<const b2ChainShape*>(fixtures->segments[1]->GetShape());
  EXPECT_EQ(chunk0->m_vertices[15].y, 1.0f) << "sample 5, counted from the right end";
  EXPECT_EQ(chunk1->m_vertices[15].y, 0.0f) << "sample 25 is not covered";
  EXPECT_EQ(fixtures->segments[1]->GetFilterData().maskBits, 0x1F);
}

}  // namespace
