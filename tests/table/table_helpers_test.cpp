// The table's small services: variant words and base names, finding,
// loading, attaching and unloading models, the layers, the room's parts,
// the batchers' generated meshes and the birds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "draw2d/sprite.h"
#include "draw2d/sprite_manager.h"
#include "draw2d/sprite_vertex.h"
#include "draw_test_support.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "kernel/clock.h"
#include "model/dat_object.h"
#include "model/mesh_bone.h"
#include "model/model_reader.h"
#include "model/object_optimization.h"
#include "support/package_mount.h"

using namespace zqv;
using namespace zqv::tabletest;

namespace {

class TableHelpers : public DrawFixture {
 protected:
  // Records which meshes a lamp lightmap renderer was handed.
  class MeshLightmap : public iTableLampLightmap {
   public:
    void RemoveAllMeshes() override {}
    void SetDirt(float) override {}
    void SetLightForce(float) override {}
    void AddMesh(cMesh* mesh) override { added.push_back(mesh->GetName()); }
    void RemoveMesh(cMesh* mesh) override { removed.push_back(mesh->GetName()); }
    std::vector<std::string> added, removed;
  };
};

TEST_F(TableHelpers, VariantWordAndBaseNameFromTheId) {
  struct Case {
    const char* id;
    const char* variant;
    const char* base;
  };
  const Case cases[] = {{"tablo_retro20", "retro", "tablo_"},
                        {"tablo20", "remake", "tablo"},
                        {"tablo_deluxe", "deluxe", "tablo_"},
                        {"a_tablo", "award", "a_tablo"},
                        {"demo", "", "demo"}};
  for (const Case& c : cases) {
    table->tableId = c.id;
    EXPECT_EQ(table->getTableVariant(), c.variant) << c.id;
    EXPECT_EQ(table->getBaseTableName(), c.base) << c.id;
  }
}

TEST_F(TableHelpers, FindObjectSearchesTheObjectsInOrder) {
  cObjectEntry* first = Model("first", {"wall", "post"});
  cObjectEntry* second = Model("second", {"lamp01", "lamp02", "post"});
  table->content.objects = {first, second};
  EXPECT_EQ(table->findObject("lamp*"), second->GetMesh("lamp01"));
  EXPECT_EQ(table->findObject("post"), first->GetMesh("post")) << "the first object that has one";
  EXPECT_EQ(table->findObject("lamp0?"), second->GetMesh("lamp01"));
  EXPECT_EQ(table->findObject("lamp"), nullptr) << "no wildcard: the exact name only";
  EXPECT_EQ(table->findObject("gone*"), nullptr);
}

TEST_F(TableHelpers, AttachUnloadAndLightmapsKeepTheListsStraight) {
  cObjectEntry* a = Model("a", {"a1"});
  cObjectEntry* b = Model("b", {"b1"});
  cObjectEntry* twice = Model("twice", {"t1", "t2"});
  auto* env = new MeshLightmap();
  auto* playfield = new MeshLightmap();
  table->lampLightmaps[0] = playfield;
  table->lampLightmaps[1] = env;

  table->attachObject("a");
  table->attachObject("a");
  table->attachObject("missing");
  EXPECT_EQ(table->content.batchObjects, std::vector<cObjectEntry*>{a}) << "attached once, unknown names ignored";
  table->detachObject("a");
  EXPECT_TRUE(table->content.batchObjects.empty());

  table->content.batchObjects = {a, twice, b, twice};
  table->content.objects = {twice, a, twice};
  table->unloadObject("twice");
  EXPECT_EQ(table->content.batchObjects, (std::vector<cObjectEntry*>{a, b, twice})) << "the first occurrence only";
  EXPECT_EQ(table->content.objects, (std::vector<cObjectEntry*>{a, twice}));
  EXPECT_EQ(env->removed, (std::vector<std::string>{"t1", "t2"})) << "the env renderer forgets its meshes";
  EXPECT_TRUE(playfield->removed.empty());
  EXPECT_TRUE(twice->IsMarkedForClearUp());

  table->addLampLightmapMeshes(b, 0);
  table->addLampLightmapMeshes(b, 3);
  EXPECT_EQ(playfield->added, std::vector<std::string>{"b1"});
  EXPECT_TRUE(env->added.empty());
}

TEST_F(TableHelpers, GetOrLoadObjectLoadsOnceWithItsProperties) {
  testsupport::PackageMount package(ZQV_CONTENT_PACKAGE);
  ASSERT_TRUE(package.present) << ZQV_CONTENT_PACKAGE;
  SetModelReader(GetDATModelReader());

  cObjectEntry* loaded = table->getOrLoadObject("object/demo/", "metal", "guides");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(table->content.batchObjects, std::vector<cObjectEntry*>{loaded});
  EXPECT_EQ(table->content.objects, std::vector<cObjectEntry*>{loaded});
  EXPECT_EQ(table->settings.usedTableDirty, 1) << "the used-table look reaches the new model";
  // "script/demo/metal_object.xml" made the wire guides static colliders.
  ASSERT_NE(loaded->GetMesh("fem1"), nullptr);
  EXPECT_EQ(loaded->GetMesh("fem1")->l_pPhySettings.Material, "fem");

  table->settings.usedTableDirty = 0;
  EXPECT_EQ(table->getOrLoadObject("object/demo/", "metal", "guides"), loaded);
  EXPECT_EQ(table->content.objects.size(), 1u) << "a model already held is not listed again";
  EXPECT_EQ(table->settings.usedTableDirty, 0);

  EXPECT_EQ(table->getOrLoadObject("object/demo/", "no_such_model", "nothing"), nullptr);
  EXPECT_EQ(table->content.objects.size(), 1u);
  SetModelReader(nullptr);
}

TEST_F(TableHelpers, LayersAndEnvPartsDrawWhatTheirPassNeeds) {
  cObjectEntry* ball = Model("ball", {"standard_ball"});
  cObjectEntry* plain = Model("plain", {"plain_mesh"});
  cObjectEntry* skinned = Model("skinned", {"skinned_mesh"});
  skinned->SetMeshBone(new cMeshBone(skinned));
  cObjectEntry* walls = Model("sidewall", {"env_wall", "left_wall"});
  sMeshRenderState::Write(walls->GetMesh("env_wall")->RenderState->Visible, 0);
  table->content.ballModel = ball;
  table->content.sidewallModel = walls;
  table->content.batchObjects = {ball, plain, skinned, walls};

  table->renderLayer(1);
  EXPECT_EQ(list.Names(), (std::vector<std::string>{"plain_mesh", "skinned_mesh", "env_wall"}));
  EXPECT_EQ(list.draws.back().visible, 1) << "the hidden wall is drawn into the reflection";
  list.draws.clear();
  table->renderLayer(2);
  EXPECT_EQ(list.Names(), std::vector<std::string>{"skinned_mesh"}) << "only skeletons in layer 2";

  cObjectEntry* env = Model("env", {"env_floor", "sky", "env_rug"});
  for (cMesh* mesh = env->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    sMeshRenderState::Write(mesh->RenderState->Visible, 0);
    sMeshRenderState::Write(mesh->RenderState->Alpha, 1);
    sMeshRenderState::Write(mesh->RenderState->Blend, 2);
    sMeshRenderState::Write(mesh->RenderState->Opacity, 10);
  }
  list.draws.clear();
  table->drawEnvPart("env_", 1);
  ASSERT_EQ(list.Names(), (std::vector<std::string>{"env_floor", "env_rug"}));
  for (const sDrawRecord& draw : list.draws) {
    EXPECT_EQ(draw.visible, 1);
    EXPECT_EQ(draw.opacity, 255);
    EXPECT_EQ(draw.alpha, 0);
    EXPECT_EQ(draw.blend, 0);
    EXPECT_EQ(draw.depthFunc, 2);
  }
  EXPECT_EQ(sMeshRenderState::Read(env->GetFirstMesh()->RenderState->Visible), 0) << "the mesh's own block stays";
  list.draws.clear();
  sMeshRenderState::Write(env->GetMesh("sky")->RenderState->DepthFunc, 5);
  table->drawEnvPart("sky", 0);
  ASSERT_EQ(list.draws.size(), 1u);
  EXPECT_EQ(list.draws[0].depthFunc, 5) << "flag 0 keeps the mesh's depth function";

  list.draws.clear();
  table->content.boxModel = Model("box", {"box_side"});
  table->drawEnvPart("box", 0);
  EXPECT_EQ(list.Names(), std::vector<std::string>{"box_side"});
}

TEST_F(TableHelpers, BatchersAreGeneratedOnceAndTheirMeshesShownOrHidden) {
  cTexture* red = Texture("red");
  cTexture* blue = Texture("blue");
  cObjectEntry* lamps = Model("lamps", {"lamp_a", "lamp_b"});
  lamps->GetMesh("lamp_a")->SetTexture(0, red);
  lamps->GetMesh("lamp_b")->SetTexture(0, blue);
  sMeshRenderState::Write(lamps->GetMesh("lamp_b")->RenderState->ZOrder, 1);  // a batch of its own
  auto* batcher = new cObjectOptimization(-1);
  batcher->addObject(lamps);
  table->content.batchers[0] = batcher;

  table->renderOptimized(0);
  cObjectEntry* generated = batcher->getGeneratedObject();
  ASSERT_NE(generated, nullptr) << "built on first use";
  EXPECT_FALSE(list.draws.empty());
  table->renderOptimized(0);
  EXPECT_EQ(batcher->getGeneratedObject(), generated) << "not rebuilt while nothing changed";
  table->renderOptimized(1);  // absent: nothing

  auto visible = [&](const char* name) {
    for (cMesh* mesh = generated->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      if (mesh->Name == name) return sMeshRenderState::Read(mesh->RenderState->Visible);
    }
    return -1;
  };
  ASSERT_EQ(visible("lamp_a"), 1);
  ASSERT_EQ(visible("lamp_b"), 1);
  table->setOptimizedMeshVisible("lamp_b", 0, 0);
  EXPECT_EQ(visible("lamp_a"), 1);
  EXPECT_EQ(visible("lamp_b"), 0);
  table->setOptimizedTextureVisible(red, 0, 0);
  EXPECT_EQ(visible("lamp_a"), 0);
  table->setOptimizedTextureVisible(blue, 0, 1);
  EXPECT_EQ(visible("lamp_b"), 1);
  table->setOptimizedMeshVisible("lamp_a", 4, 1);  // no batcher 4
  EXPECT_EQ(visible("lamp_a"), 0);
}

TEST_F(TableHelpers, BirdsFlyOnlyOverTheRoomAndTurnAtTheEdges) {
  Var("cabinet_mode")->SetInt(0);
  Var("options_background")->SetInt(1);
  table->renderBirds(true);
  EXPECT_TRUE(table->getRoom().Birds().modelsMissing) << "no bird models to be found";
  EXPECT_FLOAT_EQ(table->getRoom().Birds().x, 500.0f) << "nothing moves without them";
  table->getRoom().Birds().modelsMissing = false;

  cObjectEntry* sas = Model("sas", {"sas_body", "sas_wing1", "sas_wing2"});
  Model("siraly", {"siraly_body"});

  Var("cabinet_mode")->SetInt(1);
  Var("options_background")->SetInt(1);
  table->renderBirds(false);
  EXPECT_TRUE(list.draws.empty()) << "no birds in cabinet mode";
  Var("cabinet_mode")->SetInt(0);
  Var("options_background")->SetInt(0);
  table->renderBirds(false);
  EXPECT_TRUE(list.draws.empty()) << "no birds without the background";

  Var("options_background")->SetInt(1);
  table->renderBirds(false);
  EXPECT_EQ(list.Names(), (std::vector<std::string>{"sas_body", "sas_wing1", "sas_wing2"}));
  MATRIX4 body;
  sas->GetMesh("sas_body")->GetMatrix(&body);
  EXPECT_FLOAT_EQ(body.m[0], 0.2f);
  EXPECT_FLOAT_EQ(body.m[12], 500.0f);
  EXPECT_NEAR(body.m[13], 320.0f + 10.0f * std::cos(500.0f * 3.14159265f / 200.0f), 1e-3f);
  EXPECT_FLOAT_EQ(body.m[14], 400.0f);

  // Past the right edge the bird comes back from beyond it, flying left.
  for (int round = 0; round < 20; ++round) {
    cTableRoom::sBirds birds;
    birds.x = 1499.0f;
    birds.speed = 200.0f;
    birds.advance(0.01f);
    EXPECT_GE(birds.speed, -250.0f);
    EXPECT_LE(birds.speed, -150.0f);
    EXPECT_GE(birds.x, 1500.0f);
    EXPECT_LE(birds.x, 2500.0f);
    EXPECT_GE(birds.y, 150.0f);
    EXPECT_LE(birds.y, 550.0f);
    EXPECT_TRUE(birds.bird == 0 || birds.bird == 1);
    birds.x = -1499.0f;
    birds.speed = -200.0f;
    birds.advance(0.01f);
    EXPECT_GE(birds.speed, 150.0f);
    EXPECT_LE(birds.speed, 250.0f);
    EXPECT_LE(birds.x, -1500.0f);
  }

  // Gliding while the phase modulo 6.3 is below 2.7: the wings settle flat.
  cTableRoom::sBirds birds;
  birds.phase = 6.3f + 1.0f;
  birds.wing1 = 0.4f;
  birds.advance(0.1f);
  EXPECT_NEAR(birds.wing1, 0.4f - 0.4f * 0.1f * 3.5f, 1e-5f);
  EXPECT_FLOAT_EQ(birds.wing2, 0.0f);
  birds.phase = 3.0f;
  birds.wing1 = birds.wing2 = 0.0f;
  birds.advance(0.1f);
  const float flap = std::cos(3.1f * 3.14159265f / 0.45f) * 0.698132f;
  EXPECT_NEAR(birds.wing1, (flap - 0.174533f) * 0.35f, 1e-4f);
  EXPECT_NEAR(birds.wing2, (0.174533f - flap) * 0.35f, 1e-4f);

  // A bird flying right is turned round.
  table->getRoom().Birds().speed = 100.0f;
  table->getRoom().Birds().bird = 0;
  table->renderBirds(false);
  sas->GetMesh("sas_body")->GetMatrix(&body);
  EXPECT_NEAR(body.m[0], -0.2f, 1e-5f);
}

class ResultChain : public iTableEffectChain {
 public:
  explicit ResultChain(int32_t& draws) : m_draws(draws) {}
  void ClearTextureBindings() override {}
  void Release() override {}
  void DrawResult() override { ++m_draws; }

 private:
  int32_t& m_draws;
};

TEST_F(TableHelpers, DebugQuadShowsTheBallLightMapAndChainThreeItsResult) {
  kernel->m_manSprite = new cManSprite(kernel);
  table->renderDebug();
  EXPECT_TRUE(kernel->m_manSprite->GetSprites().empty()) << "no \"ballRender\" target yet";
  cRenderTarget* target = kernel->m_manRenderTarget->Add("ballRender", 512, 512, 18);
  ASSERT_NE(target, nullptr);
  table->renderDebug();
  EXPECT_EQ(kernel->m_clock->GetTimer("renderDebug")->GetStarts(), 2);
  ASSERT_EQ(kernel->m_manSprite->GetSprites().size(), 1u);
  const cSprite* sprite = kernel->m_manSprite->GetSprites()[0];
  EXPECT_EQ(sprite->GetTexture(0), target->GetColorTexture());
  ASSERT_EQ(sprite->GetVertexCount(), 4);
  for (int i = 0; i < 4; ++i) {
    const GFXSpriteVertexBuffer& v = sprite->GetVertices()[i];
    EXPECT_NEAR(v.r, 25.0f / 255.0f, 1e-3f);
    EXPECT_NEAR(v.a, 25.0f / 255.0f, 1e-3f);
  }
  delete kernel->m_manSprite;
  kernel->m_manSprite = nullptr;
  kernel->m_manRenderTarget->ClearUp(target);

  int32_t draws = 0;
  table->drawEffectResult();
  table->effectChains[2] = new ResultChain(draws);
  table->drawEffectResult();
  EXPECT_EQ(draws, 0) << "chain 3 only";
  table->effectChains[3] = new ResultChain(draws);
  table->drawEffectResult();
  EXPECT_EQ(draws, 1);
}

}  // namespace
