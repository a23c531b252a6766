#include "phy/geom_handler.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "phy/body.h"
#include "phy/geom_kinds.h"
#include "phy/geom_mesh.h"
#include "phy/mesh.h"

namespace zqv::phy {

namespace handler_detail {

// Boxes that only touch overlap; a NaN bound separates nothing.
inline bool BoxesOverlap(const float* p, const float* q) {
  return !(q[0] > p[3] || p[0] > q[3] || q[1] > p[4] || p[1] > q[4] || q[2] > p[5] || p[2] > q[5]);
}

#if defined(__SSE__)
// One box against a block of four, the compares of BoxesOverlap lane by
// lane: bit k is set when the box meets the block's box k.
struct c_box_probe {
  __m128 lo_x, lo_y, lo_z, hi_x, hi_y, hi_z;
  // Box k of the blocks.
  c_box_probe(const c_box_block* blocks, uint32_t k) {
    const c_box_block& b = blocks[k / 4];
    const uint32_t lane = k % 4;
    lo_x = _mm_set1_ps(b.lo_x[lane]);
    lo_y = _mm_set1_ps(b.lo_y[lane]);
    lo_z = _mm_set1_ps(b.lo_z[lane]);
    hi_x = _mm_set1_ps(b.hi_x[lane]);
    hi_y = _mm_set1_ps(b.hi_y[lane]);
    hi_z = _mm_set1_ps(b.hi_z[lane]);
  }
  // Bit k set when the box is apart from the block's box k.
  uint32_t apart(const c_box_block& q) const {
    const __m128 x = _mm_or_ps(_mm_cmpgt_ps(_mm_load_ps(q.lo_x), hi_x), _mm_cmpgt_ps(lo_x, _mm_load_ps(q.hi_x)));
    const __m128 y = _mm_or_ps(_mm_cmpgt_ps(_mm_load_ps(q.lo_y), hi_y), _mm_cmpgt_ps(lo_y, _mm_load_ps(q.hi_y)));
    const __m128 z = _mm_or_ps(_mm_cmpgt_ps(_mm_load_ps(q.lo_z), hi_z), _mm_cmpgt_ps(lo_z, _mm_load_ps(q.hi_z)));
    return static_cast<uint32_t>(_mm_movemask_ps(_mm_or_ps(_mm_or_ps(x, y), z)));
  }
  uint32_t meets(const c_box_block& q) const { return apart(q) ^ 15u; }
};
#else
struct c_box_probe {
  float b[kBoxFloats];
  c_box_probe(const c_box_block* blocks, uint32_t k) {
    const c_box_block& q = blocks[k / 4];
    const uint32_t lane = k % 4;
    const float box[kBoxFloats] = {q.lo_x[lane], q.lo_y[lane], q.lo_z[lane], q.hi_x[lane], q.hi_y[lane], q.hi_z[lane]};
    for (int c = 0; c < kBoxFloats; ++c) b[c] = box[c];
  }
  uint32_t meets(const c_box_block& q) const {
    uint32_t bits = 0;
    for (int k = 0; k < 4; ++k) {
      const float other[kBoxFloats] = {q.lo_x[k], q.lo_y[k], q.lo_z[k], q.hi_x[k], q.hi_y[k], q.hi_z[k]};
      if (BoxesOverlap(b, other)) bits |= 1u << k;
    }
    return bits;
  }
  uint32_t apart(const c_box_block& q) const { return meets(q) ^ 15u; }
};
#endif

// The boxes of blocks [from, to) the probe meets: block b's lanes at bits 4b
// to 4b + 3, lanes past the bucket's end included (the caller masks them).
// Up to sixteen blocks.
template <uint32_t kBlocks>
inline uint64_t ApartRun(const c_box_probe& p, const c_box_block* blocks) {
  uint64_t apart = 0;
  for (uint32_t b = 0; b < kBlocks; ++b) apart |= uint64_t{p.apart(blocks[b])} << (4 * b);
  return apart;
}

inline uint64_t MeetsRow(const c_box_probe& p, const c_box_block* blocks, uint32_t from, uint32_t to) {
  // Short runs, the usual case, unrolled.
  uint64_t apart = 0;
  switch (to - from) {
    case 0: break;
    case 1: apart = ApartRun<1>(p, blocks + from); break;
    case 2: apart = ApartRun<2>(p, blocks + from); break;
    case 3: apart = ApartRun<3>(p, blocks + from); break;
    case 4: apart = ApartRun<4>(p, blocks + from); break;
    default:
      for (uint32_t b = from; b < to; ++b) apart |= uint64_t{p.apart(blocks[b])} << (4 * (b - from));
      break;
  }
  return ~(apart << (4 * from));
}

// The low n bits.
inline uint64_t LowBits(uint32_t n) { return n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1; }

// One entry pair per bit of hits, by ascending bit.
inline int32_t* EmitRow(int32_t* out, int32_t entry, uint32_t bucket, uint64_t hits) {
  for (; hits != 0; hits &= hits - 1) {
    out[0] = entry;
    out[1] = candidate_entry(bucket, static_cast<uint32_t>(std::countr_zero(hits)));
    out += 2;
  }
  return out;
}

// Each of n probe boxes against kBlocks whole blocks, one entry pair per
// box met, by probe and then by position.
template <uint32_t kBlocks>
int32_t* CrossRows(int32_t* out, const c_box_block* probes, uint32_t n, uint32_t a, const c_box_block* blocks,
                   uint32_t b, uint64_t valid) {
  for (uint32_t k = 0; k < n; ++k) {
    const c_box_probe p(probes, k);
    const uint64_t hits = ~ApartRun<kBlocks>(p, blocks) & valid;
    if (hits != 0) out = EmitRow(out, candidate_entry(a, k), b, hits);
  }
  return out;
}

// The self rows of a bucket's probes from block kb on, kLeft blocks from
// there to the end: a probe meets the blocks from its own (the boxes up to
// itself masked off), the last lane of a block those from the next.
template <uint32_t kLeft>
int32_t* SelfRows(int32_t* out, const c_box_block* blocks, uint32_t kb, uint32_t n, uint32_t a, uint64_t valid) {
  for (uint32_t lane = 0; lane < 3; ++lane) {
    const uint32_t k = 4 * kb + lane;
    if (k + 1 >= n) return out;
    const c_box_probe p(blocks, k);
    const uint64_t hits = ~ApartRun<kLeft>(p, blocks + kb) << (4 * kb) & valid & ~uint64_t{0} << (k + 1);
    if (hits != 0) out = EmitRow(out, candidate_entry(a, k), a, hits);
  }
  if constexpr (kLeft > 1) {
    const uint32_t k = 4 * kb + 3;
    if (k + 1 >= n) return out;
    const c_box_probe p(blocks, k);
    const uint64_t hits = ~ApartRun<kLeft - 1>(p, blocks + kb + 1) << (4 * kb + 4) & valid;
    if (hits != 0) out = EmitRow(out, candidate_entry(a, k), a, hits);
    return SelfRows<kLeft - 1>(out, blocks, kb + 1, n, a, valid);
  }
  return out;
}

// SelfRows for a bucket whose last block holds a single box, the one at
// position n - 1: that box is probed once against the kLeft full blocks
// before it, and each probe takes its bit for the lone box from that column
// rather than comparing itself with the whole last block (the test is
// symmetric). Probes from block kb on; kLeft full blocks from there.
template <uint32_t kLeft>
int32_t* SelfRowsLone(int32_t* out, const c_box_block* blocks, uint32_t kb, uint32_t n, uint32_t a, uint64_t column) {
  const uint32_t lone = n - 1;
  const uint64_t full = LowBits(lone);
  for (uint32_t lane = 0; lane < 3; ++lane) {
    const uint32_t k = 4 * kb + lane;
    const c_box_probe p(blocks, k);
    const uint64_t hits = (~ApartRun<kLeft>(p, blocks + kb) << (4 * kb) & full & ~uint64_t{0} << (k + 1)) |
                          (column >> k & 1) << lone;
    if (hits != 0) out = EmitRow(out, candidate_entry(a, k), a, hits);
  }
  const uint32_t k = 4 * kb + 3;
  uint64_t hits = (column >> k & 1) << lone;
  if constexpr (kLeft > 1) {
    const c_box_probe p(blocks, k);
    hits |= ~ApartRun<kLeft - 1>(p, blocks + kb + 1) << (4 * kb + 4) & full;
  }
  if (hits != 0) out = EmitRow(out, candidate_entry(a, k), a, hits);
  if constexpr (kLeft > 1) return SelfRowsLone<kLeft - 1>(out, blocks, kb + 1, n, a, column);
  return out;
}

// The lone box's column: bit k set when box k of the kFull full blocks meets it.
template <uint32_t kFull>
int32_t* SelfRowsWithLone(int32_t* out, const c_box_block* blocks, uint32_t n, uint32_t a) {
  const c_box_probe p(blocks, n - 1);
  const uint64_t column = ~ApartRun<kFull>(p, blocks) & LowBits(n - 1);
  return SelfRowsLone<kFull>(out, blocks, 0, n, a, column);
}

const surface_pair kDefaultSurface;

}  // namespace handler_detail

c_geom_handler::c_geom_handler()
    : mesh_mesh_pool(kPoolSize),
      mesh_sphere_pool(kPoolSize),
      mesh_ray_pool(kPoolSize),
      mesh_lss_pool(kPoolSize),
      mesh_box_pool(kPoolSize) {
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

c_geom_plane* c_geom_handler::create_plane(const VECTOR3& normal, float distance, uint32_t group,
                                           uint32_t material) {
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

// The broad phase writes its entries straight into pair_scratch, making room
// for a row's worth at a time, and hands them to candidate_pairs at the end.
inline int32_t* c_geom_handler::room_for_pairs(uint32_t pairs) {
  const size_t need = pair_count + 2 * size_t{pairs};
  if (need > pair_scratch.size()) grow_pairs(need);
  return pair_scratch.data() + pair_count;
}

[[gnu::noinline]] void c_geom_handler::grow_pairs(size_t need) { pair_scratch.resize(std::bit_ceil(need)); }

// A large bucket is swept along x: with the boxes ordered by minimum x, a
// box meets only the boxes after it whose minimum x is not beyond its
// maximum x; every other pair is apart on x. The pairs found are read back
// in the order of the plain double loop. Answers false, having added
// nothing, when a minimum x is NaN (no order to sweep in).
bool c_geom_handler::sweep_bucket_self(uint32_t a) {
  const uint32_t n = static_cast<uint32_t>(buckets[a].geoms.size());
  const geom_bucket& bucket = buckets[a];
  // Last pass's order is a good start: boxes move little from pass to pass.
  // The keys (minimum x) are read afresh into the order's slots and the two
  // are sorted together.
  std::vector<uint32_t>& order = sweep_order;
  std::vector<float>& keys = sweep_keys;
  if (order.size() != n) {
    order.resize(n);
    for (uint32_t i = 0; i < n; ++i) order[i] = i;
  }
  keys.resize(n);
  for (uint32_t i = 0; i < n; ++i) {
    const float key = bucket.blocks[order[i] / 4].lo_x[order[i] % 4];
    if (std::isnan(key)) return false;
    keys[i] = key;
  }
  for (uint32_t i = 1; i < n; ++i) {
    const uint32_t moving = order[i];
    const float key = keys[i];
    uint32_t j = i;
    for (; j > 0 && keys[j - 1] > key; --j) {
      order[j] = order[j - 1];
      keys[j] = keys[j - 1];
    }
    order[j] = moving;
    keys[j] = key;
  }
  // A second bit set marks the rows holding any pair, so the read-back
  // visits only those.
  const uint32_t words = (n + 63) / 64;
  std::vector<uint64_t>& found = sweep_bits;
  found.assign(size_t{n} * words + words, 0);
  uint64_t* const rows = found.data() + size_t{n} * words;
  uint32_t pairs = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t k = order[i];
    float p[kBoxFloats];
    bucket.get_box(k, p);
    const float max_x = p[3];
    for (uint32_t j = i + 1; j < n; ++j) {
      if (keys[j] > max_x) break;
      const uint32_t l = order[j];
      float q[kBoxFloats];
      bucket.get_box(l, q);
      if (!handler_detail::BoxesOverlap(p, q)) continue;
      const uint32_t row = std::min(k, l), column = std::max(k, l);
      found[size_t{row} * words + column / 64] |= uint64_t{1} << (column % 64);
      rows[row / 64] |= uint64_t{1} << (row % 64);
      ++pairs;
    }
  }
  // Each pair sets one bit: room for them all at once.
  int32_t* out = room_for_pairs(pairs);
  for (uint32_t rw = 0; rw < words; ++rw) {
    for (uint64_t r = rows[rw]; r != 0; r &= r - 1) {
      const uint32_t k = rw * 64 + static_cast<uint32_t>(std::countr_zero(r));
      const uint64_t* bits = found.data() + size_t{k} * words;
      const int32_t entry = candidate_entry(a, k);
      for (uint32_t w = 0; w < words; ++w) {
        for (uint64_t b = bits[w]; b != 0; b &= b - 1) {
          *out++ = entry;
          *out++ = candidate_entry(a, w * 64 + static_cast<uint32_t>(std::countr_zero(b)));
        }
      }
    }
  }
  pair_count = static_cast<size_t>(out - pair_scratch.data());
  return true;
}

// Each box against the blocks of four holding the boxes after it; the
// hits of a block come out by ascending position. The usual sizes, up to
// eight blocks, run rows fixed to their count of blocks for the whole
// bucket; larger buckets go out of line.
void c_geom_handler::test_bucket_self(uint32_t a) {
  const uint32_t n = static_cast<uint32_t>(buckets[a].geoms.size());
  if (buckets[a].self_test == 0 || n < 2) return;
  static_assert((kSweepBucket - 1 + 3) / 4 <= 8 && kSweepBucket - 1 <= kRowBucket);
  if (n >= kSweepBucket) {
    test_large_bucket_self(a);
    return;
  }
  const uint32_t block_count = (n + 3) / 4;
  int32_t* out = room_for_pairs(n * (n - 1) / 2);
  const c_box_block* blocks = buckets[a].blocks.data();
  if (n % 4 == 1) {
    // A lone box in the last block: one column for it instead of a block
    // compare per probe.
    using handler_detail::SelfRowsWithLone;
    using lone_fn = int32_t* (*)(int32_t*, const c_box_block*, uint32_t, uint32_t);
    static constexpr lone_fn kLone[8] = {nullptr,             SelfRowsWithLone<1>, SelfRowsWithLone<2>,
                                         SelfRowsWithLone<3>, SelfRowsWithLone<4>, SelfRowsWithLone<5>,
                                         SelfRowsWithLone<6>, SelfRowsWithLone<7>};
    out = kLone[block_count - 1](out, blocks, n, a);
  } else {
    using handler_detail::SelfRows;
    using rows_fn = int32_t* (*)(int32_t*, const c_box_block*, uint32_t, uint32_t, uint32_t, uint64_t);
    static constexpr rows_fn kRows[9] = {nullptr,     SelfRows<1>, SelfRows<2>, SelfRows<3>, SelfRows<4>,
                                         SelfRows<5>, SelfRows<6>, SelfRows<7>, SelfRows<8>};
    out = kRows[block_count](out, blocks, 0, n, a, handler_detail::LowBits(n));
  }
  pair_count = static_cast<size_t>(out - pair_scratch.data());
}

// A large bucket: by the sweep, or where a minimum x is NaN, a row of bits
// per box or the blocks one at a time.
[[gnu::noinline]] void c_geom_handler::test_large_bucket_self(uint32_t a) {
  const uint32_t n = static_cast<uint32_t>(buckets[a].geoms.size());
  if (sweep_bucket_self(a)) return;
  const c_box_block* blocks = buckets[a].blocks.data();
  if (n <= kRowBucket) {
    // A row of bits per box: the blocks from the one holding the next box on.
    const uint32_t block_count = (n + 3) / 4;
    const uint64_t valid = handler_detail::LowBits(n);
    int32_t* out = room_for_pairs(n * (n - 1) / 2);
    for (uint32_t k = 0; k + 1 < n; ++k) {
      const handler_detail::c_box_probe p(blocks, k);
      const uint32_t first = k + 1;
      const uint64_t hits = handler_detail::MeetsRow(p, blocks, first / 4, block_count) & valid & ~uint64_t{0} << first;
      if (hits != 0) out = handler_detail::EmitRow(out, candidate_entry(a, k), a, hits);
    }
    pair_count = static_cast<size_t>(out - pair_scratch.data());
    return;
  }
  for (uint32_t k = 0; k + 1 < n; ++k) {
    const handler_detail::c_box_probe p(blocks, k);
    const uint32_t first = k + 1;
    int32_t* out = room_for_pairs(n - first);
    const int32_t entry = candidate_entry(a, k);
    for (uint32_t base = first & ~3u; base < n; base += 4) {
      uint32_t hits = p.meets(blocks[base / 4]);
      if (base < first) hits &= ~0u << (first - base);
      if (n - base < 4) hits &= (1u << (n - base)) - 1;
      for (; hits != 0; hits &= hits - 1) {
        *out++ = entry;
        *out++ = candidate_entry(a, base + static_cast<uint32_t>(std::countr_zero(hits)));
      }
    }
    pair_count = static_cast<size_t>(out - pair_scratch.data());
  }
}

// Every box of bucket a against the blocks of bucket b. The usual sizes, up
// to eight blocks against at most a row's worth of probes, run rows fixed to
// the count of blocks; larger buckets go out of line.
void c_geom_handler::test_buckets(uint32_t a, uint32_t b) {
  const uint32_t n = static_cast<uint32_t>(buckets[a].geoms.size());
  const uint32_t m = static_cast<uint32_t>(buckets[b].geoms.size());
  if (n == 0 || m == 0) return;
  if (n > kRowBucket || m > 32) {
    test_large_buckets(a, b);
    return;
  }
  const uint32_t block_count = (m + 3) / 4;
  int32_t* out = room_for_pairs(n * m);
  using handler_detail::CrossRows;
  using rows_fn = int32_t* (*)(int32_t*, const c_box_block*, uint32_t, uint32_t, const c_box_block*, uint32_t,
                               uint64_t);
  static constexpr rows_fn kRows[9] = {nullptr,      CrossRows<1>, CrossRows<2>, CrossRows<3>, CrossRows<4>,
                                       CrossRows<5>, CrossRows<6>, CrossRows<7>, CrossRows<8>};
  out = kRows[block_count](out, buckets[a].blocks.data(), n, a, buckets[b].blocks.data(), b,
                           handler_detail::LowBits(m));
  pair_count = static_cast<size_t>(out - pair_scratch.data());
}

[[gnu::noinline]] void c_geom_handler::test_large_buckets(uint32_t a, uint32_t b) {
  const uint32_t n = static_cast<uint32_t>(buckets[a].geoms.size());
  const uint32_t m = static_cast<uint32_t>(buckets[b].geoms.size());
  const c_box_block* probes = buckets[a].blocks.data();
  const c_box_block* blocks = buckets[b].blocks.data();
  if (m <= kRowBucket) {
    const uint32_t block_count = (m + 3) / 4;
    const uint64_t valid = handler_detail::LowBits(m);
    // Room for every pair at once while that is modest, else row by row.
    const bool whole = n <= kRowBucket;
    int32_t* out = room_for_pairs(whole ? n * m : 0);
    for (uint32_t k = 0; k < n; ++k) {
      const handler_detail::c_box_probe p(probes, k);
      const uint64_t hits = handler_detail::MeetsRow(p, blocks, 0, block_count) & valid;
      if (hits == 0) continue;
      if (!whole) {
        pair_count = static_cast<size_t>(out - pair_scratch.data());
        out = room_for_pairs(m);
      }
      out = handler_detail::EmitRow(out, candidate_entry(a, k), b, hits);
    }
    pair_count = static_cast<size_t>(out - pair_scratch.data());
    return;
  }
  for (uint32_t k = 0; k < n; ++k) {
    const handler_detail::c_box_probe p(probes, k);
    int32_t* out = room_for_pairs(m);
    const int32_t entry = candidate_entry(a, k);
    for (uint32_t base = 0; base < m; base += 4) {
      uint32_t hits = p.meets(blocks[base / 4]);
      if (m - base < 4) hits &= (1u << (m - base)) - 1;
      for (; hits != 0; hits &= hits - 1) {
        *out++ = entry;
        *out++ = candidate_entry(b, base + static_cast<uint32_t>(std::countr_zero(hits)));
      }
    }
    pair_count = static_cast<size_t>(out - pair_scratch.data());
  }
}

// Only occupied buckets take part; walking them by ascending index keeps the
// order of the full double loop over the groups.
int32_t c_geom_handler::find_pairs() {
  pair_count = 0;
  // The buckets the last pass left with geoms are exactly the occupied ones.
  for (uint32_t rest = held_buckets; rest != 0; rest &= rest - 1) {
    const uint32_t i = static_cast<uint32_t>(std::countr_zero(rest));
    test_bucket_self(i);
    for (uint32_t later = rest & (rest - 1); later != 0; later &= later - 1) {
      const uint32_t j = static_cast<uint32_t>(std::countr_zero(later));
      if (group_pairs[i][j] != 0) test_buckets(i, j);
    }
  }
  candidate_pairs.assign(pair_scratch.data(), pair_scratch.data() + pair_count);
  return static_cast<int32_t>(candidate_pairs.size());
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

}  // namespace handler_detail

template <class Calls>
void c_geom_handler::run_pairs(Calls calls) {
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
    const bool touched = call.swapped ? call.test(b, a) : call.test(a, b);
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
