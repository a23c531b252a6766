// Draw-query lists without a render device: what queueing keeps, the sort
// orders, culling against the view, the capture through the object
// manager, and the pool.
#include "effects/draw_query_list.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "effects/particle_world.h"
#include "gfx/camera_manager.h"
#include "gfx/draw_buffer.h"
#include "gfx/index_buffer.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "gfx/vertex_buffer.h"
#include "kernel/clock.h"
#include "kernel/kernel.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/render_state.h"

namespace zqv::effects_test {
namespace {

// The process kernel with the object manager, a camera, a shader manager
// and a clock: what the lists reach through GetKernel.
class SceneKernel : public testing::Test {
 protected:
  void SetUp() override {
    kernel = GetKernel();
    kernel->m_clock = new cXClock();
    kernel->m_manCamera = new cManCamera(kernel);
    // Level 0, every matrix the identity (the device pushes it when it starts).
    kernel->m_manCamera->Push(cManCamera::PUSH_COPY, 1);
    kernel->m_manShader = new cManShader();
    kernel->m_manObject = new cManObject();
  }
  void TearDown() override {
    for (auto& mesh : meshes) mesh->RenderState->Clear();
    meshes.clear();
    delete kernel->m_manObject;
    kernel->m_manObject = nullptr;
    delete kernel->m_manShader;
    kernel->m_manShader = nullptr;
    delete kernel->m_manCamera;
    kernel->m_manCamera = nullptr;
    delete kernel->m_clock;
    kernel->m_clock = nullptr;
  }
  // A mesh whose local box is minimum..maximum (the centre between).
  cMesh* Mesh(VECTOR3 minimum, VECTOR3 maximum) {
    meshes.push_back(std::make_unique<cMesh>(nullptr, static_cast<int32_t>(meshes.size())));
    cMesh* mesh = meshes.back().get();
    mesh->LocalBounds.Set(minimum, maximum);
    return mesh;
  }
  cMesh* PointMesh(VECTOR3 p) { return Mesh(p, p); }
  // The same with a draw buffer, so that drawing it gets as far as the
  // capture.
  cMesh* DrawableMesh() {
    cMesh* mesh = Mesh({-1, -1, -1}, {1, 1, 1});
    auto* vertices = new cVertexBuffer(kernel, 3, 8);
    auto* indices = new cIndexBuffer(kernel, 3, 8);
    mesh->SetBuffers(new cDrawBuffer(kernel, vertices, indices));
    sMeshRenderState::Write(mesh->RenderState->Visible, 1);
    return mesh;
  }
  cManCamera* Camera() const { return kernel->m_manCamera; }
  cManObject* Objects() const { return kernel->m_manObject; }

  cXKernel* kernel = nullptr;
  std::vector<std::unique_ptr<cMesh>> meshes;
};

// --- the sort orders ---

// Hand-made entries: E0 to E8 in queue order.
class SortTable : public testing::Test {
 protected:
  struct Keys {
    int32_t zOrder;
    bool blends;
    int32_t shader;   // 0 none, 1 lower, 2 higher address
    int32_t texture;  // the same
    float y, z, distance;
  };
  void SetUp() override {
    if (std::less<cShader*>()(&shaders[1], &shaders[0])) std::swap(shaderByRank[1], shaderByRank[2]);
    if (std::less<cTexture*>()(&textures[1], &textures[0])) std::swap(textureByRank[1], textureByRank[2]);
    const Keys keys[] = {
        {0, false, 2, 1, 1, 1, 1},     // E0
        {0, false, 1, 2, 2, 1, 3},     // E1
        {0, false, 1, 1, 3, 2, 2},     // E2
        {0, true, 1, 1, 1, 1, 1},      // E3 (alpha)
        {0, true, 2, 1, 4, 4, 4},      // E4 (blend)
        {-1, true, 2, 1, 9, 9, 9},     // E5
        {1, false, 1, 1, 0, 0, 0},     // E6
        {0, false, 1, 1, 3, 2, 2},     // E7 = E2
        {0, false, 1, 2, 0, 0, 1.5f},  // E8
    };
    for (size_t i = 0; i < std::size(keys); ++i) {
      auto entry = std::make_unique<cDrawQueryEntry>();
      sMeshRenderState::Write(entry->state->ZOrder, keys[i].zOrder);
      if (keys[i].blends) sMeshRenderState::Write(i == 4 ? entry->state->Blend : entry->state->Alpha, i == 4 ? 2 : 1);
      entry->state->Shader = shaderByRank[keys[i].shader];  // uncounted: the test owns them
      entry->state->Textures[0] = textureByRank[keys[i].texture];
      entry->sortY = keys[i].y;
      entry->sortZ = keys[i].z;
      entry->distance = keys[i].distance;
      entries.push_back(std::move(entry));
    }
  }
  void TearDown() override {
    for (auto& entry : entries) {
      entry->state->Shader = nullptr;
      entry->state->Textures[0] = nullptr;
    }
  }
  // The queue's order after the list's sort, as entry numbers.
  std::vector<int32_t> Sorted(int32_t sortType) {
    std::vector<cDrawQueryEntry*> queue;
    for (auto& entry : entries) queue.push_back(entry.get());
    std::vector<cDrawQueryEntry*> scratch;
    cDrawQueryList::StableSort(sortType, queue, scratch);
    std::vector<int32_t> order;
    for (cDrawQueryEntry* entry : queue) {
      for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].get() == entry) order.push_back(static_cast<int32_t>(i));
      }
    }
    return order;
  }

  std::array<cShader, 2> shaders;
  std::array<cTexture, 2> textures;
  cShader* shaderByRank[3] = {nullptr, &shaders[0], &shaders[1]};
  cTexture* textureByRank[3] = {nullptr, &textures[0], &textures[1]};
  std::vector<std::unique_ptr<cDrawQueryEntry>> entries;
};

TEST_F(SortTable, EachSortTypeOrdersByItsKeys) {
  struct Case {
    int32_t sortType;
    std::vector<int32_t> order;
    const char* what;
  };
  const Case cases[] = {
      {0, {5, 2, 7, 1, 8, 0, 3, 4, 6}, "opaque: shader, height down, texture; blending: height up"},
      {1, {5, 8, 1, 2, 7, 0, 4, 3, 6}, "opaque: shader, z up; blending: z down"},
      {2, {5, 8, 2, 7, 1, 0, 4, 3, 6}, "opaque: shader, near to far; blending: far to near"},
      {3, {5, 8, 2, 7, 1, 0, 3, 4, 6}, "all: opaque first, shader, near to far"},
      {4, {5, 2, 7, 1, 8, 0, 3, 4, 6}, "opaque first, shader, texture"},
      {5, {0, 1, 2, 3, 4, 5, 6, 7, 8}, "outside 0 to 4: queue order"},
      {-1, {0, 1, 2, 3, 4, 5, 6, 7, 8}, "outside 0 to 4: queue order"},
  };
  for (const Case& c : cases) EXPECT_EQ(Sorted(c.sortType), c.order) << "sort type " << c.sortType << ": " << c.what;
}

TEST_F(SortTable, UnorderedKeysPutNeitherFirstAndTheSortStaysWhole) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  entries[1]->sortY = nan;
  entries[2]->distance = nan;
  entries[3]->sortZ = nan;
  // E1 and E2 are opaque with one shader: the height (type 0) decides.
  EXPECT_FALSE(cDrawQueryList::SortsBefore(0, *entries[1], *entries[2]));
  EXPECT_FALSE(cDrawQueryList::SortsBefore(0, *entries[2], *entries[1]));
  EXPECT_FALSE(cDrawQueryList::SortsBefore(2, *entries[2], *entries[7]));
  EXPECT_FALSE(cDrawQueryList::SortsBefore(2, *entries[7], *entries[2]));
  for (int32_t type = 0; type <= 4; ++type) {
    std::vector<int32_t> order = Sorted(type);
    std::set<int32_t> seen(order.begin(), order.end());
    EXPECT_EQ(order.size(), entries.size()) << type;
    EXPECT_EQ(seen.size(), entries.size()) << "every entry once, sort type " << type;
    EXPECT_EQ(order.front(), 5) << "the z-order still leads";
    EXPECT_EQ(order.back(), 6);
  }
}

// --- queueing, the capture and the pool ---

TEST_F(SceneKernel, QueueingAMeshKeepsItsStateAndPlacementForLater) {
  cDrawQueryList list(Objects());
  cMesh* mesh = Mesh({-1, -1, -1}, {1, 1, 1});
  sMeshRenderState::Write(mesh->RenderState->TransformMode, 0);
  mesh->RenderState->ModelMatrix.m[12] = 10.0f;  // model matrix: x + 10
  cTexture texture;
  mesh->SetTexture(0, &texture);
  cShader override;
  kernel->m_manShader->SetOverride(&override);
  const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 5, 0, 1};  // y + 5
  Camera()->SetMatrix(cManCamera::MATRIX_WORLD, world);

  list.AddMesh(mesh, nullptr);
  list.AddMesh(nullptr, nullptr);
  kernel->m_manShader->SetOverride(nullptr);
  ASSERT_EQ(list.GetQueued().size(), 1u);
  cDrawQueryEntry* entry = list.GetQueued()[0];
  EXPECT_EQ(entry->mesh, mesh);
  EXPECT_EQ(entry->state->Shader, &override) << "the override at queue time";
  EXPECT_EQ(entry->state->Textures[0], &texture);
  EXPECT_EQ(texture.GetRefCount(), 2) << "the entry holds its own reference";
  EXPECT_EQ(entry->transformMode, 0);
  EXPECT_EQ(entry->queuedWorld.m[13], 5.0f);
  EXPECT_EQ(entry->matrix.m[12], 10.0f);

  // The kept mode composes model x queued world: the box moved by x + 10
  // and y + 5, whatever the camera's world is now.
  MATRIX4 identity;
  Camera()->SetMatrix(cManCamera::MATRIX_WORLD, MatrixIdentity(&identity)->m);
  list.Sort();
  EXPECT_FLOAT_EQ(entry->sphere[0], 10.0f);
  EXPECT_FLOAT_EQ(entry->sphere[1], 5.0f);
  EXPECT_FLOAT_EQ(entry->sphere[3], std::sqrt(3.0f));
  EXPECT_FLOAT_EQ(entry->sortY, 5.0f);
  const VECTOR3 eye = Camera()->GetViewPosition();
  const VECTOR3 toEye{10.0f - eye.x, 5.0f - eye.y, -eye.z};
  EXPECT_FLOAT_EQ(entry->distance, toEye.Length());

  list.Clear();
  EXPECT_EQ(texture.GetRefCount(), 1);
  EXPECT_EQ(override.GetRefCount(), 0);
  mesh->SetTexture(0, nullptr);
}

TEST_F(SceneKernel, ACapturingListTakesMeshesAndParticlesUntilItSorts) {
  cDrawQueryList list(Objects());
  cMesh* mesh = DrawableMesh();
  cParticleWorld world;
  world.Init(4);
  Objects()->SetDrawQueryList(&list);
  mesh->Render();
  world.Render(true, 3);
  ASSERT_EQ(list.GetQueued().size(), 2u);
  EXPECT_EQ(list.GetQueued()[0]->mesh, mesh);
  cDrawQueryEntry* particles = list.GetQueued()[1];
  EXPECT_EQ(particles->particles, &world);
  EXPECT_TRUE(particles->depthTest);
  EXPECT_TRUE(particles->Blends()) << "particles always sort as blending";
  EXPECT_EQ(sMeshRenderState::Read(particles->state->Alpha), 1);
  EXPECT_EQ(sMeshRenderState::Read(particles->state->ZOrder), 3);
  EXPECT_EQ(mesh->ActiveRenderState, nullptr);

  list.Sort();
  EXPECT_EQ(Objects()->GetDrawQueryList(), nullptr) << "sorting ends the capture";
  mesh->Render();
  EXPECT_EQ(list.GetQueued().size(), 2u);
  list.Clear();
  world.Destroy();
}

TEST_F(SceneKernel, AListRenderedWithoutClearKeepsItsEntriesAndTheNextQueueAppends) {
  cDrawQueryList list(Objects());
  std::vector<int32_t> drawn;
  auto record = [&](int32_t id) { return [&drawn, id](cDrawQueryEntry*) { drawn.push_back(id); }; };
  list.AddMesh(PointMesh({0, 0, 0}), record(0));
  list.AddMesh(PointMesh({0, 0, 0}), record(1));
  list.Render(false);
  EXPECT_EQ(drawn, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(list.GetQueued().size(), 2u);
  list.AddMesh(PointMesh({0, 0, 0}), record(2));
  EXPECT_EQ(list.GetQueued().size(), 3u);
  EXPECT_EQ(list.GetPoolSize(), 3u);
  drawn.clear();
  list.Render(true);
  EXPECT_EQ(drawn, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_TRUE(list.GetQueued().empty());

  // The pool is reused: a smaller pass allocates nothing.
  list.AddMesh(PointMesh({0, 0, 0}), nullptr);
  EXPECT_EQ(list.GetPoolSize(), 3u);
  list.Clear();
}

TEST_F(SceneKernel, CullingKeepsSpheresInsideOrStraddlingTheView) {
  // Identity view and projection: the view is the box -1..1 in x and y and
  // -1..1 in z.
  cDrawQueryList list(Objects());
  list.m_culling = true;
  list.m_sortType = -1;  // queue order
  struct Case {
    const char* name;
    VECTOR3 minimum, maximum;
    bool drawn;
  };
  const Case cases[] = {
      {"inside", {-0.1f, -0.1f, 0.4f}, {0.1f, 0.1f, 0.6f}, true},
      {"straddling the right plane", {0.9f, -0.1f, 0.4f}, {1.1f, 0.1f, 0.6f}, true},
      {"wholly outside", {1.9f, -0.1f, 0.4f}, {2.1f, 0.1f, 0.6f}, false},
      {"a point inside", {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, true},
      {"a point exactly on the right plane", {1.0f, 0.0f, 0.5f}, {1.0f, 0.0f, 0.5f}, false},
      {"a point exactly on the top plane", {0.0f, 1.0f, 0.5f}, {0.0f, 1.0f, 0.5f}, false},
      {"a point outside below", {0.0f, -1.5f, 0.5f}, {0.0f, -1.5f, 0.5f}, false},
  };
  std::vector<std::string> drawn;
  for (const Case& c : cases) {
    list.AddMesh(Mesh(c.minimum, c.maximum), [&drawn, &c](cDrawQueryEntry*) { drawn.push_back(c.name); });
  }
  list.Render(true);
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    if (c.drawn) expected.push_back(c.name);
  }
  EXPECT_EQ(drawn, expected);
}

TEST_F(SceneKernel, AnObjectEntryHandsEachMeshACopyToAdjust) {
  cDrawQueryList list(Objects());
  cObjectEntry object;
  cMesh* first = new cMesh(&object, 0);
  cMesh* second = new cMesh(&object, 1);
  first->Next = second;
  object.SetFirstMesh(first);
  sMeshRenderState::Write(first->RenderState->Opacity, 10);
  MATRIX4 placement;
  MatrixTranslation(&placement, 0, 0, 7);
  object.SetMatrix(placement);
  const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 0, 1};
  Camera()->SetMatrix(cManCamera::MATRIX_WORLD, world);

  std::vector<cMesh*> adjusted;
  std::vector<float> worldX, worldZ;
  std::vector<cShader*> overrides;
  cShader override;
  kernel->m_manShader->SetOverride(&override);
  list.AddObject(&object, [&](cDrawQueryEntry* entry) {
    adjusted.push_back(entry->mesh);
    overrides.push_back(kernel->m_manShader->GetOverride());
    worldX.push_back(Camera()->World().m[12]);
    worldZ.push_back(Camera()->World().m[14]);
    if (entry->mesh != nullptr) sMeshRenderState::Write(entry->state->Opacity, 99);
  });
  list.AddObject(nullptr, nullptr);
  kernel->m_manShader->SetOverride(nullptr);
  ASSERT_EQ(list.GetQueued().size(), 1u);
  EXPECT_EQ(list.GetQueued()[0]->object, &object);
  EXPECT_EQ(list.GetQueued()[0]->shader, &override);
  list.Render(true);
  EXPECT_EQ(overrides, (std::vector<cShader*>{nullptr, &override, &override}))
      << "the queued override is back while the meshes draw";
  EXPECT_EQ(kernel->m_manShader->GetOverride(), nullptr);
  EXPECT_EQ(adjusted, (std::vector<cMesh*>{nullptr, first, second})) << "the entry, then each mesh";
  EXPECT_EQ(worldX, (std::vector<float>{3, 3, 3}));
  EXPECT_EQ(worldZ, (std::vector<float>{0, 7, 7})) << "meshes draw under queued world x object matrix";
  EXPECT_EQ(sMeshRenderState::Read(first->RenderState->Opacity), 10) << "the mesh's own block is untouched";
  EXPECT_EQ(Camera()->World().m[14], 0.0f) << "the world matrix is restored";
}

TEST_F(SceneKernel, SortingIsTimedAndTheListLeavesTheCaptureWhenDeleted) {
  {
    cDrawQueryList list(Objects());
    Objects()->SetDrawQueryList(&list);
    list.AddMesh(PointMesh({0, 0, 0}), nullptr);
    list.Render(true);
    EXPECT_EQ(kernel->m_clock->GetTimer("query_sort")->GetStarts(), 1);
    EXPECT_EQ(kernel->m_clock->GetTimer("query_render")->GetStarts(), 1);
    Objects()->SetDrawQueryList(&list);
  }
  EXPECT_EQ(Objects()->GetDrawQueryList(), nullptr);
}

}  // namespace
}  // namespace zqv::effects_test
