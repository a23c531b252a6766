// The AABB tree over a 256 x 256-cell terrain grid (131,072 triangles): tree
// build, spheres of radius 1 near the surface (the ball's query), and rays.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "aabb/colliders.h"
#include "aabb/tree.h"

using namespace zqv;

namespace {

using namespace zqv::aabb;

constexpr int kCells = 256;
constexpr size_t kQueries = 4096;

float Height(float x, float z) { return 0.185f * std::sin(0.19f * x) * std::cos(0.135f * z); }

struct Terrain {
  std::vector<VECTOR3> vertices;
  std::vector<uint32_t> indices;
  MeshInterface mesh;
  Model model;
  std::vector<Sphere> spheres;
  std::vector<Ray> rays;

  Terrain() {
    const float half = 0.5f * kCells;
    for (int i = 0; i <= kCells; ++i) {
      for (int j = 0; j <= kCells; ++j) {
        const float x = -half + j, z = -half + i;
        vertices.push_back({x, Height(x, z), z});
      }
    }
    const uint32_t w = kCells + 1;
    for (uint32_t i = 0; i < kCells; ++i) {
      for (uint32_t j = 0; j < kCells; ++j) {
        const uint32_t q = i * w + j;
        indices.insert(indices.end(), {q + 1, q, q + w, q + w + 1, q + 1, q + w});
      }
    }
    mesh.SetNbTriangles(static_cast<uint32_t>(indices.size() / 3));
    mesh.SetNbVertices(static_cast<uint32_t>(vertices.size()));
    mesh.SetPointers(indices.data(), vertices.data());
    mesh.SetStrides(12, 12);
    model.Build(mesh);

    std::mt19937 rng(42);
    std::uniform_real_distribution<float> across(-half + 2, half - 2), up(-0.9f, 0.9f), tilt(-0.3f, 0.3f);
    for (size_t i = 0; i < kQueries; ++i) {
      const float x = across(rng), z = across(rng);
      spheres.push_back({{x, Height(x, z) + up(rng), z}, 1.0f});
      rays.push_back({{x, 2.0f, z}, VECTOR3{tilt(rng), -1, tilt(rng)}.Normalized()});
    }
  }
};

const Terrain& Data() {
  static const Terrain terrain;
  return terrain;
}

void BM_TreeBuild(benchmark::State& state) {
  const Terrain& t = Data();
  Model model;
  for (auto _ : state) {
    model.Build(t.mesh);
    benchmark::DoNotOptimize(model.GetNbNodes());
  }
  state.counters["triangles"] = static_cast<double>(model.GetNbTriangles());
  state.counters["MB"] = static_cast<double>(model.GetUsedBytes()) / (1 << 20);
  state.counters["depth"] = static_cast<double>(model.GetDepth());
}
BENCHMARK(BM_TreeBuild)->Unit(benchmark::kMillisecond);

void BM_SphereQuery(benchmark::State& state) {
  const Terrain& t = Data();
  SphereCollider collider;
  SphereCache cache;
  size_t i = 0, touched = 0, queries = 0;
  for (auto _ : state) {
    collider.Collide(cache, t.spheres[i], t.model);
    touched += cache.touched.size();
    ++queries;
    i = (i + 1) % kQueries;
  }
  state.counters["touched/query"] = static_cast<double>(touched) / static_cast<double>(queries);
}
BENCHMARK(BM_SphereQuery);

// The same spheres placed by a matrix (the mesh's world placement).
void BM_SphereQueryPlaced(benchmark::State& state) {
  const Terrain& t = Data();
  SphereCollider collider;
  SphereCache cache;
  MATRIX4 world;
  MatrixTranslation(&world, 0.5f, -0.25f, 0.75f);
  size_t i = 0;
  for (auto _ : state) {
    collider.Collide(cache, t.spheres[i], t.model, &world);
    benchmark::DoNotOptimize(cache.touched.data());
    i = (i + 1) % kQueries;
  }
}
BENCHMARK(BM_SphereQueryPlaced);

// A ball rolling across the terrain in small steps, with temporal coherence.
void BM_SphereRollingCoherent(benchmark::State& state) {
  const Terrain& t = Data();
  SphereCollider collider;
  collider.SetTemporalCoherence(state.range(0) != 0);
  SphereCache cache;
  float x = -100;
  for (auto _ : state) {
    x = x > 100 ? -100 : x + 0.01f;
    const float z = 0.3f * x;
    collider.Collide(cache, {{x, Height(x, z) + 0.95f, z}, 1.0f}, t.model);
    benchmark::DoNotOptimize(cache.touched.data());
  }
}
BENCHMARK(BM_SphereRollingCoherent)->Arg(0)->Arg(1);

void BM_RayClosest(benchmark::State& state) {
  const Terrain& t = Data();
  RayCollider collider;
  CollisionFaces faces;
  collider.SetDestination(&faces);
  collider.SetMaxDist(10);
  size_t i = 0, hits = 0, queries = 0;
  for (auto _ : state) {
    collider.Collide(t.rays[i], t.model);
    hits += faces.size();
    ++queries;
    i = (i + 1) % kQueries;
  }
  state.counters["hits/query"] = static_cast<double>(hits) / static_cast<double>(queries);
}
BENCHMARK(BM_RayClosest);

// A long grazing ray across the whole terrain, every hit reported.
void BM_RayAllHitsGrazing(benchmark::State& state) {
  const Terrain& t = Data();
  RayCollider collider;
  CollisionFaces faces;
  collider.SetDestination(&faces);
  collider.SetClosestHit(false);
  for (auto _ : state) {
    collider.Collide({{-120, 0.05f, -100}, VECTOR3{1, 0, 0.8f}.Normalized()}, t.model);
    benchmark::DoNotOptimize(faces.data());
  }
  state.counters["hits"] = static_cast<double>(faces.size());
}
BENCHMARK(BM_RayAllHitsGrazing);

}  // namespace

BENCHMARK_MAIN();
