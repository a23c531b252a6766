// Box against box: the axis of least penetration among fifteen, then one
// edge-against-edge point or the incident face clipped to the reference face.
#include <cfloat>
#include <cmath>

#include "phy/box_frame.h"
#include "phy/box_queries.h"
#include "phy/contact_record.h"
#include "phy/geom_kinds.h"
#include "phy/queries.h"

namespace zqv::phy {

namespace box_box_detail {

// A little added to every |u_i . v_j| before the edge axes: near-parallel
// edges then never show a false separation.
constexpr float kParallelSlack = 1e-5f;
// An edge axis must beat the best face axis by this factor: of two almost
// equal depths the face gives the steadier contacts.
constexpr float kEdgeFactor = 1.05f;
// The clipped face has at most eight points.
constexpr int kClipPoints = 8;

// The quad (four x, y pairs) clipped to the rectangle |x| < h[0], |y| < h[1]:
// against x = -h[0], x = h[0], y = -h[1], y = h[1] in turn, each walk
// emitting the inside points and the crossings of the edges that cross.
// Clipping stops as soon as eight points have been emitted.
int ClipQuadToRectangle(const float h[2], const float quad[8], float result[2 * kClipPoints]) {
  float buffers[2][2 * kClipPoints];
  const float* q = quad;
  int nq = 4;
  for (int pass = 0; pass < 4 && nq < kClipPoints; ++pass) {
    const int dir = pass / 2, other = 1 - dir;
    const float side = pass % 2 == 0 ? -1.0f : 1.0f;
    const float bound = side * h[dir];
    float* r = buffers[pass % 2];
    int nr = 0;
    for (int i = 0; i < nq && nr < kClipPoints; ++i) {
      const float* a = q + 2 * i;
      const float* b = q + 2 * ((i + 1) % nq);
      const bool a_inside = side * a[dir] < h[dir];
      const bool b_inside = side * b[dir] < h[dir];
      if (a_inside) {
        r[2 * nr] = a[0];
        r[2 * nr + 1] = a[1];
        if (++nr == kClipPoints) break;
      }
      if (a_inside != b_inside) {
        r[2 * nr + other] = a[other] + (b[other] - a[other]) / (b[dir] - a[dir]) * (bound - a[dir]);
        r[2 * nr + dir] = bound;
        ++nr;
      }
    }
    q = r;
    nq = nr;
  }
  for (int i = 0; i < 2 * nq; ++i) result[i] = q[i];
  return nq;
}

// The contacts of a face axis (codes 1 to 6): the incident box's face most
// turned against the reference face, clipped to it, its points behind the
// reference face kept and at most max_contacts of them appended.
int32_t FaceContacts(int code, const VECTOR3& normal, const VECTOR3& p1, const c_rotation& R1, const VECTOR3& A,
                     const VECTOR3& p2, const c_rotation& R2, const VECTOR3& B, int32_t max_contacts,
                     std::vector<c_box_contact>& out) {
  const bool box1_refers = code <= 3;
  const c_rotation& Ra = box1_refers ? R1 : R2;
  const c_rotation& Rb = box1_refers ? R2 : R1;
  const VECTOR3& pa = box1_refers ? p1 : p2;
  const VECTOR3& pb = box1_refers ? p2 : p1;
  const float Sa[3] = {box1_refers ? A.x : B.x, box1_refers ? A.y : B.y, box1_refers ? A.z : B.z};
  const float Sb[3] = {box1_refers ? B.x : A.x, box1_refers ? B.y : A.y, box1_refers ? B.z : A.z};
  // Out of the reference box's face.
  const VECTOR3 nref = box1_refers ? normal : scale(normal, -1.0f);

  // The incident face: the incident box's axis most along nref.
  const VECTOR3 nr = apply_transposed(Rb, nref);
  const float anr[3] = {std::fabs(nr.x), std::fabs(nr.y), std::fabs(nr.z)};
  int lanr;
  if (anr[1] > anr[0]) {
    lanr = anr[1] > anr[2] ? 1 : 2;
  } else {
    lanr = anr[0] > anr[2] ? 0 : 2;
  }
  const int a1 = lanr == 0 ? 1 : 0;
  const int a2 = lanr == 2 ? 1 : 2;

  // The incident face's centre, relative to the reference box's centre.
  const VECTOR3 along = scale(column_of(Rb, lanr), Sb[lanr]);
  const VECTOR3 offset = sub(pb, pa);
  const VECTOR3 c = component(nr, lanr) >= 0.0f ? sub(offset, along) : add(offset, along);

  // The reference face and its 2-D frame.
  const int codeN = box1_refers ? code - 1 : code - 4;
  const int code1 = codeN == 0 ? 1 : 0;
  const int code2 = codeN == 2 ? 1 : 2;
  const VECTOR3 ref1 = column_of(Ra, code1);
  const VECTOR3 ref2 = column_of(Ra, code2);
  const VECTOR3 inc1 = column_of(Rb, a1);
  const VECTOR3 inc2 = column_of(Rb, a2);
  const float c1 = dot(c, ref1);
  const float c2 = dot(c, ref2);
  const float m11 = dot(ref1, inc1), m12 = dot(ref1, inc2);
  const float m21 = dot(ref2, inc1), m22 = dot(ref2, inc2);
  const float k1 = m11 * Sb[a1], k2 = m21 * Sb[a1], k3 = m12 * Sb[a2], k4 = m22 * Sb[a2];
  const float quad[8] = {c1 - k1 - k3, c2 - k2 - k4, c1 - k1 + k3, c2 - k2 + k4,
                         c1 + k1 + k3, c2 + k2 + k4, c1 + k1 - k3, c2 + k2 - k4};

  const float h[2] = {Sa[code1], Sa[code2]};
  float clipped[2 * kClipPoints];
  const int n = ClipQuadToRectangle(h, quad, clipped);
  if (n == 0) return 0;

  // Back to 3-D (relative to pa) by the incident face's axes; only the
  // points behind the reference face stay, with their 2-D coordinates.
  const float det = 1.0f / (m11 * m22 - m12 * m21);
  VECTOR3 points[kClipPoints];
  float depths[kClipPoints];
  float kept_xy[2 * kClipPoints];
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    const float x = clipped[2 * i] - c1;
    const float y = clipped[2 * i + 1] - c2;
    const float t1 = det * (m22 * x - m12 * y);
    const float t2 = det * (-m21 * x + m11 * y);
    const VECTOR3 point = add(add(c, scale(inc1, t1)), scale(inc2, t2));
    const float depth = Sa[codeN] - dot(nref, point);
    if (!(depth >= 0.0f)) continue;
    points[kept] = point;
    depths[kept] = depth;
    kept_xy[2 * kept] = clipped[2 * i];
    kept_xy[2 * kept + 1] = clipped[2 * i + 1];
    ++kept;
  }
  if (kept == 0) return 0;

  auto append = [&](int i) {
    // The incident box's points as they lie; the reference face's, when box
    // 2 refers, moved back onto box 1's surface.
    VECTOR3 position = add(points[i], pa);
    if (!box1_refers) position = sub(position, scale(normal, depths[i]));
    out.push_back({normal, position, depths[i]});
  };
  int m = max_contacts < kept ? max_contacts : kept;
  if (m < 1) m = 1;
  if (kept <= m) {
    for (int i = 0; i < kept; ++i) append(i);
    return kept;
  }
  int deepest = 0;
  for (int i = 1; i < kept; ++i) {
    if (depths[i] > depths[deepest]) deepest = i;
  }
  int chosen[kClipPoints];
  cull_points(kept, kept_xy, m, deepest, chosen);
  for (int i = 0; i < m; ++i) append(chosen[i]);
  return m;
}

}  // namespace box_box_detail

int32_t box_box_contacts(const VECTOR3& p1, const c_rotation& R1, const VECTOR3& A, const VECTOR3& p2,
                         const c_rotation& R2, const VECTOR3& B, int32_t max_contacts, std::vector<c_box_contact>& out,
                         c_box_box_axis* axis_out) {
  using namespace box_box_detail;
  if (axis_out != nullptr) *axis_out = {};
  const VECTOR3 p = sub(p2, p1);
  VECTOR3 u[3], v[3];
  for (int i = 0; i < 3; ++i) {
    u[i] = column_of(R1, i);
    v[i] = column_of(R2, i);
  }
  const float pp[3] = {dot(u[0], p), dot(u[1], p), dot(u[2], p)};
  const float a[3] = {A.x, A.y, A.z};
  const float b[3] = {B.x, B.y, B.z};
  float R[3][3], Q[3][3];  // R[i][j] = u_i . v_j
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      R[i][j] = dot(u[i], v[j]);
      Q[i][j] = std::fabs(R[i][j]);
    }
  }

  // The best axis so far: s its (negative) separation, code 1 to 6 a face
  // axis, 7 to 15 an edge pair, with edge_axis in box 1's frame.
  float s = -FLT_MAX;
  int code = 0;
  bool inverted = false;
  VECTOR3 edge_axis{};

  // Face axes: u_1 to u_3, then v_1 to v_3. Ties keep the earlier axis.
  for (int i = 0; i < 3; ++i) {
    const float radius = a[i] + b[0] * Q[i][0] + b[1] * Q[i][1] + b[2] * Q[i][2];
    const float s2 = std::fabs(pp[i]) - radius;
    if (s2 > 0.0f) return 0;
    if (s2 > s) {
      s = s2;
      inverted = pp[i] < 0.0f;
      code = 1 + i;
    }
  }
  for (int j = 0; j < 3; ++j) {
    const float projection = dot(v[j], p);
    const float radius = a[0] * Q[0][j] + a[1] * Q[1][j] + a[2] * Q[2][j] + b[j];
    const float s2 = std::fabs(projection) - radius;
    if (s2 > 0.0f) return 0;
    if (s2 > s) {
      s = s2;
      inverted = projection < 0.0f;
      code = 4 + j;
    }
  }

  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) Q[i][j] += kParallelSlack;
  }

  // Edge axes u_i x v_j, code 7 + 3i + j. In box 1's frame the axis is
  // e_i x (R[0][j], R[1][j], R[2][j]): with (ia, ib) the axes after i in
  // turn, its ia component is -R[ib][j] and its ib component R[ia][j].
  for (int i = 0; i < 3; ++i) {
    const int ia = (i + 1) % 3, ib = (i + 2) % 3;        // cyclic: the cross product
    const int i1 = i == 0 ? 1 : 0, i2 = i == 2 ? 1 : 2;  // in index order: the radius
    for (int j = 0; j < 3; ++j) {
      const int j1 = j == 0 ? 1 : 0, j2 = j == 2 ? 1 : 2;
      const float projection = pp[ib] * R[ia][j] - pp[ia] * R[ib][j];
      const float radius = a[i1] * Q[i2][j] + a[i2] * Q[i1][j] + b[j1] * Q[i][j2] + b[j2] * Q[i][j1];
      const float s2 = std::fabs(projection) - radius;
      if (s2 > FLT_EPSILON) return 0;
      float n[3];
      n[i] = 0.0f;
      n[ia] = -R[ib][j];
      n[ib] = R[ia][j];
      const float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      if (!(l > FLT_EPSILON)) continue;  // parallel edges
      if ((s2 / l) * kEdgeFactor > s) {
        s = s2 / l;
        edge_axis = {n[0] / l, n[1] / l, n[2] / l};
        inverted = projection < 0.0f;
        code = 7 + 3 * i + j;
      }
    }
  }
  if (code == 0) return 0;

  VECTOR3 normal;
  if (code <= 3) {
    normal = u[code - 1];
  } else if (code <= 6) {
    normal = v[code - 4];
  } else {
    normal = apply(R1, edge_axis);
  }
  if (inverted) normal = scale(normal, -1.0f);
  const float depth = -s;
  if (axis_out != nullptr) *axis_out = {code, depth};

  if (code <= 6) return FaceContacts(code, normal, p1, R1, A, p2, R2, B, max_contacts, out);

  // Edge against edge: the touching edge of each box, then the point of
  // box 2's edge closest to box 1's edge line.
  VECTOR3 pa = p1, pb = p2;
  for (int j = 0; j < 3; ++j) {
    const float sigma = dot(normal, u[j]) > 0.0f ? 1.0f : -1.0f;
    pa = add(pa, scale(u[j], sigma * a[j]));
  }
  for (int j = 0; j < 3; ++j) {
    const float tau = dot(normal, v[j]) > 0.0f ? -1.0f : 1.0f;
    pb = add(pb, scale(v[j], tau * b[j]));
  }
  const VECTOR3 ua = u[(code - 7) / 3];
  const VECTOR3 ub = v[(code - 7) % 3];
  const VECTOR3 w = sub(pb, pa);
  const float c = dot(ua, ub);
  const float k = 1.0f - c * c;
  const float beta = k > 0.0001f ? (c * dot(ua, w) - dot(ub, w)) / k : 0.0f;
  out.push_back({normal, add(pb, scale(ub, beta)), depth});
  return 1;
}

void cull_points(int32_t n, const float* xy, int32_t m, int32_t i0, int32_t* out) {
  constexpr float kPi = 3.1415927f;
  constexpr float kTwoPi = 6.2831855f;
  // The polygon's centroid.
  float cx, cy;
  if (n == 1) {
    cx = xy[0];
    cy = xy[1];
  } else if (n == 2) {
    cx = 0.5f * (xy[0] + xy[2]);
    cy = 0.5f * (xy[1] + xy[3]);
  } else {
    float area = 0, sx = 0, sy = 0;
    for (int i = 0; i < n; ++i) {
      const int next = i + 1 < n ? i + 1 : 0;  // the closing pair last
      const float x0 = xy[2 * i], y0 = xy[2 * i + 1];
      const float x1 = xy[2 * next], y1 = xy[2 * next + 1];
      const float q = x0 * y1 - x1 * y0;
      area += q;
      sx += q * (x0 + x1);
      sy += q * (y0 + y1);
    }
    const float f = std::fabs(area) > FLT_EPSILON ? 1.0f / (3.0f * area) : 1e18f;
    cx = f * sx;
    cy = f * sy;
  }

  float angle[kMaxCullPoints];
  bool available[kMaxCullPoints];
  for (int i = 0; i < n; ++i) {
    angle[i] = std::atan2(xy[2 * i + 1] - cy, xy[2 * i] - cx);
    available[i] = true;
  }
  available[i0] = false;
  out[0] = i0;
  for (int j = 1; j < m; ++j) {
    float target = static_cast<float>(j) * (kTwoPi / static_cast<float>(m)) + angle[i0];
    if (target > kPi) target -= kTwoPi;
    int choice = i0;
    float best = 1e9f;
    for (int i = 0; i < n; ++i) {
      if (!available[i]) continue;
      float gap = std::fabs(angle[i] - target);
      if (gap > kPi) gap = kTwoPi - gap;
      if (gap < best) {
        best = gap;
        choice = i;
      }
    }
    available[choice] = false;
    out[j] = choice;
  }
}

// --- the query ---

bool c_box_box_query::collide(i_geom* a, i_geom* b, bool /*make_contacts*/) {
  begin(a, b);
  auto* box1 = static_cast<c_geom_box*>(a);
  auto* box2 = static_cast<c_geom_box*>(b);
  const c_matrix4& m1 = box1->get_world_matrix();
  const c_matrix4& m2 = box2->get_world_matrix();
  contacts.clear();
  if (box_box_contacts(translation_part(m1), rotation_part(m1), box1->half_extents, translation_part(m2),
                       rotation_part(m2), box2->half_extents, 3, contacts) != 0) {
    get_num_contacts();
    touching = true;
  }
  return test_ran;
}

int32_t c_box_box_query::get_num_contacts() {
  if (contacts.empty()) return 0;
  c_contact_sink sink(static_cast<i_geom_placeable*>(geom1), static_cast<i_geom_placeable*>(geom2));
  int32_t made = 0;
  if (sink.ready()) {
    for (const c_box_contact& c : contacts) {
      sink.add(c.position, c.normal, c.depth);
      ++made;
    }
  }
  contacts.clear();
  return made;
}

bool box_box_pair_test(c_collision_queries& queries, i_geom* box1, i_geom* box2) {
  c_box_box_query& query = queries.box_box;
  query.collide(box1, box2, true);
  return query.get_contact_status();
}

}  // namespace zqv::phy
