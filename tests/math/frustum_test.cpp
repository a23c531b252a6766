#include "math/frustum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include "math/glm_compare.h"

using namespace zqv;

namespace {

using math_test::FromGlm;
using math_test::Random;
using math_test::ToGlm;

MATRIX4 ViewProjection() {
  MATRIX4 view, projection;
  XMatrixLookAt(&view, {2, 3, -10}, {0, 0, 0}, {0, 1, 0});
  XMatrixPerspective(&projection, 1.2f, 1.5f, 1, 50);
  return view * projection;
}

TEST(Frustum, PlanesAreUnitAndInTheDocumentedOrder) {
  XFrustum f;
  XFrustumFromMatrix(&f, ViewProjection());
  for (const VECTOR4& p : f.planes) {
    EXPECT_NEAR(p.x * p.x + p.y * p.y + p.z * p.z, 1, 1e-5f);
  }
  // From the eye's frame: a point far to one side fails that side's plane.
  MATRIX4 view;
  XMatrixLookAt(&view, {2, 3, -10}, {0, 0, 0}, {0, 1, 0});
  MATRIX4 viewToWorld;
  ASSERT_TRUE(MatrixInverse(&viewToWorld, view));
  struct Case {
    VECTOR3 inView;
    int failing;
  };
  const Case cases[] = {
      {{-30, 0, 10}, XFrustum::kLeft},   {{30, 0, 10}, XFrustum::kRight}, {{0, 30, 10}, XFrustum::kTop},
      {{0, -30, 10}, XFrustum::kBottom}, {{0, 0, 0.2f}, XFrustum::kNear}, {{0, 0, 80}, XFrustum::kFar},
  };
  for (const Case& c : cases) {
    VECTOR3 world;
    TransformPoint(&world, c.inView, viewToWorld);
    for (int i = 0; i < XFrustum::kPlaneCount; ++i) {
      const VECTOR4& p = f.planes[i];
      const float d = p.x * world.x + p.y * world.y + p.z * world.z + p.w;
      EXPECT_EQ(d <= 0, i == c.failing) << "plane " << i << " point " << c.inView.x << " " << c.inView.y << " "
                                        << c.inView.z;
    }
    EXPECT_FALSE(XFrustumTestSphere(f, world.x, world.y, world.z, 0));
  }
}

TEST(Frustum, SphereTestAgreesWithClipCoordinates) {
  const MATRIX4 vp = ViewProjection();
  XFrustum f;
  XFrustumFromMatrix(&f, vp);
  const glm::mat4 g = ToGlm(vp);
  Random rnd;
  int inside = 0;
  for (int i = 0; i < 2000; ++i) {
    const VECTOR3 p = rnd.Vec3(-40, 40);
    const glm::vec4 c = g * glm::vec4(ToGlm(p), 1);
    // The six planes bound -w..w on every axis.
    const bool expected = std::fabs(c.x) < c.w && std::fabs(c.y) < c.w && std::fabs(c.z) < c.w;
    const float margin = std::fmin(std::fmin(c.w - std::fabs(c.x), c.w - std::fabs(c.y)), c.w - std::fabs(c.z));
    if (std::fabs(margin) < 1e-3f) continue;  // too close to a plane to call
    EXPECT_EQ(XFrustumTestSphere(f, p.x, p.y, p.z, 0), expected) << p.x << " " << p.y << " " << p.z;
    inside += expected;
  }
  EXPECT_GT(inside, 10);
  // A sphere just outside a plane passes once its radius reaches across.
  EXPECT_FALSE(XFrustumTestSphere(f, 0, 0, 100, 5));
  EXPECT_TRUE(XFrustumTestSphere(f, 0, 0, 0, 5));
}

TEST(Frustum, ZeroRadiusRejectsPointsOnAPlane) {
  MATRIX4 ortho;
  XMatrixOrthoOffCenter(&ortho, -1, 1, -1, 1, 0, 1);
  XFrustum f;
  XFrustumFromMatrix(&f, ortho);
  EXPECT_FALSE(XFrustumTestSphere(f, -1, 0, 0.5f, 0));  // on the left plane
  EXPECT_TRUE(XFrustumTestSphere(f, -1, 0, 0.5f, 0.001f));
  EXPECT_TRUE(XFrustumTestSphere(f, -0.999f, 0, 0.5f, 0));
}

TEST(Plane, TransformCarriesNormalAndPointThroughTheMatrix) {
  Random rnd;
  for (int i = 0; i < 50; ++i) {
    const MATRIX4 m = rnd.Matrix(-3, 3);
    const VECTOR3 point = rnd.Vec3(-5, 5), normal = rnd.Vec3(-1, 1);
    VECTOR4 plane;
    ASSERT_EQ(XPlaneTransform(&plane, point, normal, m), &plane);
    const glm::vec3 n = glm::vec3(ToGlm(m) * glm::vec4(ToGlm(normal), 0));
    const glm::vec3 p = glm::vec3(ToGlm(m) * glm::vec4(ToGlm(point), 1));
    EXPECT_NEAR(plane.x, n.x, 1e-4f);
    EXPECT_NEAR(plane.y, n.y, 1e-4f);
    EXPECT_NEAR(plane.z, n.z, 1e-4f);
    EXPECT_NEAR(plane.w, -glm::dot(n, p), 1e-3f);
  }
  // Under a rigid motion, points of the plane stay on the moved plane.
  MATRIX4 r, t;
  MatrixRotationY(&r, 0.6f);
  MatrixTranslation(&t, 1, -2, 3);
  const MATRIX4 rigid = r * t;
  VECTOR4 plane;
  XPlaneTransform(&plane, {0, 2, 0}, {0, -1, 0}, rigid);
  for (const VECTOR3& q : {VECTOR3{0, 2, 0}, VECTOR3{5, 2, -3}, VECTOR3{-1, 2, 8}}) {
    VECTOR3 moved;
    TransformPoint(&moved, q, rigid);
    EXPECT_NEAR(plane.x * moved.x + plane.y * moved.y + plane.z * moved.z + plane.w, 0, 1e-5f);
  }
}

}  // namespace
