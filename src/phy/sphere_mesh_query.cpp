#include "phy/sphere_mesh_query.h"

#include <cfloat>
#include <cmath>

#include "phy/body.h"
#include "phy/collider.h"
#include "phy/dynamic_system.h"
#include "phy/geom_handler.h"
#include "phy/geom_kinds.h"
#include "phy/geom_mesh.h"
#include "phy/mesh.h"
#include "phy/vector_ops.h"

namespace zqv::phy {

namespace sphere_mesh_detail {

// A parameter whose divisor is too small to divide by is 0.
inline float Ratio(float numer, float denom) { return denom > FLT_EPSILON ? numer / denom : 0.0f; }

inline VECTOR3 RotateByMatrix(const c_matrix4& m, const VECTOR3& v) {
  return {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z, m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
          m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
}

inline float Distance(const VECTOR3& a, const VECTOR3& b) { return length(sub(a, b)); }

const surface_pair kDefaultPair;

}  // namespace sphere_mesh_detail

using sphere_mesh_detail::Ratio;

bool sphere_triangle_contact(const float sphere[4], const float tri[9], float& depth, float& s_out, float& t_out,
                             int32_t& region) {
  region = -1;
  const VECTOR3 centre{sphere[0], sphere[1], sphere[2]};
  const VECTOR3 p0{tri[0], tri[1], tri[2]};
  const VECTOR3 e1 = sub({tri[3], tri[4], tri[5]}, p0);
  const VECTOR3 e2 = sub({tri[6], tri[7], tri[8]}, p0);
  const VECTOR3 n = normalize(cross(e1, e2));
  if (dot(n, sub(centre, p0)) < 0.0f) return false;

  // Closest point by the seven regions of the (s, t) plane.
  const VECTOR3 D = sub(p0, centre);
  const float a = dot(e1, e1);
  const float b = dot(e1, e2);
  const float c = dot(e2, e2);
  const float d = dot(D, e1);
  const float e = dot(D, e2);
  const float f = dot(D, D);
  const float det = std::fabs(a * c - b * b);
  float s = b * e - c * d;
  float t = b * d - a * e;
  float sqr = 0;
  const auto full = [&] { return s * (a * s + b * t + 2 * d) + t * (b * s + c * t + 2 * e) + f; };

  if (s + t <= det) {
    if (s < 0) {
      if (t < 0) {
        region = 4;
        if (d < 0) {
          t = 0;
          if (-d >= a) {
            s = 1;
            sqr = a + 2 * d + f;
          } else {
            s = Ratio(-d, a);
            sqr = d * s + f;
          }
        } else {
          s = 0;
          if (e >= 0) {
            t = 0;
            sqr = f;
          } else if (-e >= c) {
            t = 1;
            sqr = c + 2 * e + f;
          } else {
            t = Ratio(-e, c);
            sqr = e * t + f;
          }
        }
      } else {
        region = 3;
        s = 0;
        if (e >= 0) {
          t = 0;
          sqr = f;
        } else if (-e >= c) {
          t = 1;
          sqr = c + 2 * e + f;
        } else {
          t = Ratio(-e, c);
          sqr = e * t + f;
        }
      }
    } else if (t < 0) {
      region = 5;
      t = 0;
      if (d >= 0) {
        s = 0;
        sqr = f;
      } else if (-d >= a) {
        s = 1;
        sqr = a + 2 * d + f;
      } else {
        s = Ratio(-d, a);
        sqr = d * s + f;
      }
    } else {
      region = 0;
      if (det > FLT_EPSILON) {
        s /= det;
        t /= det;
        sqr = full();
      } else {
        // A sliver: project on each edge from p0 and measure directly.
        s = Ratio(-d, a);
        t = Ratio(-e, c);
        const VECTOR3 q = add(D, add(scale(e1, s), scale(e2, t)));
        sqr = dot(q, q);
      }
    }
  } else {
    if (s < 0) {
      region = 2;
      const float tmp0 = b + d;
      const float tmp1 = c + e;
      if (tmp1 > tmp0) {
        const float numer = tmp1 - tmp0;
        const float denom = a - 2 * b + c;
        if (numer >= denom) {
          s = 1;
          t = 0;
          sqr = a + 2 * d + f;
        } else {
          s = Ratio(numer, denom);
          t = 1 - s;
          sqr = full();
        }
      } else {
        s = 0;
        if (tmp1 <= 0) {
          t = 1;
          sqr = c + 2 * e + f;
        } else if (e >= 0) {
          t = 0;
          sqr = f;
        } else {
          t = Ratio(-e, c);
          sqr = e * t + f;
        }
      }
    } else if (t < 0) {
      region = 6;
      const float tmp0 = b + e;
      const float tmp1 = a + d;
      if (tmp1 > tmp0) {
        const float numer = tmp1 - tmp0;
        const float denom = a - 2 * b + c;
        if (numer >= denom) {
          t = 1;
          s = 0;
          sqr = c + 2 * e + f;
        } else {
          t = Ratio(numer, denom);
          s = 1 - t;
          sqr = full();
        }
      } else {
        t = 0;
        if (tmp1 <= 0) {
          s = 1;
          sqr = a + 2 * d + f;
        } else if (d >= 0) {
          s = 0;
          sqr = f;
        } else {
          s = Ratio(-d, a);
          sqr = d * s + f;
        }
      }
    } else {
      region = 1;
      const float numer = c + e - b - d;
      if (numer <= 0) {
        s = 0;
        t = 1;
        sqr = c + 2 * e + f;
      } else {
        const float denom = a - 2 * b + c;
        if (numer >= denom) {
          s = 1;
          t = 0;
          sqr = a + 2 * d + f;
        } else {
          s = Ratio(numer, denom);
          t = 1 - s;
          sqr = full();
        }
      }
    }
  }

  s_out = s;
  t_out = t;
  const float dist = std::sqrt(std::fabs(sqr));
  if (dist <= sphere[3]) {
    depth = sphere[3] - dist;
    return true;
  }
  depth = 0;
  return false;
}

namespace sphere_mesh_detail {

template <class Record>
void MergeTouch(std::vector<Record>& records, const Record& c) {
  const bool c_interior = c.interior_flag == 0;
  for (Record& e : records) {
    // Neighbours share an edge: two of the nine corner pairs match,
    // whatever order each triangle lists its corners in.
    int shared = 0;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) shared += c.face_vertices[i] == e.face_vertices[j] ? 1 : 0;
    }
    const float near1 = Distance(e.offset1, c.offset1);
    const float near2 = Distance(e.offset2, c.offset2);
    bool matched = shared > 1;
    if (!matched) {
      matched = near1 < 0.1f && near2 < 0.1f && Distance(e.face_normal, c.face_normal) < 0.01f;
    }
    // An interior touch and an edge touch close together are one touch,
    // whichever comes first: the interior one wins.
    if (!matched) matched = (c_interior != (e.interior_flag == 0)) && near1 < 0.5f && near2 < 0.5f;
    if (!matched) continue;
    const bool e_interior = e.interior_flag == 0;
    if (c_interior && e_interior) break;  // both stay
    if (c_interior) {
      const float depth = std::fmin(c.depth, e.depth);
      e = c;
      e.depth = depth;
      return;
    }
    if (!e_interior) {
      e.offset1 = scale(add(e.offset1, c.offset1), 0.5f);
      e.offset2 = scale(add(e.offset2, c.offset2), 0.5f);
      e.depth = std::fmin(e.depth, c.depth);
      e.normal = add(e.normal, c.normal);  // normalised in the final pass
    }
    return;  // absorbed, or dropped beside an interior touch
  }
  if (records.size() == records.capacity()) records.reserve(records.empty() ? 8 : records.size() * 2);
  records.push_back(c);
}

}  // namespace sphere_mesh_detail

void merge_mesh_contact(std::vector<c_contact>& records, const c_contact& c) {
  sphere_mesh_detail::MergeTouch(records, c);
}

// --- the query ---

bool c_sphere_mesh_query::collide(i_geom* sphere_geom, i_geom* mesh_geom, bool make_contacts) {
  collider = nullptr;
  auto* sphere = static_cast<c_geom_sphere*>(sphere_geom);
  auto* mesh = static_cast<c_geom_mesh*>(mesh_geom);
  auto* wrapper =
      static_cast<c_collider_mesh_sphere*>(select_dedicated_collider(sphere, mesh, collider_kind_sphere));
  if (wrapper == nullptr) {
    c_geom_handler* handler = sphere->handler != nullptr ? sphere->handler : mesh->handler;
    if (handler != nullptr) wrapper = handler->default_mesh_sphere;
  }
  // Without a wrapper the test cannot run; nothing is kept, so another
  // pair's status is never read as this one's.
  if (wrapper == nullptr) {
    test_ran = false;
    return false;
  }
  collider = wrapper;
  wrapper->apply_settings();
  if (mesh->get_mesh() == nullptr) return false;

  sphere->update_pose();
  const c_matrix4& world = mesh->get_world_matrix();
  const bool result = wrapper->collide(sphere->get_sphere(), *mesh->get_mesh(), world);

  geom2 = mesh;
  test_ran = result;
  geom1 = sphere;
  if (result && wrapper->get_contact_status() && make_contacts) get_num_contacts();
  return result;
}

bool c_sphere_mesh_query::get_contact_status() { return collider != nullptr && collider->get_contact_status(); }

int32_t c_sphere_mesh_query::get_num_contacts() {
  using sphere_mesh_detail::RotateByMatrix;
  if (collider == nullptr || !test_ran || !collider->get_contact_status()) return 0;
  const std::vector<uint32_t>& touched = collider->get_touched();
  if (touched.empty()) return 0;
  const int32_t count = static_cast<int32_t>(touched.size());

  auto* sphere = static_cast<c_geom_sphere*>(geom1);
  auto* mesh_geom = static_cast<c_geom_mesh*>(geom2);
  c_body* sphere_body = sphere->get_body();
  c_body* mesh_body = mesh_geom->get_body();
  // A sphere without a body is a probe: it hears of hits, makes no contacts.
  if (sphere_body == nullptr || mesh_body == nullptr) return count;
  if (sphere->sensor || mesh_geom->sensor) return 0;
  // No world to hand contacts to, or the mesh data was taken since the test.
  if (sphere_body->world == nullptr || mesh_geom->get_mesh() == nullptr) return count;

  const c_matrix4& world = mesh_geom->get_world_matrix();
  const c_matrix4& inverse = mesh_geom->get_inverse_world_matrix();
  const c_sphere_shape shape = sphere->get_sphere();
  const VECTOR3 centre = transform_point(inverse, shape.centre);
  const float ball[4] = {centre.x, centre.y, centre.z, shape.radius};
  const c_geom_handler* handler = sphere->handler != nullptr ? sphere->handler : mesh_geom->handler;
  const surface_pair& pair =
      handler != nullptr ? handler->get_surface_pair(sphere->material, mesh_geom->material) : sphere_mesh_detail::kDefaultPair;
  const float w = pair.restitution;

  const c_mesh& mesh = *mesh_geom->get_mesh();
  m_raw.clear();
  for (const uint32_t tri : touched) {
    uint32_t corners[3];
    VECTOR3 p[3];
    mesh.get_triangle_indices(tri, corners);
    mesh.get_triangle(tri, p);
    const float triangle[9] = {p[0].x, p[0].y, p[0].z, p[1].x, p[1].y, p[1].z, p[2].x, p[2].y, p[2].z};
    float depth = 0, s = 0, t = 0;
    int32_t region = -1;
    if (!sphere_triangle_contact(ball, triangle, depth, s, t, region)) continue;

    const VECTOR3 point = add(add(scale(p[0], 1.0f - s - t), scale(p[1], s)), scale(p[2], t));
    const VECTOR3 face = scale(cross(sub(p[1], p[0]), sub(p[2], p[0])), -1.0f);
    VECTOR3 n = face;
    if (region != 0) n = add(scale(normalize(face), w), scale(normalize(sub(point, centre)), 1.0f - w));
    if (std::fmax(std::fabs(n.x), std::fmax(std::fabs(n.y), std::fabs(n.z))) <= FLT_EPSILON) continue;

    const VECTOR3 at = transform_point(world, point);
    if (m_raw.size() == m_raw.capacity()) m_raw.reserve(m_raw.empty() ? 8 : m_raw.size() * 2);
    m_raw.push_back({{static_cast<int32_t>(corners[0]), static_cast<int32_t>(corners[1]),
                      static_cast<int32_t>(corners[2])},
                     region == 0 ? 0 : 1,
                     depth,
                     sub(at, sphere_body->position),
                     sub(at, mesh_body->position),
                     RotateByMatrix(world, normalize(n)),
                     normalize(face)});
  }

  // Interior touches are merged first, so an edge touch beside one is
  // dropped whatever order the triangles came in.
  m_candidates.clear();
  for (const sphere_mesh_detail::c_mesh_touch& c : m_raw) {
    if (c.interior_flag == 0) sphere_mesh_detail::MergeTouch(m_candidates, c);
  }
  for (const sphere_mesh_detail::c_mesh_touch& c : m_raw) {
    if (c.interior_flag != 0) sphere_mesh_detail::MergeTouch(m_candidates, c);
  }

  // A still or kinematic surface keeps only the touches the ball moves
  // toward or rests on. Judged after merging: an edge touch hidden by the
  // face beside it must not come back when the ball lifts off that face.
  // Too slow a relative motion has no direction: such touches all stay.
  const VECTOR3 relative = sub(sphere_body->linear_velocity, mesh_body->linear_velocity);
  const bool judge_motion = mesh_body->dynamic == 0 && length(relative) > kMeshContactRestSpeed;
  const VECTOR3 motion = normalize(relative);
  c_dynamic_system& target = *sphere_body->world;
  for (const sphere_mesh_detail::c_mesh_touch& t : m_candidates) {
    const VECTOR3 n = normalize(t.normal);
    if (judge_motion && dot(motion, n) < 0.0f) continue;
    c_contact c;
    c.face_vertices[0] = t.face_vertices[0];
    c.face_vertices[1] = t.face_vertices[1];
    c.face_vertices[2] = t.face_vertices[2];
    c.interior_flag = t.interior_flag;
    c.body1 = sphere_body;
    c.geom1 = sphere;
    c.body2 = mesh_body;
    c.geom2 = mesh_geom;
    c.depth = t.depth;
    c.offset1 = t.offset1;
    c.offset2 = t.offset2;
    c.normal = n;
    c.face_normal = t.face_normal;
    c.lo = 0;
    c.hi = FLT_MAX;
    c.reserved_flag = 0;
    c.friction = pair.friction;
    c.anisotropy = pair.anisotropy;
    c.restitution = pair.restitution;
    c.friction_rows = 2;
    c.flags = 0;
    c.spin_target = 0;
    compute_tangent_basis(n, c.tangent1, c.tangent2);
    target.add_contact(c);
  }
  return count;
}

// --- instance and dispatch ---

c_sphere_mesh_query& sphere_mesh_query() {
  static c_sphere_mesh_query query;
  return query;
}

bool sphere_mesh_pair_test(i_geom* sphere, i_geom* mesh) {
  c_sphere_mesh_query& query = sphere_mesh_query();
  query.collide(sphere, mesh, true);
  return query.get_contact_status();
}

}  // namespace zqv::phy
