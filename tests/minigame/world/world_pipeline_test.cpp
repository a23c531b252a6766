// The world preparation: the pipeline's states, the buffer hand-over, the
// terrain height field, mesh cutting and reduction, the road band, the
// helpers and the triangle ordering.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "../factory_support.h"
#include "kernel/random.h"
#include "kernel/thread_task.h"
#include "minigame/components/object_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/render/noise_hash.h"
#include "minigame/render/ray_shadow.h"
#include "minigame/state/delayed_calls.h"
#include "minigame/state/scene.h"
#include "minigame/world/internal/terrain_meshes.h"
#include "minigame/world/jzvrender.h"
#include "minigame/world/triangle_order.h"
#include "minigame/world/world_helpers.h"
#include "minigame/world/world_jobs.h"
#include "model/object_fixture.h"
#include "model/render_state.h"
#include "world_test_support.h"

namespace zqv::worldtest {
namespace {

using WorldPipeline = WorldFixture;

// A mesh of a new model from vertex positions and triangle corners.
cMesh* MakeMesh(cObjectEntry* model, const std::string& name, const std::vector<VECTOR3>& points,
                const std::vector<uint32_t>& corners) {
  cXKernel* kernel = GetKernel();
  auto* vb = new cVertexBuffer(kernel, static_cast<int32_t>(points.size()), 2);
  auto* ib = new cIndexBuffer(kernel, static_cast<int32_t>(corners.size()), 2);
  auto* v = static_cast<GFXVertexBuffer*>(vb->Lock(BUFFER_LOCK_WRITE));
  for (size_t i = 0; i < points.size(); ++i) {
    v[i] = GFXVertexBuffer{};
    v[i].x = points[i].x;
    v[i].y = points[i].y;
    v[i].z = points[i].z;
    v[i].ny = 1;
    v[i].r = v[i].g = v[i].b = v[i].a = 1;
  }
  vb->Unlock();
  auto* idx = static_cast<uint32_t*>(ib->Lock(BUFFER_LOCK_WRITE));
  for (size_t i = 0; i < corners.size(); ++i) idx[i] = corners[i];
  ib->Unlock();
  return model->AddMesh(name, new cDrawBuffer(kernel, vb, ib));
}

std::vector<GFXVertexBuffer> VerticesOf(cDrawBuffer* pair) {
  auto* vb = static_cast<cVertexBuffer*>(pair->GetVertexBuffer());
  const auto* v = static_cast<const GFXVertexBuffer*>(vb->Lock(BUFFER_LOCK_READ));
  std::vector<GFXVertexBuffer> out(v, v + vb->GetActiveCount());
  vb->Unlock();
  return out;
}
std::vector<uint32_t> IndicesOf(cDrawBuffer* pair) {
  auto* ib = static_cast<cIndexBuffer*>(pair->GetIndexBuffer());
  const auto* i = static_cast<const uint32_t*>(ib->Lock(BUFFER_LOCK_READ));
  std::vector<uint32_t> out(i, i + ib->GetActiveCount());
  ib->Unlock();
  return out;
}

// Steps the pipeline as frames would, recording each new state.
std::vector<int32_t> RunPipeline(jzvrender& r) {
  std::vector<int32_t> states{r.buildStage.load()};
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < until) {
    XThreadTask::RunQueued(true);
    r.stepPreparation();
    const int32_t now = r.buildStage.load();
    if (now != states.back()) states.push_back(now);
    if (now == BUILD_IDLE) break;
    std::this_thread::yield();
  }
  return states;
}

TEST_F(WorldPipeline, ASlotWithoutAProjectorRunsEveryStateAndEndsReady) {
  jzvrender& r = *renderer;
  r.readiness = 5;
  r.startWorldBuild();
  std::vector<int32_t> states = RunPipeline(r);
  r.waitForBuild();
  // A worker's state may pass between two polls (the set-up's 1 too): keep
  // the order; the states the main thread sets are always seen.
  const std::vector<int32_t> expected = {1, 2, 3, 4, 41, 5, 6, 61, 7, 8, 81, 9, 0};
  size_t at = 0;
  for (int32_t state : states) {
    while (at < expected.size() && expected[at] != state) ++at;
    ASSERT_LT(at, expected.size()) << "state " << state << " out of order";
  }
  for (int32_t state : {3, 4, 6, 8, 0}) {
    EXPECT_NE(std::find(states.begin(), states.end(), state), states.end()) << state;
  }
  EXPECT_EQ(r.readiness.load(), 7);
  EXPECT_EQ(renderer->values.preparingSlot, -1);
  EXPECT_EQ(renderer->values.shadowCursor, -1);
}

TEST_F(WorldPipeline, ALevelStartThatKeepsTheWorldLoadsNothing) {
  jzvrender& r = *renderer;
  renderer->values.worldKept = 1;
  r.startLevel();
  EXPECT_EQ(r.readiness.load(), 1);
  EXPECT_EQ(r.levelActive, 0) << "no load was posted";
  EXPECT_EQ(renderer->values.levelItemListPending, 1);
}

TEST_F(WorldPipeline, PendingBuffersGoElevenAFrameAndAHeldLockStallsNoFrame) {
  jzvrender& r = *renderer;
  cObjectEntry* model = Objects()->Create("pending", 0);
  for (int32_t k = 0; k < 25; ++k) {
    cMesh* mesh = MakeMesh(model, "m" + std::to_string(k), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    auto& list = k < 20 ? r.terrainMeshes().pendingMeshes : r.terrainMeshes().pendingMeshes2;
    list.push_back({mesh, QuadModelReader::Quad({"q", 0, 2, 0})});
  }
  renderer->buildStage = BUILD_CUT_DONE;
  std::atomic<bool> holding{false};
  std::atomic<bool> release{false};
  std::thread holder([&] {
    renderer->buildLock.Lock();
    holding = true;
    while (!release) std::this_thread::yield();
    renderer->buildLock.Unlock();
  });
  while (!holding) std::this_thread::yield();
  r.stepPreparation();
  EXPECT_EQ(renderer->buildStage.load(), BUILD_CUT_DONE) << "the step waits for the next frame";
  EXPECT_EQ(r.terrainMeshes().pendingMeshes.size(), 20u);
  release = true;
  holder.join();

  auto applied = [&] {
    int32_t n = 0;
    for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) n += mesh->VertexCount == 4;
    return n;
  };
  std::vector<int32_t> perFrame;
  int32_t before = 0;
  for (int32_t frame = 0; frame < 5 && renderer->buildStage.load() == BUILD_CUT_DONE; ++frame) {
    r.stepPreparation();
    perFrame.push_back(applied() - before);
    before = applied();
  }
  EXPECT_EQ(perFrame, (std::vector<int32_t>{11, 11, 3}));
  EXPECT_EQ(renderer->buildStage.load(), BUILD_CUT_APPLIED);
  EXPECT_TRUE(r.terrainMeshes().pendingMeshes.empty());
  EXPECT_TRUE(r.terrainMeshes().pendingMeshes2.empty());
  renderer->buildStage = BUILD_IDLE;
}

TEST_F(WorldPipeline, TheHeightFieldRaisesTheNearRowsAndStartsAtTheTruncatedSample) {
  jzvrender& r = *renderer;
  std::vector<float> profile(200);
  for (size_t i = 0; i < profile.size(); ++i) profile[i] = static_cast<float>(i) * 0.25f;
  renderer->values.buildRangeStart = 10.0f;
  renderer->values.buildRangeEnd = 40.0f;
  float* field = r.terrainMeshes().heightFieldFromProfile(profile);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(r.terrainMeshes().terrainColumns, 60.0f);
  EXPECT_EQ(r.terrainMeshes().terrainRows, 38.0f);
  EXPECT_EQ(r.terrainMeshes().terrainEnd, 80.0f);
  EXPECT_FLOAT_EQ(field[0], profile[20] + 1.0f);
  EXPECT_FLOAT_EQ(field[21 * 60], profile[20] + 0.5f);
  EXPECT_FLOAT_EQ(field[37 * 60 + 59], profile[79]);
  delete[] field;

  renderer->values.buildRangeStart = 10.3f;
  field = r.terrainMeshes().heightFieldFromProfile(profile);
  EXPECT_FLOAT_EQ(field[37 * 60], profile[20]);
  delete[] field;

  // A range past the profile reads its last sample, never beyond.
  renderer->values.buildRangeStart = 90.0f;
  renderer->values.buildRangeEnd = 110.0f;
  field = r.terrainMeshes().heightFieldFromProfile(profile);
  EXPECT_FLOAT_EQ(field[37 * 40 + 39], profile[199]);
  delete[] field;
}

// The terrain job builds ground 2 as it was when its build started. The
// main thread grows the track while the job waits for the lock: a job that
// read the scene itself would build the grown heights, and would copy the
// ground's handle (whose count has no lock) beside the main thread's copies;
// one that read the renderer's track value would race the segment step.
TEST_F(WorldPipeline, TheTerrainJobBuildsTheGroundAsItWasWhenTheBuildStarted) {
  factory_support::Level level;
  level.scene->groundsPart().playableGroundIndices = {0, 1, 2};
  testsupport::MinigameScope scope(level.scene.get());
  jzvrender& r = *renderer;
  r.minigame = scope.state;
  HeightMap2d* map = level.scene->playableGround(2).get()->getComponent<HeightMap2d>();
  ASSERT_NE(map, nullptr);
  r.values.buildRangeStart = 0;
  r.values.buildRangeEnd = 100;
  r.terrainMeshes().chunkWidth = 30;
  // The ground height the slot's projector shows at x 25 after a build.
  auto build = [&](bool regrowWhileWaiting) {
    map->heights.assign(400, 1.0f);
    r.values.trackValue = 4;
    r.buildLock.Lock();  // a locked step of the main thread: the job waits
    r.startWorldBuild();
    if (regrowWhileWaiting) {
      map->heights.assign(800, 5.0f);
      r.values.trackValue = 9;  // the next segment entered
    }
    r.buildLock.Unlock();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (r.buildStage.load() != BUILD_SETUP_DONE && std::chrono::steady_clock::now() < until) {
      XThreadTask::RunQueued(true);
      std::this_thread::yield();
    }
    r.waitForBuild();
    EXPECT_EQ(r.buildStage.load(), BUILD_SETUP_DONE);
    EXPECT_EQ(r.values.terrainJitterSeed, 4) << "the track value of the build's start";
    r.buildStage = BUILD_IDLE;
    VECTOR3 normal{1, 1, 1};
    const float y = r.groundHitAt(25.0f, 200.0f, 5.0f, &normal).y;
    EXPECT_FALSE(normal.x == 1.0f && normal.y == 1.0f && normal.z == 1.0f) << "the slot has its projector";
    return y;
  };
  const float undisturbed = build(false);
  EXPECT_GT(undisturbed, 1.5f);
  EXPECT_LT(undisturbed, 2.5f) << "a near row stands 1 above the profile";
  EXPECT_FLOAT_EQ(build(true), undisturbed) << "the heights of the build's start";
  r.releaseAllSlots();
  r.minigame = nullptr;
}

TEST_F(WorldPipeline, ACutPutsStraddlingTrianglesInBothPartsAndCompactsTheVertices) {
  jzvrender& r = *renderer;
  cObjectEntry* model = Objects()->Create("cut", 0);
  // Triangle 0 straddles 7.5; triangle 1 lies near; triangle 2 far.
  cMesh* mesh = MakeMesh(
      model, "t",
      {{0, 0, 7.0f}, {1, 0, 7.5f}, {0, 1, 8.0f}, {5, 0, 1}, {6, 0, 1}, {5, 1, 2}, {9, 0, 9}, {9, 1, 9}, {8, 0, 10}},
      {0, 1, 2, 3, 4, 5, 6, 7, 8});
  cDrawBuffer* nearPart = r.terrainMeshes().cutMesh(mesh, 7.5f, 1);
  cDrawBuffer* farPart = r.terrainMeshes().cutMesh(mesh, 7.5f, 0);
  const std::vector<GFXVertexBuffer> nv = VerticesOf(nearPart);
  const std::vector<uint32_t> ni = IndicesOf(nearPart);
  ASSERT_EQ(ni.size(), 6u);
  ASSERT_EQ(nv.size(), 6u);
  EXPECT_EQ(nv[ni[0]].z, 7.0f);
  EXPECT_EQ(nv[ni[2]].z, 8.0f);
  EXPECT_EQ(nv[ni[3]].x, 5.0f) << "a kept triangle keeps its corners";
  const std::vector<uint32_t> fi = IndicesOf(farPart);
  const std::vector<GFXVertexBuffer> fv = VerticesOf(farPart);
  ASSERT_EQ(fi.size(), 6u);
  EXPECT_EQ(fv[fi[1]].z, 7.5f);
  EXPECT_EQ(fv[fi[5]].z, 10.0f);
  deleteDrawBuffer(nearPart);
  deleteDrawBuffer(farPart);

  cMesh* beyond = MakeMesh(model, "b", {{0, 0, 8}, {1, 0, 9}, {0, 1, 10}}, {0, 1, 2});
  cDrawBuffer* empty = r.terrainMeshes().cutMesh(beyond, 7.5f, 1);
  EXPECT_TRUE(VerticesOf(empty).empty());
  EXPECT_TRUE(IndicesOf(empty).empty());
  deleteDrawBuffer(empty);
}

// The current slot's terrain: an empty mesh and a flat 31 x 31 grid beyond
// the locked band (1,800 triangles), under the slot's projector.
cRayShadow* AddGridTerrain(jzvrender& r, cManObject* objects) {
  cObjectEntry* model = objects->Create("terrain", 0);
  MakeMesh(model, "empty", {}, {});
  std::vector<VECTOR3> points;
  std::vector<uint32_t> corners;
  for (int32_t y = 0; y <= 30; ++y) {
    for (int32_t x = 0; x <= 30; ++x) points.push_back({static_cast<float>(x), 0, 6.0f + static_cast<float>(y)});
  }
  for (uint32_t y = 0; y < 30; ++y) {
    for (uint32_t x = 0; x < 30; ++x) {
      const uint32_t a = y * 31 + x;
      corners.insert(corners.end(), {a, a + 1, a + 31, a + 1, a + 32, a + 31});
    }
  }
  MakeMesh(model, "grid", points, corners);
  auto* shadow = new cRayShadow(1);
  shadow->object = model;
  r.rayShadows[r.currentSlot.load()].push_back(shadow);
  return shadow;
}

TEST_F(WorldPipeline, ReductionUsesTheQualityTargetAndGoesOnPastAnEmptyMesh) {
  jzvrender& r = *renderer;
  cRayShadow* shadow = AddGridTerrain(r, Objects());

  testing::internal::CaptureStdout();
  r.reduceTerrainMeshes(1);
  const std::string output = testing::internal::GetCapturedStdout();
  ASSERT_EQ(r.terrainMeshes().pendingMeshes2.size(), 1u) << output;
  EXPECT_EQ(r.terrainMeshes().pendingMeshes2[0].first->Name, "grid");
  const size_t reduced = IndicesOf(r.terrainMeshes().pendingMeshes2[0].second).size() / 3;
  EXPECT_LT(reduced, 1800u);
  EXPECT_GE(reduced, 600u) << "the target is a third at quality 100";
  EXPECT_NE(output.find(" 1800 "), std::string::npos);
  r.applyPendingMeshes();
  shadow->object = nullptr;
}

// A level picked while a build of the last one runs: its job, held before
// it takes the lock, is let go only after the level start has reset the
// segments (slot 0). It neither builds into the new level's slot 0 nor
// reports its stage to the new level's pipeline.
TEST_F(WorldPipeline, ALevelStartDropsWhatABuildJobStartedBeforeItWouldDo) {
  jzvrender& r = *renderer;
  cRayShadow* shadow = AddGridTerrain(r, Objects());
  struct Case {
    int32_t from;     // the stage that starts the job
    int32_t running;  // the job's stage
  };
  std::atomic<int32_t> held{BUILD_IDLE};
  std::atomic<bool> release{false};
  // A failed check lets the job go: the renderer's end waits for it.
  struct LetGo {
    std::atomic<bool>& release;
    ~LetGo() { release = true; }
  } letGo{release};
  r.shared->beforeBuildLock = [&](int32_t stage) {
    held = stage;
    while (!release) std::this_thread::yield();
  };
  for (const Case c : {Case{BUILD_CUT_APPLIED, BUILD_REDUCE_RUNNING}, Case{BUILD_REDUCE_APPLIED, BUILD_SCENERY_RUNNING},
                       Case{BUILD_SHADOWS_DONE, BUILD_CUT_RUNNING}}) {
    held = BUILD_IDLE;
    release = false;
    r.buildStage = c.from;
    r.stepPreparation();
    ASSERT_EQ(r.buildStage.load(), c.running);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (held.load() != c.running && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    ASSERT_EQ(held.load(), c.running) << "the job reached its lock";

    r.startLevel();
    release = true;
    r.waitForBuild();
    EXPECT_EQ(r.buildStage.load(), BUILD_IDLE) << "from " << c.from;
    EXPECT_TRUE(r.terrainMeshes().pendingMeshes.empty()) << "from " << c.from;
    EXPECT_TRUE(r.terrainMeshes().pendingMeshes2.empty()) << "from " << c.from;
    EXPECT_TRUE(r.meshLists[0].empty()) << "from " << c.from;
    r.applyPendingMeshes();
    for (cMesh* mesh : r.meshLists[0]) delete mesh;
    r.meshLists[0].clear();
  }
  r.shared->beforeBuildLock = nullptr;
  shadow->object = nullptr;
}

// A renderer that goes before any level reset frees what its slots hold:
// the projector (which clears its model up), a mesh copy, and parts cut or
// reduced but not yet applied.
TEST_F(WorldPipeline, ARendererGoneBeforeAResetFreesWhatItsSlotsHold) {
  const size_t buffers = model_test::LiveBufferCount();
  cObjectEntry* model = Objects()->Create("projected", 0);
  cMesh* mesh = MakeMesh(model, "m", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
  auto* projector = new cRayShadow(1);
  projector->object = model;
  renderer->rayShadows[1].push_back(projector);
  renderer->meshLists[1].push_back(new cMesh(*mesh));
  renderer->terrainMeshes().pendingMeshes.push_back({mesh, QuadModelReader::Quad({"q", 0, 2, 0})});
  renderer->terrainMeshes().pendingMeshes2.push_back({mesh, QuadModelReader::Quad({"q", 0, 2, 0})});
  EXPECT_EQ(model_test::LiveBufferCount(), buffers + 8);

  renderer.reset();
  Objects()->GC();
  EXPECT_EQ(Objects()->Lookup("projected"), nullptr) << "the projector went and cleared its model up";
  EXPECT_EQ(model_test::LiveBufferCount(), buffers);
}

TEST(WorldHelpers, JitterStaysBelowATenthAndTheBandRowsLieAtTheirDepths) {
  float largest = -1;
  for (uint32_t k = 0; k < 20000; ++k) largest = std::max(largest, terrainJitter(k));
  EXPECT_FLOAT_EQ(largest, 0.099f);
  EXPECT_EQ(noiseHash(0), 1376312589u);

  const TerrainBand band{0, jzvrender::minigameMode(), 0.0f};
  auto vertex = [&band](float x, float row) {
    GFXVertexBuffer v{};
    terrainVertexCallback(&v, 100, 38, {x, 2.0f, row}, {1, 1, 1}, band);
    return v;
  };
  // At x = 60 (on the 30 grid) no row is jittered.
  EXPECT_FLOAT_EQ(vertex(60, 0).z, -16.0f);
  EXPECT_FLOAT_EQ(vertex(60, 4).z, 0.0f);
  EXPECT_FLOAT_EQ(vertex(60, 32).z, 13.5f);
  EXPECT_FLOAT_EQ(vertex(60, 37).z, 31.0f);
  EXPECT_FLOAT_EQ(vertex(60, 37).y, 2.15f - 4.0f) << "row 37 lies 4 lower";
  EXPECT_FLOAT_EQ(vertex(60, 2).x, 60.0f);
  EXPECT_FLOAT_EQ(vertex(60, 0).v, 1.0f);
  EXPECT_FLOAT_EQ(vertex(60, 37).v, 0.0f);
  // Off the grid: edge rows 2 and 3 move, middle rows 6, 7, 10, 11 do not.
  for (float row : {2.0f, 3.0f}) EXPECT_NE(vertex(61, row).x, 61.0f) << row;
  for (float row : {6.0f, 7.0f, 10.0f, 11.0f}) EXPECT_EQ(vertex(61, row).x, 61.0f) << row;
}

TEST(WorldHelpers, MidpointDisplacementFillsTheMiddleFirstWithThreeDrawsEach) {
  qvector<VECTOR3> points(5, VECTOR3{0, 0, 0});
  points[4] = {4, 4, 4};
  SetRandomSeed(77);
  displaceMidpoints(0, 4, 1.0f, 0.5f, points);
  // Replay the draws: P[2] first with amplitude 1, P[1] with 0.5, P[3] with 0.5.
  SetRandomSeed(77);
  auto draw = [] { return static_cast<float>(NextRandom() % 10000) / 10000.0f - 0.5f; };
  const float x2 = 2.0f + draw();
  draw();
  draw();
  EXPECT_FLOAT_EQ(points[2].x, x2);
  const float x1 = (0.0f + points[2].x) * 0.5f + draw() * 0.5f;
  draw();
  draw();
  EXPECT_FLOAT_EQ(points[1].x, x1);
  const float x3 = (points[2].x + 4.0f) * 0.5f + draw() * 0.5f;
  EXPECT_FLOAT_EQ(points[3].x, x3);

  SetRandomSeed(5);
  displaceMidpoints(2, 3, 1.0f, 0.5f, points);
  const uint32_t next = NextRandom();
  SetRandomSeed(5);
  EXPECT_EQ(NextRandom(), next) << "neighbours draw nothing";
}

TEST_F(WorldPipeline, TrianglesRunFromTheLargestXAndMeshesGetTheirDrawOrders) {
  cObjectEntry* model = Objects()->Create("ordered", 0);
  cMesh* mesh = MakeMesh(
      model, "a", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}, {5, 2, 0}, {6, 2, 0}, {5, 3, 0}},
      {0, 1, 2, 3, 4, 5, 6, 7, 8});
  sortMeshTriangles(mesh);
  const std::vector<uint32_t> order = IndicesOf(mesh->GetBuffers());
  EXPECT_EQ(order, (std::vector<uint32_t>{3, 4, 5, 6, 7, 8, 0, 1, 2})) << "ties keep their order";

  cObjectEntry* twin = Objects()->Create("twin", 0);
  MakeMesh(twin, "far", {{12.7f, 0, 0}, {13, 0, 0}, {12.7f, 1, 0}}, {0, 1, 2});
  MakeMesh(twin, "near", {{-3.2f, 0, 0}, {-3, 0, 0}, {-3.2f, 1, 0}}, {0, 1, 2});
  twin->RebuildMeshIndex();
  renderer->orderModelMeshes("twin");
  EXPECT_EQ(sMeshRenderState::Read(twin->GetMesh("far")->RenderState->ZOrder), -12);
  EXPECT_EQ(sMeshRenderState::Read(twin->GetMesh("near")->RenderState->ZOrder), 3);
  EXPECT_EQ(twin->GetDrawOrder().front()->Name, "far");
}

}  // namespace
}  // namespace zqv::worldtest

namespace zqv::worldtest {
namespace {

TEST(MagnetLightning, ArcsRegenerateFifteenTimesASecondFromNineDrawsAndShareTheirEnds) {
  extramagnet magnet;
  SetRandomSeed(3);
  magnet.update(0.0f);
  // One regeneration: 9 draws, then 3 for each of 63 midpoints of 5 bolts.
  const uint32_t afterOne = NextRandom();
  SetRandomSeed(3);
  for (int32_t k = 0; k < 9 + 3 * 63 * 5; ++k) NextRandom();
  EXPECT_EQ(NextRandom(), afterOne);

  for (const auto& bolt : magnet.bolts) ASSERT_EQ(bolt.size(), 65u);
  for (int32_t k = 1; k < 3; ++k) {
    EXPECT_EQ(magnet.bolts[k][64].x, magnet.bolts[0][64].x);
    EXPECT_EQ(magnet.bolts[k][64].z, magnet.bolts[0][64].z);
  }
  EXPECT_EQ(magnet.bolts[3][0].x, magnet.bolts[0][32].x);
  EXPECT_EQ(magnet.bolts[4][0].y, magnet.bolts[2][32].y);

  // At 0.05 s a frame every second frame regenerates.
  std::vector<int32_t> regenerated;
  for (int32_t frame = 0; frame < 6; ++frame) {
    magnet.update(0.05f);
    regenerated.push_back(magnet.timer == 0.0f ? 1 : 0);
  }
  EXPECT_EQ(regenerated, (std::vector<int32_t>{0, 1, 0, 1, 0, 1}));

  for (int32_t k = 0; k < 1000; ++k) {
    magnet.update(1.0f);
    const VECTOR3& e = magnet.bolts[0][64];
    ASSERT_TRUE(e.x >= -4.0f && e.x < 4.0f && e.y >= -2.0f && e.y < 3.6f && e.z >= -4.0f && e.z < 4.0f) << k;
  }
}

}  // namespace
}  // namespace zqv::worldtest

namespace zqv::worldtest {
namespace {

TEST(WorldJobs, TheEffectScreenHidesInTheFirstTickAfterThreeTenths) {
  DelayedCallTable calls;
  makeEffectScreenHideJob (&calls)();
  calls.tick(0.1f);
  calls.tick(0.1f);
  EXPECT_GT(calls.record(0).countdown, 0.0f) << "not before 0.3 s";
  calls.tick(0.15f);
  EXPECT_EQ(calls.record(0).countdown, 0.0f) << "the call ran in the frame that passed 0.3 s";
}

TEST(WorldJobs, WorkerClosuresReportTheirStatesAroundTheLock) {
  jzvrender renderer;
  // With nothing to build the closures only lock, report and release; each
  // reports while it holds the lock.
  for (auto make : {makeDerivedMeshesJob, makeReductionJob}) {
    renderer.buildStage = BUILD_IDLE;
    renderer.buildLock.Lock();
    std::thread worker(make(&renderer));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(renderer.buildStage.load(), BUILD_IDLE) << "the closure waits for the lock";
    renderer.buildLock.Unlock();
    worker.join();
  }
  EXPECT_EQ(renderer.buildStage.load(), BUILD_REDUCE_DONE);
  makeTerrainBuildJob (&renderer)();
  EXPECT_EQ(renderer.buildStage.load(), BUILD_SETUP_DONE);
  makeGenerationEndJob (&renderer)();
  EXPECT_EQ(renderer.buildStage.load(), BUILD_SCENERY_DONE);
  ASSERT_TRUE(renderer.buildLock.TryLock());
  renderer.buildLock.Unlock();
  renderer.buildStage = BUILD_IDLE;
}

}  // namespace
}  // namespace zqv::worldtest
