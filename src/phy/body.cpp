#include "phy/body.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zqv::phy {

#if defined(__SSE2__)
namespace {

// Lanes i0 to i3 of v. The integer shuffle takes its source apart from its
// destination and saves the register copy a float shuffle needs.
template <int i0, int i1, int i2, int i3>
inline __m128 Lanes(__m128 v) {
  return _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(v), _MM_SHUFFLE(i3, i2, i1, i0)));
}

// Two times (a x b + sign x c x d) in every lane, then 1 minus that in lane
// 0: one row of rotation_of with its diagonal entry first. Each lane does
// the arithmetic of its entry alone (a - b is a + -b, 2 s is s + s).
inline __m128 RotationRow(__m128 a, __m128 b, __m128 c, __m128 d, __m128 sign) {
  const __m128 s = _mm_add_ps(_mm_mul_ps(a, b), _mm_xor_ps(_mm_mul_ps(c, d), sign));
  const __m128 twice = _mm_add_ps(s, s);
  return _mm_move_ss(twice, _mm_sub_ps(_mm_set1_ps(1.0f), twice));
}

}  // namespace

void rebuild_transform(c_body& b) {
  const __m128 q = _mm_loadu_ps(&b.orientation.x);  // x y z w
  const __m128 negative = _mm_set1_ps(-0.0f);
  const __m128 negative1 = _mm_set_ps(0.0f, 0.0f, -0.0f, 0.0f);  // lane 1 only
  const __m128 negative2 = _mm_set_ps(0.0f, -0.0f, 0.0f, 0.0f);  // lane 2 only
  const __m128 xxy = Lanes<0, 0, 1, 3>(q);
  const __m128 zww = Lanes<2, 3, 3, 3>(q);
  // (r00, r01, r02): 1 - 2 (yy + zz), 2 (xy - wz), 2 (xz + wy)
  const __m128 row0 = RotationRow(Lanes<1, 0, 0, 3>(q), Lanes<1, 1, 2, 3>(q), zww, Lanes<2, 2, 1, 3>(q),
                                  negative1);
  // (r11, r10, r12): 1 - 2 (xx + zz), 2 (xy + wz), 2 (yz - wx)
  const __m128 row1_turned = RotationRow(xxy, Lanes<0, 1, 2, 3>(q), zww, Lanes<2, 2, 0, 3>(q),
                                         negative2);
  // (r22, r20, r21): 1 - 2 (xx + yy), 2 (xz - wy), 2 (yz + wx)
  const __m128 row2_turned = RotationRow(xxy, Lanes<0, 2, 2, 3>(q), Lanes<1, 3, 3, 3>(q), Lanes<1, 1, 0, 3>(q),
                                         negative1);
  const __m128 row1 = Lanes<1, 0, 2, 3>(row1_turned);
  const __m128 row2 = Lanes<1, 2, 0, 3>(row2_turned);

  const __m128 p = _mm_loadu_ps(&b.position.x);
  const __m128 px = Lanes<0, 0, 0, 0>(p);
  const __m128 py = Lanes<1, 1, 1, 1>(p);
  const __m128 pz = Lanes<2, 2, 2, 2>(p);
  // R^T p, summed as apply_transposed sums it.
  const __m128 back = _mm_add_ps(_mm_add_ps(_mm_mul_ps(row0, px), _mm_mul_ps(row1, py)), _mm_mul_ps(row2, pz));
  const __m128 inverse_position = _mm_xor_ps(back, negative);

  // Each row with its translation in lane 3.
  float* const t = &b.transform.m[0][0];
  _mm_storeu_ps(t, _mm_shuffle_ps(row0, _mm_unpackhi_ps(row0, px), _MM_SHUFFLE(1, 0, 1, 0)));
  _mm_storeu_ps(t + 4, _mm_shuffle_ps(row1, _mm_unpackhi_ps(row1, py), _MM_SHUFFLE(1, 0, 1, 0)));
  _mm_storeu_ps(t + 8, _mm_shuffle_ps(row2, _mm_unpackhi_ps(row2, pz), _MM_SHUFFLE(1, 0, 1, 0)));

  // The inverse's rows are the columns of (row0; row1; row2; -back).
  const __m128 low01 = _mm_unpacklo_ps(row0, row1);             // r00 r10 r01 r11
  const __m128 low2b = _mm_unpacklo_ps(row2, inverse_position);  // r20 -bx r21 -by
  const __m128 high01 = _mm_unpackhi_ps(row0, row1);            // r02 r12 . .
  const __m128 high2b = _mm_unpackhi_ps(row2, inverse_position);  // r22 -bz . .
  float* const u = &b.inverse_transform.m[0][0];
  _mm_storeu_ps(u, _mm_movelh_ps(low01, low2b));
  _mm_storeu_ps(u + 4, _mm_movehl_ps(low2b, low01));
  _mm_storeu_ps(u + 8, _mm_movelh_ps(high01, high2b));
  b.transform_token = b.state_token;
}

#else

void rebuild_transform(c_body& b) {
  const c_rotation R = rotation_of(b.orientation);
  const VECTOR3 back = apply_transposed(R, b.position);
  const float position[3] = {b.position.x, b.position.y, b.position.z};
  const float inverse_position[3] = {-back.x, -back.y, -back.z};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      b.transform.m[i][j] = R.r[i][j];
      b.inverse_transform.m[i][j] = R.r[j][i];
    }
    b.transform.m[i][3] = position[i];
    b.inverse_transform.m[i][3] = inverse_position[i];
  }
  b.transform_token = b.state_token;
}

#endif

}  // namespace zqv::phy
