// The mode's drawing: what the render pass hands its draw callback (or a
// draw-query list), the HUD's quads and texts on a recording canvas, and
// the weather effects.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effects/draw_query_list.h"
#include "figures/figures_hud.h"
#include "figures_test_support.h"
#include "gfx/camera_manager.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "model/animation_control.h"
#include "model/render_state.h"

using namespace zqv;
using namespace zqv::figurestest;

namespace {

struct Drawn {
  std::string mesh;
  MATRIX4 matrix;
  std::string texture;  // slot 0's name
};

MATRIX4 Translation(float x, float y, float z) {
  MATRIX4 m;
  MatrixTranslation(&m, x, y, z);
  return m;
}

// Models: "rocket", the table's own "fake" with the launcher "launch",
// "figure_shadow", the skinned figure "fig" (texture "skin" in slot 0),
// the ice "ice" and its "ice_static", "fire" and the tower "tower" with
// "gun" and "tower_base". A running manager draws through a recorder.
class Render : public FiguresFixture {
 protected:
  Render() {
    kernel->m_manObject = new cManObject();
    kernel->m_manTexture = new cManTexture();
    skin = kernel->m_manTexture->Create("skin", 0, 4, 4, 0);
    frozen = kernel->m_manTexture->Create("skin_freeze", 0, 4, 4, 0);
    const MATRIX4 identity = Translation(0, 0, 0);
    AddMesh(MakeModel("fake", {}, false), "launch", Translation(4, 0, -30));
    AddMesh(MakeModel("figure_shadow", {}, false), "shadow", identity);
    AddMesh(MakeModel("fig", {{"walk", 41}}, true), "body", identity)->SetTexture(0, skin);
    AddMesh(MakeModel("ice", {{"ice_in", 11}}, true), "ice_block", identity);
    AddMesh(MakeModel("ice_static", {}, false), "ice_still", identity);
    AddMesh(MakeModel("fire", {}, false), "flame", identity);
    cObjectEntry* tower = MakeModel("tower", {{"idle", 11}}, true);
    AddMesh(tower, "gun", identity);
    AddMesh(tower, "tower_base", identity);
    MakeManager();
    manager->enemyObjects = {"fig"};
    manager->freezeObjects = {"ice"};
    manager->Start();
    draw = [this](cMesh* mesh, sMeshRenderState* block) {
      cTexture* texture = block->Textures[0];
      drawn.push_back({mesh->Name, block->ModelMatrix, texture != nullptr ? texture->GetName() : ""});
    };
  }
  ~Render() override {
    manager.reset();
    delete kernel->m_manObject;
    kernel->m_manObject = nullptr;
    delete kernel->m_manTexture;
    kernel->m_manTexture = nullptr;
  }

  cSoldier& Figure() {
    manager->figures.push_back(std::make_unique<cSoldier>(manager.get()));
    cSoldier& figure = *manager->figures.back();
    figure.visible = 1;
    figure.placed = 1;
    figure.modelIndex = 0;
    figure.controlName = "c1";
    figure.controlNameB = "b1";
    figure.fireFlashTimer = 0.0f;
    figure.placement = Translation(1, 2, 3);
    return figure;
  }
  TowerRecord& Tower() {
    TowerRecord tower;
    tower.objectName = "tower";
    tower.controlName = "t1";
    tower.visible = true;
    tower.upperMatrix = Translation(10, 0, 0);
    tower.baseMatrix = Translation(0, 0, 20);
    manager->towers.push_back(tower);
    return manager->towers.back();
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const Drawn& d : drawn) names.push_back(d.mesh);
    return names;
  }
  std::vector<std::string> Pass() {
    drawn.clear();
    manager->renderPass.RenderFigures(draw);
    return Names();
  }

  cTexture* skin = nullptr;
  cTexture* frozen = nullptr;
  std::vector<Drawn> drawn;
  cFiguresRenderPass::DrawCallback draw;
};

TEST_F(Render, WithoutTheRocketModelNoRocketsOrShotsButTheRest) {
  Figure();
  Tower();
  RocketRecord flying;
  flying.position = VECTOR3{0, 10, 0};
  manager->weapons.rockets.push_back(flying);
  manager->weapons.shots.push_back(ShotRecord{});
  manager->rocketIdleNames = {"launch"};
  EXPECT_EQ(Pass(), (std::vector<std::string>{"shadow", "body", "gun", "tower_base"}));

  AddMesh(MakeModel("rocket", {}, false), "rocket_body", Translation(0, 0, 0));
  manager->weapons.rockets[0].start = VECTOR3{0, 10, -5};
  manager->weapons.rockets[0].previousPosition = VECTOR3{-5, 10, 0};
  manager->tableMatrix = Translation(0, 0, 2);
  EXPECT_EQ(Pass(), (std::vector<std::string>{"rocket_body", "rocket_body", "rocket_body", "shadow", "body", "gun",
                                              "tower_base"}))
      << "flying, waiting, shot";
  // Flying from its start (+z), not along its last step (+x): the z row
  // negated, less the table.
  EXPECT_NEAR(drawn[0].matrix.m[10], -1.0f, 1e-6f);
  EXPECT_EQ(drawn[0].matrix.m[13], 10.0f);
  EXPECT_EQ(drawn[0].matrix.m[14], -2.0f);
}

TEST_F(Render, ALauncherShowsItsWaitingRocketOnlyOnceItsRocketHasExploded) {
  AddMesh(MakeModel("rocket", {}, false), "rocket_body", Translation(0, 0, 0));
  manager->rocketIdleNames = {"launch"};
  RocketRecord rocket;
  rocket.name = "launch";
  rocket.state = 3;
  rocket.launchMatrix = Translation(5, 6, 7);
  manager->weapons.rockets.push_back(rocket);
  ASSERT_EQ(Pass().size(), 1u) << "state 3: on its launcher as a launched rocket, no waiting one";
  EXPECT_EQ(drawn[0].matrix.m[12], 5.0f);
  EXPECT_EQ(drawn[0].matrix.m[0], -1.0f) << "x and z rows negated";
  EXPECT_EQ(drawn[0].matrix.m[10], -1.0f);

  manager->weapons.rockets[0].state = 2;
  ASSERT_EQ(Pass().size(), 1u);
  EXPECT_EQ(drawn[0].matrix.m[12], 4.0f) << "the waiting rocket at its launcher";
  EXPECT_EQ(drawn[0].matrix.m[14], -30.0f);
  EXPECT_EQ(drawn[0].matrix.m[10], -1.0f);
  EXPECT_EQ(drawn[0].matrix.m[0], 1.0f);
}

TEST_F(Render, AShotAtItsStartPointsFromBeforeTheStartToIt) {
  AddMesh(MakeModel("rocket", {}, false), "rocket_body", Translation(0, 0, 0));
  ShotRecord shot;
  shot.start = VECTOR3{2, 1, 0};
  shot.end = VECTOR3{2, 1, 10};
  manager->weapons.shots.push_back(shot);
  manager->tableMatrix = Translation(0, 5, 0);
  ASSERT_EQ(Pass().size(), 1u);
  const MATRIX4& m = drawn[0].matrix;
  EXPECT_FLOAT_EQ(m.m[12], 2.0f);
  EXPECT_FLOAT_EQ(m.m[13], 6.0f) << "at the start, moved by the table";
  EXPECT_FLOAT_EQ(m.m[14], 0.0f);
  // Forward along +z, negated and scaled by the shot scale.
  EXPECT_NEAR(m.m[10], -manager->figureDrawScale, 1e-6f);
}

TEST_F(Render, ABlinkingFigureShowsOnlyItsShadowAndIce) {
  cSoldier& figure = Figure();
  figure.blink = 1;
  figure.freezeStage = 3;
  figure.state.secondAnimActive = 1;
  manager->playfieldHeight = -4.0f;
  EXPECT_EQ(Pass(), (std::vector<std::string>{"shadow", "ice_block"}));
  EXPECT_EQ(drawn[1].matrix.m[13], -4.0f) << "the ice stands on the playfield";
  EXPECT_EQ(drawn[1].matrix.m[12], 1.0f);
  figure.blink = 0;
  figure.state.secondAnimActive = 0;
  EXPECT_EQ(Pass(), (std::vector<std::string>{"shadow", "body"}));
  EXPECT_EQ(figure.heightMeasured, 1);
  EXPECT_FLOAT_EQ(figure.height, 1.0f * figure.scale + 4.0f);
}

TEST_F(Render, FrozenFiguresWearTheirFreezeTexture) {
  cSoldier& figure = Figure();
  Pass();
  EXPECT_EQ(drawn[1].texture, "skin") << "no freeze time";
  figure.freezeTime = 2.0f;
  Pass();
  EXPECT_EQ(drawn[1].texture, "skin_freeze");
  EXPECT_EQ(skin->GetName(), "skin");
  cMesh* body = kernel->m_manObject->Lookup("fig")->GetFirstMesh();
  EXPECT_EQ(body->RenderState->Textures[0], skin) << "the mesh's own block unchanged";
  body->SetTexture(0, frozen);
  Pass();
  EXPECT_EQ(drawn[1].texture, "skin_freeze") << "already frozen: kept, not doubled";
}

TEST_F(Render, GrownIceStandsStillOnTheDirectPathAndIsQueuedAnimated) {
  cSoldier& figure = Figure();
  figure.freezeStage = 3;
  figure.state.secondAnimActive = 1;
  cMeshBone* bone = kernel->m_manObject->Lookup("ice")->GetMeshBone();
  cAnimationControl* control = bone->findOrCreateAnimationControl("b1");
  manager->PlayFigureAnimationB(0, "ice_in", false, 0);
  bone->update(5.0f, cSoldierManager::kAnimationUpdateFlags, control);
  ASSERT_NE(control->isFinished(), 0);
  EXPECT_EQ(Pass(), (std::vector<std::string>{"shadow", "body", "ice_still"}));

  cDrawQueryList queue(kernel->m_manObject);
  kernel->m_manObject->SetDrawQueryList(&queue);
  EXPECT_EQ(Pass(), (std::vector<std::string>{"shadow"}));
  kernel->m_manObject->SetDrawQueryList(nullptr);
  ASSERT_EQ(queue.GetQueued().size(), 2u);
  EXPECT_EQ(queue.GetQueued()[0]->object, kernel->m_manObject->Lookup("fig"));
  EXPECT_EQ(queue.GetQueued()[1]->object, kernel->m_manObject->Lookup("ice")) << "the animated ice";
  EXPECT_EQ(queue.GetQueued()[1]->object->GetMatrixPtr()->m[12], 1.0f);
  queue.Clear();
}

TEST_F(Render, TowerBaseMeshesFollowTheBaseMatrixAndFireTheFlash) {
  TowerRecord& tower = Tower();
  manager->tableMatrix = Translation(0, 1, 0);
  Pass();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].matrix.m[12], 10.0f) << "the upper part";
  EXPECT_EQ(drawn[0].matrix.m[13], 1.0f);
  EXPECT_EQ(drawn[1].matrix.m[14], 20.0f) << "\"_base\"";
  tower.flashTime = 0.1f;
  tower.flashMatrix = Translation(7, 7, 7);
  EXPECT_EQ(Pass().size(), 2u) << "explosions off: no fire";
  Var("enable_explosion")->SetInt(1);
  ASSERT_EQ(Pass().size(), 3u);
  EXPECT_EQ(drawn[2].mesh, "flame");
  EXPECT_EQ(drawn[2].matrix.m[13], 7.0f) << "no table matrix";
  tower.visible = false;
  EXPECT_EQ(Pass(), std::vector<std::string>{"flame"});

  // Queued: each mesh with its matrix rule applied as the list draws.
  tower.visible = true;
  tower.flashTime = 0.0f;
  cDrawQueryList queue(kernel->m_manObject);
  kernel->m_manObject->SetDrawQueryList(&queue);
  EXPECT_TRUE(Pass().empty());
  kernel->m_manObject->SetDrawQueryList(nullptr);
  ASSERT_EQ(queue.GetQueued().size(), 2u);
  cDrawQueryEntry* base = queue.GetQueued()[1];
  base->callback(base);
  EXPECT_EQ(base->state->ModelMatrix.m[14], 20.0f);
  queue.Clear();
}

TEST_F(Render, OrientationsFaceTheirDirection) {
  const MATRIX4 two = cFiguresRenderPass::TwoPointOrientation({0, 0, 0}, {3, 0, 0});
  EXPECT_FLOAT_EQ(two.m[8], 1.0f);
  EXPECT_FLOAT_EQ(two.m[5], 1.0f) << "y stays up";
  const MATRIX4 heading = cFiguresRenderPass::HeadingOrientation({1, 2, 3}, {1, 0, 0}, 0.0f);
  EXPECT_FLOAT_EQ(heading.m[0], 1.0f);
  EXPECT_FLOAT_EQ(heading.m[6], -1.0f);
  EXPECT_FLOAT_EQ(heading.m[13], 2.0f);
}

// --- the HUD ---

class RecordingCanvas : public iFiguresHudCanvas {
 public:
  struct Quad {
    std::string texture;
    float x, y, scale;
    uint32_t colour;
    float clip[4];
  };
  struct Text {
    std::string text;
    float x, y;
    uint32_t colour;
    float scale;
    int32_t pixels;
  };
  bool HasFont() override { return font; }
  MATRIX4 GetViewProjection() override { return matrix; }
  float GetRotation() override { return rotation; }
  int32_t GetBackBufferHeight() override { return 1080; }
  int32_t GetDeviceId() override { return 1; }
  bool AddQuad(const std::string& texture, float x, float y, float scale, uint32_t colour, float bounds[4]) override {
    if (texture == "missing") return false;
    quads.push_back({texture, x, y, scale, colour, {0, 0, 0, 0}});
    bounds[0] = x - scale;
    bounds[1] = y + scale;
    bounds[2] = x + scale;
    bounds[3] = y - scale;
    return true;
  }
  void ClipLastQuad(float left, float top, float right, float bottom) override {
    Quad& q = quads.back();
    q.clip[0] = left;
    q.clip[1] = top;
    q.clip[2] = right;
    q.clip[3] = bottom;
  }
  void SetBlendMode(int32_t) override {}
  void SetDrawOrder(int32_t) override {}
  void DrawText(const std::string& text, float x, float y, uint32_t colour, float scale, int32_t pixels) override {
    texts.push_back({text, x, y, colour, scale, pixels});
  }

  bool font = true;
  MATRIX4 matrix = Translation(0, 0, 0);
  float rotation = 0.0f;
  std::vector<Quad> quads;
  std::vector<Text> texts;
};

// An orthographic-like HUD matrix: x and y pass, z 0.5, w 1.
class Hud : public FiguresFixture {
 protected:
  Hud() {
    MakeManager();
    canvas.matrix = MATRIX4{{0.01f, 0, 0, 0, 0, 0.01f, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f, 1}};
  }
  cSoldier& Figure() {
    manager->figures.push_back(std::make_unique<cSoldier>(manager.get()));
    cSoldier& figure = *manager->figures.back();
    figure.used = 1;
    figure.alive = 1;
    figure.lifeEnergy = figure.maxEnergy = 100.0f;
    figure.hudHealth = 100.0f;
    figure.hudAlpha = 1.0f;
    return figure;
  }
  void Draw() {
    canvas.quads.clear();
    canvas.texts.clear();
    manager->hudDraw.DrawHudOn(canvas);
  }
  RecordingCanvas canvas;
};

TEST_F(Hud, ADeadFiguresBarFadesByATenthAFrame) {
  cSoldier& figure = Figure();
  figure.alive = 0;
  int frames = 0;
  for (; frames < 100; ++frames) {
    Draw();
    if (canvas.quads.empty()) break;
    EXPECT_EQ(canvas.quads[0].colour >> 24, static_cast<uint32_t>(static_cast<int32_t>(figure.hudAlpha * 255)));
  }
  EXPECT_EQ(frames, 28) << "0.9^n above 0.05 for 28 frames";
  EXPECT_LE(figure.hudAlpha, 0.05f);
}

TEST_F(Hud, TheBarShowsHealthBossAndBigEnergies) {
  cSoldier& figure = Figure();
  figure.position = VECTOR3{10, 0, 0};
  figure.height = 20.0f;
  Draw();
  ASSERT_EQ(canvas.quads.size(), 2u);
  const RecordingCanvas::Quad& bar = canvas.quads[0];
  EXPECT_EQ(bar.texture, "health_filled");
  EXPECT_EQ(canvas.quads[1].texture, "health_transparent");
  EXPECT_FLOAT_EQ(bar.x, 0.55f);
  EXPECT_FLOAT_EQ(bar.y, 0.5f + 0.5f * (1.0f - 0.2f));
  // Depth 0.5: size (1 - 0.5) x 30 = 15, x 2 = 30.
  EXPECT_FLOAT_EQ(bar.scale, 30.0f / 33.0f * 1.35f);
  EXPECT_EQ(bar.colour, 0xffffffffu);
  EXPECT_FLOAT_EQ(bar.clip[1], bar.y + bar.scale) << "full health: clipped at the top";
  ASSERT_EQ(canvas.texts.size(), 1u);
  EXPECT_EQ(canvas.texts[0].text, "100");
  EXPECT_EQ(canvas.texts[0].pixels, 30);

  figure.lifeEnergy = 50.0f;
  figure.hudHealth = 50.0f;
  figure.boss = 1;
  Draw();
  EXPECT_EQ(canvas.quads[0].colour, 0xffff0000u);
  EXPECT_FLOAT_EQ(canvas.quads[0].clip[1], canvas.quads[0].y) << "half way";

  figure.lifeEnergy = figure.hudHealth = 1000.0f;
  Draw();
  EXPECT_FLOAT_EQ(canvas.quads[0].scale, 30.0f / 33.0f * 1.35f + 0.025f);
  EXPECT_GT(canvas.quads[0].clip[1], canvas.quads[0].y + canvas.quads[0].scale) << "above the maximum: full";
}

TEST_F(Hud, PopupsRiseAndFadeInfoTextsRiseAndFadeLate) {
  DamagePopup popup;
  popup.value = -34.2f;
  popup.timeLeft = popup.duration = 1.5f;
  manager->hudDraw.damagePopups = {popup};
  Draw();
  ASSERT_EQ(canvas.texts.size(), 1u);
  EXPECT_EQ(canvas.texts[0].text, "35");
  EXPECT_EQ(canvas.texts[0].colour, 0xff0000ffu);
  const float low = canvas.texts[0].y;
  manager->hudDraw.damagePopups[0].timeLeft = 0.15f;
  Draw();
  EXPECT_NEAR(low - canvas.texts[0].y, 0.5f * 0.01f * 15.0f * 0.9f, 1e-5f) << "risen by 90 % of 15";
  EXPECT_EQ(canvas.texts[0].colour >> 24, 84u) << "a tenth left: a third of the alpha";
  manager->hudDraw.damagePopups.clear();

  InfoText text;
  text.name = "bonus_icon";
  text.time = 3.0f;
  text.value = 250.7f;
  manager->hudDraw.infoTexts = {text};
  Draw();
  ASSERT_EQ(canvas.quads.size(), 1u);
  EXPECT_EQ(canvas.quads[0].colour, 0xffffffffu);
  ASSERT_EQ(canvas.texts.size(), 1u);
  EXPECT_EQ(canvas.texts[0].text, "250");
  const float start = canvas.quads[0].y;
  manager->hudDraw.infoTexts[0].time = 0.75f;
  Draw();
  EXPECT_NEAR(start - canvas.quads[0].y, 0.5f * 0.01f * 12.5f, 1e-5f);
  EXPECT_EQ(canvas.quads[0].colour >> 24, 255u);
  manager->hudDraw.infoTexts[0].time = 0.375f;
  Draw();
  EXPECT_EQ(canvas.quads[0].colour >> 24, 127u);
  manager->hudDraw.infoTexts[0].name = "missing";
  Draw();
  EXPECT_TRUE(canvas.texts.empty()) << "no icon, no value";
}

TEST_F(Hud, TowersShowAmmunitionAndShotDamage) {
  TowerRecord tower;
  tower.bullets = 4;
  manager->towers.push_back(tower);
  Var("soldierDamage")->SetFloat(33.2f);
  Draw();
  ASSERT_EQ(canvas.quads.size(), 1u);
  EXPECT_EQ(canvas.quads[0].texture, "ammo_icon");
  ASSERT_EQ(canvas.texts.size(), 2u);
  EXPECT_EQ(canvas.texts[0].text, "4");
  EXPECT_EQ(canvas.texts[1].text, "34");
  EXPECT_EQ(canvas.texts[1].colour, 0xff00d700u);
}

TEST_F(Hud, TableStatesFontAndRotationRules) {
  Figure();
  table.info[55] = 1;
  Draw();
  EXPECT_FLOAT_EQ(canvas.quads[0].scale, 15.0f / 33.0f * 1.35f) << "half size";
  table.info[55] = 0;

  canvas.rotation = 0.005f;
  Draw();
  const float x = canvas.quads[0].x;
  EXPECT_FLOAT_EQ(x, 0.5f) << "a rotation under 0.01 degrees is ignored";
  manager->figures[0]->position = VECTOR3{10, 0, 0};
  Draw();
  const float straight = canvas.quads[0].y;
  canvas.rotation = 90.0f;
  Draw();
  EXPECT_NE(canvas.quads[0].y, straight);

  for (auto [key, value] : {std::pair{9, 0}, std::pair{50, 1}}) {
    table.info = {{9, 1}};
    table.info[key] = value;
    Draw();
    EXPECT_TRUE(canvas.quads.empty()) << key;
  }
  table.info = {{9, 1}};
  canvas.font = false;
  Draw();
  EXPECT_TRUE(canvas.quads.empty());
  canvas.font = true;
  canvas.matrix.m[15] = -1.0f;
  float px = 0.0f;
  float py = 0.0f;
  float size = 1.0f;
  EXPECT_FALSE(manager->hudDraw.ProjectHudPoint({0, 0, 0}, canvas.matrix, canvas, &px, &py, &size));
  EXPECT_EQ(px, -1.0f);
  EXPECT_EQ(size, 0.0f);
}

// --- weather ---

TEST_F(Render, AStrikeFlickersAtOddTwentiethsWithItsSegments) {
  cObjectEntry* bolt = MakeModel("lightning", {}, false);
  AddMesh(bolt, "bolt", Translation(0, 0, 0));
  bolt->UpdateBounds();
  manager->weather.boltTextures = {"skin"};
  manager->weather.strikePoint = VECTOR3{1, 2, 3};
  manager->weather.boltTargets = {{0, 0, 0}, {0, 0, 4}};
  manager->weather.lightningTime = 0.3f;
  const MATRIX4 sentinel = Translation(99, 99, 99);
  std::vector<int32_t> drawnAt;
  for (int frame = 0; frame < 30 && manager->weather.lightningTime > 0.0f; ++frame) {
    bolt->SetMatrix(sentinel);
    const int32_t k = static_cast<int32_t>(static_cast<double>(manager->weather.lightningTime) * 20.0);
    manager->weather.RenderWeatherEffects();
    if (bolt->GetMatrixPtr()->m[12] != 99.0f && (drawnAt.empty() || drawnAt.back() != k)) drawnAt.push_back(k);
    manager->weather.UpdateLightningLight(1.0f / 60.0f);
  }
  EXPECT_EQ(drawnAt, (std::vector<int32_t>{5, 3, 1}));
  EXPECT_GT(manager->weather.boltFrame, 0u) << "advanced on the even ticks";
  // The last draw is the segment: the model's height of 1 stretched along
  // the 4 units to the next target.
  manager->weather.lightningTime = 0.06f;  // k = 1
  manager->weather.RenderWeatherEffects();
  EXPECT_FLOAT_EQ(bolt->GetMatrixPtr()->m[6], 4.0f);
  EXPECT_FLOAT_EQ(bolt->GetMatrixPtr()->m[1], 4.0f);
  EXPECT_FLOAT_EQ(bolt->GetMatrixPtr()->m[13], 2.0f);
  manager->weather.boltTargets.resize(1);
  manager->weather.RenderWeatherEffects();
  EXPECT_FLOAT_EQ(bolt->GetMatrixPtr()->m[12], 1.0f) << "one target: the head only";
}

TEST_F(Render, TheTornadoDrawsWhileItsTimeLastsAndParticlesNeedTheirWorld) {
  cObjectEntry* tornado = MakeModel("tornado", {}, false);
  manager->weather.tornadoMatrix = Translation(3, 0, 0);
  manager->tableMatrix = Translation(0, 0, 10);
  manager->weather.tornadoTime = 0.5f;
  manager->weather.RenderWeatherEffects();
  EXPECT_EQ(tornado->GetMatrixPtr()->m[12], 3.0f);
  EXPECT_EQ(tornado->GetMatrixPtr()->m[14], 10.0f);
  tornado->SetMatrix(Translation(0, 0, 0));
  manager->weather.tornadoTime = 0.0f;
  manager->weather.RenderWeatherEffects();
  EXPECT_EQ(tornado->GetMatrixPtr()->m[12], 0.0f);

  kernel->m_manCamera = new cManCamera(kernel);
  const int32_t level = kernel->m_manCamera->GetLevel();
  manager->weather.RenderParticles();
  EXPECT_EQ(kernel->m_manCamera->GetLevel(), level);
  delete kernel->m_manCamera;
  kernel->m_manCamera = nullptr;
}

}  // namespace
