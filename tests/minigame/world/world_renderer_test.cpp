// The world renderer object: a fresh renderer, the level reset, model
// families, the level asset loader, the build lock's hand-over to the main
// thread and the environment backdrops.
#include <atomic>
#include <chrono>
#include <thread>

#include "kernel/thread_task.h"
#include "minigame/world/internal/backdrop.h"
#include "minigame/world/internal/model_families.h"
#include "minigame/world/internal/shadows.h"
#include "minigame/world/jzvrender.h"
#include "model/render_state.h"
#include "world_test_support.h"

namespace zqv::worldtest {
namespace {

using WorldRenderer = WorldFixture;

TEST_F(WorldRenderer, AFreshRendererIsEmptyAndResetsHarmlessly) {
  jzvrender& r = *renderer;
  for (int32_t slot = 0; slot < 3; ++slot) {
    EXPECT_TRUE(r.rayShadows[slot].empty());
    EXPECT_TRUE(r.meshLists[slot].empty());
    EXPECT_TRUE(r.nearBatches[slot].empty());
  }
  EXPECT_TRUE(r.vehicles.empty());
  EXPECT_EQ(r.readiness.load(), 0);
  EXPECT_EQ(r.levelActive, 0);
  EXPECT_EQ(r.trackMatrices.size(), 65536u);

  r.resetLevel(0);
  r.resetLevel(0);
  EXPECT_EQ(r.shadows().physics(), nullptr);
  EXPECT_TRUE(r.modelFamilies().loadedFamilies.empty());

  renderer->effectAtlasTable[0].push_back({"a", "b"});
  r.resetLevel(1);
  EXPECT_EQ(renderer->currentSlot.load(), 2);
  EXPECT_TRUE(renderer->effectAtlasTable[0].empty());
  // The lock is free again.
  ASSERT_TRUE(renderer->buildLock.TryLock());
  renderer->buildLock.Unlock();
}

TEST_F(WorldRenderer, FamiliesLoadNumberedVariantsScaledAndAreReleasedByName) {
  const char* folder = "object/fam/";
  for (const char* name : {"tree01", "tree02", "tree03", "grass01", "rock"}) reader.Add(folder, name);
  jzvrender& r = *renderer;

  r.loadObjectFamily(folder, "tree", 3, 1);
  for (const char* name : {"tree01", "tree02", "tree03"}) EXPECT_NEAR(WidthOf(name), 1.0f, 1e-4f) << name;
  ASSERT_EQ(r.modelFamilies().loadedFamilies.size(), 1u);
  EXPECT_EQ(r.modelFamilies().loadedFamilies[0], "tree");
  EXPECT_EQ(r.modelFamilies().loadedFamilyCounts[0], 3);
  EXPECT_EQ(Objects()->Lookup("tree01")->GetFirstMesh()->l_pPhySettings.Hull, 1);

  r.loadObjectFamily(folder, "grass", 1, 0);
  cMesh* grass = Objects()->Lookup("grass01")->GetFirstMesh();
  EXPECT_EQ(sMeshRenderState::Read(grass->RenderState->Culling), 0);

  cObjectEntry* rock = r.loadObjectFamily(folder, "rock", 0, 0);
  ASSERT_NE(rock, nullptr);
  EXPECT_NEAR(WidthOf("rock"), 100.0f, 1e-3f) << "a plain model is not scaled";
  EXPECT_EQ(r.loadObjectFamily(folder, "rock", 0, 0), rock) << "a held model comes back at once";

  testing::internal::CaptureStdout();
  r.loadObjectFamily(folder, "missing", 0, 1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("ERROR : missing \n"), std::string::npos);
  EXPECT_EQ(r.modelFamilies().loadedFamilies.size(), 2u) << "a missing family stays remembered";

  r.unloadObjectFamily("tree", 3);
  r.unloadObjectFamily("rock", 0);
  Objects()->GC();
  for (const char* name : {"tree01", "tree02", "tree03", "rock"}) EXPECT_EQ(Objects()->Lookup(name), nullptr) << name;
  EXPECT_NE(Objects()->Lookup("grass01"), nullptr);

  // The level reset unloads what was remembered.
  r.loadObjectFamily(folder, "tree", 3, 1);
  r.resetLevel(0);
  EXPECT_EQ(Objects()->Lookup("tree02"), nullptr);
  EXPECT_TRUE(r.modelFamilies().loadedFamilies.empty());
}

TEST_F(WorldRenderer, TheLevelResetReleasesTheSoldierFigures) {
  const char* folder = "object/minigame/car/soldier/";
  for (const char* name : {"1_zombie_agressive_walk", "general_idle"}) reader.Add(folder, name);
  MinigameModeSettings& mode = modeSettings();
  mode.zombies = 1;
  mode.tankVehicle = 1;
  mode.soldierVariantsAir = 0;
  jzvrender& r = *renderer;
  testing::internal::CaptureStdout();  // the figures not declared are reported
  r.loadSoldierModels();
  testing::internal::GetCapturedStdout();
  ASSERT_NE(Objects()->Lookup("1_zombie_agressive_walk"), nullptr);
  ASSERT_EQ(r.modelFamilies().soldierMeshes["general_idle"].size(), 1u);

  mode.soldiersEnabled = 0;
  r.resetLevel(0);
  EXPECT_NE(Objects()->Lookup("general_idle"), nullptr) << "a mode without soldiers keeps them";
  mode.soldiersEnabled = 1;
  r.resetLevel(0);
  for (const char* name : {"1_zombie_agressive_walk", "general_idle"})
    EXPECT_EQ(Objects()->Lookup(name), nullptr) << name;
  EXPECT_TRUE(r.modelFamilies().soldierMeshes.empty()) << "no mesh of a released model is left to draw";
}

// Stage files with "objects" sections and the models the loader always asks
// for are declared; everything else fails to load and is reported.
struct WorldLoader : WorldFixture {
  void SetUp() override {
    WorldFixture::SetUp();
    files.Add("object/minigame/stages/items_medium_ios1.xml",
              "<root><objects><a path=\"object/s1/\" name=\"bush\" num=\"2\"/><b name=\"nopath\"/></objects>"
              "<other><c path=\"object/s1/\" name=\"ignored\"/></other>"
              "<objects><d path=\"object/s1/\" name=\"stone\"/></objects></root>");
    files.Add("object/minigame/stages/items_medium_ios_g3.xml",
              "<root><objects><a path=\"object/g3/\" name=\"cactus\" num=\"1\"/></objects></root>");
  }
  void RunLoader(int32_t mode) {
    MinigameModeSettings& m = modeSettings();
    m.mode = mode;
    m.weaponEffects = mode == 1 || mode == 4 || mode == 5 ? 1 : 0;
    m.soldiersEnabled = m.weaponEffects;
    m.fuelStations = mode == 3 || mode == 6 || mode == 7 ? 1 : 0;
    m.trailerCargo = mode == 6 ? 1 : 0;
    testing::internal::CaptureStdout();
    renderer->loadLevelAssets();
    output = testing::internal::GetCapturedStdout();
  }
  size_t AtlasRecords() const {
    size_t n = 0;
    for (const auto& list : renderer->effectAtlasTable) n += list.size();
    return n;
  }
  std::string output;
};

TEST_F(WorldLoader, StageFamiliesLoadInDocumentOrderAndTheRunEndsWithReadiness) {
  jzvrender& r = *renderer;
  RunLoader(1);
  ASSERT_GE(r.modelFamilies().loadedFamilies.size(), 2u);
  EXPECT_EQ(r.modelFamilies().loadedFamilies[0], "bush");
  EXPECT_EQ(r.modelFamilies().loadedFamilyCounts[0], 2);
  EXPECT_EQ(r.modelFamilies().loadedFamilies[1], "stone") << "the element without a path is skipped";
  EXPECT_EQ(r.modelFamilies().loadedFamilyCounts[1], 0) << "an element without num is one plain model";
  EXPECT_EQ(renderer->stageItemNames[0], "items_medium_ios1");
  EXPECT_EQ(renderer->stageItemNames[5], "items_medium_ios6");
  EXPECT_EQ(r.readiness.load(), 1);
  ASSERT_TRUE(renderer->buildLock.TryLock()) << "the lock is free after the run";
  renderer->buildLock.Unlock();

  const std::vector<std::string> fly = {"repcsi5", "repcsi4", "repcsi1", "sas", "sas2", "siraly", "balloon"};
  EXPECT_EQ(renderer->flyObjectModels, fly);
  EXPECT_NE(output.find("OPEN flyobjects\n"), std::string::npos);

  // Mode 1 after a full reset: the explosion records, list by list.
  const size_t expected[6] = {10, 4, 3, 10, 1, 1};
  for (size_t k = 0; k < 6; ++k) EXPECT_EQ(renderer->effectAtlasTable[k].size(), expected[k]) << k;
  EXPECT_EQ(AtlasRecords(), 29u);
  EXPECT_EQ(renderer->effectAtlasTable[4][0].frameFormat, "expSmoke_%04d");
  EXPECT_EQ(renderer->values.environmentName, std::string("env1"));
}

TEST_F(WorldLoader, ModeThreeReadsItsOwnStageFileAndModesWithoutWeaponsLoadNoExplosions) {
  jzvrender& r = *renderer;
  for (int32_t mode : {2, 3, 6, 7}) {
    for (auto& list : renderer->effectAtlasTable) list.clear();
    r.modelFamilies().loadedFamilies.clear();
    RunLoader(mode);
    EXPECT_EQ(AtlasRecords(), 0u) << mode;
    bool shield = false;
    for (const std::string& name : r.modelFamilies().loadedFamilies)
      shield = shield || name == "shield" || name == "exp";
    EXPECT_FALSE(shield) << mode;
    EXPECT_EQ(renderer->values.cameraSide, mode == 6 ? 1 : 0) << mode;
  }
  r.modelFamilies().loadedFamilies.clear();
  RunLoader(3);
  EXPECT_EQ(renderer->stageItemNames[0], "items_medium_ios_g3");
  ASSERT_FALSE(r.modelFamilies().loadedFamilies.empty());
  EXPECT_EQ(r.modelFamilies().loadedFamilies[0], "cactus");
}

TEST_F(WorldLoader, ALevelLoadRunsOnThePoolWhileTheMainThreadRunsItsSteps) {
  jzvrender& r = *renderer;
  modeSettings().mode = 2;
  r.startLevelLoad();
  EXPECT_EQ(r.levelActive, 1);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (r.readiness.load() == 0 && std::chrono::steady_clock::now() < until) {
    XThreadTask::RunQueued(true);
    std::this_thread::yield();
  }
  EXPECT_EQ(r.readiness.load(), 1);
  r.waitForBuild();
  r.resetLevel(0);
  EXPECT_EQ(r.levelActive, 0);
}

TEST_F(WorldRenderer, AResetOnTheMainThreadServesAWorkerThatWaitsOnItWhileHoldingTheLock) {
  std::atomic<bool> holding{false};
  std::atomic<bool> served{false};
  std::thread worker([&] {
    renderer->buildLock.Lock();
    holding = true;
    XThreadTask::RunOnMainThreadAndWait([&] { served = true; });
    renderer->buildLock.Unlock();
  });
  while (!holding) std::this_thread::yield();
  const auto start = std::chrono::steady_clock::now();
  renderer->resetLevel(0);
  worker.join();
  EXPECT_TRUE(served);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// Backdrops: "env1" has layers 1 to 4, a godray of layer 1, the sky and a
// marker mesh; "env2" the canyon and its water.
struct WorldBackdrops : WorldFixture {
  void SetUp() override {
    WorldFixture::SetUp();
    reader.Add("env/", "env1",
               {{"sky", 0, 10},
                {"env1_3", 0, 40},
                {"env1_2", 0, 30},
                {"alpha_forest", 0, 20},
                {"env1_1", 0, 50},
                {"alpha_godray", 0, 5},
                {"pos_marker", 0, 5},
                {"unnamed", 0, 5}});
    reader.Add("env/", "env2", {{"canyon01", 0, 25}, {"alpha_water1", 0, 7}, {"sky", 0, 10}, {"xpos", 0, 5}});
    renderer->loadObjectFamily("env/", "env1", 0, 0);
    renderer->loadObjectFamily("env/", "env2", 0, 0);
    Objects()->SetDrawQueryList(&draws);
  }
  void Look(float x) { kernel->m_manCamera->SetTarget({x, 0, 0}); }
  RecordingDrawList draws;
};

TEST_F(WorldBackdrops, EnvironmentOneGetsItsCodesAndItsLayersScrollAtTheirSpeeds) {
  jzvrender& r = *renderer;
  r.setEnvironment(0);
  const int32_t codes[8] = {10, 1, 2, 3, 4, 101, -1, 0};
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(renderer->backdrop().layerCodes()[i], codes[i]) << i;

  auto tiles = [&](float cameraX, int32_t group, const std::string& mesh) {
    draws.draws.clear();
    Look(cameraX);
    r.drawBackdropLayers(group);
    return draws.XsOf(mesh);
  };
  // Layer 4 stands still in the world: its tiles do not move with the camera.
  const std::vector<float> fixedA = tiles(10.0f, 4, "env1_1");
  const std::vector<float> fixedB = tiles(20.0f, 4, "env1_1");
  ASSERT_EQ(fixedA.size(), 3u);
  EXPECT_FLOAT_EQ(fixedA[0], fixedB[0]);
  // Layer 1 follows three quarters of the camera's motion.
  const std::vector<float> farA = tiles(10.0f, 1, "env1_3");
  const std::vector<float> farB = tiles(18.0f, 1, "env1_3");
  ASSERT_EQ(farA.size(), 3u);
  EXPECT_NEAR(farB[0] - farA[0], 6.0f, 1e-3f);
  EXPECT_NEAR(farA[1] - farA[0], 40.0f, 1e-3f) << "tiles stand a width apart";
  EXPECT_EQ(tiles(10.0f, 1, "sky"), std::vector<float>{10.0f}) << "the sky travels with the camera";
  EXPECT_EQ(tiles(10.0f, 1, "alpha_godray").size(), 3u);

  // After group 4 the six layer-4 positions are recorded, the rest empty.
  tiles(10.0f, 4, "env1_1");
  for (size_t i = 0; i < 32; ++i) {
    const VECTOR3& p = renderer->backdrop().backgroundPlacements()[i];
    if (i < 6) {
      EXPECT_NE(p.x, -1.0f) << i;
      EXPECT_EQ(p.y, 15.0f);
      EXPECT_EQ(p.z, 180.0f);
    } else {
      EXPECT_EQ(p.x, -1.0f) << i;
    }
  }
  draws.draws.clear();
  Look(0);
  for (int32_t group = 1; group <= 4; ++group) r.drawBackdropLayers(group);
  EXPECT_TRUE(draws.XsOf("pos_marker").empty()) << "a mesh named with pos is never drawn";
  EXPECT_TRUE(draws.XsOf("unnamed").empty());
}

TEST_F(WorldBackdrops, ASecondMeshTilesAtItsBaseLayersWidthAndASwitchLeavesNoOldCode) {
  jzvrender& r = *renderer;
  r.setEnvironment(0);
  r.setEnvironment(1);
  const int32_t codes[4] = {3, 103, 10, -1};
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(renderer->backdrop().layerCodes()[i], codes[i]) << i;
  for (int32_t i = 4; i < 8; ++i)
    EXPECT_EQ(renderer->backdrop().layerCodes()[i], 0) << "no code of env1 stays at " << i;
  Look(3.0f);
  r.drawBackdropLayers(3);
  const std::vector<float> water = draws.XsOf("alpha_water1");
  ASSERT_EQ(water.size(), 3u);
  EXPECT_NEAR(water[1] - water[0], 25.0f, 1e-4f) << "tiled at canyon01's width";
}

}  // namespace
}  // namespace zqv::worldtest
