// The grid: its geometry, its walls from the table's meshes, its costs and
// its regions. The sampling of the physics world is apart
// (pathfinder_walls.cpp).
#include "figures/pathfinder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kernel/random.h"
#include "model/bounding_box.h"
#include "model/mesh.h"
#include "model/object_entry.h"

namespace zqv {

namespace {

VECTOR3 BoxCentre(const sBoundingBox& box) {
  return VECTOR3{(box.Min.x + box.Max.x) * 0.5f, (box.Min.y + box.Max.y) * 0.5f, (box.Min.z + box.Max.z) * 0.5f};
}

}  // namespace

cSoldierPathfinder::cSoldierPathfinder(int32_t columns, int32_t rows) { walkGrid.resize(columns, rows, PATH_FREE); }

// --- geometry ---

void cSoldierPathfinder::UpdateCellSize() {
  boxExtent = boxMax.Sub(boxMin);
  cellSize = VECTOR3{boxExtent.x / static_cast<float>(walkGrid.sizex), boxExtent.y,
                     boxExtent.z / static_cast<float>(walkGrid.sizey)};
}

void cSoldierPathfinder::WorldToCell(float x, float z, int32_t* column, int32_t* row) const {
  *column = PathCellIndex(std::floor((x - boxMin.x) / cellSize.x));
  *row = PathCellIndex(std::floor((z - boxMin.z) / cellSize.z));
}

VECTOR3 cSoldierPathfinder::CellToWorld(float column, float row) const {
  return VECTOR3{boxMin.x + column * cellSize.x, boxMax.y, boxMin.z + row * cellSize.z};
}

VECTOR3 cSoldierPathfinder::MeshCell(cObjectEntry* object, const std::string& meshName, int32_t* column,
                                     int32_t* row) const {
  cMesh* mesh = object != nullptr ? object->GetMesh(meshName) : nullptr;
  if (mesh == nullptr) return VECTOR3{0, 0, 0};
  const VECTOR3 centre = BoxCentre(mesh->GetBoundingBox(false));
  WorldToCell(centre.x, centre.z, column, row);
  return centre;
}

void cSoldierPathfinder::RandomCell(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t margin, int32_t* column,
                                    int32_t* row) const {
  const int32_t sizex = walkGrid.sizex;
  const int32_t sizey = walkGrid.sizey;
  const int32_t left = margin + sizex * x0 / 100;
  const int32_t across = sizex * x1 / 100 - left - margin;
  const int32_t r1 = NextRandom();
  *column = left + (across > 0 ? r1 % across : 0);
  const int32_t bottom = margin + sizey * y0 / 100;
  const int32_t down = sizey * y1 / 100 - bottom - margin;
  const int32_t r2 = NextRandom();
  *row = sizey - (bottom + (down > 0 ? r2 % down : 0));
}

// --- building ---

void cSoldierPathfinder::BlockAroundMeshes(cObjectEntry* object) {
  if (object == nullptr) return;
  for (cMesh* mesh = object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    const VECTOR3 centre = BoxCentre(mesh->GetBoundingBox(false));
    int32_t cx = 0;
    int32_t cz = 0;
    WorldToCell(centre.x, centre.z, &cx, &cz);
    for (int32_t dx = -4; dx <= 4; ++dx) {
      for (int32_t dz = -4; dz <= 4; ++dz) {
        if (dx * dx + dz * dz < 25 && walkGrid.inside(cx + dx, cz + dz)) walkGrid(cx + dx, cz + dz) = PATH_WALL;
      }
    }
  }
}

void cSoldierPathfinder::BlockMeshBox(cMesh* mesh) {
  if (mesh == nullptr) return;
  const sBoundingBox box = mesh->GetBoundingBox(false);
  int32_t x0 = 0;
  int32_t z0 = 0;
  int32_t x1 = 0;
  int32_t z1 = 0;
  WorldToCell(box.Min.x, box.Min.z, &x0, &z0);
  WorldToCell(box.Max.x, box.Max.z, &x1, &z1);
  // Only cells inside the grid change, so the loops keep to it.
  for (int32_t z = std::max(z0, 0); z <= std::min(z1, walkGrid.sizey - 1); ++z) {
    for (int32_t x = std::max(x0, 0); x <= std::min(x1, walkGrid.sizex - 1); ++x) walkGrid(x, z) = PATH_WALL;
  }
}

void cSoldierPathfinder::BlockRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const int32_t sizex = walkGrid.sizex;
  const int32_t sizey = walkGrid.sizey;
  for (int32_t y = std::max(sizey * y0 / 100, 0); y <= std::min(sizey * y1 / 100, sizey - 1); ++y) {
    for (int32_t x = std::max(sizex * x0 / 100, 0); x <= std::min(sizex * x1 / 100, sizex - 1); ++x) {
      walkGrid(x, y) = PATH_WALL;
    }
  }
}

void cSoldierPathfinder::SpreadCosts(int32_t passes) {
  m_scratch = walkGrid;
  for (int32_t pass = 0; pass < passes; ++pass) {
    for (int32_t y = 2; y <= walkGrid.sizey - 3; ++y) {
      for (int32_t x = 2; x <= walkGrid.sizex - 3; ++x) {
        if (walkGrid(x, y) == PATH_WALL) {
          m_scratch(x, y) = PATH_WALL;
          continue;
        }
        int64_t sum = 0;
        for (int32_t dy = -2; dy <= 2; ++dy) {
          for (int32_t dx = -2; dx <= 2; ++dx) sum += walkGrid(x + dx, y + dy);
        }
        m_scratch(x, y) = static_cast<int32_t>(std::min<int64_t>(PATH_AVOID, sum / 25));
      }
    }
    walkGrid = m_scratch;
  }
}

void cSoldierPathfinder::ScatterBumps(int32_t count, int32_t radius) {
  const int32_t across = walkGrid.sizex - 2 * radius;
  const int32_t down = walkGrid.sizey - 2 * radius;
  if (across <= 0 || down <= 0 || radius <= 0) return;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t cx = radius + NextRandom() % across;
    const int32_t cy = radius + NextRandom() % down;
    for (int32_t dx = -radius; dx <= radius; ++dx) {
      for (int32_t dy = -radius; dy <= radius; ++dy) {
        const int32_t v = 5 - static_cast<int32_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy)) * 5.0 / radius);
        const int32_t x = cx + dx;
        const int32_t y = cy + dy;
        if (v > 0 && walkGrid.inside(x, y) && walkGrid(x, y) == PATH_FREE) walkGrid(x, y) = v;
      }
    }
  }
}

void cSoldierPathfinder::LabelRegions() {
  regionGrid.resize(walkGrid.sizex, walkGrid.sizey, 0);
  for (size_t i = 0; i < walkGrid.elements.size(); ++i) regionGrid.elements[i] = walkGrid.elements[i] == PATH_WALL;
  int32_t label = 2;
  for (int32_t y = 0; y < regionGrid.sizey; ++y) {
    for (int32_t x = 0; x < regionGrid.sizex; ++x) {
      if (regionGrid(x, y) == 0 && FloodFillRegion(x, y, label)) ++label;
    }
  }
  std::vector<int32_t> counts(static_cast<size_t>(label), 0);
  for (int32_t value : regionGrid.elements) {
    if (value >= 0 && value < label) ++counts[static_cast<size_t>(value)];
  }
  int32_t chosen = -1;
  int32_t best = 0;
  for (int32_t l = 2; l < label; ++l) {
    if (counts[static_cast<size_t>(l)] > best) {
      best = counts[static_cast<size_t>(l)];
      chosen = l;
    }
  }
  for (size_t i = 0; i < regionGrid.elements.size(); ++i) {
    if (regionGrid.elements[i] != chosen) {
      regionGrid.elements[i] = 1;
      walkGrid.elements[i] = PATH_WALL;
    }
  }
}

bool cSoldierPathfinder::FloodFillRegion(int32_t x, int32_t y, int32_t label) {
  if (regionGrid(x, y) != 0) return false;
  m_fill.clear();
  m_fill.push_back(x);
  m_fill.push_back(y);
  for (size_t head = 0; head < m_fill.size(); head += 2) {
    const int32_t cx = m_fill[head];
    const int32_t cy = m_fill[head + 1];
    if (!regionGrid.inside(cx, cy) || regionGrid(cx, cy) != 0) continue;
    int32_t right = cx;
    while (regionGrid.inside(right, cy) && regionGrid(right, cy) == 0) regionGrid(right++, cy) = label;
    --right;
    int32_t left = cx;
    while (regionGrid.inside(left - 1, cy) && regionGrid(left - 1, cy) == 0) regionGrid(--left, cy) = label;
    for (int32_t dy : {-1, 1}) {
      for (int32_t c = left; c <= right; ++c) {
        m_fill.push_back(c);
        m_fill.push_back(cy + dy);
      }
    }
  }
  return true;
}

}  // namespace zqv
