#include "editor/editor_records.h"

#include "editor/editor_ids.h"

namespace zqv {

sGroupOption sLibraryGroup::MakeBaseOption() {
  sGroupOption option;
  option.textureMap["base"] = 0;
  return option;
}

sLibraryGroup::sLibraryGroup() {
  ResetEditorMap(options);
  options["base"] = MakeBaseOption();
}

sGroupOption& sLibraryGroup::optionFor(const std::string& placeId) {
  auto found = options.find(placeId);
  if (found != options.end()) return found->second;
  auto base = options.find("base");
  if (base != options.end()) return base->second;
  return options.emplace("base", MakeBaseOption()).first->second;
}

int32_t sLibraryGroup::indexOf(const sLibraryEntry* entry) const {
  for (size_t i = 0; i < entries.size(); ++i) {
    if (&entries.at(i) == entry) return static_cast<int32_t>(i);
  }
  return entryCount();
}

void sLibraryGroup::setOptionObject(const std::string& placeId, int32_t objID) { options[placeId].objID = objID; }

bool sLibraryGroup::hasEntryFor(const std::string& placeId) {
  const int32_t objID = optionFor(placeId).objID;
  return objID >= 0 && objID < entryCount();
}

sLibraryEntry& sLibraryGroup::getEntry(const std::string& placeId) { return entries[optionFor(placeId).objID]; }

sPolyEntry NewPolyEntry() {
  sPolyEntry entry;
  entry.polyID = NewPolyId();
  return entry;
}

}  // namespace zqv
