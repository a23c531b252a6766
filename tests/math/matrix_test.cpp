#include "math/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <limits>
#include <vector>

#include "math/glm_compare.h"

using namespace zqv;

namespace {

using math_test::FromGlm;
using math_test::kPi;
using math_test::Random;
using math_test::ToGlm;

MATRIX4 Identity() {
  MATRIX4 m;
  return *MatrixIdentity(&m);
}

// Every builder against the GLM function for the same left-handed, 0..1 depth
// matrix, over a table of arguments.
TEST(MatrixBuilders, MatchGlm) {
  struct Case {
    const char* name;
    std::function<MATRIX4()> ours;
    glm::mat4 expected;
  };
  const glm::mat4 I(1.0f);
  const Case cases[] = {
      {"identity", [] { return Identity(); }, I},
      {"translation", [] { MATRIX4 m; return *MatrixTranslation(&m, 1, -2, 3.5f); },
       glm::translate(I, {1, -2, 3.5f})},
      {"scaling", [] { MATRIX4 m; return *MatrixScaling(&m, 2, 0.5f, -1); }, glm::scale(I, {2, 0.5f, -1})},
      {"rotation y", [] { MATRIX4 m; MatrixRotationY(&m, 0.7f); return m; }, glm::rotate(I, 0.7f, {0, 1, 0})},
      {"rotation y negative", [] { MATRIX4 m; MatrixRotationY(&m, -2.5f); return m; },
       glm::rotate(I, -2.5f, {0, 1, 0})},
      {"rotation z", [] { MATRIX4 m; MatrixRotationZ(&m, 1.2f); return m; }, glm::rotate(I, 1.2f, {0, 0, 1})},
      {"perspective", [] { MATRIX4 m; XMatrixPerspective(&m, 80 * 0.017453292f, 16.0f / 9, 5, 1000); return m; },
       glm::perspectiveLH_ZO(80 * 0.017453292f, 16.0f / 9, 5.0f, 1000.0f)},
      {"perspective narrow", [] { MATRIX4 m; XMatrixPerspective(&m, 0.91106188f, 2, 10, 100); return m; },
       glm::perspectiveLH_ZO(0.91106188f, 2.0f, 10.0f, 100.0f)},
      {"perspective size", [] { MATRIX4 m; XMatrixPerspectiveSize(&m, 4, 3, 0.5f, 50); return m; },
       glm::frustumLH_ZO(-2.0f, 2.0f, -1.5f, 1.5f, 0.5f, 50.0f)},
      {"ortho", [] { MATRIX4 m; return *XMatrixOrtho(&m, 2, 2, -0.1f, 10); },
       glm::orthoLH_ZO(-1.0f, 1.0f, -1.0f, 1.0f, -0.1f, 10.0f)},
      {"ortho wide", [] { MATRIX4 m; return *XMatrixOrtho(&m, 3.5f, 2, 1, 3); },
       glm::orthoLH_ZO(-1.75f, 1.75f, -1.0f, 1.0f, 1.0f, 3.0f)},
      {"ortho off centre", [] { MATRIX4 m; return *XMatrixOrthoOffCenter(&m, 0, 640, 480, 0, 0, 1); },
       glm::orthoLH_ZO(0.0f, 640.0f, 480.0f, 0.0f, 0.0f, 1.0f)},
      {"ortho off centre 2", [] { MATRIX4 m; return *XMatrixOrthoOffCenter(&m, -3, 5, -1, 7, 2, 9); },
       glm::orthoLH_ZO(-3.0f, 5.0f, -1.0f, 7.0f, 2.0f, 9.0f)},
      {"look at default camera", [] { MATRIX4 m; XMatrixLookAt(&m, {0, 0, -5}, {0, 0, 0}, {0, 1, 0}); return m; },
       glm::lookAtLH(glm::vec3(0, 0, -5), glm::vec3(0), glm::vec3(0, 1, 0))},
      {"look at oblique", [] { MATRIX4 m; XMatrixLookAt(&m, {3, 7, -2}, {-1, 0.5f, 4}, {0, 1, 0}); return m; },
       glm::lookAtLH(glm::vec3(3, 7, -2), glm::vec3(-1, 0.5f, 4), glm::vec3(0, 1, 0))},
      {"look at cube face", [] { MATRIX4 m; XMatrixLookAt(&m, {1, 2, 3}, {1, 3, 3}, {0, 0, 1}); return m; },
       glm::lookAtLH(glm::vec3(1, 2, 3), glm::vec3(1, 3, 3), glm::vec3(0, 0, 1))},
      {"look at long up", [] { MATRIX4 m; XMatrixLookAt(&m, {0, 0, -50}, {0, 0, 0}, {0, 9, 0}); return m; },
       glm::lookAtLH(glm::vec3(0, 0, -50), glm::vec3(0), glm::vec3(0, 9, 0))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_MATRIX_NEAR(c.ours(), FromGlm(c.expected), 2e-6f);
  }
}

TEST(MatrixBuilders, ProjectionsMapNearToZeroAndFarToOne) {
  MATRIX4 p;
  XMatrixPerspective(&p, 1.0f, 1.5f, 2, 40);
  for (float z : {2.0f, 40.0f}) {
    const glm::vec4 clip = ToGlm(p) * glm::vec4(0.3f, -0.2f, z, 1);
    EXPECT_NEAR(clip.z / clip.w, z == 2.0f ? 0.0f : 1.0f, 1e-6f) << z;
  }
  XMatrixOrtho(&p, 8, 6, 1, 11);
  VECTOR3 out;
  TransformPoint(&out, {4, -3, 1}, p);
  EXPECT_VEC3_NEAR(out, (VECTOR3{1, -1, 0}), 1e-6f);
  TransformPoint(&out, {-4, 3, 11}, p);
  EXPECT_VEC3_NEAR(out, (VECTOR3{-1, 1, 1}), 1e-6f);
}

TEST(MatrixBuilders, LookAtWithEyeOnTargetStaysFinite) {
  MATRIX4 m;
  XMatrixLookAt(&m, {1, 2, 3}, {1, 2, 3}, {0, 1, 0});
  for (float v : m.m) EXPECT_FALSE(std::isnan(v));
}

TEST(MatrixProduct, AppliesTheLeftMatrixFirst) {
  MATRIX4 t, r;
  MatrixTranslation(&t, 10, 0, 0);
  MatrixRotationZ(&r, kPi / 2);
  VECTOR3 p;
  TransformPoint(&p, {1, 0, 0}, t * r);  // to (11, 0, 0), then a quarter turn
  EXPECT_VEC3_NEAR(p, (VECTOR3{0, 11, 0}), 1e-5f);
  TransformPoint(&p, {1, 0, 0}, r * t);  // to (0, 1, 0), then moved
  EXPECT_VEC3_NEAR(p, (VECTOR3{10, 1, 0}), 1e-5f);

  Random rnd;
  for (int i = 0; i < 100; ++i) {
    const MATRIX4 a = rnd.Matrix(-10, 10), b = rnd.Matrix(-10, 10);
    EXPECT_MATRIX_NEAR(a * b, FromGlm(ToGlm(b) * ToGlm(a)), 1e-5f);
    const VECTOR3 v = rnd.Vec3(-10, 10);
    const glm::vec4 expected = ToGlm(a) * glm::vec4(ToGlm(v), 1);
    TransformPoint(&p, v, a);
    EXPECT_VEC3_NEAR(p, expected, 1e-3f);
  }
}

// The four-lane product gives the plain element formula's exact bits,
// whatever the values (signed zeros, denormals and overflow included).
TEST(MatrixProduct, MatchesThePlainFormulaBitForBit) {
  MATRIX4 id, rot, proj, big, tiny, mixed;
  MatrixIdentity(&id);
  MatrixRotationY(&rot, 0.7f);
  XMatrixPerspective(&proj, 1.1f, 0.5625f, 0.01f, 1000.0f);
  for (int k = 0; k < 16; ++k) {
    big.m[k] = (k % 3 ? 1.0f : -1.0f) * 3.0e37f / static_cast<float>(k + 1);
    tiny.m[k] = (k % 2 ? 1.0f : -1.0f) * 1.0e-39f * static_cast<float>(k + 1);
    mixed.m[k] = k % 4 == 0 ? -0.0f : (k % 4 == 1 ? 1.0e20f : (k % 4 == 2 ? -1.0e-20f : 0.333f * k));
  }
  Random rnd;
  std::vector<MATRIX4> cases = {id, rot, proj, big, tiny, mixed};
  for (int i = 0; i < 20; ++i) cases.push_back(rnd.Matrix(-100, 100));
  for (const MATRIX4& a : cases) {
    for (const MATRIX4& b : cases) {
      const MATRIX4 fast = a * b, plain = MatrixMultiplyPlain(a, b);
      EXPECT_EQ(0, std::memcmp(fast.m, plain.m, sizeof fast.m));
    }
  }
}

TEST(MatrixInverse, MatchesGlmOnInvertibleMatrices) {
  Random rnd;
  for (int i = 0; i < 200; ++i) {
    const MATRIX4 a = rnd.Matrix(-5, 5);
    if (std::fabs(glm::determinant(ToGlm(a))) < 1.0f) continue;  // keep the comparison well conditioned
    MATRIX4 inv;
    ASSERT_TRUE(MatrixInverse(&inv, a));
    EXPECT_MATRIX_NEAR(inv, FromGlm(glm::inverse(ToGlm(a))), 1e-4f);
    EXPECT_MATRIX_NEAR(a * inv, Identity(), 1e-4f);
  }
  // A typical affine world matrix, inverted in place.
  MATRIX4 r, s, t;
  MatrixRotationY(&r, 0.3f);
  MatrixScaling(&s, 2, 3, 4);
  MatrixTranslation(&t, 5, -6, 7);
  MATRIX4 world = s * r * t;
  const MATRIX4 original = world;
  ASSERT_TRUE(MatrixInverse(&world, world));
  EXPECT_MATRIX_NEAR(original * world, Identity(), 1e-6f);
}

// Adjugate computed independently: transposed cofactors from 3x3 minors, in double.
MATRIX4 ReferenceAdjugate(const MATRIX4& a) {
  MATRIX4 adj;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      double minor[9];
      int k = 0;
      for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
          if (i != r && j != c) minor[k++] = a.m[4 * i + j];
        }
      }
      const double det = minor[0] * (minor[4] * minor[8] - minor[5] * minor[7]) -
                         minor[1] * (minor[3] * minor[8] - minor[5] * minor[6]) +
                         minor[2] * (minor[3] * minor[7] - minor[4] * minor[6]);
      adj.m[4 * c + r] = static_cast<float>(((r + c) % 2 ? -1 : 1) * det);
    }
  }
  return adj;
}

TEST(MatrixInverse, SingularMatrixFailsAndLeavesTheAdjugate) {
  MATRIX4 flatten;
  MatrixScaling(&flatten, 2, 0, 3);
  MATRIX4 moved;
  MatrixTranslation(&moved, 4, 5, 6);
  const MATRIX4 cases[] = {
      MATRIX4{},                                                         // zero
      MATRIX4{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},  // rank 2
      MATRIX4{{1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 0, 0, 0, 1, 1}},         // two parallel rows
      flatten * moved,                                                   // a squashed axis
  };
  for (const MATRIX4& a : cases) {
    MATRIX4 out;
    EXPECT_FALSE(MatrixInverse(&out, a)) << math_test::Dump(a);
    EXPECT_MATRIX_NEAR(out, ReferenceAdjugate(a), 1e-5f);
    // What callers that ignore the result get: A x adj(A) = det I = 0.
    EXPECT_MATRIX_NEAR(a * out, MATRIX4{}, 1e-3f);
  }
}

TEST(MatrixInverse, NanDeterminantCountsAsNonZero) {
  MATRIX4 a = Identity();
  a.m[0] = std::numeric_limits<float>::quiet_NaN();
  MATRIX4 out;
  EXPECT_TRUE(MatrixInverse(&out, a));
  EXPECT_TRUE(std::isnan(out.m[5]));
}

// The engine's rotation of (x, y, z, w) is GLM's rotation of the conjugate:
// the same turn written for row vectors in a left-handed frame.
MATRIX4 GlmRotation(const glm::quat& q) { return FromGlm(glm::mat4_cast(glm::conjugate(q))); }

TEST(Quaternion, MatrixFromQuaternionMatchesGlmWithEitherTranslationOrder) {
  Random rnd;
  for (int i = 0; i < 100; ++i) {
    const glm::quat q = rnd.UnitQuat();
    const VECTOR3 t = rnd.Vec3(-20, 20);
    MATRIX4 translation;
    MatrixTranslation(&translation, t.x, t.y, t.z);
    MATRIX4 out;
    XMatrixFromQuaternion(&out, q.x, q.y, q.z, q.w, t.x, t.y, t.z, true);
    EXPECT_MATRIX_NEAR(out, GlmRotation(q) * translation, 1e-5f);
    EXPECT_EQ(out.m[12], t.x);  // rotate first: the translation is kept as given
    XMatrixFromQuaternion(&out, q.x, q.y, q.z, q.w, t.x, t.y, t.z, false);
    EXPECT_MATRIX_NEAR(out, translation * GlmRotation(q), 1e-5f);
  }
  // Not normalised first: a doubled quaternion does not give a rotation.
  MATRIX4 out;
  XMatrixFromQuaternion(&out, 0, 0, 0, 2, 0, 0, 0, true);
  EXPECT_MATRIX_NEAR(out, Identity(), 0);
  XMatrixFromQuaternion(&out, 0, 0, 2, 0, 0, 0, 0, true);
  EXPECT_FLOAT_EQ(out.m[0], -7);
}

void ExpectSameRotation(const QUATERNION& q, const glm::quat& expected, float tol) {
  // q and -q are the same rotation; the engine keeps w non-negative.
  const float sign = expected.w < 0 ? -1.0f : 1.0f;
  EXPECT_NEAR(q.x, sign * expected.x, tol);
  EXPECT_NEAR(q.y, sign * expected.y, tol);
  EXPECT_NEAR(q.z, sign * expected.z, tol);
  EXPECT_NEAR(q.w, sign * expected.w, tol);
}

TEST(Quaternion, FromMatrixInvertsTheRotationMatrix) {
  QUATERNION q{9, 9, 9, 9};
  q.XQuaternionFromMatrix(Identity());
  EXPECT_EQ(q.x, 0.0f);
  EXPECT_EQ(q.y, 0.0f);
  EXPECT_EQ(q.z, 0.0f);
  EXPECT_EQ(q.w, 1.0f);

  for (float angle : {-3.0f, -1.5f, -0.2f, 0.0f, 0.4f, 1.0f, 2.9f}) {
    SCOPED_TRACE(angle);
    MATRIX4 rz;
    MatrixRotationZ(&rz, angle);
    QUATERNION r{};
    XQuaternionFromMatrix(&r, rz);
    EXPECT_NEAR(r.x, 0, 1e-6f);
    EXPECT_NEAR(r.y, 0, 1e-6f);
    EXPECT_NEAR(r.z, -std::sin(angle / 2), 1e-6f);
    EXPECT_NEAR(r.w, std::cos(angle / 2), 1e-6f);
    MATRIX4 back;
    XMatrixFromQuaternion(&back, r.x, r.y, r.z, r.w, 0, 0, 0, true);
    EXPECT_MATRIX_NEAR(back, rz, 1e-5f);
  }

  Random rnd;
  for (int i = 0; i < 200; ++i) {
    const glm::quat g = rnd.UnitQuat();
    QUATERNION fromMember{}, fromFree{};
    const MATRIX4 m = GlmRotation(g);
    const QUATERNION& returned = fromMember.XQuaternionFromMatrix(m);
    EXPECT_EQ(&returned, &fromMember);
    XQuaternionFromMatrix(&fromFree, m);
    ExpectSameRotation(fromMember, g, 2e-3f);
    ExpectSameRotation(fromFree, g, 2e-3f);
    // The same matrix read by GLM gives the conjugate quaternion.
    ExpectSameRotation(fromMember, glm::conjugate(glm::quat_cast(ToGlm(m))), 2e-3f);
  }
}

TEST(Quaternion, DecomposeSplitsScaleRotationAndTranslation) {
  Random rnd;
  for (int i = 0; i < 100; ++i) {
    const glm::quat g = rnd.UnitQuat();
    const glm::vec3 s(rnd.Uniform(0.1f, 5), rnd.Uniform(0.1f, 5), rnd.Uniform(0.1f, 5));
    const glm::vec3 t(rnd.Uniform(-9, 9), rnd.Uniform(-9, 9), rnd.Uniform(-9, 9));
    // Row i of the engine matrix is axis i scaled by s[i].
    const MATRIX4 m =
        FromGlm(glm::translate(glm::mat4(1), t) * glm::mat4_cast(glm::conjugate(g)) * glm::scale(glm::mat4(1), s));
    QUATERNION q;
    VECTOR3 translation, scale;
    XMatrixDecompose(m, &q, &translation, &scale);
    ExpectSameRotation(q, g, 2e-3f);
    EXPECT_VEC3_NEAR(translation, t, 1e-6f);
    EXPECT_VEC3_NEAR(scale, s, 1e-5f);
  }
}

// The engine matrix of a turn by angle about axis, worked out in double and
// rounded once.
MATRIX4 TurnMatrix(glm::dvec3 axis, double angle) {
  const glm::dmat4 g = glm::mat4_cast(glm::conjugate(glm::angleAxis(angle, glm::normalize(axis))));
  return FromGlm(glm::mat4(g));
}

MATRIX4 MatrixOf(const QUATERNION& q) {
  MATRIX4 m;
  return *XMatrixFromQuaternion(&m, q.x, q.y, q.z, q.w, 0, 0, 0, true);
}

// At a half turn m9 - m6, m2 - m8 and m4 - m1 all vanish; the axis must still
// come back with its mixed signs, not mirrored to (1, 1, 0) and the like.
TEST(Quaternion, HalfTurnsKeepTheirAxis) {
  const MATRIX4 exact{{0, -1, 0, 0, -1, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}};  // about (1, -1, 0)
  QUATERNION q;
  q.XQuaternionFromMatrix(exact);
  const float sign = q.x < 0 ? -1.0f : 1.0f;
  EXPECT_NEAR(sign * q.x, 0.70710678f, 1e-6f);
  EXPECT_NEAR(sign * q.y, -0.70710678f, 1e-6f);
  EXPECT_EQ(q.z, 0.0f);
  EXPECT_EQ(q.w, 0.0f);

  const glm::dvec3 axes[] = {{1, -1, 0}, {1, 0, -1}, {0, 1, -1}, {1, -2, 2}, {-1, 1, 1}, {3, -1, -2}, {0, 0, -1}};
  for (const glm::dvec3& axis : axes) {
    SCOPED_TRACE(testing::Message() << axis.x << " " << axis.y << " " << axis.z);
    const MATRIX4 m = TurnMatrix(axis, glm::pi<double>());
    XQuaternionFromMatrix(&q, m);
    EXPECT_GE(q.w, 0.0f);
    EXPECT_MATRIX_NEAR(MatrixOf(q), m, 1e-5f);
    // The decomposition reads the rotation the same way.
    MATRIX4 scaled = m;
    for (int i = 0; i < 12; ++i) scaled.m[i] *= 1.0f + static_cast<float>(i / 4);
    scaled.m[13] = 4;
    VECTOR3 translation, scale;
    XMatrixDecompose(scaled, &q, &translation, &scale);
    EXPECT_MATRIX_NEAR(MatrixOf(q), m, 1e-5f);
  }

  // Just short of a half turn the turn keeps its direction too; single
  // precision leaves about 2e-3 there.
  Random rnd;
  for (int i = 0; i < 300; ++i) {
    const VECTOR3 a = rnd.Vec3(-1, 1);
    const double shortBy[] = {0, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 3e-3, 1e-2};
    const double by = shortBy[i % 8];
    SCOPED_TRACE(testing::Message() << a.x << " " << a.y << " " << a.z << " short by " << by);
    const MATRIX4 m = TurnMatrix({a.x, a.y, a.z}, glm::pi<double>() - by);
    XQuaternionFromMatrix(&q, m);
    EXPECT_GE(q.w, 0.0f);
    EXPECT_MATRIX_NEAR(MatrixOf(q), m, 2e-3f);
  }
}

// The method as it stands for every rotation away from a half turn: signs
// from the differences, nothing else.
QUATERNION PlainQuaternion(const MATRIX4& m) {
  auto half = [](float v) { return v > 0.0f ? 0.5f * std::sqrt(v) : 0.0f; };
  const float* e = m.m;
  float x = half(1.0f + e[0] - e[5] - e[10]), y = half(1.0f - e[0] + e[5] - e[10]);
  float z = half(1.0f - e[0] - e[5] + e[10]), w = half(1.0f + e[0] + e[5] + e[10]);
  if (e[9] - e[6] < 0.0f) x = -x;
  if (e[2] - e[8] < 0.0f) y = -y;
  if (e[4] - e[1] < 0.0f) z = -z;
  const float len = std::sqrt(x * x + y * y + z * z + w * w);
  return {x / len, y / len, z / len, w / len};
}

void ExpectSameBits(const QUATERNION& a, const QUATERNION& b) {
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0)
      << a.x << " " << a.y << " " << a.z << " " << a.w << " vs " << b.x << " " << b.y << " " << b.z << " " << b.w;
}

TEST(Quaternion, AwayFromHalfTurnsTheResultIsUnchanged) {
  QUATERNION q;
  // Rotations about Z right up to, and at, a half turn either way.
  for (float angle : {-kPi, -3.1415f, -3.14f, -3.0f, -1.0f, 0.0f, 0.5f, 2.9f, 3.14f, 3.1415f, kPi}) {
    SCOPED_TRACE(angle);
    MATRIX4 rz;
    MatrixRotationZ(&rz, angle);
    ExpectSameBits(q.XQuaternionFromMatrix(rz), PlainQuaternion(rz));
  }
  Random rnd;
  for (int i = 0; i < 2000; ++i) {
    const glm::quat g = rnd.UnitQuat();
    if (std::fabs(g.w) < 0.01f) continue;
    const MATRIX4 m = GlmRotation(g);
    ExpectSameBits(q.XQuaternionFromMatrix(m), PlainQuaternion(m));
  }
}

TEST(Quaternion, DecomposeOfAZeroAxisGivesNoNan) {
  MATRIX4 m;
  MatrixScaling(&m, 0, 2, 3);
  m.m[12] = 1;
  QUATERNION q;
  VECTOR3 translation, scale;
  XMatrixDecompose(m, &q, &translation, &scale);
  for (float v : {q.x, q.y, q.z, q.w}) EXPECT_FALSE(std::isnan(v));
  EXPECT_VEC3_NEAR(scale, (VECTOR3{0, 2, 3}), 0);
  EXPECT_EQ(translation.x, 1.0f);
}

}  // namespace
