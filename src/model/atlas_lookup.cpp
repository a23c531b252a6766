#include "model/atlas_lookup.h"

#include "model/model_links.h"

namespace zqv {

AtlasItemFinder GetAtlasItemFinder() { return ModelLinks().atlasFinder.load(); }
void SetAtlasItemFinder(AtlasItemFinder finder) { ModelLinks().atlasFinder.store(finder); }

const sAtlasItem* FindAtlasItem(const std::string& name) {
  AtlasItemFinder finder = GetAtlasItemFinder();
  return finder != nullptr ? finder(name) : nullptr;
}

}  // namespace zqv
