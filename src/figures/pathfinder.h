// The figures' grid path finder: a grid of 50 columns by 100 rows over the
// playfield's box, walls sampled from the table's meshes, graded step costs
// around them, only the largest walkable region kept, and a best-first
// search with fixed tie rules whose route is smoothed into a spline. The
// finished grid is cached per table in "_astar2.ast".
//
// Used only under the figures manager's lock; it has no lock of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "figures/qarray2d.h"
#include "math/spline_path.h"
#include "math/vector.h"

namespace zqv {

class XPhysis;
class cMesh;
class cObjectEntry;

struct PathNode {
  float x = 0.0f;       // column (a whole number)
  float y = 0.0f;       // row
  int32_t id = 0;       // x x 1000 + y
  int32_t parent = -1;  // entry in parents; -1 none
  float cost = 0.0f;
};

// Values of the walk grid.
enum : int32_t {
  PATH_FREE = 0,
  PATH_AVOID = 8,  // the highest penalty, and the mark around other figures
  PATH_WALL = 9,
  PATH_SEEN = 10,      // working copy only
  PATH_ON_ROUTE = 22,  // working copy only
};

// A cell index from a float that may be out of any integer's reach (a box
// of no size divides by 0): such values land far outside the grid.
inline int32_t PathCellIndex(float value) {
  if (!(value >= -1.0e9f && value <= 1.0e9f)) return INT32_MIN / 2;
  return static_cast<int32_t>(value);
}

// The search's open list: a binary min-heap on cost in an array whose tie
// rules decide which of equally cheap nodes comes first. Push moves a node
// up while its parent costs more; Pop takes the root, moves the hole down
// by the cheaper child (the second on a tie) and puts the last node in by
// the push rule.
class cPathHeap {
 public:
  void Push(const PathNode& node);
  PathNode Pop();
  bool Empty() const { return m_nodes.empty(); }
  void Clear() { m_nodes.clear(); }

 private:
  void PlaceFrom(size_t hole, const PathNode& node);

  std::vector<PathNode> m_nodes;
};

class cSoldierPathfinder {
 public:
  // A cache file larger than this on a side is refused.
  static constexpr int32_t kMaxCacheSide = 1000;

  cSoldierPathfinder(int32_t columns, int32_t rows);

  // --- grid geometry ---
  void UpdateCellSize();
  // floor((x - boxMin.x) / cellSize.x), floor((z - boxMin.z) / cellSize.z);
  // a value no integer can hold (a box of no size) lands far outside.
  void WorldToCell(float x, float z, int32_t* column, int32_t* row) const;
  // The cell's low corner on the walking plane.
  VECTOR3 CellToWorld(float column, float row) const;
  // The centre of the object's mesh of that name and its cell; (0, 0, 0)
  // and the cell untouched when there is none.
  VECTOR3 MeshCell(cObjectEntry* object, const std::string& meshName, int32_t* column, int32_t* row) const;
  // A random cell inside the percent rectangle less the margin, rows
  // counted from the bottom; two draws, the column's first.
  void RandomCell(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t margin, int32_t* column, int32_t* row) const;

  // --- building the grid ---
  // Every cell 9 where the world's spheres of s x s x 10 samples hit meshes
  // at one height level often enough, else 0.
  void SampleWalls(int32_t samples);
  void BlockAroundMeshes(cObjectEntry* object);
  void BlockMeshBox(cMesh* mesh);
  void BlockRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  void SpreadCosts(int32_t passes);
  void ScatterBumps(int32_t count, int32_t radius);
  // Labels the four-connected regions and walls off all but the largest
  // (the first labelled of equals).
  void LabelRegions();
  bool FloodFillRegion(int32_t x, int32_t y, int32_t label);

  // --- the cache ---
  bool LoadCache(const std::string& tableId);
  bool ReadCacheFile(const std::string& name);
  // Written to a temporary file and renamed over the old one.
  void SaveCache(const std::string& tableId);

  // --- the search ---
  // From start to end; true when the route has more than minimum points.
  // With a current position the route starts there instead of at the start
  // cell. The target point is not used.
  bool FindPath(const std::vector<VECTOR3>& avoid, const VECTOR3* current, const VECTOR3& target, int32_t minimum);
  void FindNearestFreeCell(float* column, float* row, int32_t region) const;
  bool HasFreeNeighbour(int32_t x, int32_t y) const;
  void SmoothPath(int32_t passes);

  XPhysis* world = nullptr;
  bool loaded = false;
  bool found = false;
  PathNode start;
  PathNode end;
  qarray2d<int32_t> baseGrid;
  qarray2d<int32_t> walkGrid;
  qarray2d<int32_t> regionGrid;
  std::vector<PathNode> parents;
  std::vector<VECTOR3> path;  // goal first
  VECTOR3 boxMin{0, 0, 0};
  VECTOR3 boxMax{0, 0, 0};
  VECTOR3 boxExtent{0, 0, 0};
  VECTOR3 cellSize{0, 0, 0};
  cSplinePath route;

 private:
  bool Qualifies(int32_t x, int32_t y, int32_t region) const;
  // FindPath's steps: the cells around each avoided point made costly, the
  // search from the open heap to the goal cell, and the route from the last
  // node taken back to the start into path.
  void MarkAvoided(const std::vector<VECTOR3>& avoid);
  void SearchTo(int32_t ex, int32_t ey);
  void OpenNeighbour(const PathNode& n, int32_t nx, int32_t ny, int32_t dx, int32_t dy, int32_t ex, int32_t ey);
  void TraceBack();

  // Scratch kept between searches.
  qarray2d<float> m_cost;
  qarray2d<int32_t> m_scratch;
  cPathHeap m_open;
  std::vector<VECTOR3> m_smoothed;
  std::vector<int32_t> m_fill;  // flood-fill queue: x, y pairs
};

}  // namespace zqv
