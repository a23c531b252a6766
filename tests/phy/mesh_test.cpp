#include "phy/mesh.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "phy/vector_ops.h"
#include "phy_test_util.h"

using namespace zqv;

namespace {

using namespace zqv::phy;
using phy_test::Near;

struct GameVertex {
  float x, y, z;
  float u, v;
};

struct GameTriangle {
  uint32_t i[3];
  uint32_t material;
};

TEST(Mesh, BuildsOverTheGamesArraysInPlace) {
  const std::vector<GameVertex> verts = {{0, 0, 0, 0, 0}, {1, 2, 3, 0, 0}, {-1, 5, 0, 0, 0}, {0, 0, -2, 0, 0}};
  const std::vector<GameTriangle> tris = {{{0, 1, 2}, 9}, {{0, 2, 3}, 9}};
  c_mesh mesh;
  ASSERT_TRUE(mesh.set_vertex_source(verts.data(), 4, sizeof(GameVertex)));
  ASSERT_TRUE(mesh.set_triangle_source(tris.data(), 2, sizeof(GameTriangle)));
  ASSERT_TRUE(mesh.build());
  EXPECT_TRUE(mesh.model.IsBuilt());
  EXPECT_EQ(mesh.model.GetNbTriangles(), 2u);
  EXPECT_EQ(mesh.mesh_interface.GetVertices(), verts.data());  // read in place, not copied
  EXPECT_TRUE(mesh.vertices.empty());
  EXPECT_TRUE(phy_test::BoxNear(mesh.bounds, {-1, 0, -2, 1, 5, 3}));
  VECTOR3 corners[3];
  mesh.get_triangle(1, corners);
  EXPECT_TRUE(Near(corners[2], {0, 0, -2}));
}

TEST(Mesh, SettersRefuseEmptyInputAndKeepTheirState) {
  const float verts[9] = {0, 0, 0, 1, 0, 0, 0, 0, 1};
  c_mesh mesh;
  ASSERT_TRUE(mesh.set_vertex_source(verts, 3, 12));
  EXPECT_FALSE(mesh.set_vertex_source(verts, 3, 0));
  EXPECT_FALSE(mesh.set_vertex_source(nullptr, 3, 12));
  EXPECT_FALSE(mesh.set_vertex_source(verts, 0, 12));
  EXPECT_FALSE(mesh.set_vertex_source(verts, 3, 4));  // shorter than a vertex
  EXPECT_EQ(mesh.vertex_source.pointer, verts);
  EXPECT_EQ(mesh.vertex_source.stride, 12u);
  EXPECT_FALSE(mesh.set_vertices(verts, 0, 12));
  EXPECT_FALSE(mesh.set_triangles16(nullptr, 1, 6));
  EXPECT_FALSE(mesh.set_uvs(verts, 1, 0));

  c_mesh empty;
  EXPECT_FALSE(empty.build());
  EXPECT_FALSE(empty.model.IsBuilt());
}

TEST(Mesh, OwnArraysBuildAndGiveTheirBounds) {
  const float verts[9] = {0, 0, 0, 1, 2, 3, -1, 5, 0};
  const uint16_t tris16[4] = {0, 1, 2, 77};  // the fourth value is padding
  c_mesh mesh;
  ASSERT_TRUE(mesh.set_vertices(verts, 3, 12));
  ASSERT_TRUE(mesh.set_triangles16(tris16, 1, 8));
  EXPECT_TRUE(mesh.is_valid());
  ASSERT_TRUE(mesh.build());
  EXPECT_TRUE(phy_test::BoxNear(mesh.bounds, {-1, 0, 0, 1, 5, 3}));
  EXPECT_EQ(mesh.triangles[0].i[2], 2u);
  EXPECT_TRUE(Near(mesh.get_centroid(), {0, 7.0f / 3, 1}));
}

TEST(Mesh, RebuildAfterGrowingTheOwnArraysReadsTheNewStorage) {
  c_mesh mesh, other;
  mesh.make_triangle({0, 0, 0}, {1, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(mesh.build());
  other.make_grid(4, 4, 8, 8, {10, 1, 0});  // large enough to move the storage
  ASSERT_TRUE(mesh.append(other));
  ASSERT_TRUE(mesh.build());
  EXPECT_EQ(mesh.vertex_source.pointer, mesh.vertices.data());
  EXPECT_EQ(mesh.model.GetNbTriangles(), 1u + other.triangles.size());
  EXPECT_TRUE(phy_test::BoxNear(mesh.bounds, {0, 0, -4, 14, 1, 4}));
}

TEST(Mesh, AppendShiftsIndicesAndFillsMissingNormalsAndUvs) {
  c_mesh mesh;
  mesh.make_grid(1, 1, 1, 1, {0, 0, 0});  // 9 vertices, 8 triangles, 9 normals
  mesh.normals.resize(4);
  mesh.normal_indices.assign(8, c_index_triple{{0, 1, 2}});
  c_mesh bare;
  const float verts[9] = {0, 0, 0, 1, 0, 0, 0, 0, 1};
  const uint32_t tris[3] = {0, 2, 1};
  ASSERT_TRUE(bare.set_vertices(verts, 3, 12));
  ASSERT_TRUE(bare.set_triangles(tris, 1, 12));
  ASSERT_TRUE(mesh.append(bare));
  ASSERT_EQ(mesh.vertices.size(), 12u);
  EXPECT_EQ(mesh.triangles.back().i[0], 9u);
  EXPECT_EQ(mesh.triangles.back().i[1], 11u);
  ASSERT_EQ(mesh.normals.size(), 5u);
  EXPECT_TRUE(Near(mesh.normals[4], {0, 1, 0}));
  EXPECT_EQ(mesh.normal_indices.back().i[0], 4u);
  EXPECT_EQ(mesh.normal_indices.back().i[2], 4u);
  ASSERT_EQ(mesh.uvs.size(), 12u);
  EXPECT_EQ(mesh.uvs.back().u, 0.0f);

  // With normals and indices of its own, the other's indices are shifted.
  c_mesh with_normals;
  with_normals.make_triangle({0, 0, 0}, {0, 0, 1}, {1, 0, 0});
  with_normals.normal_indices.assign(1, c_index_triple{{0, 1, 2}});
  ASSERT_TRUE(mesh.append(with_normals));
  EXPECT_EQ(mesh.normal_indices.back().i[1], 6u);
  EXPECT_FALSE(mesh.append(c_mesh()));
}

TEST(Mesh, VertexNormalsTakeTheLastCornerNamingTheVertex) {
  c_mesh mesh;
  const float verts[12] = {0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 1};
  const uint32_t tris[6] = {0, 1, 2, 2, 1, 3};
  const float normals[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, -1, 0};
  const uint32_t corners[6] = {0, 0, 0, 1, 2, 3};
  ASSERT_TRUE(mesh.set_vertices(verts, 4, 12));
  ASSERT_TRUE(mesh.set_triangles(tris, 2, 12));
  ASSERT_TRUE(mesh.set_normals(normals, 4, 12));
  ASSERT_TRUE(mesh.set_normal_indices(corners, 2, 12));
  ASSERT_TRUE(mesh.make_vertex_normals());
  ASSERT_EQ(mesh.normals.size(), 4u);
  EXPECT_TRUE(Near(mesh.normals[0], {1, 0, 0}));
  EXPECT_TRUE(Near(mesh.normals[1], {0, 0, 1}));  // later triangle's corner
  EXPECT_TRUE(Near(mesh.normals[2], {0, 1, 0}));
  EXPECT_TRUE(Near(mesh.normals[3], {0, -1, 0}));
  EXPECT_EQ(mesh.normal_indices[1].i[0], 2u);

  c_mesh no_normals;
  no_normals.make_triangle({0, 0, 0}, {1, 0, 0}, {0, 0, 1});
  EXPECT_FALSE(no_normals.make_vertex_normals());  // no normal indices
}

TEST(Mesh, EditingOperations) {
  c_mesh mesh;
  mesh.make_triangle({0, 0, 0}, {0, 0, 1}, {1, 0, 0});
  EXPECT_TRUE(Near(mesh.normals[0], {0, 1, 0}));  // the face normal on every corner
  EXPECT_EQ(mesh.uvs[2].u, 1.0f);
  mesh.flip_winding();
  EXPECT_EQ(mesh.triangles[0].i[0], 1u);
  EXPECT_EQ(mesh.triangles[0].i[1], 0u);
  EXPECT_EQ(mesh.triangles[0].i[2], 2u);
  mesh.flip_normals();
  EXPECT_TRUE(Near(mesh.normals[1], {0, -1, 0}));
  const c_matrix4 m = to_matrix4(transform_of(phy_test::AxisAngle({0, 1, 0}, 90), {1, 2, 3}));
  mesh.transform_vertices(m);
  EXPECT_TRUE(Near(mesh.vertices[1], {2, 2, 3}));  // (0, 0, 1) turned to (1, 0, 0), then moved
  EXPECT_TRUE(Near(mesh.normals[1], {0, -1, 0}));  // normals stay
}

TEST(Mesh, PlacementRecord) {
  c_mesh mesh;
  EXPECT_TRUE(Near(mesh.get_position(), {0, 0, 0}));
  mesh.set_position({1, 2, 3});
  EXPECT_TRUE(Near(mesh.get_position(), {1, 2, 3}));
  const QUATERNION q = phy_test::AxisAngle({1, 2, -1}, 130);
  mesh.set_orientation(q);
  EXPECT_TRUE(Near(mesh.get_position(), {1, 2, 3}));
  const QUATERNION got = mesh.get_orientation();
  const float sign = got.w * q.w + got.x * q.x + got.y * q.y + got.z * q.z < 0 ? -1.0f : 1.0f;
  EXPECT_NEAR(got.x * sign, q.x, 1e-5f);
  EXPECT_NEAR(got.y * sign, q.y, 1e-5f);
  EXPECT_NEAR(got.z * sign, q.z, 1e-5f);
  EXPECT_NEAR(got.w * sign, q.w, 1e-5f);

  c_mesh fresh;
  fresh.set_orientation({0, 0, 0, 1});
  EXPECT_TRUE(Near(fresh.get_position(), {0, 0, 0}));
  EXPECT_EQ(fresh.has_transform, 1);
}

TEST(Mesh, GridLayout) {
  c_mesh mesh;
  mesh.make_grid(1, 2, 1, 1, {5, 1, 0});
  ASSERT_EQ(mesh.vertices.size(), 9u);
  ASSERT_EQ(mesh.triangles.size(), 8u);
  EXPECT_TRUE(Near(mesh.vertices[0], {4, 1, -2}));
  EXPECT_TRUE(Near(mesh.vertices[4], {5, 1, 0}));
  EXPECT_TRUE(Near(mesh.vertices[8], {6, 1, 2}));
  EXPECT_TRUE(Near(mesh.normals[4], {0, 1, 0}));
  // The first cell: (q + 1, q, q + 3) and (q + 4, q + 1, q + 3), facing up.
  EXPECT_EQ(mesh.triangles[0].i[0], 1u);
  EXPECT_EQ(mesh.triangles[0].i[2], 3u);
  EXPECT_EQ(mesh.triangles[1].i[0], 4u);
  for (const c_index_triple& t : mesh.triangles) {
    const VECTOR3 n =
        cross(sub(mesh.vertices[t.i[1]], mesh.vertices[t.i[0]]), sub(mesh.vertices[t.i[2]], mesh.vertices[t.i[0]]));
    EXPECT_GT(n.y, 0);
  }
  EXPECT_NEAR(mesh.uvs[8].u, 6.0f / 1 * 4, 1e-5f);
  EXPECT_NEAR(mesh.uvs[8].v, 2.0f / 2 * 4, 1e-5f);
  ASSERT_TRUE(mesh.build());
  EXPECT_TRUE(phy_test::BoxNear(mesh.bounds, {4, 1, -2, 6, 1, 2}));
}

TEST(Mesh, TerrainRaisesExactlyItsRim) {
  std::srand(7);
  c_mesh mesh;
  const int n = 3, m = 2;
  mesh.make_terrain(3, 2, 2, n, m, 0, {0, 0, 0});
  const int w = 2 * n + 1;
  ASSERT_EQ(mesh.vertices.size(), static_cast<size_t>(w * (2 * m + 1)));
  const float rim = 2 * 1.0099002f;
  for (int i = 0; i <= 2 * m; ++i) {
    for (int j = 0; j < w; ++j) {
      const bool border = i == 0 || i == 2 * m || j == 0 || j == w - 1;
      const float y = mesh.vertices[i * w + j].y;
      if (border) {
        EXPECT_FLOAT_EQ(y, rim) << i << ", " << j;
        EXPECT_TRUE(Near(mesh.normals[i * w + j], {0, 1, 0}));
      } else {
        EXPECT_LT(y, rim) << i << ", " << j;
        EXPECT_GT(mesh.normals[i * w + j].y, 0);
      }
    }
  }
  // The same seed makes the same terrain.
  std::srand(7);
  c_mesh again;
  again.make_terrain(3, 2, 2, n, m, 0, {0, 0, 0});
  for (size_t k = 0; k < mesh.vertices.size(); ++k) EXPECT_EQ(mesh.vertices[k].y, again.vertices[k].y);

  std::srand(3);
  c_mesh random;
  random.make_random_grid(1, 0.5f, 1, 2, 2, {0, 1, 0});
  for (const VECTOR3& v : random.vertices) {
    EXPECT_GE(v.y, 1.0f);
    EXPECT_LE(v.y, 1.5f);
  }
}

}  // namespace
