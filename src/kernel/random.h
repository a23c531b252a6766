// The process-wide linear congruential generator and per-object generators of
// the xorshift family over a seed that several of them may share.
#pragma once

#include <cmath>
#include <cstdint>
#include <ctime>
#include <type_traits>
#include <vector>

#include "util/handle.h"

namespace zqv {

// Sets the global seed (0 at process start).
void SetRandomSeed(uint32_t seed);
// The global seed as it stands, to be set again later.
uint32_t GetRandomSeed();
// seed := seed * 214013 + 2531011; returns bits 16 to 30 (0 to 32767). One
// sequence for every thread: each call takes one whole step of it, but which
// thread draws first is not fixed, so a repeatable sequence needs the
// drawing on one thread.
int32_t NextRandom();

// The state of one or more generators.
struct cRandomSeed : cHandleTarget {
  int64_t m_state = 0;

  // One step. It borrows the shifts and the multiplier of xorshift64* but
  // is not that generator: the right shifts are arithmetic and the product
  // becomes the state (and is returned), so its sequences differ from the
  // published one. The steps keep a state of 0 at 0 for ever (and send a few
  // others, such as -1, there), so 0 restarts from a fixed state instead.
  int64_t next() {
    if (m_state == 0) m_state = kZeroSeedReplacement;
    uint64_t x = static_cast<uint64_t>(m_state);
    x ^= static_cast<uint64_t>(static_cast<int64_t>(x) >> 12);
    x ^= x << 25;
    x ^= static_cast<uint64_t>(static_cast<int64_t>(x) >> 27);
    x *= UINT64_C(0x2545F4914F6CDD1D);
    m_state = static_cast<int64_t>(x);
    return m_state;
  }

  static constexpr int64_t kZeroSeedReplacement = 0x2545F4914F6CDD1D;
};

template <class T>
class cRandomBase {
  static_assert(std::is_same_v<T, int> || std::is_same_v<T, float>, "cRandom serves int and float");

 public:
  // Seeded with the calendar time in seconds.
  cRandomBase() : cRandomBase(static_cast<int64_t>(std::time(nullptr))) {}
  explicit cRandomBase(int64_t seed) {
    auto* state = new cRandomSeed();
    state->m_state = seed;
    m_seed = cHandleShared<cRandomSeed>::Acquire(state);
  }
  virtual ~cRandomBase() = default;

  // Assign another generator's seed handle here to advance one common state.
  cHandleShared<cRandomSeed>& Seed() { return m_seed; }

 protected:
  // One step of the shared state (cRandomSeed::next); the new state.
  int64_t Step() {
    cRandomSeed* seed = m_seed.Get();
    return seed != nullptr ? seed->next() : 0;
  }

  cHandleShared<cRandomSeed> m_seed;
};

template <class T>
class cRandom : public cRandomBase<T> {
 public:
  cRandom() { SetDefaults(); }
  explicit cRandom(int64_t seed) : cRandomBase<T>(seed) { SetDefaults(); }

  // A value between the two bounds (floats in steps of 1 / precision),
  // counted from the smaller one.
  T Next() {
    const int64_t x = this->Step();
    const uint64_t magnitude = x < 0 ? 0 - static_cast<uint64_t>(x) : static_cast<uint64_t>(x);
    const int64_t k = static_cast<int64_t>(magnitude % static_cast<uint64_t>(m_range));
    const T low = m_maximum < m_minimum ? m_maximum : m_minimum;
    if constexpr (std::is_same_v<T, int>) {
      return static_cast<int>(static_cast<int64_t>(low) + k);
    } else {
      return low + static_cast<float>(static_cast<double>(k) / m_precision);
    }
  }

  void SetRange(T minimum, T maximum) {
    m_minimum = minimum;
    m_maximum = maximum;
    int64_t range = 1;
    if constexpr (std::is_same_v<T, int>) {
      const int64_t span = static_cast<int64_t>(maximum) - static_cast<int64_t>(minimum);
      range = (span < 0 ? -span : span) + 1;
    } else {
      const float steps = std::fabs(maximum - minimum) * m_precision + 1.0f;
      // Huge or broken spans fall back to the largest range.
      range = steps >= 1.0f && steps < 9.2e18f ? static_cast<int64_t>(steps) : INT64_MAX;
    }
    m_range = range;
  }
  // Steps per unit of float results; takes effect with the next SetRange.
  void SetPrecision(float precision) { m_precision = precision > 0 ? precision : 1.0f; }

  T GetMinimum() const { return m_minimum; }
  T GetMaximum() const { return m_maximum; }
  int64_t GetRange() const { return m_range; }
  float GetPrecision() const { return m_precision; }

 private:
  void SetDefaults() {
    if constexpr (std::is_same_v<T, int>) {
      m_minimum = 0;
      m_maximum = 0x7FFFFFFE;
      m_range = 0x7FFFFFFF;
    } else {
      m_minimum = 0.0f;
      m_maximum = 10000000.0f;
      m_precision = 100000.0f;
      m_range = static_cast<int64_t>((m_maximum - m_minimum) * m_precision + 1.0f);
    }
  }

  T m_minimum{};
  T m_maximum{};
  int64_t m_range = 1;
  float m_precision = 1.0f;  // float results only
};

// Appends one point per cell of size `cell` over [0, extentU) x [0, extentV),
// each at a random place inside its cell; returns how many. Point is built as
// Point{u, v}.
template <class Point>
size_t ScatterGridPoints(std::vector<Point>& points, float extentU, float extentV, float cell) {
  if (!(cell > 0)) return 0;
  points.reserve(points.size() + static_cast<size_t>(extentU / cell) * static_cast<size_t>(extentV / cell));
  cRandom<int> seeds;
  cRandom<float> offsetU(seeds.Next());
  cRandom<float> offsetV(seeds.Next());
  for (cRandom<float>* generator : {&offsetU, &offsetV}) {
    generator->SetPrecision(8.0f);
    generator->SetRange(0.0f, cell);
  }
  size_t added = 0;
  for (float a = 0; a < extentU; a += cell) {
    for (float b = 0; b < extentV; b += cell) {
      const float v = offsetV.Next();
      const float u = offsetU.Next();
      points.push_back(Point{std::fmin(extentU, a + u), std::fmin(extentV, b + v)});
      ++added;
    }
  }
  return added;
}

// Draws up to `attempts` points out of `source` at random and moves each to
// `result` unless a point already there lies closer than `minDistance`;
// returns how many were added. Point has members x and y.
template <class Point>
size_t PickSpacedPoints(std::vector<Point>& source, std::vector<Point>& result, int32_t attempts, float minDistance) {
  cRandom<int> generator;
  size_t added = 0;
  for (int32_t attempt = 0; attempt < attempts && !source.empty(); ++attempt) {
    generator.SetRange(0, static_cast<int>(source.size()) - 1);
    const size_t index = static_cast<size_t>(generator.Next());
    const Point point = source[index];
    source.erase(source.begin() + static_cast<std::ptrdiff_t>(index));
    bool spaced = true;
    for (const Point& other : result) {
      const float dx = point.x - other.x;
      const float dy = point.y - other.y;
      const float squared = dx * dx + dy * dy;
      const float distance = squared > 1e-30f ? std::sqrt(squared) : 0.0f;
      if (distance < minDistance) {
        spaced = false;
        break;
      }
    }
    if (spaced) {
      result.push_back(point);
      ++added;
    }
  }
  return added;
}

}  // namespace zqv
