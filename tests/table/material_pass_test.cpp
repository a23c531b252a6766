// The material pass and its whole-table handlers: each runs only on its
// flag and clears it, in the pass's order and on the threads it names; the
// playfield-variant switch, the glass texture sets, the dynamic and used
// materials, glow lamps, the room, metal, lightmap and texture quality.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../shaderc/shaderc_test_support.h"
#include "dressing_test_support.h"
#include "gfx/render_target.h"
#include "gfx/texture.h"
#include "gfx/texture_gl.h"
#include "load_test_support.h"
#include "table/table_dressing.h"
#include "tablephy/physics_registry.h"
#include "tablephy/xphysics_world.h"

using namespace zqv;
using namespace zqv::tabletest;

namespace {

class MaterialPass : public DressingFixture {};

struct sStep {
  std::string name;
  bool mainThread;
};

TEST_F(MaterialPass, RunsInOrderWithTheMainThreadStepsThereAndEachHandlerOnlyOnItsFlag) {
  XThreadTask::IsMainThread();  // this thread is the main one
  std::vector<sStep> steps;
  table->hooks.materialStepHook = [&steps](const char* name) { steps.push_back({name, XThreadTask::IsMainThread()}); };
  cObjectEntry* lamps = MakeObject("lamps", {"glow1"});
  cMesh* glow = lamps->GetFirstMesh();
  glow->l_pPhySettings.Device = 20;
  SetWord(glow, &sMeshRenderState::Visible, 1);
  table->content.objects.push_back(lamps);
  table->settings.glowSmall = 1;  // stored without its flag: nothing happens

  table->settings.backgroundDirty = 1;
  table->settings.usedTableDirty = 1;
  table->settings.sidewallReflectionChanged = 1;
  table->settings.backgroundReflectionDirty = 1;
  table->settings.mirrorDirty = 1;
  table->settings.reflectionDirty = 1;
  table->settings.rainModeDirty = 1;
  table->settings.dynamicShaderDirty = 1;
  table->settings.cabinetModeChanged = 1;
  RunLoadOnWorker([&] { table->applyMaterialChanges(); });

  const std::vector<std::string> order = {"wait",    "room",      "variant",      "glassTextures", "sidewalls",
                                          "glass",   "playfield", "floor",        "glow",          "dynamicShaders",
                                          "weather", "metal",     "usedMaterial", "rebuild"};
  const std::set<std::string> onMain = {"sidewalls", "glass", "playfield", "floor", "dynamicShaders", "weather"};
  ASSERT_EQ(steps.size(), order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(steps[i].name, order[i]);
    EXPECT_EQ(steps[i].mainThread, onMain.count(order[i]) == 1) << order[i];
  }
  EXPECT_EQ(Word(glow, &sMeshRenderState::Visible), 1) << "the glow flag was clear";
  for (int32_t flag :
       {table->settings.backgroundDirty, table->settings.usedTableDirty, table->settings.backgroundReflectionDirty,
        table->settings.mirrorDirty, table->settings.reflectionDirty, table->settings.rainModeDirty,
        table->settings.rainLevelDirty, table->settings.dynamicShaderDirty, table->settings.materialDirty,
        table->settings.backglassDirty, table->settings.glowDirty}) {
    EXPECT_EQ(flag, 0);
  }
  EXPECT_EQ(table->settings.sidewallReflectionChanged, 0);
  EXPECT_EQ(table->settings.materialsChanged, 0) << "the dynamic shaders asked for a rebuild and the pass made it";
  EXPECT_EQ(table->settings.cabinetModeChanged, 1) << "the rebuild asks for the metal again, after the metal step";

  // Run from the main thread, every step runs inline; the glow flag now acts.
  steps.clear();
  table->settings.glowDirty = 1;
  table->applyMaterialChanges();
  ASSERT_EQ(steps.size(), order.size());
  for (const sStep& step : steps) EXPECT_TRUE(step.mainThread) << step.name;
  EXPECT_EQ(Word(glow, &sMeshRenderState::Visible), 0);
  EXPECT_EQ(table->settings.glowDirty, 0);
  EXPECT_EQ(table->settings.cabinetModeChanged, 1) << "the rebuild asks for the metal again";
}

TEST_F(MaterialPass, RoomHidesTheVrObjectDuringAGameOutsideVrWhileTheFloorFollowsTheSetting) {
  cObjectEntry* vr = MakeObject("vr", {"room_a", "room_b"});
  table->content.envModel = MakeObject("env", {"floor", "window"});
  struct sCase {
    int32_t mode, gameStarted, runState, room, floor;
  } cases[] = {{1, 0, 0, 1, 1}, {1, 1, 0, 0, 1}, {1, 1, 1, 1, 1}, {0, 0, 0, 0, 0}};
  for (const sCase& c : cases) {
    table->settings.backgroundMode = c.mode;
    table->settings.gameStarted = c.gameStarted;
    table->settings.runState = c.runState;
    table->settings.backgroundDirty = 1;
    table->applyRoomVisibility();
    for (cMesh* mesh = vr->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      EXPECT_EQ(Word(mesh, &sMeshRenderState::Visible), c.room) << c.mode << c.gameStarted << c.runState;
    }
    EXPECT_EQ(Word(table->content.envModel->GetMesh("floor"), &sMeshRenderState::Visible), c.floor);
    EXPECT_EQ(table->settings.backgroundDirty, 0);
  }
}

// Two playfield variants with a flipper each of the same name, a wall, a
// railing and a shadow; variant 0 active with its flipper held.
class PlayfieldVariant : public DressingFixture {
 protected:
  PlayfieldVariant() {
    XPhysis& world = MakeWorld();
    for (int v = 0; v < 2; ++v) {
      cObjectEntry* variant = MakeObject("variant" + std::to_string(v), {});
      AddBoxMesh(variant, "kar01", 4, 1, {0, 0, 0}, {6, 1, 1});
      AddBoxMesh(variant, "wall", 0, 0, {-20, 0, -40}, {-19, 3, 40});
      AddBoxMesh(variant, "rail_korlat", 0, 5, {0, 0, 0}, {1, 1, 1});
      AddBoxMesh(variant, "shadow_kar", 0, 5, {0, 0, 0}, {1, 1, 1});
      for (cMesh* mesh = variant->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
        SetWord(mesh, &sMeshRenderState::Visible, 1);
        MATRIX4 local;
        MatrixTranslation(&local, 2.0f, 0.5f, 3.0f);
        mesh->SetLocalMatrix(local);
        table->content.variantLocalMatrices[mesh] = local;
        table->content.variantBaseMatrices[mesh] = local;
      }
      table->content.playfieldVariants.push_back(variant);
    }
    // A mesh the loader did not record.
    unrecorded = AddBoxMesh(table->content.playfieldVariants[1], "late", 0, 5, {0, 0, 0}, {1, 1, 1});
    MATRIX4 late;
    MatrixTranslation(&late, 7.0f, 8.0f, 9.0f);
    unrecorded->SetLocalMatrix(late);
    table->content.playfieldVariants[0]->RecreatePhysics(&world);
    world.getRegistry()->getLeftFlippers().front()->mode = 1;
    table->settings.materialVariant = 0;
  }
  cMesh* Mesh(int v, const char* name) {
    return table->content.playfieldVariants[static_cast<size_t>(v)]->GetMesh(name);
  }
  cMesh* unrecorded = nullptr;
};

TEST_F(PlayfieldVariant, SwitchShowsTheNewVariantRebuildsOnlyItsPhysicsAndKeepsTheFlipperModeByName) {
  table->settings.raytraceMode = 5;
  table->settings.materialTuning = 75;
  table->onAction(13, 1);
  ASSERT_EQ(table->settings.materialDirty, 1);
  table->settings.materialsChanged = 0;
  table->applyPlayfieldVariant();

  EXPECT_EQ(table->content.mainModel, table->content.playfieldVariants[1]);
  for (const char* name : {"kar01", "wall", "rail_korlat"}) {
    EXPECT_EQ(Word(Mesh(1, name), &sMeshRenderState::Visible), 1) << name;
  }
  EXPECT_EQ(Word(Mesh(1, "shadow_kar"), &sMeshRenderState::Visible), 0) << "ray-trace mode 5 hides shadows";
  EXPECT_EQ(Word(Mesh(0, "kar01"), &sMeshRenderState::Visible), 0);
  EXPECT_EQ(Word(Mesh(0, "wall"), &sMeshRenderState::Visible), 0);
  EXPECT_EQ(Word(Mesh(0, "rail_korlat"), &sMeshRenderState::Visible), 1) << "railings are left alone";

  EXPECT_EQ(Mesh(0, "kar01")->GetPhysics(), nullptr);
  EXPECT_EQ(Mesh(0, "wall")->GetPhysics(), nullptr);
  ASSERT_NE(Mesh(1, "kar01")->GetPhysics(), nullptr);
  EXPECT_NE(Mesh(1, "wall")->GetPhysics(), nullptr);
  const BPhysis_Registry* registry = table->world->getRegistry();
  ASSERT_EQ(registry->getLeftFlippers().size(), 1u);
  EXPECT_EQ(registry->getLeftFlippers()[0]->flipper, Mesh(1, "kar01")->GetPhysics());
  EXPECT_EQ(registry->getLeftFlippers()[0]->mode, 1) << "held before the switch, held after it";

  // Tuning 75 narrows along x only; the placement itself is kept.
  MATRIX4 local;
  Mesh(1, "wall")->GetLocalMatrix(&local);
  EXPECT_FLOAT_EQ(local.m[0], 0.75f);
  EXPECT_FLOAT_EQ(local.m[5], 1.0f);
  EXPECT_FLOAT_EQ(local.m[10], 1.0f);
  EXPECT_FLOAT_EQ(local.m[12], 2.0f);
  EXPECT_FLOAT_EQ(local.m[14], 3.0f);
  EXPECT_EQ(Word(Mesh(1, "rail_korlat"), &sMeshRenderState::TransformMode), 1);
  unrecorded->GetLocalMatrix(&local);
  EXPECT_FLOAT_EQ(local.m[12], 7.0f) << "a mesh without saved matrices keeps its own";
  EXPECT_EQ(table->settings.materialDirty, 0);
  EXPECT_EQ(table->settings.materialsChanged, 1) << "action 74";
}

// A little uncompressed 24-bit TGA of size x size.
std::string Tga(int size) {
  std::string bytes(18, '\0');
  bytes[2] = 2;
  bytes[12] = static_cast<char>(size);
  bytes[14] = static_cast<char>(size);
  bytes[16] = 24;
  bytes += std::string(static_cast<size_t>(size * size * 3), '\x40');
  return bytes;
}

TEST_F(MaterialPass, GlassTextureSetsReloadUnderTheSetsFileName) {
  AddFile("glass/uveg.tga", Tga(2));
  AddFile("glass/uveg02.tga", Tga(4));
  AddFile("glass/uveg03.tga", Tga(8));
  cTexture* texture = kernel->m_manTexture->Get("glass/", "uveg", 0, MANAGER_STATIC, false);
  ASSERT_NE(texture, nullptr);
  table->content.glassTextureNames = {"uveg", "not_loaded"};
  struct sCase {
    int32_t set, width;
  } cases[] = {{2, 8}, {0, 2}, {1, 4}, {-1, 2}};
  for (const sCase& c : cases) {
    table->settings.backglassSetting = c.set;
    table->settings.backglassDirty = 1;
    table->applyGlassTextureSet();
    EXPECT_EQ(texture->GetWidth(), c.width) << "set " << c.set;
    EXPECT_EQ(kernel->m_manTexture->Search("uveg"), texture) << "the manager name stays";
    EXPECT_EQ(table->settings.backglassDirty, 0);
  }
}

TEST_F(MaterialPass, DynamicShadersPickTheBallShaderByModeAndSetItsUniforms) {
  const std::vector<std::pair<std::string, std::string>> ballUniforms = {
      {"float", "playfield_y"}, {"int", "orientation"}, {"int", "BallLightHack"}};
  cShader* plain = AddShader("ball", ballUniforms);
  cShader* lit = AddShader("ball_dynamics", ballUniforms);
  cShader* realtime = AddShader("ball_dynamics_realtime", ballUniforms);
  cShader* kar = AddShader("kar");
  cShader* karLit = AddShader("kar_dynamics");
  cShader* reflection = AddShader("reflection");
  table->content.ballModel = MakeObject("ball", {"ball"});
  cMesh* ball = table->content.ballModel->GetFirstMesh();
  ball->ShaderName = "ball";
  cObjectEntry* flippers = MakeObject("flipper", {"kar01"});
  flippers->GetFirstMesh()->ShaderName = "kar";
  table->content.objects = {table->content.ballModel, flippers};
  LightmapStandIn* lightmap = new LightmapStandIn();
  lightmap->texture = AddTexture("lightmap");
  table->lampLightmaps[0] = lightmap;
  table->measures.playfieldHeight = 108.5f;

  struct sCase {
    const char* id;
    int32_t light, reflection;
    cShader* ballShader;
    cTexture* slot1;
    cShader* flipperShader;
    int32_t hack;
  } cases[] = {
      {"demo", 1, 0, lit, lightmap->texture, karLit, 0},
      {"demodeluxe", 1, 1, realtime, table->renderTarget->GetColorTexture(), karLit, 1},
      {"demo", 0, 0, plain, nullptr, kar, 0},
  };
  for (const sCase& c : cases) {
    ball->SetTexture(1, nullptr);
    table->tableId = c.id;
    table->settings.dynamicLight = c.light;
    table->settings.dynamicReflection = c.reflection;
    table->settings.dynamicShaderDirty = 1;
    table->applyDynamicShaders();
    EXPECT_EQ(ball->GetShader(), c.ballShader) << c.light << c.reflection;
    EXPECT_EQ(ball->GetTexture(1), c.slot1);
    EXPECT_EQ(flippers->GetFirstMesh()->GetShader(), c.flipperShader);
    EXPECT_EQ(c.ballShader->getCallback(), table.get());
    EXPECT_FLOAT_EQ(FloatUniform(c.ballShader, "playfield_y"), 108.5f);
    EXPECT_EQ(IntUniform(c.ballShader, "orientation"), 1);
    EXPECT_EQ(IntUniform(c.ballShader, "BallLightHack"), c.hack) << c.id;
    EXPECT_EQ(table->settings.dynamicShaderDirty, 0);
  }
  EXPECT_EQ(table->content.dynamicShaderNames, DynamicShaderNames());
  EXPECT_EQ(reflection->getCallback(), table.get()) << "a dynamic name that exists gets the table";
}

TEST_F(MaterialPass, UsedMaterialReachesEveryShaderWithItButBallsNeverGetTheTexture) {
  cShader* surface = AddShader("lightmap", {{"int", "UsedMaterial"}, {"sampler2D", "3"}});
  cShader* ballShader = AddShader("ball_dynamics", {{"int", "UsedMaterial"}});
  cShader* other = AddShader("standard");
  cTexture* used = AddTexture("used_texture");
  cObjectEntry* model = MakeObject("demo", {"playfield", "ball", "post"});
  model->GetMesh("playfield")->SetShader(surface);
  model->GetMesh("ball")->SetShader(ballShader);
  model->GetMesh("post")->SetShader(other);
  table->content.objects = {model};
  table->settings.usedTableLevel = 200;
  table->settings.usedTableDirty = 1;
  table->applyUsedMaterial();
  EXPECT_EQ(model->GetMesh("playfield")->GetTexture(3), used);
  EXPECT_EQ(model->GetMesh("ball")->GetTexture(3), nullptr);
  EXPECT_EQ(model->GetMesh("post")->GetTexture(3), nullptr);
  EXPECT_EQ(IntUniform(surface, "UsedMaterial"), 200);
  EXPECT_EQ(IntUniform(ballShader, "UsedMaterial"), 200);
  EXPECT_EQ(table->settings.usedTableDirty, 0);

  // Without the flag nothing is touched.
  table->settings.usedTableLevel = 10;
  table->applyUsedMaterial();
  EXPECT_EQ(IntUniform(surface, "UsedMaterial"), 200);
}

TEST_F(MaterialPass, WithoutAMetalObjectTheCabinetSwitchChangesNothing) {
  cObjectEntry* model = MakeObject("demo", {"fem1"});
  table->content.objects = {model};
  SetWord(model->GetFirstMesh(), &sMeshRenderState::Visible, 1);
  table->settings.cabinetMode = 1;
  table->settings.cabinetModeChanged = 1;
  table->applyMetalVisibility();
  EXPECT_EQ(Word(model->GetFirstMesh(), &sMeshRenderState::Visible), 1);
  EXPECT_EQ(table->settings.cabinetModeChanged, 0);
}

TEST_F(MaterialPass, RefreshLightmapsNeedsAllThreeRenderers) {
  auto* first = new LightmapStandIn();
  auto* second = new LightmapStandIn();
  table->lampLightmaps[0] = first;
  table->lampLightmaps[1] = second;
  table->settings.lightmapRequest = 0;
  EXPECT_EQ(table->refreshLightmaps(512), 0);
  EXPECT_TRUE(first->sizes.empty());
  EXPECT_EQ(table->settings.lightmapRequest, 0);
  EXPECT_EQ(table->settings.materialsChanged, 0);

  auto* third = new LightmapStandIn();
  table->lampLightmaps[2] = third;
  EXPECT_EQ(table->refreshLightmaps(512), 1);
  EXPECT_EQ(first->sizes, std::vector<int32_t>{512});
  EXPECT_EQ(second->sizes, std::vector<int32_t>{512});
  EXPECT_EQ(third->sizes, std::vector<int32_t>{128});
  EXPECT_EQ(table->settings.lightmapRequest, 1);
  EXPECT_EQ(table->settings.materialsChanged, 1);
}

TEST_F(MaterialPass, TextureQualitySkipsLevelsOnlyOfTexturesThatHaveThem) {
  // A mip chain of seven levels, and a texture of one.
  const std::string images = std::string(ZQV_CONTENT_DIR) + "/../tests/gfx/images/";
  AddFile("t/big.dds", shadertest::ReadFile(images + "dds_dxt5_64_mips.dds"));
  AddFile("t/small.dds", shadertest::ReadFile(images + "dds_dxt1_64.dds"));
  cTexture* big = kernel->m_manTexture->Get("t/", "big", 0, MANAGER_STATIC, false);
  cTexture* small = kernel->m_manTexture->Get("t/", "small", 0, MANAGER_STATIC, false);
  ASSERT_NE(big, nullptr);
  ASSERT_NE(small, nullptr);
  ASSERT_GE(big->GetTextureGL()->GetLevelCount(), 3);
  ASSERT_LT(small->GetTextureGL()->GetLevelCount(), 3);
  cObjectEntry* model = MakeObject("demo", {"a", "b"});
  model->GetMesh("a")->SetTexture(0, big);
  model->GetMesh("b")->SetTexture(0, small);
  table->content.objects = {model};
  table->setTextureQuality(2);
  EXPECT_EQ(big->GetTextureGL()->GetBaseLevel(), 2);
  EXPECT_EQ(small->GetTextureGL()->GetBaseLevel(), 0);
}

}  // namespace
