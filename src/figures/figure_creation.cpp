// Figures made on the script's request, their routes to target lamps over
// the path finder's grid, the grid's preparation, and the commands that
// empty, kill or halve the figures.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "figures/figure_tables.h"
#include "figures/figures_table.h"
#include "figures/mode_variables.h"
#include "figures/pathfinder.h"
#include "figures/soldier.h"
#include "figures/soldier_manager.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/random.h"
#include "model/object_entry.h"
#include "model/object_manager.h"

namespace zqv {

namespace {
// The figures' name counters, one set in the kernel.
struct sFigureNameCountersPart : iKernelApplicationPart {
  cSoldierManager::sNameCounters counters;
};
}  // namespace

cSoldierManager::sNameCounters& cSoldierManager::NameCounters() {
  return GetKernel()->GetApplicationPart<sFigureNameCountersPart>().counters;
}

namespace {

constexpr int32_t kGridColumns = 50;
constexpr int32_t kGridRows = 100;
constexpr int32_t kRouteAttempts = 100;
constexpr int32_t kStartTries = 30;

cObjectEntry* FindObject(const std::string& name) {
  cManObject* objects = GetKernel()->m_manObject;
  return objects != nullptr ? objects->Search(name) : nullptr;
}

}  // namespace

// The mode reads its configuration again whenever a model is missing: a
// miss is expected, not logged.
cObjectEntry* cSoldierManager::FindModeObject(const std::string& name) {
  cManObject* objects = GetKernel()->m_manObject;
  return objects != nullptr ? objects->Lookup(name) : nullptr;
}

void cSoldierManager::GenerateAll() {
  cXScopedLock guard(lock);
  requestCount = ModeInt("requestSoldier");
  const int32_t energy = ModeInt("soldierEnergy");
  std::printf("generateAllRequest  rq:%d ", requestCount);
  const int32_t living = static_cast<int32_t>(std::count_if(figures.begin(), figures.end(), [](const auto& figure) {
    return figure->used != 0 && figure->lifeEnergy > 0.0f;
  }));
  requestCount -= living;
  std::printf(" cc:%d   E:%d\n", living, energy);
  if (requestCount <= 0) return;
  const int32_t r = NextRandom();
  PrepareTable();
  const int32_t big = r % requestCount;
  for (int32_t i = 0; i < requestCount; ++i) {
    const int32_t index = CreateFigure(energy, i == big);
    PlanRoute(index, nullptr);
    figures.back()->SetState();
  }
  std::printf("soldiers.size %d \n", static_cast<int32_t>(figures.size()));
}

int32_t cSoldierManager::CreateFigure(int32_t baseEnergy, bool bigRequested) {
  cXScopedLock guard(lock);
  bool big = false;
  if (bigRequested && ModeInt("bigSoldier") != 0) {
    big = true;
    SetModeInt("bigSoldier", 0);
  }
  const int32_t stage = ModeInt("soldierStage");
  figures.push_back(std::make_unique<cSoldier>(this));
  cSoldier& figure = *figures.back();
  figure.maxEnergy = static_cast<float>(baseEnergy) + ModeRandom(20.0f);
  if (big) figure.maxEnergy *= 5.0f;
  figure.lifeEnergy = figure.maxEnergy;
  if (pathFinder != nullptr) figure.route = pathFinder->route;
  figure.body = nullptr;
  {
    cXScopedLock bodies(bodyPools.bodyLock);
    ++bodyPools.pendingBodies;
  }
  if (!enemyObjects.empty()) {
    // No model of its kind: the figure keeps -1 and is never drawn.
    const std::vector<int32_t>& models = big ? bossModels : standardModels;
    if (!models.empty()) {
      figure.modelIndex = models[static_cast<size_t>(NextRandom()) % models.size()];
      figure.fireType = std::find(gunModels.begin(), gunModels.end(), figure.modelIndex) != gunModels.end();
    }
  }
  figure.previousTarget = -1;
  figure.currentTarget = -1;
  const double speed = (static_cast<double>(stage) - 1.0) * 0.9999999761581421 / 10.0 + 0.4;
  figure.walkSpeed = std::min(static_cast<float>(speed), 1.4f);
  figure.scale = normalScale + ModeRandom(0.05f);
  if (big) {
    figure.scale = bossScale;
    figure.boss = 1;
  }
  figure.heightMeasured = 0;
  const int32_t control = NameCounters().control.fetch_add(2);
  figure.controlName = StringFormat("soldierControl%d", control);
  figure.controlNameB = StringFormat("soldierControlB%d", control + 1);
  return static_cast<int32_t>(figures.size()) - 1;
}

void cSoldierManager::Generate(int32_t index, const std::string& name) { GenerateRoute(index, &name); }

void cSoldierManager::GenerateRoute(int32_t index, const std::string* name) {
  cXScopedLock guard(lock);
  if (index < 0 || static_cast<size_t>(index) >= figures.size()) return;
  cSoldier& figure = *figures[static_cast<size_t>(index)];
  if (PlanRoute(index, name)) {
    figure.splinePhase = 0.0f;
    figure.SetState();
    figure.position = figure.GetRoutePoint(figure.splinePhase);
    figure.routeTimer = 1.0f;
    figure.routeTimerLength = 1.0f;
    figure.routeTimerExpired = 0;
  }
  figure.needGenerate = 0;
}

void cSoldierManager::BuildGrid(const std::string& id) {
  cSoldierPathfinder& finder = *pathFinder;
  finder.SampleWalls(4);
  finder.BlockAroundMeshes(FindObject("flipper"));
  if (cObjectEntry* own = FindObject(id)) finder.BlockMeshBox(own->FindMesh("fuggony*", nullptr));
  if (id == kFiguresCornerWallsTableId) {
    finder.BlockRect(75, 70, 100, 100);
    finder.BlockRect(0, 70, 18, 100);
  } else if (id == kFiguresBandWallsTableId) {
    finder.BlockRect(0, 50, 18, 60);
    finder.BlockRect(50, 55, 100, 60);
    finder.BlockRect(18, 75, 30, 80);
    finder.BlockRect(5, 55, 25, 70);
  }
  finder.SpreadCosts(8);
  finder.ScatterBumps(100, 5);
  finder.LabelRegions();
  finder.baseGrid = finder.walkGrid;
  finder.SaveCache(id);
}

namespace {

// Where the other figures stand and which lamps they head for.
struct sOtherFigures {
  std::vector<VECTOR3> avoid;
  std::vector<int32_t> taken;
  std::vector<std::pair<int32_t, int32_t>> occupied;  // their cells
};

sOtherFigures OtherFigures(const std::vector<std::unique_ptr<cSoldier>>& figures, int32_t index,
                           const cSoldierPathfinder& finder) {
  sOtherFigures others;
  for (size_t i = 0; i < figures.size(); ++i) {
    if (static_cast<int32_t>(i) == index) continue;
    const cSoldier& other = *figures[i];
    others.avoid.push_back(other.position);
    others.taken.push_back(other.currentTarget);
    int32_t column = 0;
    int32_t row = 0;
    finder.WorldToCell(other.position.x, other.position.z, &column, &row);
    others.occupied.emplace_back(column, row);
  }
  return others;
}

// 0 to count - 1 in a random order.
std::vector<int32_t> ShuffledOrder(size_t count) {
  std::vector<int32_t> remaining(count);
  for (size_t i = 0; i < remaining.size(); ++i) remaining[i] = static_cast<int32_t>(i);
  std::vector<int32_t> shuffled;
  while (!remaining.empty()) {
    const size_t pick = static_cast<size_t>(NextRandom()) % remaining.size();
    shuffled.push_back(remaining[pick]);
    remaining[pick] = remaining.back();
    remaining.pop_back();
  }
  return shuffled;
}

// The start cell: the figure's own once it has a target, else a random one
// clear of the other figures (the last drawn when none is).
void PickStartCell(cSoldierPathfinder& finder, const cSoldier& figure,
                   const std::vector<std::pair<int32_t, int32_t>>& occupied, int32_t* column, int32_t* row) {
  if (figure.currentTarget != -1) {
    finder.WorldToCell(figure.position.x, figure.position.z, column, row);
    return;
  }
  for (int32_t tries = 0; tries < kStartTries; ++tries) {
    finder.RandomCell(0, 0, 100, 50, 3, column, row);
    const bool spaced = std::all_of(occupied.begin(), occupied.end(), [&](const auto& cell) {
      const int64_t dx = static_cast<int64_t>(*column) - cell.first;
      const int64_t dy = static_cast<int64_t>(*row) - cell.second;
      return dx * dx + dy * dy >= 10;
    });
    if (spaced) break;
  }
}

// The next target lamp in the shuffled order, other than the current one:
// lit and free, else lit, else any; 0 when there is none.
int32_t PickTargetLamp(const iFiguresTable* table, const std::vector<std::string>& targetLamps,
                       const std::vector<int32_t>& shuffled, const std::vector<int32_t>& taken, int32_t current) {
  auto lit = [&](int32_t lamp) { return IsLampLit(table, targetLamps[static_cast<size_t>(lamp)]); };
  auto free = [&](int32_t lamp) { return std::find(taken.begin(), taken.end(), lamp) == taken.end(); };
  auto pick = [&](auto&& passes) {
    for (int32_t lamp : shuffled) {
      if (lamp != current && passes(lamp)) return lamp;
    }
    return -1;
  };
  int32_t target = pick([&](int32_t lamp) { return lit(lamp) && free(lamp); });
  if (target < 0) target = pick(lit);
  if (target < 0) target = pick([](int32_t) { return true; });
  if (target < 0) target = 0;
  return target;
}

PathNode CellNode(int32_t column, int32_t row) {
  return PathNode{static_cast<float>(column), static_cast<float>(row), column * 1000 + row, -1, 0.0f};
}

}  // namespace

bool cSoldierManager::PlanRoute(int32_t index, const std::string* name) {
  cXScopedLock guard(lock);
  if (table == nullptr) return false;
  PrepareTable();
  // A change of table has cleared the figures.
  if (index < 0 || static_cast<size_t>(index) >= figures.size()) return false;
  const std::string id = table->GetTableId();
  cSoldierPathfinder& finder = *pathFinder;
  if (!finder.loaded && !finder.LoadCache(id)) BuildGrid(id);
  // Without a target name or a target lamp there is nowhere to go.
  if (name == nullptr && targetLamps.empty()) return false;

  cSoldier& figure = *figures[static_cast<size_t>(index)];
  const sOtherFigures others = OtherFigures(figures, index, finder);
  const std::vector<int32_t> shuffled = ShuffledOrder(targetLamps.size());
  cObjectEntry* own = FindObject(id);
  // A named target's number is its place in the target list ("generate"
  // has just added it there), else 0.
  int32_t namedTarget = 0;
  if (name != nullptr) {
    const auto found = std::find(targetLamps.rbegin(), targetLamps.rend(), *name);
    if (found != targetLamps.rend()) namedTarget = static_cast<int32_t>(targetLamps.rend() - found) - 1;
  }

  int32_t minimum = 9;
  for (int32_t attempt = 0; attempt < kRouteAttempts; ++attempt) {
    int32_t startColumn = 0;
    int32_t startRow = 0;
    PickStartCell(finder, figure, others.occupied, &startColumn, &startRow);

    int32_t target = namedTarget;
    int32_t endColumn = 0;
    int32_t endRow = 0;
    VECTOR3 targetPoint{0, 0, 0};
    if (name != nullptr) {
      targetPoint = finder.MeshCell(own, *name, &endColumn, &endRow);
    } else {
      target = PickTargetLamp(table, targetLamps, shuffled, others.taken, figure.currentTarget);
      targetPoint = finder.MeshCell(own, targetLamps[static_cast<size_t>(target)], &endColumn, &endRow);
    }

    finder.start = CellNode(startColumn, startRow);
    finder.end = CellNode(endColumn, endRow);
    const VECTOR3 here = figure.position;
    if (finder.FindPath(others.avoid, figure.currentTarget != -1 ? &here : nullptr, targetPoint, minimum)) {
      figure.previousTarget = figure.currentTarget;
      figure.currentTarget = target;
      // A named target is the figure's lamp, whatever stands first in the
      // list: its fights and their events follow that lamp.
      figure.targetName = name != nullptr ? *name : targetLamps[static_cast<size_t>(target)];
      figure.route = finder.route;
      return true;
    }
    if (minimum > 4) --minimum;
  }
  return false;
}

bool cSoldierManager::PrepareTable() {
  cXScopedLock guard(lock);
  const std::string id = table != nullptr ? table->GetTableId() : std::string();
  if (preparedTableId != id) ClearFigures();
  if (pathFinder == nullptr) pathFinder = std::make_unique<cSoldierPathfinder>(kGridColumns, kGridRows);
  preparedTableId = id;
  if (table != nullptr) {
    table->GetPlayfieldBox(&pathFinder->boxMin, &pathFinder->boxMax);
    pathFinder->world = table->GetWorld();
  }
  playfieldHeight = pathFinder->boxMax.y;
  pathFinder->UpdateCellSize();
  const bool fullScale = id == kFiguresFullScaleTableId;
  figureDrawScale = fullScale ? 1.0f : 0.3f;
  return fullScale;
}

void cSoldierManager::ClearFigures() {
  cXScopedLock guard(lock);
  for (std::unique_ptr<cSoldier>& figure : figures) figure->ReleaseBody();
  figures.clear();
  if (pathFinder != nullptr) {
    cXScopedLock bodies(bodyPools.bodyLock);
    pathFinder.reset();
  }
  if (table == nullptr) return;
  for (const std::string& name : enemyObjects) {
    cManObject* objects = GetKernel()->m_manObject;
    if (cObjectEntry* object = objects != nullptr ? objects->Lookup(name) : nullptr) {
      table->AddLampLightmapMeshes(object, 0);
    }
  }
}

void cSoldierManager::KillAll() {
  cXScopedLock guard(lock);
  for (std::unique_ptr<cSoldier>& figure : figures) {
    figure->lifeEnergy = 0.0f;
    figure->state.Clear();
    figure->state.Request("idleTimer", 0.5f + ModeRandom(2.0f));
    figure->state.Enqueue("died", 1.0f);
  }
}

void cSoldierManager::HalfLife() {
  cXScopedLock guard(lock);
  for (std::unique_ptr<cSoldier>& figure : figures) figure->TakeDamage(figure->lifeEnergy * 0.5f, false);
  halfLifePoints.clear();
  for (int32_t z = -50; z <= 50; z += 10) {
    for (int32_t x = -25; x <= 25; x += 10) {
      for (int32_t j = 0; j < 2; ++j) {
        if (NextRandom() % 2 != 0) continue;
        const float delay = static_cast<float>(NextRandom() % 2000) / 1000.0f + static_cast<float>(2 * j);
        halfLifePoints.push_back({static_cast<float>(x + 2 * j), static_cast<float>(z + 2 * j), delay});
      }
    }
  }
}

VECTOR3 cSoldierManager::FindNearestFigure(const VECTOR3& point, int32_t* index) {
  for (bool needFighting : {true, false}) {
    float best = 1000000.0f;
    int32_t found = -1;
    for (size_t i = 0; i < figures.size(); ++i) {
      const cSoldier& figure = *figures[i];
      if (figure.used == 0 || !(figure.lifeEnergy > 0.0f) || figure.towerTargeted != 0) continue;
      if (needFighting && figure.fighting == 0) continue;
      const float distance = figure.position.Sub(point).Length();
      if (distance < best) {
        best = distance;
        found = static_cast<int32_t>(i);
      }
    }
    if (found >= 0) {
      *index = found;
      return figures[static_cast<size_t>(found)]->position;
    }
  }
  *index = -1;
  return VECTOR3{0, 0, 0};
}

}  // namespace zqv
