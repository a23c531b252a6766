// The table editor's data core: the object library (what can be placed),
// the objects placed on the table, the per-object choices of entry and
// texture, the edited polygons of each placed object's playfield texture,
// the side colours, the palette, the edit mode and the selections. The
// editor screen makes one and keeps it; main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "editor/editor_base_tools.h"
#include "editor/editor_records.h"
#include "editor/internal/arrange.h"
#include "editor/internal/files.h"
#include "editor/internal/model_parts.h"
#include "editor/internal/panel_state.h"
#include "editor/internal/render.h"
#include "editor/poly_shape.h"
#include "math/matrix.h"

namespace zqv {

class cEditor : public editorBaseTools {
 public:
  static constexpr int32_t kPaletteSize = 40;
  static constexpr const char* kTableGroup = "rivovid";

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
  // The current object's polygon list becomes active (when its entry needs
  // an edited texture).
  void openEditedTexture();

  // --- parts of placed objects ---
  cEditorModelParts& modelParts() { return modelParts_; }
  // The entry's model, loaded on first use; null when it cannot be had.
  cObjectEntry* getEntryModel(const sLibraryEntry& entry) { return modelParts_.getEntryModel(entry); }

  // --- polygon meshes ---
  // The shapes' curve files come from the paint set "shape" (the shape
  // builders are the base's); a wooden fill gets "wood01", any other none.
  void itemFile(const std::string& kind, uint32_t index, std::string& file, std::string& folder) override;
  void applyShapeWood(const std::string& fillName, bool wood) override;
  // The meshes of the polygon's whole link group, built by its first member
  // only (built set); the wood flag when built, else false.
  bool buildWeldedMesh(const sPolyEntry& poly, bool& built, std::string& fillName, std::string& outlineName, bool wood);
  // The gradient's texture on the shared "simpleQuad64x64"; true.
  bool buildGradient(int32_t index, std::string& quadName);
  // The file of the paint set at the number and its folder ("object/editor/"
  // + path + "/"); both unchanged for a number outside the set.
  void getPaintFile(const std::string& id, int32_t number, std::string& fileName, std::string& folder);

  // --- rendering (the render part's passes) ---
  cEditorRender& render() { return render_; }
  void renderScene() { render_.renderScene(); }
  void renderIndexPass() { render_.renderIndexPass(); }
  void drawEditedTexture(const char* placeId, bool gradientsOnly) { render_.drawEditedTexture(placeId, gradientsOnly); }
  void drawPlacedObject(const sPlacedObject& object) { render_.drawPlacedObject(object); }
  // The playfield artwork composition of the current polygon list.
  void drawPolygons(int32_t pass, const char* plainShader, const char* texturedShader, const char* placeId,
                    int32_t forTexture, bool gradientsOnly);

  // One pixel of a texture at (x, y) in 0..1 as alpha << 24 | red << 16 |
  // green << 8 | blue; 0 outside it, 0xFFFFFFFF when it cannot be read.
  uint32_t readPixel(const char* textureName, float x, float y, bool flip);

  // --- selection and arrangement (the arrangement part's steps) ---
  cEditorArrange& arrange() { return arrange_; }
  void selectPoly(int32_t polyID, bool clear, bool toggle) { arrange_.selectPoly(polyID, clear, toggle); }
  void rectSelectPlaced(const VECTOR3& a, const VECTOR3& b, bool toggle) { arrange_.rectSelectPlaced(a, b, toggle); }
  void rectSelectPolys(const VECTOR3& a, const VECTOR3& b, bool toggle) { arrange_.rectSelectPolys(a, b, toggle); }
  void sortPolySelection() { arrange_.sortPolySelection(); }
  void clearSelection() { arrange_.clearSelection(); }
  void updateSelectionPivot() { arrange_.updateSelectionPivot(); }
  void updatePolyPivot() { arrange_.updatePolyPivot(); }
  void setCurrentPoly(int32_t polyID) { arrange_.setCurrentPoly(polyID); }
  void updateCurrentPoly() { arrange_.updateCurrentPoly(); }
  bool isOffTable(const sPlacedObject& object) const { return arrange_.isOffTable(object); }
  void selectLibraryOf(const sPlacedObject& object) { arrange_.selectLibraryOf(object); }
  void restoreLibrarySelection() { arrange_.restoreLibrarySelection(); }
  void addPlaced(bool resolveEntry) { arrange_.addPlaced(resolveEntry); }
  void newPlacedFromEntry(bool resolveEntry) { arrange_.newPlacedFromEntry(resolveEntry); }
  void removeUnplaced() { arrange_.removeUnplaced(); }
  void purgeUnusedPlaceIds() { arrange_.purgeUnusedPlaceIds(); }
  void duplicateSelected() { arrange_.duplicateSelected(); }
  void duplicateSelectedPolys() { arrange_.duplicateSelectedPolys(); }
  void lowerPolyLayer(sPolyEntry& poly) { arrange_.lowerPolyLayer(poly); }
  void raisePolyLayer(sPolyEntry& poly) { arrange_.raisePolyLayer(poly); }
  void weldSelectedPolys() { arrange_.weldSelectedPolys(); }
  void rebuildPolyTexture(bool gradientsOnly) { arrange_.rebuildPolyTexture(gradientsOnly); }
  void rebuildAllPolyTextures() { arrange_.rebuildAllPolyTextures(); }
  void refreshPanels() { arrange_.refreshPanels(); }
  int32_t indexOfPoly(int32_t polyID) const { return arrange_.indexOfPoly(polyID); }
  int32_t deleteSelectedPolygons() { return arrange_.deleteSelectedPolygons(); }
  int32_t dropPolygonsOutside() { return arrange_.dropPolygonsOutside(); }

  // --- the selection panel ---
  // The panel's items for the edit mode (a page of 40 from "polybase"),
  // copied to shownItems.
  void buildPanelItems();
  // Applies a click on the cell named (its trailing number - 1 is the item)
  // and builds the panel again.
  void onPanelItem(const std::string& controlName);
  // The reference walkers, depth first through each referenced group's
  // first entry. With a counter the groups are only counted.
  void listReferenceGroups(const sLibraryEntry* entry, int32_t* counter = nullptr);
  void listReferenceMeshes(const sLibraryEntry* entry);
  void listReferenceTextures(const sLibraryEntry* entry);
  // The last referenced "baseform" group (and its first entry) becomes current.
  void selectBaseForm(const sLibraryEntry* entry);
  // Once a frame: the menu's visibility, the side-wall colours, a few icons,
  // parked objects, the current object, and the tool panels' enable states.
  void updatePanels(float frameTime) { panelState_.updatePanels(frameTime); }
  cEditorPanelState& panelState() { return panelState_; }
  // At most `most` pending panel items rendered into their icon targets,
  // from the back of the list.
  void renderIcons(int32_t most, float frameTime);

  // --- playfield items ---
  void createPlayfieldTargets();
  // The outline of the top of the object's playfield or cover meshes:
  // points (x, z, 0) in chain order.
  sPolyContour getCoverPoly(cObjectEntry* object);
  // The stroke object name + "_stroke_" around that outline, made once.
  void buildCoverStroke(std::string& name, cObjectEntry* cover);

  // --- views and targets ---
  // The name of the object's playfield render target, made on first use;
  // empty when no placed object (or no group entry or base) has it.
  std::string playfieldTarget(std::string placeId);
  void setViewCamera();
  // Resets the 40 cells of the grid dialog.
  void clearGridDialog();

  // --- data files ("editorplaced.dat", "editorpoly.dat" in the save folder) ---
  // The saves only encode with encodeOnly (false); the loads read nothing
  // with readNothing (false).
  bool savePlaced(bool encodeOnly) { return cEditorFiles::savePlaced(*this, encodeOnly); }
  bool savePoly(bool encodeOnly) { return cEditorFiles::savePoly(*this, encodeOnly); }
  bool loadPlaced(bool readNothing) { return cEditorFiles::loadPlaced(*this, readNothing); }
  bool loadPoly(bool readNothing) { return cEditorFiles::loadPoly(*this, readNothing); }

  // --- members, in the core's order ---
  int32_t diagnosticsCountdown = 3;  // while positive, missing textures are printed
  std::unordered_map<std::string, sTextureSet> textures;
  std::unordered_map<std::string, sLibraryGroup> groups;
  std::list<sPlacedObject> placed;
  std::array<uint32_t, kPaletteSize> palette{};
  int32_t viewFlag = 1;  // 1 the 3D view, 0 the 2D view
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
  std::map<std::string, uint32_t> meshGenerations;  // polygon mesh object -> stamp
  uint8_t linkedMeshRebuild = 0;
  // The screen's current pointer tool ("none", "color_poly", ...).
  std::string toolName = "none";

  // Drawing state.
  VECTOR3 pivot{0, 0, 0};
  float fieldOfView3D = 35.0f;
  float runningTime = 0.0f;

 private:
  cEditorModelParts modelParts_{*this};
  cEditorPanelState panelState_{*this};
  cEditorArrange arrange_{*this};
  cEditorRender render_{*this};

  friend class cEditorCompose;
  friend class cEditorIcons;
  friend class cEditorFiles;
  friend class cEditorPanels;
  friend class cEditorContour;
  friend class cEditorArrange;
  friend class cEditorModelParts;
  friend class cEditorPanelState;
  friend class cEditorRender;
};

}  // namespace zqv
