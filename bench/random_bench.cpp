// The global generator beside the standard library's minimal-standard LCG and
// GLM's random (which draws from std::rand), one value per iteration.
#include <benchmark/benchmark.h>

#include <glm/gtc/random.hpp>
#include <random>

#include "kernel/random.h"

using namespace zqv;

namespace {

void BM_NextRandom(benchmark::State& state) {
  SetRandomSeed(1);
  for (auto _ : state) benchmark::DoNotOptimize(NextRandom());
}
BENCHMARK(BM_NextRandom);

void BM_MinstdRand(benchmark::State& state) {
  std::minstd_rand generator(1);
  for (auto _ : state) benchmark::DoNotOptimize(generator());
}
BENCHMARK(BM_MinstdRand);

void BM_GlmLinearRand(benchmark::State& state) {
  std::srand(1);
  for (auto _ : state) benchmark::DoNotOptimize(glm::linearRand(0, 32767));
}
BENCHMARK(BM_GlmLinearRand);

void BM_RandomGeneratorInt(benchmark::State& state) {
  cRandom<int> generator(1);
  generator.SetRange(0, 32767);
  for (auto _ : state) benchmark::DoNotOptimize(generator.Next());
}
BENCHMARK(BM_RandomGeneratorInt);

}  // namespace

BENCHMARK_MAIN();
