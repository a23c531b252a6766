// The player's artwork editor proper: the polygon groups of the table's
// playfield and covers, the save slot and user they are stored under, the
// items the player owns, the catalogues of covers, item textures and lamp
// sizes, the colour palette and the edit state. The host
// (artwork_host.h) owns one and drives it from the play screen.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "editor/editor_base_tools.h"
#include "editor/editor_records.h"
#include "gfx/shader.h"
#include "gfx/texture.h"
#include "math/matrix.h"
#include "math/vector.h"
#include "util/guarded_arrays.h"

namespace zqv {

class cRivovidTable;
class cTexture;
class cShaderVariable;
class cObjectEntry;
class cMesh;
struct sBoundingBox;

// One polygon of the artwork.
struct sArtworkPoly {
  int32_t name = 0;  // item number of the chosen item
  VECTOR3 position{0, 0, 0};
  VECTOR3 moveOrigin{0, 0, 0};  // the position when a move started
  float rotate = 0.0f;
  float savedRotate = 0.0f;  // the rotation when a drag started (not stored in the files)
  float scale = 1.0f;
  uint32_t color = 0xFF888888u;
  int32_t layer = 0;
  int32_t hasBorder = 1;
  int32_t mirroredX = 0;
  int32_t mirroredY = 0;
  // 0 polygon, 1 artwork, 2 text, 3 pattern, 4 rainbow, 5 wood; kRemoveMark
  // marks one for removal inside an operation.
  int32_t kind = 0;
  int32_t polyID = 0;
  int32_t linkGroup = 0;                 // 0 none
  int32_t linkRole = 0;                  // 0 not linked, 2 first of its link group, 1 the others
  float bounds[6] = {0, 0, 0, 0, 0, 0};  // min x, y, z, max x, y, z relative to the position

  static constexpr int32_t kRemoveMark = 0x10000;
  static constexpr int32_t kRainbow = 4;
  // x of a polygon taken off the table (placed later, or being removed).
  static constexpr float kParkedX = 2000000.0f;
};

// The default polygon with a fresh, registered id.
sArtworkPoly NewArtworkPoly();

// A polygon group: the polygons of one cover (or the playfield) and the name
// its drawing uses.
struct sPolyGroup {
  qvector<sArtworkPoly> polys;
  std::string name;
};

struct sArtworkPanelItem {
  sArtworkPanelItem() = default;
  sArtworkPanelItem(int32_t first, int32_t second, const std::string& text)
      : reference{first, second}, secondText(text) {}
  int32_t words[3] = {0, 0, 0};
  int32_t reference[2] = {0, 0};
  std::string label;
  std::string secondText;
  int32_t last = 0;
};

struct sLampSize {
  float x = 0, y = 0, z = 0, w = 0;
};

struct sUniformOverride {
  std::string shader;
  std::string uniform;
  int32_t type = 0;  // 0 one int, 1 one float, 2 four floats
  uint32_t value[9] = {};
};

// A selected polygon the live draw collected for the outline pass.
struct sContourEntry {
  cObjectEntry* fill = nullptr;
  cObjectEntry* border = nullptr;
  MATRIX4 matrix;
};

// An editor colour word (0xAARRGGBB) as shader floats, each byte / 256.
VECTOR4 ColorToFloats(uint32_t color);
// The pick colour of a polygon id: three 7-bit slices, each 2 k + 1.
uint32_t PolyPickColor(int32_t polyID);

// min(hi, max(value, lo)).
float clampFloat(float value, float lo, float hi);
double clampDouble(double value, double lo, double hi);

// The opaque part of a lamp quad's texture: the quad's first six indices,
// its vertex positions and texture coordinates, the texture's width and its
// alpha at a 0..1 texture coordinate. A quad whose indices are fewer than
// six or name a vertex it lacks measures (0, 0, 0, 0).
struct sLampQuad {
  const uint32_t* indices = nullptr;
  size_t indexCount = 0;
  const VECTOR3* positions = nullptr;
  const float (*uvs)[2] = nullptr;
  size_t vertexCount = 0;
  int32_t textureWidth = 0;
};
template <class Alpha>
sLampSize MeasureLampQuad(const sLampQuad& quad, Alpha&& alphaAt);

class cMesh;
struct GFXVertexBuffer;

// The closed rims of a cover mesh's top: every wall edge whose two ends
// touch an upward face, chained into loops (x, z, y), one point per edge.
// Triangles naming a vertex the buffer lacks are passed over.
qvector<qvector<VECTOR3>> CoverLoops(const GFXVertexBuffer* vertices, size_t vertexCount, const uint32_t* indices,
                                     size_t indexCount);

class cArtworkCatalogues;
class cArtworkCoverPasses;
class cArtworkCoverStroke;
class cArtworkDrawRecords;
class cArtworkLampMarks;
class cArtworkPanels;
class cArtworkPolyFiles;
class cArtworkResources;
class cArtworkSelection;
class cArtworkGridItem;
class cArtworkGroupDraw;
class cArtworkGroupTextures;

class cEditor2 : public editorBaseTools, public iXShaderCallback {
 public:
  static constexpr const char* kLibraryPath = "script/editorcommon/editor";
  static constexpr const char* kTableInfoPath = "script/editorcommon/tableinfo";
  static constexpr int32_t kGridCells = 72;
  static constexpr int32_t kPaletteColors = 72;

  // Reads the texture library from libraryPath + ".xml" and the table list.
  explicit cEditor2(const std::string& libraryPath = kLibraryPath, const std::string& tableInfoPath = kTableInfoPath);
  ~cEditor2() override;

  void onChanged(void* argument) override;
  // Applies the per-draw uniform overrides of the draw being made.
  void setShaderUniforms(cShader* shader) override;

  // ---- groups -------------------------------------------------------------
  // The group of the key made current (created when missing).
  void setCurrentGroup(const std::string& key);
  // Every group: unplaced polygons move off the table; those off the table
  // (bounds included) go; of the rainbows only the last stays.
  void cleanLoadedGroups();
  // The per-group draw records; nothing is drawn into them yet.
  void clearDrawLists();

  // ---- catalogues ---------------------------------------------------------
  bool saveLampSizes();
  // Groups "0", "1", ... from the table's covers, "0" current, the
  // playfield and cover controls enabled by them, the lamp sizes read.
  void setTable(const std::string& id);
  // The cover of that index (decimal text), or "...".
  std::string coverName(const std::string& index);

  // ---- files --------------------------------------------------------------
  std::string polyFileName() const { return tableId + "_" + userId + "_" + saveSlot + "_editorpoly.dat"; }
  bool savePolyFile(bool dryRun);
  bool saveOwnedItems(bool dryRun);
  bool loadPolyFile(bool skip);
  bool loadOwnedItems(bool skip);

  // ---- resources ----------------------------------------------------------
  cTexture* CreateTargetTexture(const std::string& name, int32_t format, int32_t width, int32_t height);
  void ReleaseObjects();
  void ReleaseTargets();
  void ReleaseTextures();

  // ---- items and lamps ----------------------------------------------------
  // The file and folder of the kind's item; unchanged for an index past
  // the kind's files.
  void findItemTexture(const std::string& kind, uint32_t index, std::string& name, std::string& folder);
  // "polybase" kept per "polytype" (0 .. 19): the type left saves its page,
  // the type shown gets its own back.
  void syncPolyBase();
  void itemFile(const std::string& kind, uint32_t index, std::string& file, std::string& folder) override;
  // Loaded through LoadTexture, so the editor releases what it loaded.
  cTexture* itemTexture(const std::string& file, const std::string& folder) override;
  // Every shape's fill gets "wood02" and textured 1, whatever the flag.
  void applyShapeWood(const std::string& fillName, bool wood) override;
  // The shape's fill and border; the wood flag when the library has the
  // shape, else false.
  bool buildShape(uint32_t index, std::string& fill, std::string& border, uint32_t color, float scale, bool wood);
  // The link group of the polygon within the group's polygons, built by
  // its first member (built and first set) only.
  bool buildLinkGroup(const sArtworkPoly& poly, bool& built, bool& first, std::string& fill, std::string& border,
                      bool wood, const qvector<sArtworkPoly>& polys, bool rebuild);
  // A text: size 15 on all axes (its border named by the size given), the
  // fill dressed like a shape's; false.
  bool buildText(uint32_t index, std::string& fill, std::string& border, uint32_t color, VECTOR3& size);
  // A picture; true when the library has it.
  bool buildArtwork(uint32_t index, std::string& fill, VECTOR3& size);
  // The 0.5-wide outline of every rim loop at the cover's lowest height,
  // placed by the mesh's local matrix, as mesh name + "_stroke_"; made once.
  void buildCoverStroke(std::string& name, cMesh* mesh);
  // The rainbow's texture on the shared "simpleQuad64x64"; true.
  bool buildRainbow(uint32_t index, std::string& fill);
  // The lamp marks' disc "circleMesh<n>" and ring "ringMesh<n>", made once.
  void makeCircleMesh(float radius, int32_t segments);
  void makeRingMesh(float radius, int32_t segments);
  // A disc in the lamp border colour on every plain lamp of the table (a
  // ring around it with lampBorderEna), sized by lampSizes, measuring and
  // saving the lamps it lacks. With a shader name that shader is the
  // override while the marks draw.
  void drawLampMarks(const char* shaderName);
  // The lamp meshes' object type (the "lamp" type of the property file).
  static constexpr int32_t kPlainLamp = 19;

  // ---- drawing ------------------------------------------------------------
  // Per-draw shader values: key -1 sets the value at once (and drops the
  // shader's callback); any other key keeps it for the draws carrying that
  // key, which the callback applies.
  void setDrawUniformInt(int32_t key, const char* shaderName, const char* uniform, int32_t value);
  void setDrawUniformFloat(int32_t key, const char* shaderName, const char* uniform, float value);
  void setDrawUniformFloat4(int32_t key, const char* shaderName, const char* uniform, const VECTOR4& value);
  // Every group's polygons of one group, by layer (live: into the table's
  // draw list, with the selected ones collected for the outlines).
  void drawGroup(int32_t live, const char* plainShader, const char* texturedShader, const std::string& key,
                 int32_t texturePass, int32_t rainbowOnly);
  // The group draw (artwork/internal/group_draw.h).
  cArtworkGroupDraw& groupDraw() { return *m_groupDraw; }
  // The group textures and the pick passes (artwork/internal/group_textures.h).
  cArtworkGroupTextures& groupTextures() { return *m_groupTextures; }
  // The table model's mesh of the cover with that index; null for a cover
  // whose name starts with '.'.
  cMesh* coverMesh(const std::string& text);
  std::string groupTarget(const std::string& text);
  void renderGroupTextures();
  void renderRainbowTextures();
  void renderPlayfieldGroup(const std::string& key, const std::string& cover, int32_t rainbowOnly);
  void renderPickPass();
  void renderMaskPass(int32_t flat);
  void drawContours();
  void applyCamera();
  void rememberPlayfieldTexture();
  // The gamepad's step: the nearest polygon ahead in the stick's direction
  // (right and forward the camera's ground axes) becomes the active one.
  void selectInDirection(const VECTOR3& stick, const VECTOR3& right, const VECTOR3& forward);
  void applyArtworkTargets();
  // The draw keys and their shader values start again.
  void resetDrawRecords();
  // The per-draw shader values (artwork/internal/draw_records.h).
  cArtworkDrawRecords& drawRecords() { return *m_drawRecords; }
  // The cover passes and outlines (artwork/internal/cover_passes.h).
  cArtworkCoverPasses& coverPasses() { return *m_coverPasses; }
  // The names made or loaded, released by the host (artwork/internal/resources.h).
  cArtworkResources& resources() { return *m_resources; }
  // The panel step, the grid and its pages (artwork/internal/panels.h).
  cArtworkPanels& panels() { return *m_panels; }
  // The lamp marks with their border settings and the lamp sizes
  // (artwork/internal/lamp_marks.h).
  cArtworkLampMarks& lampMarks() { return *m_lampMarks; }
  const cArtworkLampMarks& lampMarks() const { return *m_lampMarks; }

  // ---- polygons of the current group ---------------------------------------
  // Index of the first polygon with the id, or kNoPoly.
  int32_t findPoly(int32_t polyID) const;
  // The polygon becomes the current one (its layer the current layer).
  void setActivePolygon(int32_t polyID);
  // The group of that number becomes current when it exists.
  void setCurrentLayer(int32_t n);
  // Adds the polygon (its whole link group) to the selection; with toggle
  // a selected one leaves it. Rainbows are never selected.
  void selectPoly(int32_t polyID, bool clearFirst, bool toggle);
  void rectSelectPolys(float x0, float z0, float x1, float z1, bool toggle);
  void deleteSelectedPolys();
  // Selected polygons not strictly on the table are parked; every parked
  // one or one off the table (bounds included) goes.
  void removeOffTable();
  void markLinkGroups();
  // One step down or up past the nearest overlapping polygon.
  void lowerPolyLayer(int32_t polyID);
  void raisePolyLayer(int32_t polyID);
  // Orderings of polygon ids by the layer of their polygon in the current
  // group (the first record with the id; an id no record carries reads the
  // group's fallback element, with the guarded array's message). Strict:
  // equal layers answer false both ways.
  struct SelectionLayerOrder {
    cEditor2* editor;
    bool operator()(int32_t a, int32_t b) const { return editor->layerOf(a) < editor->layerOf(b); }
  };
  struct LayerDownOrder {
    cEditor2* editor;
    bool operator()(int32_t a, int32_t b) const { return editor->layerOf(a) > editor->layerOf(b); }
  };
  struct LayerUpOrder {
    cEditor2* editor;
    bool operator()(int32_t a, int32_t b) const { return editor->layerOf(a) < editor->layerOf(b); }
  };
  void duplicateSelectedPolys();
  // The selected shapes become one link group; a selection of linked ones
  // only dissolves their groups; unlinked ones join the last group met.
  void weldSelection();
  // Applies the grid cell's item in the current edit mode.
  void onPanelItem(const std::string& control);
  void closeSelectMenu();
  // 72 items of the current mode (and the selected polygon's), shown.
  void buildPanelItems();
  // Prints the mode, empties the grid, drops the icon targets and builds
  // the items again.
  void resetEditTool();
  // The frame's panel housekeeping: a new frame of per-draw values, the
  // grid's pending icons, the panel buttons by what is selected, one stale
  // model released, a new frame stamp.
  cEditor2* updatePanels(float seconds);
  // Draws at most limit pending icons of the grid; the camera's pop result
  // (0 at once without icons).
  int32_t renderGridIcons(int32_t limit, float seconds);
  void updatePolyPivot();
  std::string& editMeshName(std::string& out, int32_t n) const;
  // The coins an item costs: the same every time for one name.
  static int32_t itemPrice(const std::string& name);

  // ---- helpers ------------------------------------------------------------
  static int32_t trailingNumber(const std::string& text);
  static std::string middleToken(const std::string& text);
  // Cells 1 .. 72 of the item grid emptied and hidden.
  void clearGridDialog();

  // ---- data ---------------------------------------------------------------
  std::unordered_map<std::string, std::vector<std::string>> tableCovers;
  cRivovidTable* hostTable = nullptr;
  float scale2d = 2.0f;
  float fov3d = 35.0f;
  fixarray<uint32_t, 256> palette;
  std::string tableId;
  int32_t view3d = 1;
  std::string tool = "select_poly";
  std::string previousTool;
  std::string toolBeforePlacing;
  std::string editMode = "editMesh";
  int32_t referenceChosen = 0;
  int32_t sideBoxColumn = 0;
  // Ordered by key, so the slot file lists the groups the same way each time.
  std::map<std::string, sPolyGroup> polyGroups;
  qvector<sArtworkPoly>* currentGroup = nullptr;
  std::string currentGroupKey = "000";
  std::string saveSlot;
  std::string userId;
  int32_t selectedPoly = kNoPoly;
  qvector<int32_t> selectedPolys;
  int32_t currentLayer = 1;
  int32_t panelCount = 72;
  std::unordered_map<std::string, sPaintSet> paints;
  qvector<sArtworkPanelItem> panelItems;
  qvector<sArtworkPanelItem> shownItems;
  std::map<std::string, int32_t> ownedItems;
  int32_t drawOrder = 1;
  // 0: link groups build their combined meshes again at each draw.
  int32_t keepLinkMeshes = 1;
  uint8_t itemFlag = 1;  // 1: the item tool picks on release; 0: its press arms a selection
  // Border and link-group objects by the generation that last drew them.
  std::map<std::string, uint32_t> meshStamps;
  uint32_t meshGeneration = 1;
  // Seconds the editor has run (the outline pulse).
  float elapsed = 0.0f;
  // The point the pointer tools turn and scale the selection about.
  VECTOR3 polyPivot{0, 0, 0};
  // The play screen's layer hook: the names it empties, and while the flag
  // is set the counter it zeroes before every group but "000" is drawn.
  std::vector<std::string> pendingLayers;
  int32_t layerFlag = 1;
  int32_t layerCounter = 0;

 private:
  // ---- used by the editor's own files and its parts -------------------------
  // "editRainbow_0" and "editRainbow_1" owned.
  void GrantFreeItems();
  cTexture* LoadTexture(const std::string& path, const std::string& name);
  // "000", "0" and "1" created or emptied; "0" and "1" get the two free
  // rainbows, which share one id.
  void ResetPolyGroups();
  // The values recorded for the draw under the shader's name (none below 1).
  void applyDrawUniforms(int32_t key, const std::string& shaderName);
  void beginCoverContour();
  void beginCoverMask(int32_t pulse);
  // A pattern; true.
  bool buildPattern(uint32_t index, std::string& fill, uint32_t color, VECTOR3& size, bool fit);
  bool buildShapeMulti(int32_t polyID, const std::vector<int32_t>& shapes, std::string& fill, std::string& border,
                       uint32_t color, float scale, const qvector<VECTOR3>* positions,
                       const qvector<std::array<float, 4>>* transforms, bool wood, bool rebuild);
  void drawCoverMesh(const std::string& text);
  void drawCoverMeshMasked(const std::string& text);
  void drawCoverMeshes();
  void drawDecal(const char* shaderName);
  void drawGlow();
  void drawLampGlow();
  void drawMasked(const sContourEntry& entry);
  void duplicatePoly(int32_t polyID, std::vector<int32_t>& added, std::set<int32_t>& handledGroups);
  void endCoverPasses();
  // The cover mesh's rim loops (none without a mesh).
  qvector<qvector<VECTOR3>> getCoverPoly(cMesh* mesh);
  int32_t layerOf(int32_t polyID);
  // Every group's cover text: its own key, or that of the first earlier
  // cover whose mesh shows the same texture (one target for both).
  void linkCoverLayers();
  bool loadLampSizes();
  bool loadTableInfo(const std::string& path);
  void loadTextureLibrary(const std::string& path);
  // The highest layer of the group, at least 1.
  int32_t maxPolyLayer() const;
  sLampSize measureLamp(cMesh* mesh);
  static sBoundingBox meshBounds(cMesh* mesh);
  std::string ownedFileName() const { return tableId + "_" + userId + "_editorpolyitown.dat"; }
  // The world rectangle (x, z, width, depth) the cover's whole texture spans.
  VECTOR4 playfieldRect(const std::string& text);
  static int32_t priceInRange(int32_t low, int32_t high, uint32_t r);
  void renderCoverGroup(const std::string& key, const std::string& cover, int32_t rainbowOnly);
  void renderCubeBall();
  void selectLastPoly();
  // The uniform of the shader (or of the shader of that name); null when
  // the shader is not found.
  cShaderVariable* shaderUniform(const char* shaderName, const char* uniformName, cShader* shader = nullptr);
  void updateCurrentPoly();

  std::string itemFolder = "object/artwork/txedit/";
  float playfieldRectFix[4] = {-5.53f, 0.02f, 5.63f, -0.22f};
  int32_t referenceChoice[3] = {0, 0, 0};
  float inputTransform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  uint32_t sideBoxColors[4][4] = {};
  int32_t sideBoxRow = 0;
  uint32_t sidelineColor = 0xFFFFFFFFu;
  float tableArea[2] = {35.0f, 80.0f};

  friend class cArtworkCatalogues;
  friend class cArtworkCoverPasses;
  friend class cArtworkCoverStroke;
  friend class cArtworkDrawRecords;
  friend class cArtworkGridItem;
  friend class cArtworkGroupDraw;
  friend class cArtworkGroupTextures;
  friend class cArtworkLampMarks;
  friend class cArtworkPanels;
  friend class cArtworkPolyFiles;
  friend class cArtworkResources;
  friend class cArtworkSelection;

  std::unique_ptr<cArtworkGroupDraw> m_groupDraw;
  std::unique_ptr<cArtworkDrawRecords> m_drawRecords;
  std::unique_ptr<cArtworkCoverPasses> m_coverPasses;
  std::unique_ptr<cArtworkLampMarks> m_lampMarks;
  std::unique_ptr<cArtworkPanels> m_panels;
  std::unique_ptr<cArtworkGroupTextures> m_groupTextures;
  std::unique_ptr<cArtworkResources> m_resources;
};

// ---- the lamp measure, over any texel source -----------------------------------

// The quad's corners: a the one of the first triangle the second does not
// use, b and c its other two, d the second's corner the first lacks.
struct sLampCorners {
  uint32_t a = 0, b = 0, c = 0, d = 0;
};

inline sLampCorners LampQuadCorners(const uint32_t* i) {
  auto inSecond = [&](uint32_t v) { return v == i[3] || v == i[4] || v == i[5]; };
  uint32_t a = i[0], b = i[1], c = i[2];
  if (!inSecond(i[1])) {
    a = i[1], b = i[0], c = i[2];
  } else if (!inSecond(i[2])) {
    a = i[2], b = i[1], c = i[0];
  }
  auto inFirst = [&](uint32_t v) { return v == a || v == b || v == c; };
  uint32_t d = i[3];
  if (!inFirst(i[4])) d = i[4];
  if (!inFirst(i[5])) d = i[5];
  return {a, b, c, d};
}

// The widest opaque span over the n rows (rows true) or columns; opaque(s, t)
// tells one sample.
template <class Opaque>
void WidestLampSpan(int32_t n, bool rows, Opaque&& opaqueAt, float& extent, float& offset) {
  const float fn = static_cast<float>(n);
  for (int32_t j = 0; j < n; ++j) {
    auto opaque = [&](int32_t k) {
      const float fj = static_cast<float>(j) / fn;
      const float fk = static_cast<float>(k) / fn;
      return rows ? opaqueAt(fk, fj) : opaqueAt(fj, fk);
    };
    int32_t f = n;
    for (int32_t k = 0; k < n; ++k) {
      if (opaque(k)) {
        f = k + 1;
        break;
      }
    }
    int32_t l = -1;
    for (int32_t k = n - 1; k >= 0; --k) {
      if (opaque(k)) {
        l = k - 1;
        break;
      }
    }
    if (f<l&& static_cast<float>(l - f) / fn> extent) {
      extent = static_cast<float>(l - f) / fn;
      offset = static_cast<float>((n - l) - f) * 0.5f;
    }
  }
}

// The unit direction of e and its length (a tiny one kept, its squared
// length as the length).
inline VECTOR3 LampDirection(VECTOR3 e, float& length) {
  const float squared = e.x * e.x + e.y * e.y + e.z * e.z;
  if (squared > 1e-30f) {
    length = std::sqrt(squared);
    return VECTOR3{e.x / length, e.y / length, e.z / length};
  }
  length = squared;
  return e;
}

template <class Alpha>
sLampSize MeasureLampQuad(const sLampQuad& quad, Alpha&& alphaAt) {
  sLampSize result;
  if (quad.indexCount < 6 || quad.indices == nullptr) return result;
  const uint32_t* i = quad.indices;
  for (int k = 0; k < 6; ++k) {
    if (i[k] >= quad.vertexCount) return result;
  }
  const sLampCorners corners = LampQuadCorners(i);
  const uint32_t a = corners.a, b = corners.b, c = corners.c, d = corners.d;

  auto uv = [&](uint32_t v, int axis) { return quad.uvs[v][axis]; };
  const float spans[4] = {std::fabs(uv(b, 0) - uv(a, 0)), std::fabs(uv(d, 0) - uv(b, 0)),
                          std::fabs(uv(c, 0) - uv(d, 0)), std::fabs(uv(a, 0) - uv(c, 0))};
  const float widest = std::max(std::max(spans[0], spans[1]), std::max(spans[2], spans[3]));
  double texels = static_cast<double>(quad.textureWidth) * widest;
  if (!(texels >= 0.0)) texels = 0.0;  // NaN coordinates sample nothing
  int32_t n = static_cast<int32_t>(std::min(texels, 1e6));
  if (n < 10) n = 64;
  if (n > 1024) n = 1024;
  const float fn = static_cast<float>(n);

  auto sample = [&](float s, float t) {
    float p[2];
    for (int axis = 0; axis < 2; ++axis) {
      const float from = uv(a, axis) + s * (uv(b, axis) - uv(a, axis));
      const float to = uv(c, axis) + s * (uv(d, axis) - uv(c, axis));
      p[axis] = from + t * (to - from);
    }
    return alphaAt(p[0], p[1]) >= 0x78;
  };
  WidestLampSpan(n, true, sample, result.x, result.z);
  WidestLampSpan(n, false, sample, result.y, result.w);

  const VECTOR3& pa = quad.positions[a];
  const VECTOR3& pb = quad.positions[b];
  const VECTOR3& pd = quad.positions[d];
  float l1 = 0, l2 = 0;
  const VECTOR3 dirA = LampDirection({pb.x - pa.x, pb.y - pa.y, pb.z - pa.z}, l1);
  const VECTOR3 dirB = LampDirection({pd.x - pb.x, pd.y - pb.y, pd.z - pb.z}, l2);
  result.x *= l1;
  result.y *= l2;
  const float o1 = (l1 / fn) * result.z;
  const float o2 = (l2 / fn) * result.w;
  result.z = -(dirB.x * o2 + dirA.x * o1);
  result.w = -(dirB.z * o2 + dirA.z * o1);
  return result;
}

}  // namespace zqv
