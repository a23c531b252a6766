#include "phy/geom_handler.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "phy/body.h"
#include "phy/fast/fast.h"
#include "phy/geom_kinds.h"
#include "phy/geom_mesh.h"
#include "phy/mesh.h"
#include "phy/queries.h"

namespace zqv::phy {

namespace handler_detail {

const surface_pair kDefaultSurface;

}  // namespace handler_detail
c_geom_handler::c_geom_handler()
    : mesh_mesh_pool(kPoolSize),
      mesh_sphere_pool(kPoolSize),
      mesh_ray_pool(kPoolSize),
      mesh_lss_pool(kPoolSize),
      mesh_box_pool(kPoolSize),
      m_queries(std::make_unique<c_collision_queries>()) {
  for (auto& row : group_pairs) {
    for (uint8_t& cell : row) cell = 1;
  }
  default_mesh_mesh = &mesh_mesh_pool.back();
  default_mesh_sphere = &mesh_sphere_pool.back();
  default_mesh_ray = &mesh_ray_pool.back();
  default_mesh_lss = &mesh_lss_pool.back();
  default_mesh_box = &mesh_box_pool.back();
  for (uint32_t i = 0; i < kGroupCount; ++i) buckets[i].index = static_cast<uint8_t>(i);
}

c_geom_handler::~c_geom_handler() {
  detector_callback.reset();
  clear_geoms();
}

// --- factories ---

template <class T>
T* c_geom_handler::adopt(T* geom, uint32_t group, uint32_t material) {
  geom->group = group;
  geom->material = material;
  register_geom(geom);
  return geom;
}

c_geom_sphere* c_geom_handler::create_sphere(float radius, uint32_t group, uint32_t material) {
  return adopt(new c_geom_sphere(radius), group, material);
}

c_geom_box* c_geom_handler::create_box(const VECTOR3& half_extents, uint32_t group, uint32_t material) {
  return adopt(new c_geom_box(half_extents), group, material);
}

c_geom_plane* c_geom_handler::create_plane(const VECTOR3& normal, float distance, uint32_t group, uint32_t material) {
  return adopt(new c_geom_plane(normal, distance), group, material);
}

c_geom_mesh* c_geom_handler::create_mesh(const util::smartPtr<c_mesh>& mesh, uint32_t group, uint32_t material) {
  c_geom_mesh* geom = new c_geom_mesh();
  geom->set_mesh(mesh.get());
  return adopt(geom, group, material);
}

c_geom_ray* c_geom_handler::create_ray(const VECTOR3& origin, const VECTOR3& direction, float length, uint32_t group,
                                       uint32_t material) {
  return adopt(new c_geom_ray(origin, direction, length), group, material);
}

c_geom_ray* c_geom_handler::create_ray(const VECTOR3& origin, const VECTOR3& direction, uint32_t group,
                                       uint32_t material) {
  return create_ray(origin, direction, FLT_MAX, group, material);
}

c_geom_rcwheel* c_geom_handler::create_rcwheel(const VECTOR3& origin, const VECTOR3& direction, const VECTOR3& axle,
                                               float radius, float suspension_length, uint32_t group,
                                               uint32_t material) {
  return adopt(new c_geom_rcwheel(origin, direction, axle, radius, suspension_length), group, material);
}

c_geom_lss* c_geom_handler::create_lss(float half_length, float radius, uint32_t group, uint32_t material) {
  return adopt(new c_geom_lss(half_length, radius), group, material);
}

// --- registry ---

std::vector<util::smartPtr<i_geom_placeable>>::iterator c_geom_handler::find_slot(uint64_t serial) {
  // Geoms register in creation order as a rule: look at the end first.
  if (geoms.empty() || geoms.back()->serial < serial) return geoms.end();
  return std::lower_bound(geoms.begin(), geoms.end(), serial,
                          [](const util::smartPtr<i_geom_placeable>& g, uint64_t s) { return g->serial < s; });
}

void c_geom_handler::register_geom(i_geom_placeable* geom) {
  if (geom == nullptr) return;
  geom->handler = this;
  const auto slot = find_slot(geom->serial);
  if (slot != geoms.end() && (*slot)->serial == geom->serial) return;
  geoms.insert(slot, util::smartPtr<i_geom_placeable>(geom));
}

void c_geom_handler::destroy_geom(i_geom_placeable* geom) {
  if (geom == nullptr) return;
  geom->set_body(nullptr);
  const auto it = find_slot(geom->serial);
  if (it == geoms.end() || it->get() != geom) return;
  // A geom that outlives its registration must not point at this handler.
  if (geom->handler == this) geom->handler = nullptr;
  // The registry's reference goes last, once the slot is gone.
  const util::smartPtr<i_geom_placeable> dropped = std::move(*it);
  geoms.erase(it);
}

void c_geom_handler::destroy_body_geoms(c_body* body) {
  if (body == nullptr) return;
  while (!body->geoms.empty()) destroy_geom(*body->geoms.begin());
}

void c_geom_handler::clear_geoms() {
  for (const auto& geom : geoms) {
    if (geom->handler == this) geom->handler = nullptr;
  }
  // Clear a moved-out copy: a dying geom then never sees a half-cleared registry.
  std::vector<util::smartPtr<i_geom_placeable>> dropped;
  dropped.swap(geoms);
  dropped.clear();
  for (geom_bucket& bucket : buckets) bucket.geoms.clear();
  places.clear();
  std::memset(bucket_fill, 0, sizeof bucket_fill);
  held_buckets = 0;
  candidate_pairs.clear();
}

// --- tables ---

void c_geom_handler::set_group_pair(uint32_t i, uint32_t j, uint8_t enable) {
  if (i >= kGroupCount || j >= kGroupCount) return;
  group_pairs[i][j] = enable;
  group_pairs[j][i] = enable;
}

void c_geom_handler::set_surface_pair(uint32_t i, uint32_t j, const surface_pair& record) {
  if (i >= kGroupCount || j >= kGroupCount) return;
  surface_pairs[i][j] = record;
  surface_pairs[j][i] = record;
}

void c_geom_handler::set_surface_pair_flag(uint32_t i, uint32_t j) {
  if (i >= kGroupCount || j >= kGroupCount) return;
  surface_pairs[i][j].flags |= 1;
  surface_pairs[j][i].flags |= 1;
}

void c_geom_handler::mix_surface_pairs() {
  for (int i = 0; i < kGroupCount; ++i) {
    for (int j = 0; j < kGroupCount; ++j) {
      if (i == j) continue;
      const float f = surface_pairs[i][i].friction * surface_pairs[j][j].friction;
      const float r = surface_pairs[i][i].restitution * surface_pairs[j][j].restitution;
      surface_pairs[i][j].friction = static_cast<float>(std::sqrt(static_cast<double>(f)));
      surface_pairs[i][j].restitution = static_cast<float>(std::sqrt(static_cast<double>(r)));
    }
  }
}

const surface_pair& c_geom_handler::get_surface_pair(uint32_t row, uint32_t column) const {
  if (row >= kGroupCount || column >= kGroupCount) return handler_detail::kDefaultSurface;
  return surface_pairs[row][column];
}

// --- passes ---

// A pass refills the buckets over their old contents: a geom lands in the
// same slot as last time in a steady scene, so most slots are plain
// overwrites, and end_buckets cuts each bucket to what this pass put in and
// takes the self-test flags (nothing in between reads them).
void c_geom_handler::reset_buckets() {
  // Only the buckets the last pass filled have counts to clear.
  for (uint32_t rest = held_buckets; rest != 0; rest &= rest - 1) bucket_fill[std::countr_zero(rest)] = 0;
  pass_buckets = 0;
}

void c_geom_handler::append_to_bucket(geom_bucket& bucket, uint32_t slot, i_geom_placeable* geom) {
  // Drop what lies beyond the slots this pass has filled.
  bucket.geoms.resize(slot);
  if (bucket.geoms.size() == bucket.geoms.capacity()) bucket.geoms.reserve(std::bit_ceil(bucket.geoms.size() + 1));
  bucket.geoms.push_back(geom);
  slot_geoms[bucket.index] = bucket.geoms.data();
  if (slot / 4 >= bucket.blocks.size()) {
    if (bucket.blocks.size() == bucket.blocks.capacity()) {
      bucket.blocks.reserve(std::bit_ceil(bucket.blocks.size() + 1));
    }
    bucket.blocks.resize(slot / 4 + 1);
  }
}

// The geom's slot in its bucket, or ~0u when its group has none.
inline uint32_t c_geom_handler::add_to_bucket(i_geom_placeable* geom) {
  // A group outside the table has no bucket: it takes part in no pair.
  const uint32_t group = geom->group;
  if (group >= kGroupCount) return ~0u;
  geom_bucket& bucket = buckets[group];
  const uint32_t slot = bucket_fill[group]++;
  pass_buckets |= 1u << group;
  if (slot < bucket.geoms.size()) {
    bucket.geoms[slot] = geom;
  } else {
    append_to_bucket(bucket, slot, geom);
  }
  c_box_block& block = bucket.blocks[slot / 4];
  const uint32_t lane = slot % 4;
  const float* box = geom->box;
  block.lo_x[lane] = box[0];
  block.lo_y[lane] = box[1];
  block.lo_z[lane] = box[2];
  block.hi_x[lane] = box[3];
  block.hi_y[lane] = box[4];
  block.hi_z[lane] = box[5];
  return slot;
}

void c_geom_handler::end_buckets() {
  // A bucket empty in this pass and the last is already cut to nothing.
  const uint32_t filled = pass_buckets;
  for (uint32_t rest = filled | held_buckets; rest != 0; rest &= rest - 1) {
    const uint32_t i = static_cast<uint32_t>(std::countr_zero(rest));
    geom_bucket& bucket = buckets[i];
    bucket.self_test = group_pairs[i][i];
    const uint32_t n = bucket_fill[i];
    if (bucket.geoms.size() != n) bucket.geoms.resize(n);
  }
  held_buckets = filled;
}

// Each geom goes to the next slot of its group's bucket, in registry order.
// While the registry holds the same geoms with the same groups as when the
// buckets were last laid out, every geom lands where it did then: the
// buckets' geoms and counts already read as this pass would leave them, and
// only the boxes are written, straight into their places. The first geom
// that differs ends the shortcut; from there the pass lays the buckets out
// as usual, with the geoms before it counted into their buckets as they stand.
template <class Refresh>
void c_geom_handler::fill_buckets(Refresh refresh) {
  const size_t count = geoms.size();
  const util::smartPtr<i_geom_placeable>* const registry = geoms.data();
  size_t i = 0;
  bool refreshed = false;  // geom i has been refreshed already
  if (places.size() == count) {
    const c_bucket_place* const place = places.data();
    for (; i < count; ++i) {
      i_geom_placeable* geom = registry[i].get();
      if (geom != place[i].geom) break;
      refresh(geom);
      if (geom->group != place[i].group) {
        refreshed = true;
        break;
      }
      c_box_block* const block = place[i].block;
      if (block == nullptr) continue;
      const uint32_t lane = place[i].slot % 4;
      const float* box = geom->box;
      block->lo_x[lane] = box[0];
      block->lo_y[lane] = box[1];
      block->lo_z[lane] = box[2];
      block->hi_x[lane] = box[3];
      block->hi_y[lane] = box[4];
      block->hi_z[lane] = box[5];
    }
    if (i == count) {
      // What end_buckets would still change: the self-test flags.
      for (uint32_t rest = held_buckets; rest != 0; rest &= rest - 1) {
        const uint32_t b = static_cast<uint32_t>(std::countr_zero(rest));
        buckets[b].self_test = group_pairs[b][b];
      }
      return;
    }
  }
  reset_buckets();
  for (size_t k = 0; k < i; ++k) {
    const uint32_t group = places[k].group;
    if (group >= kGroupCount) continue;
    ++bucket_fill[group];
    pass_buckets |= 1u << group;
  }
  places.resize(count);
  for (; i < count; ++i) {
    i_geom_placeable* geom = registry[i].get();
    if (!refreshed) refresh(geom);
    refreshed = false;
    const uint32_t slot = add_to_bucket(geom);
    places[i] = {geom, nullptr, geom->group, slot};
  }
  end_buckets();
  // The blocks may have moved as the buckets grew: places are taken last.
  for (c_bucket_place& place : places) {
    place.block = place.group < kGroupCount ? &buckets[place.group].blocks[place.slot / 4] : nullptr;
  }
}

// The passes refresh only the boxes: each kind's update_box brings the pose
// (and the world matrix where the box needs it) up to date on its way, and
// the matrices nobody asked for are built when first read.
void c_geom_handler::update_geoms() {
  fill_buckets([](i_geom_placeable* geom) {
    if (geom->type == geom_kind_rcwheel) geom->step();
    geom->update_box();
  });
}

void c_geom_handler::update_dynamic_geoms() {
  fill_buckets([](i_geom_placeable* geom) {
    const c_body* body = geom->get_body();
    if (body != nullptr && body->dynamic) geom->update_box();
  });
}

// Boxes that only touch overlap; a NaN bound separates nothing.
static bool BoxesOverlap(const float* p, const float* q) {
  return !(q[0] > p[3] || p[0] > q[3] || q[1] > p[4] || p[1] > q[4] || q[2] > p[5] || p[2] > q[5]);
}

// Every pair of boxes of one bucket (when it tests itself) and of every
// pair of buckets the group table enables, by ascending bucket index, then
// by position in the bucket.
int32_t c_geom_handler::find_pairs() {
  if constexpr (kFastPathBuilt) {
    if (m_fast_path) return fast::find_pairs(*this);
  }
  candidate_pairs.clear();
  const auto add_pairs = [&](uint32_t a, uint32_t b) {
    const geom_bucket& first = buckets[a];
    const geom_bucket& second = buckets[b];
    const uint32_t n = static_cast<uint32_t>(first.geoms.size());
    const uint32_t m = static_cast<uint32_t>(second.geoms.size());
    for (uint32_t k = 0; k < n; ++k) {
      float p[kBoxFloats];
      first.get_box(k, p);
      for (uint32_t l = a == b ? k + 1 : 0; l < m; ++l) {
        float q[kBoxFloats];
        second.get_box(l, q);
        if (!BoxesOverlap(p, q)) continue;
        candidate_pairs.push_back(candidate_entry(a, k));
        candidate_pairs.push_back(candidate_entry(b, l));
      }
    }
  };
  for (uint32_t i = 0; i < kGroupCount; ++i) {
    if (buckets[i].geoms.empty()) continue;
    if (buckets[i].self_test != 0) add_pairs(i, i);
    for (uint32_t j = i + 1; j < kGroupCount; ++j) {
      if (group_pairs[i][j] != 0) add_pairs(i, j);
    }
  }
  return static_cast<int32_t>(candidate_pairs.size());
}

void c_geom_handler::set_fast_path(bool on) {
  m_fast_path = on && kFastPathBuilt;
  m_queries->sphere_mesh.fast_path = m_fast_path;
}

i_geom_placeable* c_geom_handler::geom_of_entry(int32_t entry) const {
  const uint32_t e = static_cast<uint32_t>(entry);
  return buckets[e & 31].geoms[e >> 5];
}

namespace handler_detail {

// The engine's tests never change: a kind pair's call is one table read.
struct c_engine_calls {
  c_pair_call operator()(uint32_t kind_a, uint32_t kind_b) const { return engine_pair_calls.cell[kind_a][kind_b]; }
};

// Any other table is read at each pair, as collide_geoms reads it: a test or
// the callback may change it during the pass.
struct c_table_calls {
  const c_pair_tests& tests;
  c_pair_call operator()(uint32_t kind_a, uint32_t kind_b) const {
    const c_pair_dispatch pick = pair_dispatch_table.cell[kind_a][kind_b];
    if (pick.query == pair_query::none) return {};
    return {tests.tests[static_cast<int>(pick.query)], pick.swapped};
  }
};

// The engine's tests on the fast path: the sphere-mesh pair goes straight
// to its fast form.
struct c_fast_engine_calls {
  c_pair_call operator()(uint32_t kind_a, uint32_t kind_b) const {
    c_pair_call call = engine_pair_calls.cell[kind_a][kind_b];
    if (call.test == &sphere_mesh_pair_test) call.test = &fast::sphere_mesh_pair_test;
    return call;
  }
};

}  // namespace handler_detail

template <class Calls>
void c_geom_handler::run_pairs(Calls calls) {
  c_collision_queries& queries = *m_queries;
  // The list is read again after every call out: a test or the callback may
  // change it (clear empties it).
  const int32_t* pairs = candidate_pairs.data();
  size_t size = candidate_pairs.size();
  for (size_t p = 0; p + 1 < size; p += 2) {
    // geom_of_entry through the flat table of the buckets' arrays.
    const uint32_t entry_a = static_cast<uint32_t>(pairs[p]);
    const uint32_t entry_b = static_cast<uint32_t>(pairs[p + 1]);
    i_geom_placeable* a = slot_geoms[entry_a & 31][entry_a >> 5];
    i_geom_placeable* b = slot_geoms[entry_b & 31][entry_b >> 5];
    c_body* body_a = a->get_body();
    c_body* body_b = b->get_body();
    if (body_a == body_b) continue;
    if ((b->group & a->collide_mask) == 0 || (b->collide_mask & a->group) == 0) continue;
    const bool awake = (body_a != nullptr && body_a->awake) || (body_b != nullptr && body_b->awake);
    if (!awake) continue;
    // collide_geoms without its call: the same table, the same argument order.
    const uint32_t kind_a = geom_kind_of(a->type), kind_b = geom_kind_of(b->type);
    if (kind_a >= kPairTableKinds || kind_b >= kPairTableKinds) continue;
    const c_pair_call call = calls(kind_a, kind_b);
    if (call.test == nullptr) continue;
    const bool touched = call.swapped ? call.test(queries, b, a) : call.test(queries, a, b);
    pairs = candidate_pairs.data();
    size = candidate_pairs.size();
    if (!touched) continue;
    if (body_a != nullptr) ++body_a->contact_count;
    if (body_b != nullptr) ++body_b->contact_count;
    if (detector_callback && ((a->type | b->type) & kGeomReportFlag) != 0) {
      detector_callback->on_collide(a, b);
      pairs = candidate_pairs.data();
      size = candidate_pairs.size();
    }
  }
}

void c_geom_handler::collide_pairs() {
  if (pair_tests == nullptr || pair_tests == &engine_pair_tests()) {
    if constexpr (kFastPathBuilt) {
      if (m_fast_path) return run_pairs(handler_detail::c_fast_engine_calls{});
    }
    run_pairs(handler_detail::c_engine_calls{});
  } else {
    run_pairs(handler_detail::c_table_calls{*pair_tests});
  }
}

void c_geom_handler::collide() {
  // Every candidate pair, even of groups whose masks never meet now: the
  // filter is applied pair by pair at dispatch, so a callback that changes
  // a mask during the pass still sees the pairs that follow.
  find_pairs();
  collide_pairs();
}

}  // namespace zqv::phy
