// libFuzzer over the figures' path-finder cache reader: the input is the
// cache file, read as a memory file into a standard 50 x 100 finder; a read
// that is taken is searched once (small grids only), so grids of any values and sizes meet the
// search too. libFuzzer with clang (ZQV_FUZZ), a replay
// program otherwise; see src/figures/README.md.
#include <cstddef>
#include <cstdint>

#include "figures/pathfinder.h"
#include "fs/mem_file.h"

using namespace zqv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cFileMan_MemData::Register("fuzz/grid_astar2.ast", data, static_cast<uint32_t>(size));
  cSoldierPathfinder finder(50, 100);
  finder.boxMin = {-25, 0, -50};
  finder.boxMax = {25, 1, 50};
  finder.UpdateCellSize();
  // Large grids are read but not searched, to keep the runs quick.
  if (finder.ReadCacheFile("fuzz/grid_astar2.ast") && finder.walkGrid.elements.size() <= 20000) {
    finder.start = PathNode{1, 1, 1001, -1, 0};
    finder.end = PathNode{static_cast<float>(finder.walkGrid.sizex - 2), static_cast<float>(finder.walkGrid.sizey - 2),
                          0, -1, 0};
    const VECTOR3 here{0, 1, 0};
    finder.FindPath({VECTOR3{0, 1, 0}}, &here, here, 4);
  }
  cFileMan_MemData::Unregister("fuzz/grid_astar2.ast");
  return 0;
}
