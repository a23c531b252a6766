// How a mesh is drawn: seventeen integer settings, the model matrix, one
// shader and eight texture slots (each with an atlas item beside it) and a
// name. Every mesh owns one block; draw lists, the table renderer and the
// editors build their own and draw a mesh with them.
//
// The seventeen words are changed by the physics and loading threads while
// the main thread draws: each is written with an atomic exchange and read
// with a plain (relaxed) load, so a reader may see a mix of old and new
// words but never a torn one. Everything after them is plain data of the
// block's owner.
//
// The block holds counted references to its shader and textures and has no
// releasing destructor: whoever builds one calls Clear before dropping it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "math/matrix.h"

namespace zqv {

class cShader;
class cTexture;
struct sAtlasItem;

using RenderWord = std::atomic<int32_t>;

struct sMeshRenderState {
  static constexpr uint32_t kTextureSlots = 8;
  static constexpr int32_t kWordCount = 17;

  RenderWord Visible{0};   // 0: nothing is drawn
  RenderWord Textured{0};  // 1: slots bound; other: the sampled stages unbound
  RenderWord Alpha{0};     // 1 blend mode 1, 2 blend mode 5
  RenderWord Reserved3{0};
  RenderWord Blend{0};      // 1, 2, 3, 4: blend modes 2, 3, 4, 6
  RenderWord Magnet{0};     // for the table code
  RenderWord Optimized{0};  // non-zero: drawn by that batch, not by itself
  RenderWord Opacity{0};    // 0 to 255
  RenderWord Culling{0};    // 0 none, 1 clockwise, 2 counter-clockwise
  RenderWord MeshIndex{0};  // the creator's tag (position in the model file)
  RenderWord Debug{0};      // non-zero in a mesh's own block: normals drawn
  RenderWord ZWrite{0};
  RenderWord ZOrder{0};  // an object draws its meshes in ascending order
  RenderWord DepthTest{0};
  RenderWord DepthFunc{0};      // 0 to 7: never, less, equal, lequal, greater, notequal, gequal, always
  RenderWord TransformMode{1};  // cMesh::ComposeMatrix; -1 driven by physics or a pivot
  RenderWord Reserved16{0};

  MATRIX4 ModelMatrix;
  cShader* Shader = nullptr;                         // counted
  cTexture* Textures[kTextureSlots] = {};            // counted
  const sAtlasItem* AtlasItems[kTextureSlots] = {};  // not counted: the atlas owns them
  std::string Name;

  sMeshRenderState() { MatrixIdentity(&ModelMatrix); }
  // A block of its own references, equal to source (Copy).
  sMeshRenderState(const sMeshRenderState& source);
  sMeshRenderState& operator=(const sMeshRenderState&) = delete;

  // Makes this block equal to source: the words one by one, the matrix, the
  // shader, then each slot's texture followed by its atlas item, then the
  // name. References follow the setters, so the block holds its own.
  void Copy(const sMeshRenderState& source);
  // What CopyFrom leaves as this block had it.
  static constexpr uint32_t kKeepTransform = 0x2;  // setting 15 and the model matrix
  static constexpr uint32_t kKeepOptimized = 0x4;  // setting 6, the batch that draws the mesh
  // Like Copy, for a pass that draws a mesh with changed words: every word
  // stored atomically, then the kept ones put back; the shader, each slot's
  // texture and atlas item. The name is not copied.
  void CopyFrom(const sMeshRenderState& source, uint32_t keep);
  // Drops the textures and the shader and frees the name; the words and the
  // matrix stay.
  void Clear();

  // Slots above 7 are ignored. Setting the texture a slot already holds
  // changes nothing; another one clears the slot's atlas item.
  void SetTexture(uint32_t slot, cTexture* texture);
  // The item's texture into the slot, then the item beside it. Slots above 7
  // change nothing.
  void SetAtlasTexture(uint32_t slot, const sAtlasItem* item);
  void SetShader(cShader* shader);

  // A word written with an atomic exchange, as every writer must.
  static void Write(RenderWord& word, int32_t value) { word.exchange(value); }
  // A word read with a plain load.
  static int32_t Read(const RenderWord& word) { return word.load(std::memory_order_relaxed); }
};

// The seventeen words in block order.
inline constexpr RenderWord sMeshRenderState::*kRenderWords[sMeshRenderState::kWordCount] = {
    &sMeshRenderState::Visible,       &sMeshRenderState::Textured,  &sMeshRenderState::Alpha,
    &sMeshRenderState::Reserved3,     &sMeshRenderState::Blend,     &sMeshRenderState::Magnet,
    &sMeshRenderState::Optimized,     &sMeshRenderState::Opacity,   &sMeshRenderState::Culling,
    &sMeshRenderState::MeshIndex,     &sMeshRenderState::Debug,     &sMeshRenderState::ZWrite,
    &sMeshRenderState::ZOrder,        &sMeshRenderState::DepthTest, &sMeshRenderState::DepthFunc,
    &sMeshRenderState::TransformMode, &sMeshRenderState::Reserved16};

}  // namespace zqv
