// The artwork editor's cover passes: the cover meshes, the decal and the
// lamp glow drawn over the artwork, and the stencil outlines of the
// selection, the lamp marks and the current cover. What it keeps is the
// outline pass being drawn and the selected polygons the live draw
// collected for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zqv {

class cEditor2;
struct sContourEntry;

class cArtworkCoverPasses {
 public:
  cArtworkCoverPasses();
  ~cArtworkCoverPasses();

  // The cover mesh of that index with the editor's depth function
  // (depth always while an outline is drawn); the masked form textures it
  // with the cover mask outside an outline and advances the draw key.
  void drawCoverMesh(cEditor2& ed, const std::string& text);
  void drawCoverMeshMasked(cEditor2& ed, const std::string& text);
  // The covers the current group shows, masked.
  void drawCoverMeshes(cEditor2& ed);
  void drawDecal(cEditor2& ed, const char* shaderName);
  void drawLampGlow(cEditor2& ed);
  void drawGlow(cEditor2& ed);
  void drawMasked(cEditor2& ed, const sContourEntry& entry);
  // The stencil passes of an outline: marking, the lines, back to normal.
  void beginCoverMask(cEditor2& ed, int32_t pulse);
  void beginCoverContour(cEditor2& ed);
  void endCoverPasses(cEditor2& ed);
  // The selection's (or the lamp marks') outlines, then the current
  // cover's; the collected polygons are emptied.
  void drawContours(cEditor2& ed);
  // The pulsing outline colour at the editor's clock.
  uint32_t outlineColor(const cEditor2& ed, int32_t pulse) const;

  // Depth functions of the editor's draws: less-or-equal, and always while
  // an outline is drawn.
  static constexpr int32_t kDepthLessEqual = 3;
  static constexpr int32_t kDepthAlways = 7;
  int32_t depthFunction() const { return contourMode != 0 ? kDepthAlways : kDepthLessEqual; }
  // 0 normal drawing, 1 marking the stencil, 2 the lines.
  int32_t mode() const { return contourMode; }
  // The selected polygons the live draw collected for the outlines.
  std::vector<sContourEntry>& contours() { return contourList; }

 private:
  int32_t contourMode = 0;
  std::vector<sContourEntry> contourList;
};

}  // namespace zqv
