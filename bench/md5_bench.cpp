// MD5 of 256 MiB: ours in memory beside the system's md5sum on the same bytes
// from a file (warm in the page cache after the first run).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "fs/md5.h"

using namespace zqv;

namespace {

const size_t kSize = 256u << 20;

const std::string& Data() {
  static std::string data = [] {
    std::string d(kSize, '\0');
    std::mt19937_64 random(5);
    for (size_t i = 0; i + 8 <= d.size(); i += 8) {
      uint64_t v = random();
      std::memcpy(&d[i], &v, 8);
    }
    return d;
  }();
  return data;
}

const std::string& DataFile() {
  static std::string path = [] {
    char name[] = "/tmp/md5benchXXXXXX";
    int fd = mkstemp(name);
    FILE* f = fdopen(fd, "wb");
    std::fwrite(Data().data(), 1, Data().size(), f);
    std::fclose(f);
    std::atexit([] { std::remove(DataFile().c_str()); });
    return std::string(name);
  }();
  return path;
}

void BM_cMD5(benchmark::State& state) {
  const std::string& data = Data();
  for (auto _ : state) {
    cMD5 md5;
    md5.Update(data.data(), data.size());
    md5.Finalize();
    benchmark::DoNotOptimize(md5.Digest());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

void BM_md5sum(benchmark::State& state) {
  std::string command = "md5sum " + DataFile() + " > /dev/null";
  for (auto _ : state) {
    int rc = std::system(command.c_str());
    benchmark::DoNotOptimize(rc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

}  // namespace

BENCHMARK(BM_cMD5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_md5sum)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
