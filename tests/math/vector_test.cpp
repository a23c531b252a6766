#include "math/vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtx/rotate_vector.hpp>

#include "math/glm_compare.h"
#include "math/vector_ops.h"

using namespace zqv;

namespace {

using math_test::Random;
using math_test::ToGlm;

TEST(Vector3, LengthMatchesGlmAndFallsBackToSquaredLengthUnderTheGuard) {
  struct Case {
    VECTOR3 v;
    float length;
  };
  const Case cases[] = {
      {{3, 4, 0}, 5},           {{0, 0, 0}, 0},
      {{-2, 0, 0}, 2},          {{1e-16f, 0, 0}, 1e-32f},  // squared length 1e-32 is below the guard
      {{1e-14f, 0, 0}, 1e-14f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(c.v.Length(), c.length) << c.v.x << " " << c.v.y << " " << c.v.z;
  }
  Random rnd;
  for (int i = 0; i < 200; ++i) {
    const VECTOR3 v = rnd.Vec3(-100, 100);
    EXPECT_FLOAT_EQ(v.Length(), glm::length(ToGlm(v)));
  }
}

TEST(Vector3, NormalizedMatchesGlmAndLeavesTinyVectorsAlone) {
  Random rnd;
  for (int i = 0; i < 200; ++i) {
    const VECTOR3 v = rnd.Vec3(-100, 100);
    const glm::vec3 expected = glm::normalize(ToGlm(v));
    const VECTOR3 n = v.Normalized();
    EXPECT_VEC3_NEAR(n, expected, 1e-6f);
  }
  const VECTOR3 zero{0, 0, 0};
  const VECTOR3 tiny{1e-16f, -1e-16f, 0};
  for (const VECTOR3& v : {zero, tiny}) {
    const VECTOR3 n = v.Normalized();
    EXPECT_EQ(n.x, v.x);
    EXPECT_EQ(n.y, v.y);
    EXPECT_EQ(n.z, v.z);
  }
}

TEST(Vector3, AddSubScaleAreComponentWise) {
  const VECTOR3 a{1, 2, 3}, b{-4, 0.5f, 10};
  const VECTOR3 sum = a.Add(b), diff = a.Sub(b), scaled = a.Scale(-2);
  EXPECT_VEC3_NEAR(sum, (VECTOR3{-3, 2.5f, 13}), 0);
  EXPECT_VEC3_NEAR(diff, (VECTOR3{5, 1.5f, -7}), 0);
  EXPECT_VEC3_NEAR(scaled, (VECTOR3{-2, -4, -6}), 0);
}

// The free helpers agree with the members and GLM, and sum a dot product
// left to right: (x + y) + z, which a different order would round otherwise.
TEST(VectorOps, AgreeWithTheMembersAndGlmAndSumInTheirOrder) {
  const VECTOR3 a{1, 2, 3}, b{-4, 0.5f, 10};
  EXPECT_VEC3_NEAR(zqv::vec::add(a, b), a.Add(b), 0);
  EXPECT_VEC3_NEAR(zqv::vec::sub(a, b), a.Sub(b), 0);
  EXPECT_VEC3_NEAR(zqv::vec::scale(a, -2), a.Scale(-2), 0);
  const glm::vec3 ga(1, 2, 3), gb(-4, 0.5f, 10);
  const glm::vec3 gc = glm::cross(ga, gb);
  EXPECT_VEC3_NEAR(zqv::vec::cross(a, b), (VECTOR3{gc.x, gc.y, gc.z}), 0);
  EXPECT_EQ(zqv::vec::dot(a, b), glm::dot(ga, gb));
  EXPECT_EQ(zqv::vec::length(a), a.Length());
  EXPECT_EQ(zqv::vec::component(b, 1), 0.5f);
  const VECTOR3 big{1e8f, 1.0f, -1e8f}, ones{1, 1, 1};
  EXPECT_EQ(zqv::vec::dot(big, ones), (1e8f + 1.0f) + -1e8f) << "left to right: the 1 is lost";
}

TEST(Vector3, MinusAssignChangesTheLeftSideAndReturnsACopy) {
  VECTOR3 a{1, 2, 3};
  VECTOR3 result = (a -= VECTOR3{-4, 0.5f, 10});
  EXPECT_VEC3_NEAR(a, (VECTOR3{5, 1.5f, -7}), 0);
  EXPECT_VEC3_NEAR(result, a, 0);
  result.x = 100;
  EXPECT_EQ(a.x, 5.0f) << "the result is a copy";
}

TEST(Vector4, ColourUnpacksRedFromTheLowestByte) {
  VECTOR4 colour(255, 255, 255, 255);
  const VECTOR4 out = colour.XColorFromRGBA32(0x80FF3300u);
  for (const VECTOR4& v : {colour, out}) {
    EXPECT_FLOAT_EQ(v.x, 0.0f);
    EXPECT_FLOAT_EQ(v.y, 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(v.z, 1.0f);
    EXPECT_FLOAT_EQ(v.w, 0x80 / 255.0f);
  }
  colour.XColorFromRGBA32(0xFFFFFFFFu);  // -1 is opaque white
  EXPECT_EQ(colour.x + colour.y + colour.z + colour.w, 4.0f);
}

TEST(Vector4, ColourPacksTruncatedLowBytesRedFirst) {
  EXPECT_EQ(VECTOR4(0.5f, 0.5f, 0.5f, 1.0f).ToColor32(), 0xFF7F7F7Fu) << "0.5 x 255 truncates to 127";
  EXPECT_EQ(VECTOR4(1.0f, 0.0f, 0x33 / 255.0f, 0x80 / 255.0f).ToColor32(), 0x803300FFu);
  EXPECT_EQ(VECTOR4(2.0f, -1.0f / 255.0f, 0.0f, 0.0f).ToColor32(), 0x0000FFFEu) << "low bytes kept: 510, -1";
  VECTOR4 colour;
  EXPECT_EQ(colour.XColorFromRGBA32(0x12345678u).ToColor32(), 0x12345678u) << "round trip";
}

TEST(Vector3, RotateAxisMatchesGlmRightHandRule) {
  // A quarter turn about +z takes +x to +y.
  VECTOR3 out;
  XVec3RotateAxis(&out, {1, 0, 0}, {0, 0, 5}, math_test::kPi / 2);
  EXPECT_VEC3_NEAR(out, (VECTOR3{0, 1, 0}), 1e-6f);

  Random rnd;
  for (int i = 0; i < 200; ++i) {
    const VECTOR3 v = rnd.Vec3(-10, 10);
    const VECTOR3 axis = rnd.Vec3(-3, 3);  // not of unit length
    const float angle = rnd.Uniform(-7, 7);
    const glm::vec3 expected = glm::rotate(ToGlm(v), angle, glm::normalize(ToGlm(axis)));
    EXPECT_VEC3_NEAR(*XVec3RotateAxis(&out, v, axis, angle), expected, 1e-4f);
  }

  // The output may be the input.
  VECTOR3 v{0, 0, 2};
  XVec3RotateAxis(&v, v, {1, 0, 0}, math_test::kPi / 2);
  EXPECT_VEC3_NEAR(v, (VECTOR3{0, -2, 0}), 1e-6f);
}

TEST(Quaternion, NlerpIsTheNormalisedComponentBlend) {
  Random rnd;
  for (int i = 0; i < 100; ++i) {
    const glm::quat ga = rnd.UnitQuat(), gb = rnd.UnitQuat();
    const float t = rnd.Uniform(0, 1);
    const glm::vec4 expected =
        glm::normalize(glm::mix(glm::vec4(ga.x, ga.y, ga.z, ga.w), glm::vec4(gb.x, gb.y, gb.z, gb.w), t));
    QUATERNION out;
    XQuaternionNlerp(&out, {ga.x, ga.y, ga.z, ga.w}, {gb.x, gb.y, gb.z, gb.w}, t);
    EXPECT_NEAR(out.x, expected.x, 1e-5f);
    EXPECT_NEAR(out.y, expected.y, 1e-5f);
    EXPECT_NEAR(out.z, expected.z, 1e-5f);
    EXPECT_NEAR(out.w, expected.w, 1e-5f);
  }
  // Halfway between opposite quaternions is the zero vector, left unnormalised.
  QUATERNION out;
  XQuaternionNlerp(&out, {0, 0, 0, 1}, {0, 0, 0, -1}, 0.5f);
  EXPECT_EQ(out.w, 0.0f);
  EXPECT_FALSE(std::isnan(out.x));
}

}  // namespace
