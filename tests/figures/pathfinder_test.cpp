// The grid path finder on hand-made grids: regions, the search's rules,
// the route, the random start cells, the cost passes, the wall sampling
// and the cache file.
#include "figures/pathfinder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fs/file_man.h"
#include "fs/mem_file.h"
#include "kernel/random.h"
#include "tablephy/tablephy_test_util.h"
#include "tablephy/xphysics_mesh.h"
#include "tablephy/xphysics_world.h"

using namespace zqv;

namespace {

// A finder whose cells are one unit: column x covers x .. x + 1, row y
// covers z from y to y + 1.
cSoldierPathfinder UnitFinder(int32_t columns, int32_t rows) {
  cSoldierPathfinder finder(columns, rows);
  finder.boxMin = {0, 0, 0};
  finder.boxMax = {static_cast<float>(columns), 1, static_cast<float>(rows)};
  finder.UpdateCellSize();
  return finder;
}

// Rows of '#' (wall) and '.' (free), row 0 first; labelled and made the base.
cSoldierPathfinder GridFinder(const std::vector<std::string>& rows, bool label = true) {
  cSoldierPathfinder finder = UnitFinder(static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()));
  for (size_t y = 0; y < rows.size(); ++y) {
    for (size_t x = 0; x < rows[y].size(); ++x) {
      finder.walkGrid(static_cast<int32_t>(x), static_cast<int32_t>(y)) = rows[y][x] == '#' ? PATH_WALL : PATH_FREE;
    }
  }
  if (label) {
    finder.LabelRegions();
  } else {
    finder.regionGrid.resize(finder.walkGrid.sizex, finder.walkGrid.sizey, 2);
  }
  finder.baseGrid = finder.walkGrid;
  return finder;
}

void SetEnds(cSoldierPathfinder& finder, int32_t sx, int32_t sy, int32_t ex, int32_t ey) {
  finder.start = PathNode{static_cast<float>(sx), static_cast<float>(sy), sx * 1000 + sy, -1, 0};
  finder.end = PathNode{static_cast<float>(ex), static_cast<float>(ey), ex * 1000 + ey, -1, 0};
}

struct Cell {
  int32_t x, y;
  bool operator==(const Cell& o) const { return x == o.x && y == o.y; }
};

// The unsmoothed path's cells, start first (a search refused for its length
// keeps them as found).
std::vector<Cell> RawCells(cSoldierPathfinder& finder) {
  std::vector<Cell> cells;
  for (auto it = finder.path.rbegin(); it != finder.path.rend(); ++it) {
    cells.push_back({static_cast<int32_t>(it->x), static_cast<int32_t>(it->z)});
  }
  return cells;
}

TEST(PathGrid, OutOfRangeAccessPrintsAndUsesTheFallback) {
  qarray2d<int32_t> grid(3, 2, 7);
  grid.fallback = -1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(grid(3, 0), -1);
  EXPECT_EQ(grid(0, 2), -1);
  EXPECT_EQ(grid(-1, -1), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "ERROR qarray2d x_idx>sizex \nERROR qarray2d y_idx>sizey \nERROR qarray2d x_idx>sizex \n");
  EXPECT_EQ(grid(2, 1), 7);
}

TEST(PathGrid, ANarrowPassageJoinsAndAnUnlinkedAreaBecomesWall) {
  cSoldierPathfinder finder = GridFinder({
      "....#....",
      "....#....",
      ".........",
      "....#....",
      "....#....",
  });
  const int32_t label = finder.regionGrid(0, 0);
  EXPECT_GE(label, 2);
  EXPECT_EQ(finder.regionGrid(8, 4), label) << "one region through the one-cell passage";
  EXPECT_EQ(finder.regionGrid(4, 0), 1);

  cSoldierPathfinder cut = GridFinder({
      "..#......",
      "..#......",
      "###......",
      ".........",
  });
  EXPECT_EQ(cut.walkGrid(0, 0), PATH_WALL);
  EXPECT_EQ(cut.walkGrid(1, 1), PATH_WALL);
  EXPECT_EQ(cut.regionGrid(1, 1), 1);
  EXPECT_EQ(cut.walkGrid(5, 3), PATH_FREE);
  EXPECT_EQ(cut.regionGrid(5, 3), cut.regionGrid(8, 0));
  // Two equal areas: the first labelled stays.
  cSoldierPathfinder halves = GridFinder({"..#..", "..#.."});
  EXPECT_EQ(halves.walkGrid(0, 0), PATH_FREE);
  EXPECT_EQ(halves.walkGrid(4, 0), PATH_WALL);
}

TEST(PathSearch, NoSqueezingBetweenTouchingCornersButPastOneCorner) {
  cSoldierPathfinder one = GridFinder({".....", "..#..", ".....", "....."}, false);
  SetEnds(one, 1, 1, 2, 2);
  EXPECT_FALSE(one.FindPath({}, nullptr, {}, 100));
  EXPECT_EQ(RawCells(one), (std::vector<Cell>{{1, 1}, {2, 2}}));

  cSoldierPathfinder two = GridFinder({".....", "..#..", ".#...", "....."}, false);
  SetEnds(two, 1, 1, 2, 2);
  EXPECT_FALSE(two.FindPath({}, nullptr, {}, 100));
  const std::vector<Cell> cells = RawCells(two);
  ASSERT_GE(cells.size(), 3u);
  EXPECT_EQ(cells.front(), (Cell{1, 1}));
  EXPECT_EQ(cells.back(), (Cell{2, 2}));
}

TEST(PathSearch, ThePathKeepsOffWallsStepsOneCellAndRepeatsItself) {
  cSoldierPathfinder finder = UnitFinder(50, 100);
  finder.BlockRect(20, 30, 80, 35);
  finder.BlockRect(0, 60, 60, 62);
  SetRandomSeed(7);
  finder.ScatterBumps(40, 5);
  finder.LabelRegions();
  finder.baseGrid = finder.walkGrid;
  const std::vector<VECTOR3> avoid = {{25, 1, 50}};
  SetEnds(finder, 25, 5, 25, 90);
  EXPECT_FALSE(finder.FindPath(avoid, nullptr, {}, 100000));
  const std::vector<Cell> cells = RawCells(finder);
  ASSERT_GT(cells.size(), 85u);
  EXPECT_EQ(cells.front(), (Cell{25, 5}));
  EXPECT_EQ(cells.back(), (Cell{25, 90}));
  for (size_t i = 0; i < cells.size(); ++i) {
    EXPECT_NE(finder.baseGrid(cells[i].x, cells[i].y), PATH_WALL) << i;
    EXPECT_EQ(finder.walkGrid(cells[i].x, cells[i].y), PATH_ON_ROUTE);
    if (i == 0) continue;
    EXPECT_LE(std::abs(cells[i].x - cells[i - 1].x), 1) << i;
    EXPECT_LE(std::abs(cells[i].y - cells[i - 1].y), 1) << i;
  }
  // A search leaves the base grid alone and the same search finds the same route.
  SetEnds(finder, 25, 5, 25, 90);
  ASSERT_TRUE(finder.FindPath(avoid, nullptr, {}, 9));
  const std::vector<VECTOR3> first = finder.route.points;
  SetEnds(finder, 25, 5, 25, 90);
  ASSERT_TRUE(finder.FindPath(avoid, nullptr, {}, 9));
  ASSERT_EQ(finder.route.points.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(finder.route.points[i].x, first[i].x);
    EXPECT_EQ(finder.route.points[i].z, first[i].z);
  }
  EXPECT_GT(finder.route.totalLength, 80.0f);
}

TEST(PathSearch, TheRouteStartsAtTheCurrentPositionWhenGiven) {
  cSoldierPathfinder finder = GridFinder(std::vector<std::string>(20, std::string(10, '.')));
  SetEnds(finder, 2, 2, 2, 15);
  ASSERT_TRUE(finder.FindPath({}, nullptr, {}, 4));
  const size_t without = finder.route.points.size();
  EXPECT_EQ(finder.route.points.front().z, 2.0f) << "the start cell's corner";
  const VECTOR3 here{2.4f, 1, 2.6f};
  SetEnds(finder, 2, 2, 2, 15);
  ASSERT_TRUE(finder.FindPath({}, &here, {}, 4));
  EXPECT_EQ(finder.route.points.size(), without);
  EXPECT_EQ(finder.route.points.front().x, here.x);
  EXPECT_EQ(finder.route.points.front().z, here.z);
  EXPECT_EQ(finder.route.points.back().z, 15.0f);
}

TEST(PathSearch, StartAtTheGoalIsTooShort) {
  cSoldierPathfinder finder = GridFinder({"....", "....", "...."});
  SetEnds(finder, 1, 1, 1, 1);
  EXPECT_FALSE(finder.FindPath({}, nullptr, {}, 1));
  EXPECT_EQ(finder.path.size(), 1u);
  EXPECT_FALSE(finder.found);
  // Ends in walls with no free cell to move to are reported; the search
  // goes on and finds nothing.
  cSoldierPathfinder walled = GridFinder({"###", "###", "###"}, false);
  SetEnds(walled, 0, 0, 2, 2);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(walled.FindPath({}, nullptr, {}, 1));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "pathfinder start point in the wall!!npathfinder end point in the wall!!!n");
  EXPECT_TRUE(walled.path.empty());
}

TEST(PathSearch, EqualCostsComeOffTheHeapByItsTieRules) {
  cPathHeap heap;
  for (int32_t id = 1; id <= 4; ++id) heap.Push(PathNode{0, 0, id, -1, 1.0f});
  std::vector<int32_t> order;
  while (!heap.Empty()) order.push_back(heap.Pop().id);
  EXPECT_EQ(order, (std::vector<int32_t>{1, 3, 2, 4}));
  for (float cost : {5.0f, 3.0f, 4.0f, 1.0f, 2.0f}) heap.Push(PathNode{0, 0, static_cast<int32_t>(cost), -1, cost});
  order.clear();
  while (!heap.Empty()) order.push_back(heap.Pop().id);
  EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 3, 4, 5}));
}

TEST(PathGrid, RandomStartCellsStayInTheLowerHalfLessTheMargin) {
  cSoldierPathfinder finder(50, 100);
  int32_t minColumn = 1000, maxColumn = -1, minRow = 1000, maxRow = -1;
  for (int i = 0; i < 5000; ++i) {
    int32_t column = -1, row = -1;
    finder.RandomCell(0, 0, 100, 50, 3, &column, &row);
    minColumn = std::min(minColumn, column);
    maxColumn = std::max(maxColumn, column);
    minRow = std::min(minRow, row);
    maxRow = std::max(maxRow, row);
  }
  EXPECT_EQ(minColumn, 3);
  EXPECT_EQ(maxColumn, 46);
  EXPECT_EQ(minRow, 54);
  EXPECT_EQ(maxRow, 97);
  // A grid too small for the margin does not divide by zero.
  cSoldierPathfinder tiny(4, 4);
  int32_t column = -1, row = -1;
  tiny.RandomCell(0, 0, 100, 50, 3, &column, &row);
  EXPECT_EQ(column, 3);
}

TEST(PathGrid, CostPassesKeepWallsValuesAndTheOuterRings) {
  cSoldierPathfinder finder = UnitFinder(50, 100);
  finder.BlockRect(40, 40, 60, 45);
  finder.walkGrid(0, 0) = 3;
  finder.walkGrid(49, 99) = PATH_WALL;
  finder.walkGrid(10, 10) = 2;
  const qarray2d<int32_t> before = finder.walkGrid;
  SetRandomSeed(11);
  finder.ScatterBumps(100, 5);
  int32_t raised = 0;
  for (int32_t y = 0; y < 100; ++y) {
    for (int32_t x = 0; x < 50; ++x) {
      if (before(x, y) != PATH_FREE) {
        EXPECT_EQ(finder.walkGrid(x, y), before(x, y)) << x << "," << y;
      } else if (finder.walkGrid(x, y) != PATH_FREE) {
        EXPECT_GE(finder.walkGrid(x, y), 1);
        EXPECT_LE(finder.walkGrid(x, y), 5);
        ++raised;
      }
    }
  }
  EXPECT_GT(raised, 100);
  const qarray2d<int32_t> bumped = finder.walkGrid;
  finder.SpreadCosts(8);
  for (int32_t y = 0; y < 100; ++y) {
    for (int32_t x = 0; x < 50; ++x) {
      const bool ring = x < 2 || y < 2 || x > 47 || y > 97;
      if (ring || bumped(x, y) == PATH_WALL) {
        EXPECT_EQ(finder.walkGrid(x, y), bumped(x, y)) << x << "," << y;
      }
      EXPECT_LE(finder.walkGrid(x, y), PATH_WALL);
    }
  }
  EXPECT_GT(finder.walkGrid(30, 39), 0) << "the penalty spreads next to the wall";
}

TEST(PathGrid, SampledWallsLieUnderTheOneBoxMesh) {
  tablephy_test::FakeMesh box;
  box.name = "obstacle";
  tablephy_test::MakeBoxMesh(box, {10.3f, -1, 20.3f}, {13.7f, 3, 25.7f});
  XPhysis world;
  box.make<XPhysis_Mesh>(world, "obstacle", PHY_OBJECT_STATIC);
  cSoldierPathfinder finder(50, 100);
  finder.boxMin = {0, 0, 0};
  finder.boxMax = {50, 1, 100};
  finder.world = &world;
  finder.SampleWalls(4);
  for (int32_t y = 0; y < 100; ++y) {
    for (int32_t x = 0; x < 50; ++x) {
      const bool under = x >= 10 && x <= 13 && y >= 20 && y <= 25;
      EXPECT_EQ(finder.walkGrid(x, y), under ? PATH_WALL : PATH_FREE) << x << "," << y;
    }
  }
}

// --- the cache file ---

class PathCache : public testing::Test {
 protected:
  PathCache() {
    char pattern[] = "/tmp/zqv_astar_test_XXXXXX";
    const char* made = mkdtemp(pattern);
    folder = made != nullptr ? made : "";
    previous = GetSaveFolder();
    GetSaveFolder() = folder + "/";
  }
  ~PathCache() override {
    GetSaveFolder() = previous;
    cFileMan_MemData::UnregisterAll();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  static std::string Bytes(const std::vector<int32_t>& values) {
    std::string bytes;
    for (int32_t v : values) {
      for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(static_cast<uint32_t>(v) >> shift));
    }
    return bytes;
  }

  std::string folder;
  std::string previous;
};

TEST_F(PathCache, AWrittenGridReadsBackTheSame) {
  cSoldierPathfinder built = UnitFinder(50, 100);
  built.BlockRect(10, 10, 30, 20);
  SetRandomSeed(3);
  built.ScatterBumps(50, 5);
  built.SpreadCosts(8);
  built.LabelRegions();
  built.baseGrid = built.walkGrid;
  built.SaveCache("t");
  EXPECT_EQ(std::filesystem::file_size(folder + "/t_astar2.ast"), 40008u);
  EXPECT_FALSE(std::filesystem::exists(folder + "/t_astar2.ast.tmp"));

  cSoldierPathfinder read = UnitFinder(50, 100);
  ASSERT_TRUE(read.LoadCache("t"));
  EXPECT_TRUE(read.loaded);
  EXPECT_EQ(read.walkGrid.elements, built.walkGrid.elements);
  EXPECT_EQ(read.regionGrid.elements, built.regionGrid.elements);
  EXPECT_EQ(read.baseGrid.elements, built.walkGrid.elements);

  // The shipped cache comes first.
  cFileMan_MemData::RegisterCopy("script/common/astar/t_astar2.ast", Bytes({2, 1, 9, 1, 0, 2}));
  cSoldierPathfinder shipped = UnitFinder(50, 100);
  ASSERT_TRUE(shipped.LoadCache("t"));
  EXPECT_EQ(shipped.walkGrid.sizex, 2);
}

TEST_F(PathCache, OtherSizesResizeTheGridAndItsCells) {
  std::vector<int32_t> values = {10, 20};
  for (int32_t i = 0; i < 200; ++i) {
    values.push_back(i % 10);
    values.push_back(2);
  }
  cFileMan_MemData::RegisterCopy("small.ast", Bytes(values));
  cSoldierPathfinder finder = UnitFinder(50, 100);
  ASSERT_TRUE(finder.ReadCacheFile("small.ast"));
  EXPECT_EQ(finder.walkGrid.sizex, 10);
  EXPECT_EQ(finder.walkGrid.sizey, 20);
  EXPECT_EQ(finder.regionGrid.sizey, 20);
  EXPECT_EQ(finder.walkGrid(3, 1), 3);
  EXPECT_FLOAT_EQ(finder.cellSize.x, 5.0f) << "the cells grow with fewer columns";
  EXPECT_FLOAT_EQ(finder.cellSize.z, 5.0f);
}

TEST_F(PathCache, AFileThatEndsEarlyReadsZeros) {
  cFileMan_MemData::RegisterCopy("short.ast", Bytes({50, 100, 9, 1, 9, 1, 7}) + std::string(2, '\x01'));
  cSoldierPathfinder finder(50, 100);
  finder.walkGrid.fill(5);
  ASSERT_TRUE(finder.ReadCacheFile("short.ast"));
  EXPECT_EQ(finder.walkGrid(0, 0), 9);
  EXPECT_EQ(finder.walkGrid(1, 0), 9);
  EXPECT_EQ(finder.regionGrid(1, 0), 1);
  EXPECT_EQ(finder.walkGrid(2, 0), 7);
  EXPECT_EQ(finder.regionGrid(2, 0), 0);
  EXPECT_EQ(finder.walkGrid(49, 99), 0);
  EXPECT_TRUE(finder.loaded);
}

TEST_F(PathCache, HostileSizesAreRefusedAndTheGridBuilt) {
  const std::vector<std::vector<int32_t>> headers = {
      {0, 100}, {50, 0}, {-5, 10}, {1001, 1}, {1, 1001}, {INT32_MAX, INT32_MAX}, {INT32_MIN, 4}, {50}};
  for (const std::vector<int32_t>& header : headers) {
    cFileMan_MemData::RegisterCopy("bad.ast", Bytes(header));
    cSoldierPathfinder finder(50, 100);
    EXPECT_FALSE(finder.ReadCacheFile("bad.ast")) << header[0];
    EXPECT_FALSE(finder.loaded);
    EXPECT_EQ(finder.walkGrid.sizex, 50);
    cFileMan_MemData::Unregister("bad.ast");
  }
  cSoldierPathfinder none(50, 100);
  EXPECT_FALSE(none.LoadCache("absent"));
  // A save folder that cannot be written: nothing saved, no harm.
  GetSaveFolder() = folder + "/no/such/folder/";
  none.SaveCache("t");
  EXPECT_FALSE(std::filesystem::exists(folder + "/no/such/folder/t_astar2.ast"));
}

}  // namespace
