// Ball drawing without a context: skin names, the ball's render matrix, the
// mesh choice and re-texturing by kind and skin, the mirrored fade, the
// basement and preview balls, and the velocity pass's previous matrices.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "draw_test_support.h"
#include "table/internal/velocity_pass.h"
#include "tablephy/xphysics_shapes.h"

using namespace zqv;
using namespace zqv::tabletest;

namespace {

TEST(BallSkinNames, GroupsOfSixWithTheirMaterialClass) {
  struct Case {
    int32_t n;
    const char* name;
    int32_t materialClass;
    bool known;
  };
  const Case cases[] = {{0, "b_vas01", 0, true},     {7, "b_gum02", 1, true},   {12, "b_vas01", 2, true},
                        {23, "b_wood06", 3, true},   {29, "b_logo06", 0, true}, {30, "unknown01", -1, false},
                        {-1, "unknown01", -1, false}};
  for (const Case& c : cases) {
    std::string name;
    int32_t materialClass = 99;
    EXPECT_EQ(cRivovidTable::getBallSkinName(c.n, &name, &materialClass), c.known) << c.n;
    EXPECT_EQ(name, c.name) << c.n;
    EXPECT_EQ(materialClass, c.materialClass) << c.n;
  }
}

class BallDraw : public DrawFixture {
 protected:
  BallDraw() {
    MakeWorld();
    table->measures.playfieldHeight = 108.0f;
    ball = Model("ball", {"standard_ball", "crystal_ball", "disco_ball", "led_ball"}, {2, 2, 2});
    table->content.ballModel = ball;
    reflection = Texture("ReflectionMap");
    for (cMesh* mesh = ball->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) mesh->SetTexture(2, reflection);
  }
  XPhysis_Ball* BallAt(float x, float y, float z) {
    XPhysis_Ball* b = AddBall();
    b->setMatrix(Translation(x, y, z));
    table->world->storeTransforms();
    return b;
  }

  cObjectEntry* ball = nullptr;
  cTexture* reflection = nullptr;
};

TEST_F(BallDraw, KindChoosesTheMeshesAndSkinTheTexture) {
  cTexture* gum = Texture("b_gum02");
  cTexture* vas = Texture("b_vas01");
  cShader* shader = Shader("ball", {"vec3 MaterialSpec"});
  for (cMesh* mesh = ball->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) mesh->SetShader(shader);
  Var("options_ball_ref")->SetFloat(0.25f);
  Var("options_ball_light")->SetFloat(0.5f);
  Var("options_ball_cont")->SetFloat(0.75f);

  table->settings.ballKind = {1, 0, 0, 0};
  table->drawBallModel(7, false);
  ASSERT_EQ(list.Names(), std::vector<std::string>{"standard_ball"});
  EXPECT_EQ(list.draws[0].slot2, gum) << "the skin replaces the reflection map";
  EXPECT_EQ(list.draws[0].material, 2) << "class 1, drawn as material 2";
  EXPECT_EQ(list.draws[0].alpha, 1) << "kind entry 0 turns the standard ball's alpha on";
  EXPECT_EQ(list.draws[0].blend, 0);
  float spec[3] = {};
  shader->findVariable("MaterialSpec")->getFloat3(spec, 0);
  EXPECT_FLOAT_EQ(spec[0], 0.25f);
  EXPECT_FLOAT_EQ(spec[1], 0.5f);
  EXPECT_FLOAT_EQ(spec[2], 0.75f);
  EXPECT_EQ(ball->GetFirstMesh()->GetTexture(2), reflection) << "the mesh keeps its own block";
  EXPECT_EQ(sMeshRenderState::Read(ball->GetFirstMesh()->RenderState->Reserved16), 0);

  // The LED ball draws its own meshes with skin 0, whatever was asked for.
  list.draws.clear();
  table->settings.ballKind = {0, 0, 0, 1};
  table->drawBallModel(7, false);
  ASSERT_EQ(list.Names(), std::vector<std::string>{"led_ball"});
  EXPECT_EQ(list.draws[0].slot2, vas);
  EXPECT_EQ(list.draws[0].material, 1);

  // Crystal wins over disco, disco over LED.
  for (const auto& [kind, expected] : {std::pair{std::array<int32_t, 4>{0, 1, 1, 1}, "crystal_ball"},
                                       std::pair{std::array<int32_t, 4>{0, 1, 0, 1}, "disco_ball"}}) {
    list.draws.clear();
    table->settings.ballKind = kind;
    table->drawBallModel(3, false);
    EXPECT_EQ(list.Names(), std::vector<std::string>{expected});
  }

  // A skin past the last group draws nothing; one not loaded keeps the map.
  list.draws.clear();
  table->settings.ballKind = {0, 0, 0, 0};
  table->drawBallModel(30, false);
  EXPECT_TRUE(list.draws.empty());
  table->drawBallModel(20, false);
  ASSERT_EQ(list.draws.size(), 1u);
  EXPECT_EQ(list.draws[0].slot2, reflection);
}

TEST_F(BallDraw, MirroredBallFadesWithItsHeightAboveThePlayfield) {
  table->settings.reflectionOpacity = 0.8f;
  struct Case {
    float height;  // above the playfield
    float opacity;
  };
  const Case cases[] = {{1.7f, (1.0f - 1.7f / 6.0f) * 255.0f * 0.8f},
                        {3.0f, (1.0f - 3.0f / 6.0f) * 255.0f * 0.8f},
                        {6.0f, 0.0f},
                        {40.0f, 0.0f}};
  for (const Case& c : cases) {
    list.draws.clear();
    ball->SetMatrix(Translation(2.0f, table->measures.playfieldHeight + c.height, 0.0f));
    table->drawBallModel(0, true);
    ASSERT_EQ(list.draws.size(), 1u);
    EXPECT_NEAR(list.draws[0].opacity, c.opacity, 1.0f) << c.height;
  }
  // Resting on the playfield: about 72 % of full strength.
  EXPECT_NEAR(cases[0].opacity / (255.0f * 0.8f), 0.72f, 0.01f);
}

TEST_F(BallDraw, RenderMatrixScalesInTheBallsSpaceAndLiftsInTheWorld) {
  // A ball mesh of half extents (1, 2, 4): each axis is normalised on its own.
  cObjectEntry* odd = Model("oddball", {"standard_odd"}, {1, 2, 4});
  table->content.ballModel = odd;
  XPhysis_Ball* b = AddBall();
  b->setSize(0.5f);
  b->setDrawSize(2.0f);
  MATRIX4 turned;
  MatrixRotationY(&turned, 0.5f);
  turned.m[12] = 3.0f, turned.m[13] = 110.0f, turned.m[14] = -5.0f;
  b->setMatrix(turned);
  table->world->storeTransforms();
  MATRIX4 physics;
  b->getMatrix(physics);

  VECTOR3 s{0.5f / 1.00001f, 0.5f / 2.00001f, 0.5f / 4.00001f};
  const float l1 = s.Length();
  s = s.Scale(2.0f);
  const float l2 = s.Length();
  MATRIX4 scale;
  MatrixScaling(&scale, s.x, s.y, s.z);
  MATRIX4 expected = scale * physics;
  expected.m[13] += (l2 - l1) + 0.062f * l1;

  MATRIX4 actual;
  table->getBallMatrix(&actual, 0);
  ExpectMatrixNear(actual, expected, 1e-4f, "ball 0");

  // A ball mesh whose box was never filled, or is empty, is not scaled by it.
  b->setSize(1.0f);
  b->setDrawSize(1.0f);
  expected = physics;
  expected.m[13] += 0.062f * std::sqrt(3.0f);
  odd->GetFirstMesh()->LocalBounds.Reset();
  table->getBallMatrix(&actual, 0);
  ExpectMatrixNear(actual, expected, 1e-4f, "reset box");
  odd->GetFirstMesh()->ResetLocalBounds();
  table->getBallMatrix(&actual, 0);
  ExpectMatrixNear(actual, expected, 1e-4f, "empty box");

  table->getBallMatrix(&actual, 3);
  MATRIX4 identity;
  MatrixIdentity(&identity);
  ExpectMatrixNear(actual, identity, 0.0f, "no ball 3");
}

class RecordingBallFire : public iTableFireEffect {
 public:
  explicit RecordingBallFire(std::vector<int32_t>& draws) : m_draws(draws) {}
  void Draw(int32_t zOrder) override { m_draws.push_back(zOrder); }

 private:
  std::vector<int32_t>& m_draws;
};

TEST_F(BallDraw, BallsInPlayAreDrawnAndBasementBallsOneLevelDown) {
  cObjectEntry* shadow = Model("ballshadow", {"shadow"});
  cObjectEntry* glow = Model("ballglow", {"glow"});
  table->content.ballShadowModel = shadow;
  table->content.ballGlowModel = glow;
  cTexture* wood = Texture("b_wood01");
  BallAt(0, 109.7f, 0);
  BallAt(5, 104.7f, 0);
  BallAt(-5, 109.7f, 0);
  std::vector<int32_t> fireDraws;
  table->ballFireEffects = {nullptr, new RecordingBallFire(fireDraws), nullptr};
  Var("ball_usage[0]")->SetInt(1);  // parked
  Var("ball_usage[1]")->SetInt(0);
  Var("ball_usage[1]_type")->SetString("basement");
  Var("ball_skin[1]")->SetInt(18);
  Var("ball_usage[2]")->SetInt(0);
  Var("ball_skin[2]")->SetInt(-1);
  table->settings.ballSkinChoice = 7;

  table->renderBalls(false);
  ASSERT_EQ(list.Names(),
            (std::vector<std::string>{"standard_ball", "glow", "shadow", "standard_ball", "glow", "shadow"}));
  EXPECT_EQ(list.draws[0].material, 4) << "ball 1's own skin, wood";
  EXPECT_EQ(list.draws[0].slot2, wood);
  EXPECT_EQ(list.draws[3].material, 2) << "ball 2 takes the table-wide skin";
  EXPECT_EQ(fireDraws, std::vector<int32_t>{-2});
  EXPECT_FLOAT_EQ(table->measures.playfieldHeight, 108.0f) << "raised again after the basement ball";

  // The debug view draws the ball's meshes once more in plain red.
  cShader* red = Shader("red", {});
  table->settings.debugViewA = 1;
  list.draws.clear();
  table->renderBalls(false);
  ASSERT_EQ(list.draws.size(), 14u) << "two balls: the chosen mesh, the four in red, glow and shadow";
  EXPECT_EQ(list.draws[0].shader, nullptr);
  for (int i = 1; i < 5; ++i) EXPECT_EQ(list.draws[static_cast<size_t>(i)].shader, red) << i;
  table->settings.debugViewA = 0;
  list.draws.clear();
  table->renderBalls(false);

  // The last ball placed its shadow on the playfield; with only the
  // basement ball in play the shadow lies five lower.
  MATRIX4 at;
  shadow->GetMatrix(&at);
  EXPECT_FLOAT_EQ(at.m[13], 108.0f);
  Var("ball_usage[2]")->SetInt(1);
  list.draws.clear();
  table->settings.glowSmallBalls = 1;
  table->renderBalls(true);
  EXPECT_EQ(list.Names(), std::vector<std::string>{"standard_ball"}) << "mirrored: no glow, no shadow";
  shadow->GetMatrix(&at);
  EXPECT_FLOAT_EQ(at.m[13], 103.0f);
  EXPECT_FLOAT_EQ(table->measures.playfieldHeight, 108.0f);
}

TEST_F(BallDraw, PreviewBallStandsOnTheOptionsPagesSpot) {
  cObjectEntry* flipper = Model("flipper", {"kar01", "kar02"});
  MATRIX4 base = Translation(-7.5f, 108.5f, -31.0f);
  flipper->GetMesh("kar01")->SetBaseMatrix(base);
  base.m[12] = 9.5f;
  flipper->GetMesh("kar02")->SetBaseMatrix(base);
  BallAt(0, 0, 0);  // in play, but the preview replaces the balls
  table->settings.previewBallPosition = {4.0f, 0.0f, 12.0f};

  struct Case {
    int32_t page;
    VECTOR3 at;
  };
  for (const Case& c :
       {Case{1, {1.0f, 109.7f, -35.0f}}, Case{2, {4.0f, 109.7f, 12.0f}}, Case{5, {4.0f, 109.7f, 12.0f}}}) {
    list.draws.clear();
    table->settings.ingameOptionsPage = c.page;
    table->renderBalls(false);
    EXPECT_EQ(list.Names(), std::vector<std::string>{"standard_ball"}) << c.page;
    MATRIX4 m;
    ball->GetMatrix(&m);
    EXPECT_NEAR(m.m[12], c.at.x, 1e-4f) << c.page;
    EXPECT_NEAR(m.m[13], c.at.y, 1e-4f) << c.page;
    EXPECT_NEAR(m.m[14], c.at.z, 1e-4f) << c.page;
  }

  // The first row of the turned ball: y by -22.5 degrees for skin 6, z by
  // -22.5 then y by -90 otherwise, z by 45 then x by -45 for the LED ball.
  const float c = std::cos(-22.5f * 3.14159265f / 180.0f), s = std::sin(-22.5f * 3.14159265f / 180.0f);
  const float h = std::sqrt(0.5f);
  struct Turn {
    int32_t skin;
    int32_t led;
    float row[3];
  };
  for (const Turn& t : {Turn{6, 0, {c, 0.0f, -s}}, Turn{0, 0, {0.0f, s, c}}, Turn{6, 1, {h, 0.5f, -0.5f}}}) {
    table->settings.ballSkinChoice = t.skin;
    table->settings.ballKind[3] = t.led;
    table->renderBalls(false);
    MATRIX4 m;
    ball->GetMatrix(&m);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(m.m[i], t.row[i], 1e-5f) << "skin " << t.skin << " led " << t.led;
  }
}

TEST_F(BallDraw, VelocityPassHandsOverThePreviousFramesMatrices) {
  Shader("velocity", {"mat4 ModelLastMatrix"});
  cObjectEntry* main = Model("flipper", {"kar01", "kar01_shadow", "kar02"});
  table->content.mainModel = main;
  main->GetMesh("kar01")->SetMatrix(Translation(1, 2, 3));
  main->GetMesh("kar02")->SetMatrix(Translation(4, 5, 6));
  sMeshRenderState::Write(main->GetMesh("kar02")->RenderState->Optimized, 3);
  XPhysis_Ball* b = BallAt(0, 110, 0);
  Var("ball_usage[0]")->SetInt(0);

  MATRIX4 zero{};
  table->renderVelocity();
  table->renderVelocityBalls();
  ASSERT_EQ(list.draws.size(), 6u) << "the ball model is drawn whole";
  EXPECT_EQ(list.draws[0].name, "kar01");
  EXPECT_EQ(list.draws[1].name, "kar02") << "meshes named with \"shad\" are left out";
  for (const sDrawRecord& draw : list.draws) ExpectMatrixNear(draw.lastMatrix, zero, 0.0f, "first frame");
  EXPECT_EQ(list.draws[1].optimized, 0) << "a batched mesh is drawn by itself here";
  MATRIX4 firstBall;
  table->getBallMatrix(&firstBall, 0);
  MATRIX4 placed;
  ball->GetMatrix(&placed);
  ExpectMatrixNear(placed, firstBall, 0.0f, "the ball model at the ball");

  // The next frame sees where everything was.
  b->setMatrix(Translation(0, 110, 5));
  table->world->storeTransforms();
  list.draws.clear();
  table->renderVelocity();
  table->renderVelocityBalls();
  ExpectMatrixNear(list.draws[0].lastMatrix, Translation(1, 2, 3), 0.0f, "kar01");
  ExpectMatrixNear(list.draws[1].lastMatrix, Translation(4, 5, 6), 0.0f, "kar02, the shadow skipped");
  ExpectMatrixNear(list.draws[2].lastMatrix, firstBall, 0.0f, "ball 0");

  // Paused physics keeps the old matrices: a still scene shows no motion.
  table->settings.physicsEnabled = 0;
  main->GetMesh("kar01")->SetMatrix(Translation(9, 9, 9));
  table->renderVelocity();
  table->settings.physicsEnabled = 1;
  list.draws.clear();
  table->renderVelocity();
  ExpectMatrixNear(list.draws[0].lastMatrix, Translation(1, 2, 3), 0.0f, "not moved while paused");

  // A ball out of play is neither drawn nor given a velocity.
  Var("ball_usage[0]")->SetInt(1);
  const MATRIX4 kept = table->getVelocityPass().BallMatrix(0);
  list.draws.clear();
  table->renderVelocityBalls();
  EXPECT_TRUE(list.draws.empty());
  ExpectMatrixNear(table->getVelocityPass().BallMatrix(0), kept, 0.0f, "parked ball");
}

TEST_F(BallDraw, VelocityBoxSkipsBlendedMeshesAndSlotsRunOut) {
  // Without the velocity shader the meshes are still drawn and no slot moves.
  std::vector<std::string> many;
  for (int i = 0; i < 52; ++i) many.push_back("m" + std::to_string(i));
  cObjectEntry* main = Model("big", many);
  int i = 0;
  for (cMesh* mesh = main->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next, ++i) {
    mesh->SetMatrix(Translation(static_cast<float>(i), 0, 0));
  }
  table->content.mainModel = main;
  table->renderVelocity();
  EXPECT_EQ(list.draws.size(), 52u);
  ExpectMatrixNear(table->getVelocityPass().MeshMatrix(1), MATRIX4{}, 0.0f, "no shader, no slot");

  // A model with more meshes than slots draws them all; the slots stop at 50.
  Shader("velocity", {"mat4 ModelLastMatrix"});
  list.draws.clear();
  table->renderVelocity();
  EXPECT_EQ(list.draws.size(), 52u);
  EXPECT_FLOAT_EQ(table->getVelocityPass().MeshMatrix(49).m[12], 49.0f);

  cObjectEntry* box = Model("box", {"side", "glass", "front"});
  table->content.boxModel = box;
  box->SetMatrix(Translation(0, 0, 10));
  sMeshRenderState::Write(box->GetMesh("glass")->RenderState->Blend, 1);
  list.draws.clear();
  table->renderVelocityBox();
  EXPECT_EQ(list.Names(), (std::vector<std::string>{"side", "front"}));
  // Each slot holds the mesh as drawn: its matrix composed with the box's.
  ExpectMatrixNear(table->getVelocityPass().BoxMatrix(0), Translation(0, 0, 10), 1e-6f, "side");
  ExpectMatrixNear(table->getVelocityPass().BoxMatrix(1), Translation(0, 0, 10), 1e-6f, "front");
  ExpectMatrixNear(table->getVelocityPass().BoxMatrix(2), MATRIX4{}, 0.0f, "no third");
}

}  // namespace
