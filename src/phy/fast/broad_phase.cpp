// The fast broad phase: each box against its bucket's boxes in blocks of
// four (one SIMD compare per bound), loops fixed to the block count for the
// usual sizes, and large buckets swept along x. Every form reports the
// pairs in the plain double loop's order (geom_handler.cpp's find_pairs).
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "phy/fast/fast.h"
#include "phy/fast/simd.h"
#include "phy/geom.h"
#include "phy/geom_handler.h"

namespace zqv::phy::fast {

namespace broad_detail {

using namespace simd;

// Boxes that only touch overlap; a NaN bound separates nothing.
inline bool BoxesOverlap(const float* p, const float* q) {
  return !(q[0] > p[3] || p[0] > q[3] || q[1] > p[4] || p[1] > q[4] || q[2] > p[5] || p[2] > q[5]);
}

// One box against a block of four, the compares of BoxesOverlap lane by
// lane: bit k is set when the box meets the block's box k.
struct c_box_probe {
  f4 lo_x, lo_y, lo_z, hi_x, hi_y, hi_z;
  // Box k of the blocks.
  c_box_probe(const c_box_block* blocks, uint32_t k) {
    const c_box_block& b = blocks[k / 4];
    const uint32_t lane = k % 4;
    lo_x = set1(b.lo_x[lane]);
    lo_y = set1(b.lo_y[lane]);
    lo_z = set1(b.lo_z[lane]);
    hi_x = set1(b.hi_x[lane]);
    hi_y = set1(b.hi_y[lane]);
    hi_z = set1(b.hi_z[lane]);
  }
  // Bit k set when the box is apart from the block's box k.
  uint32_t apart(const c_box_block& q) const {
    const f4 x = bit_or(greater(load(q.lo_x), hi_x), greater(lo_x, load(q.hi_x)));
    const f4 y = bit_or(greater(load(q.lo_y), hi_y), greater(lo_y, load(q.hi_y)));
    const f4 z = bit_or(greater(load(q.lo_z), hi_z), greater(lo_z, load(q.hi_z)));
    return static_cast<uint32_t>(sign_mask(bit_or(bit_or(x, y), z)));
  }
  uint32_t meets(const c_box_block& q) const { return apart(q) ^ 15u; }
};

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
    const uint64_t hits =
        (~ApartRun<kLeft>(p, blocks + kb) << (4 * kb) & full & ~uint64_t{0} << (k + 1)) | (column >> k & 1) << lone;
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

}  // namespace broad_detail

// The handler's bucket tests, with its working arrays.
struct c_broad_phase {
  c_geom_handler& h;

  int32_t find_pairs();
  void test_bucket_self(uint32_t a);
  void test_large_bucket_self(uint32_t a);
  bool sweep_bucket_self(uint32_t a);
  void test_buckets(uint32_t a, uint32_t b);
  void test_large_buckets(uint32_t a, uint32_t b);
  // Where the next entries go, with room for this many more pairs.
  int32_t* room_for_pairs(uint32_t pairs);
  void grow_pairs(size_t need);
};

// The broad phase writes its entries straight into h.pair_scratch, making room
// for a row's worth at a time, and hands them to h.candidate_pairs at the end.
inline int32_t* c_broad_phase::room_for_pairs(uint32_t pairs) {
  const size_t need = h.pair_count + 2 * size_t{pairs};
  if (need > h.pair_scratch.size()) grow_pairs(need);
  return h.pair_scratch.data() + h.pair_count;
}

[[gnu::noinline]] void c_broad_phase::grow_pairs(size_t need) { h.pair_scratch.resize(std::bit_ceil(need)); }

// A large bucket is swept along x: with the boxes ordered by minimum x, a
// box meets only the boxes after it whose minimum x is not beyond its
// maximum x; every other pair is apart on x. The pairs found are read back
// in the order of the plain double loop. Answers false, having added
// nothing, when a minimum x is NaN (no order to sweep in).
bool c_broad_phase::sweep_bucket_self(uint32_t a) {
  const uint32_t n = static_cast<uint32_t>(h.buckets[a].geoms.size());
  const geom_bucket& bucket = h.buckets[a];
  // Last pass's order is a good start: boxes move little from pass to pass.
  // The keys (minimum x) are read afresh into the order's slots and the two
  // are sorted together.
  std::vector<uint32_t>& order = h.sweep_order;
  std::vector<float>& keys = h.sweep_keys;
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
  std::vector<uint64_t>& found = h.sweep_bits;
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
      if (!broad_detail::BoxesOverlap(p, q)) continue;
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
  h.pair_count = static_cast<size_t>(out - h.pair_scratch.data());
  return true;
}

// Each box against the blocks of four holding the boxes after it; the
// hits of a block come out by ascending position. The usual sizes, up to
// eight blocks, run rows fixed to their count of blocks for the whole
// bucket; larger h.buckets go out of line.
void c_broad_phase::test_bucket_self(uint32_t a) {
  const uint32_t n = static_cast<uint32_t>(h.buckets[a].geoms.size());
  if (h.buckets[a].self_test == 0 || n < 2) return;
  static_assert((c_geom_handler::kSweepBucket - 1 + 3) / 4 <= 8 &&
                c_geom_handler::kSweepBucket - 1 <= c_geom_handler::kRowBucket);
  if (n >= c_geom_handler::kSweepBucket) {
    test_large_bucket_self(a);
    return;
  }
  const uint32_t block_count = (n + 3) / 4;
  int32_t* out = room_for_pairs(n * (n - 1) / 2);
  const c_box_block* blocks = h.buckets[a].blocks.data();
  if (n % 4 == 1) {
    // A lone box in the last block: one column for it instead of a block
    // compare per probe.
    using broad_detail::SelfRowsWithLone;
    using lone_fn = int32_t* (*)(int32_t*, const c_box_block*, uint32_t, uint32_t);
    static constexpr lone_fn kLone[8] = {nullptr,
                                         SelfRowsWithLone<1>,
                                         SelfRowsWithLone<2>,
                                         SelfRowsWithLone<3>,
                                         SelfRowsWithLone<4>,
                                         SelfRowsWithLone<5>,
                                         SelfRowsWithLone<6>,
                                         SelfRowsWithLone<7>};
    out = kLone[block_count - 1](out, blocks, n, a);
  } else {
    using broad_detail::SelfRows;
    using rows_fn = int32_t* (*)(int32_t*, const c_box_block*, uint32_t, uint32_t, uint32_t, uint64_t);
    static constexpr rows_fn kRows[9] = {nullptr,     SelfRows<1>, SelfRows<2>, SelfRows<3>, SelfRows<4>,
                                         SelfRows<5>, SelfRows<6>, SelfRows<7>, SelfRows<8>};
    out = kRows[block_count](out, blocks, 0, n, a, broad_detail::LowBits(n));
  }
  h.pair_count = static_cast<size_t>(out - h.pair_scratch.data());
}

// A large bucket: by the sweep, or where a minimum x is NaN, a row of bits
// per box or the blocks one at a time.
[[gnu::noinline]] void c_broad_phase::test_large_bucket_self(uint32_t a) {
  const uint32_t n = static_cast<uint32_t>(h.buckets[a].geoms.size());
  if (sweep_bucket_self(a)) return;
  const c_box_block* blocks = h.buckets[a].blocks.data();
  if (n <= c_geom_handler::kRowBucket) {
    // A row of bits per box: the blocks from the one holding the next box on.
    const uint32_t block_count = (n + 3) / 4;
    const uint64_t valid = broad_detail::LowBits(n);
    int32_t* out = room_for_pairs(n * (n - 1) / 2);
    for (uint32_t k = 0; k + 1 < n; ++k) {
      const broad_detail::c_box_probe p(blocks, k);
      const uint32_t first = k + 1;
      const uint64_t hits = broad_detail::MeetsRow(p, blocks, first / 4, block_count) & valid & ~uint64_t{0} << first;
      if (hits != 0) out = broad_detail::EmitRow(out, candidate_entry(a, k), a, hits);
    }
    h.pair_count = static_cast<size_t>(out - h.pair_scratch.data());
    return;
  }
  for (uint32_t k = 0; k + 1 < n; ++k) {
    const broad_detail::c_box_probe p(blocks, k);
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
    h.pair_count = static_cast<size_t>(out - h.pair_scratch.data());
  }
}

// Every box of bucket a against the blocks of bucket b. The usual sizes, up
// to eight blocks against at most a row's worth of probes, run rows fixed to
// the count of blocks; larger h.buckets go out of line.
void c_broad_phase::test_buckets(uint32_t a, uint32_t b) {
  const uint32_t n = static_cast<uint32_t>(h.buckets[a].geoms.size());
  const uint32_t m = static_cast<uint32_t>(h.buckets[b].geoms.size());
  if (n == 0 || m == 0) return;
  if (n > c_geom_handler::kRowBucket || m > 32) {
    test_large_buckets(a, b);
    return;
  }
  const uint32_t block_count = (m + 3) / 4;
  int32_t* out = room_for_pairs(n * m);
  using broad_detail::CrossRows;
  using rows_fn =
      int32_t* (*)(int32_t*, const c_box_block*, uint32_t, uint32_t, const c_box_block*, uint32_t, uint64_t);
  static constexpr rows_fn kRows[9] = {nullptr,      CrossRows<1>, CrossRows<2>, CrossRows<3>, CrossRows<4>,
                                       CrossRows<5>, CrossRows<6>, CrossRows<7>, CrossRows<8>};
  out = kRows[block_count](out, h.buckets[a].blocks.data(), n, a, h.buckets[b].blocks.data(), b,
                           broad_detail::LowBits(m));
  h.pair_count = static_cast<size_t>(out - h.pair_scratch.data());
}

[[gnu::noinline]] void c_broad_phase::test_large_buckets(uint32_t a, uint32_t b) {
  const uint32_t n = static_cast<uint32_t>(h.buckets[a].geoms.size());
  const uint32_t m = static_cast<uint32_t>(h.buckets[b].geoms.size());
  const c_box_block* probes = h.buckets[a].blocks.data();
  const c_box_block* blocks = h.buckets[b].blocks.data();
  if (m <= c_geom_handler::kRowBucket) {
    const uint32_t block_count = (m + 3) / 4;
    const uint64_t valid = broad_detail::LowBits(m);
    // Room for every pair at once while that is modest, else row by row.
    const bool whole = n <= c_geom_handler::kRowBucket;
    int32_t* out = room_for_pairs(whole ? n * m : 0);
    for (uint32_t k = 0; k < n; ++k) {
      const broad_detail::c_box_probe p(probes, k);
      const uint64_t hits = broad_detail::MeetsRow(p, blocks, 0, block_count) & valid;
      if (hits == 0) continue;
      if (!whole) {
        h.pair_count = static_cast<size_t>(out - h.pair_scratch.data());
        out = room_for_pairs(m);
      }
      out = broad_detail::EmitRow(out, candidate_entry(a, k), b, hits);
    }
    h.pair_count = static_cast<size_t>(out - h.pair_scratch.data());
    return;
  }
  for (uint32_t k = 0; k < n; ++k) {
    const broad_detail::c_box_probe p(probes, k);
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
    h.pair_count = static_cast<size_t>(out - h.pair_scratch.data());
  }
}

// Only occupied h.buckets take part; walking them by ascending index keeps the
// order of the full double loop over the groups.
int32_t c_broad_phase::find_pairs() {
  h.pair_count = 0;
  // The h.buckets the last pass left with geoms are exactly the occupied ones.
  for (uint32_t rest = h.held_buckets; rest != 0; rest &= rest - 1) {
    const uint32_t i = static_cast<uint32_t>(std::countr_zero(rest));
    test_bucket_self(i);
    for (uint32_t later = rest & (rest - 1); later != 0; later &= later - 1) {
      const uint32_t j = static_cast<uint32_t>(std::countr_zero(later));
      if (h.group_pairs[i][j] != 0) test_buckets(i, j);
    }
  }
  h.candidate_pairs.assign(h.pair_scratch.data(), h.pair_scratch.data() + h.pair_count);
  return static_cast<int32_t>(h.candidate_pairs.size());
}

int32_t find_pairs(c_geom_handler& handler) { return c_broad_phase{handler}.find_pairs(); }

}  // namespace zqv::phy::fast
