// The level object pass: game time, fuel canisters, the loop's culling,
// layer depths, dispatch and item list, the static objects, balls,
// projectiles and butterflies, each compared with matrices built here.
#include "minigame/world/internal/object_pass.h"

#include <box2d/box2d.h>

#include <cmath>

#include "kernel/random.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/world/internal/events.h"
#include "object_pass_support.h"

namespace zqv::worldtest {
namespace {

using ObjectPass = ObjectPassFixture;

ecs::Entity* Canister(ObjectPassFixture& f, float x, double amount, bool collectable = true) {
  ecs::Entity* can = f.Place("fuel", x, 0, -1);
  can->addComponent<Fuel>()->amount = amount;
  if (collectable) can->addComponent<Collectable>(uint8_t{1});
  return can;
}

TEST_F(ObjectPass, CanisterFuelSinksWithTheAmountAndTheBodyStandsOnTheGround) {
  Model("fuel", {"body", "fuel_alpha2", "cap"});
  Heights().heights.assign(400, 2.0f);
  struct Case {
    double amount;
    float sink;
  };
  for (const Case c : {Case{10, 0.0f}, Case{0, 1.9f}, Case{20, -1.9f}}) {
    SCOPED_TRACE(c.amount);
    ecs::Entity* can = Canister(*this, 5.0f, c.amount);
    Pass(0);
    ASSERT_EQ(drawn.Names(), (std::vector<std::string>{"fuel_alpha2", "body", "cap"})) << "fuel first";
    ExpectMatrixNear(drawn.draws[0].matrix, S(0.01905f) * T(5.0f, 2.0f - c.sink, 4.0f));
    ExpectMatrixNear(drawn.draws[1].matrix, S(0.01905f) * T(5.0f, 2.0f, 4.0f));
    ExpectMatrixNear(drawn.draws[2].model, S(0.01905f) * T(5.0f, 2.0f, 4.0f));
    can->destroy();
  }
  scene->frontEndValues().objectSpeedFactor = 0.6f;
  Canister(*this, 5.0f, 10);
  Pass(0);
  ASSERT_FALSE(drawn.draws.empty());
  EXPECT_NEAR(drawn.draws[0].matrix.m[0], 0.01143f, 1e-7f);
}

TEST_F(ObjectPass, CanistersAreCulledStrictlyAndNeedACollectable) {
  Model("fuel", {"fuel_alpha2"});
  SetCamera(100.0f);
  Canister(*this, 160.0f, 10);
  Canister(*this, 40.0f, 10);
  Canister(*this, 159.9f, 10);
  Canister(*this, 110.0f, 10, false);
  Pass(0);
  ASSERT_EQ(drawn.draws.size(), 1u);
  EXPECT_NEAR(drawn.draws[0].matrix.m[12], 159.9f, 1e-3f);
}

TEST_F(ObjectPass, TimeAdvancesInEveryUnpausedPassAndPass2DrawsNoCanister) {
  Model("fuel", {"fuel_alpha2"});
  Canister(*this, 1.0f, 10);
  renderer->frameTime = 0.25f;
  Pass(2);
  EXPECT_TRUE(drawn.draws.empty());
  EXPECT_FLOAT_EQ(renderer->gameTime, 0.25f);
  Pass(0);
  EXPECT_FLOAT_EQ(renderer->gameTime, 0.5f);
  scene->levelFlow().paused = true;
  Pass(0);
  EXPECT_FLOAT_EQ(renderer->gameTime, 0.5f) << "paused: time stands";
  EXPECT_EQ(drawn.draws.size(), 1u) << "paused: still drawn";
}

TEST_F(ObjectPass, BodiesAreCulledStrictlyAroundTheCameraAndBodilessEntitiesNever) {
  Model("ballmini");
  Model("chest");
  SetCamera(10.0f);
  Place("ball", 70.0f, 0);
  Place("ball", -50.0f, 0);
  Place("ball", 69.99f, 0);
  Place("powerapp", 500.0f, 0, -1);
  Pass(0);
  EXPECT_EQ(drawn.Names(), (std::vector<std::string>{"m", "m"}));
  ASSERT_EQ(drawn.draws.size(), 2u);
  EXPECT_NEAR(drawn.draws[0].matrix.m[12], 69.99f, 1e-3f);
  EXPECT_NEAR(drawn.draws[1].matrix.m[12], 500.0f, 1e-3f) << "no body: never culled by the loop";
}

TEST_F(ObjectPass, LayerDepthsFollowThePlayableGroundCount) {
  struct Case {
    int grounds;
    float depths[3];
  };
  for (const Case& c :
       {Case{1, {6.5f, 6.5f, 6.5f}}, Case{2, {11.5f, 1.5f, 1.5f}}, Case{3, {11.5f, 6.5f, 1.5f}}, Case{0, {0, 0, 0}}}) {
    SetGrounds(c.grounds);
    for (int n = 1; n <= 3; ++n) EXPECT_FLOAT_EQ(renderer->layerDepth(n), c.depths[n - 1]) << c.grounds << " " << n;
    EXPECT_FLOAT_EQ(renderer->layerDepth(4), 0.0f);
  }
  // The ball takes its layer's depth; a world of no layer 15.5.
  Model("ballmini");
  SetGrounds(3);
  Place("ball", 1, 0, 1);
  Place("ball", 2, 0, -2);
  Pass(0);
  ASSERT_EQ(drawn.draws.size(), 2u);
  EXPECT_FLOAT_EQ(drawn.draws[0].matrix.m[14], 6.5f);
  EXPECT_FLOAT_EQ(drawn.draws[1].matrix.m[14], 15.5f);
}

TEST_F(ObjectPass, PlacedObjectChainDrawsItsFirstMatchingRowOnly) {
  Model("lerak_object_nagyrock", {"a"});
  Model("rock10", {"rock"});
  Model("bush", {"bush"});
  scene->worldValues().objectDescription("lerak_object_nagyrock").size = 40.0f;
  Place("object_lerak_object_nagyrock", 3, 4);
  Pass(0);
  ASSERT_EQ(drawn.Names(), std::vector<std::string>{"a"});
  ExpectMatrixNear(drawn.draws[0].model, S(0.01f) * T(3, 4, 1.5f));

  ClearPlaced();
  Place("rockrock_object_bush", 3, 4);
  Pass(0);
  ASSERT_EQ(drawn.Names(), std::vector<std::string>{"rock"});
  ExpectMatrixNear(drawn.draws[0].model, scaleMatrix(0.003125f, 0.0125f, 0.0125f) * T(3, 4, -0.1f));
}

TEST_F(ObjectPass, PlacedObjectsScaleByTheirSizeAndNameFactor) {
  struct Case {
    const char* kind;
    float size;
    float scale;
  };
  const Case cases[] = {{"object_nagyrock01", 40, 0.5f},  {"object_tree", 40, 0.01f},
                        {"object_faronkb01", 40, 0.035f}, {"object_gumikb03", 40, 0.068f},
                        {"object_gumikb01", 40, 0.07f},   {"object_undescribed", 0, 0.01f / 40.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string model = std::string(c.kind).substr(7);
    Model(model, {model});
    if (c.size > 0) scene->worldValues().objectDescription(model).size = c.size;
    ecs::Entity* placed = Place(c.kind, 1, 2);
    Pass(0);
    ASSERT_EQ(drawn.draws.size(), 1u);
    EXPECT_NEAR(drawn.draws[0].model.m[0], c.scale, 1e-6f);
    placed->destroy();
  }
  EXPECT_FLOAT_EQ(scene->worldValues().objectDescriptions["undescribed"].size, 1.0f) << "a lookup adds size 1";
}

TEST_F(ObjectPass, FallenLogsAndLitRocksLieOnTheLastLayerOnly) {
  Model("faronk2", {"log"});
  Model("kisko04", {"lit"});
  Place("faronk", 1, 0, 0);
  Place("faronk", 2, 0, 1);
  Place("rocklit", 3, 0, 0)->addComponent<extraType>()->value = 4;
  Pass(0);
  EXPECT_TRUE(drawn.draws.empty()) << "layers 0 and 1 draw nothing";

  ClearPlaced();
  ecs::Entity* log = Place("faronk", 1, 2, 2, 0.5f);
  log->addComponent<GroundInfo>(scene->grounds[0], 2);
  ecs::Entity* lit = Place("rocklit", 3, 0, 2);
  lit->addComponent<extraType>()->value = 4;
  lit->addComponent<GroundInfo>(scene->grounds[0], 1);
  Pass(0);
  ASSERT_EQ(drawn.draws.size(), 2u);
  ASSERT_NE(drawn.Find("log"), nullptr);
  ASSERT_NE(drawn.Find("lit"), nullptr);
  ExpectMatrixNear(drawn.Find("log")->matrix, S(0.0075f) * rotateZ(0.5f) * T(1, 2, 4.2f));
  EXPECT_FLOAT_EQ(drawn.Find("lit")->matrix.m[14], 1.5f - 1.2f + 1.5f);
  SetGrounds(2);
  EXPECT_FLOAT_EQ(renderer->layerDepth(3), 1.5f) << "the same depth with two grounds";
}

TEST_F(ObjectPass, LogsCycleThroughEightModelsInQueryOrder) {
  for (int k = 1; k <= 8; ++k) {
    char name[16];
    std::snprintf(name, sizeof(name), "kisko%02d", k);
    Model(name, {name});
  }
  for (int i = 0; i < 9; ++i) Place("log", static_cast<float>(i), 0);
  const std::string out = Pass(0);
  EXPECT_EQ(drawn.Names(), (std::vector<std::string>{"kisko01", "kisko02", "kisko03", "kisko04", "kisko05", "kisko06",
                                                     "kisko07", "kisko08", "kisko01"}));
  ExpectMatrixNear(drawn.draws[0].matrix, S(0.03f) * T(0, 0, 11.5f));
  Pass(0);
  EXPECT_EQ(drawn.draws.front().mesh, "kisko01") << "the counter restarts each call";
}

TEST_F(ObjectPass, TheItemListIsPrintedByOnePassWithoutBonusesAndLogs) {
  Place("ball", 1, 0);
  Place("bonus", 2, 0);
  Place("log", 3, 0);
  Place("powerapp", 4, 0, -1);
  Place("ball", 90, 0);
  entityWorld->entities->createEntity().get()->addComponent<Position>(5.0f, 0.0f);  // no kind: skipped
  renderer->values.levelItemListPending = 1;
  EXPECT_EQ(Pass(2), "items: \nitem: ball \nitem: powerapp \n");
  EXPECT_EQ(renderer->values.levelItemListPending, 0);
  EXPECT_EQ(Pass(0), "");
}

// A body of the kind joined to a static anchor body at `anchor`.
ecs::Entity* Jointed(ObjectPassFixture& f, const char* kind, b2Vec2 at, b2Vec2 anchor) {
  ecs::Entity* entity = f.Place(kind, at.x, at.y, 0, 0.0f, b2_dynamicBody);
  b2BodyDef def;
  b2Body* post = f.layers[0]->CreateBody(&def);
  b2RevoluteJointDef joint;
  joint.Initialize(ObjectPassFixture::BodyOf(entity), post, anchor);
  f.layers[0]->CreateJoint(&joint);
  return entity;
}

TEST_F(ObjectPass, SwingsAndGatesHangFromTheirJointAndTurnTheirMovingPart) {
  Model("hinta01", {"frame", "seat_forgo"});
  Model("hinta02", {"post", "gate_lefel"});
  scene->worldValues().objectDescription("hinta01").size = 40.0f;
  scene->worldValues().objectDescription("hinta02").size = 20.0f;
  renderer->frameTime = 0;
  ecs::Entity* swing = Jointed(*this, "hinta", b2Vec2(2, 5), b2Vec2(2, 8));
  BodyOf(swing)->SetTransform(b2Vec2(2, 5), 0.3f);
  Place("hinta", 9, 0);  // no joint: not drawn
  Pass(0);
  ASSERT_EQ(drawn.Names(), (std::vector<std::string>{"frame", "seat_forgo"}));
  const b2Vec2 hook = BodyOf(swing)->GetJointList()->joint->GetAnchorA();
  const MATRIX4 m = S(0.5f) * T(hook.x, hook.y - 4.0f, 1.5f);
  ExpectMatrixNear(drawn.draws[0].matrix, m);
  ExpectMatrixNear(drawn.draws[1].matrix, rotateY(-0.3f) * m);

  ClearPlaced();
  ecs::Entity* gate = Jointed(*this, "kapu", b2Vec2(4, 1), b2Vec2(3, 2));
  Pass(0);
  ASSERT_EQ(drawn.Names(), (std::vector<std::string>{"post", "gate_lefel"}));
  b2Joint* joint = BodyOf(gate)->GetJointList()->joint;
  const b2Vec2 a = joint->GetAnchorA();
  const b2Vec2 b = joint->GetAnchorB();
  ExpectMatrixNear(drawn.draws[0].matrix, S(0.25f) * T(b.x, b.y - 4.2f, 1.5f));
  EXPECT_FLOAT_EQ(drawn.draws[1].matrix.m[13], a.y - 4.2f);
}

TEST_F(ObjectPass, GateIsPushedAtTheOriginForThreeAndAHalfSecondsInFive) {
  renderer->frameTime = 0;
  const float dt = 1.0f / 60.0f;
  for (const auto& [t, pushed] : {std::pair{1.4f, false}, std::pair{1.6f, true}, std::pair{4.9f, true},
                                  std::pair{5.0f, false}, std::pair{6.4f, false}}) {
    SCOPED_TRACE(t);
    ecs::Entity* gate = Place("kapu", 3, 0, 0, 0.0f, b2_dynamicBody);
    b2Body* body = BodyOf(gate);
    // Heavy enough that one step's turn stays below Box2D's cap.
    b2MassData mass{1000.0f, b2Vec2(0, 0), 5000.0f};
    body->SetMassData(&mass);
    renderer->gameTime = t;
    Pass(0);
    layers[0]->Step(dt, 8, 3);
    const float push = pushed ? 2200.0f : 0.0f;
    EXPECT_NEAR(body->GetLinearVelocity().y, dt * push / body->GetMass(), 1e-4f);
    // The force at the origin, 3 left of the centre, turns the gate clockwise.
    EXPECT_NEAR(body->GetAngularVelocity(), dt * (-3.0f * push) / body->GetInertia(), 1e-3f);
    gate->destroy();
  }
}

TEST_F(ObjectPass, BallsScaleByTheirRadius) {
  Model("ballmini");
  Place("ball", 1, 2, 2, 0.7f);
  Pass(0);
  ASSERT_EQ(drawn.draws.size(), 1u);
  ExpectMatrixNear(drawn.draws[0].matrix, S(0.01f) * rotateZ(0.7f) * T(1, 2, 1.5f));
}

ecs::Entity* Rocket(ObjectPassFixture& f, float x, b2Vec2 velocity, int layer, const char* kind = "rocket") {
  ecs::Entity* rocket = f.Place("projectile", x, 1, layer, 0.0f, b2_dynamicBody);
  ObjectPassFixture::BodyOf(rocket)->SetLinearVelocity(velocity);
  rocket->addComponent<extraRocket>()->label1 = kind;
  return rocket;
}

TEST_F(ObjectPass, RocketsPointAlongTheirFlightAndKeepWhereTheyWereDrawn) {
  Model("rocket", {"r"});
  Model("bullet", {"b"});
  ecs::Entity* up = Rocket(*this, 1, b2Vec2(0, 5), 0);
  up->getComponent<extraRocket>()->value6 = 0.5f;
  Rocket(*this, 2, b2Vec2(-5, 0), -2, "bulletB");
  Pass(0);
  ASSERT_EQ(drawn.Names(), (std::vector<std::string>{"r", "b"}));
  const float halfPi = 1.5707964f;
  ExpectMatrixNear(drawn.draws[0].matrix,
                   rotateY(-halfPi) * rotateZ(std::atan2(5.0f, 0.0f)) * S(0.01f) * T(1, 1, 12.0f));
  ExpectMatrixNear(drawn.draws[1].matrix, rotateY(-halfPi) * rotateZ(3.1415927f) * S(0.01f) * T(2, 1, 0.0f));
  const extraRocket* kept = up->getComponent<extraRocket>();
  EXPECT_FLOAT_EQ(kept->value4, 12.0f);
  EXPECT_FLOAT_EQ(kept->point[0], 1.0f);
  EXPECT_FLOAT_EQ(kept->point[2], 12.0f);
}

TEST_F(ObjectPass, MeteorsShowTheRockVariantOfTheirPlaceInTheMeteorList) {
  std::vector<std::string> meshes;
  for (int v = 0; v <= 5; ++v) {
    for (int i = 1; i <= 5; ++i) {
      char name[16];
      std::snprintf(name, sizeof(name), "rock%02d_%02d", v, i);
      meshes.push_back(name);
    }
  }
  Model("lavako", meshes);
  std::vector<ecs::Entity*> meteors;
  for (int k = 0; k < 7; ++k) {
    ecs::Entity* meteor = Place("projectile", static_cast<float>(k), 0, 1);
    meteor->addComponent<extrameteor>()->scale = 2.0f;
    meteor->addComponent<extraRocket>();  // both: a meteor
    if (k < 6) renderer->events().fallingMeteors.push_back(meteor->id);
    meteors.push_back(meteor);
  }
  Pass(0);
  ASSERT_EQ(drawn.draws.size(), 35u);
  const char* firsts[7] = {"rock01_01", "rock02_01", "rock03_01", "rock04_01", "rock05_01", "rock01_01", "rock00_01"};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(drawn.draws[static_cast<size_t>(5 * k)].mesh, firsts[k]) << k;
  ExpectMatrixNear(drawn.draws[0].matrix, S(0.02f) * T(0, 0, 6.5f));
  EXPECT_FLOAT_EQ(renderer->objectPass().levelObjects.meteorDepth, 6.5f);
}

TEST_F(ObjectPass, GolfMeteorsAreWholeGolfBalls) {
  modeSettings().mode = 7;
  Model("golfball", {"g1", "g2"});
  ecs::Entity* meteor = Place("projectile", 1, 2, 0, 0.5f);
  meteor->addComponent<extrameteor>();
  Pass(0);
  ASSERT_EQ(drawn.Names(), (std::vector<std::string>{"g1", "g2"}));
  ExpectMatrixNear(drawn.draws[0].model, rotateZ(0.5f) * S(0.015f) * T(1, 2, 11.5f));
}

TEST_F(ObjectPass, ButterfliesDrawTheirLooksWingsFromConsecutiveRandomNumbers) {
  Model("butts", {"butt01_1", "butt01_2", "butt02_1", "butt02_2", "butt03_1", "butt03_2"});
  ecs::Entity* first = Place("butterfly", 1, 2, 1);
  ecs::Entity* second = Place("butterfly", 3, 2, 1);
  SetRandomSeed(77);
  int32_t draws[4];
  for (int32_t& d : draws) d = NextRandom();
  SetRandomSeed(77);
  Pass(0);
  EXPECT_TRUE(drawn.draws.empty()) << "butterflies fly in pass 2 only";
  renderer->frameTime = 0.1f;
  Pass(2);
  const auto& states = renderer->objectPass().levelObjects.butterflies;
  ASSERT_EQ(states.size(), 2u);
  const ButterflyState& a = states.at(first);
  const ButterflyState& b = states.at(second);
  EXPECT_EQ(a.variant, draws[0] % 3);
  EXPECT_NEAR(a.phase, static_cast<float>((draws[1] % 10000) / 10000.0) * 6.2831855f + 0.1f, 1e-5f);
  EXPECT_EQ(b.variant, draws[2] % 3);
  EXPECT_NEAR(b.phase, static_cast<float>((draws[3] % 10000) / 10000.0) * 6.2831855f + 0.1f, 1e-5f);

  // Each draws its look's two wings, culling off, bobbing within 1.6.
  const char* looks[3] = {"butt01", "butt02", "butt03"};
  ASSERT_EQ(drawn.draws.size(), 4u);
  EXPECT_EQ(drawn.draws[0].mesh, std::string(looks[a.variant]) + "_1");
  EXPECT_EQ(drawn.draws[1].mesh, std::string(looks[a.variant]) + "_2");
  EXPECT_EQ(drawn.draws[0].culling, 0);
  const float w = std::fabs(std::sin(a.phase));
  const auto bob = static_cast<float>(std::sin(static_cast<double>(a.phase) * 3.1415927f / 20.0) * 1.6);
  ExpectMatrixNear(drawn.draws[0].matrix, rotateX(-45.0f * w) * S(0.01f) * T(1, 2, 6.5f + bob), 1e-4f);
  ExpectMatrixNear(drawn.draws[1].matrix, rotateX(45.0f * w) * S(0.01f) * T(1, 2, 6.5f + bob), 1e-4f);
  EXPECT_LE(std::fabs(drawn.draws[0].matrix.m[14] - 6.5f), 1.6f);

  scene->levelFlow().paused = true;
  const float frozen = a.phase;
  const MATRIX4 was = drawn.draws[0].matrix;
  Pass(2);
  EXPECT_FLOAT_EQ(a.phase, frozen);
  ASSERT_EQ(drawn.draws.size(), 4u);
  ExpectMatrixNear(drawn.draws[0].matrix, was);

  renderer->clearButterflyStates();
  EXPECT_TRUE(renderer->objectPass().levelObjects.butterflies.empty());
}

}  // namespace
}  // namespace zqv::worldtest
