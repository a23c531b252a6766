// The common base of the editor classes: the kernel components every editor
// operation uses, the counters of the selection panel, the names of the mesh
// objects it makes, and the small mesh, render-target and dialog helpers the
// editors share (culling and texturing of a named object, empty mesh
// objects, the textured simple quads, the numbered icon targets, enabling a
// dialog control) with the polygon mesh builder.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "math/vector.h"
#include "util/guarded_arrays.h"

namespace zqv {

class cXD3D;
class cManShader;
class cManCamera;
class cManTexture;
class cManObject;
class cManRenderTarget;
class cManSprite;
class cVariableTable;
class cXClock;
class cObjectEntry;
class cMesh;
class cAtlasMapGen;
class cTexture;
struct sPolyMeshRequest;

// The editor callback: the table editor rebuilds its placed objects, the
// lightmap baker does nothing.
class cAntCallback {
 public:
  virtual ~cAntCallback() = default;
  virtual void onChanged(void* argument) = 0;

  // The shader that also gets each part's lightmap offset while the placed
  // objects are rebuilt; empty for none.
  std::string callbackText;
};

class editorBaseTools : public cAntCallback {
 public:
  editorBaseTools();
  ~editorBaseTools() override;
  editorBaseTools(const editorBaseTools&) = delete;
  editorBaseTools& operator=(const editorBaseTools&) = delete;

  // Reads the kernel's components again (a re-created one is followed).
  void cacheComponents();

  // Render-state word 8 of every mesh of the named object; a missing object
  // prints "ERrOR %s meshSettingsCull\n".
  void setMeshCulling(const char* name, int32_t culling);
  // Word 1 (textured) the same way, with the same message.
  void setMeshTextured(const char* name, uint8_t textured);
  // Word 1 of every mesh and, when the texture is registered, the texture
  // in the slot; a missing object prints "ERrOR %s meshSettingsTexture\n".
  void setMeshTexture(const char* name, int32_t textured, const char* texture, int32_t slot);
  // An empty mesh object: one mesh name + "_msh" over zeroed buffers of the
  // given counts, shader "linecol", no culling change, depth test off.
  void createLineMesh(uint32_t vertexCount, uint32_t indexCount, const std::string& name);
  // The textured quad "simpleQuad<w>x<h>" in the horizontal plane, 1/32
  // unit per pixel of the nominal size, made once.
  void ensureSimpleQuad(int32_t width, int32_t height);
  // Releases the icon targets "rtg_icon" 1 .. itemCounter - 1 and their
  // textures; 1 when the counter was below 2, else the counter.
  int32_t releaseNumberedTargets();
  // The 160 x 160 icon target "rtg_icon" + n (texture "..._tx") made
  // current and cleared, the custom viewport saved and switched off; false
  // when the target cannot be had.
  bool beginIconTarget(int32_t number);
  // Enables (white) or disables (grey) a control; false when it is missing.
  bool setControlEnabled(const std::string& name, bool enabled);

  // The baker's render helpers. A target named name over a colour texture
  // name + "_tx" (kind 0: 8-bit RGBA, kind 1: 16-bit float, other kinds
  // none) and a 16-bit depth texture name + "_dp", all width x height.
  void createRenderTarget(const char* name, int32_t width, int32_t height, int32_t kind);
  // Takes the target and its two textures out of their managers (absent
  // names are skipped); each lives on until nothing holds it.
  void releaseRenderTarget(const std::string& name);
  // A white quad over the whole target showing texture0 through the shader
  // (texture1 and texture2 in slots 1 and 2, rows flipped when flip is not
  // 0), drawn at once.
  void drawFullscreenQuad(const char* texture0, const char* texture1, const char* texture2, const char* shader,
                          int32_t blendMode, int32_t flip);
  // One uniform of a named shader; a missing shader or uniform is skipped.
  void setShaderFloat(const char* shader, const char* variable, float value);
  void setShaderFloat3(const char* shader, const char* variable, const VECTOR3& value);
  // The visibility word of every mesh of the object whose name holds one of
  // the fragments; a missing object prints "ERrOR %s setMeshVisible\n".
  void setMeshVisible(const char* object, std::vector<const char*> fragments, int32_t value);
  // The same with one fragment ("ERrOR %s meshVisible\n").
  void meshVisible(const char* object, const char* fragment, int32_t value);

  // The polygon mesh builder: the fill and outline objects of the request
  // that do not exist yet (both again with its rebuild flag).
  void buildPolyMesh(sPolyMeshRequest request);
  // The curve file of a shape into "poly" + index and its outline
  // "..._stroke_" + int(scale), the fill's wood by the editor's rule; the
  // wood flag.
  bool buildShapeMesh(uint32_t index, std::string& fillName, std::string& outlineName, uint32_t color, float scale,
                      bool wood);
  // The united shapes of a welded polygon into "polymulti" + count + polyID
  // + "tx"/"notx" and its outline; false for no shapes. With rebuild both
  // are built again over the existing objects.
  bool buildMultiShapeMesh(uint32_t polyID, const std::vector<int32_t>& shapes, std::string& fillName,
                           std::string& outlineName, uint32_t color, float scale, const qvector<VECTOR3>* positions,
                           const qvector<std::array<float, 4>>* transforms, bool wood, bool rebuild = false);
  // A picture ("playfield" kind) on "simpleQuad" + the size tag of its file
  // name (size 5, 9 or 14); false without the file.
  bool buildPlayfieldItem(int32_t number, std::string& fillName, VECTOR3& size);
  // A text's curve file into "polytext" + number and its border
  // "..._stroke_" + int(size.x as given); size := textSize on all three
  // axes, which also narrows the 150-unit ribbon. False.
  bool buildTextItem(int32_t number, std::string& fillName, std::string& strokeName, uint32_t color, VECTOR3& size,
                     float textSize = 60.0f);
  // A pattern on the shared "simpleQuad64x64", sized from its picture (28
  // on the long side with fit); no picture empties the fill name. True.
  bool buildPatternItem(int32_t number, std::string& fillName, VECTOR3& size, bool fit);
  // The characters between the first and the second '_'.
  static std::string nameToken(const std::string& text);

  // Where each editor keeps its items (by kind: "shape", "text",
  // "playfield", "pattern", "gradient"), how it has an item's texture, and
  // how it dresses a fill in wood.
  virtual void itemFile(const std::string& kind, uint32_t index, std::string& file, std::string& folder) {
    (void)kind;
    (void)index;
    (void)file;
    (void)folder;
  }
  // The texture found or loaded; null when it cannot be had.
  virtual cTexture* itemTexture(const std::string& file, const std::string& folder);
  virtual void applyShapeWood(const std::string& fillName, bool wood) {
    (void)fillName;
    (void)wood;
  }
  // The filled mesh: point (x, y, z) at (s x, s z, -s y), colour 0xAARRGGBB,
  // each triangle written reversed.
  void fillPolyMesh(const qvector<VECTOR3>& points, const std::vector<uint32_t>& indices, const std::string& name,
                    uint32_t color, float scale);
  // A ribbon from a triangle list whose points hold world (x, z): (s x, s z, s y).
  void fillStrokeMesh(const qvector<VECTOR3>& points, const std::string& name, float scale);
  // A ribbon from curve-space points: (s x, s z, -s y).
  void fillOutlineMesh(const qvector<VECTOR3>& points, const std::string& name, float scale);

  // The point of the horizontal plane at height y under the screen
  // position (0..1, y down), through the current camera.
  VECTOR3 screenToPlane(float planeY, float screenX, float screenY);
  // The box of the object's first mesh named like "playfield" or
  // "matcover" (min x, y, z, max x, y, z); the empty box (1e16 / -1e16)
  // when there is none.
  static void getPlayfieldBounds(const cObjectEntry* object, float box[6]);

  // Cached kernel components; null when the kernel has none.
  cXD3D* m_d3d = nullptr;
  cManShader* m_manShader = nullptr;
  cManCamera* m_manCamera = nullptr;
  cManTexture* m_manTexture = nullptr;
  cManObject* m_manObject = nullptr;
  cManRenderTarget* m_manRenderTarget = nullptr;
  cManSprite* m_manSprite = nullptr;
  cVariableTable* m_variableTable = nullptr;
  cXClock* m_clock = nullptr;

  // The selection panel: the next item number (item n draws into
  // "rtg_icon" + n), the running position and the numbers given to the
  // selected-polygon and current-selection items.
  int32_t itemCounter = 0;
  int32_t runningPosition = 0;
  int32_t selectedPolyItem = 0;
  int32_t currentSelectionItem = 0;

  // Picking: the id of what is being drawn, set while the index pass
  // draws, and the largest object id of the last index pass.
  uint32_t currentPickId = 0;
  int32_t indexPass = 0;
  int32_t highestPickId = 0;

  // Every object made by createLineMesh, in creation order.
  std::vector<std::string> meshObjectNames;

  // 1 while the placed objects are rebuilt.
  int32_t refreshing = 0;
  // Lightmap atlas regions of the drawn parts by entry file + place id,
  // and the atlas they come from (the screen's; none: no regions).
  std::unordered_map<std::string, VECTOR4> atlasRects;
  cAtlasMapGen* lightmapAtlas = nullptr;
  // Render state 28 saved around an icon target, and the icon camera a
  // group without one is shown from.
  int32_t savedCustomViewport = 0;
  int32_t defaultIconCamera = 6;

 protected:
  // The first mesh of a registered object, or null.
  cMesh* firstMeshOf(const std::string& name);
  cObjectEntry* findObject(const std::string& name);
};

// The members of the polygon's link group in list order: their shapes,
// positions and transforms (rotation, scale, x and y mirror factors); the
// first member, or null.
template <class Poly>
const Poly* CollectLinkGroup(const qvector<Poly>& list, int32_t linkGroup, std::vector<int32_t>& shapes,
                             qvector<VECTOR3>& positions, qvector<std::array<float, 4>>& transforms) {
  const Poly* first = nullptr;
  for (const Poly& member : list) {
    if (member.linkGroup != linkGroup) continue;
    if (first == nullptr) first = &member;
    shapes.push_back(member.name);
    positions.push_back(member.position);
    transforms.push_back(
        {member.rotate, member.scale, member.mirroredX != 0 ? -1.0f : 1.0f, member.mirroredY != 0 ? -1.0f : 1.0f});
  }
  return first;
}

}  // namespace zqv
