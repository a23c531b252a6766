// The search over the grid, its open heap and the smoothing of its route.
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "figures/pathfinder.h"
#include "math/vector_ops.h"

namespace zqv {

namespace {

constexpr float kUnreached = 1000000000.0f;
constexpr float kAvoidCost = 100000000.0f;

}  // namespace

bool cSoldierPathfinder::HasFreeNeighbour(int32_t x, int32_t y) const {
  const int32_t steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (const auto& step : steps) {
    const int32_t nx = x + step[0];
    const int32_t ny = y + step[1];
    if (walkGrid.inside(nx, ny) && walkGrid(nx, ny) != PATH_WALL) return true;
  }
  return false;
}

bool cSoldierPathfinder::Qualifies(int32_t x, int32_t y, int32_t region) const {
  if (!walkGrid.inside(x, y) || walkGrid(x, y) == PATH_WALL) return false;
  if (region != -1 && regionGrid(x, y) != region) return false;
  return HasFreeNeighbour(x, y);
}

void cSoldierPathfinder::FindNearestFreeCell(float* column, float* row, int32_t region) const {
  const float px = *column;
  const float py = *row;
  if (Qualifies(PathCellIndex(px), PathCellIndex(py), region)) return;
  auto take = [&](float x, float y) {
    if (!Qualifies(PathCellIndex(x), PathCellIndex(y), region)) return false;
    *column = static_cast<float>(PathCellIndex(x));
    *row = static_cast<float>(PathCellIndex(y));
    return true;
  };
  for (int32_t r = 1; r < 100; ++r) {
    const float fr = static_cast<float>(r);
    for (float y : {py - fr, py + fr}) {
      for (int32_t dx = -r; dx <= r; ++dx) {
        if (take(px + static_cast<float>(dx), y)) return;
      }
    }
    for (float x : {px - fr, px + fr}) {
      for (int32_t dy = -r; dy <= r; ++dy) {
        if (take(x, py + static_cast<float>(dy))) return;
      }
    }
  }
}

void cPathHeap::PlaceFrom(size_t hole, const PathNode& node) {
  while (hole > 0) {
    const size_t parent = (hole - 1) / 2;
    if (!(m_nodes[parent].cost > node.cost)) break;
    m_nodes[hole] = m_nodes[parent];
    hole = parent;
  }
  m_nodes[hole] = node;
}

void cPathHeap::Push(const PathNode& node) {
  m_nodes.push_back(node);
  PlaceFrom(m_nodes.size() - 1, node);
}

PathNode cPathHeap::Pop() {
  const PathNode result = m_nodes.front();
  const PathNode last = m_nodes.back();
  m_nodes.pop_back();
  const size_t size = m_nodes.size();
  if (size == 0) return result;
  size_t hole = 0;
  while (2 * hole + 2 < size) {
    const size_t first = 2 * hole + 1;
    const size_t child = m_nodes[first].cost < m_nodes[first + 1].cost ? first : first + 1;
    m_nodes[hole] = m_nodes[child];
    hole = child;
  }
  if (2 * hole + 1 < size) {
    m_nodes[hole] = m_nodes[2 * hole + 1];
    hole = 2 * hole + 1;
  }
  PlaceFrom(hole, last);
  return result;
}

bool cSoldierPathfinder::FindPath(const std::vector<VECTOR3>& avoid, const VECTOR3* current, const VECTOR3& target,
                                  int32_t minimum) {
  (void)target;  // the goal is `end`
  walkGrid = baseGrid;
  m_cost.resize(walkGrid.sizex, walkGrid.sizey, kUnreached);

  FindNearestFreeCell(&start.x, &start.y, -1);
  const int32_t sx = PathCellIndex(start.x);
  const int32_t sy = PathCellIndex(start.y);
  const int32_t region = regionGrid.inside(sx, sy) ? regionGrid(sx, sy) : -1;
  FindNearestFreeCell(&end.x, &end.y, region);
  const int32_t ex = PathCellIndex(end.x);
  const int32_t ey = PathCellIndex(end.y);

  MarkAvoided(avoid);
  start.parent = -1;
  m_open.Clear();
  m_open.Push(start);
  if (walkGrid.inside(sx, sy)) {
    m_cost(sx, sy) = 0.0f;
    if (walkGrid(sx, sy) == PATH_WALL) std::fputs("pathfinder start point in the wall!!n", stdout);
  }
  if (walkGrid.inside(ex, ey) && walkGrid(ex, ey) == PATH_WALL)
    std::fputs("pathfinder end point in the wall!!!n", stdout);

  parents.clear();
  found = true;
  SearchTo(ex, ey);
  TraceBack();
  if (static_cast<int64_t>(path.size()) > minimum) {
    SmoothPath(2);
    if (current != nullptr) route.addPoint(*current);
    // Start to goal; the start cell's point gives way to the current position.
    for (size_t i = path.size() - (current != nullptr ? 1 : 0); i > 0; --i) route.addPoint(path[i - 1]);
    route.computeControlPoints();
    route.computeLengths();
    return found;
  }
  found = false;
  return false;
}

void cSoldierPathfinder::MarkAvoided(const std::vector<VECTOR3>& avoid) {
  for (const VECTOR3& other : avoid) {
    int32_t cx = 0;
    int32_t cz = 0;
    WorldToCell(other.x, other.z, &cx, &cz);
    for (int32_t dx = -2; dx <= 2; ++dx) {
      for (int32_t dz = -2; dz <= 2; ++dz) {
        if (!walkGrid.inside(cx + dx, cz + dz) || walkGrid(cx + dx, cz + dz) >= PATH_AVOID) continue;
        walkGrid(cx + dx, cz + dz) = PATH_AVOID;
        m_cost(cx + dx, cz + dz) = kAvoidCost;
      }
    }
  }
}

void cSoldierPathfinder::SearchTo(int32_t ex, int32_t ey) {
  const size_t cells = static_cast<size_t>(walkGrid.sizex) * static_cast<size_t>(walkGrid.sizey);
  while (!m_open.Empty()) {
    const PathNode n = m_open.Pop();
    const int32_t nx = PathCellIndex(n.x);
    const int32_t ny = PathCellIndex(n.y);
    if (nx == ex && ny == ey) {
      parents.push_back(n);
      break;
    }
    if (parents.size() > cells) break;
    if (!walkGrid.inside(nx, ny)) continue;
    if (walkGrid(nx, ny) != PATH_WALL) walkGrid(nx, ny) = PATH_SEEN;
    for (int32_t dy = -1; dy <= 1; ++dy) {
      for (int32_t dx = -1; dx <= 1; ++dx) {
        if (dx != 0 || dy != 0) OpenNeighbour(n, nx, ny, dx, dy, ex, ey);
      }
    }
  }
}

void cSoldierPathfinder::OpenNeighbour(const PathNode& n, int32_t nx, int32_t ny, int32_t dx, int32_t dy, int32_t ex,
                                       int32_t ey) {
  const int32_t mx = nx + dx;
  const int32_t my = ny + dy;
  if (!walkGrid.inside(mx, my)) return;
  // No squeezing between two walls that touch at a corner.
  if (dx != 0 && dy != 0 && walkGrid.inside(nx + dx, ny) && walkGrid.inside(nx, ny + dy) &&
      walkGrid(nx + dx, ny) == PATH_WALL && walkGrid(nx, ny + dy) == PATH_WALL) {
    return;
  }
  const int32_t value = walkGrid(mx, my);
  if (value == PATH_WALL || value == PATH_SEEN) return;
  const int64_t ddx = static_cast<int64_t>(mx) - ex;
  const int64_t ddy = static_cast<int64_t>(my) - ey;
  const float h = static_cast<float>(ddx * ddx + ddy * ddy);
  const float c = (20.0f * static_cast<float>(value) + h) + m_cost(nx, ny);
  if (m_cost(mx, my) > c) {
    PathNode next;
    next.x = static_cast<float>(mx);
    next.y = static_cast<float>(my);
    next.id = mx * 1000 + my;
    next.parent = static_cast<int32_t>(parents.size());
    next.cost = c;
    m_open.Push(next);
    parents.push_back(n);
    walkGrid(mx, my) = PATH_SEEN;
    m_cost(mx, my) = c;
  }
}

void cSoldierPathfinder::TraceBack() {
  path.clear();
  route.clearPoints();
  if (parents.empty()) return;
  size_t index = parents.size() - 1;
  for (;;) {
    const PathNode& entry = parents[index];
    const int32_t x = PathCellIndex(entry.x);
    const int32_t y = PathCellIndex(entry.y);
    if (walkGrid.inside(x, y)) walkGrid(x, y) = PATH_ON_ROUTE;
    path.push_back(CellToWorld(entry.x, entry.y));
    if (entry.parent < 0 || static_cast<size_t>(entry.parent) >= index) break;
    index = static_cast<size_t>(entry.parent);
  }
}

void cSoldierPathfinder::SmoothPath(int32_t passes) {
  const size_t count = path.size();
  if (count < 3) return;
  for (int32_t b = 0; b < passes; ++b) {
    for (size_t k = 1; k <= 2; ++k) {
      m_smoothed = path;
      for (size_t i = static_cast<size_t>(b % 2) + k; i + k < count; ++i) {
        const VECTOR3 a = path[i - k];
        const VECTOR3 p = path[i];
        const VECTOR3 d = path[i + k].Sub(a).Normalized();
        const float j = vec::dot(p.Sub(a), d);
        m_smoothed[i] = p.Add(a.Add(d.Scale(j)).Sub(p).Scale(0.3f));
      }
      path.swap(m_smoothed);
    }
  }
}

}  // namespace zqv
