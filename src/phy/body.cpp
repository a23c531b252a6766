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

// Lanes i0 and i1 of lo, then i2 and i3 of hi.
template <int i0, int i1, int i2, int i3>
inline __m128 Pick(__m128 lo, __m128 hi) {
  return _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(i3, i2, i1, i0));
}

}  // namespace

// rotation_of's nine entries from three vectors, each lane doing the
// arithmetic of its entry alone (2 s is s + s):
//   diagonal (r00, r11, r22) = 1 - 2 (yy + zz, xx + zz, xx + yy)
//   plus     (r10, r02, r21) = 2 (xy + wz, xz + wy, yz + wx)
//   minus    (r01, r20, r12) = 2 (xy - wz, xz - wy, yz - wx)
void rebuild_transform(c_body& b) {
  const __m128 q = _mm_loadu_ps(&b.orientation.x);  // x y z w
  const __m128 p = _mm_loadu_ps(&b.position.x);
  const __m128 crossed = _mm_mul_ps(Lanes<0, 0, 1, 3>(q), Lanes<1, 2, 2, 3>(q));  // xy xz yz
  const __m128 turned = _mm_mul_ps(Lanes<3, 3, 3, 3>(q), Lanes<2, 1, 0, 3>(q));   // wz wy wx
  const __m128 first = Lanes<1, 0, 0, 3>(q);                                       // y x x
  const __m128 second = Lanes<2, 2, 1, 3>(q);                                      // z z y
  const __m128 squares = _mm_add_ps(_mm_mul_ps(first, first), _mm_mul_ps(second, second));
  const __m128 sum = _mm_add_ps(crossed, turned);
  const __m128 difference = _mm_sub_ps(crossed, turned);
  const __m128 diagonal = _mm_sub_ps(_mm_set1_ps(1.0f), _mm_add_ps(squares, squares));
  const __m128 plus = _mm_add_ps(sum, sum);
  const __m128 minus = _mm_add_ps(difference, difference);

  // Each row with its translation in lane 3.
  const __m128 dm = _mm_unpacklo_ps(diagonal, minus);  // r00 r01 r11 r20
  const __m128 pp = _mm_unpacklo_ps(plus, p);          // r10 px r02 py
  const __m128 row0 = Pick<0, 1, 2, 1>(dm, pp);        // r00 r01 r02 px
  const __m128 row1 = Pick<0, 2, 0, 2>(Pick<0, 0, 2, 2>(pp, dm), Pick<2, 2, 3, 3>(minus, pp));  // r10 r11 r12 py
  const __m128 row2 = Pick<0, 2, 0, 1>(Pick<1, 1, 2, 2>(minus, plus), _mm_unpackhi_ps(diagonal, p));  // r20 r21 r22 pz
  float* const t = &b.transform.m[0][0];
  _mm_storeu_ps(t, row0);
  _mm_storeu_ps(t + 4, row1);
  _mm_storeu_ps(t + 8, row2);

  // R^T p, summed as apply_transposed sums it.
  const __m128 back = _mm_add_ps(_mm_add_ps(_mm_mul_ps(row0, Lanes<0, 0, 0, 0>(p)), _mm_mul_ps(row1, Lanes<1, 1, 1, 1>(p))),
                                 _mm_mul_ps(row2, Lanes<2, 2, 2, 2>(p)));
  const __m128 inverse_position = _mm_xor_ps(back, _mm_set1_ps(-0.0f));

  // The inverse's rows are the columns of (row0; row1; row2; -back).
  const __m128 low01 = _mm_unpacklo_ps(row0, row1);              // r00 r10 r01 r11
  const __m128 low2b = _mm_unpacklo_ps(row2, inverse_position);   // r20 -bx r21 -by
  const __m128 high01 = _mm_unpackhi_ps(row0, row1);             // r02 r12 . .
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
