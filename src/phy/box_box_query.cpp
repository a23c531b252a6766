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

// A face axis's reference box (a) and incident box (b), and the incident
// face in the reference face's 2-D frame.
struct c_face_setup {
  bool box1_refers;
  VECTOR3 pa;
  float Sa[3];
  VECTOR3 nref;  // out of the reference box's face
  VECTOR3 c;     // the incident face's centre, relative to pa
  int codeN, code1, code2;
  VECTOR3 inc1, inc2;
  float c1, c2;
  float m11, m12, m21, m22;
  float quad[8];
};

c_face_setup MakeFaceSetup(int code, const VECTOR3& normal, const VECTOR3& p1, const c_rotation& R1, const VECTOR3& A,
                           const VECTOR3& p2, const c_rotation& R2, const VECTOR3& B) {
  c_face_setup f;
  f.box1_refers = code <= 3;
  const bool box1_refers = f.box1_refers;
  const c_rotation& Ra = box1_refers ? R1 : R2;
  const c_rotation& Rb = box1_refers ? R2 : R1;
  f.pa = box1_refers ? p1 : p2;
  const VECTOR3& pb = box1_refers ? p2 : p1;
  f.Sa[0] = box1_refers ? A.x : B.x;
  f.Sa[1] = box1_refers ? A.y : B.y;
  f.Sa[2] = box1_refers ? A.z : B.z;
  const float Sb[3] = {box1_refers ? B.x : A.x, box1_refers ? B.y : A.y, box1_refers ? B.z : A.z};
  f.nref = box1_refers ? normal : scale(normal, -1.0f);

  // The incident face: the incident box's axis most along nref.
  const VECTOR3 nr = apply_transposed(Rb, f.nref);
  const float anr[3] = {std::fabs(nr.x), std::fabs(nr.y), std::fabs(nr.z)};
  int lanr;
  if (anr[1] > anr[0]) {
    lanr = anr[1] > anr[2] ? 1 : 2;
  } else {
    lanr = anr[0] > anr[2] ? 0 : 2;
  }
  const int a1 = lanr == 0 ? 1 : 0;
  const int a2 = lanr == 2 ? 1 : 2;

  const VECTOR3 along = scale(column_of(Rb, lanr), Sb[lanr]);
  const VECTOR3 offset = sub(pb, f.pa);
  f.c = component(nr, lanr) >= 0.0f ? sub(offset, along) : add(offset, along);

  // The reference face and its 2-D frame.
  f.codeN = box1_refers ? code - 1 : code - 4;
  f.code1 = f.codeN == 0 ? 1 : 0;
  f.code2 = f.codeN == 2 ? 1 : 2;
  const VECTOR3 ref1 = column_of(Ra, f.code1);
  const VECTOR3 ref2 = column_of(Ra, f.code2);
  f.inc1 = column_of(Rb, a1);
  f.inc2 = column_of(Rb, a2);
  f.c1 = dot(f.c, ref1);
  f.c2 = dot(f.c, ref2);
  f.m11 = dot(ref1, f.inc1);
  f.m12 = dot(ref1, f.inc2);
  f.m21 = dot(ref2, f.inc1);
  f.m22 = dot(ref2, f.inc2);
  const float k1 = f.m11 * Sb[a1], k2 = f.m21 * Sb[a1], k3 = f.m12 * Sb[a2], k4 = f.m22 * Sb[a2];
  const float quad[8] = {f.c1 - k1 - k3, f.c2 - k2 - k4, f.c1 - k1 + k3, f.c2 - k2 + k4,
                         f.c1 + k1 + k3, f.c2 + k2 + k4, f.c1 + k1 - k3, f.c2 + k2 - k4};
  for (int i = 0; i < 8; ++i) f.quad[i] = quad[i];
  return f;
}

// The clipped points behind the reference face, back in 3-D (relative to
// pa) by the incident face's axes, with their depths and 2-D coordinates.
struct c_kept_points {
  VECTOR3 points[kClipPoints];
  float depths[kClipPoints];
  float xy[2 * kClipPoints];
  int count = 0;
};

void KeepPointsBehind(const c_face_setup& f, const float* clipped, int n, c_kept_points& kept) {
  const float det = 1.0f / (f.m11 * f.m22 - f.m12 * f.m21);
  for (int i = 0; i < n; ++i) {
    const float x = clipped[2 * i] - f.c1;
    const float y = clipped[2 * i + 1] - f.c2;
    const float t1 = det * (f.m22 * x - f.m12 * y);
    const float t2 = det * (-f.m21 * x + f.m11 * y);
    const VECTOR3 point = add(add(f.c, scale(f.inc1, t1)), scale(f.inc2, t2));
    const float depth = f.Sa[f.codeN] - dot(f.nref, point);
    if (!(depth >= 0.0f)) continue;
    kept.points[kept.count] = point;
    kept.depths[kept.count] = depth;
    kept.xy[2 * kept.count] = clipped[2 * i];
    kept.xy[2 * kept.count + 1] = clipped[2 * i + 1];
    ++kept.count;
  }
}

// The kept points, at most max_contacts of them (the deepest and those the
// cull spreads around it); answers how many were appended.
int32_t AppendKept(const c_face_setup& f, const c_kept_points& kept, const VECTOR3& normal, int32_t max_contacts,
                   std::vector<c_box_contact>& out) {
  auto append = [&](int i) {
    // The incident box's points as they lie; the reference face's, when box
    // 2 refers, moved back onto box 1's surface.
    VECTOR3 position = add(kept.points[i], f.pa);
    if (!f.box1_refers) position = sub(position, scale(normal, kept.depths[i]));
    out.push_back({normal, position, kept.depths[i]});
  };
  int m = max_contacts < kept.count ? max_contacts : kept.count;
  if (m < 1) m = 1;
  if (kept.count <= m) {
    for (int i = 0; i < kept.count; ++i) append(i);
    return kept.count;
  }
  int deepest = 0;
  for (int i = 1; i < kept.count; ++i) {
    if (kept.depths[i] > kept.depths[deepest]) deepest = i;
  }
  int chosen[kClipPoints];
  cull_points(kept.count, kept.xy, m, deepest, chosen);
  for (int i = 0; i < m; ++i) append(chosen[i]);
  return m;
}

// The contacts of a face axis (codes 1 to 6): the incident box's face most
// turned against the reference face, clipped to it, its points behind the
// reference face kept and at most max_contacts of them appended.
int32_t FaceContacts(int code, const VECTOR3& normal, const VECTOR3& p1, const c_rotation& R1, const VECTOR3& A,
                     const VECTOR3& p2, const c_rotation& R2, const VECTOR3& B, int32_t max_contacts,
                     std::vector<c_box_contact>& out) {
  const c_face_setup f = MakeFaceSetup(code, normal, p1, R1, A, p2, R2, B);
  const float h[2] = {f.Sa[f.code1], f.Sa[f.code2]};
  float clipped[2 * kClipPoints];
  const int n = ClipQuadToRectangle(h, f.quad, clipped);
  if (n == 0) return 0;
  c_kept_points kept;
  KeepPointsBehind(f, clipped, n, kept);
  if (kept.count == 0) return 0;
  return AppendKept(f, kept, normal, max_contacts, out);
}

// The two boxes in box 1's frame: the offset p, the axes, R[i][j] = u_i . v_j
// and its magnitudes Q.
struct c_box_pair {
  VECTOR3 p;
  VECTOR3 u[3], v[3];
  float pp[3], a[3], b[3];
  float R[3][3], Q[3][3];
};

c_box_pair MakeBoxPair(const VECTOR3& p1, const c_rotation& R1, const VECTOR3& A, const VECTOR3& p2,
                       const c_rotation& R2, const VECTOR3& B) {
  c_box_pair q;
  q.p = sub(p2, p1);
  for (int i = 0; i < 3; ++i) {
    q.u[i] = column_of(R1, i);
    q.v[i] = column_of(R2, i);
  }
  for (int i = 0; i < 3; ++i) q.pp[i] = dot(q.u[i], q.p);
  q.a[0] = A.x;
  q.a[1] = A.y;
  q.a[2] = A.z;
  q.b[0] = B.x;
  q.b[1] = B.y;
  q.b[2] = B.z;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      q.R[i][j] = dot(q.u[i], q.v[j]);
      q.Q[i][j] = std::fabs(q.R[i][j]);
    }
  }
  return q;
}

// The best axis so far: s its (negative) separation, code 1 to 6 a face
// axis, 7 to 15 an edge pair, with edge_axis in box 1's frame.
struct c_best_axis {
  float s = -FLT_MAX;
  int code = 0;
  bool inverted = false;
  VECTOR3 edge_axis{};
};

// Face axes: u_1 to u_3, then v_1 to v_3. Ties keep the earlier axis.
// False once one separates.
bool SearchFaceAxes(const c_box_pair& q, c_best_axis& best) {
  for (int i = 0; i < 3; ++i) {
    const float radius = q.a[i] + q.b[0] * q.Q[i][0] + q.b[1] * q.Q[i][1] + q.b[2] * q.Q[i][2];
    const float s2 = std::fabs(q.pp[i]) - radius;
    if (s2 > 0.0f) return false;
    if (s2 > best.s) {
      best.s = s2;
      best.inverted = q.pp[i] < 0.0f;
      best.code = 1 + i;
    }
  }
  for (int j = 0; j < 3; ++j) {
    const float projection = dot(q.v[j], q.p);
    const float radius = q.a[0] * q.Q[0][j] + q.a[1] * q.Q[1][j] + q.a[2] * q.Q[2][j] + q.b[j];
    const float s2 = std::fabs(projection) - radius;
    if (s2 > 0.0f) return false;
    if (s2 > best.s) {
      best.s = s2;
      best.inverted = projection < 0.0f;
      best.code = 4 + j;
    }
  }
  return true;
}

// Edge axes u_i x v_j, code 7 + 3i + j, after the slack goes into Q. In box
// 1's frame the axis is e_i x (R[0][j], R[1][j], R[2][j]): with (ia, ib) the
// axes after i in turn, its ia component is -R[ib][j] and its ib component
// R[ia][j]. False once one separates.
bool SearchEdgeAxes(c_box_pair& q, c_best_axis& best) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) q.Q[i][j] += kParallelSlack;
  }
  for (int i = 0; i < 3; ++i) {
    const int ia = (i + 1) % 3, ib = (i + 2) % 3;        // cyclic: the cross product
    const int i1 = i == 0 ? 1 : 0, i2 = i == 2 ? 1 : 2;  // in index order: the radius
    for (int j = 0; j < 3; ++j) {
      const int j1 = j == 0 ? 1 : 0, j2 = j == 2 ? 1 : 2;
      const float projection = q.pp[ib] * q.R[ia][j] - q.pp[ia] * q.R[ib][j];
      const float radius = q.a[i1] * q.Q[i2][j] + q.a[i2] * q.Q[i1][j] + q.b[j1] * q.Q[i][j2] + q.b[j2] * q.Q[i][j1];
      const float s2 = std::fabs(projection) - radius;
      if (s2 > FLT_EPSILON) return false;
      float n[3];
      n[i] = 0.0f;
      n[ia] = -q.R[ib][j];
      n[ib] = q.R[ia][j];
      const float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      if (!(l > FLT_EPSILON)) continue;  // parallel edges
      if ((s2 / l) * kEdgeFactor > best.s) {
        best.s = s2 / l;
        best.edge_axis = {n[0] / l, n[1] / l, n[2] / l};
        best.inverted = projection < 0.0f;
        best.code = 7 + 3 * i + j;
      }
    }
  }
  return true;
}

// Edge against edge: the touching edge of each box, then the point of box
// 2's edge closest to box 1's edge line.
void EdgeEdgeContact(const c_box_pair& q, const VECTOR3& p1, const VECTOR3& p2, int code, const VECTOR3& normal,
                     float depth, std::vector<c_box_contact>& out) {
  VECTOR3 pa = p1, pb = p2;
  for (int j = 0; j < 3; ++j) {
    const float sigma = dot(normal, q.u[j]) > 0.0f ? 1.0f : -1.0f;
    pa = add(pa, scale(q.u[j], sigma * q.a[j]));
  }
  for (int j = 0; j < 3; ++j) {
    const float tau = dot(normal, q.v[j]) > 0.0f ? -1.0f : 1.0f;
    pb = add(pb, scale(q.v[j], tau * q.b[j]));
  }
  const VECTOR3 ua = q.u[(code - 7) / 3];
  const VECTOR3 ub = q.v[(code - 7) % 3];
  const VECTOR3 w = sub(pb, pa);
  const float c = dot(ua, ub);
  const float k = 1.0f - c * c;
  const float beta = k > 0.0001f ? (c * dot(ua, w) - dot(ub, w)) / k : 0.0f;
  out.push_back({normal, add(pb, scale(ub, beta)), depth});
}

}  // namespace box_box_detail

int32_t box_box_contacts(const VECTOR3& p1, const c_rotation& R1, const VECTOR3& A, const VECTOR3& p2,
                         const c_rotation& R2, const VECTOR3& B, int32_t max_contacts, std::vector<c_box_contact>& out,
                         c_box_box_axis* axis_out) {
  using namespace box_box_detail;
  if (axis_out != nullptr) *axis_out = {};
  c_box_pair q = MakeBoxPair(p1, R1, A, p2, R2, B);
  c_best_axis best;
  if (!SearchFaceAxes(q, best) || !SearchEdgeAxes(q, best)) return 0;
  if (best.code == 0) return 0;
  const int code = best.code;

  VECTOR3 normal;
  if (code <= 3) {
    normal = q.u[code - 1];
  } else if (code <= 6) {
    normal = q.v[code - 4];
  } else {
    normal = apply(R1, best.edge_axis);
  }
  if (best.inverted) normal = scale(normal, -1.0f);
  const float depth = -best.s;
  if (axis_out != nullptr) *axis_out = {code, depth};

  if (code <= 6) return FaceContacts(code, normal, p1, R1, A, p2, R2, B, max_contacts, out);
  EdgeEdgeContact(q, p1, p2, code, normal, depth, out);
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
