// The artwork editor's group draw: one group's polygons by layer, each one's
// shapes, fill and border, the live pass's borders of a layer batched into
// one draw, and the cover's outline last. What it keeps from one draw to the
// next is the batch scratch and the batched borders' shapes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "math/matrix.h"
#include "math/vector.h"

namespace zqv {

class cEditor2;
class cMesh;
class cObjectEntry;
class cTexture;
struct sArtworkPoly;

// A border waiting for its layer's one batched draw: its mesh and the
// matrix it would have been drawn with.
struct sBorderBatchItem {
  cMesh* mesh = nullptr;
  MATRIX4 place;
};
// The batched borders' meshes over their distinct vertices.
struct sBorderShapes;
struct sBatchFill;
// One drawGroup call's settings and one polygon's draw.
struct sGroupPass;
struct sPolyDraw;

class cArtworkGroupDraw {
 public:
  // Every polygon of the group, by layer (live: into the table's draw list,
  // with the selected ones collected for the outlines).
  void drawGroup(cEditor2& ed, int32_t live, const char* plainShader, const char* texturedShader,
                 const std::string& key, int32_t texturePass, int32_t rainbowOnly);
  // 1: the live pass draws the borders of a layer as one batched draw;
  // 0: each border is a draw of its own (the plain path, same picture).
  void setBatchLiveBorders(bool batched) { batchLiveBorders = batched ? 1 : 0; }

 private:
  // drawGroup's steps: the pass's cover height, outline and masks; one
  // polygon's shapes, fill and border; the cover's outline last.
  void prepareGroupPass(cEditor2& ed, sGroupPass& pass);
  void drawGroupPoly(cEditor2& ed, sGroupPass& pass, sArtworkPoly& poly);
  void buildPolyShapes(cEditor2& ed, sGroupPass& pass, sArtworkPoly& poly, sPolyDraw& draw);
  void buildPolyOutlineShapes(cEditor2& ed, sGroupPass& pass, sArtworkPoly& poly, sPolyDraw& draw);
  bool findPolyObjects(cEditor2& ed, const sGroupPass& pass, sPolyDraw& draw);
  static void placePolyFill(sArtworkPoly& poly, sPolyDraw& draw);
  void setPolyFillUniforms(cEditor2& ed, const sGroupPass& pass, const sArtworkPoly& poly, sPolyDraw& draw);
  void renderPolyFill(cEditor2& ed, const sGroupPass& pass, const sArtworkPoly& poly, sPolyDraw& draw);
  std::string polyBorderShader(cEditor2& ed, const sGroupPass& pass, const sPolyDraw& draw);
  bool borderBatchable(const sGroupPass& pass, const cMesh* borderMesh) const;
  void drawPolyBorder(cEditor2& ed, sGroupPass& pass, const sArtworkPoly& poly, const sPolyDraw& draw,
                      const std::string& borderShader);
  void queueBatchedBorder(cEditor2& ed, sGroupPass& pass, const sArtworkPoly& poly, const sPolyDraw& draw,
                          const std::string& borderShader);
  void renderPolyBorder(cEditor2& ed, const sGroupPass& pass, const sArtworkPoly& poly, const sPolyDraw& draw,
                        const std::string& borderShader);
  void flushGroupBorders(cEditor2& ed, sGroupPass& pass);
  void drawGroupOutline(cEditor2& ed, const sGroupPass& pass);
  static void overrideShader(cEditor2& ed, const std::string& name);
  // The borders of borderBatch as one draw (several past a buffer's
  // limit) under the next draw key, named by group, layer and shader.
  void flushBorderBatch(cEditor2& ed, const std::string& group, int32_t layer, const std::string& shader,
                        int32_t depthFunction, const VECTOR4& rect);
  // flushBorderBatch's steps for the borders first..last of one buffer:
  // their placed vertices (false when the buffer cannot be written), the
  // draw's states and the borders' own, the draw.
  bool fillBorderChunk(sBorderShapes& shapes, sBatchFill& filled, cMesh* batchMesh, bool made, size_t first,
                       size_t last);
  void setBorderChunkStates(cEditor2& ed, cMesh* batchMesh, size_t first, size_t last, int32_t layer,
                            int32_t depthFunction, cTexture* mask, cTexture* mask2);
  void renderBorderChunk(cEditor2& ed, cObjectEntry* batch, cMesh* batchMesh, const std::string& shader,
                         const VECTOR4& rect);

  uint8_t batchLiveBorders = 1;
  std::vector<sBorderBatchItem> borderBatch;  // scratch of drawGroup
  std::shared_ptr<sBorderShapes> borderShapes;
};

}  // namespace zqv
