// One batch of screen quads that share their textures, shader, blend mode,
// draw order and layer, drawn with one indexed call. The sprite manager owns
// and pools them; callers adjust the sprite an Add returned (blend mode, the
// last quad's rotation, flips and clipping). Main thread only.
#pragma once

#include <cstdint>

#include "draw2d/sprite_vertex.h"

namespace zqv {

class cXKernel;
class cTexture;
class cShader;
class cDrawBuffer;
class cIndexBuffer;

class cSprite {
 public:
  static constexpr int32_t kVertexCapacity = 16000;
  static constexpr int32_t kMaxVertices = 15999;  // what AppendVertices accepts
  static constexpr int32_t kSharedIndices = 24000;
  static constexpr int32_t kTextureSlots = 4;

  // initial, when given, is one quad (4 vertices).
  cSprite(cXKernel* kernel, const GFXSpriteVertexBuffer* initial, cTexture* texture, bool isStatic);
  ~cSprite();
  cSprite(const cSprite&) = delete;
  cSprite& operator=(const cSprite&) = delete;

  // Draws the queued quads; clearAfter then resets the sprite.
  void Draw(bool clearAfter);
  void Reset();

  // -1 for null vertices, 0 when they do not fit, 1 when appended.
  int32_t AppendVertices(const GFXSpriteVertexBuffer* vertices, int32_t count);
  // Empties the sprite, then copies the vertices when count is below the
  // capacity.
  void SetVertices(const GFXSpriteVertexBuffer* vertices, int32_t count);
  int32_t GetVertexCount() const { return m_vertexCount; }
  const GFXSpriteVertexBuffer* GetVertices() const { return m_vertexData; }

  // Gives the quad starting at vertex first one colour on all four corners
  // (text drawing recolours the glyphs a later colour code governs).
  void SetQuadColour(int32_t first, float r, float g, float b, float a);

  // The operations on the last quad do nothing with fewer than 4 vertices.
  GFXSpriteVertexBuffer* GetLastQuad();
  // In screen units; all -1 without a quad.
  void GetLastQuadBounds(float* left, float* top, float* right, float* bottom) const;
  // Counter-clockwise on screen for positive degrees, about a pivot in
  // screen units, keeping the quad's pixel proportions.
  void RotateLastQuad(float pivotX, float pivotY, float degrees);
  void RotateLastQuadUV();
  void FlipLastQuadV();
  void FlipLastQuadH();
  // Clips the last quad to a rectangle in screen units; -2, -2, 2, 2 means
  // no clipping. 0 when nothing was done.
  int32_t ClipLastQuad(float left, float top, float right, float bottom);

  // Slots are clamped to 0..3; each held texture and the shader keep one
  // reference.
  void SetTexture(int32_t slot, cTexture* texture);
  cTexture* GetTexture(int32_t slot) const;
  void SetShader(cShader* shader);
  cShader* GetShader() const { return m_shader; }
  void SetBlendMode(int32_t mode) { m_blendMode = mode; }
  int32_t GetBlendMode() const { return m_blendMode; }
  void SetDrawOrder(int32_t order) { m_drawOrder = order; }
  int32_t GetDrawOrder() const { return m_drawOrder; }
  void SetLayer(int32_t layer) { m_layer = layer; }
  int32_t GetLayer() const { return m_layer; }
  bool IsDirty() const { return m_dirty; }

  // The quad index pattern shared by every sprite (b+1, b, b+2, b+2, b+3,
  // b+1 for quad q, b = 4q), made with the kernel of the first sprite that
  // asks while none exists; it goes with the last sprite.
  static cIndexBuffer* GetSharedIndexBuffer(cXKernel* kernel);

 private:
  static int32_t ClampSlot(int32_t slot);
  void ClipRotatedQuad(float cl, float cr);

  cDrawBuffer* m_drawBuffer = nullptr;
  cSpriteVertexBuffer* m_vertexBuffer = nullptr;
  GFXSpriteVertexBuffer* m_vertexData = nullptr;
  cXKernel* m_kernel = nullptr;
  cTexture* m_textures[kTextureSlots] = {};
  int32_t m_blendMode = 0;
  cShader* m_shader = nullptr;
  int32_t m_vertexCount = 0;
  int32_t m_drawOrder = 0;
  int32_t m_layer = 0;
  bool m_dirty = false;
};

}  // namespace zqv
