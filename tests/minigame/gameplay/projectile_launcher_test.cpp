// The launcher over a bare level: shooters are small dynamic boxes with a
// side, targets actors of the other side.
#include "minigame/components/projectile_launcher.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>

#include "../factory_support.h"
#include "../minigame_scope.h"
#include "kernel/random.h"
#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/framework/ecs/component_manager.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/world/internal/effects.h"
#include "minigame/world/jzvrender.h"

using namespace zqv;

namespace projectile_launcher_test {

struct Range {
  // With a front end, its game object's state is the current minigame.
  explicit Range(antMenu* frontEnd = nullptr) : scope{level.scene.get(), frontEnd} {}
  Range(const Range&) = delete;
  Range& operator=(const Range&) = delete;

  // An actor of the side at (x, y) on ground 0.
  EntityHandle actor(int32_t side, float x, float y) {
    EntityHandle entity = level.world->entities->createEntity();
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(x, y);
    def.gravityScale = 0.0f;
    b2Body* body = level.physics(0)->CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    body->CreateFixture(&box, 1.0f);
    ecs::Entity* e = entity.get();
    e->addComponent<RigidBody>(body);
    e->addComponent<Position>(x, y);
    e->addComponent<GroundInfo>(level.scene->grounds[0]);
    e->addComponent<extraTrackInfo>(side, 2);
    e->addComponent<extraSoldier>()->value8 = x;
    return entity;
  }
  EntityHandle fire(const char* kind, util::HandlePair<ecs::Entity>& pair) {
    FireRequest request;
    request.kind = kind;
    request.shooterAndTarget = &pair;
    launcher.fire(request);
    return launcher.lastFired;
  }
  static b2Body* body(const EntityHandle& entity) { return factory_support::Level::body(entity); }

  factory_support::Level level;
  testsupport::MinigameScope scope;
  ProjectileLauncher launcher;
};

// A range in a game object with a world renderer, over a flat ground of 200
// samples.
struct WatchedRange {
  WatchedRange() {
    game.renderer = new jzvrender();
    range.level.scene->groundsPart().currentGround = 0;
    ecs::Entity* ground = range.level.scene->grounds[0].get();
    HeightMap2d* map = ground->getComponent<HeightMap2d>();
    if (map == nullptr) map = ground->addComponent<HeightMap2d>();
    map->spacing = 0.5f;
    map->heights.assign(200, 0.0f);
    map->deformation.assign(200, 0.0f);
  }
  ~WatchedRange() { range.level.world->releaseManagers(); }
  WatchedRange(const WatchedRange&) = delete;
  WatchedRange& operator=(const WatchedRange&) = delete;

  float groundSum() const {
    const HeightMap2d* map = range.level.scene->grounds[0].get()->getComponent<HeightMap2d>();
    float sum = 0;
    for (float h : map->heights) sum += h;
    return sum;
  }

  Kocsi3D game{"minigame"};
  Range range{game.frontEnd};
};

TEST(Launcher, BombsDropFromTheReleasePointInMode4AndAboveTheLaunchElsewhere) {
  for (uint32_t seed = 1; seed < 40; ++seed) {
    Range range;
    SetRandomSeed(seed);
    util::HandlePair<ecs::Entity> pair{range.actor(0, 20, 10), {}};
    const EntityHandle bomb = range.fire("bomb", pair);
    ASSERT_NE(bomb.get(), nullptr);
    const b2Vec2 at = Range::body(bomb)->GetPosition();
    EXPECT_GE(at.x, 20.0f - 1.2f + 1.0f);
    EXPECT_LE(at.x, 20.0f - 1.2f + 6.0f);
    EXPECT_GE(at.y, 10.0f - 0.6f + 14.0f);
    EXPECT_LE(at.y, 10.0f - 0.6f + 16.0f);
    EXPECT_EQ(Range::body(bomb)->GetLinearVelocity(), b2Vec2(10.0f, -16.0f));
  }
  factory_support::ModeScope mode("minigame_FlyRacer");
  Range range;
  shotPoints().bomb = VECTOR2{7.0f, 30.0f};
  util::HandlePair<ecs::Entity> pair{range.actor(0, 20, 10), {}};
  const EntityHandle bomb = range.fire("bomb", pair);
  EXPECT_EQ(Range::body(bomb)->GetPosition(), b2Vec2(7.0f, 30.0f));
  EXPECT_EQ(Range::body(bomb)->GetLinearVelocity(), b2Vec2(10.0f, -16.0f));
}

TEST(Launcher, RocketLoopsAtOneSecondAndIsOnlyPulledHomeAfter13) {
  Range range;
  range.launcher.lifetime = 10;
  util::HandlePair<ecs::Entity> pair{range.actor(0, 20, 10), {}};
  const EntityHandle rocket = range.fire("rocket", pair);
  extraRocket* flight = rocket.get()->getComponent<extraRocket>();
  flight->value1 = 0.99f;
  range.launcher.update(0.01f);
  const float t = 3.0f * 3.14159265f / 4.0f;
  EXPECT_NEAR(Range::body(rocket)->GetLinearVelocity().x, 25.0f * std::cos(t), 1e-3f);
  EXPECT_NEAR(Range::body(rocket)->GetLinearVelocity().y, 25.0f * std::sin(t) + 5.0f, 1e-3f);
  flight->value1 = 1.4f;
  Range::body(rocket)->SetLinearVelocity(b2Vec2(1.0f, 2.0f));
  range.launcher.update(0.01f);
  EXPECT_EQ(Range::body(rocket)->GetLinearVelocity(), b2Vec2(1.0f, 2.0f)) << "no velocity is set any more";
  const b2Vec2 toward = Range::body(pair.first)->GetPosition() - Range::body(rocket)->GetPosition();
  range.level.physics(0)->Step(1.0f / 60.0f, 8, 4);
  const float pull = 30000.0f / Range::body(rocket)->GetMass() / 60.0f;
  EXPECT_NEAR(Range::body(rocket)->GetLinearVelocity().x, 1.0f + pull * toward.x / toward.Length(), 1e-2f);
}

TEST(Launcher, EqualCandidatesKeepTheFirstFound) {
  Range range;
  util::HandlePair<ecs::Entity> pair{range.actor(0, 0, 10), {}};
  const EntityHandle first = range.actor(1, 12, 10);
  const EntityHandle second = range.actor(1, 12, 10);
  const EntityHandle tooNear = range.actor(1, 2, 10);
  for (const EntityHandle* e : {&first, &second, &tooNear}) {
    extraSoldier* soldier = e->get()->getComponent<extraSoldier>();
    soldier->modelOffset[0] = soldier->value8;
  }
  EntityHandle found;
  range.launcher.findTarget(found, 1, pair, false);
  EXPECT_EQ(found.get(), first.get());
  range.launcher.findTarget(found, 0, pair, false);
  EXPECT_EQ(found.get(), nullptr) << "no actor of side 0 ahead";
  range.level.scene->player = pair.first;
  range.launcher.findTarget(found, 0, pair, true);
  EXPECT_EQ(found.get(), pair.first.get()) << "side 0 aiming at the car";
}

TEST(Launcher, ASide1ShotCarriesItsSideAndExplodesIntoTheListOfItsTarget) {
  Range range;
  range.launcher.lifetime = 10;
  const EntityHandle target = range.actor(0, 5, 10);
  target.get()->getComponent<extraTrackInfo>()->value = 5;
  util::HandlePair<ecs::Entity> pair{range.actor(1, 20, 10), target};
  const EntityHandle shot = range.fire("bullet", pair);
  const extraTrackInfo* track = shot.get()->getComponent<extraTrackInfo>();
  EXPECT_EQ(track->side, 0);
  EXPECT_EQ(track->value, 5);
  EXPECT_EQ(track->extra, 1);
  EXPECT_EQ(shot.get()->getComponent<extraRocket>()->value3, -300.0f);
  shot.get()->getComponent<Collectable>()->collected = 1;
  range.launcher.update(1.0f / 60.0f);
  EXPECT_EQ(shot.get(), nullptr);
  EXPECT_TRUE(range.launcher.projectiles.empty());
  ASSERT_EQ(explosionList(0).size(), 1u);
  EXPECT_EQ(explosionList(0)[0].damage, -300.0f);
  EXPECT_EQ(explosionList(0)[0].radius, 9.0f);
  EXPECT_TRUE(explosionList(1).empty());
}

TEST(Launcher, UnknownKindsMakeNothingAndOldProjectilesGoInTheSameUpdate) {
  Range range;
  util::HandlePair<ecs::Entity> pair{range.actor(0, 20, 10), {}};
  const size_t entities = range.level.world->entities->table.size();
  range.fire("laser", pair);
  EXPECT_EQ(range.launcher.lastFired.get(), nullptr);
  EXPECT_TRUE(range.launcher.projectiles.empty());
  EXPECT_EQ(range.level.world->entities->table.size(), entities);

  range.launcher.lifetime = 0.5f;
  const EntityHandle bullet = range.fire("bullet", pair);
  range.launcher.update(0.3f);
  EXPECT_NE(bullet.get(), nullptr);
  EXPECT_EQ(range.launcher.projectiles.size(), 1u);
  range.launcher.update(0.3f);
  EXPECT_EQ(bullet.get(), nullptr);
  EXPECT_TRUE(range.launcher.projectiles.empty());
}

TEST(Launcher, ARocketFlashesAndItsHitBurstsAndDigsInTheRenderer) {
  WatchedRange w;
  jzvrender& renderer = *w.game.renderer;
  util::HandlePair<ecs::Entity> pair{w.range.actor(0, 20, 10), {}};
  w.range.level.scene->player = pair.first;
  const EntityHandle rocket = w.range.fire("rocket", pair);
  ASSERT_NE(rocket.get(), nullptr);
  // The muzzle flash: kind 3 half a unit behind the launch, 1.2 above it.
  ASSERT_EQ(renderer.effects().queue().size(), 1u);
  const EffectRecord& flash = renderer.effects().queue()[0];
  EXPECT_EQ(flash.kind, 3);
  EXPECT_NEAR(flash.x, 20.0f + 2.5f - 1.2f - 0.5f, 1e-4f);
  EXPECT_NEAR(flash.y, 10.0f + 1.5f - 0.6f + 1.2f - 1.0f, 1e-4f);
  EXPECT_NEAR(flash.z, 2.7f - 2.0f, 1e-4f);
  EXPECT_EQ(flash.scale, 0.5f);
  EXPECT_EQ(renderer.effects().markerPoints.size(), 1u);

  // The hit: the renderer's burst and its crater in the shown ground.
  rocket.get()->getComponent<Collectable>()->collected = 1;
  w.range.launcher.lifetime = 10;
  w.range.launcher.update(1.0f / 60.0f);
  ASSERT_EQ(rocket.get(), nullptr);
  ASSERT_EQ(renderer.effects().queue().size(), 2u) << "the hit's burst";
  EXPECT_LE(renderer.effects().queue()[1].kind, 1);
  EXPECT_EQ(renderer.values.burstFlag, 1);
  EXPECT_LT(w.groundSum(), 0.0f) << "a crater";
}

TEST(Launcher, AShotThatHitsAShootableLeavesTheRendererAHitEffect) {
  WatchedRange w;
  util::HandlePair<ecs::Entity> pair{w.range.actor(0, 20, 10), {}};
  const EntityHandle shootable = w.range.actor(1, 23, 11);
  shootable.get()->addComponent<extraShootable>();
  const EntityHandle bullet = w.range.fire("bullet", pair);
  const size_t before = w.game.renderer->effects().queue().size();
  extraCollider* collider = bullet.get()->getComponent<extraCollider>();
  ASSERT_NE(collider, nullptr);
  collider->touched = 1;
  collider->partners.push_back(shootable);
  w.range.launcher.lifetime = 10;
  w.range.launcher.update(1.0f / 60.0f);
  EXPECT_EQ(shootable.get(), nullptr);
  ASSERT_GE(w.game.renderer->effects().queue().size(), before + 1);
  EXPECT_EQ(w.game.renderer->effects().queue()[before].kind, 3) << "the shot's hit effect comes first";
}

TEST(Launcher, HomingLiftsItsAimOverATargetInTheAir) {
  for (const uint8_t blown : {uint8_t{0}, uint8_t{1}}) {
    WatchedRange w;
    Range& range = w.range;
    range.launcher.lifetime = 10;
    const EntityHandle target = range.actor(1, 40, 10);
    target.get()->getComponent<extraSoldier>()->flagA = blown;
    util::HandlePair<ecs::Entity> pair{range.actor(0, 20, 10), target};
    const EntityHandle shot = range.fire("bullet", pair);
    extraRocket* flight = shot.get()->getComponent<extraRocket>();
    flight->label1 = "homer";
    flight->label2 = "homer";
    b2Body* body = Range::body(shot);
    // Level with the target, 10 short of it, at rest.
    body->SetTransform(Range::body(target)->GetPosition() - b2Vec2(10.0f, 0.0f), 0.0f);
    body->SetLinearVelocity(b2Vec2(0, 0));
    range.launcher.update(1.0f / 60.0f);
    ASSERT_NE(shot.get(), nullptr);
    const b2Vec2 v = body->GetLinearVelocity();
    if (blown == 0) {
      EXPECT_NEAR(v.x, 1.0f, 1e-4f);
      EXPECT_NEAR(v.y, 0.0f, 1e-4f);
    } else {
      // Aim 15 up and 15 ahead of the target: (25, 15) away.
      EXPECT_NEAR(v.x, 25.0f / std::sqrt(850.0f), 1e-4f);
      EXPECT_NEAR(v.y, 15.0f / std::sqrt(850.0f), 1e-4f);
    }
  }
}

}  // namespace projectile_launcher_test
