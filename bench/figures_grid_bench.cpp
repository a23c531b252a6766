// The figures' grid build over the demo table's playfield: the path
// finder's wall sampling at 4 samples a cell side (50 x 100 cells, 800,000
// sphere tests) beside a plain loop of the same sphere tests through
// XPhysis::findMeshesInSphere, in one run. Runs interleave; the medians and
// their ratio are printed (goal 1.2 or less).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "figures/pathfinder.h"
#include "kernel/kernel.h"
#include "table/table.h"
#include "table_bench_support.h"
#include "tablephy/xphysics_world.h"

using namespace zqv;

namespace {

constexpr int kRuns = 5;
constexpr int32_t kSamples = 4;
using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double TimeBuild(cSoldierPathfinder& finder, int32_t* walls) {
  const auto start = Clock::now();
  finder.SampleWalls(kSamples);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  *walls = static_cast<int32_t>(std::count(finder.walkGrid.elements.begin(), finder.walkGrid.elements.end(), 9));
  return seconds;
}

// The same centres and radius, straight into the world.
double TimePlain(XPhysis* world, const VECTOR3& boxMin, const VECTOR3& boxMax, int32_t* hits) {
  const int32_t across = 50 * kSamples;
  const int32_t down = 100 * kSamples;
  const VECTOR3 extent = boxMax.Sub(boxMin);
  const float radius = extent.x / static_cast<float>(across);
  int32_t count = 0;
  const auto start = Clock::now();
  for (int32_t zi = 0; zi < down; ++zi) {
    for (int32_t xi = 0; xi < across; ++xi) {
      const float px = boxMin.x + extent.x * (static_cast<float>(xi) / static_cast<float>(across)) + radius;
      const float pz = boxMin.z + extent.z * (static_cast<float>(zi) / static_cast<float>(down)) + radius;
      float py = boxMax.y + radius + 0.1f;
      for (int32_t k = 0; k < 10; ++k) {
        if (world->findMeshesInSphere(VECTOR3{px, py, pz}, radius) != nullptr) ++count;
        py += 2.0f * radius;
      }
    }
  }
  *hits = count;
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main() {
  if (!benchsupport::MountContentPackage(ZQV_CONTENT_PACKAGE)) return 1;
  cXKernel* kernel = GetKernel();
  benchsupport::MakeTableKernel(kernel);

  auto table = std::make_unique<cRivovidTable>(kernel);
  benchsupport::LoadTableOnWorker(*table, "demo");
  if (table->world == nullptr) {
    std::fprintf(stderr, "the demo table has no physics world\n");
    return 1;
  }
  table->waitPhysicsIdle();
  cSoldierPathfinder finder(50, 100);
  finder.boxMin = table->measures.playfieldBoxMin;
  finder.boxMax = table->measures.playfieldBoxMax;
  finder.world = table->world;

  std::vector<double> builds;
  std::vector<double> plains;
  int32_t walls = 0;
  int32_t hits = 0;
  for (int run = 0; run < kRuns; ++run) {
    builds.push_back(TimeBuild(finder, &walls));
    plains.push_back(TimePlain(table->world, finder.boxMin, finder.boxMax, &hits));
  }
  const double build = Median(builds);
  const double plain = Median(plains);
  std::printf("playfield box: (%.1f, %.1f, %.1f) to (%.1f, %.1f, %.1f)\n", finder.boxMin.x, finder.boxMin.y,
              finder.boxMin.z, finder.boxMax.x, finder.boxMax.y, finder.boxMax.z);
  std::printf("grid build (800,000 sphere tests): %8.2f ms (median of %d), %d wall cells\n", build * 1000.0, kRuns,
              walls);
  std::printf("plain sphere tests:                %8.2f ms, %d hits\n", plain * 1000.0, hits);
  std::printf("ratio build / plain:               %8.2f (goal 1.2 or less: %s)\n", build / plain,
              build / plain <= 1.2 ? "met" : "NOT met");
  table.reset();
  return 0;
}
