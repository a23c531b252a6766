#include "minigame/render/convex_decomposition.h"

#include <algorithm>
#include <cmath>

#include "math/vector_ops.h"

namespace zqv::convex {

namespace {

// Unit length unless too short to divide by.
void normalise(float& dx, float& dy) {
  const float length = std::sqrt(dx * dx + dy * dy);
  if (length >= kEpsilon) {
    dx /= length;
    dy /= length;
  }
}

}  // namespace

DecompTriangle::DecompTriangle(float x1, float y1, float x2, float y2, float x3, float y3) {
  const bool ccw = vec::cross2(x2 - x1, y2 - y1, x3 - x1, y3 - y1) > 0.0f;
  x[0] = x1;
  y[0] = y1;
  x[1] = ccw ? x2 : x3;
  y[1] = ccw ? y2 : y3;
  x[2] = ccw ? x3 : x2;
  y[2] = ccw ? y3 : y2;
}

bool DecompTriangle::isInside(float px, float py) const {
  if (px < x[0] && px < x[1] && px < x[2]) return false;
  if (px > x[0] && px > x[1] && px > x[2]) return false;
  if (py < y[0] && py < y[1] && py < y[2]) return false;
  if (py > y[0] && py > y[1] && py > y[2]) return false;
  const float ax = x[1] - x[0], ay = y[1] - y[0];
  const float bx = x[2] - x[0], by = y[2] - y[0];
  const float wx = px - x[0], wy = py - y[0];
  const float d00 = ax * ax + ay * ay, d01 = ax * bx + ay * by, d11 = bx * bx + by * by;
  const float e0 = ax * wx + ay * wy, e1 = bx * wx + by * wy;
  const float inv = 1.0f / (d00 * d11 - d01 * d01);
  const float u = (d00 * e1 - e0 * d01) * inv;
  const float v = (e0 * d11 - e1 * d01) * inv;
  return u >= 0.0f && v >= 0.0f && u + v <= 1.0f;
}

DecompPolygon::DecompPolygon(const float* xs, const float* ys, int32_t count) { set(xs, ys, count); }

DecompPolygon::DecompPolygon(const std::vector<b2Vec2>& points) {
  for (const b2Vec2& p : points) {
    x.push_back(p.x);
    y.push_back(p.y);
  }
  nVertices = static_cast<int32_t>(points.size());
}

void DecompPolygon::set(const float* xs, const float* ys, int32_t count) {
  count = std::max(count, 0);
  x.assign(xs, xs + count);
  y.assign(ys, ys + count);
  nVertices = count;
  areaIsSet = false;
}

float DecompPolygon::getArea() {
  if (areaIsSet) return area;
  float sum = 0.0f;
  if (nVertices > 0) {
    const int32_t last = nVertices - 1;
    sum = x[last] * y[0] - y[last] * x[0];
    for (int32_t i = 0; i < last; ++i) sum += x[i] * y[i + 1] - y[i] * x[i + 1];
  }
  area = 0.5f * sum;
  areaIsSet = true;
  return area;
}

bool DecompPolygon::isConvex() const {
  bool first = true, sign = false;
  for (int32_t i = 0; i < nVertices; ++i) {
    const int32_t lower = i == 0 ? nVertices - 1 : i - 1;
    const int32_t upper = i == nVertices - 1 ? 0 : i + 1;
    const bool s = vec::cross2(x[i] - x[lower], y[i] - y[lower], x[upper] - x[i], y[upper] - y[i]) >= 0.0f;
    if (first) {
      sign = s;
      first = false;
    } else if (s != sign) {
      return false;
    }
  }
  return true;
}

bool DecompPolygon::isSimple() const {
  for (int32_t i = 0; i < nVertices; ++i) {
    const b2Vec2 a1(x[i], y[i]);
    const int32_t i2 = (i + 1) % nVertices;
    const b2Vec2 a2(x[i2], y[i2]);
    for (int32_t j = i + 1; j < nVertices; ++j) {
      const int32_t j2 = (j + 1) % nVertices;
      b2Vec2 hit;
      if (segmentIntersection(a1, a2, b2Vec2(x[j], y[j]), b2Vec2(x[j2], y[j2]), hit)) return false;
    }
  }
  return true;
}

void DecompPolygon::mergeParallelEdges(float tolerance) {
  if (nVertices <= 3) return;
  std::vector<bool> merge(static_cast<size_t>(nVertices), false);
  int32_t remaining = nVertices;
  for (int32_t i = 0; i < nVertices; ++i) {
    const int32_t lower = i == 0 ? nVertices - 1 : i - 1;
    const int32_t upper = i == nVertices - 1 ? 0 : i + 1;
    float dx0 = x[i] - x[lower], dy0 = y[i] - y[lower];
    float dx1 = x[upper] - x[i], dy1 = y[upper] - y[i];
    const float norm0 = std::sqrt(dx0 * dx0 + dy0 * dy0);
    const float norm1 = std::sqrt(dx1 * dx1 + dy1 * dy1);
    if (!(norm0 > 0.0f && norm1 > 0.0f)) {
      if (remaining > 3) {
        merge[i] = true;
        --remaining;
      }
      continue;
    }
    dx0 /= norm0;
    dy0 /= norm0;
    dx1 /= norm1;
    dy1 /= norm1;
    if (std::fabs(vec::cross2(dx0, dy0, dx1, dy1)) < tolerance && dx0 * dx1 + dy0 * dy1 > 0.0f && remaining > 3) {
      merge[i] = true;
      --remaining;
    }
  }
  if (remaining == nVertices) return;
  std::vector<float> nx, ny;
  for (int32_t i = 0; i < nVertices; ++i) {
    if (merge[i]) continue;
    nx.push_back(x[i]);
    ny.push_back(y[i]);
  }
  x = std::move(nx);
  y = std::move(ny);
  nVertices = remaining;
  areaIsSet = false;
}

std::unique_ptr<DecompPolygon> DecompPolygon::addTriangle(const DecompTriangle& t) const {
  int32_t firstP = -1, firstT = -1, secondP = -1, secondT = -1;
  for (int32_t i = 0; i < nVertices; ++i) {
    for (int32_t j = 0; j < 3; ++j) {
      if (x[i] != t.x[j] || y[i] != t.y[j]) continue;
      if (firstP == -1) {
        firstP = i;
        firstT = j;
      } else {
        secondP = i;
        secondT = j;
      }
    }
  }
  // The shared edge wraps from the last vertex to the first.
  if (firstP == 0 && secondP == nVertices - 1) {
    std::swap(firstP, secondP);
    std::swap(firstT, secondT);
  }
  if (secondP == -1) return nullptr;
  int32_t tip = 0;
  if (tip == firstT || tip == secondT) tip = 1;
  if (tip == firstT || tip == secondT) tip = 2;

  auto result = std::make_unique<DecompPolygon>();
  for (int32_t i = 0; i < nVertices; ++i) {
    result->x.push_back(x[i]);
    result->y.push_back(y[i]);
    if (i == firstP) {
      result->x.push_back(t.x[tip]);
      result->y.push_back(t.y[tip]);
    }
  }
  result->nVertices = nVertices + 1;
  return result;
}

void DecompPolygon::reverse() {
  std::reverse(x.begin(), x.end());
  std::reverse(y.begin(), y.end());
  areaIsSet = false;
}

std::vector<b2Vec2> DecompPolygon::getVertexVecs() const {
  std::vector<b2Vec2> out;
  out.reserve(static_cast<size_t>(nVertices));
  for (int32_t i = 0; i < nVertices; ++i) out.emplace_back(x[i], y[i]);
  return out;
}

bool segmentIntersection(const b2Vec2& p1, const b2Vec2& p2, const b2Vec2& p3, const b2Vec2& p4, b2Vec2& out) {
  if (p1 == p3 || p1 == p4 || p2 == p3 || p2 == p4) return false;
  if (std::max(p1.x, p2.x) < std::min(p3.x, p4.x) || std::max(p3.x, p4.x) < std::min(p1.x, p2.x) ||
      std::max(p1.y, p2.y) < std::min(p3.y, p4.y) || std::max(p3.y, p4.y) < std::min(p1.y, p2.y))
    return false;
  const float d = (p2.x - p1.x) * (p4.y - p3.y) - (p2.y - p1.y) * (p4.x - p3.x);
  if (std::fabs(d) < kEpsilon) return false;
  const float ua = ((p1.y - p3.y) * (p4.x - p3.x) - (p1.x - p3.x) * (p4.y - p3.y)) / d;
  const float ub = ((p1.y - p3.y) * (p2.x - p1.x) - (p1.x - p3.x) * (p2.y - p1.y)) / d;
  if (!(ua > 0.0f && ua < 1.0f && ub > 0.0f && ub < 1.0f)) return false;
  out = p1 + ua * (p2 - p1);
  return true;
}

bool isEar(int32_t i, const float* xs, const float* ys, int32_t count) {
  if (i < 0 || i >= count || count < 3) return false;
  const int32_t lower = i == 0 ? count - 1 : i - 1;
  const int32_t upper = i == count - 1 ? 0 : i + 1;
  // A reflex corner of a clockwise outline.
  if (vec::cross2(xs[i] - xs[lower], ys[i] - ys[lower], xs[upper] - xs[i], ys[upper] - ys[i]) > 0.0f) return false;
  const DecompTriangle ear(xs[i], ys[i], xs[upper], ys[upper], xs[lower], ys[lower]);
  for (int32_t j = 0; j < count; ++j) {
    if (j == i || j == lower || j == upper) continue;
    if (ear.isInside(xs[j], ys[j])) return false;
  }
  return true;
}

bool resolvePinchPoint(const DecompPolygon& polygon, DecompPolygon& a, DecompPolygon& b) {
  const int32_t n = polygon.nVertices;
  if (n <= 2) return false;
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t j = i + 2; j < n; ++j) {
      if (std::fabs(polygon.x[i] - polygon.x[j]) >= kPinchTolerance ||
          std::fabs(polygon.y[i] - polygon.y[j]) >= kPinchTolerance)
        continue;
      std::vector<float> ax, ay, bx, by;
      for (int32_t k = 0; k < j - i; ++k) {
        ax.push_back(polygon.x[(i + k) % n]);
        ay.push_back(polygon.y[(i + k) % n]);
      }
      for (int32_t k = 0; k < n - (j - i); ++k) {
        bx.push_back(polygon.x[(j + k) % n]);
        by.push_back(polygon.y[(j + k) % n]);
      }
      a.set(ax.data(), ay.data(), static_cast<int32_t>(ax.size()));
      b.set(bx.data(), by.data(), static_cast<int32_t>(bx.size()));
      return true;
    }
  }
  return false;
}

int32_t triangulatePolygon(const float* xs, const float* ys, int32_t count, std::vector<DecompTriangle>& out) {
  out.clear();
  if (count < 3) return 0;

  const DecompPolygon whole(xs, ys, count);
  DecompPolygon a, b;
  if (resolvePinchPoint(whole, a, b)) {
    std::vector<DecompTriangle> partA, partB;
    const int32_t countA = triangulatePolygon(a.x.data(), a.y.data(), a.nVertices, partA);
    const int32_t countB = triangulatePolygon(b.x.data(), b.y.data(), b.nVertices, partB);
    if (countA == -1 || countB == -1) return -1;
    out = std::move(partA);
    out.insert(out.end(), partB.begin(), partB.end());
    return countA + countB;
  }

  std::vector<float> x(xs, xs + count), y(ys, ys + count);
  int32_t remaining = count;
  while (remaining > 3) {
    int32_t earIndex = -1;
    float bestMinCross = -10.0f;
    for (int32_t i = 0; i < remaining; ++i) {
      if (!isEar(i, x.data(), y.data(), remaining)) continue;
      const int32_t lower = i == 0 ? remaining - 1 : i - 1;
      const int32_t upper = i == remaining - 1 ? 0 : i + 1;
      float d1x = x[upper] - x[i], d1y = y[upper] - y[i];
      float d2x = x[i] - x[lower], d2y = y[i] - y[lower];
      float d3x = x[lower] - x[upper], d3y = y[lower] - y[upper];
      normalise(d1x, d1y);
      normalise(d2x, d2y);
      normalise(d3x, d3y);
      const float minCross =
          std::min({std::fabs(vec::cross2(d1x, d1y, d2x, d2y)), std::fabs(vec::cross2(d2x, d2y, d3x, d3y)),
                    std::fabs(vec::cross2(d3x, d3y, d1x, d1y))});
      if (minCross > bestMinCross) {
        earIndex = i;
        bestMinCross = minCross;
      }
    }
    // No ear left: what was cut so far is the (partial) result.
    if (earIndex == -1) return out.empty() ? -1 : static_cast<int32_t>(out.size());
    const int32_t lower = earIndex == 0 ? remaining - 1 : earIndex - 1;
    const int32_t upper = earIndex == remaining - 1 ? 0 : earIndex + 1;
    out.emplace_back(x[earIndex], y[earIndex], x[upper], y[upper], x[lower], y[lower]);
    x.erase(x.begin() + earIndex);
    y.erase(y.begin() + earIndex);
    --remaining;
  }
  out.emplace_back(x[1], y[1], x[2], y[2], x[0], y[0]);
  return static_cast<int32_t>(out.size());
}

int32_t polygonizeTriangles(const std::vector<DecompTriangle>& triangles, std::vector<DecompPolygon>& polys,
                            int32_t maxPolys) {
  const auto count = static_cast<int32_t>(triangles.size());
  std::vector<bool> covered(triangles.size(), false);
  for (int32_t i = 0; i < count; ++i) {
    const DecompTriangle& t = triangles[i];
    const bool degenerate = (t.x[0] == t.x[1] && t.y[0] == t.y[1]) || (t.x[1] == t.x[2] && t.y[1] == t.y[2]) ||
                            (t.x[0] == t.x[2] && t.y[0] == t.y[2]);
    if (degenerate) covered[i] = true;
  }

  int32_t pieces = 0;
  for (;;) {
    const auto start = std::find(covered.begin(), covered.end(), false);
    if (start == covered.end()) break;
    const auto first = static_cast<int32_t>(start - covered.begin());
    DecompPolygon piece(triangles[first]);
    covered[first] = true;
    for (int32_t visit = 0; visit < 2 * count; ++visit) {
      const int32_t index = visit % count;
      if (covered[index]) continue;
      std::unique_ptr<DecompPolygon> grown = piece.addTriangle(triangles[index]);
      if (grown == nullptr || grown->nVertices > kMaxPolygonVertices || !grown->isConvex()) continue;
      piece = std::move(*grown);
      covered[index] = true;
    }
    if (pieces < maxPolys) {
      piece.mergeParallelEdges(kAngularTolerance);
      if (piece.nVertices >= 3) polys.push_back(piece);
    }
    if (piece.nVertices >= 3) ++pieces;
  }
  return pieces;
}

int32_t decomposeConvex(const DecompPolygon& polygon, std::vector<DecompPolygon>& results, int32_t maxPolys) {
  if (polygon.nVertices < 3) return 0;
  DecompPolygon clockwise = polygon;
  // The ear clipping expects clockwise order.
  if (clockwise.getArea() > 0.0f) clockwise.reverse();
  std::vector<DecompTriangle> triangles;
  const int32_t count = triangulatePolygon(clockwise.x.data(), clockwise.y.data(), clockwise.nVertices, triangles);
  if (count < 1) return -1;
  return polygonizeTriangles(triangles, results, maxPolys);
}

}  // namespace zqv::convex
