// Two world renderers in one process, each preparing its world on its own
// background jobs at the same time: the terrain set-up, the mesh cutting and
// the reduction of each renderer run side by side while the calling thread
// steps both pipelines as frames would. Each renderer ends ready with its
// own meshes cut and reduced, whatever the other did. CI runs this under
// ThreadSanitizer: the two renderers' jobs share nothing but the job
// workers.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gfx/camera_manager.h"
#include "gfx/draw_buffer.h"
#include "gfx/index_buffer.h"
#include "gfx/vertex_buffer.h"
#include "kernel/kernel.h"
#include "kernel/thread.h"
#include "kernel/thread_task.h"
#include "minigame/render/ray_shadow.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/minigame_state.h"
#include "minigame/world/jzvrender.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"

namespace zqv {
namespace {

// A flat grid of size x size squares at depth 6 onwards (beyond the locked
// near band), one mesh of a new model.
cObjectEntry* GridModel(cManObject& objects, const std::string& name, int32_t size) {
  cXKernel* kernel = GetKernel();
  cObjectEntry* model = objects.Create(name, 0);
  const int32_t side = size + 1;
  auto* vb = new cVertexBuffer(kernel, side * side, 2);
  auto* ib = new cIndexBuffer(kernel, size * size * 6, 2);
  auto* v = static_cast<GFXVertexBuffer*>(vb->Lock(BUFFER_LOCK_WRITE));
  for (int32_t y = 0; y < side; ++y) {
    for (int32_t x = 0; x < side; ++x) {
      GFXVertexBuffer& vertex = v[y * side + x];
      vertex = GFXVertexBuffer{};
      vertex.x = static_cast<float>(x);
      vertex.z = 6.0f + static_cast<float>(y) * 0.25f;
      vertex.ny = 1;
      vertex.r = vertex.g = vertex.b = vertex.a = 1;
    }
  }
  vb->Unlock();
  auto* i = static_cast<uint32_t*>(ib->Lock(BUFFER_LOCK_WRITE));
  for (int32_t y = 0; y < size; ++y) {
    for (int32_t x = 0; x < size; ++x) {
      const auto a = static_cast<uint32_t>(y * side + x);
      const auto s = static_cast<uint32_t>(side);
      const uint32_t corners[6] = {a, a + 1, a + s, a + 1, a + s + 1, a + s};
      for (uint32_t c : corners) *i++ = c;
    }
  }
  ib->Unlock();
  model->AddMesh("grid", new cDrawBuffer(kernel, vb, ib));
  return model;
}

int32_t TriangleCount(cObjectEntry* model) {
  cMesh* mesh = model->GetFirstMesh();
  return mesh != nullptr ? mesh->IndexCount / 3 : 0;
}

// One renderer of its own minigame, with a terrain projector over a grid.
// Starting the build releases the slot, which deletes the slot's
// projectors: the grid's projector is handed over once the terrain set-up
// is done, and the world holds a reference on its grid so that no release
// of the shared model manager frees it meanwhile.
struct World {
  World(cManObject& objects, const std::string& name, int32_t size) {
    const CurrentMinigame current(&state);
    renderer = std::make_unique<jzvrender>();
    model = GridModel(objects, name, size);
    model->RefAdd();
    initial = TriangleCount(model);
    projector = new cRayShadow(1);
    projector->object = model;
    renderer->readiness = 5;
  }
  ~World() {
    const CurrentMinigame current(&state);
    renderer->waitForBuild();
    renderer->releaseAllSlots();
    delete projector;  // still here when the build never got that far
    renderer.reset();
    model->RefSub();
  }
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  void Start() {
    const CurrentMinigame current(&state);
    renderer->startWorldBuild();
  }

  // One frame of the preparation; true once the pipeline is idle again.
  bool Step() {
    const CurrentMinigame current(&state);
    if (projector != nullptr && renderer->buildStage.load() == BUILD_SETUP_DONE) {
      renderer->rayShadows[renderer->currentSlot.load()].push_back(projector);
      projector = nullptr;
    }
    renderer->stepPreparation();
    if (renderer->buildStage.load() == BUILD_CUT_APPLIED) afterCut = TriangleCount(model);
    return renderer->buildStage.load() == BUILD_IDLE;
  }

  MinigameState state;
  std::unique_ptr<jzvrender> renderer;
  cObjectEntry* model = nullptr;
  int32_t initial = 0;
  cRayShadow* projector = nullptr;  // until handed over
  int32_t afterCut = -1;            // the grid's triangles once the cut is applied
};

TEST(TwoRenderers, TheirWorldJobsRunSideBySideAndEachEndsReady) {
  GetMainThread();
  cXKernel* kernel = GetKernel();
  cManObject objects;
  kernel->m_manObject = &objects;
  kernel->m_manCamera = new cManCamera(kernel);
  {
    World first(objects, "grid_first", 40);
    World second(objects, "grid_second", 60);
    first.Start();
    second.Start();
    bool done[2] = {false, false};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!(done[0] && done[1]) && std::chrono::steady_clock::now() < deadline) {
      XThreadTask::RunQueued(true);
      if (!done[0]) done[0] = first.Step();
      if (!done[1]) done[1] = second.Step();
      std::this_thread::yield();
    }
    ASSERT_TRUE(done[0] && done[1]) << "both pipelines went idle";
    EXPECT_EQ(first.renderer->readiness.load(), 7);
    EXPECT_EQ(second.renderer->readiness.load(), 7);
    for (const World* world : {&first, &second}) {
      EXPECT_GT(world->afterCut, 0) << world->model->GetName() << ": cut";
      EXPECT_LT(world->afterCut, world->initial) << world->model->GetName() << ": the cut kept the near part";
      EXPECT_LT(TriangleCount(world->model), world->afterCut) << world->model->GetName() << ": reduced after the cut";
    }
    EXPECT_NE(first.renderer->shared, second.renderer->shared);
  }
  delete kernel->m_manCamera;
  kernel->m_manCamera = nullptr;
  kernel->m_manObject = nullptr;
}

}  // namespace
}  // namespace zqv
