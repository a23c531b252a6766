// The one SIMD layer of the engine: a four-lane float type and the few
// operations the physics engine's fast path and the AABB tree's sphere
// query run on it. It is the only place with intrinsics or inline assembly.
//
// Two forms with the same names and results, bit for bit: sse2 (the x86
// instructions) and scalar (plain loops over four floats). Callers use
// whichever the target has (-DZQV_SIMD_SCALAR_ONLY forces the scalar form);
// the scalar form is always compiled, so it builds under the project's
// warnings, and the tests hold it to the sse2 form lane for lane. The
// contract the callers lean on: every lane computes exactly what the same
// float operation does on its own, min and max pass on their second operand
// when the first comparison fails (a NaN included), and sums are formed in
// the order the caller writes them.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "math/vector.h"

#if defined(__SSE2__) && !defined(ZQV_SIMD_SCALAR_ONLY)
#define ZQV_SIMD_SSE2 1
#include <emmintrin.h>
#else
#define ZQV_SIMD_SSE2 0
#endif

namespace zqv::simd {

// The lane order of shuffle and swizzle: lanes (a, b, c, d) from the
// sources, packed as the x86 immediate packs them (d first).
constexpr int order(int d, int c, int b, int a) { return (d << 6) | (c << 4) | (b << 2) | a; }

#define ZQV_SIMD_INLINE [[gnu::always_inline]] inline

namespace scalar {

struct alignas(16) f4 {
  float v[4];
};

ZQV_SIMD_INLINE uint32_t bits_of(float x) { return std::bit_cast<uint32_t>(x); }
ZQV_SIMD_INLINE float from_bits(uint32_t x) { return std::bit_cast<float>(x); }
ZQV_SIMD_INLINE float mask(bool on) { return from_bits(on ? ~0u : 0u); }

template <class Op>
ZQV_SIMD_INLINE f4 each(f4 a, f4 b, Op op) {
  return {{op(a.v[0], b.v[0]), op(a.v[1], b.v[1]), op(a.v[2], b.v[2]), op(a.v[3], b.v[3])}};
}

// Loads and stores, through memcpy: a lane may hold the bits of an integer.
ZQV_SIMD_INLINE f4 loadu(const float* p) {
  f4 a;
  std::memcpy(a.v, p, sizeof a.v);
  return a;
}
ZQV_SIMD_INLINE f4 load(const float* p) { return loadu(p); }
ZQV_SIMD_INLINE void storeu(float* p, f4 a) { std::memcpy(p, a.v, sizeof a.v); }
ZQV_SIMD_INLINE void store(float* p, f4 a) { storeu(p, a); }
ZQV_SIMD_INLINE f4 load1(const float* p) {
  f4 a = {{0.0f, 0.0f, 0.0f, 0.0f}};
  std::memcpy(a.v, p, sizeof(float));
  return a;
}
ZQV_SIMD_INLINE void store1(float* p, f4 a) { std::memcpy(p, a.v, sizeof(float)); }
ZQV_SIMD_INLINE f4 load2(const float* p) {
  f4 a = {{0.0f, 0.0f, 0.0f, 0.0f}};
  std::memcpy(a.v, p, 2 * sizeof(float));
  return a;
}
ZQV_SIMD_INLINE void store2(float* p, f4 a) { std::memcpy(p, a.v, 2 * sizeof(float)); }
ZQV_SIMD_INLINE f4 load_low2(f4 a, const float* p) {
  std::memcpy(a.v, p, 2 * sizeof(float));
  return a;
}
ZQV_SIMD_INLINE f4 load_high2(f4 a, const float* p) {
  std::memcpy(a.v + 2, p, 2 * sizeof(float));
  return a;
}
ZQV_SIMD_INLINE void store_high2(float* p, f4 a) { std::memcpy(p, a.v + 2, 2 * sizeof(float)); }

// Values
ZQV_SIMD_INLINE f4 zero() { return {{0.0f, 0.0f, 0.0f, 0.0f}}; }
ZQV_SIMD_INLINE f4 set1(float x) { return {{x, x, x, x}}; }
ZQV_SIMD_INLINE f4 setr(float a, float b, float c, float d) { return {{a, b, c, d}}; }
ZQV_SIMD_INLINE f4 set_first(float x) { return {{x, 0.0f, 0.0f, 0.0f}}; }
ZQV_SIMD_INLINE f4 bits(int32_t a, int32_t b, int32_t c, int32_t d) {
  return {{std::bit_cast<float>(a), std::bit_cast<float>(b), std::bit_cast<float>(c), std::bit_cast<float>(d)}};
}
ZQV_SIMD_INLINE f4 bits1(int32_t a) { return bits(a, a, a, a); }
ZQV_SIMD_INLINE float first(f4 a) { return a.v[0]; }

// Arithmetic, lane by lane
ZQV_SIMD_INLINE f4 add(f4 a, f4 b) {
  return each(a, b, [](float x, float y) { return x + y; });
}
ZQV_SIMD_INLINE f4 sub(f4 a, f4 b) {
  return each(a, b, [](float x, float y) { return x - y; });
}
ZQV_SIMD_INLINE f4 mul(f4 a, f4 b) {
  return each(a, b, [](float x, float y) { return x * y; });
}
ZQV_SIMD_INLINE f4 div(f4 a, f4 b) {
  return each(a, b, [](float x, float y) { return x / y; });
}
// a where a < b, else b (a NaN in either gives b).
ZQV_SIMD_INLINE f4 min(f4 a, f4 b) {
  return each(a, b, [](float x, float y) { return x < y ? x : y; });
}
// a where a > b, else b.
ZQV_SIMD_INLINE f4 max(f4 a, f4 b) {
  return each(a, b, [](float x, float y) { return x > y ? x : y; });
}
// Lane 0 only; the other lanes are a's.
ZQV_SIMD_INLINE f4 add_first(f4 a, f4 b) { return {{a.v[0] + b.v[0], a.v[1], a.v[2], a.v[3]}}; }
// b's lane 0 with a's other lanes.
ZQV_SIMD_INLINE f4 move_first(f4 a, f4 b) { return {{b.v[0], a.v[1], a.v[2], a.v[3]}}; }

// Bits
ZQV_SIMD_INLINE f4 bit_and(f4 a, f4 b) {
  return each(a, b, [](float x, float y) { return from_bits(bits_of(x) & bits_of(y)); });
}
ZQV_SIMD_INLINE f4 bit_or(f4 a, f4 b) {
  return each(a, b, [](float x, float y) { return from_bits(bits_of(x) | bits_of(y)); });
}
ZQV_SIMD_INLINE f4 bit_xor(f4 a, f4 b) {
  return each(a, b, [](float x, float y) { return from_bits(bits_of(x) ^ bits_of(y)); });
}
// ~a & b
ZQV_SIMD_INLINE f4 and_not(f4 a, f4 b) {
  return each(a, b, [](float x, float y) { return from_bits(~bits_of(x) & bits_of(y)); });
}

// Compares: all ones where true, zero where false (a NaN compares false).
ZQV_SIMD_INLINE f4 less(f4 a, f4 b) {
  return each(a, b, [](float x, float y) { return mask(x < y); });
}
ZQV_SIMD_INLINE f4 greater(f4 a, f4 b) {
  return each(a, b, [](float x, float y) { return mask(x > y); });
}
ZQV_SIMD_INLINE f4 less_equal(f4 a, f4 b) {
  return each(a, b, [](float x, float y) { return mask(x <= y); });
}
ZQV_SIMD_INLINE f4 greater_equal(f4 a, f4 b) {
  return each(a, b, [](float x, float y) { return mask(x >= y); });
}
// The same bits.
ZQV_SIMD_INLINE f4 same_bits(f4 a, f4 b) {
  return each(a, b, [](float x, float y) { return mask(bits_of(x) == bits_of(y)); });
}
// The lanes' sign bits, lane 0 in bit 0.
ZQV_SIMD_INLINE int sign_mask(f4 a) {
  int m = 0;
  for (int k = 0; k < 4; ++k) m |= static_cast<int>(bits_of(a.v[k]) >> 31) << k;
  return m;
}

// Lanes holding 32-bit integers (their bits, as bits() makes them).
// Each lane rounded towards zero; NaN and what lies outside the integers
// give INT32_MIN, as the instruction does.
ZQV_SIMD_INLINE f4 truncate_to_int(f4 a) {
  f4 r;
  for (int k = 0; k < 4; ++k) {
    const float x = a.v[k];
    const int32_t i = x >= -2147483648.0f && x < 2147483648.0f ? static_cast<int32_t>(x) : INT32_MIN;
    r.v[k] = from_bits(static_cast<uint32_t>(i));
  }
  return r;
}
// Each integer lane as the nearest float.
ZQV_SIMD_INLINE f4 int_to_float(f4 a) {
  f4 r;
  for (int k = 0; k < 4; ++k) r.v[k] = static_cast<float>(static_cast<int32_t>(bits_of(a.v[k])));
  return r;
}
// a - b, wrapping.
ZQV_SIMD_INLINE f4 sub_int(f4 a, f4 b) {
  return each(a, b, [](float x, float y) { return from_bits(bits_of(x) - bits_of(y)); });
}
// All ones where a > b as signed integers.
ZQV_SIMD_INLINE f4 greater_int(f4 a, f4 b) {
  return each(
      a, b, [](float x, float y) { return mask(static_cast<int32_t>(bits_of(x)) > static_cast<int32_t>(bits_of(y))); });
}

// Lane moves
ZQV_SIMD_INLINE f4 unpack_low(f4 a, f4 b) { return {{a.v[0], b.v[0], a.v[1], b.v[1]}}; }
ZQV_SIMD_INLINE f4 unpack_high(f4 a, f4 b) { return {{a.v[2], b.v[2], a.v[3], b.v[3]}}; }
// a's low half, then b's low half.
ZQV_SIMD_INLINE f4 low_halves(f4 a, f4 b) { return {{a.v[0], a.v[1], b.v[0], b.v[1]}}; }
// b's high half, then a's high half (as the x86 instruction has it).
ZQV_SIMD_INLINE f4 high_halves(f4 a, f4 b) { return {{b.v[2], b.v[3], a.v[2], a.v[3]}}; }
// Lanes 0 and 1 from a, 2 and 3 from b, picked by an order() immediate.
template <int k>
ZQV_SIMD_INLINE f4 shuffle(f4 a, f4 b) {
  return {{a.v[k & 3], a.v[(k >> 2) & 3], b.v[(k >> 4) & 3], b.v[(k >> 6) & 3]}};
}
// Lanes of one vector, picked by an order() immediate.
template <int k>
ZQV_SIMD_INLINE f4 swizzle(f4 a) {
  return {{a.v[k & 3], a.v[(k >> 2) & 3], a.v[(k >> 4) & 3], a.v[(k >> 6) & 3]}};
}
// Rows become columns.
ZQV_SIMD_INLINE void transpose(f4& a, f4& b, f4& c, f4& d) {
  const f4 r[4] = {a, b, c, d};
  a = {{r[0].v[0], r[1].v[0], r[2].v[0], r[3].v[0]}};
  b = {{r[0].v[1], r[1].v[1], r[2].v[1], r[3].v[1]}};
  c = {{r[0].v[2], r[1].v[2], r[2].v[2], r[3].v[2]}};
  d = {{r[0].v[3], r[1].v[3], r[2].v[3], r[3].v[3]}};
}

// The square root of x, never negative (a square, a sum of squares, an
// absolute value) or NaN.
ZQV_SIMD_INLINE float sqrt_of(float x) { return std::sqrt(x); }

}  // namespace scalar

#if ZQV_SIMD_SSE2
namespace sse2 {

using f4 = __m128;

ZQV_SIMD_INLINE f4 load(const float* p) { return _mm_load_ps(p); }
ZQV_SIMD_INLINE f4 loadu(const float* p) { return _mm_loadu_ps(p); }
ZQV_SIMD_INLINE void store(float* p, f4 a) { _mm_store_ps(p, a); }
ZQV_SIMD_INLINE void storeu(float* p, f4 a) { _mm_storeu_ps(p, a); }
ZQV_SIMD_INLINE f4 load1(const float* p) { return _mm_load_ss(p); }
ZQV_SIMD_INLINE void store1(float* p, f4 a) { _mm_store_ss(p, a); }
// The pair moves as one 64-bit value; memcpy keeps that free of aliasing doubts.
ZQV_SIMD_INLINE f4 load2(const float* p) {
  double pair;
  std::memcpy(&pair, p, sizeof pair);
  return _mm_castpd_ps(_mm_set_sd(pair));
}
ZQV_SIMD_INLINE void store2(float* p, f4 a) {
  const double pair = _mm_cvtsd_f64(_mm_castps_pd(a));
  std::memcpy(p, &pair, sizeof pair);
}
ZQV_SIMD_INLINE f4 load_low2(f4 a, const float* p) { return _mm_loadl_pi(a, reinterpret_cast<const __m64*>(p)); }
ZQV_SIMD_INLINE f4 load_high2(f4 a, const float* p) { return _mm_loadh_pi(a, reinterpret_cast<const __m64*>(p)); }
ZQV_SIMD_INLINE void store_high2(float* p, f4 a) { _mm_storeh_pi(reinterpret_cast<__m64*>(p), a); }

ZQV_SIMD_INLINE f4 zero() { return _mm_setzero_ps(); }
ZQV_SIMD_INLINE f4 set1(float x) { return _mm_set1_ps(x); }
ZQV_SIMD_INLINE f4 setr(float a, float b, float c, float d) { return _mm_setr_ps(a, b, c, d); }
ZQV_SIMD_INLINE f4 set_first(float x) { return _mm_set_ss(x); }
ZQV_SIMD_INLINE f4 bits(int32_t a, int32_t b, int32_t c, int32_t d) {
  return _mm_castsi128_ps(_mm_setr_epi32(a, b, c, d));
}
ZQV_SIMD_INLINE f4 bits1(int32_t a) { return _mm_castsi128_ps(_mm_set1_epi32(a)); }
ZQV_SIMD_INLINE float first(f4 a) { return _mm_cvtss_f32(a); }

ZQV_SIMD_INLINE f4 add(f4 a, f4 b) { return _mm_add_ps(a, b); }
ZQV_SIMD_INLINE f4 sub(f4 a, f4 b) { return _mm_sub_ps(a, b); }
ZQV_SIMD_INLINE f4 mul(f4 a, f4 b) { return _mm_mul_ps(a, b); }
ZQV_SIMD_INLINE f4 div(f4 a, f4 b) { return _mm_div_ps(a, b); }
ZQV_SIMD_INLINE f4 min(f4 a, f4 b) { return _mm_min_ps(a, b); }
ZQV_SIMD_INLINE f4 max(f4 a, f4 b) { return _mm_max_ps(a, b); }
ZQV_SIMD_INLINE f4 add_first(f4 a, f4 b) { return _mm_add_ss(a, b); }
ZQV_SIMD_INLINE f4 move_first(f4 a, f4 b) { return _mm_move_ss(a, b); }

ZQV_SIMD_INLINE f4 bit_and(f4 a, f4 b) { return _mm_and_ps(a, b); }
ZQV_SIMD_INLINE f4 bit_or(f4 a, f4 b) { return _mm_or_ps(a, b); }
ZQV_SIMD_INLINE f4 bit_xor(f4 a, f4 b) { return _mm_xor_ps(a, b); }
ZQV_SIMD_INLINE f4 and_not(f4 a, f4 b) { return _mm_andnot_ps(a, b); }

ZQV_SIMD_INLINE f4 less(f4 a, f4 b) { return _mm_cmplt_ps(a, b); }
ZQV_SIMD_INLINE f4 greater(f4 a, f4 b) { return _mm_cmpgt_ps(a, b); }
ZQV_SIMD_INLINE f4 less_equal(f4 a, f4 b) { return _mm_cmple_ps(a, b); }
ZQV_SIMD_INLINE f4 greater_equal(f4 a, f4 b) { return _mm_cmpge_ps(a, b); }
ZQV_SIMD_INLINE f4 same_bits(f4 a, f4 b) {
  return _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(a), _mm_castps_si128(b)));
}
ZQV_SIMD_INLINE int sign_mask(f4 a) { return _mm_movemask_ps(a); }

ZQV_SIMD_INLINE f4 truncate_to_int(f4 a) { return _mm_castsi128_ps(_mm_cvttps_epi32(a)); }
ZQV_SIMD_INLINE f4 int_to_float(f4 a) { return _mm_cvtepi32_ps(_mm_castps_si128(a)); }
ZQV_SIMD_INLINE f4 sub_int(f4 a, f4 b) {
  return _mm_castsi128_ps(_mm_sub_epi32(_mm_castps_si128(a), _mm_castps_si128(b)));
}
ZQV_SIMD_INLINE f4 greater_int(f4 a, f4 b) {
  return _mm_castsi128_ps(_mm_cmpgt_epi32(_mm_castps_si128(a), _mm_castps_si128(b)));
}

ZQV_SIMD_INLINE f4 unpack_low(f4 a, f4 b) { return _mm_unpacklo_ps(a, b); }
ZQV_SIMD_INLINE f4 unpack_high(f4 a, f4 b) { return _mm_unpackhi_ps(a, b); }
ZQV_SIMD_INLINE f4 low_halves(f4 a, f4 b) { return _mm_movelh_ps(a, b); }
ZQV_SIMD_INLINE f4 high_halves(f4 a, f4 b) { return _mm_movehl_ps(a, b); }
template <int k>
ZQV_SIMD_INLINE f4 shuffle(f4 a, f4 b) {
  return _mm_shuffle_ps(a, b, k);
}
// The integer shuffle: it takes its source apart from its destination and
// saves the register copy the float shuffle needs.
template <int k>
ZQV_SIMD_INLINE f4 swizzle(f4 a) {
  return _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(a), k));
}
ZQV_SIMD_INLINE void transpose(f4& a, f4& b, f4& c, f4& d) { _MM_TRANSPOSE4_PS(a, b, c, d); }

// The one instruction, worked in the register that holds x: the intrinsic
// form first clears the other lanes, by a move out to an integer register
// and back; std::sqrt keeps a library call for negative input.
ZQV_SIMD_INLINE float sqrt_of(float x) {
  asm("sqrtss %0, %0" : "+x"(x));
  return x;
}

}  // namespace sse2
using namespace sse2;
#else
using namespace scalar;
#endif

// Built on either form: the compositions several callers share, each in the
// one order of operations their bit-for-bit results rest on.

// Lanes i0 to i3 of a, in lane order: lanes<1, 2, 0, 3>(a) is
// (a1, a2, a0, a3). One vector's lanes move by swizzle, which leaves its
// source alone (a two-source shuffle of a with itself needs a copy first).
template <int i0, int i1, int i2, int i3>
ZQV_SIMD_INLINE f4 lanes(f4 a) {
  return swizzle<order(i3, i2, i1, i0)>(a);
}
// Lane k of a in every lane.
template <int k>
ZQV_SIMD_INLINE f4 lane(f4 a) {
  return lanes<k, k, k, k>(a);
}
// Every lane's sign flipped, as unary minus does (a NaN's too).
ZQV_SIMD_INLINE f4 negate(f4 a) { return bit_xor(a, set1(-0.0f)); }

// A row (x, y, z, w) turned to (y, z, x, w) and to (z, x, y, w).
ZQV_SIMD_INLINE f4 yzx(f4 a) { return lanes<1, 2, 0, 3>(a); }
ZQV_SIMD_INLINE f4 zxy(f4 a) { return lanes<2, 0, 1, 3>(a); }
// The cross product of two rows, yzx(a) zxy(b) - zxy(a) yzx(b) lane by lane
// (lane 3: a3 b3 - a3 b3).
ZQV_SIMD_INLINE f4 cross_rows(f4 a, f4 b) { return sub(mul(yzx(a), zxy(b)), mul(zxy(a), yzx(b))); }
// A row's first three lanes summed, (a0 + a1) + a2: the order of a dot
// product written out.
ZQV_SIMD_INLINE float sum3(f4 a) { return first(add_first(add_first(a, lane<1>(a)), lane<2>(a))); }

// A vector's three floats in lanes 0 to 2, lane 3 zero. load3 reads the three
// alone; load3_padded reads four and clears the fourth, for a vector that
// another float follows in memory (it may hold the bits of an integer).
ZQV_SIMD_INLINE f4 load3(const float* p) { return low_halves(load_low2(zero(), p), load1(p + 2)); }
ZQV_SIMD_INLINE f4 load3(const VECTOR3& v) { return load3(&v.x); }
ZQV_SIMD_INLINE f4 load3_padded(const VECTOR3& v) { return bit_and(loadu(&v.x), bits(-1, -1, -1, 0)); }
// Two rows' first three lanes: (a0 b0 + a1 b1) + a2 b2.
ZQV_SIMD_INLINE float dot_rows(f4 a, f4 b) { return sum3(mul(a, b)); }

// Four vectors side by side, their components across lanes (x, y, z):
// (x0 x1 + y0 y1) + z0 z1 lane by lane.
ZQV_SIMD_INLINE f4 dot3(f4 x0, f4 y0, f4 z0, f4 x1, f4 y1, f4 z1) {
  return add(add(mul(x0, x1), mul(y0, y1)), mul(z0, z1));
}
// (ay bz - az by, az bx - ax bz, ax by - ay bx) lane by lane.
ZQV_SIMD_INLINE void cross3(f4 ax, f4 ay, f4 az, f4 bx, f4 by, f4 bz, f4& x, f4& y, f4& z) {
  x = sub(mul(ay, bz), mul(az, by));
  y = sub(mul(az, bx), mul(ax, bz));
  z = sub(mul(ax, by), mul(ay, bx));
}

// Not an operation: the compiler keeps what p points to in memory and reads
// it back from there after this point, instead of holding it in registers
// (where it would crowd out a loop's working values). No instruction is made.
template <class... T>
ZQV_SIMD_INLINE void keep_in_memory(T*... p) {
  const auto one = [](const void* q) __attribute__((always_inline)) { asm volatile("" : : "r"(q) : "memory"); };
  (one(p), ...);
}

#undef ZQV_SIMD_INLINE

}  // namespace zqv::simd
