#include "math/spline_path.h"

#include <cmath>
#include <cstddef>

namespace zqv {

namespace {

constexpr float kControlFactor = 0.333f;

float SquaredLength(const VECTOR3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

}  // namespace

int32_t cSplinePath::addPoint(const VECTOR3& point) {
  points.push_back(point);
  return static_cast<int32_t>(points.size()) - 1;
}

void cSplinePath::clearPoints() {
  points.clear();
  controlA.clear();
  controlB.clear();
}

int32_t cSplinePath::wrapIndex(int32_t i) const {
  const int32_t n = static_cast<int32_t>(points.size());
  if (looped != 0) {
    if (i < 0) i += n;
    if (i >= n) i -= n;
    return i;
  }
  if (i > n - 1) i = n - 1;
  if (i < 0) i = 0;
  return i;
}

void cSplinePath::computeControlPoints() {
  const int32_t n = static_cast<int32_t>(points.size());
  controlA.resize(points.size());
  controlB.resize(points.size());
  auto point = [&](int32_t i) { return points[static_cast<size_t>(wrapIndex(i))]; };
  for (int32_t i = 0; i < n; ++i) {
    const int32_t a = wrapIndex(i);
    const int32_t b = wrapIndex(a + 1);
    const VECTOR3 p = points[static_cast<size_t>(a)];
    const VECTOR3 q = points[static_cast<size_t>(b)];
    const float d = std::sqrt(SquaredLength(q.Sub(p)));
    const VECTOR3 ta = point(a + 1).Sub(point(a - 1)).Normalized();
    const VECTOR3 tb = point(b + 1).Sub(point(b - 1)).Normalized();
    controlA[static_cast<size_t>(i)] = p.Add(ta.Scale(d).Scale(kControlFactor));
    controlB[static_cast<size_t>(i)] = q.Sub(tb.Scale(d).Scale(kControlFactor));
  }
}

void cSplinePath::computeLengths() {
  const int32_t n = static_cast<int32_t>(points.size());
  if (n == 0) return;
  const int32_t segments = n + (looped != 0 ? 1 : 0);
  segmentLengths.resize(static_cast<size_t>(segments));
  segmentStarts.resize(static_cast<size_t>(segments));
  float total = 0.0f;
  for (int32_t i = 0; i < segments; ++i) {
    const int32_t s = looped != 0 ? wrapIndex(i) : (i > n - 1 ? n - 1 : i);
    float length = 0.0f;
    VECTOR3 previous = evaluate(0.0f, s);
    // t stays a float but each step adds 0.01 in double: 100 steps to 1.
    for (float t = static_cast<float>(0.0 + 0.01); t <= 1.0f; t = static_cast<float>(static_cast<double>(t) + 0.01)) {
      const VECTOR3 next = evaluate(t, s);
      const float squared = SquaredLength(next.Sub(previous));
      length += static_cast<double>(squared) > kLengthGuard ? std::sqrt(squared) : squared;
      previous = next;
    }
    segmentStarts[static_cast<size_t>(i)] = total;
    segmentLengths[static_cast<size_t>(i)] = length;
    total += length;
  }
  totalLength = total;
}

VECTOR3 cSplinePath::evaluate(float t, int32_t s) const {
  const int32_t q = wrapIndex(s + 1);
  if (s < 0 || static_cast<size_t>(s) >= points.size() || static_cast<size_t>(s) >= controlA.size() ||
      static_cast<size_t>(s) >= controlB.size() || q < 0) {
    return VECTOR3{0.0f, 0.0f, 0.0f};
  }
  if (t > 1.0f) t = 1.0f;
  const float u = 1.0f - t;
  const float wp = u * u * u;
  const float wa = 3.0f * u * u * t;
  const float wb = 3.0f * u * t * t;
  const float wq = t * t * t;
  const VECTOR3& p = points[static_cast<size_t>(s)];
  const VECTOR3& a = controlA[static_cast<size_t>(s)];
  const VECTOR3& b = controlB[static_cast<size_t>(s)];
  const VECTOR3& e = points[static_cast<size_t>(q)];
  return VECTOR3{wp * p.x + wa * a.x + wb * b.x + wq * e.x, wp * p.y + wa * a.y + wb * b.y + wq * e.y,
                 wp * p.z + wa * a.z + wb * b.z + wq * e.z};
}

VECTOR3 cSplinePath::pointAtDistance(float distance) {
  const int32_t count = static_cast<int32_t>(segmentStarts.size());
  if (points.empty() || count < 2 || segmentLengths.size() < segmentStarts.size()) return VECTOR3{0.0f, 0.0f, 0.0f};
  auto clamp = [count](int32_t k) { return k < 0 ? 0 : (k > count - 1 ? count - 1 : k); };
  int32_t k = count / 2;
  for (int32_t step = count / 2; step > 0; step /= 2) {
    k = clamp(k);
    k += distance < segmentStarts[static_cast<size_t>(k)] ? -step : step;
  }
  k = clamp(k);
  while (k > 0 && distance < segmentStarts[static_cast<size_t>(k)]) --k;
  for (int32_t i = k; i < count; ++i) {
    const float start = segmentStarts[static_cast<size_t>(i)];
    const float length = segmentLengths[static_cast<size_t>(i)];
    if (start <= distance && distance < start + length) {
      currentSegment = wrapIndex(i);
      return evaluate((distance - start) / length, currentSegment);
    }
  }
  if (distance >= totalLength) return evaluate(1.0f, static_cast<int32_t>(points.size()) - 1);
  if (distance < 0.0f) return evaluate(0.0f, 0);
  return VECTOR3{0.0f, 0.0f, 0.0f};
}

}  // namespace zqv
