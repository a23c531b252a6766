#include "minigame/render/shadow_map.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "gfx/camera_manager.h"
#include "gfx/vertex_buffer.h"
#include "kernel/kernel.h"
#include "model/object_entry.h"

using namespace zqv;

namespace {

// One view-space box ahead of the camera.
sShadowBox viewBox() {
  sShadowBox box;
  box.merge({-1, -1, 4});
  box.merge({1, 1, 6});
  return box;
}

void expectIdentity(const float* m) {
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
}

// Stands in for the kernel's camera for one test: a pushed level holds an
// identity view and a 1-radian perspective from 1 to 50.
struct ScopedCamera {
  ScopedCamera() : saved(GetKernel()->m_manCamera), camera(GetKernel()) {
    GetKernel()->m_manCamera = &camera;
    camera.Push(cManCamera::PUSH_COPY, 0);
    MATRIX4 identity;
    MatrixIdentity(&identity);
    camera.SetMatrix(cManCamera::MATRIX_VIEW, identity.m);
    XMatrixPerspective(&projection, 1.0f, 1.0f, 1.0f, 50.0f);
    camera.SetMatrix(cManCamera::MATRIX_PROJECTION, projection.m);
  }
  ~ScopedCamera() { GetKernel()->m_manCamera = saved; }
  ScopedCamera(const ScopedCamera&) = delete;
  ScopedCamera& operator=(const ScopedCamera&) = delete;

  cManCamera* saved;
  cManCamera camera;
  MATRIX4 projection;
};

}  // namespace

TEST(ShadowMap, FixedOrthoMapsTheLightVolumeIntoTheTexture) {
  cShadowMap map(512, 512, nullptr, 0);  // no render-target manager here: no target
  EXPECT_EQ(map.target, nullptr);
  EXPECT_EQ(map.getTexture(), nullptr);
  map.beginPass();  // nothing to draw into: nothing happens
  map.endPass(1);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(map.textureMatrix.m[i], i % 5 == 0 ? 1.0f : 0.0f);

  map.setMode(4);
  map.setLight(0, 0, -5, 0, 0, 0);
  map.setOrthoSize(10.0f);
  map.setDepthRange(0.0f, 10.0f);
  float result[16] = {};
  EXPECT_EQ(map.computeMatrix(result), result);
  VECTOR3 p;
  TransformPoint(&p, VECTOR3{0, 0, 0}, map.textureMatrix);
  EXPECT_NEAR(p.x, 0.5f, 1e-6f);
  EXPECT_NEAR(p.y, 0.5f, 1e-6f);
  EXPECT_NEAR(p.z, 0.75f, 1e-6f);
  TransformPoint(&p, VECTOR3{5, 5, 0}, map.textureMatrix);
  EXPECT_NEAR(p.x, 1.0f, 1e-6f);
  EXPECT_NEAR(p.y, 1.0f, 1e-6f);

  // A mode without a set-up keeps what the caller gave.
  map.setMode(9);
  float given[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
  map.computeMatrix(given);
  EXPECT_EQ(given[0], 2.0f);
  EXPECT_EQ(map.textureMatrix.m[0], 1.0f);
  EXPECT_EQ(map.textureMatrix.m[12], 0.5f);

  map.release();
  map.release();
  EXPECT_EQ(map.savedCamera, nullptr);
}

TEST(ShadowMap, EmptyBoxTakesItsFirstPoint) {
  sShadowBox box;
  EXPECT_EQ(box.min[0], 1e33f);
  EXPECT_EQ(box.max[2], -1e33f);
  box.merge({1, 2, 3});
  EXPECT_EQ(box.min[1], 2.0f);
  EXPECT_EQ(box.max[1], 2.0f);
}

TEST(ShadowMap, FixedOrthoIsTheLeftHandedLookAtAndZeroToOneOrtho) {
  cShadowMap map(512, 512, nullptr, 0);
  map.setMode(4);
  const float cases[][9] = {{0, 0, -5, 0, 0, 0, 10, 0, 10}, {1.5f, 5.08f, -3.8f, -0.5f, 0, -0.5f, 7.6f, 0.03f, 0.08f}};
  for (const auto& c : cases) {
    map.setLight(c[0], c[1], c[2], c[3], c[4], c[5]);
    map.setOrthoSize(c[6]);
    map.setDepthRange(c[7], c[8]);
    float result[16];
    map.computeMatrix(result);
    // The engine's A x B is GLM's B * A, and the layouts agree element by element.
    const glm::mat4 view = glm::lookAtLH(glm::vec3(c[0], c[1], c[2]), glm::vec3(c[3], c[4], c[5]), glm::vec3(0, 1, 0));
    const glm::mat4 ortho = glm::orthoLH_ZO(-c[6] / 2, c[6] / 2, -c[6] / 2, c[6] / 2, c[7], c[8]);
    const glm::mat4 expected = ortho * view;
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(result[i], glm::value_ptr(expected)[i], 1e-5f) << i;
  }
}

TEST(ShadowMap, BoundsOfFlatAndCuttingMeshes) {
  cXKernel* kernel = GetKernel();
  cManCamera* saved = kernel->m_manCamera;
  cManCamera camera(kernel);
  kernel->m_manCamera = &camera;
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (int32_t type : {cManCamera::MATRIX_WORLD, cManCamera::MATRIX_VIEW, cManCamera::MATRIX_PROJECTION})
    camera.SetMatrix(type, identity);
  {
    cShadowMap map(64, 64, nullptr, 0);
    cObjectEntry model;
    const float h[4] = {0, 0, 0, 0};
    // Each grid is laid by its own extent: (x, y, z) size of the 2 x 2 grid.
    static VECTOR3 extent;
    auto grid = [&](VECTOR3 size) {
      extent = size;
      return model.AddTerrainGrid(h, 2.0f, 2.0f, VECTOR3{1, 1, 1},
                                  [](GFXVertexBuffer* v, float, float, const VECTOR3& p, const VECTOR3&) {
                                    v->x = (p.x - 0.5f) * extent.x;
                                    v->y = (p.z - 0.5f) * extent.y;
                                    v->z = (p.x - 0.5f) * extent.z;
                                  });
    };
    map.collectMeshBounds(grid({0, 0, 0}));  // flat on all three axes
    EXPECT_TRUE(map.getBounds().empty());
    map.collectMeshBounds(grid({0.5f, 0, 0}));  // flat on two: kept
    EXPECT_EQ(map.getBounds().size(), 1u);
    map.clearBounds();
    map.collectMeshBounds(grid({40, 40, 40}));  // cuts the unit frustum, half extents 20
    EXPECT_GT(map.getBounds().size(), 1u);
    EXPECT_LE(map.getBounds().size(), 64u);
    map.release();
  }
  kernel->m_manCamera = saved;
}

TEST(ShadowMap, FittedOrthoHoldsTheBoxesAndDegenerateLightsGiveTheIdentity) {
  cXKernel* kernel = GetKernel();
  cManCamera* saved = kernel->m_manCamera;
  cManCamera camera(kernel);
  kernel->m_manCamera = &camera;
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  camera.SetMatrix(cManCamera::MATRIX_VIEW, identity);
  {
    cShadowMap map(64, 64, nullptr, 0);
    map.setMode(0);
    map.setLight(0, 10, 5, 0, 0, 5);  // straight above
    float result[16];
    map.computeMatrix(result);
    expectIdentity(result);  // no boxes

    const sShadowBox box = viewBox();
    map.bounds.push_back(box);
    map.computeMatrix(result);
    MATRIX4 m;
    std::memcpy(m.m, result, sizeof(m.m));
    for (int32_t i = 0; i < 8; ++i) {
      const VECTOR3 p = shadowTransformPoint(box.corner(i), m);
      EXPECT_GE(p.x, -1.0f - 1e-4f) << i;
      EXPECT_LE(p.x, 1.0f + 1e-4f) << i;
      EXPECT_GE(p.y, -1.0f - 1e-4f) << i;
      EXPECT_LE(p.y, 1.0f + 1e-4f) << i;
      EXPECT_GE(p.z, -1e-4f) << i;
      EXPECT_LE(p.z, 1.0f + 1e-4f) << i;
    }
    // The light looks down from (0, 2, 5): the box's top face is nearest.
    EXPECT_NEAR(shadowTransformPoint({0, 1, 5}, m).z, 0.0f, 1e-4f);

    map.setMode(4);
    for (const auto& light : {std::array<float, 6>{1, 2, 3, 1, 2, 3}, std::array<float, 6>{0, 5, 0, 0, 0, 0}}) {
      map.setLight(light[0], light[1], light[2], light[3], light[4], light[5]);
      float fixed[16] = {};
      map.computeMatrix(fixed);
      for (int i = 0; i < 16; ++i) EXPECT_EQ(fixed[i], identity[i]) << i;
    }
    map.release();
  }
  kernel->m_manCamera = saved;
}

TEST(ShadowMap, PerspectiveSlidesBackOnlyDeepRanges) {
  const float ranges[][3] = {{1, 300, 148.5001f}, {2, 5, 0}, {10, 11, 0}};
  for (const auto& r : ranges) {
    float zn = r[0], zf = r[1];
    EXPECT_NEAR(shadowSlideBack(zn, zf), r[2], 1e-3f) << r[0] << " " << r[1];
    EXPECT_NEAR(zn, r[0] + r[2], 1e-3f);
  }

  cXKernel* kernel = GetKernel();
  cManCamera* saved = kernel->m_manCamera;
  cManCamera camera(kernel);
  kernel->m_manCamera = &camera;
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  camera.SetMatrix(cManCamera::MATRIX_VIEW, identity);
  {
    cShadowMap map(64, 64, nullptr, 0);
    map.setMode(1);
    map.setLight(0, 10, 5, 0, 0, 5);
    float result[16];
    map.computeMatrix(result);
    expectIdentity(result);  // no boxes
    const sShadowBox box = viewBox();
    map.bounds.push_back(box);
    map.computeMatrix(result);
    for (float e : result) EXPECT_TRUE(std::isfinite(e));
    map.release();
  }
  kernel->m_manCamera = saved;
}

TEST(ShadowMap, Perspective60FitsTheBoxesSeenFromTheLight) {
  cXKernel* kernel = GetKernel();
  cManCamera* saved = kernel->m_manCamera;
  cManCamera camera(kernel);
  kernel->m_manCamera = &camera;
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  camera.SetMatrix(cManCamera::MATRIX_VIEW, identity);
  {
    cShadowMap map(512, 512, nullptr, 0);
    map.setMode(5);
    map.setLight(0.3f, 0.2f, 100, 0, 0, 0);  // towards the camera: behind it in its clip space
    float result[16];
    map.computeMatrix(result);
    expectIdentity(result);  // no boxes
    const sShadowBox box = viewBox();
    map.bounds.push_back(box);
    map.computeMatrix(result);
    MATRIX4 m;
    std::memcpy(m.m, result, sizeof(m.m));
    for (int32_t i = 0; i < 8; ++i) {
      const VECTOR3 p = shadowTransformPoint(box.corner(i), m);
      EXPECT_LE(std::fabs(p.x), 1.0f + 1e-3f) << i;
      EXPECT_LE(std::fabs(p.y), 1.0f + 1e-3f) << i;
      EXPECT_GE(p.z, 0.0f) << i;
      EXPECT_LE(p.z, 1.0f) << i;
    }
    map.release();
  }
  kernel->m_manCamera = saved;
}

TEST(ShadowMap, LightSpaceWarpFallsBackAlongTheViewAndFitsTheBoxes) {
  cXKernel* kernel = GetKernel();
  cManCamera* saved = kernel->m_manCamera;
  cManCamera camera(kernel);
  kernel->m_manCamera = &camera;
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  camera.SetMatrix(cManCamera::MATRIX_VIEW, identity);
  MATRIX4 projection;
  XMatrixPerspective(&projection, 1.0f, 1.0f, 1.0f, 50.0f);
  camera.SetMatrix(cManCamera::MATRIX_PROJECTION, projection.m);
  {
    cShadowMap map(64, 64, nullptr, 0);
    const sShadowBox box = viewBox();
    map.bounds.push_back(box);
    // Along the view: exactly mode 0's matrix.
    map.setLight(0, 0, -10, 0, 0, 0);
    float fitted[16], warped[16];
    map.setMode(0);
    map.computeMatrix(fitted);
    map.setMode(2);
    map.computeMatrix(warped);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(warped[i], fitted[i]) << i;

    // From above: the refit spreads the boxes over x and y.
    map.setLight(0, 10, 5, 0, 0, 5);
    map.computeMatrix(warped);
    MATRIX4 m;
    std::memcpy(m.m, warped, sizeof(m.m));
    sShadowBox seen;
    for (int32_t i = 0; i < 8; ++i) seen.merge(shadowTransformPoint(box.corner(i), m));
    EXPECT_NEAR(seen.min[0], -1.0f, 1e-3f);
    EXPECT_NEAR(seen.max[0], 1.0f, 1e-3f);
    EXPECT_NEAR(seen.min[1], -1.0f, 1e-3f);
    EXPECT_NEAR(seen.max[1], 1.0f, 1e-3f);
    map.release();
  }
  kernel->m_manCamera = saved;
}

TEST(ShadowMap, TrapezoidFocusAndDepthShift) {
  EXPECT_NEAR(shadowTrapezoidFocus(2.0f), 0.742857f, 1e-6f);
  // {zmin, zmax, shift, zmin after, zmax after}
  const float cases[][5] = {{-3, 5, 4, 1, 9}, {0, 2, 1, 1, 3}, {0.5f, 2, 0, 0.5f, 2}};
  for (const auto& c : cases) {
    float zmin = c[0], zmax = c[1];
    EXPECT_EQ(shadowTrapezoidDepthShift(zmin, zmax), c[2]) << c[0];
    EXPECT_EQ(zmin, c[3]) << c[0];
    EXPECT_EQ(zmax, c[4]) << c[0];
  }
}

TEST(ShadowMap, TrapezoidFallsBackAlongTheViewAndWarpsTheFrustumIntoTheSquare) {
  ScopedCamera scoped;
  const MATRIX4& projection = scoped.projection;
  {
    cShadowMap map(64, 64, nullptr, 0);
    // From above, no boxes: no refit, the frustum's trapezoid fills the
    // square with its near edge at x = -1.
    map.setMode(3);
    map.setLight(0, 10, 2, 0, 0, 5);
    float warped[16];
    map.computeMatrix(warped);
    MATRIX4 m;
    std::memcpy(m.m, warped, sizeof(m.m));
    const sShadowFrustum frustum(projection);
    for (int32_t i = 0; i < 8; ++i) {
      const VECTOR3 p = shadowTransformPoint(frustum.corners[i], m);
      EXPECT_LE(std::fabs(p.x), 1.0f + 1e-4f) << i;
      EXPECT_LE(std::fabs(p.y), 1.0f + 1e-4f) << i;
      if (i % 2 == 0) {
        EXPECT_LT(p.x, -0.9f) << i;  // near corners
      } else {
        EXPECT_GT(p.x, 0.5f) << i;  // far corners
      }
    }

    // Along the view: exactly mode 0's matrix.
    const sShadowBox box = viewBox();
    map.bounds.push_back(box);
    map.setLight(0, 0, -10, 0, 0, 0);
    float fitted[16];
    map.computeMatrix(warped);
    map.setMode(0);
    map.computeMatrix(fitted);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(warped[i], fitted[i]) << i;
    map.release();
  }
}

TEST(ShadowMap, CameraTrapezoidSpreadsThirtyDegreesAndFindsTheFarEdge) {
  // A square map: a 30-degree half-angle both ways.
  VECTOR3 points[8];
  shadowCameraTrapezoidPoints(points, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 2.0f, 10.0f, 512.0f / 512.0f);
  const float k = std::tan(0.5235988f);
  const float expected[][3] = {{10 * k, 10 * k, 10},   {-10 * k, 10 * k, 10}, {10 * k, -10 * k, 10},
                               {-10 * k, -10 * k, 10}, {2 * k, 2 * k, 2},     {-2 * k, 2 * k, 2},
                               {2 * k, -2 * k, 2},     {-2 * k, -2 * k, 2}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_NEAR(points[i].x, expected[i][0], 1e-5f) << i;
    EXPECT_NEAR(points[i].y, expected[i][1], 1e-5f) << i;
    EXPECT_NEAR(points[i].z, expected[i][2], 1e-5f) << i;
  }

  // The far edge y = 5 seen from the apex at the origin.
  const VECTOR3 ahead[4] = {{1, 2, 0}, {-1, 2, 0}, {2, 2, 0}, {-2, 2, 0}};
  VECTOR3 hMin, hMax;
  shadowTrapezoidFarEdge(&hMin, &hMax, {0, 5, 0}, {1, 0, 0}, {0, 0, 0}, ahead);
  EXPECT_NEAR(hMin.x, -5.0f, 1e-4f);
  EXPECT_NEAR(hMax.x, 5.0f, 1e-4f);
  EXPECT_NEAR(hMax.y, 5.0f, 1e-4f);
  // Every ray pointing away: both ends stay at the origin.
  const VECTOR3 behind[4] = {{1, -2, 0}, {-1, -2, 0}, {2, -2, 0}, {-2, -2, 0}};
  shadowTrapezoidFarEdge(&hMin, &hMax, {0, 5, 0}, {1, 0, 0}, {0, 0, 0}, behind);
  for (const VECTOR3& h : {hMin, hMax}) {
    EXPECT_EQ(h.x, 0.0f);
    EXPECT_EQ(h.y, 0.0f);
    EXPECT_EQ(h.z, 0.0f);
  }
}

TEST(ShadowMap, CameraTrapezoidIsFiniteAndDegenerateInputsGiveTheIdentity) {
  cXKernel* kernel = GetKernel();
  cManCamera* saved = kernel->m_manCamera;
  cManCamera camera(kernel);
  kernel->m_manCamera = &camera;
  camera.SetEye({0, 5, -10});
  camera.SetTarget({0, 0, 0});
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  {
    cShadowMap map(512, 512, nullptr, 0);
    map.setMode(6);
    map.setLight(3, 10, -2, 0, 0, 0);
    float result[16];
    map.computeMatrix(result);
    expectIdentity(result);  // no boxes

    const sShadowBox box = viewBox();
    map.bounds.push_back(box);
    map.computeMatrix(result);
    bool changed = false;
    for (int i = 0; i < 16; ++i) {
      EXPECT_TRUE(std::isfinite(result[i])) << i;
      changed = changed || result[i] != identity[i];
    }
    EXPECT_TRUE(changed);

    map.setLight(1, 2, 3, 1, 2, 3);  // on its target
    map.computeMatrix(result);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(result[i], identity[i]) << i;
    map.release();
  }
  kernel->m_manCamera = saved;
}
