// The table editor's data core: the object library (what can be placed),
// the objects placed on the table, the per-object choices of entry and
// texture, the edited polygons of each placed object's playfield texture,
// the side colours, the palette, the edit mode and the selections. The
// editor screen makes one and keeps it; main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "editor/editor_base_tools.h"
#include "editor/editor_records.h"
#include "math/matrix.h"

namespace zqv {

class cEditor : public editorBaseTools {
 public:
  static constexpr int32_t kPaletteSize = 40;
  static constexpr const char* kTableGroup = "rivovid";
  static constexpr const char* kPlacedFile = "editorplaced.dat";
  static constexpr const char* kPolyFile = "editorpoly.dat";

  // Reads the library name + ".xml", adds the table's own object of group
  // "rivovid", selects that group and fills the palette.
  explicit cEditor(const std::string& libraryName);
  ~cEditor() override;

  // The callback: rebuilds every placed object's parts (twice), with the
  // pick name table emptied before each walk.
  void onChanged(void* argument) override;
  void refreshPlacedObjects(void* argument);

  // --- library ---
  void loadLibrary(const std::string& libraryName);
  // The id under which the group is stored; empty when not found.
  std::string groupName(const sLibraryGroup* group) const;
  std::string currentGroupName() const;
  sLibraryGroup* groupOfPlaced(const sPlacedObject& object);
  // True when a mesh id of the entry is exactly "*matcover*" or "*playfield*".
  static bool needsEditedTexture(const sLibraryEntry* entry);

  // --- placed objects and their options ---
  void copyOptions(const std::string& sourcePlaceId, const std::string& targetPlaceId);
  sPlacedObject* findPlaced(const std::string& placeId);
  // Position in placed + 1 of the first object with the place id; 0 when none.
  int32_t pickIdOf(const std::string& placeId) const;
  // Row-vector M = R x T with the mirror flags; translation only on request.
  static MATRIX4* placementMatrix(MATRIX4* out, const sPlacedObject& object, bool translationOnly);
  // Adds to the object selection; a toggle removes a selected one. The
  // table's own object is only ever selected alone.
  void selectPlaced(sPlacedObject* object, bool toggle);
  // The group's last object on the table becomes current and the group with
  // its first entry (or base) the library choice. A group the library lacks,
  // or one with neither entries nor bases, leaves group and entry null.
  void selectGroupByName(const std::string& name);
  // Empties placed; each place id leaves UsedPlaceIds.
  void clearPlaced();

  // --- polygons ---
  // Copies a polygon (with its link-group partners, into a new group) on
  // new top layers; the new id, or 999999.
  int32_t duplicatePoly(int32_t polyID, std::vector<int32_t>& newIds, std::vector<int32_t>& doneGroups);
  // The highest layer of currentPolys, at least 1.
  int32_t maxPolyLayer() const;
  // The last polygon becomes the selected one; its layer, or 0.
  int32_t selectLastPoly();
  // The index of the polygon in currentPolys, or 999999.
  int32_t indexOfPoly(int32_t polyID) const;
  // The current object's polygon list becomes active (when its entry needs
  // an edited texture).
  void openEditedTexture();

  // --- parts of placed objects ---
  // The bases of the group (when drawBases is set) to loadPart with no
  // pattern, then the entry with the pattern given.
  void loadGroupParts(sLibraryGroup* group, const MATRIX4& placement, sLibraryEntry* entry, int32_t fileIndex,
                      const char* pattern);
  // The bases (when drawBases is set), then the place id's entry when it has one.
  void updateGroupParts(sLibraryGroup* group, const MATRIX4& placement, const std::string& placeId);
  // The bases always, then the place id's entry when it has one.
  void drawGroupParts(sLibraryGroup* group, const MATRIX4& placement, const std::string& placeId);
  // The entry's model registered under its file, loaded from
  // "object/editor/" + path + "/" on first use; null when it cannot be had.
  cObjectEntry* getEntryModel(const sLibraryEntry& entry);
  void loadPart(sLibraryGroup* group, sLibraryEntry* entry, const MATRIX4& placement, const char* pattern,
                int32_t fileIndex);
  void updatePart(sLibraryGroup* group, sLibraryEntry* entry, const MATRIX4& placement, const std::string& placeId);
  // 0 when the model is missing.
  int32_t drawPart(sLibraryGroup* group, sLibraryEntry* entry, const MATRIX4& placement, const std::string& placeId);

  // --- views and targets ---
  // The name of the object's playfield render target, made on first use;
  // empty when no placed object (or no group entry or base) has it.
  std::string playfieldTarget(std::string placeId);
  void setViewCamera();
  // The stencil outline of one placed object; nothing for null.
  void drawPlacedContour(sPlacedObject* object);
  // Resets the 40 cells of the grid dialog.
  void clearGridDialog();

  // --- data files ("editorplaced.dat", "editorpoly.dat" in the save folder) ---
  // With encodeOnly the text is only encoded in memory: nothing is written
  // and the result is false. Otherwise true.
  bool savePlaced(bool encodeOnly);
  bool savePoly(bool encodeOnly);
  // False when the file gives no root element (or with readNothing, which
  // reads nothing); otherwise true.
  bool loadPlaced(bool readNothing);
  bool loadPoly(bool readNothing);
  // The document texts, and reading them from memory (what the loads do
  // after the save container).
  std::string placedText() const;
  std::string polyText() const;
  bool readPlaced(const char* text, size_t length);
  bool readPoly(const char* text, size_t length);

  // --- members, in the core's order ---
  uint8_t frameFlag = 0;             // zeroed by the rendering every frame
  int32_t diagnosticsCountdown = 3;  // while positive, missing textures are printed
  std::unordered_map<std::string, sTextureSet> textures;
  std::unordered_map<std::string, sLibraryGroup> groups;
  std::list<sPlacedObject> placed;
  // Icon drawing flags: draw the references, draw the bases, draw only the
  // current group.
  uint8_t drawReferences = 1;
  uint8_t drawBases = 1;
  uint8_t drawCurrentGroupOnly = 0;
  std::array<uint32_t, kPaletteSize> palette{};
  const MATRIX4* referenceParent = nullptr;  // set only while references are drawn
  int32_t viewFlag = 1;                      // 1 the 3D view, 0 the 2D view
  std::string screenText = "none";
  std::string screenText2;
  bool polyMode = false;               // the screen's polygon tools are active
  std::vector<std::string> pickNames;  // object names in pick-id order, filled while refreshing
  std::string screenText3;
  std::string editMode = "editMesh";
  int32_t panelChoice = 0;
  sMeshOverride* meshOverride = nullptr;
  sLibraryEntry* currentEntry = nullptr;
  sLibraryGroup* currentGroup = nullptr;
  sLibraryEntry* rememberedEntry = nullptr;
  sLibraryGroup* rememberedGroup = nullptr;
  sPlacedObject* selectedObject = nullptr;
  qvector<sPlacedObject*> selection;
  bool referenceMode = false;
  int32_t screenValue = 0;
  int32_t screenValue2 = 0;
  VECTOR3 startPoint{-20.0f, 0.0f, -20.0f};
  uint8_t selectMenuVisible = 0;
  uint8_t hideSelectionItem = 1;
  int32_t sideBoxColumn = 0;
  uint32_t sideBoxColors[4][4] = {};
  uint32_t sidelineColor = 0xFFFFFFFFu;
  int32_t sideBoxRow = 0;
  std::unordered_map<std::string, qvector<sPolyEntry>> editedTx;
  qvector<sPolyEntry>* currentPolys = nullptr;
  // Generated objects the screen's load step releases (playfield targets).
  qvector<std::string> generatedNames;
  uint8_t linkedMeshCache = 1;
  int32_t selectedPoly = kNoPoly;
  qvector<int32_t> selectedPolys;
  int32_t currentLayer = 1;
  int32_t panelCount = 40;
  std::unordered_map<std::string, sPaintSet> paints;
  int32_t screenValue3 = 0;
  qvector<sPanelItem> panelItems;
  qvector<sPanelItem> shownItems;
  VECTOR3 tableHalfExtents{35.0f, 0.0f, 80.0f};
  std::map<std::string, uint32_t> meshGenerations;  // polygon mesh object -> stamp
  uint8_t linkedMeshRebuild = 0;

  // Drawing state.
  VECTOR3 pivot{0, 0, 0};
  float fieldOfView3D = 35.0f;
  int32_t contourActive = 0;
  float runningTime = 0.0f;
  MATRIX4 currentPlacement{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
};

}  // namespace zqv
