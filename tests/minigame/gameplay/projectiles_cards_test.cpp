// Projectile creators, the card catalogue and decks, the meteors and the
// clean-ups between runs.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../factory_support.h"
#include "kernel/random.h"
#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/framework/ecs/component_manager.h"
#include "minigame/gameplay/game_rules.h"
#include "minigame/state/cards.h"

using namespace zqv;

namespace projectiles_cards_test {

using factory_support::Level;

TEST(Projectiles, KindsWeighTheirMassesAndFlyAsCreated) {
  Level level;
  EntityHandle projectile;
  level.factory.createProjectile(projectile, level.scene->worlds[0], level.scene->grounds[0], {1, 2}, {3, 4}, 3.1f,
                                 0.1f, 2, 1, 1);
  EntityHandle ball;
  level.factory.createGolfBall(ball, level.scene->worlds[0], level.scene->grounds[0], {1, 2}, {5, 0}, 7.0f, 0.2f, 0, 0);
  EntityHandle bullet;
  level.factory.createGunBullet(bullet, level.scene->worlds[0], level.scene->grounds[0], {1, 2}, {4, 6}, {9, 0}, 0, 0);
  EXPECT_NEAR(Level::body(projectile)->GetMass(), 50.0f, 1e-3f);
  EXPECT_NEAR(Level::body(ball)->GetMass(), 2.0f, 1e-4f);
  EXPECT_NEAR(Level::body(bullet)->GetMass(), 20.0f, 1e-3f);
  EXPECT_TRUE(Level::body(projectile)->IsBullet());
  EXPECT_TRUE(Level::body(bullet)->IsBullet());
  EXPECT_EQ(Level::body(projectile)->GetLinearVelocity(), b2Vec2(3, 4));
  EXPECT_EQ(Level::body(projectile)->GetAngularVelocity(), 3.1f);
  EXPECT_EQ(projectile.get()->getComponent<Collectable>()->fade, 0.5f) << "collect kind 1: a 0.5 s countdown";
  EXPECT_EQ(projectile.get()->getComponent<Sound>()->name, "meteor");
  const float factor = projectile.get()->getComponent<extraInfo>()->scale;
  EXPECT_GE(factor, 1.0f);
  EXPECT_LT(factor, 3.0f);
  EXPECT_EQ(ball.get()->getComponent<extraTrackInfo>()->extra, -1);
  const auto* edge = static_cast<const b2EdgeShape*>(Level::fixture(bullet)->GetShape());
  EXPECT_EQ(edge->m_vertex2, b2Vec2(3, 4)) << "the edge spans the firing distance";
  EXPECT_TRUE(bullet.get()->hasComponent<extraGun>());
}

TEST(Projectiles, GunBulletWithATrackNumberMeetsChassisAndWheels) {
  Level level;
  for (int32_t track : {0, 3}) {
    EntityHandle bullet;
    level.factory.createGunBullet(bullet, level.scene->worlds[0], level.scene->grounds[0], {1, 2}, {4, 2}, {9, 0},
                                  track, 0);
    const b2Filter filter = Level::fixture(bullet)->GetFilterData();
    EXPECT_EQ((filter.maskBits & 0x0006) == 0x0006, track != 0) << track;
    EXPECT_EQ(filter.maskBits & 0x0006, track != 0 ? 0x0006 : 0) << track;
  }
}

TEST(Projectiles, GolfBallKeepsItsSpinAndSlowsByDamping) {
  Level level;
  EntityHandle ball;
  level.factory.createGolfBall(ball, level.scene->worlds[1], level.scene->grounds[1], {10, 50}, {5, 0}, 7.0f, 0.2f, 0,
                               0);
  b2Body* body = Level::body(ball);
  body->SetGravityScale(0.0f);
  level.step(1, 60);
  EXPECT_FLOAT_EQ(body->GetAngularVelocity(), 7.0f);
  EXPECT_NEAR(body->GetLinearVelocity().x, 5.0f * std::pow(1.0f / (1.0f + 0.02f / 60.0f), 60.0f), 1e-3f);
}

TEST(Cards, TheCatalogueHoldsTheEightCardsInOrder) {
  const std::vector<CardRecord> cards = buildCardCatalogue();
  const std::vector<std::string> names = {"18_smallbullet",  "11_bigbullet",  "05_magnetbullet", "03_airpressbullet",
                                          "13_groundwalker", "02_aknabullet", "16_sorozat",      "25_bomb"};
  const int32_t costs[] = {1, 2, 3, 2, 3, 3, 1, 5};
  const int32_t values[] = {50, 70, 200, 170, 300, 210, 20, 100};
  ASSERT_EQ(cards.size(), 8u);
  for (size_t i = 0; i < cards.size(); ++i) {
    EXPECT_EQ(cards[i].name, names[i]);
    EXPECT_EQ(cards[i].cost, costs[i]) << i;
    EXPECT_EQ(cards[i].value, values[i]) << i;
    EXPECT_EQ(cards[i].state, 0);
  }
}

TEST(Cards, DecksOnlyInCardModesAndTheOpponentsIsShuffledButNotArmed) {
  {
    factory_support::ModeScope mode("minigame_HillClimb6");
    Level level;
    level.scene->cardDecks().cardDefinitions = buildCardCatalogue();
    testing::internal::CaptureStdout();
    level.scene->cardDecks().initDeck();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(level.scene->cardDecks().decks.empty());
  }
  factory_support::ModeScope mode("minigame_TankvsZombie");
  Level level;
  level.scene->cardDecks().cardDefinitions = buildCardCatalogue();
  level.scene->cardDecks().hasAiDeck = true;
  level.scene->cardDecks().initDeck();
  ASSERT_EQ(level.scene->cardDecks().decks.size(), 2u);
  const CardDeck& own = level.scene->cardDecks().decks[0];
  const CardDeck& opponent = level.scene->cardDecks().decks[1];
  ASSERT_EQ(opponent.cards.size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(opponent.cards[i].name, level.scene->cardDecks().cardDefinitions[i].name);
    EXPECT_GE(opponent.cards[i].level, 0);
    EXPECT_LT(opponent.cards[i].level, 100);
    EXPECT_EQ(own.cards[i].level, 0);
    EXPECT_EQ(own.cards[i].power, level.scene->cardDecks().cardDefinitions[i].value);
  }
  EXPECT_EQ(opponent.isAI, 1);
  EXPECT_EQ(own.isAI, 0);
  // Both are prepared and dealt; only the player's deal is shown.
  ASSERT_EQ(own.hand.size(), 4u);
  ASSERT_EQ(opponent.hand.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_FALSE(own.hand[i].empty());
    EXPECT_FLOAT_EQ(own.hand[i].dealDelay, 2.0f + 0.7f * static_cast<float>(i));
    EXPECT_EQ(opponent.hand[i].dealDelay, 0.0f);
  }
  EXPECT_FALSE(own.nextCard.empty());
  EXPECT_EQ(own.pile.size(), 3u);
}

// A long ground 3 on every flag-32 cell and a player at (20, 5).
struct MeteorTrack {
  explicit MeteorTrack(bool flagged = true) {
    Scene& scene = *level.scene;
    scene.groundsPart().playableGroundIndices = {1, 2, 3};
    for (const EntityHandle& ground : scene.grounds) {
      ground.get()->getComponent<HeightMap2d>()->heights.assign(2000, 0.0f);
    }
    if (flagged) scene.setTrackRange(0, 900, 32, 0);
    scene.player = level.world->entities->createEntity();
    scene.player.get()->addComponent<Position>(20.0f, 5.0f);
  }
  MeteorTrack(const MeteorTrack&) = delete;
  MeteorTrack& operator=(const MeteorTrack&) = delete;

  Level level;
};

TEST(Meteors, AttemptsEveryIntervalHalfSpawnAndNeverMoreThanTwoFly) {
  MeteorTrack track;
  Scene& scene = *track.level.scene;
  SetRandomSeed(99);
  int attempts = 0;
  int spawns = 0;
  double sinceAttempt = 0;
  size_t most = 0;
  for (int frame = 0; frame < 4000; ++frame) {
    const double before = scene.meteorsPart().meteorTimer;
    const size_t flying = scene.meteorsPart().meteors.size();
    scene.updateMeteors(0.1f);
    sinceAttempt += 0.1;
    most = std::max(most, scene.meteorsPart().meteors.size());
    if (scene.meteorsPart().meteorTimer < before) {
      ++attempts;
      EXPECT_GE(sinceAttempt, 2.0 - 1e-6) << frame;
      sinceAttempt = 0;
      spawns += scene.meteorsPart().meteors.size() > flying ? 1 : 0;
    }
    // Every other frame the meteors land, so the two-meteor cap is met too.
    if (frame % 50 == 0) {
      for (const EntityHandle& meteor : scene.meteorsPart().meteors)
        meteor.get()->getComponent<Collectable>()->collected = 1;
    }
  }
  EXPECT_GT(attempts, 100);
  EXPECT_GT(spawns, attempts * 3 / 10);
  EXPECT_LT(spawns, attempts * 7 / 10);
  EXPECT_EQ(most, 2u);
}

TEST(Meteors, StartAheadOfThePlayerFallingAtMinus3Minus5) {
  MeteorTrack track;
  Scene& scene = *track.level.scene;
  SetRandomSeed(7);
  for (int i = 0; i < 400 && scene.meteorsPart().meteors.size() < 2; ++i) scene.updateMeteors(0.5f);
  ASSERT_FALSE(scene.meteorsPart().meteors.empty());
  for (const EntityHandle& meteor : scene.meteorsPart().meteors) {
    const Position* at = meteor.get()->getComponent<Position>();
    const float k = at->y - 5.0f;  // o + 10
    const float o = k - 10.0f;
    EXPECT_GE(o, -1.0f - 1e-4f);
    EXPECT_LT(o, 1.0f);
    EXPECT_NEAR(at->x, 30.0f * o + 20.0f + 10.0f + 0.3f * (std::sqrt(20.0f * k + 25.0f) + 5.0f), 1e-3f);
    EXPECT_EQ(Level::body(meteor)->GetLinearVelocity(), b2Vec2(-3.0f, -5.0f));
    EXPECT_EQ(meteor.get()->getComponent<extraRocket>()->state, 10);
    EXPECT_EQ(meteor.get()->getComponent<extraTrackInfo>()->extra, 1);
  }
}

TEST(Meteors, NoneWithoutFlaggedCellsAndTheFullIntervalAfterAClear) {
  {
    MeteorTrack track(false);
    for (int i = 0; i < 200; ++i) track.level.scene->updateMeteors(0.5f);
    EXPECT_TRUE(track.level.scene->meteorsPart().meteors.empty());
  }
  MeteorTrack track;
  Scene& scene = *track.level.scene;
  for (int i = 0; i < 400 && scene.meteorsPart().meteors.empty(); ++i) scene.updateMeteors(0.5f);
  ASSERT_FALSE(scene.meteorsPart().meteors.empty());
  const EntityHandle first = scene.meteorsPart().meteors.front();
  scene.clearMeteors();
  EXPECT_TRUE(scene.meteorsPart().meteors.empty());
  EXPECT_EQ(first.get(), nullptr);
  scene.updateMeteors(1.9f);
  EXPECT_FLOAT_EQ(static_cast<float>(scene.meteorsPart().meteorTimer), 1.9f) << "no attempt before the full interval";
}

TEST(CleanUps, LevelEntitiesGoButCarsGroundsTrailerAndBodilessCollectablesStay) {
  Level level;
  Scene& scene = *level.scene;
  EntityHandle car;
  level.factory.createPlayerCar(car, scene.worlds[0], scene.grounds[0], 10, 5, nullptr);
  EntityHandle trailer;
  VECTOR2 hitch{0, 0};
  level.factory.createTrailer(trailer, scene.worlds[0], scene.grounds[0], 5, 5, hitch, 1.0f);
  EntityHandle pickup;
  level.factory.createCollectable(pickup, scene.worlds[0], scene.grounds[0], {3, 3}, 1, 1, 1, 0, 0);
  EntityHandle bodiless = level.world->entities->createEntity();
  bodiless.get()->addComponent<Collectable>(uint8_t{1});
  EntityHandle rocket = level.world->entities->createEntity();
  rocket.get()->addComponent<EntityInfo>("rocket");
  rocket.get()->addComponent<CarInfo>();
  EntityHandle zombie = level.world->entities->createEntity();
  zombie.get()->addComponent<EntityInfo>("zombie");
  zombie.get()->addComponent<CarInfo>();
  scene.removeLevelEntities();
  EXPECT_EQ(pickup.get(), nullptr);
  EXPECT_EQ(zombie.get(), nullptr);
  EXPECT_NE(car.get(), nullptr);
  EXPECT_NE(trailer.get(), nullptr);
  EXPECT_NE(scene.grounds[0].get(), nullptr);
  EXPECT_NE(bodiless.get(), nullptr);
  EXPECT_NE(rocket.get(), nullptr);
  scene.removeRockets();
  EXPECT_EQ(rocket.get(), nullptr);
  EXPECT_NE(car.get(), nullptr);
}

}  // namespace projectiles_cards_test
