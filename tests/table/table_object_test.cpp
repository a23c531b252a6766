// The table object itself: what construction sets, what destruction and
// unload give back (in their order, and only once), and where the ball's
// shadow and glow models go.
#include <gtest/gtest.h>

#include "gfx/render_target.h"
#include "gfx/texture.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "table/internal/replay.h"
#include "table/table.h"
#include "table_test_support.h"
#include "tablephy/tablephy_test_util.h"

using namespace zqv;
using namespace zqv::tabletest;

namespace {

using TableObject = TableFixture;

TEST_F(TableObject, ConstructionSetsTheDefaultsTheClockSlotAndThreeTargets) {
  const cRivovidTable& t = *table;
  EXPECT_EQ(t.kernel, kernel);
  EXPECT_TRUE(t.getTableId().empty());
  EXPECT_EQ(t.world, nullptr);
  EXPECT_EQ(t.script, nullptr);
  EXPECT_EQ(t.dmd, nullptr);
  EXPECT_EQ(t.replayRing, nullptr);
  EXPECT_EQ(t.ballCount, 1);
  EXPECT_EQ(t.settings.physicsEnabled, 1);
  EXPECT_EQ(t.settings.materialTuning, 1);
  EXPECT_EQ(t.settings.materialVariant, -1);
  EXPECT_EQ(t.settings.tiltInput, (std::array<uint8_t, 3>{1, 0, 0}));
  EXPECT_EQ(t.settings.cabinetPerspective, 1.0f);
  EXPECT_EQ(t.settings.reflectionOpacity, 1.0f);
  EXPECT_EQ(t.settings.backgroundReflectionOpacity, 1.0f);
  EXPECT_EQ(t.settings.backgroundMode, 1);
  EXPECT_EQ(t.settings.dynamicLight, -1);
  EXPECT_EQ(t.settings.lightmapRefreshRate, 1);
  EXPECT_EQ(t.getReplay().ReplaySpeed(), 1.0f);
  EXPECT_EQ(t.settings.timeScale, 1.0f);
  EXPECT_EQ(t.settings.gameStarted, 0);
  EXPECT_EQ(t.settings.runState, 0);
  for (int32_t code = 0; code < cRivovidTable::kActionCount; ++code) EXPECT_EQ(t.keys.actionSlots[code].get(), 0);

  cXClock& clock = *kernel->m_clock;
  EXPECT_EQ(clock.GetCountdownState(4), 1);
  EXPECT_EQ(clock.GetCountdownUserData(4), 0);
  EXPECT_EQ(clock.GetCountdownStart(4), 0.0f);
  EXPECT_EQ(clock.GetCountdownLength(4), 4.0f);
  EXPECT_EQ(clock.GetCountdownValue(4), 0.0f);

  cManRenderTarget& targets = *kernel->m_manRenderTarget;
  cRenderTarget* render = targets.Search("render");
  ASSERT_NE(render, nullptr);
  EXPECT_EQ(t.renderTarget, render);
  EXPECT_EQ(render->GetWidth(), 128);
  EXPECT_EQ(render->GetColorTexture()->GetName(), "render_colorcube");
  cRenderTarget* reflection = targets.Search("cube_ball_reflection");
  ASSERT_NE(reflection, nullptr);
  EXPECT_EQ(reflection->GetWidth(), 256);
  EXPECT_EQ(reflection->GetHeight(), 512);
  EXPECT_EQ(reflection->GetColorTexture()->GetName(), "cube_ball_reflection_color");
  ASSERT_NE(targets.Search("cube_ball_light"), nullptr);
  EXPECT_EQ(targets.Search("cube_ball_light")->GetWidth(), 128);
}

TEST_F(TableObject, ANeverLoadedTableReleasesOnlyItsThreeTargets) {
  cManRenderTarget& targets = *kernel->m_manRenderTarget;
  cRenderTarget* other = targets.Add("other", 16, 16, TYPE_RT_COLOR_TEXTURE);
  cObjectEntry* model = kernel->m_manObject->Create("model", 0);
  cRenderTarget* own[] = {targets.Search("render"), targets.Search("cube_ball_reflection"),
                          targets.Search("cube_ball_light")};
  table.reset();
  for (cRenderTarget* target : own) EXPECT_TRUE(target->IsMarkedForClearUp());
  EXPECT_FALSE(other->IsMarkedForClearUp());
  EXPECT_FALSE(model->IsMarkedForClearUp());
}

// A loaded table's parts, as stand-ins that write into the log, and real
// objects, world, script and ball.
class TableTearDown : public TableFixture {
 protected:
  TableTearDown() {
    LoadScript(Event("common", "first_init", ""));
    MakeWorld();
    ball = AddBall();
    table->tableId = "demo";
    table->replayRing = new cPhysicsRecord();
    table->dmd = new RecordingDisplay(log);
    table->camera = new RecordingCamera(log, 1);
    table->effectChains[3] = new RecordingChain(log, "chain3");
    table->effectChains[7] = new RecordingChain(log, "chain7");
    table->lampLightmaps[0] = new RecordingLightmap(log, "lightmap0");
    table->lampLightmaps[2] = new RecordingLightmap(log, "lightmap2");
    table->particleWorlds[0] = new RecordingParticles(log, "particles0");
    table->ballFireEffects.push_back(new RecordingFireEffect(log));
    table->soldierManager = new RecordingFigures(log);

    object = kernel->m_manObject->Create("demo", 0);
    object->SetFirstMesh(new cMesh(object, 0));
    object->GetFirstMesh()->Name = "bumper";
    part = new XPhysis_Box(table->world, "bumper", PHY_OBJECT_STATIC, object->GetFirstMesh());
    object->GetFirstMesh()->SetPhysics(part);
    table->content.objects.push_back(object);
    table->content.batchObjects.push_back(object);
    table->content.playfieldVariants.push_back(object);
    table->content.mainModel = object;
    table->content.tableModel = object;

    kept = kernel->m_manTexture->Create("kept", 1, 4, 4, MANAGER_STATIC);
    kept->RefAdd();
    kept->RefAdd();
    table->content.textures.push_back(kept);
    used = kernel->m_manTexture->Create("used", 1, 4, 4, MANAGER_STATIC);
    table->content.usedTextureNames.push_back("used");
    kernel->m_manRenderTarget->Add("ballRender", 16, 16, TYPE_RT_COLOR_TEXTURE);

    table->content.nudgeZones.push_back({{1, 2, 3}, {0, 0, 1}});
    table->content.targets.push_back({"demo", "target?"});
    table->content.gameModeMissions[2] = {5, 7};
    table->content.tableShaderNames.push_back("kar");
    table->content.reflectionPairs.push_back({"demo", "glass"});
    table->content.tableSounds.insert("coin");
    table->settings.usedTableLevel = 40;
    table->settings.materialVariant = 1;
    table->settings.materialDirty = 1;
  }
  // The test's own reference to "kept"; the table gives back its own.
  ~TableTearDown() override { kept->RefSub(); }

  XPhysis_Ball* ball = nullptr;
  cObjectEntry* object = nullptr;
  XPhysis_Box* part = nullptr;
  cTexture* kept = nullptr;
  cTexture* used = nullptr;
};

TEST_F(TableTearDown, UnloadReleasesEveryPartInItsOrderAndTwiceIsHarmless) {
  int deferred = 0;
  XThreadTask::AddToList(table->deferredTasks, [&] { ++deferred; });

  table->unload();
  EXPECT_EQ(deferred, 1) << "deferred tasks run first";
  const CallLog expected = {
      "chain3 ClearTextureBindings",
      "chain3 Release",
      "chain3 deleted",
      "chain7 ClearTextureBindings",
      "chain7 Release",
      "chain7 deleted",
      "lightmap0 RemoveAllMeshes",
      "lightmap2 RemoveAllMeshes",
      "particles0 Destroy",
      "particles0 deleted",
      "lightmap0 deleted",
      "lightmap2 deleted",
      "dmd Release",
      "dmd deleted",
      "fire deleted",
      "camera deleted",
      "figures ReleaseResources",
      "figures deleted",
  };
  EXPECT_EQ(log, expected);

  const cRivovidTable& t = *table;
  EXPECT_EQ(t.world, nullptr);
  EXPECT_EQ(t.script, nullptr);
  EXPECT_EQ(t.replayRing, nullptr);
  EXPECT_TRUE(t.balls.empty());
  EXPECT_TRUE(t.ballFireEffects.empty());
  EXPECT_EQ(object->GetFirstMesh()->GetPhysics(), nullptr) << "the object's physics released";
  EXPECT_TRUE(object->IsMarkedForClearUp());
  EXPECT_TRUE(t.content.objects.empty());
  EXPECT_TRUE(t.content.batchObjects.empty());
  EXPECT_TRUE(t.content.playfieldVariants.empty());
  EXPECT_EQ(t.content.mainModel, nullptr);
  EXPECT_EQ(t.content.tableModel, nullptr);
  EXPECT_EQ(kept->GetRefCount(), 1) << "the table's reference given back";
  EXPECT_TRUE(used->IsMarkedForClearUp());
  EXPECT_FALSE(kept->IsMarkedForClearUp());
  EXPECT_TRUE(kernel->m_manRenderTarget->Search("ballRender")->IsMarkedForClearUp());
  EXPECT_FALSE(kernel->m_manRenderTarget->Search("render")->IsMarkedForClearUp()) << "kept for the next load";
  EXPECT_TRUE(t.content.textures.empty());
  EXPECT_TRUE(t.content.usedTextureNames.empty());
  EXPECT_TRUE(t.content.nudgeZones.empty());
  EXPECT_TRUE(t.content.targets.empty());
  EXPECT_TRUE(t.content.gameModeMissions.empty());
  EXPECT_TRUE(t.content.tableShaderNames.empty());
  EXPECT_TRUE(t.content.reflectionPairs.empty());
  EXPECT_TRUE(t.content.tableSounds.empty());
  EXPECT_TRUE(t.getTableId().empty());
  EXPECT_EQ(t.settings.usedTableLevel, 0);
  EXPECT_EQ(t.settings.materialVariant, -1);
  EXPECT_EQ(t.settings.materialDirty, 0);
  EXPECT_EQ(t.ballCount, 1) << "kept for the next load";

  table->unload();
  EXPECT_EQ(log, expected) << "nothing left to release";
  EXPECT_EQ(kept->GetRefCount(), 1);
}

TEST_F(TableTearDown, DestroyingALoadedTableUnloadsItFirst) {
  table.reset();
  EXPECT_EQ(log.back(), "figures deleted");
  EXPECT_EQ(object->GetFirstMesh()->GetPhysics(), nullptr);
}

TEST(TableNames, BaseNameDropsTheVariantWord) {
  cRivovidTable table(nullptr);
  const std::pair<const char*, const char*> cases[] = {
      {"demo", "demo"},           {"castle_retro", "castle_"}, {"castle2021", "castle"},
      {"castledeluxe", "castle"}, {"retro20deluxe", ""},       {"", ""},
  };
  for (const auto& [id, base] : cases) {
    table.tableId = id;
    EXPECT_EQ(table.getBaseTableName(), base) << id;
  }
}

class BallModels : public TableFixture {
 protected:
  BallModels() {
    for (cObjectEntry** model :
         {&table->content.ballModel, &table->content.ballShadowModel, &table->content.ballGlowModel}) {
      *model = kernel->m_manObject->Create("model" + std::to_string(reinterpret_cast<uintptr_t>(model)), 0);
      (*model)->SetFirstMesh(new cMesh(*model, 0));
    }
    table->measures.playfieldHeight = 108.0f;
  }
  static MATRIX4 At(float x, float y, float z) {
    MATRIX4 m;
    MatrixTranslation(&m, x, y, z);
    return m;
  }
  static int32_t Opacity(cObjectEntry* model) {
    return sMeshRenderState::Read(model->GetFirstMesh()->RenderState->Opacity);
  }
};

TEST_F(BallModels, ShadowFadesWithHeightAboveThePlayfieldOnly) {
  const std::pair<float, int32_t> cases[] = {{108.0f, 255}, {113.0f, 127}, {118.0f, 0},
                                             {130.0f, 0},   {107.9f, 0},   {50.0f, 0}};
  for (const auto& [y, opacity] : cases) {
    table->placeBallModels(At(10, y, -20));
    EXPECT_EQ(Opacity(table->content.ballShadowModel), opacity) << "ball at y " << y;
  }
  MATRIX4 shadow;
  table->content.ballShadowModel->GetMatrix(&shadow);
  EXPECT_TRUE(tablephy_test::MatrixNear(shadow, At(1.01f * 10 + 0.1f, 108.0f, -20)));
}

TEST_F(BallModels, BallTakesItsMatrixAndTheGlowFollowsBesideIt) {
  MATRIX4 ball = At(15, 110, 5);
  ball.m[0] = 2.0f;  // the ball's own matrix goes through whole
  table->placeBallModels(ball);
  MATRIX4 got;
  table->content.ballModel->GetMatrix(&got);
  EXPECT_TRUE(tablephy_test::MatrixNear(got, ball));
  const float g = 1.01f * 15 + 0.2f;
  table->content.ballGlowModel->GetMatrix(&got);
  EXPECT_TRUE(tablephy_test::MatrixNear(got, At(g, 109.7f, 5)));
  EXPECT_EQ(Opacity(table->content.ballGlowModel), static_cast<int32_t>(((g / 30.0f + 0.5f) * 0.3f + 0.2f) * 255.0f));
}

}  // namespace
