// The registries of polygon ids and place ids, kept by the kernel. Both
// editors draw their ids from NextRandom (0 to 32767) and keep them unique
// for as long as the kernel: polygon ids are never given back, place ids
// leave when their object is deleted or the placed list is cleared. Created
// on first use; main thread only, like the editors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_set>

namespace zqv {

// The polygon ids in use.
class cPolyIdRegistry {
 public:
  // How many values NextRandom can give.
  static constexpr int32_t kRandomIds = 32768;
  // The artwork lamp marks' pick id, never handed out.
  static constexpr int32_t kReservedId = 99990;

  bool contains(int32_t id) const { return m_ids.count(id) != 0; }
  void insert(int32_t id);
  size_t size() const { return m_ids.size(); }
  // True once every value NextRandom can give is taken.
  bool randomRangeFull() const { return m_randomCount >= kRandomIds; }
  // The smallest free id from kRandomIds up, never kReservedId.
  int32_t smallestFreeAbove() const;
  // Tools and fuzzers that load many files in one process start afresh.
  void clear();

 private:
  std::set<int32_t> m_ids;
  int32_t m_randomCount = 0;  // ids in 0..32767
};

cPolyIdRegistry& PolyIdRegistry();

// A fresh polygon id: NextRandom values until a free one; once all 32768
// are taken, the smallest free id from 32768 up.
int32_t NewPolyId();
// Enters an id read from a file; prints "mapIDPoly  %d \n".
void RegisterPolyId(int32_t id);

// The place ids in use.
std::unordered_set<std::string>& UsedPlaceIds();
// A fresh place id (decimal text), entered into UsedPlaceIds; once all
// 32768 values of NextRandom are taken, the smallest free number from
// 32768 up.
std::string NewPlaceId();

}  // namespace zqv
