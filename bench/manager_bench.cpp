// 8 threads asking for the same 1,000 names in overlapping orders: the
// resource manager's get-or-load beside a plain map under one mutex. After
// the first pass every request finds its name, as in a running game.
#include <benchmark/benchmark.h>

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "gfx/resource_manager.h"

using namespace zqv;

namespace {

constexpr int kNames = 1000;
constexpr int kThreads = 8;

const std::vector<std::string>& Names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (int i = 0; i < kNames; ++i) list.push_back("object/common/shared/texture_" + std::to_string(i));
    return list;
  }();
  return names;
}

// Thread t walks the names with its own stride from its own start, so all
// threads keep meeting on the same names.
int NameIndex(int thread, int64_t step) { return static_cast<int>((thread * 131 + step * (7 + 2 * thread)) % kNames); }

enum BENCH_MEM_TYPE : int32_t {};

class cBenchEntry : public cManagerEx<BENCH_MEM_TYPE, cBenchEntry> {};

class cBenchManager : public cManagerThreadSafe<cBenchEntry> {
 public:
  cBenchEntry* Get(const std::string& name) {
    cBenchEntry* entry = nullptr;
    if (!BeginLoad(name, entry, MANAGER_STATIC, [](cBenchEntry*) { return false; })) return entry;
    entry = new cBenchEntry();
    FinishLoad(std::string(), name, entry, MANAGER_STATIC, 0, false);
    return entry;
  }
};

struct sPlainMap {
  std::mutex lock;
  std::unordered_map<std::string, cBenchEntry*> map;

  cBenchEntry* Get(const std::string& name) {
    std::lock_guard<std::mutex> guard(lock);
    cBenchEntry*& entry = map[name];
    if (entry == nullptr) entry = new cBenchEntry();
    return entry;
  }
  ~sPlainMap() {
    for (auto& [name, entry] : map) delete entry;
  }
};

cBenchManager* g_manager = nullptr;
sPlainMap* g_plain = nullptr;

void BM_ManagerThreadSafe(benchmark::State& state) {
  if (state.thread_index() == 0) g_manager = new cBenchManager();
  const std::vector<std::string>& names = Names();
  int64_t step = 0;
  for (auto _ : state) {
    cBenchEntry* entry = g_manager->Get(names[NameIndex(state.thread_index(), step++)]);
    benchmark::DoNotOptimize(entry);
  }
  state.SetItemsProcessed(state.iterations());
  if (state.thread_index() == 0) {
    delete g_manager;
    g_manager = nullptr;
  }
}

void BM_PlainMapOneMutex(benchmark::State& state) {
  if (state.thread_index() == 0) g_plain = new sPlainMap();
  const std::vector<std::string>& names = Names();
  int64_t step = 0;
  for (auto _ : state) {
    cBenchEntry* entry = g_plain->Get(names[NameIndex(state.thread_index(), step++)]);
    benchmark::DoNotOptimize(entry);
  }
  state.SetItemsProcessed(state.iterations());
  if (state.thread_index() == 0) {
    delete g_plain;
    g_plain = nullptr;
  }
}

BENCHMARK(BM_ManagerThreadSafe)->Threads(kThreads)->UseRealTime();
BENCHMARK(BM_PlainMapOneMutex)->Threads(kThreads)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
