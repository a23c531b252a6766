// Small helpers shared by the physics tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "math/vector.h"
#include "phy/body.h"

namespace phy_test {

using namespace zqv;

inline QUATERNION AxisAngle(VECTOR3 axis, float degrees) {
  const float half = degrees * 3.14159265358979f / 360.0f;
  const float len = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
  const float s = std::sin(half) / len;
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

inline ::testing::AssertionResult Near(const VECTOR3& got, const VECTOR3& want, float tol = 1e-5f) {
  if (std::fabs(got.x - want.x) <= tol && std::fabs(got.y - want.y) <= tol && std::fabs(got.z - want.z) <= tol) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "got (" << got.x << ", " << got.y << ", " << got.z << "), want (" << want.x
                                       << ", " << want.y << ", " << want.z << ")";
}

inline ::testing::AssertionResult BoxNear(const float* got, const float (&want)[6], float tol = 1e-5f) {
  for (int i = 0; i < 6; ++i) {
    if (!(std::fabs(got[i] - want[i]) <= tol)) {
      auto failure = ::testing::AssertionFailure() << "box (";
      for (int j = 0; j < 6; ++j) failure << got[j] << (j < 5 ? ", " : ")");
      failure << ", want (";
      for (int j = 0; j < 6; ++j) failure << want[j] << (j < 5 ? ", " : ")");
      return failure;
    }
  }
  return ::testing::AssertionSuccess();
}

// The table's ball: radius 1, mass 0.07, the scalar inertia of a solid sphere.
inline constexpr float kBallMass = 0.07f;
inline constexpr float kBallInertia = 0.4f * kBallMass;

inline void MakeBall(zqv::phy::c_body* body) {
  body->mass = kBallMass;
  body->inverse_mass = 1.0f / kBallMass;
  body->inertia = kBallInertia;
}

// Velocity of a point of the body at offset r from its centre.
inline VECTOR3 PointVelocity(const zqv::phy::c_body& body, const VECTOR3& r) {
  return zqv::phy::add(body.linear_velocity, zqv::phy::cross(body.angular_velocity, r));
}

}  // namespace phy_test
