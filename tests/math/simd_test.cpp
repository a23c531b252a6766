// The SIMD layer's two forms, lane for lane and bit for bit: the scalar
// form must give what the x86 instructions give for every operation, NaNs,
// signed zeros, infinities and subnormals included, so the physics fast path
// and the AABB tree's sphere query compute the same on any target.
#include "math/simd.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace {

namespace scalar = zqv::simd::scalar;

struct c_lanes {
  float v[4];
};

// Floats compared by their bits (with any_nan, a NaN matches any NaN); a
// failure names what differs and both values with their bits.
::testing::AssertionResult SameBits(float got, float want, const char* what = "value", bool any_nan = false) {
  const uint32_t g = std::bit_cast<uint32_t>(got), w = std::bit_cast<uint32_t>(want);
  if (g == w || (any_nan && std::isnan(got) && std::isnan(want))) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << what << ": got " << got << " (0x" << std::hex << g << "), want " << want
                                       << " (0x" << w << ")";
}

// The first differing lane.
::testing::AssertionResult Same(const c_lanes& got, const c_lanes& want, bool any_nan = false) {
  for (int k = 0; k < 4; ++k) {
    const std::string what = "lane " + std::to_string(k);
    if (auto same = SameBits(got.v[k], want.v[k], what.c_str(), any_nan); !same) return same;
  }
  return ::testing::AssertionSuccess();
}

c_lanes Of(scalar::f4 a) {
  c_lanes out;
  scalar::storeu(out.v, a);
  return out;
}

// Random lanes, now and then a value at the edge of the floats.
struct c_source {
  std::mt19937 rng{20261214};
  float next() {
    static const float kSpecial[] = {0.0f,
                                     -0.0f,
                                     1.0f,
                                     -1.0f,
                                     std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity(),
                                     std::numeric_limits<float>::quiet_NaN(),
                                     -std::numeric_limits<float>::quiet_NaN(),
                                     std::numeric_limits<float>::denorm_min(),
                                     -1e-40f,
                                     std::numeric_limits<float>::max(),
                                     std::bit_cast<float>(0xffffffffu)};
    if (rng() % 4 == 0) return kSpecial[rng() % std::size(kSpecial)];
    return std::uniform_real_distribution<float>(-100.0f, 100.0f)(rng);
  }
  c_lanes lanes() { return {{next(), next(), next(), next()}}; }
  // Lanes holding integers, now and then one at the edge of the range or
  // of what a float holds exactly.
  float next_int() {
    static const int32_t kSpecial[] = {0, 1, -1, INT32_MIN, INT32_MAX, 16777217, -16777217, 1 << 30};
    if (rng() % 4 == 0) return std::bit_cast<float>(kSpecial[rng() % std::size(kSpecial)]);
    return std::bit_cast<float>(static_cast<int32_t>(rng()) >> (rng() % 32));
  }
  c_lanes int_lanes() { return {{next_int(), next_int(), next_int(), next_int()}}; }
  // Floats around and past the ends of the integers.
  float next_near_int() {
    static const float kSpecial[] = {2147483648.0f, -2147483648.0f, 2147483520.0f, -2147483904.0f,
                                     0.99999994f,   -0.99999994f,   -1.5f,         4194304.5f};
    if (rng() % 3 == 0) return kSpecial[rng() % std::size(kSpecial)];
    return next() * static_cast<float>(1 << (rng() % 28));
  }
  c_lanes near_int_lanes() { return {{next_near_int(), next_near_int(), next_near_int(), next_near_int()}}; }
};

constexpr int kRounds = 4000;

}  // namespace

#if ZQV_SIMD_SSE2

namespace {

namespace sse2 = zqv::simd::sse2;
using zqv::simd::order;

c_lanes Of(sse2::f4 a) {
  c_lanes out;
  sse2::storeu(out.v, a);
  return out;
}

// op(forms, a, b) for either form's namespace: both forms on the same lanes.
// With any_nan, a NaN from two NaNs may be either: x + y and x * y in the
// scalar form are the compiler's to write as y + x, and the instruction
// keeps its first operand's NaN.
#define ZQV_EXPECT_SAME_BINARY_NAN(op, any_nan)                                    \
  do {                                                                             \
    c_source source;                                                               \
    for (int i = 0; i < kRounds; ++i) {                                            \
      const c_lanes a = source.lanes(), b = source.lanes();                        \
      ASSERT_TRUE(Same(Of(scalar::op(scalar::loadu(a.v), scalar::loadu(b.v))),     \
                       Of(sse2::op(sse2::loadu(a.v), sse2::loadu(b.v))), any_nan)) \
          << #op << " round " << i;                                                \
    }                                                                              \
  } while (0)
#define ZQV_EXPECT_SAME_BINARY(op) ZQV_EXPECT_SAME_BINARY_NAN(op, false)

TEST(Simd, ArithmeticAndComparesAgreeLaneForLane) {
  ZQV_EXPECT_SAME_BINARY_NAN(add, true);
  ZQV_EXPECT_SAME_BINARY(sub);
  ZQV_EXPECT_SAME_BINARY_NAN(mul, true);
  ZQV_EXPECT_SAME_BINARY(div);
  ZQV_EXPECT_SAME_BINARY(min);
  ZQV_EXPECT_SAME_BINARY(max);
  ZQV_EXPECT_SAME_BINARY_NAN(add_first, true);
  ZQV_EXPECT_SAME_BINARY(move_first);
  ZQV_EXPECT_SAME_BINARY(bit_and);
  ZQV_EXPECT_SAME_BINARY(bit_or);
  ZQV_EXPECT_SAME_BINARY(bit_xor);
  ZQV_EXPECT_SAME_BINARY(and_not);
  ZQV_EXPECT_SAME_BINARY(less);
  ZQV_EXPECT_SAME_BINARY(greater);
  ZQV_EXPECT_SAME_BINARY(less_equal);
  ZQV_EXPECT_SAME_BINARY(greater_equal);
  ZQV_EXPECT_SAME_BINARY(same_bits);
  ZQV_EXPECT_SAME_BINARY(unpack_low);
  ZQV_EXPECT_SAME_BINARY(unpack_high);
  ZQV_EXPECT_SAME_BINARY(low_halves);
  ZQV_EXPECT_SAME_BINARY(high_halves);
  ZQV_EXPECT_SAME_BINARY(greater_int);
}

TEST(Simd, IntegerLanesAgree) {
  c_source source;
  for (int i = 0; i < kRounds; ++i) {
    const c_lanes a = source.int_lanes(), b = source.int_lanes();
    const scalar::f4 sa = scalar::loadu(a.v), sb = scalar::loadu(b.v);
    const sse2::f4 xa = sse2::loadu(a.v), xb = sse2::loadu(b.v);
    ASSERT_TRUE(Same(Of(scalar::sub_int(sa, sb)), Of(sse2::sub_int(xa, xb)))) << "sub_int round " << i;
    ASSERT_TRUE(Same(Of(scalar::greater_int(sa, sb)), Of(sse2::greater_int(xa, xb)))) << "greater_int round " << i;
    ASSERT_TRUE(Same(Of(scalar::int_to_float(sa)), Of(sse2::int_to_float(xa)))) << "int_to_float round " << i;
    // NaNs, infinities and floats past the integers included.
    const c_lanes f = i % 2 ? source.near_int_lanes() : source.lanes();
    ASSERT_TRUE(Same(Of(scalar::truncate_to_int(scalar::loadu(f.v))), Of(sse2::truncate_to_int(sse2::loadu(f.v)))))
        << "truncate_to_int round " << i;
  }
}

template <int k>
void ExpectSameMoves(const c_lanes& a, const c_lanes& b) {
  const scalar::f4 sa = scalar::loadu(a.v), sb = scalar::loadu(b.v);
  const sse2::f4 xa = sse2::loadu(a.v), xb = sse2::loadu(b.v);
  ASSERT_TRUE(Same(Of(scalar::shuffle<k>(sa, sb)), Of(sse2::shuffle<k>(xa, xb)))) << "shuffle " << k;
  ASSERT_TRUE(Same(Of(scalar::swizzle<k>(sa)), Of(sse2::swizzle<k>(xa)))) << "swizzle " << k;
}

TEST(Simd, LaneMovesAgree) {
  c_source source;
  for (int i = 0; i < 200; ++i) {
    const c_lanes a = source.lanes(), b = source.lanes();
    ExpectSameMoves<order(0, 0, 0, 0)>(a, b);
    ExpectSameMoves<order(3, 2, 1, 0)>(a, b);
    ExpectSameMoves<order(0, 1, 2, 3)>(a, b);
    ExpectSameMoves<order(2, 0, 2, 0)>(a, b);
    ExpectSameMoves<order(3, 1, 3, 1)>(a, b);
    ExpectSameMoves<order(1, 1, 3, 2)>(a, b);
    ExpectSameMoves<order(3, 3, 3, 2)>(a, b);
    ExpectSameMoves<order(2, 0, 1, 3)>(a, b);
    ExpectSameMoves<order(2, 3, 0, 1)>(a, b);
    const c_lanes c = source.lanes(), d = source.lanes();
    scalar::f4 s[4] = {scalar::loadu(a.v), scalar::loadu(b.v), scalar::loadu(c.v), scalar::loadu(d.v)};
    sse2::f4 x[4] = {sse2::loadu(a.v), sse2::loadu(b.v), sse2::loadu(c.v), sse2::loadu(d.v)};
    scalar::transpose(s[0], s[1], s[2], s[3]);
    sse2::transpose(x[0], x[1], x[2], x[3]);
    for (int k = 0; k < 4; ++k) ASSERT_TRUE(Same(Of(s[k]), Of(x[k]))) << "transpose row " << k;
  }
}

TEST(Simd, LoadsStoresAndValuesAgree) {
  c_source source;
  for (int i = 0; i < 500; ++i) {
    const c_lanes a = source.lanes(), b = source.lanes();
    const float* p = b.v;
    const scalar::f4 sa = scalar::loadu(a.v);
    const sse2::f4 xa = sse2::loadu(a.v);
    ASSERT_TRUE(Same(Of(scalar::load1(p)), Of(sse2::load1(p))));
    ASSERT_TRUE(Same(Of(scalar::load2(p)), Of(sse2::load2(p))));
    ASSERT_TRUE(Same(Of(scalar::load_low2(sa, p)), Of(sse2::load_low2(xa, p))));
    ASSERT_TRUE(Same(Of(scalar::load_high2(sa, p)), Of(sse2::load_high2(xa, p))));
    ASSERT_TRUE(Same(Of(scalar::set1(a.v[1])), Of(sse2::set1(a.v[1]))));
    ASSERT_TRUE(Same(Of(scalar::set_first(a.v[2])), Of(sse2::set_first(a.v[2]))));
    ASSERT_TRUE(Same(Of(scalar::setr(a.v[0], b.v[1], a.v[2], b.v[3])), Of(sse2::setr(a.v[0], b.v[1], a.v[2], b.v[3]))));
    const int32_t n = static_cast<int32_t>(source.rng());
    ASSERT_TRUE(Same(Of(scalar::bits(n, -1, 0, n ^ 5)), Of(sse2::bits(n, -1, 0, n ^ 5))));
    ASSERT_TRUE(Same(Of(scalar::bits1(n)), Of(sse2::bits1(n))));
    ASSERT_TRUE(Same(Of(scalar::zero()), Of(sse2::zero())));
    ASSERT_TRUE(SameBits(scalar::first(sa), sse2::first(xa), "first"));
    ASSERT_EQ(scalar::sign_mask(sa), sse2::sign_mask(xa));
    c_lanes got = b, want = b;
    scalar::store1(got.v, sa);
    sse2::store1(want.v, xa);
    ASSERT_TRUE(Same(got, want));
    scalar::store2(got.v + 1, sa);
    sse2::store2(want.v + 1, xa);
    ASSERT_TRUE(Same(got, want));
    scalar::store_high2(got.v + 2, sa);
    sse2::store_high2(want.v + 2, xa);
    ASSERT_TRUE(Same(got, want));
    const float x = std::fabs(a.v[3]);
    ASSERT_TRUE(SameBits(scalar::sqrt_of(x), sse2::sqrt_of(x), "square root"));
  }
}

}  // namespace

#endif

namespace {

// The scalar form stands alone where the target has no SSE2: a few of its
// answers by hand.
TEST(Simd, ScalarFormFollowsTheInstructionsRules) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const scalar::f4 a = scalar::setr(1.0f, nan, -0.0f, 3.0f);
  const scalar::f4 b = scalar::setr(2.0f, 5.0f, 0.0f, nan);
  const c_lanes lo = Of(scalar::min(a, b)), hi = Of(scalar::max(a, b));
  // The second operand wherever the first compare fails, a NaN included.
  EXPECT_EQ(lo.v[0], 1.0f);
  EXPECT_EQ(lo.v[1], 5.0f);
  EXPECT_FALSE(std::signbit(lo.v[2]));
  EXPECT_TRUE(std::isnan(lo.v[3]));
  EXPECT_EQ(hi.v[0], 2.0f);
  EXPECT_TRUE(std::isnan(hi.v[3]));
  EXPECT_EQ(scalar::sign_mask(scalar::less(a, b)), 1) << "a NaN compares false";
  // Lanes 2 and 3 of a, then 1 and 0 of b.
  const c_lanes moved = Of(scalar::shuffle<zqv::simd::order(0, 1, 3, 2)>(a, b));
  EXPECT_TRUE(std::signbit(moved.v[0]));
  EXPECT_EQ(moved.v[1], 3.0f);
  EXPECT_EQ(moved.v[2], 5.0f);
  EXPECT_EQ(moved.v[3], 2.0f);
  // Integers: truncated towards zero, INT32_MIN past the range or for a NaN.
  const c_lanes ints = Of(scalar::truncate_to_int(scalar::setr(-2.75f, 2147483648.0f, nan, 7.5f)));
  EXPECT_EQ(std::bit_cast<int32_t>(ints.v[0]), -2);
  EXPECT_EQ(std::bit_cast<int32_t>(ints.v[1]), INT32_MIN);
  EXPECT_EQ(std::bit_cast<int32_t>(ints.v[2]), INT32_MIN);
  EXPECT_EQ(std::bit_cast<int32_t>(ints.v[3]), 7);
  const scalar::f4 wrapped = scalar::sub_int(scalar::bits(INT32_MIN, 0, 5, -3), scalar::bits(1, 1, 5, -5));
  EXPECT_EQ(scalar::sign_mask(scalar::greater_int(wrapped, scalar::bits1(0))), 0b1001) << "INT32_MIN - 1 wraps";
}

// The compositions, built on whichever form the build has, give the float
// arithmetic written out in their order, to the bit. Which NaN comes out of
// two is left to the compiler in the written-out form: any will do there.
TEST(Simd, CompositionsAreTheWrittenOutArithmetic) {
  namespace simd = zqv::simd;
  const auto lanes = [](simd::f4 a) {
    c_lanes out;
    simd::storeu(out.v, a);
    return out;
  };
  c_source source;
  for (int i = 0; i < kRounds; ++i) {
    c_lanes v[6];
    simd::f4 f[6];
    for (int k = 0; k < 6; ++k) {
      v[k] = source.lanes();
      f[k] = simd::loadu(v[k].v);
    }
    const c_lanes dot = lanes(simd::dot3(f[0], f[1], f[2], f[3], f[4], f[5]));
    simd::f4 cx, cy, cz;
    simd::cross3(f[0], f[1], f[2], f[3], f[4], f[5], cx, cy, cz);
    const c_lanes cross[3] = {lanes(cx), lanes(cy), lanes(cz)};
    for (int k = 0; k < 4; ++k) {
      const float x0 = v[0].v[k], y0 = v[1].v[k], z0 = v[2].v[k], x1 = v[3].v[k], y1 = v[4].v[k], z1 = v[5].v[k];
      ASSERT_TRUE(SameBits(dot.v[k], x0 * x1 + y0 * y1 + z0 * z1, "dot3", true)) << "round " << i << " lane " << k;
      ASSERT_TRUE(SameBits(cross[0].v[k], y0 * z1 - z0 * y1, "cross3 x", true)) << "round " << i << " lane " << k;
      ASSERT_TRUE(SameBits(cross[1].v[k], z0 * x1 - x0 * z1, "cross3 y", true)) << "round " << i << " lane " << k;
      ASSERT_TRUE(SameBits(cross[2].v[k], x0 * y1 - y0 * x1, "cross3 z", true)) << "round " << i << " lane " << k;
    }
    // Rows: a is (x, y, z, w).
    const float* a = v[0].v;
    const float* b = v[1].v;
    ASSERT_TRUE(SameBits(simd::sum3(f[0]), a[0] + a[1] + a[2], "sum3", true)) << "round " << i;
    ASSERT_TRUE(Same(lanes(simd::yzx(f[0])), {{a[1], a[2], a[0], a[3]}})) << "yzx round " << i;
    ASSERT_TRUE(Same(lanes(simd::zxy(f[0])), {{a[2], a[0], a[1], a[3]}})) << "zxy round " << i;
    const c_lanes row = {
        {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0], a[3] * b[3] - a[3] * b[3]}};
    ASSERT_TRUE(Same(lanes(simd::cross_rows(f[0], f[1])), row, true)) << "cross_rows round " << i;
    ASSERT_TRUE(SameBits(simd::dot_rows(f[0], f[1]), a[0] * b[0] + a[1] * b[1] + a[2] * b[2], "dot_rows", true))
        << "round " << i;
    // A vector followed by the bits of an integer: both loads clear lane 3.
    struct {
      zqv::VECTOR3 v;
      int32_t next;
    } packed = {{a[0], a[1], a[2]}, -1};
    ASSERT_TRUE(Same(lanes(simd::load3(packed.v)), {{a[0], a[1], a[2], 0.0f}})) << "load3 round " << i;
    ASSERT_TRUE(Same(lanes(simd::load3(&packed.v.x)), {{a[0], a[1], a[2], 0.0f}})) << "load3 round " << i;
    ASSERT_TRUE(Same(lanes(simd::load3_padded(packed.v)), {{a[0], a[1], a[2], 0.0f}})) << "load3_padded round " << i;
  }
}

}  // namespace
