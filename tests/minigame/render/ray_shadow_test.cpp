#include "minigame/render/ray_shadow.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gfx/vertex_buffer.h"
#include "kernel/kernel.h"
#include "model/mesh.h"
#include "model/object_manager.h"

using namespace zqv;

namespace ray_shadow_test {

// Vertex (x spacing, height x spacing, z spacing), texture coordinates over
// the segment.
void placeVertex(GFXVertexBuffer* v, float w, float d, const VECTOR3& p, const VECTOR3& s) {
  v->x = p.x * s.x;
  v->y = p.y * s.y;
  v->z = p.z * s.z;
  v->u = w > 1 ? p.x / (w - 1) : 0.0f;
  v->v = d > 1 ? p.z / (d - 1) : 0.0f;
}

struct RayShadowKernel : ::testing::Test {
  void SetUp() override {
    saved = GetKernel()->m_manObject;
    GetKernel()->m_manObject = objects.get();
  }
  void TearDown() override { GetKernel()->m_manObject = saved; }

  // Heights that tell every sample apart: column + 100 x row.
  static std::vector<float> field(int32_t width, int32_t depth) {
    std::vector<float> h(static_cast<size_t>(width * depth));
    for (int32_t r = 0; r < depth; ++r)
      for (int32_t c = 0; c < width; ++c)
        h[static_cast<size_t>(r * width + c)] = static_cast<float>(c + 100 * r) * 0.01f;
    return h;
  }

  cManObject* saved = nullptr;
  std::unique_ptr<cManObject> objects = std::make_unique<cManObject>();
};

TEST_F(RayShadowKernel, SegmentsShareBorderColumnsAndTheLastIsNarrower) {
  const struct {
    int32_t width;
    std::vector<float> cols;
  } cases[] = {{40, {11, 11, 11, 10}}, {41, {11, 11, 11, 11, 1}}};
  for (const auto& c : cases) {
    std::vector<float> heights = field(c.width, 4);
    cRayShadow ray(1);
    ray.spacing = {0.5f, 1.0f, 1.0f};
    ray.objectOffset = {0.0f, 0.0f, -0.5f};
    ray.build(heights.data(), static_cast<float>(c.width), 4.0f, 10, placeVertex);
    ASSERT_EQ(ray.segmentCount(), static_cast<int32_t>(c.cols.size())) << c.width;
    for (size_t s = 0; s < c.cols.size(); ++s) EXPECT_EQ(ray.segmentSizes[s].cols, c.cols[s]) << c.width << " " << s;
    EXPECT_EQ(ray.gridCount, static_cast<int32_t>((c.cols.size() + c.width) * 4));
    EXPECT_EQ(ray.segmentStart(1), 10);
    MATRIX4 local;
    ray.segmentMeshes[1]->GetLocalMatrix(&local);
    EXPECT_EQ(local.m[12], 5.0f);
    // The mesh builder lays the rows in reverse order; positions are placed
    // by the spacing, the local matrix and the model's offset.
    for (int32_t r = 0; r < 4; ++r) {
      for (int32_t col : {0, 9, 10, 25, c.width - 1}) {
        const VECTOR3& p = ray.positions[static_cast<size_t>(r * c.width + col)];
        EXPECT_FLOAT_EQ(p.x, 0.5f * static_cast<float>(col)) << r << " " << col;
        EXPECT_FLOAT_EQ(p.y, heights[static_cast<size_t>((3 - r) * c.width + col)]) << r << " " << col;
        EXPECT_FLOAT_EQ(p.z, static_cast<float>(r) - 0.5f) << r << " " << col;
      }
    }
    const VECTOR3& n = ray.normals[static_cast<size_t>(c.width + 3)];
    EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-5f);
  }
}

TEST_F(RayShadowKernel, HeightQueriesReadTheGrid) {
  std::vector<float> heights = field(20, 6);
  cRayShadow ray(1);
  ray.spacing = {0.5f, 1.0f, 1.0f};
  ray.build(heights.data(), 20.0f, 6.0f, 10, placeVertex);
  auto point = [&](int32_t r, int32_t c) { return ray.positions[static_cast<size_t>(r * 20 + c)]; };

  VECTOR3 normal{7, 7, 7};
  EXPECT_FLOAT_EQ(ray.heightAt(3.0f, 0.0f, 2.0f, &normal), point(2, 6).y);  // column 6, row 2
  EXPECT_NE(normal.x, 7.0f);
  // Between the points: the bilinear blend.
  const float ya = point(2, 6).y + (point(2, 7).y - point(2, 6).y) * 0.5f;
  const float yc = point(3, 6).y + (point(3, 7).y - point(3, 6).y) * 0.5f;
  EXPECT_FLOAT_EQ(ray.heightAt(3.25f, 0.0f, 2.25f, nullptr), ya + (yc - ya) * 0.25f);
  // x half a unit left of the origin reads column 1.
  EXPECT_FLOAT_EQ(ray.heightAt(-0.5f, 0.0f, 2.0f, nullptr), point(2, 1).y);
  // Below the first row or at the last: 0, the normal left alone.
  for (float z : {-1.0f, 5.0f}) {
    normal = {7, 7, 7};
    EXPECT_EQ(ray.heightAt(3.0f, 0.0f, z, &normal), 0.0f) << z;
    EXPECT_EQ(normal.x, 7.0f) << z;
  }
  const VECTOR3 outside = ray.groundPoint(3.0f, 9.0f, -4.0f, &normal);
  EXPECT_EQ(outside.x, 3.0f);
  EXPECT_EQ(outside.y, 0.0f);
  EXPECT_EQ(outside.z, -4.0f);
  EXPECT_EQ(normal.x, 1.0f);
  EXPECT_EQ(normal.z, 1.0f);

  cRayShadow empty(1);
  EXPECT_EQ(empty.heightAt(1.0f, 0.0f, 1.0f, nullptr), 0.0f);
  empty.requestBake(0.0f, 0.0f, 1.0f, 1.0f);  // no segments: nothing
}

TEST_F(RayShadowKernel, CasterObjectsAddEachMesh) {
  cObjectEntry* model = objects->Create("three_meshes", 0);
  const float h[4] = {0, 0, 0, 0};
  for (int i = 0; i < 3; ++i) model->AddTerrainGrid(h, 2.0f, 2.0f, VECTOR3{1, 1, 1}, placeVertex);
  cRayShadow ray(1);
  MATRIX4 at;
  MatrixTranslation(&at, 3.0f, 0.0f, 0.0f);
  ray.addCasterObject("three_meshes", at);
  ray.addCasterObject("not_loaded", at);
  ASSERT_EQ(ray.getCasters().size(), 3u);
  EXPECT_EQ(ray.getCasters()[0]->mesh, model->GetFirstMesh());
  EXPECT_EQ(ray.getCasters()[2]->matrix.m[12], 3.0f);
}

}  // namespace ray_shadow_test
