// Save and load of a 3 MiB save container beside plain zlib level 9
// (compress2 / uncompress) on the same bytes. The container's save adds two
// scrambled file writes, their read-back, fsync and rename; its load adds
// the file read, unscrambling and the CRC-32. Ratios are printed at the end.
// On a busy machine, compare medians of interleaved runs:
//   bench_save --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true
//              --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "fs/file_man.h"
#include "fs/save_container.h"

using namespace zqv;

namespace {

const uint32_t kSize = cSaveContainer::kMaxDataSize;  // 3 MiB

// XML text with varying numbers, like the saves of the editors.
const std::string& Data() {
  static std::string data = [] {
    std::string text = "<?xml version=\"1.0\"?>\n<root>\n";
    uint32_t state = 11;
    while (text.size() < kSize) {
      state = state * 1664525u + 1013904223u;
      text += "  <lamp id=\"" + std::to_string(state % 4093) + "\" x=\"" + std::to_string(state >> 9) + "." +
              std::to_string(state % 10000) + "\" colour=\"" + std::to_string(state % 0xFFFFFF) + "\"/>\n";
    }
    text.resize(kSize);
    return text;
  }();
  return data;
}

// A fresh save folder for the run, removed at exit.
void UseTemporarySaveFolder() {
  static std::string folder = [] {
    char pattern[] = "/tmp/zqv_save_bench_XXXXXX";
    std::string made = mkdtemp(pattern);
    std::atexit([] { std::filesystem::remove_all(folder); });
    return made;
  }();
  GetSaveFolder() = folder + "/";
}

void BM_ContainerSave(benchmark::State& state) {
  UseTemporarySaveFolder();
  cSaveContainer container("bench.dat");
  for (auto _ : state) {
    if (!container.Save(Data().data(), kSize)) state.SkipWithError("Save failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}

void BM_Compress2(benchmark::State& state) {
  uLongf bound = compressBound(kSize);
  std::unique_ptr<Bytef[]> out(new Bytef[bound]);
  for (auto _ : state) {
    uLongf size = bound;
    if (compress2(out.get(), &size, reinterpret_cast<const Bytef*>(Data().data()), kSize, 9) != Z_OK) {
      state.SkipWithError("compress2 failed");
    }
    benchmark::DoNotOptimize(out.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}

void BM_ContainerLoad(benchmark::State& state) {
  UseTemporarySaveFolder();
  cSaveContainer container("bench.dat");
  if (!container.Save(Data().data(), kSize)) state.SkipWithError("Save failed");
  for (auto _ : state) {
    char* buffer = nullptr;
    uint32_t size = 0;
    if (!container.Load(&buffer, &size) || size != kSize) state.SkipWithError("Load failed");
    delete[] buffer;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}

void BM_Uncompress(benchmark::State& state) {
  uLongf bound = compressBound(kSize);
  std::unique_ptr<Bytef[]> packed(new Bytef[bound]);
  uLongf packedSize = bound;
  compress2(packed.get(), &packedSize, reinterpret_cast<const Bytef*>(Data().data()), kSize, 9);
  for (auto _ : state) {
    // A new buffer each time, as Load hands one to its caller.
    std::unique_ptr<Bytef[]> out(new Bytef[kSize + 1]);
    uLongf size = kSize;
    if (uncompress(out.get(), &size, packed.get(), packedSize) != Z_OK) state.SkipWithError("uncompress failed");
    benchmark::DoNotOptimize(out.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}

// Keeps each benchmark's time per iteration (the median when repeated) so
// the ratios can be printed.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median") {
        times[run.run_name.str()] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

BENCHMARK(BM_ContainerSave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Compress2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ContainerLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Uncompress)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ratio = [&](const char* ours, const char* plain) {
    auto a = reporter.times.find(ours);
    auto b = reporter.times.find(plain);
    if (a == reporter.times.end() || b == reporter.times.end() || b->second <= 0) return;
    std::printf("%s / %s = %.3f\n", ours, plain, a->second / b->second);
  };
  ratio("BM_ContainerSave/real_time", "BM_Compress2/real_time");
  ratio("BM_ContainerLoad/real_time", "BM_Uncompress/real_time");
  benchmark::Shutdown();
  return 0;
}
