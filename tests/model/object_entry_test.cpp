// The object entry without a GL context: filling it (model reads through a
// fake reader, buffer pairs, height grids, shared buffers), the name index
// and draw order, bounds and the whole-object operations.
#include "model/object_entry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gfx/draw_buffer.h"
#include "gfx/index_buffer.h"
#include "gfx/shader.h"
#include "gfx/vertex_buffer.h"
#include "model/bounding_box.h"
#include "model/mesh_bone.h"
#include "object_fixture.h"
#include "support/log_capture.h"

using namespace zqv;
using namespace model_test;

namespace {

std::vector<std::string> Names(const std::vector<cMesh*>& meshes) {
  std::vector<std::string> names;
  for (const cMesh* mesh : meshes) names.push_back(mesh->Name);
  return names;
}

std::vector<std::string> ListNames(const cObjectEntry& entry) {
  std::vector<std::string> names;
  for (const cMesh* mesh = entry.GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) names.push_back(mesh->Name);
  return names;
}

TEST(ObjectEntryOrder, ZOrderFirstThenOpaqueBeforeTransparentThenShader) {
  cShader low;
  cShader high;
  cShader* first = &low < &high ? &low : &high;
  cShader* second = first == &low ? &high : &low;
  {
    cObjectEntry entry;
    struct Case {
      const char* name;
      int32_t zOrder, alpha, blend;
      cShader* shader;
    };
    const Case cases[] = {
        {"z1-opaque", 1, 0, 0, first},    {"z0-alpha", 0, 1, 0, first},   {"z0-blend", 0, 0, 3, first},
        {"z0-opaque-b", 0, 0, 0, second}, {"z-1", -1, 2, 0, second},      {"z1-blend", 1, 0, 1, first},
        {"z0-opaque-a", 0, 0, 0, first},  {"z0-cancel", 0, 1, -1, first},  // alpha + blend = 0: opaque
    };
    std::vector<cMesh*> meshes;
    for (const Case& c : cases) {
      cMesh* mesh = NewQuadMesh(&entry, c.name, 0);
      sMeshRenderState::Write(mesh->RenderState->ZOrder, c.zOrder);
      sMeshRenderState::Write(mesh->RenderState->Alpha, c.alpha);
      sMeshRenderState::Write(mesh->RenderState->Blend, c.blend);
      mesh->SetShader(c.shader);
      meshes.push_back(mesh);
    }
    Chain(&entry, meshes);
    entry.RebuildMeshIndex();

    const std::vector<std::string> order = Names(entry.GetDrawOrder());
    ASSERT_EQ(order.size(), 8u);
    EXPECT_EQ(order[0], "z-1");
    // z 0: the opaque ones by shader address, then the transparent ones.
    EXPECT_EQ(order[3], "z0-opaque-b") << "the higher shader address last among the opaque ones";
    EXPECT_TRUE((order[1] == "z0-opaque-a" && order[2] == "z0-cancel") ||
                (order[1] == "z0-cancel" && order[2] == "z0-opaque-a"))
        << order[1] << " " << order[2];
    EXPECT_TRUE((order[4] == "z0-alpha" && order[5] == "z0-blend") ||
                (order[4] == "z0-blend" && order[5] == "z0-alpha"));
    EXPECT_EQ(order[6], "z1-opaque") << "opaque before transparent within z 1";
    EXPECT_EQ(order[7], "z1-blend");

    // The comparison itself.
    EXPECT_FALSE(cObjectEntry::CompareMeshes(entry.GetMesh("z1-opaque"), entry.GetMesh("z0-blend")));
    EXPECT_TRUE(cObjectEntry::CompareMeshes(entry.GetMesh("z0-blend"), entry.GetMesh("z1-opaque")));
    EXPECT_FALSE(cObjectEntry::CompareMeshes(entry.GetMesh("z0-alpha"), entry.GetMesh("z0-blend")));
    EXPECT_FALSE(cObjectEntry::CompareMeshes(entry.GetMesh("z0-alpha"), entry.GetMesh("z0-alpha")));
  }
}

TEST(ObjectEntryLookup, EqualNamesEmptyNamesAndWildcards) {
  cObjectEntry entry;
  cMesh* first = NewQuadMesh(&entry, "lamp", 0);
  cMesh* unnamed = NewQuadMesh(&entry, "", 1);
  cMesh* other = NewQuadMesh(&entry, "lamp_red", 2);
  cMesh* second = NewQuadMesh(&entry, "lamp", 3);
  Chain(&entry, {first, unnamed, other, second});
  entry.RebuildMeshIndex();

  EXPECT_EQ(entry.GetMesh("lamp"), second) << "the later of two equal names";
  EXPECT_EQ(entry.GetMesh(""), nullptr) << "an unnamed mesh is not indexed";
  EXPECT_EQ(entry.GetMesh("lamp_"), nullptr);
  EXPECT_EQ(entry.GetDrawOrder().size(), 4u) << "but it is drawn";

  EXPECT_EQ(entry.FindMesh("lamp", nullptr), first) << "the earlier first";
  EXPECT_EQ(entry.FindMesh("lamp", first), second);
  EXPECT_EQ(entry.FindMesh("lamp", second), nullptr);
  std::vector<cMesh*> matches;
  for (cMesh* mesh = entry.FindMesh("lamp*", nullptr); mesh != nullptr; mesh = entry.FindMesh("lamp*", mesh)) {
    matches.push_back(mesh);
  }
  EXPECT_EQ(matches, (std::vector<cMesh*>{first, other, second}));
  EXPECT_EQ(entry.FindMesh("lamp_re?", nullptr), other);
  EXPECT_EQ(entry.FindMesh("Lamp", nullptr), nullptr) << "case-sensitive";

  EXPECT_EQ(entry.ContainsMesh(other), other);
  cObjectEntry stranger;
  cMesh* outside = NewQuadMesh(&stranger, "lamp", 0);
  EXPECT_EQ(entry.ContainsMesh(outside), nullptr);
  delete outside;

  // The index describes the list as it was at the last rebuild.
  cMesh* late = NewQuadMesh(&entry, "late", 4);
  second->Next = late;
  EXPECT_EQ(entry.GetMesh("late"), nullptr);
  entry.RebuildMeshIndex();
  EXPECT_EQ(entry.GetMesh("late"), late);
}

TEST(ObjectEntryBuffers, SharedVertexBufferIsReleasedOnce) {
  const size_t before = LiveBufferCount();
  {
    auto entry = std::make_unique<cObjectEntry>();
    ASSERT_TRUE(entry->AddSharedVertexBuffer());
    cVertexBuffer* shared = entry->GetSharedBuffer(0);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->GetElementCount(), 0);
    ASSERT_TRUE(shared->Resize(8));
    std::vector<cMesh*> meshes;
    for (unsigned int m = 0; m < 2; ++m) {
      auto* indices = new cIndexBuffer(GetKernel(), 6, 2);
      unsigned int* index = indices->LockElements(BUFFER_LOCK_WRITE);
      const unsigned int quad[6] = {0, 1, 2, 0, 2, 3};
      for (int i = 0; i < 6; ++i) index[i] = quad[i] + 4 * m;
      indices->Unlock();
      auto* mesh = new cMesh(entry.get(), static_cast<int32_t>(m));
      mesh->SetBuffers(new cDrawBuffer(GetKernel(), shared, indices));
      EXPECT_EQ(mesh->GetVertexBuffer(), shared);
      meshes.push_back(mesh);
    }
    Chain(entry.get(), meshes);
    entry->RebuildMeshIndex();
    EXPECT_EQ(LiveBufferCount(), before + 3);
  }
  EXPECT_EQ(LiveBufferCount(), before) << "the shared buffer and both index buffers are gone, once each";
}

TEST(ObjectEntryBuffers, TenSharedSlotsThenLoadsFail) {
  FakeModelReader reader;
  reader.folders["model/"] = {0, {"part"}, false};
  ReaderScope scope(&reader);
  LogCapture log(LOG_ERROR);
  cObjectEntry entry;
  EXPECT_EQ(entry.GetSharedBufferIndex(), -1);
  for (int attempt = 0; attempt < 10; ++attempt) {
    EXPECT_EQ(entry.LoadFile("model/", "flipper", 0), 0);
    entry.DiscardContent();
    EXPECT_EQ(entry.GetSharedBufferIndex(), attempt) << "each attempt takes a slot";
  }
  EXPECT_FALSE(entry.AddSharedVertexBuffer());
  EXPECT_EQ(entry.LoadFile("model/", "flipper", 0), 0);
  EXPECT_EQ(entry.GetSharedBufferIndex(), 9);
  EXPECT_EQ(reader.calls.size(), 10u) << "the eleventh attempt reads nothing";
  EXPECT_EQ(entry.GetSharedBuffer(10), nullptr);
  EXPECT_EQ(entry.GetSharedBuffer(-1), nullptr);
  EXPECT_NE(log.Take().find("No shared buffer left for [model/flipper]"), std::string::npos);
}

TEST(ObjectEntryLoad, StepsAfterTheRead) {
  FakeModelReader reader;
  reader.folders["model/"] = {1, {"left", "right"}, false};
  reader.folders["animated/"] = {1, {"arm"}, true};
  ReaderScope scope(&reader);

  cObjectEntry plain;
  EXPECT_EQ(plain.LoadFile("model/", "flipper", 0), 1);
  EXPECT_EQ(reader.Calls(), (std::vector<std::string>{"model/flipper"}));
  EXPECT_EQ(reader.kinds, (std::vector<int32_t>{0}));
  EXPECT_EQ(plain.GetSharedBufferIndex(), 0);
  EXPECT_NE(plain.GetMesh("right"), nullptr) << "the index is rebuilt";
  cMesh* left = plain.GetMesh("left");
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(Vertices(*left).size(), 4u) << "welded: no skeleton";
  for (const GFXVertexBuffer& v : Vertices(*left)) {
    ExpectVectorNear({v.tx, v.ty, v.tz}, {1, 0, 0}, 1e-6f, "tangent along u, kept through the welding");
  }
  ExpectVectorNear(plain.GetBoundsMin(), {0, 0, 0}, 0, "bounds minimum over both meshes");
  ExpectVectorNear(plain.GetBoundsMax(), {2, 1, 0}, 0, "bounds maximum");

  cObjectEntry animated;
  EXPECT_EQ(animated.LoadFile("animated/", "robot", 0), 1);
  EXPECT_NE(animated.GetMeshBone(), nullptr);
  EXPECT_EQ(Vertices(*animated.GetMesh("arm")).size(), 6u) << "a skinned model keeps its vertices";

  cObjectEntry skipped;
  EXPECT_EQ(skipped.LoadFile("model/", "flipper", 1), 0) << "the read is skipped";
  EXPECT_EQ(reader.Calls().size(), 2u);
  EXPECT_EQ(skipped.GetSharedBufferIndex(), 0) << "the slot is taken all the same";

  SetModelReader(nullptr);
  cObjectEntry unread;
  EXPECT_EQ(unread.LoadFile("model/", "flipper", 0), 0) << "no reader, nothing read";
}

TEST(ObjectEntryLoad, WeldingAMeshOnTheSharedBufferLeavesTheBufferToTheEntry) {
  // A reader appending every mesh's vertices to the shared buffer.
  struct SharingReader : iModelReader {
    int32_t Load(cObjectEntry* entry, const std::string&, const std::string&, int32_t) override {
      cVertexBuffer* shared = entry->GetSharedBuffer(entry->GetSharedBufferIndex());
      shared->Resize(12);
      GFXVertexBuffer* v = shared->LockElements(BUFFER_LOCK_WRITE);
      for (int m = 0; m < 2; ++m) {
        const float x = static_cast<float>(m * 2);
        const GFXVertexBuffer quad[6] = {Vertex(x, 0, 0), Vertex(x + 1, 0, 0), Vertex(x + 1, 1, 0),
                                         Vertex(x, 0, 0), Vertex(x + 1, 1, 0), Vertex(x, 1, 0)};
        for (int i = 0; i < 6; ++i) v[m * 6 + i] = quad[i];
      }
      shared->Unlock();
      std::vector<cMesh*> meshes;
      for (unsigned int m = 0; m < 2; ++m) {
        auto* indices = new cIndexBuffer(GetKernel(), 6, 2);
        unsigned int* index = indices->LockElements(BUFFER_LOCK_WRITE);
        for (unsigned int i = 0; i < 6; ++i) index[i] = m * 6 + i;
        indices->Unlock();
        auto* mesh = new cMesh(entry, static_cast<int32_t>(m));
        mesh->Name = m == 0 ? "a" : "b";
        mesh->SetBuffers(new cDrawBuffer(GetKernel(), shared, indices));
        meshes.push_back(mesh);
      }
      Chain(entry, meshes);
      return 1;
    }
  } reader;
  ReaderScope scope(&reader);
  const size_t before = LiveBufferCount();
  {
    cObjectEntry entry;
    ASSERT_EQ(entry.LoadFile("model/", "pair", 0), 1);
    cVertexBuffer* shared = entry.GetSharedBuffer(0);
    for (const char* name : {"a", "b"}) {
      cMesh* mesh = entry.GetMesh(name);
      ASSERT_NE(mesh, nullptr);
      EXPECT_NE(mesh->GetVertexBuffer(), shared) << name << ": welded into a buffer of its own";
      EXPECT_EQ(Vertices(*mesh).size(), 4u) << name;
    }
    EXPECT_EQ(shared->GetElementCount(), 12) << "the shared buffer is still there";
  }
  EXPECT_EQ(LiveBufferCount(), before);
}

TEST(ObjectEntryFill, AddMeshAppendsAndPreparesTheMesh) {
  cObjectEntry entry;
  cMesh* first = entry.AddMesh("first", MakePair({Vertex(0, 0, 0, 0, 0, 1, 0, 0), Vertex(2, 0, 0, 0, 0, 1, 1, 0),
                                                  Vertex(2, 3, 0, 0, 0, 1, 1, 1)},
                                                 {0, 1, 2}));
  cMesh* second = entry.AddMesh("second", MakePair({Vertex(-1, 0, 0), Vertex(0, 0, 0), Vertex(0, 1, 0)}, {0, 1, 2}));
  EXPECT_EQ(ListNames(entry), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(entry.GetMesh("second"), second);
  EXPECT_EQ(first->GetParent(), &entry);
  EXPECT_EQ(sMeshRenderState::Read(first->RenderState->MeshIndex), 0);
  ExpectMatrixNear(first->LocalMatrix, Identity(), 0, "local");
  ExpectMatrixNear(first->BaseMatrix, Identity(), 0, "base");
  ExpectMatrixNear(first->BaseInverse, Identity(), 0, "base inverse");
  EXPECT_EQ(first->GetVertexBuffer(), first->GetBuffers()->GetVertexBuffer()) << "the pair's buffers are the mesh's";
  EXPECT_EQ(first->IndexCount, 3);
  ExpectVectorNear(first->LocalBounds.Max, {2, 3, 0}, 0, "local box");
  const std::vector<GFXVertexBuffer> v = Vertices(*first);
  ExpectVectorNear({v[0].tx, v[0].ty, v[0].tz}, {1, 0, 0}, 1e-6f, "tangent along u");
}

TEST(ObjectEntryFill, TerrainGridFromReversedRows) {
  cObjectEntry entry;
  // 3 x 2 samples; the function records what it was given.
  const float heights[6] = {10, 11, 12, 20, 21, 22};
  struct Call {
    int index;
    VECTOR3 point;
  };
  std::vector<Call> calls;
  GFXVertexBuffer* base = nullptr;
  cMesh* grid =
      entry.AddTerrainGrid(heights, 3.7f, 2.2f, VECTOR3{1, 2, 3},
                           [&](GFXVertexBuffer* vertex, float w, float h, const VECTOR3& p, const VECTOR3& s) {
                             EXPECT_EQ(w, 3.7f);
                             EXPECT_EQ(h, 2.2f);
                             EXPECT_EQ(s.y, 2.0f);
                             if (base == nullptr) base = vertex;
                             calls.push_back({static_cast<int>(vertex - base), p});
                             vertex->x = p.x * s.x;
                             vertex->y = p.y;
                             vertex->z = p.z * s.z;
                           });
  ASSERT_EQ(calls.size(), 6u);
  // x outer, z inner; vertex x + z * W; height from row H - 1 - z.
  const int expectedIndex[6] = {0, 3, 1, 4, 2, 5};
  const float expectedHeight[6] = {20, 10, 21, 11, 22, 12};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(calls[i].index, expectedIndex[i]) << i;
    EXPECT_EQ(calls[i].point.y, expectedHeight[i]) << i;
  }
  EXPECT_EQ(Indices(*grid), (std::vector<unsigned int>{4, 1, 0, 0, 3, 4, 5, 2, 1, 1, 4, 5}));
  EXPECT_EQ(grid->Name, StringFormat("Terrain[%p]", static_cast<void*>(grid)));
  EXPECT_EQ(entry.GetMesh(grid->Name), grid);
  ExpectVectorNear(grid->LocalBounds.Max, {2, 22, 3}, 0, "local box of the filled grid");

  const float row[3] = {1, 2, 3};
  for (float depth : {1.0f, 0.0f}) {
    cMesh* flat = entry.AddTerrainGrid(row, 3, depth, VECTOR3{1, 1, 1}, nullptr);
    EXPECT_EQ(flat->IndexCount, 0) << "no triangles, depth " << depth;
  }
  EXPECT_EQ(entry.GetDrawOrder().size(), 3u);
}

TEST(ObjectEntryBounds, UnionOfWorldBoxesAndEntryBounds) {
  cObjectEntry empty;
  sBoundingBox box;
  box.Set({0, 0, 0}, {1, 1, 1});
  empty.GetBoundingBox(&box);
  EXPECT_GT(box.Min.x, box.Max.x) << "no meshes: the reset box";

  cObjectEntry entry;
  entry.SetMatrix(Translation(10, 0, 0));
  cMesh* a = entry.AddMesh("a", MakePair({Vertex(0, 0, 0), Vertex(1, 1, 1), Vertex(1, 0, 0)}, {0, 1, 2}));
  cMesh* b = entry.AddMesh("b", MakePair({Vertex(-2, 0, 0), Vertex(0, 3, 0), Vertex(0, 0, 0)}, {0, 1, 2}));
  b->SetLocalMatrix(Translation(0, 0, 5));
  a->SetMatrix(Translation(0, -1, 0));
  entry.GetBoundingBox(&box);
  ExpectVectorNear(box.Min, {8, -1, 0}, 0, "world minimum");
  ExpectVectorNear(box.Max, {11, 3, 5}, 0, "world maximum");
  EXPECT_TRUE(box.Recompute);

  entry.UpdateBounds();
  ExpectVectorNear(entry.GetBoundsMin(), {-2, 0, 0}, 0, "local minimum through the local matrices");
  ExpectVectorNear(entry.GetBoundsMax(), {1, 3, 5}, 0, "local maximum");
}

TEST(ObjectEntryOperations, WholeObjectOperationsReachEveryMesh) {
  cObjectEntry entry;
  cMesh* a = entry.AddMesh("a", MakePair({Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 1, 0)}, {0, 1, 2}));
  cMesh* b = entry.AddMesh("b", MakePair({Vertex(0, 0, 0), Vertex(0, 1, 0), Vertex(1, 0, 0)}, {0, 1, 2}));
  entry.Scale(2);
  ExpectVectorNear(a->LocalBounds.Max, {2, 2, 0}, 0, "a scaled");
  ExpectVectorNear(b->LocalBounds.Max, {2, 2, 0}, 0, "b scaled");

  entry.ComputeNormals(0);
  EXPECT_EQ(Vertices(*a)[0].nz, 1.0f);
  EXPECT_EQ(Vertices(*b)[0].nz, -1.0f) << "the other winding";

  entry.SetMatrix(Translation(1, 2, 3));
  entry.RecreatePhysics(nullptr);
  MATRIX4 placed;
  entry.GetMatrix(&placed);
  ExpectMatrixNear(placed, Identity(), 0, "the physics carries the placement");
  entry.SyncWithPhysics();
  entry.ReleasePhysics();
}

TEST(ObjectEntryOperations, DiscardContentEmptiesTheEntry) {
  FakeModelReader reader;
  reader.folders["broken/"] = {0, {"half"}, true};
  ReaderScope scope(&reader);
  const size_t before = LiveBufferCount();
  cObjectEntry entry;
  EXPECT_EQ(entry.LoadFile("broken/", "robot", 0), 0);
  EXPECT_NE(entry.GetMesh("half"), nullptr) << "the steps after a failed read still ran";
  EXPECT_NE(entry.GetMeshBone(), nullptr);
  entry.DiscardContent();
  EXPECT_EQ(entry.GetFirstMesh(), nullptr);
  EXPECT_EQ(entry.GetMesh("half"), nullptr);
  EXPECT_TRUE(entry.GetDrawOrder().empty());
  EXPECT_EQ(entry.GetMeshBone(), nullptr);
  EXPECT_EQ(entry.GetSharedBufferIndex(), 0) << "the slot stays taken";
  EXPECT_EQ(entry.GetSharedBuffer(0), nullptr);
  EXPECT_EQ(LiveBufferCount(), before);
}

}  // namespace
