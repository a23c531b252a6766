#include "minigame/render/shadow_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace zqv;

namespace {

MATRIX4 identity() {
  MATRIX4 m;
  MatrixIdentity(&m);
  return m;
}

sShadowBox box(float x0, float y0, float z0, float x1, float y1, float z1) {
  sShadowBox b;
  b.min[0] = x0, b.min[1] = y0, b.min[2] = z0;
  b.max[0] = x1, b.max[1] = y1, b.max[2] = z1;
  return b;
}

}  // namespace

TEST(ShadowGeometry, BoxesAndPoints) {
  const sShadowBox b = box(-1, 2, -3, 4, 5, 6);
  sShadowBox t;
  sShadowBox::transform(t, b, identity());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(t.min[i], b.min[i]);
    EXPECT_EQ(t.max[i], b.max[i]);
  }
  // w = 0 counts as the origin.
  MATRIX4 flat = identity();
  flat.m[15] = 0.0f;
  EXPECT_EQ(shadowTransformPoint({0, 0, 0}, flat).x, 0.0f);
  MATRIX4 half = identity();
  half.m[15] = -2.0f;  // divided by |w|
  EXPECT_EQ(shadowTransformPoint({4, 2, 0}, half).x, 2.0f);

  float parameter = -1.0f;
  const sShadowBox unit = box(-1, -1, -1, 1, 1, 1);
  EXPECT_TRUE(sShadowBox::rayExit(unit, &parameter, {0, 0, 0}, {1, 0, 0}));
  EXPECT_FLOAT_EQ(parameter, 1.0f);
  EXPECT_TRUE(sShadowBox::rayExit(unit, &parameter, {0, 0, 0}, {-1, 0, 0}));
  EXPECT_FLOAT_EQ(parameter, 1.0f);

  EXPECT_EQ(shadowNormalize({0, 0, 0}).x, 0.0f);
  EXPECT_FLOAT_EQ(shadowNormalize({3, 4, 0}).y, 0.8f);
}

TEST(ShadowGeometry, FrustumFromTheIdentity) {
  const sShadowFrustum f(identity());
  const float expected[6][4] = {{-1, 0, 0, 1}, {1, 0, 0, 1}, {0, -1, 0, 1}, {0, 1, 0, 1}, {0, 0, -1, 1}, {0, 0, 1, 1}};
  for (int p = 0; p < 6; ++p)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(f.planes[p][j], expected[p][j]) << p << " " << j;
  EXPECT_EQ(f.codes[0], 1);
  EXPECT_EQ(f.codes[2], 2);
  EXPECT_EQ(f.codes[4], 4);
  EXPECT_FLOAT_EQ(f.corners[0].x, -1.0f);
  EXPECT_FLOAT_EQ(f.corners[0].y, 1.0f);
  EXPECT_FLOAT_EQ(f.corners[0].z, -1.0f);
  EXPECT_FLOAT_EQ(f.corners[7].x, 1.0f);
  EXPECT_FLOAT_EQ(f.corners[7].y, -1.0f);
  EXPECT_FLOAT_EQ(f.corners[7].z, 1.0f);
  EXPECT_EQ(f.classifyBox(box(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f)), 1);
  EXPECT_EQ(f.classifyBox(box(2, 2, 2, 3, 3, 3)), 0);
  EXPECT_EQ(f.classifyBox(box(0.5f, -0.5f, -0.5f, 1.5f, 0.5f, 0.5f)), 2);
  const float inside[4] = {0, 0, 0, 0.1f}, outside[4] = {5, 0, 0, 1};
  EXPECT_TRUE(f.testSphere(inside));
  EXPECT_FALSE(f.testSphere(outside));
  EXPECT_TRUE(f.testSweptSphere(outside, {-1, 0, 0}));
  EXPECT_FALSE(f.testSweptSphere(outside, {1, 0, 0}));

  MATRIX4 zero;
  std::memset(zero.m, 0, sizeof(zero.m));
  const sShadowFrustum bad(zero);  // no corner can be solved
  EXPECT_EQ(bad.corners[3].x, 0.0f);
}

TEST(ShadowGeometry, PlaneHelpers) {
  VECTOR3 hit{9, 9, 9};
  EXPECT_TRUE(shadowRayLine2D(&hit, {0, 1, 0}, {1, 1, 0}, {0, 0, 0}, {0, 2, 0}));
  EXPECT_FLOAT_EQ(hit.x, 0.0f);
  EXPECT_FLOAT_EQ(hit.y, 1.0f);
  EXPECT_FALSE(shadowRayLine2D(&hit, {0, 1, 0}, {1, 1, 0}, {0, 0, 0}, {0, -2, 0}));

  const VECTOR3 square[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5f, 0.5f, 0}};
  std::vector<VECTOR3> hull;
  shadowConvexHull2D(hull, square, 5);
  const float expected[4][2] = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};
  ASSERT_EQ(hull.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(hull[i].x, expected[i][0]) << i;
    EXPECT_EQ(hull[i].y, expected[i][1]) << i;
  }
  shadowConvexHull2D(hull, square, 2);  // too few points: returned as they are
  EXPECT_EQ(hull.size(), 2u);

  VECTOR3 centre{1, 1, 1};
  float radius = 1.0f;
  shadowBoundingSphere(&centre, &radius, {});
  EXPECT_EQ(centre.x, 0.0f);
  EXPECT_EQ(radius, 0.0f);
  shadowBoundingSphere(&centre, &radius, {{0, 0, 0}, {2, 0, 0}});
  EXPECT_FLOAT_EQ(centre.x, 1.0f);
  EXPECT_FLOAT_EQ(radius, 1.0f);

  const float line1[4] = {0, 0, 1, 1}, line2[4] = {2, 0, 0, 1};
  float x = 0, y = 0;
  EXPECT_TRUE(shadowLineIntersect2D(&x, &y, line1, line2));
  EXPECT_FLOAT_EQ(x, 2.0f);
  EXPECT_FLOAT_EQ(y, 2.0f);
  const float plane[4] = {1, 0, 0, 0}, sphere[4] = {5, 0, 0, 1};
  float t0 = 0, t1 = 0;
  EXPECT_FALSE(shadowSlabInterval(&t0, &t1, plane, sphere, {0, 1, 0}));
  EXPECT_TRUE(shadowSlabInterval(&t0, &t1, plane, sphere, {-1, 0, 0}));
  EXPECT_FLOAT_EQ(t0, 4.0f);
  EXPECT_FLOAT_EQ(t1, 6.0f);
}

TEST(ShadowGeometry, ConesAroundNoBoxes) {
  const sShadowCone aimed({}, identity(), {0, 0, 0}, {0, 0, 2});
  EXPECT_EQ(aimed.horizontalHalfAngle, 0.0f);
  EXPECT_EQ(aimed.verticalHalfAngle, 0.0f);
  EXPECT_EQ(aimed.nearDepth, 1e32f);
  EXPECT_EQ(aimed.farDepth, 0.0f);
  EXPECT_EQ(aimed.direction.z, 1.0f);
  const sShadowCone free({}, identity(), {0, 0, 0});
  EXPECT_EQ(free.direction.z, -1.0f);
  EXPECT_EQ(free.lookAt.m[0], 1.0f);
  EXPECT_EQ(free.lookAt.m[12], 0.0f);

  // A box straight ahead: the cone (about a one-pass sphere, so not quite
  // centred) looks at it and holds its corners.
  const sShadowCone around({box(-1, -1, 9, 1, 1, 11)}, identity(), {0, 0, 0});
  EXPECT_NEAR(around.direction.z, 1.0f, 1e-2f);
  EXPECT_GE(around.horizontalHalfAngle, std::atan(1.0f / 11.0f));
  EXPECT_LT(around.horizontalHalfAngle, 0.2f);
  EXPECT_LT(around.nearDepth, 9.1f);
  EXPECT_GT(around.farDepth, 10.9f);
}
