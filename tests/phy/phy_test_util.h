// Small helpers shared by the physics tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "math/vector.h"
#include "phy/body.h"
#include "phy/contact.h"
#include "phy/solver.h"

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

// --- comparing bit for bit ---

// One field of a record as the byte comparison names it.
struct c_field {
  const char* name;
  size_t offset;
  size_t size;
  char kind;  // 'f' float, 'i' 32-bit integer, 'p' pointer, 'b' byte
};

inline std::string FieldValue(const void* record, const c_field& f) {
  const auto* at = static_cast<const unsigned char*>(record) + f.offset;
  char text[64];
  if (f.kind == 'f') {
    float x;
    uint32_t bits;
    std::memcpy(&x, at, 4);
    std::memcpy(&bits, at, 4);
    std::snprintf(text, sizeof text, "%.9g (bits %08x)", static_cast<double>(x), bits);
  } else if (f.kind == 'i') {
    int32_t x;
    std::memcpy(&x, at, 4);
    std::snprintf(text, sizeof text, "%d", x);
  } else if (f.kind == 'p') {
    const void* x;
    std::memcpy(&x, at, sizeof x);
    std::snprintf(text, sizeof text, "%p", x);
  } else {
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(*at));
  }
  return text;
}

// The fields of the records the tests compare; padding is left out.
template <class T>
std::span<const c_field> FieldsOf();

#define ZQV_TEST_FIELD(T, name, kind) \
  c_field { #name, offsetof(T, name), sizeof(T::name), kind }
#define ZQV_TEST_ELEMENT(T, name, k, kind) \
  c_field { #name "[" #k "]", offsetof(T, name) + 4 * k, 4, kind }
#define ZQV_TEST_SIX(T, name, kind)                                                                           \
  ZQV_TEST_ELEMENT(T, name, 0, kind), ZQV_TEST_ELEMENT(T, name, 1, kind), ZQV_TEST_ELEMENT(T, name, 2, kind), \
      ZQV_TEST_ELEMENT(T, name, 3, kind), ZQV_TEST_ELEMENT(T, name, 4, kind), ZQV_TEST_ELEMENT(T, name, 5, kind)
#define ZQV_TEST_XYZ(T, name)                                                                                   \
  c_field{#name ".x", offsetof(T, name), 4, 'f'}, c_field{#name ".y", offsetof(T, name) + 4, 4, 'f'}, c_field { \
#name ".z", offsetof(T, name) + 8, 4, 'f'                                                                   \
  }

template <>
inline std::span<const c_field> FieldsOf<zqv::phy::c_constraint_row>() {
  using R = zqv::phy::c_constraint_row;
  static const c_field fields[] = {
      ZQV_TEST_FIELD(R, rhs, 'f'),          ZQV_TEST_FIELD(R, softness, 'f'),
      ZQV_TEST_FIELD(R, diagonal, 'f'),     ZQV_TEST_FIELD(R, inverse_diagonal, 'f'),
      ZQV_TEST_FIELD(R, impulse, 'f'),      ZQV_TEST_FIELD(R, lo, 'f'),
      ZQV_TEST_FIELD(R, hi, 'f'),           ZQV_TEST_FIELD(R, block, 'i'),
      ZQV_TEST_FIELD(R, friction_row, 'i'), ZQV_TEST_FIELD(R, contact_value, 'i'),
      ZQV_TEST_FIELD(R, friction, 'f'),     ZQV_TEST_FIELD(R, friction_index, 'i'),
      ZQV_TEST_FIELD(R, isotropic, 'i'),    ZQV_TEST_FIELD(R, body1, 'i'),
      ZQV_TEST_FIELD(R, body2, 'i'),        ZQV_TEST_SIX(R, jacobian1, 'f'),
      ZQV_TEST_SIX(R, jacobian2, 'f'),      ZQV_TEST_FIELD(R, contact, 'i'),
      ZQV_TEST_FIELD(R, body1_copy, 'i'),   ZQV_TEST_FIELD(R, body2_copy, 'i'),
      ZQV_TEST_SIX(R, response1, 'f'),      ZQV_TEST_SIX(R, response2, 'f'),
      ZQV_TEST_FIELD(R, restitution, 'f'),
  };
  return fields;
}

template <>
inline std::span<const c_field> FieldsOf<zqv::phy::c_contact>() {
  using C = zqv::phy::c_contact;
  static const c_field fields[] = {
      ZQV_TEST_ELEMENT(C, face_vertices, 0, 'i'),
      ZQV_TEST_ELEMENT(C, face_vertices, 1, 'i'),
      ZQV_TEST_ELEMENT(C, face_vertices, 2, 'i'),
      ZQV_TEST_FIELD(C, interior_flag, 'i'),
      ZQV_TEST_FIELD(C, body1, 'p'),
      ZQV_TEST_FIELD(C, geom1, 'p'),
      ZQV_TEST_FIELD(C, body2, 'p'),
      ZQV_TEST_FIELD(C, geom2, 'p'),
      ZQV_TEST_FIELD(C, depth, 'f'),
      ZQV_TEST_XYZ(C, offset1),
      ZQV_TEST_XYZ(C, offset2),
      ZQV_TEST_XYZ(C, normal),
      ZQV_TEST_XYZ(C, face_normal),
      ZQV_TEST_FIELD(C, lo, 'f'),
      ZQV_TEST_FIELD(C, hi, 'f'),
      ZQV_TEST_FIELD(C, reserved_flag, 'b'),
      ZQV_TEST_FIELD(C, friction, 'f'),
      ZQV_TEST_FIELD(C, anisotropy, 'f'),
      ZQV_TEST_FIELD(C, restitution, 'f'),
      ZQV_TEST_FIELD(C, friction_rows, 'i'),
      ZQV_TEST_XYZ(C, tangent1),
      ZQV_TEST_XYZ(C, tangent2),
      ZQV_TEST_FIELD(C, flags, 'i'),
      ZQV_TEST_FIELD(C, spin_target, 'f'),
      ZQV_TEST_FIELD(C, spin_limit, 'f'),
      ZQV_TEST_FIELD(C, surface_speed, 'f'),
      ZQV_TEST_FIELD(C, contact_value, 'i'),
  };
  return fields;
}

// Plain float records: their values by index.
template <class T>
inline std::span<const c_field> FloatFields() {
  static const std::vector<c_field> fields = [] {
    static const char* const kNames[] = {"[0]", "[1]", "[2]",  "[3]",  "[4]",  "[5]",  "[6]",  "[7]",
                                         "[8]", "[9]", "[10]", "[11]", "[12]", "[13]", "[14]", "[15]"};
    static_assert(sizeof(T) % 4 == 0 && sizeof(T) / 4 <= 16);
    std::vector<c_field> f;
    for (size_t k = 0; k < sizeof(T) / 4; ++k) f.push_back({kNames[k], 4 * k, 4, 'f'});
    return f;
  }();
  return fields;
}
template <>
inline std::span<const c_field> FieldsOf<zqv::phy::c_vector6>() {
  return FloatFields<zqv::phy::c_vector6>();
}
template <>
inline std::span<const c_field> FieldsOf<zqv::VECTOR3>() {
  return FloatFields<zqv::VECTOR3>();
}
template <>
inline std::span<const c_field> FieldsOf<zqv::QUATERNION>() {
  return FloatFields<zqv::QUATERNION>();
}
template <>
inline std::span<const c_field> FieldsOf<zqv::phy::c_matrix34>() {
  return FloatFields<zqv::phy::c_matrix34>();
}
template <>
inline std::span<const c_field> FieldsOf<zqv::phy::c_matrix4>() {
  return FloatFields<zqv::phy::c_matrix4>();
}
template <>
inline std::span<const c_field> FieldsOf<float>() {
  static const c_field fields[] = {{"value", 0, 4, 'f'}};
  return fields;
}

// got[0..count) and want[0..count) bit for bit; a failure names the first
// differing element (what, and its index) and field, with both values.
template <class T>
::testing::AssertionResult SameBits(const T* got, const T* want, size_t count, const char* what = "element") {
  for (size_t i = 0; i < count; ++i) {
    for (const c_field& f : FieldsOf<T>()) {
      const auto* a = reinterpret_cast<const unsigned char*>(&got[i]) + f.offset;
      const auto* b = reinterpret_cast<const unsigned char*>(&want[i]) + f.offset;
      if (std::memcmp(a, b, f.size) == 0) continue;
      return ::testing::AssertionFailure() << what << " " << i << ", " << f.name << ": got " << FieldValue(&got[i], f)
                                           << ", want " << FieldValue(&want[i], f);
    }
  }
  return ::testing::AssertionSuccess();
}

template <class T>
::testing::AssertionResult SameBits(const std::vector<T>& got, const std::vector<T>& want,
                                    const char* what = "element") {
  if (got.size() != want.size()) {
    return ::testing::AssertionFailure() << what << " count: got " << got.size() << ", want " << want.size();
  }
  return SameBits(got.data(), want.data(), got.size(), what);
}

template <class T>
::testing::AssertionResult SameBits(const T& got, const T& want, const char* what = "value") {
  return SameBits(&got, &want, 1, what);
}

}  // namespace phy_test
