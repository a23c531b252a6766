// What the table editor draws: the object and playfield views, the index
// pass of the pick ids, the edited textures, the mask of the playfield
// view, the placed objects and their stencil outlines; with the drawing
// state those passes keep.
#pragma once

#include <cstdint>
#include <string>

#include "math/matrix.h"

namespace zqv {

class cEditor;
class cObjectEntry;
struct sPlacedObject;

class cEditorRender {
 public:
  explicit cEditorRender(cEditor& editor) : s_(editor) {}
  cEditorRender(const cEditorRender&) = delete;
  cEditorRender& operator=(const cEditorRender&) = delete;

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
  // The stencil outline of one placed object; nothing for null.
  void drawPlacedContour(sPlacedObject* object);
  // (x0, z0, width, depth) of the object's playfield with its entry model
  // and placement; zeros when something is missing.
  VECTOR4 getPlayfieldRect(const std::string& placeId, cObjectEntry** model, MATRIX4* placement);

  uint8_t frameFlag = 0;      // zeroed by the rendering every frame
  int32_t contourActive = 0;  // 1 between the outline's mask and its end
  // The current object's placement, noted by the playfield view.
  MATRIX4 currentPlacement{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

 private:
  cEditor& s_;
};

}  // namespace zqv
