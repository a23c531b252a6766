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
#include "editor/poly_shape.h"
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

  // --- placed-object parts ---
  // out = T x placement, T centring the model's box in x and z.
  static MATRIX4* partMatrix(MATRIX4* out, const cObjectEntry* model, const MATRIX4& placement);
  // With a parent: the part turned by the parent's rotation in the frame of
  // its first mesh's base matrix.
  static MATRIX4* partDrawMatrix(MATRIX4* out, const cObjectEntry* model, const MATRIX4& placement,
                                 const MATRIX4* parent);
  // The part's box (min x, y, z, max x, y, z): its "reference" meshes and
  // the parts its references attach.
  void getPartBounds(sLibraryGroup* group, sLibraryEntry* entry, const MATRIX4& placement, float box[6]);
  void getAttachedBounds(cObjectEntry* parent, const std::pair<std::string, std::string>& attached, float box[6]);
  // The merged local boxes of the meshes named exactly "reference".
  static void getReferenceMeshBounds(const cObjectEntry* object, VECTOR3* minimum, VECTOR3* maximum);
  // Texture, shader and reflection cube of the meshes matching the pattern.
  void applyMaterial(cObjectEntry* object, const std::string& pattern, const std::string& setName,
                     const std::string& material, int32_t fileIndex, const std::string& placeId);
  // "txcoordOffs" of the callback text's shader (while refreshing),
  // "lightmap" and "lightmap_test".
  void setLightmapOffset(float x, float y, float z, float w);

  // --- rendering ---
  // The object view (all objects, outlines, the occlusion overlay) or the
  // playfield view (the current object's polygons, the darkening mask).
  void renderScene();
  // Every object in its pick colour into "rtg_indx".
  void renderIndexPass();
  // The object's polygon list into its playfield target (only the
  // gradients with gradientsOnly); nothing for "rivovid" or an unknown id.
  void drawEditedTexture(const char* placeId, bool gradientsOnly);
  void renderMaskPass();
  // The stencil outline: mask and lines (cEditorContour ends it).
  void beginContourMask(bool pulse);
  void beginContourLines();
  void drawPlacedObject(const sPlacedObject& object);
  // (x0, z0, width, depth) of the object's playfield with its entry model
  // and placement; zeros when something is missing.
  VECTOR4 getPlayfieldRect(const std::string& placeId, cObjectEntry** model, MATRIX4* placement);
  // The playfield artwork composition of the current polygon list.
  void drawPolygons(int32_t pass, const char* plainShader, const char* texturedShader, const char* placeId,
                    int32_t forTexture, bool gradientsOnly);

  // One pixel of a texture at (x, y) in 0..1 as alpha << 24 | red << 16 |
  // green << 8 | blue; 0 outside it, 0xFFFFFFFF when it cannot be read.
  uint32_t readPixel(const char* textureName, float x, float y, bool flip);

  // --- selection and arrangement ---
  void selectPoly(int32_t polyID, bool clear, bool toggle);
  void rectSelectPlaced(const VECTOR3& a, const VECTOR3& b, bool toggle);
  void rectSelectPolys(const VECTOR3& a, const VECTOR3& b, bool toggle);
  // By layer, lowest first; equal layers keep their selection order.
  void sortPolySelection();
  void clearSelection();
  void updateSelectionPivot();
  void updatePolyPivot();
  void setCurrentPoly(int32_t polyID);
  void updateCurrentPoly();
  // False exactly when the object lies strictly inside the table area.
  bool isOffTable(const sPlacedObject& object) const;
  void selectLibraryOf(const sPlacedObject& object);
  void restoreLibrarySelection();
  // A new parked object of the remembered group becomes the current one.
  void addPlaced(bool resolveEntry);
  // Starts placing an object of the current entry (a parked current object
  // is reused).
  void newPlacedFromEntry(bool resolveEntry);
  // Erases the parked objects (they also leave the selection).
  void removeUnplaced();
  void purgeUnusedPlaceIds();
  void duplicateSelected();
  void duplicateSelectedPolys();
  // One step down (up) among the overlapping polygons.
  void lowerPolyLayer(sPolyEntry& poly);
  void raisePolyLayer(sPolyEntry& poly);
  // Links the selected polygons into one link group, or unlinks them.
  void weldSelectedPolys();
  void rebuildPolyTexture(bool gradientsOnly);
  void rebuildAllPolyTextures();
  void refreshPanels();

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
  void updatePanels(float frameTime);
  // At most `most` pending panel items rendered into their icon targets,
  // from the back of the list.
  void renderIcons(int32_t most, float frameTime);

  // --- removing polygons ---
  void deletePolygon(int32_t polyID);
  int32_t deleteSelectedPolygons();
  int32_t dropPolygonsOutside();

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
  // The screen's current pointer tool ("none", "color_poly", ...).
  std::string toolName = "none";

  // The tool panels' enable states: the value wanted this frame and the one
  // last applied to the buttons (-1 before the first).
  struct sPanelState {
    int32_t wanted = 0;
    int32_t applied = -1;
  };
  static constexpr int32_t kObjectPanelStates = 8;
  static constexpr int32_t kPolyPanelStates = 6;
  sPanelState objectPanels[kObjectPanelStates];
  sPanelState polyPanels[kPolyPanelStates];

  // Drawing state.
  VECTOR3 pivot{0, 0, 0};
  float fieldOfView3D = 35.0f;
  int32_t contourActive = 0;
  float runningTime = 0.0f;
  MATRIX4 currentPlacement{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

 private:
  // Removes the polygons of the list marked for removal (the ids given),
  // then makes sure the current polygon exists and refreshes the panels.
  int32_t removeMarked(const std::vector<int32_t>& marked);

  // Library references can name each other; their parts are followed this
  // deep at most.
  static constexpr int32_t kMaxPartDepth = 8;
  int32_t m_partDepth = 0;

  friend class cEditorCompose;
  friend class cEditorIcons;
  friend class cEditorFiles;
  friend class cEditorPanels;
  friend class cEditorContour;
};

}  // namespace zqv
