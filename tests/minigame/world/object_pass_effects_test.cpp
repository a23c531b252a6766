// The level object pass's boxes and trailers, pick-ups, balloons and mines,
// smoke trails, explosion bursts and lava bursts.
#include <box2d/box2d.h>

#include <cmath>

#include "effects/particle_world.h"
#include "kernel/random.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/world/internal/effects.h"
#include "minigame/world/internal/events.h"
#include "minigame/world/internal/object_pass.h"
#include "object_pass_support.h"

namespace zqv::worldtest {
namespace {

constexpr float kPi = 3.1415927f;

using ObjectPassBoxes = ObjectPassFixture;

TEST_F(ObjectPassBoxes, BoxesTakeTurnsAmongThreeMeshesInEachCall) {
  Model("dobozok", {"Box001", "Box002", "Box004", "Box005"});
  for (int i = 0; i < 4; ++i) Place("box", static_cast<float>(i), 0, 0, 0.25f);
  Pass(0);
  EXPECT_EQ(drawn.Names(), (std::vector<std::string>{"Box002", "Box004", "Box005", "Box002"}));
  ExpectMatrixNear(drawn.draws[0].matrix, S(0.0084f) * rotateZ(0.25f) * T(0, 0, 11.5f));
  Pass(0);
  EXPECT_EQ(drawn.draws.front().mesh, "Box002");
}

TEST_F(ObjectPassBoxes, AMissingBoxModelIsReportedForEveryBox) {
  Place("box", 1, 0);
  Place("box", 2, 0);
  EXPECT_EQ(Pass(0), "DOBOZ kint maradt\nDOBOZ kint maradt\n");
}

ecs::Entity* Trailer(ObjectPassFixture& f, float angle, float wheelAngle) {
  ecs::Entity* trailer = f.Place("trailer", 2, 3, 0, angle);
  b2BodyDef def;
  def.position.Set(1, 2.5f);
  def.angle = wheelAngle;
  DualWheels* wheels = trailer->addComponent<DualWheels>();
  wheels->sets[0].count = 1;
  wheels->sets[0].bodies[0] = f.layers[0]->CreateBody(&def);
  return trailer;
}

TEST_F(ObjectPassBoxes, TrailerWheelsTurnAboutTheCentreRecordedByTheLastDraw) {
  Model("utanfuto", {"frame", "kerek_jobbhatso", "kerek_balhatso"});
  Trailer(*this, 0.4f, 0.7f);
  Pass(0);
  ASSERT_EQ(drawn.Names(), (std::vector<std::string>{"frame", "kerek_jobbhatso", "kerek_balhatso"}));
  MATRIX4 base = S(0.012f);
  base.m[13] = -0.6f;
  ExpectMatrixNear(drawn.draws[0].matrix, base * rotateZ(0.4f) * T(2, 3, 11.5f));
  const MATRIX4 wheel = rotateZ(0.7f) * S(0.012f) * T(1, 2.5f, 11.5f);
  ExpectMatrixNear(drawn.draws[1].matrix, wheel);  // the first draw turns about the origin
  ExpectMatrixNear(drawn.draws[2].matrix, wheel);
  Pass(0);
  ExpectMatrixNear(drawn.draws[1].matrix, T(-0.5f, -0.5f, 0) * wheel);  // then about the wheel's centre

  ClearPlaced();
  Trailer(*this, 1.1f, 0.0f);
  Pass(0);
  ExpectMatrixNear(drawn.draws[1].matrix, T(-0.5f, -0.5f, 0) * S(0.012f) * T(1, 2.5f, 11.5f));
}

using ObjectPassPickups = ObjectPassFixture;

TEST_F(ObjectPassPickups, ChestsSpinOnceInSixSecondsAndShrinkAwayOnceTaken) {
  Model("chest", {"lid", "box"});
  renderer->frameTime = 0;
  ecs::Entity* chest = Place("powerapp", 2, 3, -1);
  const float s = 0.01397f;
  for (const auto& [t, turn] : {std::pair{0.0f, 0.0f}, std::pair{1.5f, kPi / 2}, std::pair{6.0f, 2 * kPi}}) {
    renderer->gameTime = t;
    Pass(0);
    ASSERT_EQ(drawn.Names(), std::vector<std::string>{"lid"}) << "first mesh only";
    ExpectMatrixNear(drawn.draws[0].matrix, rotateY(turn) * S(s) * T(2, 3.5f, 1.25f), 1e-5f);
  }
  ASSERT_EQ(renderer->effects().puffPoints.size(), 3u);
  EXPECT_FLOAT_EQ(renderer->effects().puffPoints[2].y, 3.5f);

  Collectable* taken = chest->addComponent<Collectable>(uint8_t{1});
  taken->collected = 1;
  taken->fade = 0.5f;
  renderer->gameTime = 0;
  Pass(0);
  ASSERT_EQ(drawn.draws.size(), 1u);
  EXPECT_NEAR(drawn.draws[0].matrix.m[0], s * 0.5f, 1e-7f);
  taken->fade = 0;
  Pass(0);
  EXPECT_TRUE(drawn.draws.empty());
  EXPECT_EQ(renderer->effects().puffPoints.size(), 4u) << "no point for a chest not drawn";
}

TEST_F(ObjectPassPickups, WatchesAndAwardsStandInForChestsAndBalloons) {
  Model("watch", {"watch"});
  Model("award", {"award"});
  Model("lufi", {"lufi"});
  Place("powerapp", 1, 0, -1);
  Place("Special", 2, 0, 1, 0.3f);
  modeSettings().mode = 3;
  Pass(0);
  EXPECT_EQ(drawn.Names(), (std::vector<std::string>{"watch", "lufi"}));
  ExpectMatrixNear(drawn.draws[1].matrix, S(0.02f) * rotateZ(0.3f) * T(2, 0, 6.5f));
  modeSettings().mode = 5;
  Pass(2);
  ASSERT_EQ(drawn.Names(), std::vector<std::string>{"award"}) << "balloons fly in both passes";
  ExpectMatrixNear(drawn.draws[0].matrix, S(0.008f) * rotateZ(0.3f) * T(2, 0, 6.5f));
}

TEST_F(ObjectPassPickups, GroundRocketsLieAlongTheSlope) {
  Model("rocket", {"r"});
  Place("rocket", 10, 2, 2, 0.9f);
  Pass(0);
  ASSERT_EQ(drawn.draws.size(), 1u);
  ExpectMatrixNear(drawn.draws[0].matrix, S(0.02f) * rotateZ(kPi) * T(10, 2.5f, 1.5f));
  EXPECT_FLOAT_EQ(renderer->values.groundRocketDepth, 1.5f);
  for (int i = 0; i < 400; ++i) Heights().heights[static_cast<size_t>(i)] = static_cast<float>(i);
  Pass(0);
  ExpectMatrixNear(drawn.draws[0].matrix, S(0.02f) * rotateZ(kPi + kPi / 4) * T(10, 2.5f, 1.5f));
}

ecs::Entity* Bonus_(ObjectPassFixture& f, float x, int stars, int coins, float amount, int layer = 0) {
  ecs::Entity* bonus = f.Place("bonus", x, 2, layer, 0.2f);
  Bonus* b = bonus->addComponent<Bonus>(stars, coins, 0.0);
  b->condition = amount;
  return bonus;
}

TEST_F(ObjectPassPickups, MinesPulseAndStarsAndCoinsSpinAndBob) {
  Model("akna", {"mine"});
  Model("star", {"star"});
  Model("coin", {"coin"});
  renderer->frameTime = 0;
  renderer->gameTime = 0.3f;
  const double t = 0.3f;
  Bonus_(*this, 1, 0, 0, -1.0f);
  Pass(0);
  ASSERT_EQ(drawn.Names(), std::vector<std::string>{"mine"});
  const auto pulse = static_cast<float>((std::sin(t * kPi * 2) * 0.5 + 1.2) * 0.0254);
  ExpectMatrixNear(drawn.draws[0].matrix, S(pulse) * T(1, 2, 0.75f), 1e-6f);

  ClearPlaced();
  Bonus_(*this, 4, 1, 0, -1.0f, 1);
  Bonus_(*this, 6, 0, 1, 0.0f);
  Pass(0);
  ASSERT_EQ(drawn.Names(), (std::vector<std::string>{"mine", "coin"})) << "a mine with the star's placement";
  const auto spinAt = [&](float x) {
    const auto spin = static_cast<float>(t * 0.5 - static_cast<double>(1.5707964f) + static_cast<double>(0.2f));
    return static_cast<float>(static_cast<double>(spin) + static_cast<double>(x) * 0.5);
  };
  const float starSpin = spinAt(4);
  ExpectMatrixNear(drawn.draws[0].matrix,
                   rotateY(starSpin) * S(0.9f * 0.0127f) * T(4, 1.4f + std::sin(starSpin) * 0.2f, 6.5f), 1e-6f);
  const float coinSpin = spinAt(6);
  ExpectMatrixNear(drawn.draws[1].matrix,
                   rotateY(coinSpin) * S(1.32f * 0.0127f) * T(6, 1.4f + std::sin(coinSpin) * 0.2f, 11.5f), 1e-6f);

  // Culled by the Position, not the body.
  ClearPlaced();
  ecs::Entity* coin = Bonus_(*this, 6, 0, 1, 0.0f);
  coin->getComponent<Position>()->x = 80;
  Bonus_(*this, 7, 0, 0, 0.0f);  // nothing to show
  Pass(0);
  EXPECT_TRUE(drawn.draws.empty());
}

struct ObjectPassSmoke : ObjectPassFixture {
  void SetUp() override {
    ObjectPassFixture::SetUp();
    particles.Init(64);
    renderer->sharedParticles = &particles;
  }
  void TearDown() override {
    renderer->sharedParticles = nullptr;
    particles.Destroy();
    ObjectPassFixture::TearDown();
  }
  std::vector<sParticleDesc> Alive() const {
    std::vector<sParticleDesc> alive;
    for (int32_t i = 0; i < particles.GetSlotCount(); ++i) {
      if (!particles.IsFree(i)) alive.push_back(particles.GetParticle(i));
    }
    return alive;
  }
  cParticleWorld particles;
};

TEST_F(ObjectPassSmoke, ProjectilesSmokeEveryThirteenthStep) {
  ecs::Entity* shot = Place("projectile", 3, 4, 0);
  shot->addComponent<extraRocket>()->value6 = 0.5f;
  for (int pass = 1; pass <= 26; ++pass) {
    Pass(0);
    const size_t expected = pass < 13 ? 0u : pass < 26 ? 1u : 2u;
    ASSERT_EQ(Alive().size(), expected) << "pass " << pass;
  }
  const sParticleDesc smoke = Alive().front();
  EXPECT_FLOAT_EQ(smoke.position.x, 3);
  EXPECT_FLOAT_EQ(smoke.position.z, 12.0f) << "the rocket's drawn depth";
  EXPECT_FLOAT_EQ(smoke.velocity.y, 1.0f);
  EXPECT_FLOAT_EQ(smoke.life, 2.0f);
  EXPECT_EQ(Pass(2), "");
  EXPECT_EQ(Alive().size(), 2u) << "pass 2 neither counts nor smokes";
}

TEST_F(ObjectPassSmoke, GolfProjectilesLeaveNoSmokeButGroundRocketsDo) {
  modeSettings().mode = 7;
  Place("projectile", 3, 4, 0);
  for (int pass = 0; pass < 13; ++pass) Pass(0);
  EXPECT_TRUE(Alive().empty());
  Place("rocket", 5, 4, 0);
  for (int pass = 0; pass < 7; ++pass) Pass(0);
  ASSERT_EQ(Alive().size(), 1u);
  EXPECT_FLOAT_EQ(Alive().front().position.x, 5 - 0.8f);
  EXPECT_FLOAT_EQ(Alive().front().velocity.x, -3.0f);
}

TEST_F(ObjectPassSmoke, TypeFiveSpawnsNothingButDrawsTheSameNumbers) {
  Place("rocket", 5, 4, 0);
  renderer->values.burstFlag = 1;
  const auto run = [&](int mode) {
    modeSettings().mode = mode;
    renderer->objectPass().levelObjects.smokeCounter = 12;
    renderer->values.burstFlag = 1;
    SetRandomSeed(99);
    Pass(0);
    return GetRandomSeed();
  };
  const uint32_t normal = run(1);
  EXPECT_EQ(Alive().size(), 8u) << "one smoke, seven burst";
  particles.Clear();
  EXPECT_EQ(run(5), normal);
  EXPECT_TRUE(Alive().empty());
}

TEST_F(ObjectPassSmoke, TwoExplosionsBeforeAPassGiveOneBurstAtTheSecond) {
  Place("ball", 1, 0);
  Place("ball", 2, 0);
  renderer->values.lastExplosion = VECTOR3{10, 5, 3};
  renderer->values.burstFlag = 1;
  renderer->values.lastExplosion = VECTOR3{20, 6, 3};
  renderer->values.burstFlag = 1;
  Pass(0);
  const std::vector<sParticleDesc> burst = Alive();
  ASSERT_EQ(burst.size(), 7u);
  EXPECT_EQ(renderer->values.burstFlag, 0);
  for (const sParticleDesc& p : burst) {
    EXPECT_LE(std::fabs(p.position.x - 20), 2.0f);
    EXPECT_GE(p.position.y, 5.0f);
    EXPECT_LT(p.position.y, 7.0f);
    EXPECT_LE(std::fabs(p.position.z - 1.0f), 2.0f);
  }
  Pass(0);
  EXPECT_EQ(Alive().size(), 7u);
}

using ObjectPassLava = ObjectPassFixture;

TEST_F(ObjectPassLava, FragmentsFlyOutInAnArcAndRecordsRetireAfterASecond) {
  std::vector<std::string> meshes;
  for (int i = 1; i <= 5; ++i) meshes.push_back("rock05_0" + std::to_string(i));
  meshes.push_back("rock02_01");
  Model("lavako", meshes);
  scene->worldValues().levelName = "level_special_3";
  renderer->objectPass().levelObjects.meteorDepth = 4.0f;
  renderer->frameTime = 0.1f;
  ImpactRecord record;
  record.angle = 0.3f;
  record.position = VECTOR3{10, 2, 0};
  record.age = 0.5f;
  record.variant = 5;
  renderer->events().impactRecords.push_back(record);
  Pass(0);
  ASSERT_EQ(drawn.Names(), (std::vector<std::string>{"rock05_01", "rock05_02", "rock05_03", "rock05_04", "rock05_05"}));
  const float kf = 5.0f / 7.0f;
  for (int j = 0; j < 5; ++j) {
    const MATRIX4& m = drawn.draws[static_cast<size_t>(j)].matrix;
    EXPECT_NEAR(std::hypot(m.m[12] - 10, m.m[14] - 4.0f), 0.5f * (1 + 5.0f / 14), 1e-4f) << j;
    const float angle = static_cast<float>(j) * kPi * 2 / 5 + kf * kPi;
    const float lift = std::sin(0.5f * kPi) * (0.3f + 0.2f * static_cast<float>(j) / 5);
    const VECTOR3 at{10 + std::sin(angle) * 0.5f * (kf * 0.5f + 1), 2 + lift * 0.5f * (kf * 0.5f + 1),
                     4 + std::cos(angle) * 0.5f * (kf * 0.5f + 1)};
    ExpectMatrixNear(m, rotateY(kf * kPi) * rotateZ(0.3f) * S(0.01f) * T(at.x, at.y, at.z), 1e-5f);
  }
  EXPECT_FLOAT_EQ(renderer->events().impactRecords[0].age, 0.6f);

  // At age 1 the fragments are back at the impact height, then retire.
  renderer->events().impactRecords[0].age = 1.0f;
  ImpactRecord other = record;
  other.variant = 2;
  other.age = 0;
  renderer->events().impactRecords.push_back(other);
  Pass(0);
  ASSERT_EQ(drawn.draws.size(), 5u) << "the moved record waits a call";
  for (const MatrixDraw& d : drawn.draws) EXPECT_NEAR(d.matrix.m[13], 2.0f, 1e-5f);
  ASSERT_EQ(renderer->events().impactRecords.size(), 1u);
  EXPECT_EQ(renderer->events().impactRecords[0].variant, 2);
  EXPECT_FLOAT_EQ(renderer->events().impactRecords[0].age, 0.0f);
  Pass(0);
  EXPECT_EQ(drawn.Names(), std::vector<std::string>{"rock02_01"});

  scene->worldValues().levelName = "level3";
  Pass(0);
  EXPECT_TRUE(drawn.draws.empty());
  EXPECT_FLOAT_EQ(renderer->events().impactRecords[0].age, 0.1f) << "neither drawn nor aged";
}

}  // namespace
}  // namespace zqv::worldtest
