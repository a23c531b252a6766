// Reading every entry of a 50 MiB content package through the file layer,
// beside `unzip -p` of the same plain archive to /dev/null. The package is
// made at start in a temporary folder; the second benchmark reports the
// ratio of the two times as "package_over_unzip".
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fs/archive.h"
#include "fs/file_man.h"
#include "fs/scramble.h"

using namespace zqv;

namespace {

constexpr size_t kFileCount = 200;
constexpr size_t kFileSize = 256 * 1024;  // 200 x 256 KiB = 50 MiB

struct sBenchPackage {
  std::string folder;
  std::string zip;
  std::vector<std::string> names;
  bool ready = false;

  ~sBenchPackage() {
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }
};

// Files of three kinds: script-like text, tables of numbers and noisy
// bytes from a small alphabet; all of them deflate, to different degrees.
std::string MakeFile(size_t index) {
  static const char* const kWords[] = {"ball", "flipper", "bumper", "ramp",  "score", "light", "target", "kick",
                                       "spin", "drain",   "tilt",   "bonus", "multi", "ball",  "lock",   "jackpot"};
  std::string bytes;
  bytes.reserve(kFileSize + 64);
  uint32_t x = static_cast<uint32_t>(index) * 2654435761u + 12345;
  auto next = [&x]() {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
  };
  while (bytes.size() < kFileSize) {
    switch (index % 3) {
      case 0:
        bytes += kWords[next() % 16];
        bytes += (next() % 8 == 0) ? '\n' : ' ';
        break;
      case 1: bytes += std::to_string(next() % 100000) + "," + std::to_string(next() % 1000) + "\n"; break;
      default: bytes += static_cast<char>('a' + next() % 20); break;
    }
  }
  bytes.resize(kFileSize);
  return bytes;
}

sBenchPackage& Package() {
  static sBenchPackage package;
  if (package.ready) return package;
  char pattern[] = "/tmp/zqv_zip_bench_XXXXXX";
  if (mkdtemp(pattern) == nullptr) return package;
  package.folder = pattern;
  std::string source = package.folder + "/src";
  for (size_t i = 0; i < kFileCount; ++i) {
    std::string name = "data/set" + std::to_string(i % 8) + "/file" + std::to_string(i) + ".dat";
    std::filesystem::create_directories(std::filesystem::path(source + "/" + name).parent_path());
    std::ofstream(source + "/" + name, std::ios::binary) << MakeFile(i);
    package.names.push_back(name);
  }
  package.zip = package.folder + "/plain.zip";
  std::string command = "cd '" + source + "' && zip -q -X -D -r '" + package.zip + "' .";
  if (std::system(command.c_str()) != 0) return package;
  std::ifstream in(package.zip, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ScrambleContentAlt(bytes.data(), 0, static_cast<uint32_t>(bytes.size()));
  std::ofstream(package.folder + "/content.ask", std::ios::binary) << bytes;
  package.ready = true;
  return package;
}

double g_packageSeconds = 0.0;

void BM_ReadPackage(benchmark::State& state) {
  sBenchPackage& package = Package();
  if (!package.ready) {
    state.SkipWithError("could not make the package (is zip installed?)");
    return;
  }
  std::vector<char> buffer;
  int64_t bytes = 0;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    ArchiveIndex().clear();
    cFileMan_Zip::ScanArchive("#" + package.folder + "/content.ask", "");
    for (const std::string& name : package.names) {
      cFileMan entry(name, FILEMAN_BINARY | FILEMAN_READ);
      int32_t size = entry.GetInterface()->GetSize();
      buffer.resize(static_cast<size_t>(size));
      int32_t n = entry.Read(buffer.data(), static_cast<uint32_t>(size));
      if (n != static_cast<int32_t>(kFileSize)) state.SkipWithError("short entry");
      bytes += n;
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  g_packageSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / state.iterations();
  state.SetBytesProcessed(bytes);
}

void BM_UnzipToDevNull(benchmark::State& state) {
  sBenchPackage& package = Package();
  if (!package.ready) {
    state.SkipWithError("could not make the package (is zip installed?)");
    return;
  }
  std::string command = "unzip -p '" + package.zip + "' > /dev/null";
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("unzip failed");
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / state.iterations();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileCount * kFileSize);
  if (g_packageSeconds > 0.0) state.counters["package_over_unzip"] = g_packageSeconds / seconds;
}

BENCHMARK(BM_ReadPackage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_UnzipToDevNull)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
