// The fast forms of two small transforms: a body's cached transforms from
// its pose, and a mesh's world box from its local bounds. Each lane does the
// arithmetic of one entry alone, so both give body.cpp's and geom_mesh.cpp's
// bits.
#include "phy/body.h"
#include "phy/fast/fast.h"
#include "phy/fast/simd.h"
#include "phy/vector_ops.h"

namespace zqv::phy::fast {

namespace transform_detail {

using namespace simd;

// Lanes i0 and i1 of lo, then i2 and i3 of hi.
template <int i0, int i1, int i2, int i3>
inline f4 Pick(f4 lo, f4 hi) {
  return shuffle<order(i3, i2, i1, i0)>(lo, hi);
}

}  // namespace transform_detail

// rotation_of's nine entries from three vectors, each lane doing the
// arithmetic of its entry alone (2 s is s + s):
//   diagonal (r00, r11, r22) = 1 - 2 (yy + zz, xx + zz, xx + yy)
//   plus     (r10, r02, r21) = 2 (xy + wz, xz + wy, yz + wx)
//   minus    (r01, r20, r12) = 2 (xy - wz, xz - wy, yz - wx)
void rebuild_transform(c_body& b) {
  using namespace transform_detail;
  const f4 q = loadu(&b.orientation.x);  // x y z w
  const f4 p = loadu(&b.position.x);
  const f4 crossed = mul(lanes<0, 0, 1, 3>(q), lanes<1, 2, 2, 3>(q));  // xy xz yz
  const f4 turned = mul(lane<3>(q), lanes<2, 1, 0, 3>(q));             // wz wy wx
  const f4 one = lanes<1, 0, 0, 3>(q);                                 // y x x
  const f4 other = lanes<2, 2, 1, 3>(q);                               // z z y
  const f4 squares = add(mul(one, one), mul(other, other));
  const f4 sum = add(crossed, turned);
  const f4 difference = sub(crossed, turned);
  const f4 diagonal = sub(set1(1.0f), add(squares, squares));
  const f4 plus = add(sum, sum);
  const f4 minus = add(difference, difference);

  // Each row with its translation in lane 3.
  const f4 dm = unpack_low(diagonal, minus);                                                  // r00 r01 r11 r20
  const f4 pp = unpack_low(plus, p);                                                          // r10 px r02 py
  const f4 row0 = Pick<0, 1, 2, 1>(dm, pp);                                                   // r00 r01 r02 px
  const f4 row1 = Pick<0, 2, 0, 2>(Pick<0, 0, 2, 2>(pp, dm), Pick<2, 2, 3, 3>(minus, pp));    // r10 r11 r12 py
  const f4 row2 = Pick<0, 2, 0, 1>(Pick<1, 1, 2, 2>(minus, plus), unpack_high(diagonal, p));  // r20 r21 r22 pz
  float* const t = &b.transform.m[0][0];
  storeu(t, row0);
  storeu(t + 4, row1);
  storeu(t + 8, row2);

  // R^T p, summed as apply_transposed sums it.
  const f4 back = add(add(mul(row0, lane<0>(p)), mul(row1, lane<1>(p))), mul(row2, lane<2>(p)));
  const f4 inverse_position = bit_xor(back, set1(-0.0f));

  // The inverse's rows are the columns of (row0; row1; row2; -back).
  const f4 low01 = unpack_low(row0, row1);                // r00 r10 r01 r11
  const f4 low2b = unpack_low(row2, inverse_position);    // r20 -bx r21 -by
  const f4 high01 = unpack_high(row0, row1);              // r02 r12 . .
  const f4 high2b = unpack_high(row2, inverse_position);  // r22 -bz . .
  float* const u = &b.inverse_transform.m[0][0];
  storeu(u, low_halves(low01, low2b));
  storeu(u + 4, high_halves(low2b, low01));
  storeu(u + 8, low_halves(high01, high2b));
  b.transform_token = b.state_token;
}

// The world box of the eight corners of the local box b under the matrix m.
// Each lane sums one row of m in the order of transform_point, and the
// corners are folded in ascending order as std::min and std::max would.
//
// Rounding is monotone, so while no sum meets a NaN, the least corner of a
// row is the sum of the least of each term pair, in the same order (and the
// greatest likewise): six products, a minimum and a maximum per pair and two
// sums per row instead of eight. Two corners can tie at different bits only
// at zero, and a NaN product may be skipped or kept by the fold depending on
// its corner; the folded corners are taken instead when a bound comes out
// zero, infinite or NaN. A NaN product reaches a bound: the minimum passes
// on a NaN second operand, the maximum a NaN first one. An infinite product
// makes a bound infinite or NaN.
void mesh_world_box(const c_matrix4& m, const float* b, float* box) {
  using namespace transform_detail;
  // The columns of the top three rows, fourth lanes 0, by a transpose.
  const f4 row0 = loadu(m.m[0]);
  const f4 row1 = loadu(m.m[1]);
  const f4 row2 = loadu(m.m[2]);
  const f4 none = zero();
  const f4 low01 = unpack_low(row0, row1);    // m00 m10 m01 m11
  const f4 low2z = unpack_low(row2, none);    // m20 0 m21 0
  const f4 high01 = unpack_high(row0, row1);  // m02 m12 m03 m13
  const f4 high2z = unpack_high(row2, none);  // m22 0 m23 0
  const f4 col0 = low_halves(low01, low2z);
  const f4 col1 = high_halves(low2z, low01);
  const f4 col2 = low_halves(high01, high2z);
  const f4 col3 = high_halves(high2z, high01);
  const f4 x[2] = {mul(col0, set1(b[0])), mul(col0, set1(b[3]))};
  const f4 y[2] = {mul(col1, set1(b[1])), mul(col1, set1(b[4]))};
  const f4 z[2] = {mul(col2, set1(b[2])), mul(col2, set1(b[5]))};
  f4 lo = add(add(add(min(x[0], x[1]), min(y[0], y[1])), min(z[0], z[1])), col3);
  f4 hi = add(add(add(max(x[1], x[0]), max(y[1], y[0])), max(z[1], z[0])), col3);
  // |lo| and |hi| in (0, inf): the minimum passes on a NaN |lo|, the
  // maximum a NaN |hi|, and neither compare holds for a NaN.
  const f4 magnitude = bits1(0x7fffffff);
  const f4 infinity = bits1(0x7f800000);
  const f4 lo_size = bit_and(lo, magnitude), hi_size = bit_and(hi, magnitude);
  const f4 plain = bit_and(less(none, min(hi_size, lo_size)), less(max(lo_size, hi_size), infinity));
  if ((sign_mask(plain) & 7) != 7) {
    lo = add(add(add(x[0], y[0]), z[0]), col3);
    hi = lo;
    for (int corner = 1; corner < 8; ++corner) {
      const f4 p = add(add(add(x[corner & 1], y[(corner >> 1) & 1]), z[corner >> 2]), col3);
      lo = min(p, lo);  // p < lo ? p : lo, as std::min(lo, p)
      hi = max(p, hi);  // p > hi ? p : hi, as std::max(hi, p)
    }
  }
  // The lower corner stored whole, its fourth lane overwritten by the upper
  // one's two floats and one.
  storeu(box, lo);
  store2(box + 3, hi);
  store1(box + 5, high_halves(hi, hi));
}

// The corners in lanes, each lane alone; the centre is read four floats at
// a time (the fourth lane unused): the lower corner stored whole, its
// fourth lane overwritten next, the upper one as two floats and one.
void sphere_box(const float* centre, float radius, float* box) {
  using namespace simd;
  const f4 c = loadu(centre);
  const f4 extent = set1(radius);
  const f4 upper = add(c, extent);
  storeu(box, sub(c, extent));
  store2(box + 3, upper);
  store1(box + 5, high_halves(upper, upper));
}

}  // namespace zqv::phy::fast
