// The sprite manager: everything the game draws in screen space goes through
// it. Quads are sorted into pooled sprite batches by texture, shader, draw
// order and layer, and each layer is drawn by its caller's Render. It also
// draws the full-screen passes of the post effects and lightmaps at once.
//
// Screen units: 0..1 of the current view, origin top-left, y downwards.
// Colours are 0xAABBGGRR words (red in the lowest byte; -1 is opaque white).
// Main thread only; the manager has no lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "draw2d/sprite_vertex.h"

namespace zqv {

class cXKernel;
class cTexture;
class cShader;
class cSprite;
struct sAtlasItem;

// The alignment flag word of sprites, text and display items. Horizontal
// flags are tested HCENTER, RIGHT, LEFT and vertical ones VCENTER, BOTTOM,
// TOP; without one of an axis both edges of that axis are 0.
enum SPRITE_ALIGN : uint32_t {
  ALIGN_LEFT = 0x1,
  ALIGN_RIGHT = 0x2,
  ALIGN_TOP = 0x4,
  ALIGN_BOTTOM = 0x8,
  ALIGN_VCENTER = 0x10,
  ALIGN_HCENTER = 0x20,
  ALIGN_NOSNAP = 0x400,  // sprites: the position is used unchanged
};

// Upper-cases a copy and sets a flag for each of the words TOP, LEFT,
// RIGHT, HCENTER, VCENTER and BOTTOM (or BUTTON) found anywhere in it.
uint32_t AlignmentFromString(const std::string& text);

// A prebuilt group of quads with one texture, shader and draw order, queued
// whole. It holds no references.
struct sSpriteVertexList {
  std::vector<GFXSpriteVertexBuffer> vertices;  // four per quad
  cShader* shader = nullptr;                    // null: the standard shader
  cTexture* texture = nullptr;
  int32_t drawOrder = 0;

  // Appends a quad showing the item over the rectangle (screen units), its
  // vertices top-left, bottom-left, top-right, bottom-right. The first quad
  // accepted fixes the texture and the draw order; a later one is left out
  // unless its texture, shader and draw order are the list's. A null item or
  // one without a texture adds nothing.
  void AddAtlasQuad(float left, float top, float right, float bottom, uint32_t colour, const sAtlasItem* item,
                    int32_t order, cShader* quadShader);
  void PushVertex(const GFXSpriteVertexBuffer& vertex) { vertices.push_back(vertex); }
};

struct sScreenRect {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
};

class cManSprite {
 public:
  explicit cManSprite(cXKernel* kernel);
  ~cManSprite();
  cManSprite(const cManSprite&) = delete;
  cManSprite& operator=(const cManSprite&) = delete;

  // Every Add returns the sprite that took the quad (its blend mode and
  // last-quad operations apply to it), or null when nothing was queued. A
  // null shader means the standard one.
  cSprite* AddQuad(float left, float top, float right, float bottom, uint32_t colour, cTexture* texture,
                   int32_t drawOrder, cShader* shader);
  cSprite* AddQuadUV(float left, float top, float right, float bottom, float uLeft, float vTop, float uRight,
                     float vBottom, uint32_t colour, cTexture* texture, int32_t drawOrder, cShader* shader);
  cSprite* AddFullscreenQuad(cTexture* texture, int32_t drawOrder, cShader* shader);
  // Where a texture lands at one texel per pixel times scale; all -1
  // without a texture.
  sScreenRect CalcTextureRect(float x, float y, uint32_t flags, float scale, const cTexture* texture) const;
  cSprite* AddTextureQuad(float x, float y, uint32_t flags, float scale, uint32_t colour, cTexture* texture,
                          int32_t drawOrder, cShader* shader);
  cSprite* AddAtlasQuad(float left, float top, float right, float bottom, uint32_t colour, const sAtlasItem* item,
                        int32_t drawOrder, cShader* shader);
  cSprite* AddAtlasFullscreenQuad(const sAtlasItem* item, int32_t drawOrder, cShader* shader);
  // The trimmed image's place (ignoreTrim: the whole source image's); all
  // -1 without an item.
  sScreenRect CalcAtlasRect(float x, float y, uint32_t flags, float scale, const sAtlasItem* item,
                            bool ignoreTrim) const;
  cSprite* AddAtlasSprite(float x, float y, uint32_t flags, float scale, uint32_t colour, const sAtlasItem* item,
                          int32_t drawOrder, cShader* shader);
  cSprite* AddVertexList(const sSpriteVertexList* list);
  // The batching step every Add ends in.
  cSprite* AddVertices(const GFXSpriteVertexBuffer* vertices, cTexture* texture, cTexture* texture2, int32_t drawOrder,
                       cShader* shader, int32_t count);

  // Draws the sprites of the current layer, with render state 34 set to
  // stateValue meanwhile; clearAfter returns them to the pool.
  void Render(bool clearAfter, bool stateValue);
  // One full-screen quad drawn at once with up to four textures.
  void DrawFullscreenPass(int32_t blendMode, cShader* shader, cTexture* texture0, cTexture* texture1 = nullptr,
                          cTexture* texture2 = nullptr, cTexture* texture3 = nullptr);

  // Layers stack: an overlay raises the layer, queues, renders and lowers it.
  int32_t GetLayer() const { return m_layer; }
  void SetLayer(int32_t layer) { m_layer = layer; }
  void RaiseLayer() { ++m_layer; }
  void LowerLayer() {
    if (m_layer > 0) --m_layer;
  }

  const std::vector<cSprite*>& GetSprites() const { return m_sprites; }
  cShader* GetStandardShader() const { return m_standardShader; }

 private:
  // Resolves the standard shader once (search, then load).
  cShader* StandardShader();
  // The render states Render and DrawFullscreenPass change, and the camera
  // level they push.
  struct sSavedStates {
    int32_t customViewport = 0;
    int32_t state34 = 0;
    int32_t depthTest = 0;
    bool pushed = false;  // a camera level was pushed
  };
  bool Begin2D(int32_t stateValue, sSavedStates* saved);
  void End2D(const sSavedStates& saved);

  cXKernel* m_kernel = nullptr;
  std::vector<cSprite*> m_sprites;
  cSprite* m_fullscreen = nullptr;
  cShader* m_standardShader = nullptr;
  bool m_standardTried = false;
  int32_t m_layer = 0;
};

}  // namespace zqv
