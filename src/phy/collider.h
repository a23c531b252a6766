// The collider wrappers behind every mesh query: each bundles one AABB-tree
// collider with the cache its kind of test wants and the engine's settings
// record. The geom handler owns a pool of each kind and shares the last
// wrapper of each pool with every query of that kind; a geom's own
// `collider` field may hold a wrapper dedicated to one partner geom.
#pragma once

#include <cfloat>
#include <cstdint>
#include <vector>

#include "aabb/colliders.h"
#include "math/matrix.h"
#include "phy/geom_kinds.h"
#include "phy/geom_mesh.h"
#include "phy/vector_ops.h"
#include "util/ref_count.h"

namespace zqv::phy {

class c_mesh;
class i_geom;

// The options a wrapper puts on its collider before every test.
struct collider_settings {
  bool primitive_tests = true;
  bool first_contact = false;
  bool temporal_coherence = false;
  bool closest_hit = true;
  bool ray_closest_hit = true;  // the one that decides closest hit for rays
  float max_distance = FLT_MAX;

  // Volume colliders: first contact, primitive tests, temporal coherence.
  void apply(aabb::Collider& collider) const;
  // The same, then closest hit, the maximum distance, and culling off.
  void apply_ray(aabb::RayCollider& collider) const;
};

// Wrapper kind codes (not geom kinds).
enum collider_kind : int32_t {
  collider_kind_sphere = 2,
  collider_kind_ray = 4,
  collider_kind_lss = 5,
  collider_kind_box = 13,
  collider_kind_mesh_mesh = 15,
};

class i_collider : public util::i_ref_<0> {
 public:
  explicit i_collider(int32_t k) : kind(k) {}

  i_geom* partner = nullptr;  // the other geom of the pair a dedicated wrapper serves
  int32_t kind;
};

// The engine's 4 x 4 (translation in the fourth column) as the tree's
// placement (row vectors, translation in the last row).
MATRIX4 to_aabb_matrix(const c_matrix4& m);

// Each collide runs the test on the mesh's tree placed by world and answers
// whether it could run; contact status and results are read afterwards.

class c_collider_mesh_mesh : public i_collider {
 public:
  c_collider_mesh_mesh() : i_collider(collider_kind_mesh_mesh) {}
  void apply_settings() { settings.apply(collider); }
  // Pairs (triangle of mesh0, triangle of mesh1).
  bool collide(const c_mesh& mesh0, const c_matrix4& world0, const c_mesh& mesh1, const c_matrix4& world1);
  bool get_contact_status() const { return collider.GetContactStatus(); }
  const aabb::Pair* get_pairs() const { return collider.GetPairs(); }
  uint32_t get_num_pairs() const { return collider.GetNbPairs(); }

  aabb::AABBTreeCollider collider;
  aabb::BVTCache cache;
  collider_settings settings;
};

class c_collider_mesh_sphere : public i_collider {
 public:
  c_collider_mesh_sphere() : i_collider(collider_kind_sphere) {}
  void apply_settings() { settings.apply(collider); }
  bool collide(const c_sphere_shape& sphere, const c_mesh& mesh, const c_matrix4& world);
  bool get_contact_status() const { return collider.GetContactStatus(); }
  const std::vector<uint32_t>& get_touched() const { return cache.touched; }

  aabb::SphereCollider collider;
  aabb::SphereCache cache;
  collider_settings settings;
};

class c_collider_mesh_box : public i_collider {
 public:
  c_collider_mesh_box() : i_collider(collider_kind_box) {}
  void apply_settings() { settings.apply(collider); }
  bool collide(const c_oriented_box& box, const c_mesh& mesh, const c_matrix4& world);
  bool get_contact_status() const { return collider.GetContactStatus(); }
  const std::vector<uint32_t>& get_touched() const { return cache.touched; }

  aabb::OBBCollider collider;
  aabb::OBBCache cache;
  collider_settings settings;
};

class c_collider_mesh_ray : public i_collider {
 public:
  c_collider_mesh_ray() : i_collider(collider_kind_ray) {}
  // Settings, this wrapper's face list as the destination, and a check that
  // the collider accepts them (settings_valid).
  void apply_settings();
  bool collide(const c_ray_shape& ray, const c_mesh& mesh, const c_matrix4& world);
  bool get_contact_status() const { return collider.GetContactStatus(); }
  const aabb::CollisionFaces& get_faces() const { return faces; }

  aabb::RayCollider collider;
  uint32_t face_cache = 0;  // read only under temporal coherence
  aabb::CollisionFaces faces;
  collider_settings settings;
  bool settings_valid = true;
};

class c_collider_mesh_lss : public i_collider {
 public:
  c_collider_mesh_lss() : i_collider(collider_kind_lss) {}
  void apply_settings() { settings.apply(collider); }
  bool collide(const c_segment_shape& capsule, const c_mesh& mesh, const c_matrix4& world);
  bool get_contact_status() const { return collider.GetContactStatus(); }
  const std::vector<uint32_t>& get_touched() const { return cache.touched; }

  aabb::LSSCollider collider;
  aabb::LSSCache cache;
  collider_settings settings;
};

// A geom's dedicated wrapper field (null for kinds without one).
inline i_collider* dedicated_collider(const i_geom* geom) {
  if (geom == nullptr) return nullptr;
  switch (geom_kind_of(geom->type)) {
    case geom_kind_plane: return static_cast<const c_geom_plane*>(geom)->collider;
    case geom_kind_sphere: return static_cast<const c_geom_sphere*>(geom)->collider;
    case geom_kind_rcwheel: return static_cast<const c_geom_rcwheel*>(geom)->collider;
    case geom_kind_ray: return static_cast<const c_geom_ray*>(geom)->collider;
    case geom_kind_lss: return static_cast<const c_geom_lss*>(geom)->collider;
    case geom_kind_box: return static_cast<const c_geom_box*>(geom)->collider;
    case geom_kind_mesh: return static_cast<const c_geom_mesh*>(geom)->collider;
    default: return nullptr;
  }
}

// The dedicated wrapper of the given kind for the pair (a, b): a's when it
// is bound to b, else b's when bound to a; null when neither is (the query
// then takes the shared wrapper of a's handler). Inline: every mesh query
// asks it once per pair.
inline i_collider* select_dedicated_collider(const i_geom* a, const i_geom* b, int32_t kind) {
  i_collider* own = dedicated_collider(a);
  if (own != nullptr && own->kind == kind && own->partner == b) return own;
  own = dedicated_collider(b);
  if (own != nullptr && own->kind == kind && own->partner == a) return own;
  return nullptr;
}

}  // namespace zqv::phy
