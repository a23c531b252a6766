// Matrix product, matrix inverse and vector normalisation, each beside GLM's
// equivalent. GLM stores the same sixteen floats (see tests/math), so both
// sides work on identical data.
#include <benchmark/benchmark.h>

#include <cstring>
#include <glm/glm.hpp>
#include <random>
#include <vector>

#include "math/matrix.h"

using namespace zqv;

namespace {

constexpr size_t kCount = 256;  // small enough to stay in L1

struct Inputs {
  std::vector<MATRIX4> a, b;
  std::vector<glm::mat4> ga, gb;
  std::vector<VECTOR3> v;
  std::vector<glm::vec3> gv;

  Inputs() {
    std::mt19937 engine(7);
    std::uniform_real_distribution<float> value(-4, 4);
    for (size_t i = 0; i < kCount; ++i) {
      MATRIX4 m, n;
      for (float& x : m.m) x = value(engine);
      for (float& x : n.m) x = value(engine);
      a.push_back(m);
      b.push_back(n);
      glm::mat4 gm, gn;
      std::memcpy(&gm, m.m, sizeof m.m);
      std::memcpy(&gn, n.m, sizeof n.m);
      ga.push_back(gm);
      gb.push_back(gn);
      const VECTOR3 w{value(engine), value(engine), value(engine)};
      v.push_back(w);
      gv.emplace_back(w.x, w.y, w.z);
    }
  }
};

const Inputs& Data() {
  static const Inputs inputs;
  return inputs;
}

void BM_MatrixMultiply(benchmark::State& state) {
  const Inputs& d = Data();
  std::vector<MATRIX4> out(kCount);
  for (auto _ : state) {
    for (size_t i = 0; i < kCount; ++i) out[i] = d.a[i] * d.b[i];
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_MatrixMultiplyGlm(benchmark::State& state) {
  const Inputs& d = Data();
  std::vector<glm::mat4> out(kCount);
  for (auto _ : state) {
    for (size_t i = 0; i < kCount; ++i) out[i] = d.gb[i] * d.ga[i];  // the same product, GLM's order
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_MatrixInverse(benchmark::State& state) {
  const Inputs& d = Data();
  std::vector<MATRIX4> out(kCount);
  for (auto _ : state) {
    for (size_t i = 0; i < kCount; ++i) MatrixInverse(&out[i], d.a[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_MatrixInverseGlm(benchmark::State& state) {
  const Inputs& d = Data();
  std::vector<glm::mat4> out(kCount);
  for (auto _ : state) {
    for (size_t i = 0; i < kCount; ++i) out[i] = glm::inverse(d.ga[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_Normalize(benchmark::State& state) {
  const Inputs& d = Data();
  std::vector<VECTOR3> out(kCount);
  for (auto _ : state) {
    for (size_t i = 0; i < kCount; ++i) out[i] = d.v[i].Normalized();
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_NormalizeGlm(benchmark::State& state) {
  const Inputs& d = Data();
  std::vector<glm::vec3> out(kCount);
  for (auto _ : state) {
    for (size_t i = 0; i < kCount; ++i) out[i] = glm::normalize(d.gv[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

}  // namespace

BENCHMARK(BM_MatrixMultiply);
BENCHMARK(BM_MatrixMultiplyGlm);
BENCHMARK(BM_MatrixInverse);
BENCHMARK(BM_MatrixInverseGlm);
BENCHMARK(BM_Normalize);
BENCHMARK(BM_NormalizeGlm);

BENCHMARK_MAIN();
