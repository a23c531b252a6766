// The collision side of a world: creates and registers the geometries,
// refreshes their boxes, finds candidate pairs by group buckets, filters
// them by group, mask and body, and runs the pair dispatch on the rest.
// It also holds the group-pair and surface-pair tables the engine reads and
// the collider wrappers the mesh queries share.
//
// Every pass walks the registry in geom creation order, so the candidate
// list, the queries and the contacts come out the same in every run.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "math/vector.h"
#include "phy/collide.h"
#include "phy/collider.h"
#include "phy/contact.h"
#include "phy/fast_path.h"
#include "util/ref_count.h"

namespace zqv::phy {

namespace fast {
struct c_broad_phase;
}

struct c_body;
class c_mesh;
class i_geom_placeable;
class c_geom_sphere;
class c_geom_box;
class c_geom_plane;
class c_geom_mesh;
class c_geom_ray;
class c_geom_rcwheel;
class c_geom_lss;
struct c_collision_queries;
class c_simulation_context;
inline constexpr int kGroupCount = 32;

// Four world boxes side by side, each bound of the four in one row, the
// form the broad phase compares.
struct alignas(16) c_box_block {
  float lo_x[4], lo_y[4], lo_z[4], hi_x[4], hi_y[4], hi_z[4];
};

// Contact parameters of one pair of surface materials.
struct surface_pair {
  uint32_t flags = 1;  // bit 0: set by set_surface_pair_flag; the queries do not read it
  float friction = 0.2f;
  float anisotropy = 1.0f;
  float restitution = 0.4f;
};

// The geoms of one group during a pass, with copies of their world boxes.
struct geom_bucket {
  uint32_t self_test = 0;  // copy of group_pairs[index][index] at the end of each pass that fills the bucket
  uint8_t index = 0;
  // Geom k's box is lane k % 4 of block k / 4; lanes past the last geom
  // hold whatever was there.
  std::vector<c_box_block> blocks;
  std::vector<i_geom_placeable*> geoms;  // not counted
  // Geom k's box, minimum x, y, z then maximum x, y, z.
  void get_box(uint32_t k, float* out) const {
    const c_box_block& b = blocks[k / 4];
    const uint32_t lane = k % 4;
    out[0] = b.lo_x[lane];
    out[1] = b.lo_y[lane];
    out[2] = b.lo_z[lane];
    out[3] = b.hi_x[lane];
    out[4] = b.hi_y[lane];
    out[5] = b.hi_z[lane];
  }
};

// A candidate entry: bucket in bits 0 to 4, position in the bucket above.
inline constexpr int32_t candidate_entry(uint32_t bucket, uint32_t position) {
  return static_cast<int32_t>(bucket | position << 5);
}

class c_geom_handler : public util::i_ref_<0> {
 public:
  static constexpr int kPoolSize = 10;

  c_geom_handler();
  c_geom_handler(const c_geom_handler&) = delete;
  c_geom_handler& operator=(const c_geom_handler&) = delete;
  ~c_geom_handler() override;

  // Factories: the kind with group and material written in, registered.
  c_geom_sphere* create_sphere(float radius, uint32_t group, uint32_t material);
  c_geom_box* create_box(const VECTOR3& half_extents, uint32_t group, uint32_t material);
  c_geom_plane* create_plane(const VECTOR3& normal, float distance, uint32_t group, uint32_t material);
  c_geom_mesh* create_mesh(const util::smartPtr<c_mesh>& mesh, uint32_t group, uint32_t material);
  c_geom_ray* create_ray(const VECTOR3& origin, const VECTOR3& direction, float length, uint32_t group,
                         uint32_t material);
  // Of length FLT_MAX.
  c_geom_ray* create_ray(const VECTOR3& origin, const VECTOR3& direction, uint32_t group, uint32_t material);
  c_geom_rcwheel* create_rcwheel(const VECTOR3& origin, const VECTOR3& direction, const VECTOR3& axle, float radius,
                                 float suspension_length, uint32_t group, uint32_t material);
  c_geom_lss* create_lss(float half_length, float radius, uint32_t group, uint32_t material);

  // Registry
  // Takes a counted reference; registering twice changes nothing.
  void register_geom(i_geom_placeable* geom);
  // Detaches from its body and drops the registry's reference (the geom
  // lives on while someone else holds one). Null does nothing.
  void destroy_geom(i_geom_placeable* geom);
  void destroy_body_geoms(c_body* body);
  // Drops every registry reference without detaching: the world is ending.
  void clear_geoms();
  int32_t get_num_geoms() const { return static_cast<int32_t>(geoms.size()); }

  // Tables. Indices of 32 or more are ignored.
  void set_group_pair(uint32_t i, uint32_t j, uint8_t enable);
  void set_surface_pair(uint32_t i, uint32_t j, const surface_pair& record);
  void set_surface_pair_flag(uint32_t i, uint32_t j);
  // Off-diagonal friction and restitution: geometric means of the diagonal.
  void mix_surface_pairs();
  // Row: the first geom's material, column: the second's. Materials of 32 or
  // more read the default record.
  const surface_pair& get_surface_pair(uint32_t row, uint32_t column) const;

  // Passes
  // Steps the unflagged wheels, refreshes stale boxes and fills the buckets.
  void update_geoms();
  // Refreshes the geoms of dynamic bodies only and fills the buckets.
  void update_dynamic_geoms();
  // Broad phase, then the filter and the dispatch on every candidate pair.
  void collide();
  // Broad phase alone: the number of entries (two per pair).
  int32_t find_pairs();
  int32_t count_pairs() { return find_pairs() / 2; }
  // The narrow part of collide over the current candidate list.
  void collide_pairs();

  // The geom a candidate entry names.
  i_geom_placeable* geom_of_entry(int32_t entry) const;

  // Which path the passes run on (the broad phase, the mesh boxes and the
  // sphere-mesh contacts): the fast one when it is built, or the reference
  // one. Both give the same bits; tests compare them.
  void set_fast_path(bool on);
  bool get_fast_path() const { return m_fast_path; }

  // The queries this handler's passes run, each keeping its last test.
  c_collision_queries& queries() { return *m_queries; }

  // Registry, sorted by creation serial
  std::vector<util::smartPtr<i_geom_placeable>> geoms;
  util::smartPtr<i_detector_callback> detector_callback;
  uint8_t group_pairs[kGroupCount][kGroupCount];
  std::vector<int32_t> candidate_pairs;
  geom_bucket buckets[kGroupCount];
  surface_pair surface_pairs[kGroupCount][kGroupCount];

  // Collider pools; the last wrapper of each is the shared default.
  std::vector<c_collider_mesh_mesh> mesh_mesh_pool;
  std::vector<c_collider_mesh_sphere> mesh_sphere_pool;
  std::vector<c_collider_mesh_ray> mesh_ray_pool;
  std::vector<c_collider_mesh_lss> mesh_lss_pool;
  std::vector<c_collider_mesh_box> mesh_box_pool;
  c_collider_mesh_mesh* default_mesh_mesh = nullptr;
  c_collider_mesh_sphere* default_mesh_sphere = nullptr;
  c_collider_mesh_ray* default_mesh_ray = nullptr;
  c_collider_mesh_lss* default_mesh_lss = nullptr;
  c_collider_mesh_box* default_mesh_box = nullptr;

  // The pair test collide runs; the engine's queries unless a test swaps it.
  const c_pair_tests* pair_tests = nullptr;
  // The context that made the handler (its debug drawer); null once removed.
  c_simulation_context* context = nullptr;

 private:
  // Where a geom's box went in the last pass that laid the buckets out.
  struct c_bucket_place {
    i_geom_placeable* geom;
    c_box_block* block;  // null for a group without a bucket
    uint32_t group;
    uint32_t slot;
  };
  // Refreshes each geom by refresh (in registry order) and fills the buckets.
  template <class Refresh>
  void fill_buckets(Refresh refresh);
  void reset_buckets();
  uint32_t add_to_bucket(i_geom_placeable* geom);
  void append_to_bucket(geom_bucket& bucket, uint32_t slot, i_geom_placeable* geom);
  void end_buckets();
  // collide_pairs with calls(kind_a, kind_b) giving each pair's test.
  template <class Calls>
  void run_pairs(Calls calls);
  uint32_t bucket_fill[kGroupCount] = {};                 // geoms put in each bucket by the running pass
  uint32_t pass_buckets = 0;                              // buckets the running pass has put geoms in
  uint32_t held_buckets = 0;                              // buckets the last pass left with geoms
  i_geom_placeable* const* slot_geoms[kGroupCount] = {};  // each bucket's geoms.data(), kept by the passes
  // Per registry entry, the place the last laying-out pass gave it; empty
  // until a pass has laid the buckets out.
  std::vector<c_bucket_place> places;

  // The fast broad phase and its working arrays, kept between passes.
  friend struct fast::c_broad_phase;
  std::vector<int32_t> pair_scratch;  // the running broad phase's entries
  size_t pair_count = 0;              // entries in pair_scratch
  // Buckets this large test themselves by a sweep along x; smaller ones by
  // rows fixed to their count of blocks (up to eight), which costs less.
  static constexpr uint32_t kSweepBucket = 33;
  // Buckets up to this size are compared a row of bits per box.
  static constexpr uint32_t kRowBucket = 64;
  std::vector<uint32_t> sweep_order;  // positions by minimum x, kept between passes
  std::vector<float> sweep_keys;      // the minimum x of each position in sweep_order
  std::vector<uint64_t> sweep_bits;   // found pairs: a row of bits per position
  bool m_fast_path = kFastPathBuilt;
  std::unique_ptr<c_collision_queries> m_queries;
  // The registry slot of serial, or where it would go.
  std::vector<util::smartPtr<i_geom_placeable>>::iterator find_slot(uint64_t serial);
  template <class T>
  T* adopt(T* geom, uint32_t group, uint32_t material);
};

// A geom's handler's switch; the build's default for a geom without one.
inline bool on_fast_path(const c_geom_handler* handler) {
  return handler != nullptr ? handler->get_fast_path() : kFastPathBuilt;
}

}  // namespace zqv::phy
