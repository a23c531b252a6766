// The world renderer's event handlers on a stepped scene: rockets and
// meteors that hit, mines, changed ground, magnets and extra items.
#include <box2d/box2d.h>

#include <string>
#include <vector>

#include "../factory_support.h"
#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/events/connection_lists.h"
#include "minigame/events/minigame_events.h"
#include "minigame/framework/ecs/component_manager.h"
#include "minigame/state/scene.h"
#include "minigame/world/internal/effects.h"
#include "minigame/world/internal/events.h"
#include "world_test_support.h"

namespace zqv::worldtest {
namespace {

struct EventHandlers : WorldFixture {
  void SetUp() override {
    WorldFixture::SetUp();
    scope.state->scene = level.scene.get();
    modeSettings().mode = 2;
    map = level.scene->getGround(level.scene->groundsPart().currentGround).get()->getComponent<HeightMap2d>();
    map->heights.assign(400, 0.0f);
    map->deformation.assign(400, 0.0f);
    level.scene->player = body(0, 0);
    level.scene->player.get()->addComponent<Position>(0.0f, 0.0f);
    level.scene->levelGen().exitPosition[0] = 1000;
    renderer->frameSteps.playSound = [this](const std::string& name) { sounds.push_back(name); };
    renderer->effects().queue().clear();
    renderer->values.burstFlag = 0;
    renderer->connectEventHandlers();
  }
  void TearDown() override {
    scope.state->subscriptionList.releaseAll();
    scope.state->watchList.releaseAll();
    renderer->effects().queue().clear();
    scope.state->scene = nullptr;
    WorldFixture::TearDown();
  }
  EntityHandle body(float x, float y) {
    EntityHandle entity = level.world->entities->createEntity();
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(x, y);
    entity.get()->addComponent<RigidBody>(level.physics(0)->CreateBody(&def));
    return entity;
  }
  bool dug() const {
    for (float h : map->heights) {
      if (h != 0.0f) return true;
    }
    return false;
  }

  factory_support::Level level;
  HeightMap2d* map = nullptr;
  std::vector<std::string> sounds;
};

TEST_F(EventHandlers, ARocketKeepsItsFlagAndAnUndiggingOneStillBursts) {
  EntityHandle rocket = body(60, 0.5f);
  rocket.get()->addComponent<extraRocket>()->state = 5;
  rocket.get()->addComponent<extraInfo>()->scale = 1.0f;
  level.scene->emit<EventRocketGNDCreated>(rocket.get());
  EXPECT_EQ(rocket.get()->getComponent<extraRocket>()->state, 5);
  EXPECT_EQ(sounds, std::vector<std::string>{"rocket"});
  EXPECT_EQ(scope.state->watchList.size(), 1u);

  renderer->onProjectileDestroyed(rocket.get());
  EXPECT_FALSE(dug()) << "flag 5: neither 1 nor 10 or more";
  EXPECT_EQ(sounds.back(), "meteor_impact_metal");
  EXPECT_EQ(renderer->values.burstFlag, 1);
  EXPECT_EQ(renderer->values.lastExplosion.x, 60.0f);
  ASSERT_EQ(renderer->effects().queue().size(), 1u);
  EXPECT_EQ(renderer->effects().queue()[0].kind, 0) << "on the ground";

  rocket.get()->getComponent<extraRocket>()->state = 1;
  renderer->onProjectileDestroyed(rocket.get());
  EXPECT_TRUE(dug()) << "a ground rocket digs";
}

TEST_F(EventHandlers, BulletABurstsSmallerRightAndUpAfterTheAirDrop) {
  EntityHandle bullet = body(30, 10);
  extraRocket* rocket = bullet.get()->addComponent<extraRocket>();
  rocket->label1 = "bulletA";
  rocket->value7 = 0;
  renderer->onProjectileDestroyed(bullet.get());
  ASSERT_EQ(renderer->effects().queue().size(), 1u);
  const EffectRecord& burst = renderer->effects().queue()[0];
  EXPECT_EQ(burst.kind, 1) << "more than 1 above the ground";
  EXPECT_EQ(burst.scale, 0.5f);
  EXPECT_EQ(burst.x, 31.0f);
  EXPECT_FLOAT_EQ(burst.y, 10 - 2.5f + 1.5f - 1.0f);
  EXPECT_TRUE(renderer->effects().markerPoints.empty());
}

TEST_F(EventHandlers, MeteorsNeedTheirListEntryAndThePlayersHitDigsNothing) {
  EntityHandle stray = body(50, 0);
  stray.get()->addComponent<extrameteor>();
  stray.get()->addComponent<extraInfo>()->scale = 1.0f;
  renderer->onProjectileDestroyed(stray.get());
  EXPECT_TRUE(renderer->events().impactRecords.empty());
  EXPECT_FALSE(dug());

  EntityHandle meteor = body(50, 0);
  meteor.get()->addComponent<extrameteor>();
  meteor.get()->addComponent<extraInfo>()->scale = 1.0f;
  level.scene->emit<EventLavaCreated>(meteor.get());
  EXPECT_EQ(sounds.back(), "meteor_falling");
  meteor.get()->collector = level.scene->player.get();
  renderer->onProjectileDestroyed(meteor.get());
  ASSERT_EQ(renderer->events().impactRecords.size(), 1u);
  EXPECT_EQ(renderer->events().impactRecords[0].variant, 1);
  EXPECT_EQ(sounds.back(), "meteor_impact_metal");
  EXPECT_FALSE(dug());

  meteor.get()->collector = nullptr;
  renderer->onProjectileDestroyed(meteor.get());
  EXPECT_EQ(sounds.back(), "meteor_impact");
  EXPECT_TRUE(dug());
}

TEST_F(EventHandlers, MinesBlowUpInModeFiveAndDigElsewhere) {
  EntityHandle mine = body(40, 0);
  mine.get()->addComponent<extraMine>();
  modeSettings().mode = 5;
  level.scene->emit<EventMineDetonated>(mine.get());
  EXPECT_EQ(sounds, (std::vector<std::string>{"bomb_detonation", "landmine"}));
  EXPECT_EQ(renderer->effects().queue().size(), 1u);
  EXPECT_FALSE(dug());

  modeSettings().mode = 2;
  level.scene->emit<EventMineDetonated>(mine.get());
  EXPECT_EQ(renderer->effects().queue().size(), 1u);
  // A crater of 10 at x - 2 = 38: samples 76 to 85, deepest at 81.
  EXPECT_EQ(map->heights[76], 0.0f);
  EXPECT_NEAR(map->heights[81], -0.45f, 1e-5f);
  EXPECT_EQ(renderer->values.burstFlag, 1);
}

TEST_F(EventHandlers, AGroundChangeBeforeTheFirstSampleOnlyPlaysMagic) {
  ecs::Entity* ground = level.scene->getGround(level.scene->groundsPart().currentGround).get();
  level.scene->emit<EventGroundChanged>(ground, 0.2f, 0.1f);
  EXPECT_EQ(sounds, std::vector<std::string>{"magic"});
  EXPECT_TRUE(renderer->events().groundChanges.empty());

  map->heights[40] = 2;
  level.scene->emit<EventGroundChanged>(ground, 22.0f, 2.0f);  // x 20, from sample 39, 9 wide
  ASSERT_EQ(renderer->events().groundChanges.size(), 1u);
  EXPECT_EQ(renderer->events().groundChanges[0].x, 20.0f);
  EXPECT_EQ(renderer->events().groundChanges[0].height, 2.0f);
  EXPECT_EQ(renderer->events().groundChanges[0].halfWidth, 4);
}

TEST_F(EventHandlers, MagnetsAndSmokeFollowTheirEvents) {
  EntityHandle car = body(0, 0);
  level.scene->emit<EventStartMagnet>(car.get());
  EXPECT_EQ(renderer->events().magnetActive, 1);
  EXPECT_NE(car.get()->getComponent<extramagnet>(), nullptr);
  level.scene->emit<EventStopMagnet>(car.get());
  EXPECT_EQ(renderer->events().magnetActive, 0);
  EXPECT_EQ(car.get()->getComponent<extramagnet>(), nullptr);
  level.scene->emit<EventStartSmokeing>(car.get());
  EXPECT_EQ(renderer->events().smokingEntity, car.get());
  level.scene->emit<EventStopSmokeing>(car.get());
  EXPECT_EQ(renderer->events().smokingEntity, nullptr);
  level.scene->emit<EventRocketTick>();
  EXPECT_EQ(sounds.back(), "beep");
}

}  // namespace
}  // namespace zqv::worldtest
