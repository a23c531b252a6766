#include "editor/poly_shape.h"

#include <algorithm>
#include <cmath>
#include <polyclipping/clipper.hpp>

#include "editor/editor_numbers.h"
#include "platform/ear_clipping.h"

namespace zqv {

namespace {

// Moves shorter than this have no direction.
constexpr float kMinSegment = 0.0001f;

// The contour union works on this integer grid; coordinates beyond it (from
// a scale gone wild) are held at its edge, never cast out of range.
ClipperLib::cInt ToClipper(float value, double shift) {
  const double v = std::isfinite(value) ? std::trunc(static_cast<double>(value)) + shift : 0.0;
  return static_cast<ClipperLib::cInt>(std::clamp(v, -kMaxCurveCoordinate, kMaxCurveCoordinate));
}

ClipperLib::Paths ToPaths(const qvector<sPolyContour>& contours, double shift) {
  ClipperLib::Paths paths;
  paths.reserve(contours.size());
  for (const sPolyContour& contour : contours) {
    ClipperLib::Path path;
    path.reserve(contour.points.size());
    for (const VECTOR3& point : contour.points) path.emplace_back(ToClipper(point.x, shift), ToClipper(point.y, 0.0));
    paths.push_back(std::move(path));
  }
  return paths;
}

float Dot2(const VECTOR3& a, const VECTOR3& b) { return a.x * b.x + a.y * b.y; }

}  // namespace

void cPolyShape::flattenPath(int32_t segments) {
  contours.clear();
  VECTOR3 current{0, 0, 0};
  bool newContour = true;
  int32_t start = 0;
  const auto count = static_cast<int32_t>(std::min<size_t>(tokens.size(), INT32_MAX - 8));
  for (int32_t i = 0; i < count; ++i) {
    if (newContour) {
      contours.push_back(sPolyContour{});
      newContour = false;
      start = i;
    }
    qvector<VECTOR3>& points = contours.back().points;
    // The commands are tested one after the other on the token the index
    // has moved to, as the path grammar was always read.
    if (tokens[i] == "M" || tokens[i] == "m") {
      VECTOR3 point{ReadCoordinate(tokens[i + 1]), ReadCoordinate(tokens[i + 2]), 0};
      if (tokens[i] == "m") point = point.Add(current);
      points.push_back(point);
      current = point;
      i += 2;
    }
    if (tokens[i] == "L" || tokens[i] == "l") {
      VECTOR3 point{ReadCoordinate(tokens[i + 1]), ReadCoordinate(tokens[i + 2]), 0};
      if (tokens[i] == "l") point = point.Add(current);
      points.push_back(point);
      current = point;
      i += 2;
    }
    if (tokens[i] == "C" || tokens[i] == "c") {
      const bool relative = tokens[i] == "c";
      segment[0] = current;
      for (int32_t k = 1; k <= 3; ++k) {
        VECTOR3 point{ReadCoordinate(tokens[i + 2 * k - 1]), ReadCoordinate(tokens[i + 2 * k]), 0};
        segment[k] = relative ? point.Add(current) : point;
      }
      for (int32_t k = 0; k < segments; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(segments);
        const float u = 1.0f - t;
        const float b0 = u * u * u, b1 = 3 * t * u * u, b2 = 3 * t * t * u, b3 = t * t * t;
        points.push_back(
            segment[0].Scale(b0).Add(segment[1].Scale(b1)).Add(segment[2].Scale(b2)).Add(segment[3].Scale(b3)));
      }
      current = segment[3];
      i += 6;
    }
    if (tokens[i] == "Z" || tokens[i] == "z") {
      const VECTOR3 point{ReadCoordinate(tokens[start + 1]), ReadCoordinate(tokens[start + 2]), 0};
      points.push_back(point);
      current = point;
      newContour = true;
    }
  }
}

int32_t cPolyShape::recentre() {
  if (contours.empty()) return 0;
  VECTOR3 low{1e16f, 1e16f, 1e16f};
  VECTOR3 high{-1e16f, -1e16f, -1e16f};
  for (const sPolyContour& contour : contours) {
    for (const VECTOR3& p : contour.points) {
      low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
      high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
  }
  const VECTOR3 centre{(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
  for (sPolyContour& contour : contours) {
    for (VECTOR3& p : contour.points) p = p.Sub(centre);
  }
  return static_cast<int32_t>(contours.size());
}

void cPolyShape::unite(qvector<sPolyContour>& output, const qvector<sPolyContour>& subject,
                       const qvector<sPolyContour>& clip) {
  ClipperLib::Paths solution;
  try {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(ToPaths(subject, 0.0), ClipperLib::ptSubject, true);
    clipper.AddPaths(ToPaths(clip, 10.0), ClipperLib::ptClip, true);
    clipper.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  } catch (const ClipperLib::clipperException&) {
    // Input the clipper refuses gives no contours.
    solution.clear();
  }
  output.clear();
  for (const ClipperLib::Path& path : solution) {
    sPolyContour contour;
    contour.points.reserve(path.size());
    for (const ClipperLib::IntPoint& point : path) {
      contour.points.push_back(
          {static_cast<float>(static_cast<double>(point.X)), static_cast<float>(static_cast<double>(point.Y)), 0});
    }
    output.push_back(std::move(contour));
  }
}

void cPolyShape::triangulate(qvector<VECTOR3>& vertices, std::vector<uint32_t>& indices) {
  vertices.clear();
  indices.clear();
  size_t next = 0;
  while (next < contours.size()) {
    double groupMin = 1e16;
    double groupMax = -1e16;
    std::vector<EarRing> rings;
    for (bool first = true; next < contours.size(); first = false) {
      sPolyContour& contour = contours.at(next);
      double low = 1e16;
      double high = -1e16;
      for (const VECTOR3& p : contour.points) {
        low = std::min(low, static_cast<double>(p.x));
        high = std::max(high, static_cast<double>(p.x));
      }
      contour.kind = 0;
      const bool inside = low >= groupMin && low <= groupMax && high >= groupMin && high <= groupMax;
      if (inside) contour.kind = 1;
      const bool encloses = groupMin >= low && groupMin <= high && groupMax >= low && groupMax <= high;
      if (encloses) contour.kind = 2;
      if (first) {
        groupMin = low;
        groupMax = high;
      }
      if (!first && !inside && !encloses) break;
      EarRing ring;
      ring.reserve(contour.points.size());
      for (const VECTOR3& p : contour.points) ring.push_back({static_cast<double>(p.x), static_cast<double>(p.y)});
      rings.push_back(std::move(ring));
      ++next;
    }
    const auto base = static_cast<uint32_t>(vertices.size());
    for (uint32_t index : EarClipTriangulate(rings)) indices.push_back(index + base);
    for (const EarRing& ring : rings) {
      for (const EarPoint& p : ring) vertices.push_back({static_cast<float>(p[0]), static_cast<float>(p[1]), 0});
    }
  }
}

bool cPolyShape::isClockwise(const sPolyContour& contour) {
  const size_t n = contour.points.size();
  if (n == 0) return false;
  float sum = 0;
  for (size_t i = 0; i < n; ++i) {
    const VECTOR3& a = contour.points.at(i);
    const VECTOR3& b = contour.points.at((i + 1) % n);
    sum += (b.y + a.y) * (b.x - a.x);
  }
  return sum > 0;
}

void cPolyShape::strokeContour(int32_t contour, qvector<VECTOR3>& output, float width) {
  output.clear();
  stroke(contour, output, width, false);
}

int32_t cPolyShape::strokeContourOpposite(int32_t contour, qvector<VECTOR3>& output, float width, bool clear) {
  if (clear) output.clear();
  stroke(contour, output, width, true);
  return 0;
}

void cPolyShape::stroke(int32_t contourIndex, qvector<VECTOR3>& output, float width, bool opposite) {
  const sPolyContour& contour = contours[contourIndex];
  const qvector<VECTOR3>& P = contour.points;
  const auto n = static_cast<int32_t>(std::min<size_t>(P.size(), INT32_MAX / 4));
  if (n == 0) return;
  // Right normal (ty, -tx) or left normal (-ty, tx) of a unit direction.
  const bool right = isClockwise(contour) == opposite;
  const auto normal = [right](const VECTOR3& t) { return right ? VECTOR3{t.y, -t.x, 0} : VECTOR3{-t.y, t.x, 0}; };
  const auto at = [&](int32_t i) -> const VECTOR3& { return P.at(static_cast<size_t>(i)); };

  // Trims where the contour turns back into the ribbon.
  std::vector<VECTOR3> startTrim(static_cast<size_t>(n) + 3, VECTOR3{0, 0, 0});
  std::vector<VECTOR3> endTrim(static_cast<size_t>(n) + 3, VECTOR3{0, 0, 0});
  VECTOR3 p{0, 0, 0};
  VECTOR3 q{0, 0, 0};
  VECTOR3 lastA{0, 0, 0};
  VECTOR3 lastB{0, 0, 0};
  for (int32_t W = -3; W <= n + 2; ++W) {
    const int32_t i0 = static_cast<int32_t>((static_cast<int64_t>(W) + 3 * static_cast<int64_t>(n)) % n);
    const int32_t i1 = (i0 + 1) % n;
    const VECTOR3 d{at(i1).x - at(i0).x, at(i1).y - at(i0).y, 0};
    const float L = d.Length();
    VECTOR3 A{0, 0, 0};
    VECTOR3 B{0, 0, 0};
    if (L > kMinSegment) {
      const VECTOR3 t = d.Scale(1.0f / L);
      const float pt = Dot2(p, t);
      if (W != -3 && pt < 0 && Dot2(q, t) > 0) {
        const float k = std::tan(std::acos(std::clamp(-pt, -1.0f, 1.0f)));
        if (k != 0) {
          const float s = std::fabs(width / k);
          A = t.Scale(s);
          B = p.Scale(-s);
        }
      }
      p = t;
      q = normal(t);
    } else {
      A = lastA;
      B = lastB;
    }
    if (W >= 0) {
      startTrim[static_cast<size_t>(W)] = lastA = A;
      endTrim[static_cast<size_t>(W)] = lastB = B;
    }
  }

  bool havePrevious = false;
  VECTOR3 previousNormal{0, 0, 0};
  for (int32_t k = 0; k <= n + 1; ++k) {
    const int32_t i0 = k % n;
    const int32_t i1 = (k + 1) % n;
    const VECTOR3 c = at(i0);
    const VECTOR3 e = at(i1);
    const VECTOR3 d{e.x - c.x, e.y - c.y, 0};
    const float L = d.Length();
    if (!(L > kMinSegment)) continue;
    const VECTOR3 t = d.Scale(1.0f / L);
    const VECTOR3 m = normal(t);
    const VECTOR3 c2 = c.Add(m.Scale(width)).Add(startTrim[static_cast<size_t>(i0)]);
    const VECTOR3 e2 = e.Add(m.Scale(width)).Add(endTrim[static_cast<size_t>(i1)]);
    for (const VECTOR3& v : {c, c2, e2, c, e2, e}) output.push_back(v);
    if (havePrevious && Dot2(previousNormal, t) < 0) {
      const float angle = std::acos(std::clamp(Dot2(previousNormal, m), -1.0f, 1.0f));
      const auto degrees = static_cast<float>(angle * 180.0f / 3.1415927f);
      const int32_t steps = 1 - static_cast<int32_t>(std::trunc(degrees / -15.0f));
      VECTOR3 previous = c2;
      for (int32_t i = 0; i <= steps; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(steps);
        const VECTOR3 v = m.Add(previousNormal.Sub(m).Scale(f)).Normalized();
        const VECTOR3 g = c.Add(v.Scale(width));
        for (const VECTOR3& corner : {c, g, previous}) output.push_back(corner);
        previous = g;
      }
    }
    previousNormal = m;
    havePrevious = true;
  }
}

}  // namespace zqv
