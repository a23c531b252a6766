#include "math/matrix.h"

#include <cmath>

#include "math/vector_ops.h"

namespace zqv {

MATRIX4 MatrixMultiplyPlain(const MATRIX4& a, const MATRIX4& b) {
  MATRIX4 r;
  for (int i = 0; i < 4; ++i) {
    const float* ar = &a.m[4 * i];
    for (int j = 0; j < 4; ++j) {
      r.m[4 * i + j] = ar[0] * b.m[j] + ar[1] * b.m[4 + j] + ar[2] * b.m[8 + j] + ar[3] * b.m[12 + j];
    }
  }
  return r;
}

using vec::cross;
using vec::dot;

namespace {

VECTOR3 Row(const MATRIX4& m, int i) { return {m.m[4 * i], m.m[4 * i + 1], m.m[4 * i + 2]}; }

void SetRow(MATRIX4* m, int i, const VECTOR3& v) {
  m->m[4 * i] = v.x;
  m->m[4 * i + 1] = v.y;
  m->m[4 * i + 2] = v.z;
}

float HalfRoot(float v) { return v > 0.0f ? 0.5f * std::sqrt(v) : 0.0f; }

// Below this w the rotation is within about 0.002 rad of a half turn. The
// differences m9 - m6, m2 - m8, m4 - m1 are 4wx, 4wy, 4wz, so there they
// shrink to rounding noise, while rounding alone can lift the w read from the
// diagonal of an exact half turn to about 3e-4.
constexpr float kHalfTurnW = 1e-3f;

// Quaternion of the rotation whose rows are r0, r1, r2. The magnitudes come
// from the diagonal, the signs from the off-diagonal differences (a
// difference of exactly 0 counts as positive; w is never negative).
QUATERNION QuaternionFromRows(const VECTOR3& r0, const VECTOR3& r1, const VECTOR3& r2) {
  const float m0 = r0.x, m1 = r0.y, m2 = r0.z;
  const float m4 = r1.x, m5 = r1.y, m6 = r1.z;
  const float m8 = r2.x, m9 = r2.y, m10 = r2.z;
  QUATERNION q;
  q.w = HalfRoot(1.0f + m0 + m5 + m10);
  q.x = HalfRoot(1.0f + m0 - m5 - m10);
  q.y = HalfRoot(1.0f - m0 + m5 - m10);
  q.z = HalfRoot(1.0f - m0 - m5 + m10);
  if (q.w >= kHalfTurnW) {
    if (m9 - m6 < 0.0f) q.x = -q.x;
    if (m2 - m8 < 0.0f) q.y = -q.y;
    if (m4 - m1 < 0.0f) q.z = -q.z;
  } else {
    // Near a half turn the sums m1 + m4 = 4xy, m2 + m8 = 4xz, m6 + m9 = 4yz
    // give the signs relative to the largest component, which is at least
    // 0.57 there. The largest takes the sign of its own difference (0 counts
    // as positive): that keeps angles just short of a half turn turning the
    // right way while w stays non-negative. A sum of exactly 0 leaves its
    // component positive, as a zero difference does above.
    const float difference[3] = {m9 - m6, m2 - m8, m4 - m1};
    const float sum[3][3] = {{0, m1 + m4, m2 + m8}, {m1 + m4, 0, m6 + m9}, {m2 + m8, m6 + m9, 0}};
    float* component[3] = {&q.x, &q.y, &q.z};
    const int lead = q.x >= q.y && q.x >= q.z ? 0 : q.y >= q.z ? 1 : 2;
    const bool flip = difference[lead] < 0.0f;
    for (int i = 0; i < 3; ++i) {
      const float s = sum[lead][i];
      if (i == lead ? flip : s != 0.0f && (s < 0.0f) != flip) *component[i] = -*component[i];
    }
  }
  // The four squared magnitudes add up to at least 1/4, so no guard is needed.
  const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  return {q.x / len, q.y / len, q.z / len, q.w / len};
}

}  // namespace

void MatrixRotationY(MATRIX4* out, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  *out = MATRIX4{{c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1}};
}

void MatrixRotationZ(MATRIX4* out, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  *out = MATRIX4{{c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
}

void XMatrixPerspective(MATRIX4* out, float fovY, float aspect, float zNear, float zFar) {
  const float s = 1.0f / std::tan(fovY * 0.5f);
  const float depth = zFar / (zFar - zNear);
  *out = MATRIX4{{s / aspect, 0, 0, 0, 0, s, 0, 0, 0, 0, depth, 1, 0, 0, -zNear * zFar / (zFar - zNear), 0}};
}

void XMatrixPerspectiveSize(MATRIX4* out, float width, float height, float zNear, float zFar) {
  *out = MATRIX4{{2 * zNear / width, 0, 0, 0, 0, 2 * zNear / height, 0, 0, 0, 0, zFar / (zFar - zNear), 1, 0, 0,
                  zNear * zFar / (zNear - zFar), 0}};
}

MATRIX4* XMatrixOrtho(MATRIX4* out, float width, float height, float zNear, float zFar) {
  *out =
      MATRIX4{{2 / width, 0, 0, 0, 0, 2 / height, 0, 0, 0, 0, 1 / (zFar - zNear), 0, 0, 0, zNear / (zNear - zFar), 1}};
  return out;
}

MATRIX4* XMatrixOrthoOffCenter(MATRIX4* out, float left, float right, float bottom, float top, float zNear,
                               float zFar) {
  *out = MATRIX4{{2 / (right - left), 0, 0, 0, 0, 2 / (top - bottom), 0, 0, 0, 0, 1 / (zFar - zNear), 0,
                  (left + right) / (left - right), (bottom + top) / (bottom - top), zNear / (zNear - zFar), 1}};
  return out;
}

void XMatrixLookAt(MATRIX4* out, const VECTOR3& eye, const VECTOR3& target, const VECTOR3& up) {
  const VECTOR3 f = target.Sub(eye).Normalized();
  const VECTOR3 s = cross(up, f).Normalized();
  const VECTOR3 u = cross(f, s);
  *out = MATRIX4{{s.x, u.x, f.x, 0, s.y, u.y, f.y, 0, s.z, u.z, f.z, 0, -dot(s, eye), -dot(u, eye), -dot(f, eye), 1}};
}

MATRIX4* XMatrixFromQuaternion(MATRIX4* out, float x, float y, float z, float w, float tx, float ty, float tz,
                               bool rotateFirst) {
  const MATRIX4 r{{1 - 2 * y * y - 2 * z * z, 2 * (x * y - w * z), 2 * (x * z + w * y), 0, 2 * (x * y + w * z),
                   1 - 2 * x * x - 2 * z * z, 2 * (y * z - w * x), 0, 2 * (x * z - w * y), 2 * (y * z + w * x),
                   1 - 2 * x * x - 2 * y * y, 0, 0, 0, 0, 1}};
  MATRIX4 t;
  MatrixTranslation(&t, tx, ty, tz);
  *out = rotateFirst ? r * t : t * r;
  return out;
}

// Built in closed form rather than through a basis change: a basis built
// from the normal alone degenerates when its three components are equal,
// (1, 1, 1) for one, and would not mirror at all there.
void XMatrixReflect(MATRIX4* out, const VECTOR3& point, const VECTOR3& normal) {
  const float sq = dot(normal, normal);
  if (!(static_cast<double>(sq) > kLengthGuard)) {
    MatrixIdentity(out);
    return;
  }
  const VECTOR3 n = normal.Normalized();
  const float d = 2 * dot(point, n);
  *out =
      MATRIX4{{1 - 2 * n.x * n.x, -2 * n.x * n.y, -2 * n.x * n.z, 0, -2 * n.y * n.x, 1 - 2 * n.y * n.y, -2 * n.y * n.z,
               0, -2 * n.z * n.x, -2 * n.z * n.y, 1 - 2 * n.z * n.z, 0, d * n.x, d * n.y, d * n.z, 1}};
}

MATRIX4* XMatrixObliqueNearPlane(MATRIX4* out, MATRIX4 projection, const VECTOR4& clipPlane, bool flip) {
  float* m = projection.m;
  if (flip) {
    m[1] = -m[1];
    m[5] = -m[5];
    m[9] = -m[9];
  }
  auto sign = [](float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); };
  const VECTOR4& c = clipPlane;
  const VECTOR4 q((sign(c.x) + m[8]) / m[0], (sign(c.y) + m[9]) / m[5], flip ? 1.0f : -1.0f, (1 + m[10]) / m[14]);
  const float k = 2 / (c.x * q.x + c.y * q.y + c.z * q.z + c.w * q.w);
  m[2] = k * c.x;
  m[6] = k * c.y;
  m[10] = flip ? k * c.z - 1 : k * c.z + 1;
  m[14] = k * c.w;
  *out = projection;
  return out;
}

void XMatrixInterpolate(MATRIX4* out, const MATRIX4& from, const MATRIX4& to, float t) {
  VECTOR3 f[3], g[3], e[3];
  float len[3], diff[3];
  int changed = 0;
  for (int i = 0; i < 3; ++i) {
    f[i] = Row(from, i);
    g[i] = Row(to, i);
    const float lf = f[i].Length();
    len[i] = lf + (g[i].Length() - lf) * t;
    e[i] = g[i].Sub(f[i]);
    diff[i] = dot(e[i], e[i]);
    changed += diff[i] > 1e-6f ? 1 : 0;
  }

  VECTOR3 rows[3] = {g[0], g[1], g[2]};
  if (changed >= 2) {
    // The rows' differences are perpendicular to the rotation axis; cross
    // the two largest. Later tests override earlier ones on ties.
    VECTOR3 k{0, 0, 0};
    if (diff[0] >= diff[2] && diff[1] >= diff[2]) k = cross(e[0], e[1]).Normalized();
    if (diff[1] <= diff[0] && diff[1] <= diff[2]) k = cross(e[0], e[2]).Normalized();
    if (diff[0] <= diff[1] && diff[0] <= diff[2]) k = cross(e[1], e[2]).Normalized();

    for (int i = 0; i < 3; ++i) {
      const VECTOR3& a = f[i];
      const VECTOR3 a1 = a.Sub(k.Scale(dot(k, a)));
      const VECTOR3 b1 = g[i].Sub(k.Scale(dot(k, g[i])));
      // Clamped so that rounding just past -1 on opposite rows still gives
      // half a turn instead of no angle at all. NaN stays NaN (no rotation).
      float cosine = dot(a1.Normalized(), b1.Normalized());
      if (cosine > 1.0f) cosine = 1.0f;
      if (cosine < -1.0f) cosine = -1.0f;
      float theta = std::acos(cosine);
      if (dot(cross(k, a1), b1) < 0.0f) theta = -theta;
      if (std::fabs(theta) > 0.001f) {
        XVec3RotateAxis(&rows[i], a, k, theta * t);
      } else {
        rows[i] = a;
      }
    }
  }

  MATRIX4 r;
  for (int i = 0; i < 3; ++i) {
    SetRow(&r, i, rows[i].Normalized().Scale(len[i]));
  }
  for (int j = 12; j < 15; ++j) {
    r.m[j] = from.m[j] + (to.m[j] - from.m[j]) * t;
  }
  r.m[3] = from.m[3];
  r.m[7] = from.m[7];
  r.m[11] = from.m[11];
  r.m[15] = from.m[15];
  *out = r;
}

namespace {

// Four floats combined lane by lane, written so the compiler can keep each
// in one SIMD register.
struct Lanes {
  float v[4];
};

inline Lanes operator*(const Lanes& a, const Lanes& b) {
  Lanes r;
  for (int i = 0; i < 4; ++i) r.v[i] = a.v[i] * b.v[i];
  return r;
}
inline Lanes operator+(const Lanes& a, const Lanes& b) {
  Lanes r;
  for (int i = 0; i < 4; ++i) r.v[i] = a.v[i] + b.v[i];
  return r;
}
inline Lanes operator-(const Lanes& a, const Lanes& b) {
  Lanes r;
  for (int i = 0; i < 4; ++i) r.v[i] = a.v[i] - b.v[i];
  return r;
}

}  // namespace

// Cofactors from the twelve 2x2 determinants of the top and bottom row pairs,
// which every 3x3 minor shares. Lane j of adjugate row i is cofactor (j, i).
bool MatrixInverse(MATRIX4* out, const MATRIX4& in) {
  const float* a = in.m;
  const float a00 = a[0], a01 = a[1], a02 = a[2], a03 = a[3];
  const float a10 = a[4], a11 = a[5], a12 = a[6], a13 = a[7];
  const float a20 = a[8], a21 = a[9], a22 = a[10], a23 = a[11];
  const float a30 = a[12], a31 = a[13], a32 = a[14], a33 = a[15];

  // Top pair (rows 0, 1) and bottom pair (rows 2, 3).
  const float s0 = a00 * a11 - a10 * a01;
  const float s1 = a00 * a12 - a10 * a02;
  const float s2 = a00 * a13 - a10 * a03;
  const float s3 = a01 * a12 - a11 * a02;
  const float s4 = a01 * a13 - a11 * a03;
  const float s5 = a02 * a13 - a12 * a03;
  const float c0 = a20 * a31 - a30 * a21;
  const float c1 = a20 * a32 - a30 * a22;
  const float c2 = a20 * a33 - a30 * a23;
  const float c3 = a21 * a32 - a31 * a22;
  const float c4 = a21 * a33 - a31 * a23;
  const float c5 = a22 * a33 - a32 * a23;

  const Lanes f0{{c0, c0, s0, s0}}, f1{{c1, c1, s1, s1}}, f2{{c2, c2, s2, s2}};
  const Lanes f3{{c3, c3, s3, s3}}, f4{{c4, c4, s4, s4}}, f5{{c5, c5, s5, s5}};
  const Lanes col0{{a10, -a00, a30, -a20}}, col1{{a11, -a01, a31, -a21}};
  const Lanes col2{{a12, -a02, a32, -a22}}, col3{{a13, -a03, a33, -a23}};

  const Lanes zero{{0, 0, 0, 0}};
  const Lanes rows[4] = {
      col1 * f5 - col2 * f4 + col3 * f3,
      zero - col0 * f5 + col2 * f2 - col3 * f1,
      col0 * f4 - col1 * f2 + col3 * f0,
      zero - col0 * f3 + col1 * f1 - col2 * f0,
  };

  // Row 0 of the input against column 0 of the adjugate. A zero determinant
  // leaves the adjugate unscaled.
  const float det = a00 * rows[0].v[0] + a01 * rows[1].v[0] + a02 * rows[2].v[0] + a03 * rows[3].v[0];
  const float inv = det == 0.0f ? 1.0f : 1.0f / det;
  const Lanes scale{{inv, inv, inv, inv}};
  for (int i = 0; i < 4; ++i) {
    const Lanes r = rows[i] * scale;
    for (int j = 0; j < 4; ++j) out->m[4 * i + j] = r.v[j];
  }
  return det != 0.0f;
}

QUATERNION& QUATERNION::XQuaternionFromMatrix(const MATRIX4& m) {
  *this = QuaternionFromRows(Row(m, 0), Row(m, 1), Row(m, 2));
  return *this;
}

void XQuaternionFromMatrix(QUATERNION* out, const MATRIX4& m) { out->XQuaternionFromMatrix(m); }

void XMatrixDecompose(const MATRIX4& m, QUATERNION* rotation, VECTOR3* translation, VECTOR3* scale) {
  VECTOR3 rows[3];
  float s[3];
  for (int i = 0; i < 3; ++i) {
    rows[i] = Row(m, i);
    s[i] = rows[i].Length();
    // A zero-length axis is left as it is: dividing by 0 would turn the
    // whole rotation into NaN.
    if (s[i] > 0.0f) {
      rows[i] = {rows[i].x / s[i], rows[i].y / s[i], rows[i].z / s[i]};
    }
    rows[i] = rows[i].Normalized();
  }
  *rotation = QuaternionFromRows(rows[0], rows[1], rows[2]);
  *translation = {m.m[12], m.m[13], m.m[14]};
  *scale = {s[0], s[1], s[2]};
}

}  // namespace zqv
