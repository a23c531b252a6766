#include "gfx/manager_collect.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace zqv {

namespace {

struct sCollector {
  int32_t order;
  void* manager;
  ManagerCollectFn collect;
};

struct sCollectors {
  std::mutex lock;
  std::vector<sCollector> list;  // sorted by order
};

sCollectors& Collectors() {
  static sCollectors collectors;
  return collectors;
}

}  // namespace

void AddManagerCollector(int32_t order, void* manager, ManagerCollectFn collect) {
  if (manager == nullptr || collect == nullptr) return;
  sCollectors& collectors = Collectors();
  std::lock_guard<std::mutex> guard(collectors.lock);
  auto after = std::upper_bound(collectors.list.begin(), collectors.list.end(), order,
                                [](int32_t value, const sCollector& item) { return value < item.order; });
  collectors.list.insert(after, sCollector{order, manager, collect});
}

void RemoveManagerCollector(void* manager) {
  sCollectors& collectors = Collectors();
  std::lock_guard<std::mutex> guard(collectors.lock);
  std::erase_if(collectors.list, [manager](const sCollector& item) { return item.manager == manager; });
}

// The list lock is held throughout, so a manager cannot be destroyed while
// its GC runs.
void CollectManagers() {
  sCollectors& collectors = Collectors();
  std::lock_guard<std::mutex> guard(collectors.lock);
  for (const sCollector& item : collectors.list) item.collect(item.manager);
}

}  // namespace zqv
