#include <gtest/gtest.h>

#include <cmath>

#include "../factory_support.h"
#include "kernel/random.h"
#include "minigame/components/ai_components.h"
#include "minigame/components/object_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/vehicle_components.h"

using namespace zqv;
using factory_support::Level;

namespace {

TEST(LevelPickups, TheEndGroundsGiveTheZeroFilter) {
  Level level;
  for (int index = 0; index < 5; ++index) {
    EntityHandle fuel;
    EntityHandle power;
    level.factory.createFuel(fuel, level.scene->worlds[2], level.scene->grounds[static_cast<size_t>(index)], 3, 1, 1, 1,
                             2);
    level.factory.createPowerapp(power, level.scene->worlds[2], level.scene->grounds[static_cast<size_t>(index)], 3, 1,
                                 0.6f, 0.6f, 1);
    const uint16_t category = index == 0 || index == 4 ? 0 : 1;
    const uint16_t mask = index == 0 || index == 4 ? 0 : 0x1F;
    for (const EntityHandle* pickup : {&fuel, &power}) {
      const b2Filter filter = Level::fixture(*pickup)->GetFilterData();
      EXPECT_EQ(filter.categoryBits, category) << "ground " << index;
      EXPECT_EQ(filter.maskBits, mask) << "ground " << index;
      EXPECT_TRUE(Level::fixture(*pickup)->IsSensor());
    }
  }
}

TEST(LevelPickups, FuelAndPowerUpValues) {
  Level level;
  EntityHandle fuel;
  level.factory.createFuel(fuel, level.scene->worlds[2], level.scene->grounds[2], 3, 1, 0.8f, 1.2f, 12.5f);
  const ecs::Entity* can = fuel.get();
  EXPECT_EQ(can->getComponent<EntityInfo>()->name, "fuel");
  EXPECT_EQ(can->getComponent<Sound>()->name, "fuel");
  EXPECT_EQ(can->getComponent<Fuel>()->amount, 12.5);
  EXPECT_EQ(can->getComponent<Fuel>()->capacity, 12.5);
  EXPECT_EQ(can->getComponent<Collectable>()->removeWhenCollected, 0);
  EXPECT_TRUE(can->hasComponent<extraDeletable>());
  EXPECT_FALSE(can->hasComponent<Rotation>());
  const auto* box = static_cast<const b2PolygonShape*>(Level::fixture(fuel)->GetShape());
  b2AABB bounds;
  box->ComputeAABB(&bounds, b2Transform(b2Vec2(0, 0), b2Rot(0)), 0);
  EXPECT_NEAR(bounds.lowerBound.x, -0.4f - 0.01f, 1e-5f) << "the box stands on the origin";
  EXPECT_NEAR(bounds.lowerBound.y, -0.01f, 1e-5f);
  EXPECT_NEAR(bounds.upperBound.y, 1.21f, 1e-5f);

  EntityHandle power;
  level.factory.createPowerapp(power, level.scene->worlds[2], level.scene->grounds[2], 3, 1, 0.6f, 0.6f, 123456);
  const ecs::Entity* up = power.get();
  EXPECT_EQ(up->getComponent<EntityInfo>()->name, "powerapp");
  EXPECT_EQ(up->getComponent<Sound>()->name, "star");
  EXPECT_EQ(up->getComponent<extraProperties>()->value1, 0);
  EXPECT_EQ(up->getComponent<extraProperties>()->value2, 123456);
  EXPECT_EQ(up->getComponent<Collectable>()->removeWhenCollected, 1);
  EXPECT_EQ(up->getComponent<Collectable>()->fade, 1.0f);
  EXPECT_TRUE(up->hasComponent<extraCollectable>());

  // Without a live physical world there is nothing to build in.
  EntityHandle none = power;
  level.factory.createFuel(none, EntityHandle(), level.scene->grounds[2], 3, 1, 1, 1, 1);
  EXPECT_FALSE(none.isAlive());
}

TEST(Pickups, CollectableSoundsFollowWhatTheyGive) {
  Level level;
  struct Case {
    int32_t stars, coins;
    double time;
    const char* sound;
  };
  const Case cases[] = {{1, 5, 3, "star"}, {0, 5, 3, "coin"}, {0, 0, 3, "time"}, {0, 0, 0, nullptr}};
  for (const Case& c : cases) {
    EntityHandle bonus;
    level.factory.createCollectable(bonus, level.scene->worlds[2], level.scene->grounds[2], {2, 2}, 1, 1, c.stars,
                                    c.coins, c.time);
    const Sound* sound = bonus.get()->getComponent<Sound>();
    if (c.sound == nullptr) {
      EXPECT_EQ(sound, nullptr);
    } else {
      ASSERT_NE(sound, nullptr);
      EXPECT_EQ(sound->name, c.sound);
    }
    EXPECT_EQ(bonus.get()->getComponent<Bonus>()->coins, c.coins);
    EXPECT_EQ(bonus.get()->getComponent<Collectable>()->removeWhenCollected, 1);
  }
}

TEST(Pickups, MineAndSpecialHostBehaviours) {
  Level level;
  EntityHandle mine;
  level.factory.createMinePickup(mine, level.scene->worlds[2], level.scene->grounds[2], {2, 2}, 1, 1, 4);
  EntityHandle special;
  level.factory.createSpecial(special, level.scene->worlds[2], level.scene->grounds[2], {4, 2}, 1, 1, true, false);
  for (const EntityHandle* e : {&mine, &special}) {
    ASSERT_TRUE(e->isAlive());
    const AnimState* host = e->get()->getComponent<AnimState>();
    ASSERT_NE(host, nullptr);
    // The mine arms itself; the balloon placement attaches the special's.
    EXPECT_EQ(host->trees.size(), e == &mine ? 1u : 0u);
  }
}

TEST(Pickups, PropsTakeTheirKindsFilters) {
  Level level;
  EntityHandle rock;
  level.factory.createRock(rock, level.scene->worlds[2], level.scene->grounds[2], {3, 0}, 2, 1, 0.5f);
  EXPECT_EQ(Level::fixture(rock)->GetFilterData().maskBits, 0x001F);
  EXPECT_NEAR(Level::fixture(rock)->GetAABB(0).lowerBound.y, 0.5f - 0.01f, 1e-5f) << "raised by one";

  EntityHandle soldier;
  level.factory.createSoldierBody(soldier, level.scene->worlds[2], level.scene->grounds[2], {3, 0}, 2, 1, 0.5f, 1, 0,
                                  2);
  EXPECT_EQ(Level::fixture(soldier)->GetFilterData().categoryBits, 0x0080);
  EXPECT_NEAR(Level::fixture(soldier)->GetAABB(0).upperBound.x, 3.5f + 0.01f, 1e-5f) << "a quarter of the width";
  EXPECT_TRUE(soldier.get()->hasComponent<extraSoldier>());

  EntityHandle dropped;
  level.factory.createDroppedBonus(dropped, level.scene->worlds[2], level.scene->grounds[2], 3, 2, 0.75f, 0.75f, -1.1f,
                                   2.0f, 1.0f, 1, 1);
  EXPECT_EQ(Level::fixture(dropped)->GetFilterData().maskBits, 0xFFF9);
  EXPECT_EQ(Level::body(dropped)->GetLinearVelocity().x, 2.0f);
  EXPECT_EQ(dropped.get()->getComponent<Bonus>()->condition, -1.1f);
}

TEST(LevelObstacles, ALogIsAHexagonThatSleeps) {
  Level level;
  EntityHandle log;
  level.factory.createFaronk(log, level.scene->worlds[2], level.scene->grounds[2], {4, 3}, 1.0f, 2, false);
  b2Body* body = Level::body(log);
  EXPECT_FALSE(body->IsAwake());
  EXPECT_EQ(body->GetLinearVelocity().y, 0.0f);
  const auto* hexagon = static_cast<const b2PolygonShape*>(body->GetFixtureList()->GetShape());
  ASSERT_EQ(hexagon->m_count, 6);
  const float corners[6][2] = {{1, 0}, {0.5f, 0.866f}, {-0.5f, 0.866f}, {-1, 0}, {-0.5f, -0.866f}, {0.5f, -0.866f}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(hexagon->m_vertices[i].x, corners[i][0], 1e-3f) << i;
    EXPECT_NEAR(hexagon->m_vertices[i].y, corners[i][1], 1e-3f) << i;
  }
  EXPECT_NEAR(body->GetMass(), 140.0f * 1.5f * std::sqrt(3.0f), 0.05f);
  EXPECT_EQ(body->GetFixtureList()->GetFriction(), 1.3f);
  EXPECT_EQ(body->GetFixtureList()->GetFilterData().maskBits, 0xFFFF);
  const ecs::Entity* entity = log.get();
  EXPECT_EQ(entity->getComponent<GroundInfo>()->layers, 4);
  const auto* track = entity->getComponent<extraTrackInfo>();
  EXPECT_EQ(track->side, 1);
  EXPECT_EQ(track->value, 2);
  EXPECT_EQ(track->extra, -1);
  EXPECT_EQ(entity->getComponent<Radius>()->radius, 1.0f);
  EXPECT_EQ(entity->getComponent<Obstackle>()->flag, 0);
  EXPECT_FALSE(entity->hasComponent<extraType>());
}

TEST(LevelObstacles, RocksDrawTheirVariantFromTheEngineGenerator) {
  Level level;
  SetRandomSeed(77);
  const int32_t first = NextRandom() % 8 + 1;
  const int32_t second = NextRandom() % 8 + 1;
  SetRandomSeed(77);
  EntityHandle a;
  EntityHandle b;
  level.factory.createRocklit(a, level.scene->worlds[2], level.scene->grounds[2], {4, 3}, 0.5f, 0, true);
  level.factory.createRocklit(b, level.scene->worlds[2], level.scene->grounds[2], {6, 3}, 0.5f, 0, true);
  EXPECT_EQ(a.get()->getComponent<EntityInfo>()->name, "rocklit");
  EXPECT_EQ(a.get()->getComponent<Sound>()->name, "faronk");
  EXPECT_EQ(a.get()->getComponent<extraType>()->value, first);
  EXPECT_EQ(b.get()->getComponent<extraType>()->value, second);
}

}  // namespace
