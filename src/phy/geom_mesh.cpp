#include "phy/geom_mesh.h"

#include <algorithm>
#include <cfloat>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "phy/body.h"
#include "phy/collide.h"

namespace zqv::phy {

c_geom_mesh::c_geom_mesh() { type = geom_kind_mesh; }

const float* c_geom_mesh::get_box() {
  update_box();
  return box;
}

float* c_geom_mesh::get_local_box(float* out) {
  for (int k = 0; k < 3; ++k) {
    out[k] = mesh ? mesh->bounds[k] : -FLT_MAX;
    out[k + 3] = mesh ? mesh->bounds[k + 3] : FLT_MAX;
  }
  return out;
}

bool c_geom_mesh::is_box_stale() { return box_behind_pose_source(); }

namespace {

#if defined(__SSE2__)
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
void TransformedBounds(const c_matrix4& m, const float* b, float* box) {
  // The columns of the top three rows, fourth lanes 0, by a transpose.
  const __m128 row0 = _mm_loadu_ps(m.m[0]);
  const __m128 row1 = _mm_loadu_ps(m.m[1]);
  const __m128 row2 = _mm_loadu_ps(m.m[2]);
  const __m128 zero = _mm_setzero_ps();
  const __m128 low01 = _mm_unpacklo_ps(row0, row1);   // m00 m10 m01 m11
  const __m128 low2z = _mm_unpacklo_ps(row2, zero);   // m20 0 m21 0
  const __m128 high01 = _mm_unpackhi_ps(row0, row1);  // m02 m12 m03 m13
  const __m128 high2z = _mm_unpackhi_ps(row2, zero);  // m22 0 m23 0
  const __m128 col0 = _mm_movelh_ps(low01, low2z);
  const __m128 col1 = _mm_movehl_ps(low2z, low01);
  const __m128 col2 = _mm_movelh_ps(high01, high2z);
  const __m128 col3 = _mm_movehl_ps(high2z, high01);
  const __m128 x[2] = {_mm_mul_ps(col0, _mm_set1_ps(b[0])), _mm_mul_ps(col0, _mm_set1_ps(b[3]))};
  const __m128 y[2] = {_mm_mul_ps(col1, _mm_set1_ps(b[1])), _mm_mul_ps(col1, _mm_set1_ps(b[4]))};
  const __m128 z[2] = {_mm_mul_ps(col2, _mm_set1_ps(b[2])), _mm_mul_ps(col2, _mm_set1_ps(b[5]))};
  __m128 lo = _mm_add_ps(
      _mm_add_ps(_mm_add_ps(_mm_min_ps(x[0], x[1]), _mm_min_ps(y[0], y[1])), _mm_min_ps(z[0], z[1])), col3);
  __m128 hi = _mm_add_ps(
      _mm_add_ps(_mm_add_ps(_mm_max_ps(x[1], x[0]), _mm_max_ps(y[1], y[0])), _mm_max_ps(z[1], z[0])), col3);
  // |lo| and |hi| in (0, inf): the minimum passes on a NaN |lo|, the
  // maximum a NaN |hi|, and neither compare holds for a NaN.
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
  const __m128 infinity = _mm_castsi128_ps(_mm_set1_epi32(0x7f800000));
  const __m128 lo_size = _mm_and_ps(lo, magnitude), hi_size = _mm_and_ps(hi, magnitude);
  const __m128 plain = _mm_and_ps(_mm_cmplt_ps(zero, _mm_min_ps(hi_size, lo_size)),
                                  _mm_cmplt_ps(_mm_max_ps(lo_size, hi_size), infinity));
  if ((_mm_movemask_ps(plain) & 7) != 7) {
    lo = _mm_add_ps(_mm_add_ps(_mm_add_ps(x[0], y[0]), z[0]), col3);
    hi = lo;
    for (int corner = 1; corner < 8; ++corner) {
      const __m128 p = _mm_add_ps(_mm_add_ps(_mm_add_ps(x[corner & 1], y[(corner >> 1) & 1]), z[corner >> 2]), col3);
      lo = _mm_min_ps(p, lo);  // p < lo ? p : lo, as std::min(lo, p)
      hi = _mm_max_ps(p, hi);  // p > hi ? p : hi, as std::max(hi, p)
    }
  }
  // The lower corner stored whole, its fourth lane overwritten by the upper
  // one's two floats and one.
  _mm_storeu_ps(box, lo);
  _mm_storel_pi(reinterpret_cast<__m64*>(box + 3), hi);
  _mm_store_ss(box + 5, _mm_movehl_ps(hi, hi));
}
#else
void TransformedBounds(const c_matrix4& m, const float* b, float* box) {
  for (int corner = 0; corner < 8; ++corner) {
    const VECTOR3 local{b[(corner & 1) ? 3 : 0], b[(corner & 2) ? 4 : 1], b[(corner & 4) ? 5 : 2]};
    const VECTOR3 p = transform_point(m, local);
    const float c[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k) {
      box[k] = corner == 0 ? c[k] : std::min(box[k], c[k]);
      box[k + 3] = corner == 0 ? c[k] : std::max(box[k + 3], c[k]);
    }
  }
}
#endif

}  // namespace

void c_geom_mesh::update_box() {
  if (!mesh || !is_box_stale()) return;
  if (placed_by_body_alone()) {
    // update_world_matrix inline: the body's pose, and its cached transform
    // as the matrix.
    take_body_pose(body->orientation, body->position, body->state_token);
    if (!(matrix_token == pose_token)) {
      refresh_transform(*body);
      world_matrix = to_matrix4(body->transform);
      matrix_token = pose_token;
    }
  } else {
    update_world_matrix();
  }
  TransformedBounds(world_matrix, mesh->bounds, box);
  mark_box_current();
}

void c_geom_mesh::update_all() {
  i_geom_placeable::update_all();
  update_box();
}

void c_geom_mesh::set_mesh(c_mesh* m) {
  mesh = m;
  box_token.renew();
}

}  // namespace zqv::phy
