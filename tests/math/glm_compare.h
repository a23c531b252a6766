// Bridges between the engine's math records and GLM, the reference the math
// tests check against.
//
// GLM multiplies column vectors and stores column by column; the engine
// multiplies row vectors and stores row by row. The two transposes cancel, so
// the sixteen floats of an engine matrix are exactly glm::value_ptr of the
// matching GLM matrix, and the engine's A * B (A first) is GLM's B * A.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <random>
#include <string>

#include "math/matrix.h"

namespace zqv {

namespace math_test {

inline constexpr float kPi = 3.14159265358979f;

inline glm::mat4 ToGlm(const MATRIX4& m) { return glm::make_mat4(m.m); }

inline MATRIX4 FromGlm(const glm::mat4& g) {
  MATRIX4 m;
  std::memcpy(m.m, glm::value_ptr(g), sizeof m.m);
  return m;
}

inline glm::vec3 ToGlm(const VECTOR3& v) { return {v.x, v.y, v.z}; }

// Largest element difference relative to the larger magnitude (at least 1).
inline float MatrixError(const MATRIX4& a, const MATRIX4& b) {
  float worst = 0;
  for (int i = 0; i < 16; ++i) {
    const float scale = std::fmax(1.0f, std::fmax(std::fabs(a.m[i]), std::fabs(b.m[i])));
    worst = std::fmax(worst, std::fabs(a.m[i] - b.m[i]) / scale);
  }
  return worst;
}

inline std::string Dump(const MATRIX4& m) {
  std::string s;
  for (int i = 0; i < 16; ++i) {
    s += std::to_string(m.m[i]) + (i % 4 == 3 ? "\n" : " ");
  }
  return s;
}

#define EXPECT_MATRIX_NEAR(a, b, tol)                                                          \
  EXPECT_LE(::math_test::MatrixError((a), (b)), (tol)) << "got\n"                              \
                                                       << ::math_test::Dump(a) << "expected\n" \
                                                       << ::math_test::Dump(b)

#define EXPECT_VEC3_NEAR(a, b, tol) \
  do {                              \
    EXPECT_NEAR((a).x, (b).x, tol); \
    EXPECT_NEAR((a).y, (b).y, tol); \
    EXPECT_NEAR((a).z, (b).z, tol); \
  } while (0)

// Fixed seed: failures must be reproducible.
class Random {
 public:
  float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_engine); }
  VECTOR3 Vec3(float lo, float hi) { return {Uniform(lo, hi), Uniform(lo, hi), Uniform(lo, hi)}; }
  MATRIX4 Matrix(float lo, float hi) {
    MATRIX4 m;
    for (float& v : m.m) v = Uniform(lo, hi);
    return m;
  }
  glm::quat UnitQuat() {
    glm::quat q(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1));
    return glm::normalize(q);
  }

 private:
  std::mt19937 m_engine{12345};
};

}  // namespace math_test

}  // namespace zqv
