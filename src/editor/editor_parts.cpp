#include "editor/editor.h"
#include "model/object_entry.h"
#include "model/object_manager.h"

namespace zqv {

void cEditor::loadGroupParts(sLibraryGroup* group, const MATRIX4& placement, sLibraryEntry* entry, int32_t fileIndex,
                             const char* pattern) {
  if (group == nullptr) return;
  if (drawBases != 0) {
    for (sLibraryEntry& base : group->bases) loadPart(group, &base, placement, nullptr, fileIndex);
  }
  loadPart(group, entry, placement, pattern, fileIndex);
}

void cEditor::updateGroupParts(sLibraryGroup* group, const MATRIX4& placement, const std::string& placeId) {
  if (group == nullptr) return;
  if (drawBases != 0) {
    for (sLibraryEntry& base : group->bases) updatePart(group, &base, placement, placeId);
  }
  if (group->hasEntryFor(placeId)) updatePart(group, &group->getEntry(placeId), placement, placeId);
}

void cEditor::drawGroupParts(sLibraryGroup* group, const MATRIX4& placement, const std::string& placeId) {
  if (group == nullptr) return;
  for (sLibraryEntry& base : group->bases) drawPart(group, &base, placement, placeId);
  if (group->hasEntryFor(placeId)) drawPart(group, &group->getEntry(placeId), placement, placeId);
}

cObjectEntry* cEditor::getEntryModel(const sLibraryEntry& entry) {
  if (m_manObject == nullptr || entry.file.empty()) return nullptr;
  if (cObjectEntry* loaded = m_manObject->Lookup(entry.file)) return loaded;
  return m_manObject->Load("object/editor/" + entry.path + "/", entry.file, "", 0, 0);
}

// The part routines draw once the placed-object drawing is built.
void cEditor::loadPart(sLibraryGroup*, sLibraryEntry*, const MATRIX4&, const char*, int32_t) {}
void cEditor::updatePart(sLibraryGroup*, sLibraryEntry*, const MATRIX4&, const std::string&) {}
int32_t cEditor::drawPart(sLibraryGroup*, sLibraryEntry*, const MATRIX4&, const std::string&) { return 0; }
void cEditor::drawPlacedContour(sPlacedObject*) {}

}  // namespace zqv
