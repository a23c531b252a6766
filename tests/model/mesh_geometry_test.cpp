#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "mesh_fixture.h"
#include "support/log_capture.h"

using namespace zqv;
using namespace model_test;

namespace {

VECTOR3 PositionOf(const GFXVertexBuffer& v) { return {v.x, v.y, v.z}; }
VECTOR3 NormalOf(const GFXVertexBuffer& v) { return {v.nx, v.ny, v.nz}; }
VECTOR3 TangentOf(const GFXVertexBuffer& v) { return {v.tx, v.ty, v.tz}; }

// The buffers a mesh caches agree with its draw buffer and their counts.
void ExpectConsistent(cMesh& mesh) {
  ASSERT_NE(mesh.GetBuffers(), nullptr);
  EXPECT_EQ(mesh.GetBuffers()->GetVertexBuffer(), mesh.GetVertexBuffer());
  EXPECT_EQ(mesh.GetBuffers()->GetIndexBuffer(), mesh.GetIndexBuffer());
  EXPECT_EQ(mesh.FirstVertex, 0);
  EXPECT_EQ(mesh.VertexCount, mesh.GetVertexBuffer()->GetActiveCount());
  EXPECT_EQ(mesh.IndexCount, mesh.GetIndexBuffer()->GetActiveCount());
}

// A cube of side 2 around the origin whose six faces have their own four
// vertices, faces in the order -x, +x, -y, +y, -z, +z, wound outwards.
std::unique_ptr<cMesh> SeparateFaceCube() {
  std::vector<GFXVertexBuffer> vertices;
  std::vector<unsigned int> indices;
  for (int axis = 0; axis < 3; ++axis) {
    for (float sign : {-1.0f, 1.0f}) {
      const int u = (axis + 1) % 3, w = (axis + 2) % 3;
      const unsigned int base = static_cast<unsigned int>(vertices.size());
      const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (const auto& c : corners) {
        float p[3];
        p[axis] = sign;
        p[u] = c[0];
        p[w] = c[1];
        vertices.push_back(Vertex(p[0], p[1], p[2], 0, 0, 0));
      }
      // (u x w) is +axis: keep the order on the positive side, flip it on
      // the negative one.
      if (sign > 0) {
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
      } else {
        indices.insert(indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
      }
    }
  }
  return MakeMesh(vertices, indices);
}

TEST(MeshGeometry, SharedNormalsGiveCornersOneOutwardDiagonalWeightedByLaterFaces) {
  auto cube = SeparateFaceCube();
  cube->ComputeNormals(1);
  const std::vector<GFXVertexBuffer> v = Vertices(*cube);
  ASSERT_EQ(v.size(), 24u);
  for (const GFXVertexBuffer& a : v) {
    const VECTOR3 n = NormalOf(a);
    EXPECT_NEAR(n.Length(), 1.0f, 1e-5f);
    // Outward along every axis, the z faces (met last) weighing most.
    EXPECT_GT(n.x * a.x, 0.0f);
    EXPECT_GT(n.y * a.y, 0.0f);
    EXPECT_GT(n.z * a.z, 0.0f);
    EXPECT_GT(std::fabs(n.z), std::fabs(n.y));
    EXPECT_GE(std::fabs(n.y), std::fabs(n.x));
    for (const GFXVertexBuffer& b : v) {
      if (a.x == b.x && a.y == b.y && a.z == b.z) ExpectVectorNear(NormalOf(b), n, 0, "same corner");
    }
  }
}

TEST(MeshGeometry, FlatNormalsKeepOneNormalPerFace) {
  auto cube = SeparateFaceCube();
  cube->ComputeNormals(0);
  const std::vector<GFXVertexBuffer> v = Vertices(*cube);
  for (size_t i = 0; i < v.size(); ++i) {
    const size_t face = i / 4;
    VECTOR3 expected{0, 0, 0};
    (&expected.x)[face / 2] = face % 2 == 0 ? -1.0f : 1.0f;
    ExpectVectorNear(NormalOf(v[i]), expected, 1e-6f, ("vertex " + std::to_string(i)).c_str());
  }
}

TEST(MeshGeometry, ZeroAreaTriangleChangesNoNormal) {
  const std::vector<GFXVertexBuffer> quad = {Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(1, 1, 0.5f), Vertex(0, 1, 0)};
  for (int32_t shared : {0, 1}) {
    SCOPED_TRACE("shared " + std::to_string(shared));
    auto plain = MakeMesh(quad, {0, 1, 2, 0, 2, 3});
    auto degenerate = MakeMesh(quad, {0, 1, 2, 1, 1, 3, 0, 2, 3, 0, 0, 0});
    plain->ComputeNormals(shared);
    degenerate->ComputeNormals(shared);
    const auto a = Vertices(*plain), b = Vertices(*degenerate);
    for (size_t i = 0; i < a.size(); ++i) ExpectVectorNear(NormalOf(b[i]), NormalOf(a[i]), 0, "normal");
  }
}

TEST(MeshGeometry, Tangents) {
  struct Case {
    const char* name;
    float uv[3][2];
    VECTOR3 expected;
  };
  // Positions (0,0,0), (1,0,0), (0,1,0), normals +z.
  const Case cases[] = {
      {"u along x", {{0, 0}, {1, 0}, {0, 1}}, {1, 0, 0}},
      {"u along -y", {{0, 0}, {0, 1}, {-1, 0}}, {0, -1, 0}},
      // det 0 but dv non-zero: r = 1 gives e1 dv2 - e2 dv1 = (2, -1, 0).
      {"collinear texture coordinates", {{0, 0}, {1, 1}, {2, 2}}, {2 / std::sqrt(5.0f), -1 / std::sqrt(5.0f), 0}},
      {"equal texture coordinates", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto mesh =
        MakeMesh({Vertex(0, 0, 0, 0, 0, 1, c.uv[0][0], c.uv[0][1]), Vertex(1, 0, 0, 0, 0, 1, c.uv[1][0], c.uv[1][1]),
                  Vertex(0, 1, 0, 0, 0, 1, c.uv[2][0], c.uv[2][1])},
                 {0, 1, 2});
    mesh->ComputeTangents();
    for (const GFXVertexBuffer& v : Vertices(*mesh)) ExpectVectorNear(TangentOf(v), c.expected, 1e-6f, "tangent");
  }
}

TEST(MeshGeometry, ScaleAndTransformVertices) {
  auto mesh = MakeMesh({Vertex(1, 2, 3, 0, 1, 0), Vertex(-1, 0, 1, 0, 1, 0)}, {0, 1, 1});
  mesh->SetLocalMatrix(Translation(4, 5, 6));
  mesh->ScaleVertices(2);
  auto v = Vertices(*mesh);
  ExpectVectorNear(PositionOf(v[0]), {2, 4, 6}, 0, "scaled");
  ExpectVectorNear(NormalOf(v[0]), {0, 1, 0}, 0, "normal untouched");
  ExpectMatrixNear(mesh->LocalMatrix, Translation(8, 10, 12), 0, "local translation scaled");
  ExpectVectorNear(mesh->LocalBounds.Min, {-2, 0, 2}, 0, "box recomputed");

  mesh->TransformVertices(RotationZ(static_cast<float>(M_PI / 2)) * Translation(0, 0, 1));
  v = Vertices(*mesh);
  ExpectVectorNear(PositionOf(v[0]), {-4, 2, 7}, 1e-5f, "transformed");
  ExpectVectorNear(mesh->LocalBounds.Max, {0, 2, 7}, 1e-5f, "box recomputed");

  auto empty = MakeMesh({}, {});
  sBoundingBox box;
  box.Set({1, 1, 1}, {2, 2, 2});
  empty->SetLocalBoundingBox(box);
  empty->TransformVertices(Translation(5, 5, 5));
  empty->ScaleVertices(3);
  ExpectVectorNear(empty->LocalBounds.Min, {1, 1, 1}, 0, "an empty buffer keeps the box");
}

TEST(MeshGeometry, UnweldGivesEveryIndexItsOwnVertex) {
  std::vector<GFXVertexBuffer> grid;
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) {
      GFXVertexBuffer v = Vertex(static_cast<float>(x), static_cast<float>(y), 0, 0, 0, 1, x * 0.5f, y * 0.5f);
      v.tx = 1;  // dropped by the unweld
      grid.push_back(v);
    }
  }
  std::vector<unsigned int> indices;
  for (unsigned int y = 0; y < 2; ++y) {
    for (unsigned int x = 0; x < 2; ++x) {
      const unsigned int a = y * 3 + x;
      indices.insert(indices.end(), {a, a + 1, a + 4, a, a + 4, a + 3});
    }
  }
  auto mesh = MakeMesh(grid, indices);
  cDrawBuffer* drawBuffer = mesh->GetBuffers();
  mesh->Unweld();
  ExpectConsistent(*mesh);
  EXPECT_EQ(mesh->GetBuffers(), drawBuffer) << "the same draw buffer over new buffers";
  EXPECT_EQ(mesh->VertexCount, 24);
  EXPECT_EQ(mesh->IndexCount, 24);
  const auto v = Vertices(*mesh);
  const auto i = Indices(*mesh);
  for (unsigned int k = 0; k < 24; ++k) {
    EXPECT_EQ(i[k], k);
    const GFXVertexBuffer& from = grid[indices[k]];
    ExpectVectorNear(PositionOf(v[k]), PositionOf(from), 0, "position");
    EXPECT_EQ(v[k].u, from.u);
    EXPECT_EQ(v[k].v, from.v);
    ExpectVectorNear(TangentOf(v[k]), {0, 0, 0}, 0, "tangent");
  }
}

TEST(MeshGeometry, OptimizeWeldsAQuadIntoFourVertices) {
  const std::vector<GFXVertexBuffer> corners = {Vertex(0, 0, 0, 0, 0, 1, 0, 0), Vertex(1, 0, 0, 0, 0, 1, 1, 0),
                                                Vertex(1, 1, 0, 0, 0, 1, 1, 1), Vertex(0, 1, 0, 0, 0, 1, 0, 1)};
  auto mesh = MakeMesh({corners[0], corners[1], corners[2], corners[0], corners[2], corners[3]}, {0, 1, 2, 3, 4, 5});
  mesh->Optimize(0.001f);
  ExpectConsistent(*mesh);
  EXPECT_EQ(mesh->VertexCount, 4);
  EXPECT_EQ(mesh->IndexCount, 6);
}

TEST(MeshGeometry, OptimizeWeldsNormalsWithinFiveDegrees) {
  const struct {
    float degrees;
    int32_t vertices;
  } cases[] = {{0, 4}, {4, 4}, {10, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.degrees) + " degrees");
    const float a = c.degrees * static_cast<float>(M_PI) / 180.0f;
    // Two triangles sharing an edge; the second copy of one shared corner has
    // its normal turned by the angle, the other is equal.
    const GFXVertexBuffer p0 = Vertex(0, 0, 0), p1 = Vertex(1, 0, 0), p2 = Vertex(1, 1, 0), p3 = Vertex(0, 1, 0);
    GFXVertexBuffer turned = p0;
    turned.ny = std::sin(a);
    turned.nz = std::cos(a);
    auto mesh = MakeMesh({p0, p1, p2, turned, p2, p3}, {0, 1, 2, 3, 4, 5});
    mesh->Optimize(0.001f);
    EXPECT_EQ(mesh->VertexCount, c.vertices);
  }
}

TEST(MeshGeometry, OptimizeSearchesOnlyTheHundredNewestVertices) {
  for (int between : {98, 99, 100}) {
    SCOPED_TRACE(std::to_string(between) + " vertices between");
    // The first vertex, `between` distinct ones, then an equal copy of the
    // first, padded to whole triangles with distinct ones.
    std::vector<GFXVertexBuffer> vertices = {Vertex(0, 0, 0)};
    for (int k = 1; k <= between; ++k) vertices.push_back(Vertex(static_cast<float>(k), 0, 0));
    vertices.push_back(Vertex(0, 0, 0));
    while (vertices.size() % 3 != 0) vertices.push_back(Vertex(static_cast<float>(vertices.size()), 1, 0));
    std::vector<unsigned int> indices(vertices.size());
    for (size_t k = 0; k < indices.size(); ++k) indices[k] = static_cast<unsigned int>(k);
    auto mesh = MakeMesh(vertices, indices);
    mesh->Optimize(0.001f);
    const int32_t distinct = static_cast<int32_t>(vertices.size()) - 1;
    EXPECT_EQ(mesh->VertexCount, between < 100 ? distinct : distinct + 1);
  }
}

TEST(MeshGeometry, OptimizeAboveTheResizeLimitKeepsExactCounts) {
  // 70000 distinct vertices in a row; every triangle repeats a vertex, so a
  // third of them are never emitted.
  std::vector<GFXVertexBuffer> vertices;
  std::vector<unsigned int> indices;
  for (unsigned int t = 0; t < 34000; ++t) {
    const unsigned int base = static_cast<unsigned int>(vertices.size());
    vertices.push_back(Vertex(static_cast<float>(t), 0, 0));
    vertices.push_back(Vertex(static_cast<float>(t), 1, 0));
    vertices.push_back(Vertex(static_cast<float>(t), 2, 0));
    indices.insert(indices.end(), {base, base + 1, base + 1});
  }
  auto mesh = MakeMesh(vertices, indices);
  mesh->Optimize(0.001f);
  ExpectConsistent(*mesh);
  EXPECT_EQ(mesh->VertexCount, 68000);
  EXPECT_EQ(mesh->GetVertexBuffer()->GetElementCount(), 68000);
}

TEST(MeshGeometry, IndicesPastTheVerticesAreRefused) {
  LogCapture log(LOG_ERROR);
  auto mesh = MakeMesh({Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 1, 0)}, {0, 1, 7});
  cVertexBuffer* vertices = mesh->GetVertexBuffer();
  mesh->Unweld();
  mesh->Optimize(0.001f);
  mesh->ComputeNormals(1);
  mesh->ComputeTangents();
  EXPECT_EQ(mesh->GetVertexBuffer(), vertices);
  EXPECT_EQ(Indices(*mesh), (std::vector<unsigned int>{0, 1, 7}));
  EXPECT_NE(log.Take().find("Index out of range at 2"), std::string::npos);
}

// Another holder keeps one buffer locked while each operation runs: the
// mesh keeps its geometry (Optimize may still reorder its triangles) and no
// lock of the operation stays held.
TEST(MeshGeometry, RefusedLocksChangeNothing) {
  struct Operation {
    const char* name;
    std::function<void(cMesh&)> run;
    bool mayReorder;
    int32_t refusedBy;  // the holders (bits below) whose lock the operation cannot work past
  };
  enum : int32_t { kVertexRead = 1, kVertexWrite = 2, kIndexRead = 4, kIndexWrite = 8, kAny = 15 };
  // A shared read lock refuses only operations that write that buffer, or
  // that delete it afterwards.
  const Operation operations[] = {
      {"ScaleVertices", [](cMesh& m) { m.ScaleVertices(2); }, false, kVertexRead | kVertexWrite},
      {"TransformVertices", [](cMesh& m) { m.TransformVertices(Translation(1, 0, 0)); }, false,
       kVertexRead | kVertexWrite},
      {"ComputeNormals shared", [](cMesh& m) { m.ComputeNormals(1); }, false, kVertexRead | kVertexWrite | kIndexWrite},
      {"ComputeNormals flat", [](cMesh& m) { m.ComputeNormals(0); }, false, kVertexRead | kVertexWrite | kIndexWrite},
      {"ComputeTangents", [](cMesh& m) { m.ComputeTangents(); }, false, kVertexRead | kVertexWrite | kIndexWrite},
      {"Unweld", [](cMesh& m) { m.Unweld(); }, false, kAny},
      {"Optimize", [](cMesh& m) { m.Optimize(0.001f); }, true, kAny},
      {"SortTriangles", [](cMesh& m) { m.SortTriangles(0, -1, 1); }, false, kVertexWrite | kIndexRead | kIndexWrite},
      {"ComputeBoundingBox", [](cMesh& m) { m.ComputeBoundingBox(); }, false, kVertexWrite | kIndexWrite},
  };
  const struct {
    const char* name;
    bool vertexBuffer;
    int32_t mode;
    int32_t bit;
  } holders[] = {{"vertex buffer read", true, BUFFER_LOCK_READ, kVertexRead},
                 {"vertex buffer write", true, BUFFER_LOCK_WRITE, kVertexWrite},
                 {"index buffer read", false, BUFFER_LOCK_READ, kIndexRead},
                 {"index buffer write", false, BUFFER_LOCK_READWRITE, kIndexWrite}};
  // Two triangles, welded, with normals the operations would change.
  const std::vector<GFXVertexBuffer> vertices = {Vertex(0, 0, 0, 1, 0, 0, 0, 0), Vertex(0, 0, 2, 1, 0, 0, 1, 0),
                                                 Vertex(1, 1, 1, 1, 0, 0, 1, 1), Vertex(0, 1, 0, 1, 0, 0, 0, 1)};
  const std::vector<unsigned int> indices = {0, 1, 2, 0, 2, 3};
  for (const auto& holder : holders) {
    for (const Operation& op : operations) {
      if ((op.refusedBy & holder.bit) == 0) continue;
      SCOPED_TRACE(std::string(op.name) + " with a " + holder.name + " lock held");
      auto mesh = MakeMesh(vertices, indices);
      mesh->ResetLocalBounds();
      cBaseBuffer* held = holder.vertexBuffer ? static_cast<cBaseBuffer*>(mesh->GetVertexBuffer())
                                              : static_cast<cBaseBuffer*>(mesh->GetIndexBuffer());
      ASSERT_NE(held->Lock(holder.mode), nullptr);
      cVertexBuffer* vb = mesh->GetVertexBuffer();
      cIndexBuffer* ib = mesh->GetIndexBuffer();
      op.run(*mesh);
      EXPECT_EQ(held->GetLockCount(), 1);
      EXPECT_EQ(held->GetLockMode(), holder.mode);
      cBaseBuffer* other = holder.vertexBuffer ? static_cast<cBaseBuffer*>(ib) : static_cast<cBaseBuffer*>(vb);
      EXPECT_EQ(other->GetLockCount(), 0);
      held->Unlock();

      EXPECT_EQ(mesh->GetVertexBuffer(), vb);
      EXPECT_EQ(mesh->GetIndexBuffer(), ib);
      ExpectConsistent(*mesh);
      const auto v = Vertices(*mesh);
      ASSERT_EQ(v.size(), vertices.size());
      for (size_t k = 0; k < v.size(); ++k) {
        EXPECT_EQ(std::memcmp(&v[k], &vertices[k], sizeof(GFXVertexBuffer)), 0) << "vertex " << k;
      }
      const auto i = Indices(*mesh);
      if (!op.mayReorder) {
        EXPECT_EQ(i, indices);
      } else {
        // The same triangles, each with its corners in the same turn.
        std::vector<std::vector<unsigned int>> before, after;
        for (size_t t = 0; t < 2; ++t) {
          before.push_back({indices[3 * t], indices[3 * t + 1], indices[3 * t + 2]});
          std::vector<unsigned int> tri = {i[3 * t], i[3 * t + 1], i[3 * t + 2]};
          std::rotate(tri.begin(), std::min_element(tri.begin(), tri.end()), tri.end());
          after.push_back(tri);
        }
        for (auto& tri : before) std::rotate(tri.begin(), std::min_element(tri.begin(), tri.end()), tri.end());
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, before);
      }
      ExpectVectorNear(mesh->LocalBounds.Max, {0, 0, 0}, 0, "box unchanged");
    }
  }
}

}  // namespace
