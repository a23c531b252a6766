#include "platform/ear_clipping.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zqv {

namespace {

// A corner of the ring being cut: its place, the index it reports and its
// neighbours in the ring (indices into the node array).
struct Node {
  double x = 0;
  double y = 0;
  uint32_t index = 0;
  int32_t prev = -1;
  int32_t next = -1;
  bool removed = false;
};

// Twice the signed area of (a, b, c); positive when they turn left.
double Turn(const Node& a, const Node& b, const Node& c) {
  return (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
}

bool SamePlace(const Node& a, const Node& b) { return a.x == b.x && a.y == b.y; }

// Inside the left-turning triangle (a, b, c), edges included.
bool InTriangle(const Node& a, const Node& b, const Node& c, const Node& p) {
  return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) >= 0 &&
         (c.x - b.x) * (p.y - b.y) - (c.y - b.y) * (p.x - b.x) >= 0 &&
         (a.x - c.x) * (p.y - c.y) - (a.y - c.y) * (p.x - c.x) >= 0;
}

// Twice the signed area of a ring (positive counter-clockwise, y up).
double RingArea(const EarRing& ring) {
  double sum = 0;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    sum += (ring[j][0] - ring[i][0]) * (ring[j][1] + ring[i][1]);
  }
  return sum;
}

class EarClipper {
 public:
  std::vector<uint32_t> Run(const std::vector<EarRing>& rings);

 private:
  // The ring as a closed list turning the requested way; -1 when fewer
  // than three distinct finite points remain.
  int32_t AddRing(const EarRing& ring, uint32_t firstIndex, bool counterClockwise);
  void Unlink(int32_t node);
  int32_t CopyNode(int32_t node);
  void JoinHole(int32_t outer, int32_t hole);
  int32_t FindBridge(int32_t outer, int32_t hole) const;
  void BuildGrid(int32_t start);
  bool IsEar(int32_t node) const;
  void Emit(int32_t a, int32_t b, int32_t c);
  // Emits the corner's triangle, takes it out of the ring; its successor.
  int32_t ClipCorner(int32_t node);
  void Cut(int32_t start, int32_t count);

  std::vector<Node> m_nodes;
  std::vector<uint32_t> m_triangles;
  // The grid of every corner of the joined ring.
  double m_minX = 0, m_minY = 0, m_cellW = 1, m_cellH = 1;
  int32_t m_columns = 1, m_rows = 1;
  std::vector<std::vector<int32_t>> m_cells;
};

int32_t EarClipper::AddRing(const EarRing& ring, uint32_t firstIndex, bool counterClockwise) {
  if (ring.size() < 3) return -1;
  const bool reverse = (RingArea(ring) > 0) != counterClockwise;
  int32_t first = -1;
  int32_t last = -1;
  int32_t count = 0;
  for (size_t k = 0; k < ring.size(); ++k) {
    const size_t i = reverse ? ring.size() - 1 - k : k;
    const EarPoint& point = ring[i];
    if (!std::isfinite(point[0]) || !std::isfinite(point[1])) continue;
    Node node;
    node.x = point[0];
    node.y = point[1];
    node.index = firstIndex + static_cast<uint32_t>(i);
    if (last >= 0 && SamePlace(m_nodes[static_cast<size_t>(last)], node)) continue;
    const auto id = static_cast<int32_t>(m_nodes.size());
    node.prev = last;
    m_nodes.push_back(node);
    if (last >= 0) m_nodes[static_cast<size_t>(last)].next = id;
    if (first < 0) first = id;
    last = id;
    ++count;
  }
  if (count > 1 && SamePlace(m_nodes[static_cast<size_t>(first)], m_nodes[static_cast<size_t>(last)])) {
    const int32_t before = m_nodes[static_cast<size_t>(last)].prev;
    m_nodes.pop_back();
    last = before;
    --count;
  }
  if (count < 3) {
    m_nodes.resize(static_cast<size_t>(first < 0 ? m_nodes.size() : first));
    return -1;
  }
  m_nodes[static_cast<size_t>(first)].prev = last;
  m_nodes[static_cast<size_t>(last)].next = first;
  return first;
}

void EarClipper::Unlink(int32_t node) {
  Node& n = m_nodes[static_cast<size_t>(node)];
  m_nodes[static_cast<size_t>(n.prev)].next = n.next;
  m_nodes[static_cast<size_t>(n.next)].prev = n.prev;
  n.removed = true;
}

int32_t EarClipper::CopyNode(int32_t node) {
  Node copy = m_nodes[static_cast<size_t>(node)];
  m_nodes.push_back(copy);
  return static_cast<int32_t>(m_nodes.size() - 1);
}

// The outer corner the hole's leftmost corner joins: where a ray to the left
// meets the ring first, or a reflex corner in the way; the nearest corner
// when the ray meets nothing (a hole outside the boundary).
int32_t EarClipper::FindBridge(int32_t outer, int32_t hole) const {
  const Node& m = m_nodes[static_cast<size_t>(hole)];
  double bestX = -std::numeric_limits<double>::infinity();
  int32_t candidate = -1;
  int32_t node = outer;
  do {
    const Node& p = m_nodes[static_cast<size_t>(node)];
    const Node& q = m_nodes[static_cast<size_t>(p.next)];
    if (p.y != q.y && ((p.y <= m.y && m.y <= q.y) || (q.y <= m.y && m.y <= p.y))) {
      const double x = p.x + (m.y - p.y) * (q.x - p.x) / (q.y - p.y);
      if (x <= m.x && x > bestX) {
        bestX = x;
        if (x == p.x && m.y == p.y) {
          candidate = node;
        } else if (x == q.x && m.y == q.y) {
          candidate = p.next;
        } else {
          candidate = p.x < q.x ? node : p.next;
        }
      }
    }
    node = p.next;
  } while (node != outer);

  if (candidate < 0) {
    double nearest = std::numeric_limits<double>::infinity();
    node = outer;
    do {
      const Node& p = m_nodes[static_cast<size_t>(node)];
      const double d = (p.x - m.x) * (p.x - m.x) + (p.y - m.y) * (p.y - m.y);
      if (d < nearest) {
        nearest = d;
        candidate = node;
      }
      node = p.next;
    } while (node != outer);
    return candidate;
  }

  // A reflex corner inside the triangle (hole corner, ray hit, candidate)
  // would hide the candidate: take the one closest in angle to the ray.
  const Node& c = m_nodes[static_cast<size_t>(candidate)];
  if (c.y == m.y && c.x == bestX) return candidate;
  Node hit;
  hit.x = bestX;
  hit.y = m.y;
  // The triangle turning left, whichever side the candidate lies on.
  const bool left = Turn(m, hit, c) > 0;
  const Node& ta = m;
  const Node& tb = left ? hit : c;
  const Node& tc = left ? c : hit;
  int32_t best = candidate;
  double bestTan = std::numeric_limits<double>::infinity();
  double bestDistance = std::numeric_limits<double>::infinity();
  node = outer;
  do {
    const Node& p = m_nodes[static_cast<size_t>(node)];
    if (node != candidate && p.x <= m.x && InTriangle(ta, tb, tc, p) &&
        Turn(m_nodes[static_cast<size_t>(p.prev)], p, m_nodes[static_cast<size_t>(p.next)]) < 0) {
      const double dx = m.x - p.x;
      const double tan = dx > 0 ? std::fabs(m.y - p.y) / dx : std::numeric_limits<double>::infinity();
      const double distance = dx * dx + (m.y - p.y) * (m.y - p.y);
      if (tan < bestTan || (tan == bestTan && distance < bestDistance)) {
        best = node;
        bestTan = tan;
        bestDistance = distance;
      }
    }
    node = p.next;
  } while (node != outer);
  return best;
}

void EarClipper::JoinHole(int32_t outer, int32_t hole) {
  const int32_t p = FindBridge(outer, hole);
  const int32_t m = hole;
  const int32_t p2 = CopyNode(p);
  const int32_t m2 = CopyNode(m);
  const int32_t pNext = m_nodes[static_cast<size_t>(p)].next;
  const int32_t mPrev = m_nodes[static_cast<size_t>(m)].prev;
  // p -> m ... hole ... -> m2 -> p2 -> old successor of p.
  m_nodes[static_cast<size_t>(p)].next = m;
  m_nodes[static_cast<size_t>(m)].prev = p;
  m_nodes[static_cast<size_t>(mPrev)].next = m2;
  m_nodes[static_cast<size_t>(m2)].prev = mPrev;
  m_nodes[static_cast<size_t>(m2)].next = p2;
  m_nodes[static_cast<size_t>(p2)].prev = m2;
  m_nodes[static_cast<size_t>(p2)].next = pNext;
  m_nodes[static_cast<size_t>(pNext)].prev = p2;
}

void EarClipper::BuildGrid(int32_t start) {
  double maxX = m_nodes[static_cast<size_t>(start)].x;
  double maxY = m_nodes[static_cast<size_t>(start)].y;
  m_minX = maxX;
  m_minY = maxY;
  int32_t count = 0;
  int32_t node = start;
  do {
    const Node& n = m_nodes[static_cast<size_t>(node)];
    m_minX = std::min(m_minX, n.x);
    m_minY = std::min(m_minY, n.y);
    maxX = std::max(maxX, n.x);
    maxY = std::max(maxY, n.y);
    ++count;
    node = n.next;
  } while (node != start);
  const auto side = static_cast<int32_t>(std::clamp(std::sqrt(static_cast<double>(count)), 1.0, 1024.0));
  m_columns = m_rows = side;
  const double width = maxX - m_minX;
  const double height = maxY - m_minY;
  m_cellW = width > 0 && std::isfinite(width) ? width / side : 1.0;
  m_cellH = height > 0 && std::isfinite(height) ? height / side : 1.0;
  m_cells.assign(static_cast<size_t>(m_columns * m_rows), {});
  node = start;
  do {
    const Node& n = m_nodes[static_cast<size_t>(node)];
    const auto cx = static_cast<int32_t>(std::clamp((n.x - m_minX) / m_cellW, 0.0, side - 1.0));
    const auto cy = static_cast<int32_t>(std::clamp((n.y - m_minY) / m_cellH, 0.0, side - 1.0));
    m_cells[static_cast<size_t>(cy * m_columns + cx)].push_back(node);
    node = n.next;
  } while (node != start);
}

bool EarClipper::IsEar(int32_t node) const {
  const Node& b = m_nodes[static_cast<size_t>(node)];
  const Node& a = m_nodes[static_cast<size_t>(b.prev)];
  const Node& c = m_nodes[static_cast<size_t>(b.next)];
  if (!(Turn(a, b, c) > 0)) return false;
  const double x0 = std::min({a.x, b.x, c.x}), x1 = std::max({a.x, b.x, c.x});
  const double y0 = std::min({a.y, b.y, c.y}), y1 = std::max({a.y, b.y, c.y});
  const auto column = [&](double x) {
    return static_cast<int32_t>(std::clamp((x - m_minX) / m_cellW, 0.0, m_columns - 1.0));
  };
  const auto row = [&](double y) {
    return static_cast<int32_t>(std::clamp((y - m_minY) / m_cellH, 0.0, m_rows - 1.0));
  };
  for (int32_t cy = row(y0); cy <= row(y1); ++cy) {
    for (int32_t cx = column(x0); cx <= column(x1); ++cx) {
      for (int32_t other : m_cells[static_cast<size_t>(cy * m_columns + cx)]) {
        const Node& p = m_nodes[static_cast<size_t>(other)];
        if (p.removed || other == node || other == b.prev || other == b.next) continue;
        if (p.x < x0 || p.x > x1 || p.y < y0 || p.y > y1) continue;
        // Bridge copies share a place with a corner of the ear.
        if (SamePlace(p, a) || SamePlace(p, b) || SamePlace(p, c)) continue;
        if (InTriangle(a, b, c, p)) return false;
      }
    }
  }
  return true;
}

void EarClipper::Emit(int32_t a, int32_t b, int32_t c) {
  const Node& na = m_nodes[static_cast<size_t>(a)];
  const Node& nb = m_nodes[static_cast<size_t>(b)];
  const Node& nc = m_nodes[static_cast<size_t>(c)];
  if (!(Turn(na, nb, nc) > 0)) return;
  m_triangles.push_back(na.index);
  m_triangles.push_back(nb.index);
  m_triangles.push_back(nc.index);
}

int32_t EarClipper::ClipCorner(int32_t node) {
  const int32_t next = m_nodes[static_cast<size_t>(node)].next;
  Emit(m_nodes[static_cast<size_t>(node)].prev, node, next);
  Unlink(node);
  return next;
}

void EarClipper::Cut(int32_t start, int32_t count) {
  // After this many rounds without a proper ear the rest is cut as it
  // comes, which keeps garbage input linear.
  constexpr int32_t kFailedRoundsBeforeForcing = 16;
  int32_t failedRounds = 0;
  int32_t current = start;
  int32_t stop = start;
  while (count > 3) {
    const bool forcing = failedRounds >= kFailedRoundsBeforeForcing;
    if (forcing || IsEar(current)) {
      current = stop = ClipCorner(current);
      --count;
      continue;
    }
    current = m_nodes[static_cast<size_t>(current)].next;
    if (current != stop) continue;

    // A whole round without an ear: drop the corners of no area first.
    int32_t dropped = 0;
    int32_t node = current;
    for (int32_t seen = 0, total = count; seen < total && count > 3; ++seen) {
      const Node& n = m_nodes[static_cast<size_t>(node)];
      const int32_t next = n.next;
      if (Turn(m_nodes[static_cast<size_t>(n.prev)], n, m_nodes[static_cast<size_t>(next)]) == 0) {
        Unlink(node);
        --count;
        ++dropped;
      }
      node = next;
    }
    current = stop = node;
    if (dropped > 0) continue;
    ++failedRounds;
    // Then a corner that at least turns the right way, ear or not.
    node = current;
    for (int32_t seen = 0; seen < count; ++seen) {
      const Node& n = m_nodes[static_cast<size_t>(node)];
      if (Turn(m_nodes[static_cast<size_t>(n.prev)], n, m_nodes[static_cast<size_t>(n.next)]) > 0) break;
      node = n.next;
    }
    current = stop = ClipCorner(node);
    --count;
  }
  if (count == 3) {
    const int32_t prev = m_nodes[static_cast<size_t>(current)].prev;
    Emit(prev, current, m_nodes[static_cast<size_t>(current)].next);
  }
}

std::vector<uint32_t> EarClipper::Run(const std::vector<EarRing>& rings) {
  if (rings.empty()) return {};
  size_t total = 0;
  for (const EarRing& ring : rings) total += ring.size();
  // Indices are 32-bit, and every corner may gain a bridge copy.
  if (total >= std::numeric_limits<int32_t>::max() / 4) return {};
  m_nodes.reserve(total + 2 * rings.size());

  const int32_t outer = AddRing(rings[0], 0, true);
  if (outer < 0) return {};
  uint32_t offset = static_cast<uint32_t>(rings[0].size());
  std::vector<std::pair<int32_t, double>> holes;  // leftmost corner, its x
  for (size_t r = 1; r < rings.size(); ++r) {
    const int32_t first = AddRing(rings[r], offset, false);
    offset += static_cast<uint32_t>(rings[r].size());
    if (first < 0) continue;
    int32_t leftmost = first;
    int32_t node = first;
    do {
      const Node& n = m_nodes[static_cast<size_t>(node)];
      const Node& l = m_nodes[static_cast<size_t>(leftmost)];
      if (n.x < l.x || (n.x == l.x && n.y < l.y)) leftmost = node;
      node = n.next;
    } while (node != first);
    holes.emplace_back(leftmost, m_nodes[static_cast<size_t>(leftmost)].x);
  }
  std::stable_sort(holes.begin(), holes.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  for (const auto& [hole, x] : holes) JoinHole(outer, hole);

  int32_t count = 0;
  int32_t node = outer;
  do {
    ++count;
    node = m_nodes[static_cast<size_t>(node)].next;
  } while (node != outer);
  BuildGrid(outer);
  Cut(outer, count);
  return std::move(m_triangles);
}

}  // namespace

std::vector<uint32_t> EarClipTriangulate(const std::vector<EarRing>& rings) { return EarClipper().Run(rings); }

}  // namespace zqv
