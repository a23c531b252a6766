// The reflective and transparent layers: glass, backglass, playfield,
// window weather, the render set-up rebuild, side walls and floor, seen
// through the chains, bindings, shaders and render words they leave.
#include <gtest/gtest.h>

#include <string>

#include "dressing_test_support.h"
#include "effects/effect_base.h"
#include "effects/effect_chain.h"
#include "effects/particle_world.h"
#include "effects/post_effects.h"
#include "gfx/texture.h"
#include "model/object_optimization.h"

using namespace zqv;
using namespace zqv::tabletest;

namespace {

class TableLayers : public DressingFixture {
 protected:
  cEffectChain* Chain(int32_t slot) {
    iTableEffectChain* chain = table->effectChains[static_cast<size_t>(slot)];
    return chain != nullptr ? chain->GetEffectChain() : nullptr;
  }
  static bool Bound(cEffectChain* chain, cMesh* mesh, int32_t stage, const std::string& name) {
    if (chain == nullptr) return false;
    for (const sEffectBinding& binding : chain->GetBindings()) {
      if (binding.mesh == mesh && binding.stage == stage && binding.name == name) return true;
    }
    return false;
  }
  static float Scale(cEffectChain* chain) { return chain->GetFirst()->m_scale; }
  void SetFloat(const char* name, float value) { kernel->m_variableTable->Get(name)->SetFloat(value); }
};

TEST_F(TableLayers, GlassFollowsTheMirrorSettingAndTheGlassType) {
  AddShader("reflection_glass");
  cShader* advanced = AddShader("reflection_glass_advanced", {{"float", "intensity"}});
  cMesh* glass = MakeObject("glass", {"uveg"})->GetFirstMesh();
  SetFloat("options_glass_intensity", 0.5f);
  table->settings.mirrorSetting = 1;
  table->settings.mirrorDirty = 1;
  table->applyGlass();
  EXPECT_EQ(glass->GetShader(), advanced);
  cEffectChain* chain = Chain(2);
  ASSERT_NE(chain, nullptr);
  EXPECT_FLOAT_EQ(Scale(chain), 0.25f);
  EXPECT_EQ(chain->GetFirst()->GetTargetFlags(), 16);
  ASSERT_NE(chain->FindEffect("blur"), nullptr);
  EXPECT_TRUE(chain->FindEffect("blur")->IsEnabled());
  EXPECT_FLOAT_EQ(static_cast<cEffectBlur*>(chain->FindEffect("blur"))->m_spread, 0.0f);
  EXPECT_TRUE(Bound(chain, glass, 4, "last"));
  EXPECT_FLOAT_EQ(FloatUniform(advanced, "intensity"), 0.495f);
  EXPECT_EQ(table->settings.mirrorDirty, 0);

  // Sharp at full size.
  table->settings.mirrorSetting = 2;
  table->settings.mirrorDirty = 1;
  table->applyGlass();
  EXPECT_EQ(Chain(2), chain);
  EXPECT_FLOAT_EQ(Scale(chain), 1.0f);
  EXPECT_FALSE(chain->FindEffect("blur")->IsEnabled());

  // Glass type 6 is always plain.
  SetFloat("options_glass_type", 6.0f);
  table->settings.mirrorDirty = 1;
  table->applyGlass();
  EXPECT_EQ(glass->GetShader(), kernel->m_manShader->Search("reflection_glass"));
  EXPECT_EQ(Chain(2), nullptr);
}

TEST_F(TableLayers, BackglassGetsAChainOnlyWhenSharpAndTheRaisedShadersWithA3dBack) {
  cShader* flat = AddShader("reflection_lightmap_glass2");
  cShader* flatSharp = AddShader("reflection_lightmap_glass2_advanced");
  cShader* deep = AddShader("reflection_lightmap_glass2_3d");
  cShader* deepSharp = AddShader("reflection_lightmap_glass2_3d_advanced");
  cMesh* backglass = MakeObject("box", {"backglass"})->GetFirstMesh();
  table->settings.mirrorSetting = 1;
  table->settings.mirrorDirty = 1;
  table->applyGlass();
  EXPECT_EQ(backglass->GetShader(), flat);
  EXPECT_EQ(Chain(3), nullptr);

  table->settings.mirrorSetting = 2;
  table->settings.mirrorDirty = 1;
  table->applyGlass();
  EXPECT_EQ(backglass->GetShader(), flatSharp);
  ASSERT_NE(Chain(3), nullptr);
  EXPECT_FLOAT_EQ(Scale(Chain(3)), 1.0f);
  EXPECT_FALSE(Chain(3)->FindEffect("blur")->IsEnabled());
  EXPECT_TRUE(Bound(Chain(3), backglass, 4, "last"));

  MakeObject("backglass", {"3dback"});
  for (int32_t setting : {2, 0}) {
    table->settings.mirrorSetting = setting;
    table->settings.mirrorDirty = 1;
    table->applyGlass();
    EXPECT_EQ(backglass->GetShader(), setting == 2 ? deepSharp : deep);
  }
  EXPECT_EQ(Chain(3), nullptr);
}

TEST_F(TableLayers, PlayfieldReflectionScaleShaderAndZOrder) {
  cShader* plain = AddShader("lightmap");
  cShader* reflecting = AddShader("lightmapplayfield");
  cShader* prism = AddShader("lightmapplayfield_prism");
  cObjectEntry* model = MakeObject("demo", {"playfield", "post"});
  table->content.objects = {model};
  cMesh* playfield = model->GetMesh("playfield");
  table->settings.reflectionMode = 3;
  table->settings.reflectionOpacity = 0.5f;
  table->settings.reflectionQuality = 1;
  table->settings.reflectionDirty = 1;
  table->applyPlayfieldReflection();
  ASSERT_NE(Chain(0), nullptr);
  EXPECT_FLOAT_EQ(Scale(Chain(0)), 0.5f);
  EXPECT_TRUE(Bound(Chain(0), playfield, 2, "last"));
  EXPECT_EQ(playfield->GetShader(), reflecting);
  EXPECT_EQ(Word(playfield, &sMeshRenderState::Opacity), 127);
  EXPECT_EQ(Word(playfield, &sMeshRenderState::ZOrder), -4);
  EXPECT_EQ(model->GetMesh("post")->GetShader(), nullptr) << "only playfield meshes";
  EXPECT_EQ(table->settings.reflectionDirty, 0);

  // Quality 5 leaves the scale; a deluxe table draws the playfield at -2; prism lamps.
  table->tableId = "demodeluxe";
  table->settings.reflectionQuality = 5;
  table->settings.prismLamps = 1;
  table->settings.reflectionDirty = 1;
  table->applyPlayfieldReflection();
  EXPECT_FLOAT_EQ(Scale(Chain(0)), 0.5f);
  EXPECT_EQ(Word(playfield, &sMeshRenderState::ZOrder), -2);
  EXPECT_EQ(playfield->GetShader(), prism);
  EXPECT_EQ(Word(playfield, &sMeshRenderState::Alpha), 1);

  table->settings.reflectionMode = 0;
  table->settings.prismLamps = 0;
  table->settings.reflectionDirty = 1;
  table->applyPlayfieldReflection();
  EXPECT_EQ(Chain(0), nullptr);
  EXPECT_EQ(playfield->GetShader(), plain);
  EXPECT_EQ(Word(playfield, &sMeshRenderState::Opacity), 255);
}

TEST_F(TableLayers, WeatherFromRainToSnowToNone) {
  cShader* rainGlass = AddShader("rain_glass");
  cShader* snowGlass = AddShader("snow_glass");
  cShader* standard = AddShader("standard");
  cTexture* frozen = AddTexture("frozen1");
  cTexture* plainWindow = AddTexture("alpha_window");
  table->content.envModel = MakeObject("env", {"window"});
  cMesh* window = table->content.envModel->GetFirstMesh();
  table->settings.rainLevel = 1;
  table->onAction(60, 1);
  table->applyWeather();
  for (int32_t slot : {4, 5, 6}) EXPECT_NE(Chain(slot), nullptr) << slot;
  EXPECT_FLOAT_EQ(Scale(Chain(4)), 0.125f) << "the level is applied in the same call";
  EXPECT_FLOAT_EQ(Scale(Chain(5)), 0.5f);
  EXPECT_TRUE(Bound(Chain(5), window, 0, "base"));
  EXPECT_TRUE(Bound(Chain(4), window, 3, "last"));
  auto* rain = dynamic_cast<cEffectRain*>(Chain(4)->FindEffect("rain"));
  ASSERT_NE(rain, nullptr);
  EXPECT_FALSE(rain->m_snow);
  EXPECT_GE(rain->m_density, 1.5f);
  EXPECT_LE(rain->m_density, 2.0f);
  ASSERT_NE(table->particleWorlds[0], nullptr);
  EXPECT_EQ(table->particleWorlds[0]->GetParticleWorld()->GetSlotCount(), 500);
  EXPECT_EQ(table->particleWorlds[1], nullptr);
  EXPECT_EQ(window->GetShader(), rainGlass);
  EXPECT_EQ(Int("options_switch_snow"), 0);

  kernel->m_variableTable->Get("options_switch_snow")->SetInt(1);
  cEffectChain* rainChain = Chain(4);
  table->onAction(60, 2);
  table->applyWeather();
  EXPECT_EQ(Chain(4), rainChain) << "made once";
  EXPECT_TRUE(rain->m_snow);
  EXPECT_NE(table->particleWorlds[1], nullptr);
  EXPECT_NE(table->particleWorlds[0], nullptr) << "the rain drops stay from the earlier rain";
  EXPECT_EQ(window->GetShader(), snowGlass);
  EXPECT_EQ(window->GetTexture(0), frozen);
  EXPECT_EQ(frozen->GetTextureGL()->GetWrap(), 2);
  EXPECT_EQ(Int("options_switch_snow"), 1) << "only a new rain chain resets it";

  // Rain level 2, then 0 (unchanged).
  for (int32_t level : {2, 0}) {
    table->onAction(61, level);
    table->applyWeather();
    EXPECT_FLOAT_EQ(Scale(Chain(4)), 0.25f);
  }

  table->onAction(60, 0);
  table->applyWeather();
  for (int32_t slot : {4, 5, 6}) EXPECT_EQ(Chain(slot), nullptr) << slot;
  EXPECT_EQ(table->particleWorlds[0], nullptr);
  EXPECT_EQ(table->particleWorlds[1], nullptr);
  EXPECT_EQ(window->GetTexture(0), plainWindow);
  EXPECT_EQ(window->GetShader(), standard);
  EXPECT_EQ(table->settings.rainModeDirty, 0);
  EXPECT_EQ(table->settings.rainLevelDirty, 0);
}

TEST_F(TableLayers, RebuildBakesLampHeightsOnlyForPrismLampsAndRegistersTheBindingsAgain) {
  AddShader("lightmapplayfield");
  cObjectEntry* lamps = MakeObject("lamps", {});
  cMesh* lamp = AddBoxMesh(lamps, "lamp01", 19, 5, {0, 0, 0}, {1, 2, 1});
  SetWord(lamp, &sMeshRenderState::Optimized, 1);
  cObjectEntry* model = MakeObject("demo", {"playfield"});
  table->content.objects = {lamps, model};
  table->content.batchers[0] = new cObjectOptimization(1);
  table->content.batchers[0]->addObject(lamps);
  table->settings.reflectionMode = 3;
  table->settings.reflectionDirty = 1;
  table->applyPlayfieldReflection();
  cMesh* playfield = model->GetFirstMesh();

  auto colours = [lamp] {
    std::vector<float> reds;
    GFXVertexBuffer* v = lamp->GetVertexBuffer()->LockElements(BUFFER_LOCK_READ);
    for (int i = 0; i < 8; ++i) reds.push_back(v[i].r);
    lamp->GetVertexBuffer()->Unlock();
    return reds;
  };
  table->settings.materialsChanged = 1;
  table->rebuildRenderSetup();
  EXPECT_EQ(colours(), std::vector<float>(8, 0.5f)) << "no prism, no colour change";
  EXPECT_TRUE(Bound(Chain(0), playfield, 2, "last")) << "registered again by shader name";
  EXPECT_EQ(table->settings.materialsChanged, 0);
  EXPECT_EQ(table->settings.cabinetModeChanged, 1);
  EXPECT_EQ(table->content.batchers[0]->dynamics, 1);
  EXPECT_EQ(table->content.batchers[0]->maxMembers, 64);

  table->settings.prismLamps = 1;
  table->settings.materialsChanged = 1;
  table->rebuildRenderSetup();
  const std::vector<float> reds = colours();
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(reds[static_cast<size_t>(i)], (i & 2) ? 1.0f : 0.0f) << i;
}

TEST_F(TableLayers, SideWallsByReflectionSetting) {
  cShader* wallShader = AddShader("lightmap_sidewall", {{"int", "ReflectionType"}, {"int", "UsedMaterial"}});
  cTexture* used = AddTexture("used_texture");
  cObjectEntry* walls = MakeObject("sidewall", {"left_wall", "right_wall", "back_wall"});
  table->settings.usedTableLevel = 40;
  struct sCase {
    int32_t setting, blend, type;
  } cases[] = {{1, 0, 0}, {2, 1, 1}, {3, 0, 2}, {7, 0, 3}};
  for (const sCase& c : cases) {
    table->settings.sidewallReflection = c.setting;
    table->settings.sidewallReflectionChanged = 1;
    table->applySidewalls();
    for (cMesh* wall = walls->GetFirstMesh(); wall != nullptr; wall = wall->Next) {
      EXPECT_EQ(Word(wall, &sMeshRenderState::Visible), 1);
      EXPECT_EQ(Word(wall, &sMeshRenderState::Blend), c.blend) << c.setting;
      EXPECT_EQ(wall->GetShader(), wallShader);
      EXPECT_EQ(wall->GetTexture(3), used);
    }
    EXPECT_EQ(IntUniform(wallShader, "ReflectionType"), c.type) << c.setting;
    EXPECT_EQ(IntUniform(wallShader, "UsedMaterial"), 40);
    EXPECT_EQ(table->settings.sidewallReflectionChanged, 0);
  }
  for (int32_t slot : {7, 8, 9, 10}) ASSERT_NE(Chain(slot), nullptr) << slot;
  cMesh* left = walls->GetMesh("left_wall");
  EXPECT_TRUE(Bound(Chain(7), left, 1, "base_depth"));
  EXPECT_TRUE(Bound(Chain(7), left, 2, "last"));
  EXPECT_TRUE(Bound(Chain(10), left, 4, "last"));
  EXPECT_TRUE(Bound(Chain(10), left, 5, "base_depth"));

  for (cMesh* wall = walls->GetFirstMesh(); wall != nullptr; wall = wall->Next) {
    for (uint32_t stage : {1u, 2u, 4u, 5u}) wall->SetTexture(stage, used);
  }
  table->settings.sidewallReflection = 0;
  table->settings.sidewallReflectionChanged = 1;
  table->applySidewalls();
  for (int32_t slot : {7, 8, 9, 10}) EXPECT_EQ(Chain(slot), nullptr) << slot;
  for (cMesh* wall = walls->GetFirstMesh(); wall != nullptr; wall = wall->Next) {
    EXPECT_EQ(Word(wall, &sMeshRenderState::Visible), 0);
    for (uint32_t stage : {1u, 2u, 4u, 5u}) EXPECT_EQ(wall->GetTexture(stage), nullptr) << stage;
  }
  EXPECT_EQ(IntUniform(wallShader, "ReflectionType"), 0);
}

TEST_F(TableLayers, FloorReflectsOrShowsTheCubes) {
  cShader* mirror = AddShader("room_floor", {{"int", "UsedMaterial"}});
  cShader* fixed = AddShader("reflection_floor", {{"int", "UsedMaterial"}});
  cTexture* cubes = AddTexture("cubes");
  table->content.envModel = MakeObject("env", {"floor", "window"});
  cMesh* floor = table->content.envModel->GetMesh("floor");
  table->settings.usedTableLevel = 9;
  table->settings.backgroundReflection = 1;
  table->settings.backgroundReflectionOpacity = 0.5f;
  table->settings.backgroundReflectionDirty = 1;
  table->applyFloor();
  EXPECT_EQ(floor->GetShader(), mirror);
  EXPECT_EQ(Word(floor, &sMeshRenderState::Opacity), 127);
  ASSERT_NE(Chain(1), nullptr);
  EXPECT_FLOAT_EQ(Scale(Chain(1)), 0.25f);
  EXPECT_TRUE(Bound(Chain(1), floor, 2, "last"));
  EXPECT_EQ(IntUniform(mirror, "UsedMaterial"), 9);
  EXPECT_EQ(table->settings.backgroundReflectionDirty, 0);

  table->settings.backgroundReflection = 0;
  table->settings.backgroundReflectionDirty = 1;
  table->applyFloor();
  EXPECT_EQ(Chain(1), nullptr);
  EXPECT_EQ(floor->GetShader(), fixed);
  EXPECT_EQ(floor->GetTexture(2), cubes);
  EXPECT_EQ(Word(floor, &sMeshRenderState::Opacity), 255);
  EXPECT_EQ(IntUniform(fixed, "UsedMaterial"), 9);
}

}  // namespace
