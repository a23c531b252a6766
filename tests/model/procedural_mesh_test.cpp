// The procedural builders: the quad and rectangle tables, point chunks, the
// sweep's frame and rings, the array builders and what they refuse.
#include "model/procedural_mesh.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "mesh_fixture.h"
#include "model/object_entry.h"
#include "model/object_manager.h"

using namespace zqv;
using namespace model_test;

namespace {

std::vector<cMesh*> Meshes(const cObjectEntry& entry) {
  std::vector<cMesh*> out;
  for (cMesh* mesh = entry.GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) out.push_back(mesh);
  return out;
}

struct ExpectedVertex {
  VECTOR3 position;
  VECTOR3 normal;
  float u, v;
};

// Every built vertex is opaque white with no second texture pair.
void ExpectVertices(cMesh& mesh, const std::vector<ExpectedVertex>& expected) {
  const std::vector<GFXVertexBuffer> vertices = Vertices(mesh);
  ASSERT_EQ(vertices.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("vertex " + std::to_string(i));
    const GFXVertexBuffer& v = vertices[i];
    ExpectVectorNear({v.x, v.y, v.z}, expected[i].position, 0, "position");
    ExpectVectorNear({v.nx, v.ny, v.nz}, expected[i].normal, 0, "normal");
    EXPECT_EQ(v.u, expected[i].u);
    EXPECT_EQ(v.v, expected[i].v);
    EXPECT_EQ(v.u2, 0.0f);
    EXPECT_EQ(v.v2, 0.0f);
    EXPECT_EQ(v.r + v.g + v.b + v.a, 4.0f) << "white";
  }
}

TEST(ProceduralMesh, QuadHasTwoSidesWithMirroredTexture) {
  std::unique_ptr<cObjectEntry> entry(CreateQuadObject("hidden"));
  ASSERT_NE(entry, nullptr);
  const std::vector<cMesh*> meshes = Meshes(*entry);
  ASSERT_EQ(meshes.size(), 1u);
  cMesh& mesh = *meshes[0];
  EXPECT_EQ(mesh.GetName(), "hidden");
  EXPECT_EQ(entry->GetMesh("hidden"), &mesh);
  ExpectVertices(mesh, {{{-1, 1, 0}, {0, 0, -1}, 0, 0},
                        {{1, 1, 0}, {0, 0, -1}, 1, 0},
                        {{1, -1, 0}, {0, 0, -1}, 1, 1},
                        {{-1, -1, 0}, {0, 0, -1}, 0, 1},
                        {{-1, 1, 0}, {0, 0, 1}, 1, 0},
                        {{1, 1, 0}, {0, 0, 1}, 0, 0},
                        {{1, -1, 0}, {0, 0, 1}, 0, 1},
                        {{-1, -1, 0}, {0, 0, 1}, 1, 1}});
  EXPECT_EQ(Indices(mesh), (std::vector<unsigned int>{0, 1, 3, 1, 2, 3, 7, 5, 4, 7, 6, 5}));

  // AddMesh's share: tangents along the first texture coordinate and the box.
  for (const GFXVertexBuffer& v : Vertices(mesh)) EXPECT_NEAR(std::fabs(v.tx), 1.0f, 1e-6f);
  VECTOR3 lo, hi;
  mesh.GetLocalMinMax(&lo, &hi);
  ExpectVectorNear(lo, {-1, -1, 0}, 0, "box minimum");
  ExpectVectorNear(hi, {1, 1, 0}, 0, "box maximum");
  EXPECT_EQ(mesh.GetVertexBuffer()->GetFlags() & cBaseBuffer::FLAG_GPU, 0) << "no GPU object until drawn";
}

TEST(ProceduralMesh, RectangleIsTheScaledFront) {
  std::unique_ptr<cObjectEntry> entry(CreateRectObject("rect", {2, 3, 5}));
  const std::vector<cMesh*> meshes = Meshes(*entry);
  ASSERT_EQ(meshes.size(), 1u);
  ExpectVertices(*meshes[0], {{{-2, 3, 0}, {0, 0, -1}, 0, 0},
                              {{2, 3, 0}, {0, 0, -1}, 1, 0},
                              {{2, -3, 0}, {0, 0, -1}, 1, 1},
                              {{-2, -3, 0}, {0, 0, -1}, 0, 1}});
  EXPECT_EQ(Indices(*meshes[0]), (std::vector<unsigned int>{0, 1, 3, 1, 2, 3}));
}

TEST(ProceduralMesh, PointsAreChunkedWithoutSplittingTriangles) {
  struct Case {
    size_t points;
    std::vector<int32_t> chunks;
  };
  for (const Case& c : {Case{180000, {90000, 90000, 0}}, Case{90003, {90000, 3}}, Case{0, {0}}}) {
    SCOPED_TRACE(std::to_string(c.points) + " points");
    std::vector<VECTOR3> points(c.points);
    for (size_t i = 0; i < points.size(); ++i) points[i] = {static_cast<float>(i), static_cast<float>(i % 7), 1};
    std::unique_ptr<cObjectEntry> entry(CreateObjectFromPoints("cloud", points));
    const std::vector<cMesh*> meshes = Meshes(*entry);
    ASSERT_EQ(meshes.size(), c.chunks.size());
    size_t first = 0;
    for (size_t m = 0; m < meshes.size(); ++m) {
      EXPECT_EQ(meshes[m]->GetName(), "cloud");
      EXPECT_EQ(meshes[m]->VertexCount, c.chunks[m]) << "mesh " << m;
      EXPECT_EQ(meshes[m]->IndexCount, c.chunks[m]) << "mesh " << m;
      if (c.chunks[m] == 0) continue;
      const std::vector<GFXVertexBuffer> v = Vertices(*meshes[m]);
      const std::vector<unsigned int> i = Indices(*meshes[m]);
      EXPECT_EQ(v.front().x, points[first].x) << "chunk " << m << " starts at point " << first;
      EXPECT_EQ(v.back().x, points[first + v.size() - 1].x);
      EXPECT_EQ(i.front(), 0u);
      EXPECT_EQ(i.back(), static_cast<unsigned int>(v.size() - 1));
      EXPECT_EQ(v.back().nx + v.back().ny + v.back().nz, 0.0f) << "points carry no normal";
      first += v.size();
    }
  }
}

TEST(ProceduralMesh, SweepAlongZPlacesTheProfileInTheXYPlane) {
  const std::vector<VECTOR3> profile = {{1, 0, 0}, {0, 2, 0}, {-1, 0, 0}};
  const std::vector<VECTOR3> path = {{5, 0, 0}, {5, 0, 1}, {5, 0, 3}};
  std::unique_ptr<cObjectEntry> entry(CreateSweepObject("tube", profile, path));
  ASSERT_NE(entry, nullptr);
  cMesh& mesh = *entry->GetFirstMesh();
  const std::vector<GFXVertexBuffer> v = Vertices(mesh);
  ASSERT_EQ(v.size(), 9u);
  for (size_t i = 0; i < path.size(); ++i) {
    for (size_t k = 0; k < profile.size(); ++k) {
      SCOPED_TRACE("ring " + std::to_string(i) + ", point " + std::to_string(k));
      const GFXVertexBuffer& out = v[i * 3 + k];
      ExpectVectorNear({out.x, out.y, out.z}, path[i].Add({-profile[k].x, profile[k].y, 0}), 1e-6f, "position");
      EXPECT_EQ(out.u, static_cast<float>(k) / 2.0f);
      EXPECT_EQ(out.nx + out.ny + out.nz, 0.0f) << "no normals";
    }
  }
  // v is half the path length so far: 0, 1 and 3 along the path.
  EXPECT_EQ(v[0].v, 0.0f);
  EXPECT_EQ(v[3].v, 0.5f);
  EXPECT_EQ(v[6].v, 1.5f);

  const std::vector<unsigned int> indices = Indices(mesh);
  ASSERT_EQ(indices.size(), 6u * 3u * 2u);
  EXPECT_EQ(std::vector<unsigned int>(indices.begin(), indices.begin() + 6),
            (std::vector<unsigned int>{0, 1, 3, 3, 1, 4}));
  EXPECT_EQ(std::vector<unsigned int>(indices.end() - 6, indices.end()), (std::vector<unsigned int>{5, 3, 8, 8, 3, 6}))
      << "the last profile point closes back to the first";
}

TEST(ProceduralMesh, SweepAlongYLeavesTheVanishingFrameUnnormalised) {
  const std::vector<VECTOR3> profile = {{1, 1, 0}, {-1, 2, 0}, {0, 0, 0.5f}};
  const std::vector<VECTOR3> path = {{0, 0, 0}, {0, 2, 0}};
  std::unique_ptr<cObjectEntry> entry(CreateSweepObject("pole", profile, path));
  ASSERT_NE(entry, nullptr);
  const std::vector<GFXVertexBuffer> v = Vertices(*entry->GetFirstMesh());
  ASSERT_EQ(v.size(), 6u);
  // Side and up vanish, so only the tangent component (0, 1, 0) moves a point.
  const VECTOR3 expected[6] = {{0, 0, 0}, {0, 0, 0}, {0, 0.5f, 0}, {0, 2, 0}, {0, 2, 0}, {0, 2.5f, 0}};
  for (size_t i = 0; i < 6; ++i) ExpectVectorNear({v[i].x, v[i].y, v[i].z}, expected[i], 0, "position");
  for (const GFXVertexBuffer& out : v) EXPECT_FALSE(std::isnan(out.x + out.y + out.z));
}

TEST(ProceduralMesh, SweepNeedsTwoPointsOnEachSide) {
  const std::vector<VECTOR3> two = {{0, 0, 0}, {0, 0, 1}};
  const std::vector<VECTOR3> one = {{0, 0, 0}};
  EXPECT_EQ(CreateSweepObject("x", one, two), nullptr) << "one profile point";
  EXPECT_EQ(CreateSweepObject("x", two, one), nullptr) << "one path point";
  EXPECT_EQ(CreateSweepObject("x", {}, {}), nullptr) << "nothing";
}

struct ArrayInput {
  std::vector<VECTOR3> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  std::vector<VECTOR3> normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
  std::vector<sMeshTexCoord> texCoords = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  std::vector<uint32_t> indices = {0, 2, 1, 1, 2, 3};
};

TEST(ProceduralMesh, ArraysBecomeOneMeshOfTheEntry) {
  const ArrayInput in;
  cObjectEntry entry;
  EXPECT_EQ(CreateMeshFromArrays(nullptr, "m", in.positions, in.normals, in.texCoords, in.indices), nullptr);
  cMesh* mesh = CreateMeshFromArrays(&entry, "panel", in.positions, in.normals, in.texCoords, in.indices);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(entry.GetFirstMesh(), mesh);
  EXPECT_EQ(entry.GetMesh("panel"), mesh);
  std::vector<ExpectedVertex> expected;
  for (size_t i = 0; i < in.positions.size(); ++i) {
    expected.push_back({in.positions[i], in.normals[i], in.texCoords[i].u, in.texCoords[i].v});
  }
  ExpectVertices(*mesh, expected);
  EXPECT_EQ(Indices(*mesh), (std::vector<unsigned int>{0, 2, 1, 1, 2, 3}));

  cMesh* second = CreateMeshFromArrays(&entry, "panel2", in.positions, in.normals, in.texCoords, in.indices);
  EXPECT_EQ(mesh->Next, second) << "appended at the end of the list";
}

TEST(ProceduralMesh, ArraysThatDoNotMatchBuildNothing) {
  struct Case {
    const char* what;
    void (*spoil)(ArrayInput&);
  };
  const Case cases[] = {
      {"short normals", [](ArrayInput& in) { in.normals.pop_back(); }},
      {"short texture coordinates", [](ArrayInput& in) { in.texCoords.resize(1); }},
      {"an index past the positions", [](ArrayInput& in) { in.indices[4] = 4; }},
  };
  for (const Case& c : cases) {
    ArrayInput in;
    c.spoil(in);
    cObjectEntry entry;
    EXPECT_EQ(CreateMeshFromArrays(&entry, "m", in.positions, in.normals, in.texCoords, in.indices), nullptr) << c.what;
    EXPECT_EQ(entry.GetFirstMesh(), nullptr) << c.what;
  }
}

TEST(ProceduralMesh, ObjectFromArraysGoesThroughTheObjectManager) {
  const ArrayInput in;
  EXPECT_EQ(CreateObjectFromArrays("device", in.positions, in.normals, in.texCoords, in.indices), nullptr)
      << "no object manager";

  cXKernel* kernel = GetKernel();
  kernel->m_manObject = new cManObject();
  cObjectEntry* entry = CreateObjectFromArrays("device", in.positions, in.normals, in.texCoords, in.indices);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(kernel->m_manObject->Search("device"), entry);
  EXPECT_EQ(CreateObjectFromArrays("device", in.positions, in.normals, in.texCoords, in.indices), entry)
      << "the registered entry is reused";
  EXPECT_EQ(Meshes(*entry).size(), 2u);

  ArrayInput bad;
  bad.normals.clear();
  EXPECT_EQ(CreateObjectFromArrays("refused", bad.positions, bad.normals, bad.texCoords, bad.indices), nullptr);
  EXPECT_EQ(kernel->m_manObject->Search("refused"), nullptr) << "no empty entry left behind";

  delete kernel->m_manObject;
  kernel->m_manObject = nullptr;
}

}  // namespace
