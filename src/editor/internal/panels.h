// The steps of the editor's panels: the items listed under the page rule,
// the reference walk, the lone choice taken, the build's passes, the erase
// of placed objects, and a polygon or a colour from a panel item.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace zqv {

class cEditor;
struct sLibraryGroup;
struct sLibraryEntry;
struct sMeshOverride;
struct sPlacedObject;

class cEditorPanels {
 public:
  // True when the build must run again (a single texture choice was taken).
  static bool buildPanelItemsOnce(cEditor& s);
  // An item under the page rule (listed only while the running position is
  // on the page), and one appended whatever the page.
  static void addPanelItem(cEditor& s, sLibraryGroup* group, sLibraryEntry* entry, int32_t value, int32_t kind,
                           const std::string* text = nullptr, const std::string& label = std::string());
  static void appendPanelItem(cEditor& s, sLibraryGroup* group, sLibraryEntry* entry, int32_t value, int32_t kind,
                              const std::string* text = nullptr, const std::string& label = std::string());
  // The first mesh override whose texture slot offers two or more files,
  // before any "matcover" mesh; null when none.
  static const sMeshOverride* findTextureSlot(cEditor& s, const sLibraryEntry& entry);
  static void walkReferences(cEditor& s, const sLibraryEntry* entry, int32_t depth,
                             const std::function<void(sLibraryGroup&, sLibraryEntry&)>& visit);
  // Erases the objects; none of them stays selected, current or in
  // UsedPlaceIds.
  static void erasePlacedIf(cEditor& s, const std::function<bool(const sPlacedObject&)>& doomed);
  static void addPolyFromPanel(cEditor& s, const std::string& mode, int32_t index);
  static void applyPanelColour(cEditor& s, const std::string& mode, int32_t index);

 private:
  static int32_t panelBase(const cEditor& s);
  static void takeOnlyChoice(cEditor& s, size_t firstItem, const char* mode);
  // buildPanelItemsOnce's steps: the current entry's textures or
  // references (true when a lone choice switched the mode), every group.
  static bool listEntryPanelItems(cEditor& s, sLibraryGroup* group, sLibraryEntry* entry);
  static void listGroupPanelItems(cEditor& s, int32_t first);
};

}  // namespace zqv
