#include "math/vector.h"

#include <cmath>

#include "math/vector_ops.h"

namespace zqv {

using vec::cross;
using vec::dot;

VECTOR4 VECTOR4::XColorFromRGBA32(uint32_t rgba) {
  x = static_cast<float>(rgba & 0xFF) / 255.0f;
  y = static_cast<float>((rgba >> 8) & 0xFF) / 255.0f;
  z = static_cast<float>((rgba >> 16) & 0xFF) / 255.0f;
  w = static_cast<float>(rgba >> 24) / 255.0f;
  return *this;
}

namespace {

// Truncated towards zero, then the low byte (a negative or too large value
// wraps rather than saturating). NaN and values past the int range give 0
// instead of an undefined conversion.
uint32_t ColourByte(float component) {
  const float scaled = component * 255.0f;
  if (!(scaled > -2147483648.0f && scaled < 2147483648.0f)) return 0;
  return static_cast<uint32_t>(static_cast<int32_t>(scaled)) & 0xFFu;
}

}  // namespace

uint32_t VECTOR4::ToColor32() const {
  return ColourByte(x) | (ColourByte(y) << 8) | (ColourByte(z) << 16) | (ColourByte(w) << 24);
}

VECTOR3* XVec3RotateAxis(VECTOR3* out, const VECTOR3& v, const VECTOR3& axis, float angle) {
  const VECTOR3 a = axis.Normalized();
  const float d = dot(v, a);
  const VECTOR3 along = a.Scale(d);
  const VECTOR3 across = v.Sub(along);
  *out = across.Scale(std::cos(angle)).Add(cross(a, across).Scale(std::sin(angle))).Add(along);
  return out;
}

QUATERNION* XQuaternionNlerp(QUATERNION* out, const QUATERNION& a, const QUATERNION& b, float t) {
  QUATERNION q{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
  const float sq = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  if (static_cast<double>(sq) > kLengthGuard) {
    const float inv = 1.0f / std::sqrt(sq);
    q = {q.x * inv, q.y * inv, q.z * inv, q.w * inv};
  }
  *out = q;
  return out;
}

}  // namespace zqv
