#include "editor/editor_ids.h"

#include "editor/editor_print.h"
#include "kernel/kernel.h"
#include "kernel/random.h"

namespace zqv {

void cPolyIdRegistry::insert(int32_t id) {
  if (m_ids.insert(id).second && id >= 0 && id < kRandomIds) ++m_randomCount;
}

int32_t cPolyIdRegistry::smallestFreeAbove() const {
  int32_t candidate = kRandomIds;
  while (m_ids.count(candidate) != 0 || candidate == kReservedId) ++candidate;
  return candidate;
}

void cPolyIdRegistry::clear() {
  m_ids.clear();
  m_randomCount = 0;
}

namespace {
// Both registries, one set in the kernel: ids stay unique across editors and
// repeated loads.
struct sEditorIdsPart : iKernelApplicationPart {
  cPolyIdRegistry polyIds;
  std::unordered_set<std::string> placeIds;
};

sEditorIdsPart& EditorIds() { return GetKernel()->GetApplicationPart<sEditorIdsPart>(); }
}  // namespace

cPolyIdRegistry& PolyIdRegistry() { return EditorIds().polyIds; }

int32_t NewPolyId() {
  cPolyIdRegistry& registry = PolyIdRegistry();
  // Drawing on a full range would never end.
  if (registry.randomRangeFull()) {
    const int32_t id = registry.smallestFreeAbove();
    registry.insert(id);
    return id;
  }
  int32_t id = NextRandom();
  while (registry.contains(id)) id = NextRandom();
  registry.insert(id);
  return id;
}

void RegisterPolyId(int32_t id) {
  EditorPrint("mapIDPoly  %d \n", id);
  PolyIdRegistry().insert(id);
}

std::unordered_set<std::string>& UsedPlaceIds() { return EditorIds().placeIds; }

std::string NewPlaceId() {
  std::unordered_set<std::string>& used = UsedPlaceIds();
  // Count the random range's values in use only when the set could be
  // full; the common case draws at once.
  bool full = false;
  if (used.size() >= static_cast<size_t>(cPolyIdRegistry::kRandomIds)) {
    full = true;
    for (int32_t value = 0; value < cPolyIdRegistry::kRandomIds && full; ++value) {
      full = used.count(std::to_string(value)) != 0;
    }
  }
  if (full) {
    int32_t value = cPolyIdRegistry::kRandomIds;
    while (used.count(std::to_string(value)) != 0) ++value;
    std::string id = std::to_string(value);
    used.insert(id);
    return id;
  }
  std::string id = std::to_string(NextRandom());
  while (used.count(id) != 0) id = std::to_string(NextRandom());
  used.insert(id);
  return id;
}

}  // namespace zqv
