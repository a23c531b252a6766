// Reflection, oblique near plane and interpolation of transforms.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include "math/glm_compare.h"
#include "math/matrix.h"

using namespace zqv;

namespace {

using math_test::FromGlm;
using math_test::kPi;
using math_test::Random;
using math_test::ToGlm;

TEST(Reflect, MirrorsEveryPointAcrossThePlane) {
  Random rnd;
  struct Case {
    VECTOR3 point, normal;
  };
  Case cases[] = {
      {{0, 2, 0}, {0, -1, 0}},  // the table's floor mirror
      {{1, 2, 3}, {1, 1, 1}},   // equal components
      {{0, 0, 0}, {-2, -2, -2}},
      {{5, -1, 0}, {0, 0, 7}},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  for (int i = 0; i < 50; ++i) all.push_back({rnd.Vec3(-10, 10), rnd.Vec3(-3, 3)});

  for (const Case& c : all) {
    SCOPED_TRACE(testing::Message() << "normal " << c.normal.x << " " << c.normal.y << " " << c.normal.z);
    MATRIX4 m;
    XMatrixReflect(&m, c.point, c.normal);
    const glm::vec3 p = ToGlm(c.point), n = ToGlm(c.normal);
    for (int j = 0; j < 5; ++j) {
      const VECTOR3 q = rnd.Vec3(-20, 20);
      const glm::vec3 expected = ToGlm(q) - 2 * glm::dot(ToGlm(q) - p, n) / glm::dot(n, n) * n;
      VECTOR3 out;
      TransformPoint(&out, q, m);
      EXPECT_VEC3_NEAR(out, expected, 1e-4f);
    }
    MATRIX4 identity;
    EXPECT_MATRIX_NEAR(m * m, *MatrixIdentity(&identity), 1e-5f);
    EXPECT_NEAR(glm::determinant(ToGlm(m)), -1.0f, 1e-5f);
  }
}

TEST(Reflect, ZeroNormalGivesTheIdentity) {
  MATRIX4 m, identity;
  XMatrixReflect(&m, {1, 2, 3}, {0, 0, 0});
  EXPECT_MATRIX_NEAR(m, *MatrixIdentity(&identity), 0);
}

// The oblique projection clips at the given plane: points on it land on the
// near clip plane (clip z = -w, where the flipped desktop projection and a
// right-handed OpenGL projection both put it), points beyond it inside.
TEST(ObliqueNearPlane, MovesTheNearPlaneOntoTheClipPlane) {
  MATRIX4 leftHanded;
  XMatrixPerspective(&leftHanded, 1.0f, 1.5f, 1, 100);
  const MATRIX4 rightHanded = FromGlm(glm::perspectiveRH_NO(1.0f, 1.5f, 1.0f, 100.0f));
  struct Case {
    const char* name;
    MATRIX4 projection;
    bool flip;
    VECTOR4 plane;
    float forward;  // the viewing direction along z
  };
  const Case cases[] = {
      {"left-handed flipped", leftHanded, true, VECTOR4(0, 0.3f, 1, -4), 1},
      {"right-handed", rightHanded, false, VECTOR4(0, 0.3f, -1, -4), -1},
      {"right-handed tilted", rightHanded, false, VECTOR4(0.2f, -0.1f, -1, -6), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MATRIX4 out = c.projection;
    ASSERT_EQ(XMatrixObliqueNearPlane(&out, out, c.plane, c.flip), &out);  // in place

    for (int i = 0; i < 16; ++i) {
      if (i % 4 == 2) continue;
      const bool negated = c.flip && (i == 1 || i == 5 || i == 9);
      EXPECT_EQ(out.m[i], negated ? -c.projection.m[i] : c.projection.m[i]) << "element " << i;
    }

    const glm::mat4 g = ToGlm(out);
    auto ndcDepth = [&](float x, float y, float z) {
      const glm::vec4 clip = g * glm::vec4(x, y, z, 1);
      return clip.z / clip.w;
    };
    for (float x : {-1.0f, 0.0f, 2.0f}) {
      for (float y : {-1.0f, 0.5f}) {
        // Solve the plane for z.
        const float z = -(c.plane.x * x + c.plane.y * y + c.plane.w) / c.plane.z;
        EXPECT_NEAR(ndcDepth(x, y, z), -1.0f, 1e-4f) << x << " " << y;
        EXPECT_GT(ndcDepth(x, y, z + c.forward), -1.0f);
        EXPECT_LT(ndcDepth(x, y, z - c.forward * 0.5f), -1.0f);
      }
    }
  }
}

// Reference: GLM's spherical blend of the two rotations with linear scale
// and translation, for matrices built as scale, then rotation, then
// translation.
struct Transform {
  glm::quat rotation;
  glm::vec3 scale, translation;
  MATRIX4 Matrix() const {
    return FromGlm(glm::translate(glm::mat4(1), translation) * glm::mat4_cast(rotation) *
                   glm::scale(glm::mat4(1), scale));
  }
};

// With equal axis lengths the axis differences are perpendicular to the
// rotation axis, and the result is GLM's spherical blend.
TEST(Interpolate, MatchesSphericalBlendOfRandomTransforms) {
  Random rnd;
  int compared = 0;
  while (compared < 100) {
    const glm::vec3 scale(rnd.Uniform(0.2f, 4), rnd.Uniform(0.2f, 4), rnd.Uniform(0.2f, 4));
    const Transform from{rnd.UnitQuat(), scale, {rnd.Uniform(-9, 9), rnd.Uniform(-9, 9), rnd.Uniform(-9, 9)}};
    const Transform to{rnd.UnitQuat(), scale, {rnd.Uniform(-9, 9), rnd.Uniform(-9, 9), rnd.Uniform(-9, 9)}};
    const float angle = 2 * std::acos(std::fabs(glm::dot(from.rotation, to.rotation)));
    if (angle < 0.1f || angle > 3.0f) continue;  // keep clear of no turn and half turns
    ++compared;
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f}) {
      SCOPED_TRACE(testing::Message() << "t " << t << " angle " << angle);
      const Transform expected{glm::slerp(from.rotation, to.rotation, t), scale,
                               glm::mix(from.translation, to.translation, t)};
      MATRIX4 out;
      XMatrixInterpolate(&out, from.Matrix(), to.Matrix(), t);
      EXPECT_MATRIX_NEAR(out, expected.Matrix(), 1e-4f);
    }
  }
}

TEST(Interpolate, BlendsAxisLengthsLinearly) {
  Random rnd;
  for (int i = 0; i < 50; ++i) {
    const Transform from{rnd.UnitQuat(), {rnd.Uniform(0.2f, 4), rnd.Uniform(0.2f, 4), rnd.Uniform(0.2f, 4)}, {}};
    const Transform to{rnd.UnitQuat(), {rnd.Uniform(0.2f, 4), rnd.Uniform(0.2f, 4), rnd.Uniform(0.2f, 4)}, {}};
    const float t = rnd.Uniform(0, 1);
    MATRIX4 out;
    XMatrixInterpolate(&out, from.Matrix(), to.Matrix(), t);
    const glm::vec3 lengths = glm::mix(from.scale, to.scale, t);
    for (int row = 0; row < 3; ++row) {
      const VECTOR3 axis{out.m[4 * row], out.m[4 * row + 1], out.m[4 * row + 2]};
      EXPECT_NEAR(axis.Length(), lengths[row], 1e-4f) << "row " << row;
    }
  }
}

TEST(Interpolate, KeepsFromAxesWhenTurnsAreTooSmall) {
  // Rows of length 10 turned by 0.0008 radians: the rows differ noticeably
  // but the angle is under the 0.001 threshold, so the axes stay the first
  // matrix's whatever the factor; lengths and translation still blend.
  MATRIX4 from, to, rotation, out;
  MatrixScaling(&from, 10, 10, 10);
  MatrixRotationZ(&rotation, 0.0008f);
  to = from * rotation;
  MatrixScaling(&rotation, 2, 1, 1);
  to = rotation * to;
  to.m[12] = 2;
  to.m[13] = 4;
  to.m[14] = 6;
  XMatrixInterpolate(&out, from, to, 1);
  const MATRIX4 expected{{20, 0, 0, 0, 0, 10, 0, 0, 0, 0, 10, 0, 2, 4, 6, 1}};
  EXPECT_MATRIX_NEAR(out, expected, 1e-6f);
}

TEST(Interpolate, TakesToAxesAtFromLengthsWhenFewerThanTwoRowsChange) {
  // Rows turned by 0.0002 radians differ by less than 1e-6 squared: the
  // result takes the second matrix's axes, even at t = 0.
  MATRIX4 from, to, rotation, out;
  MatrixScaling(&from, 2, 3, 4);
  from.m[12] = 7;
  MatrixRotationZ(&rotation, 0.0002f);
  to = from * rotation;
  to.m[12] = -1;
  XMatrixInterpolate(&out, from, to, 0);
  MATRIX4 expected = to;  // the second matrix's axes, the first one's translation
  expected.m[12] = 7;
  expected.m[13] = 0;
  EXPECT_MATRIX_NEAR(out, expected, 1e-6f);
  EXPECT_NE(out.m[1], 0.0f);
}

TEST(Interpolate, HalfTurnReachesTheTargetAndMayOverwriteItsInput) {
  MATRIX4 from, to, out;
  MatrixIdentity(&from);
  MatrixRotationZ(&to, kPi);
  XMatrixInterpolate(&out, from, to, 1);
  EXPECT_MATRIX_NEAR(out, to, 1e-5f);
  XMatrixInterpolate(&out, from, to, 0.5f);
  EXPECT_NEAR(out.m[0], 0, 1e-5f);  // a quarter turn, either way round
  EXPECT_NEAR(std::fabs(out.m[1]), 1, 1e-5f);
  EXPECT_NEAR(out.m[10], 1, 1e-6f);

  // Output aliasing an input, as animation blending does.
  MATRIX4 blended = to;
  XMatrixInterpolate(&blended, from, blended, 0.5f);
  EXPECT_MATRIX_NEAR(blended, out, 0);
}

TEST(Interpolate, CopiesTheLastColumnFromTheFirstMatrix) {
  MATRIX4 from, to, out;
  MatrixRotationY(&from, 0.2f);
  MatrixRotationY(&to, 1.2f);
  from.m[3] = 0.5f;
  from.m[15] = 2;
  to.m[7] = 9;
  XMatrixInterpolate(&out, from, to, 0.75f);
  EXPECT_EQ(out.m[3], 0.5f);
  EXPECT_EQ(out.m[7], 0.0f);
  EXPECT_EQ(out.m[11], 0.0f);
  EXPECT_EQ(out.m[15], 2.0f);
  MATRIX4 expected;
  MatrixRotationY(&expected, 0.95f);
  for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10}) EXPECT_NEAR(out.m[i], expected.m[i], 1e-5f) << i;
}

}  // namespace
