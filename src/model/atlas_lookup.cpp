#include "model/atlas_lookup.h"

#include <atomic>

namespace zqv {

namespace {

std::atomic<AtlasItemFinder>& Finder() {
  static std::atomic<AtlasItemFinder> finder{nullptr};
  return finder;
}

}  // namespace

AtlasItemFinder GetAtlasItemFinder() { return Finder().load(); }
void SetAtlasItemFinder(AtlasItemFinder finder) { Finder().store(finder); }

const sAtlasItem* FindAtlasItem(const std::string& name) {
  AtlasItemFinder finder = Finder().load();
  return finder != nullptr ? finder(name) : nullptr;
}

}  // namespace zqv
