#include "draw2d/sprite_manager.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "draw2d/sprite.h"
#include "draw2d/view_units.h"
#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "kernel/kernel.h"
#include "math/vector.h"
#include "model/atlas_item.h"

namespace zqv {

namespace {

// The render state the manager sets to Render's second argument while it
// draws (0 for full-screen passes); what it means is the render device's.
constexpr int32_t kSpriteRenderState = 34;

void FillQuad(GFXSpriteVertexBuffer quad[4], float left, float top, float right, float bottom, uint32_t colour) {
  VECTOR4 rgba;
  rgba.XColorFromRGBA32(colour);
  const float x0 = 2.0f * left - 1.0f;
  const float x1 = 2.0f * right - 1.0f;
  const float y0 = -(2.0f * top - 1.0f);
  const float y1 = -(2.0f * bottom - 1.0f);
  const float xs[4] = {x0, x0, x1, x1};
  const float ys[4] = {y0, y1, y0, y1};
  for (int32_t i = 0; i < 4; ++i) quad[i] = {xs[i], ys[i], 0.0f, rgba.x, rgba.y, rgba.z, rgba.w, 0.0f, 0.0f};
}

void SetUV(GFXSpriteVertexBuffer quad[4], const float (&u)[4], const float (&v)[4]) {
  for (int32_t i = 0; i < 4; ++i) {
    quad[i].u = u[i];
    quad[i].v = v[i];
  }
}

// A quad showing an atlas item; a turned item has its texture rectangle
// turned back.
void FillAtlasQuad(GFXSpriteVertexBuffer quad[4], float left, float top, float right, float bottom, uint32_t colour,
                   const sAtlasItem& item) {
  FillQuad(quad, left, top, right, bottom, colour);
  if (item.rotate == 1) {
    SetUV(quad, {item.uRight, item.uLeft, item.uRight, item.uLeft}, {item.vTop, item.vTop, item.vBottom, item.vBottom});
  } else {
    SetUV(quad, {item.uLeft, item.uLeft, item.uRight, item.uRight}, {item.vTop, item.vBottom, item.vTop, item.vBottom});
  }
}

// Left edge for the first horizontal flag set (HCENTER, RIGHT, LEFT) and the
// top edge likewise; false when the axis has none.
bool AlignStart(uint32_t flags, uint32_t centre, uint32_t end, uint32_t start, float position, float centred,
                float ended, float* out) {
  if ((flags & centre) != 0) {
    *out = centred;
  } else if ((flags & end) != 0) {
    *out = ended;
  } else if ((flags & start) != 0) {
    *out = position;
  } else {
    return false;
  }
  return true;
}

// The placed rectangle from each axis's three possible starts and its size;
// snapped placements are in pixels until the end.
struct sAxis {
  float start, centred, ended, size;
};
sScreenRect Place(uint32_t flags, const sAxis& across, const sAxis& down, bool snap, float W, float H) {
  sScreenRect rect;
  if (AlignStart(flags, ALIGN_HCENTER, ALIGN_RIGHT, ALIGN_LEFT, across.start, across.centred, across.ended,
                 &rect.left)) {
    rect.right = rect.left + across.size;
  }
  if (AlignStart(flags, ALIGN_VCENTER, ALIGN_BOTTOM, ALIGN_TOP, down.start, down.centred, down.ended, &rect.top)) {
    rect.bottom = rect.top + down.size;
  }
  if (snap) {
    rect.left /= W;
    rect.right /= W;
    rect.top /= H;
    rect.bottom /= H;
  }
  return rect;
}

}  // namespace

uint32_t AlignmentFromString(const std::string& text) {
  std::string upper = text;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto has = [&upper](const char* word) { return upper.find(word) != std::string::npos; };
  uint32_t flags = 0;
  if (has("TOP")) flags |= ALIGN_TOP;
  if (has("LEFT")) flags |= ALIGN_LEFT;
  if (has("RIGHT")) flags |= ALIGN_RIGHT;
  if (has("HCENTER")) flags |= ALIGN_HCENTER;
  if (has("VCENTER")) flags |= ALIGN_VCENTER;
  if (has("BUTTON") || has("BOTTOM")) flags |= ALIGN_BOTTOM;
  return flags;
}

cManSprite::cManSprite(cXKernel* kernel) : m_kernel(kernel) {}

cManSprite::~cManSprite() {
  for (cSprite* sprite : m_sprites) delete sprite;
  m_sprites.clear();
  delete m_fullscreen;
  m_fullscreen = nullptr;
}

cShader* cManSprite::StandardShader() {
  if (m_standardShader != nullptr || m_standardTried) return m_standardShader;
  cXD3D* device = m_kernel != nullptr ? m_kernel->m_d3d : nullptr;
  cManShader* shaders = m_kernel != nullptr ? m_kernel->m_manShader : nullptr;
  if (device == nullptr || device->UsesShaders() == 0 || shaders == nullptr) return nullptr;
  // Tried once: a broken install would otherwise try a load for every quad.
  m_standardTried = true;
  m_standardShader = shaders->Search("standard");
  if (m_standardShader == nullptr) m_standardShader = shaders->GetShader("shader/", "standard", 1);
  return m_standardShader;
}

cSprite* cManSprite::AddVertices(const GFXSpriteVertexBuffer* vertices, cTexture* texture, cTexture* texture2,
                                 int32_t drawOrder, cShader* shader, int32_t count) {
  if (shader == nullptr) shader = StandardShader();
  for (cSprite* sprite : m_sprites) {
    if (sprite->GetTexture(0) == texture && sprite->GetLayer() == m_layer && sprite->GetDrawOrder() == drawOrder &&
        sprite->GetShader() == shader) {
      if (sprite->AppendVertices(vertices, count) == 1) return sprite;
      continue;
    }
    if (sprite->GetVertexCount() == 0) {
      sprite->SetTexture(0, texture);
      sprite->SetTexture(1, texture2);
      sprite->SetVertices(vertices, count);
      sprite->SetShader(shader);
      sprite->SetLayer(m_layer);
      sprite->SetDrawOrder(drawOrder);
      return sprite;
    }
  }
  auto* sprite = new cSprite(m_kernel, nullptr, texture, false);
  sprite->SetTexture(1, texture2);
  sprite->SetVertices(vertices, count);
  sprite->SetShader(shader);
  sprite->SetLayer(m_layer);
  sprite->SetDrawOrder(drawOrder);
  m_sprites.push_back(sprite);
  return sprite;
}

cSprite* cManSprite::AddQuad(float left, float top, float right, float bottom, uint32_t colour, cTexture* texture,
                             int32_t drawOrder, cShader* shader) {
  return AddQuadUV(left, top, right, bottom, 0.0f, 0.0f, 1.0f, 1.0f, colour, texture, drawOrder, shader);
}

cSprite* cManSprite::AddQuadUV(float left, float top, float right, float bottom, float uLeft, float vTop, float uRight,
                               float vBottom, uint32_t colour, cTexture* texture, int32_t drawOrder, cShader* shader) {
  if (texture == nullptr) return nullptr;
  GFXSpriteVertexBuffer quad[4];
  FillQuad(quad, left, top, right, bottom, colour);
  SetUV(quad, {uLeft, uLeft, uRight, uRight}, {vTop, vBottom, vTop, vBottom});
  return AddVertices(quad, texture, nullptr, drawOrder, shader, 4);
}

cSprite* cManSprite::AddFullscreenQuad(cTexture* texture, int32_t drawOrder, cShader* shader) {
  return AddQuad(0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu, texture, drawOrder, shader);
}

sScreenRect cManSprite::CalcTextureRect(float x, float y, uint32_t flags, float scale, const cTexture* texture) const {
  if (texture == nullptr) return {-1.0f, -1.0f, -1.0f, -1.0f};
  float W = 0.0f;
  float H = 0.0f;
  ViewSizeOf(m_kernel, &W, &H);
  float w = static_cast<float>(texture->GetWidth()) / W * scale;
  float h = static_cast<float>(texture->GetHeight()) / H * scale;
  const bool snap = (flags & ALIGN_NOSNAP) == 0;
  if (snap) {
    x = std::floor(x * W + 0.5f);
    y = std::floor(y * H + 0.5f);
    w *= W;
    h *= H;
  }
  return Place(flags, {x, x - w / 2.0f, x - w, w}, {y, y - h / 2.0f, y - h, h}, snap, W, H);
}

cSprite* cManSprite::AddTextureQuad(float x, float y, uint32_t flags, float scale, uint32_t colour, cTexture* texture,
                                    int32_t drawOrder, cShader* shader) {
  const sScreenRect rect = CalcTextureRect(x, y, flags, scale, texture);
  return AddQuad(rect.left, rect.top, rect.right, rect.bottom, colour, texture, drawOrder, shader);
}

cSprite* cManSprite::AddAtlasQuad(float left, float top, float right, float bottom, uint32_t colour,
                                  const sAtlasItem* item, int32_t drawOrder, cShader* shader) {
  if (item == nullptr || item->texture == nullptr) return nullptr;
  GFXSpriteVertexBuffer quad[4];
  FillAtlasQuad(quad, left, top, right, bottom, colour, *item);
  return AddVertices(quad, item->texture, nullptr, drawOrder, shader, 4);
}

cSprite* cManSprite::AddAtlasFullscreenQuad(const sAtlasItem* item, int32_t drawOrder, cShader* shader) {
  return AddAtlasQuad(0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu, item, drawOrder, shader);
}

sScreenRect cManSprite::CalcAtlasRect(float x, float y, uint32_t flags, float scale, const sAtlasItem* item,
                                      bool ignoreTrim) const {
  if (item == nullptr) return {-1.0f, -1.0f, -1.0f, -1.0f};
  float width = item->width;
  float height = item->height;
  float realWidth = item->realWidth;
  float realHeight = item->realHeight;
  float deltaX = item->deltaX;
  float deltaY = item->deltaY;
  if (item->rotate == 1) {
    std::swap(width, height);
    std::swap(realWidth, realHeight);
    std::swap(deltaX, deltaY);
  }
  float W = 0.0f;
  float H = 0.0f;
  ViewSizeOf(m_kernel, &W, &H);
  float dw = scale * width / W;
  float dh = scale * height / H;
  float rw = scale * realWidth / W;
  float rh = scale * realHeight / H;
  float ox = scale * deltaX / W;
  float oy = scale * deltaY / H;
  if (ignoreTrim) {
    dw = rw;
    dh = rh;
    ox = 0.0f;
    oy = 0.0f;
  }
  const bool snap = (flags & ALIGN_NOSNAP) == 0;
  if (snap) {
    x = std::floor(x * W + 0.5f);
    y = std::floor(y * H + 0.5f);
    dw *= W;
    rw *= W;
    ox *= W;
    dh *= H;
    rh *= H;
    oy *= H;
  }
  return Place(flags, {x + ox, x - rw / 2.0f + ox, x - dw + ox, dw}, {y + oy, y - rh / 2.0f + oy, y - dh + oy, dh},
               snap, W, H);
}

cSprite* cManSprite::AddAtlasSprite(float x, float y, uint32_t flags, float scale, uint32_t colour,
                                    const sAtlasItem* item, int32_t drawOrder, cShader* shader) {
  const sScreenRect rect = CalcAtlasRect(x, y, flags, scale, item, false);
  return AddAtlasQuad(rect.left, rect.top, rect.right, rect.bottom, colour, item, drawOrder, shader);
}

void sSpriteVertexList::AddAtlasQuad(float left, float top, float right, float bottom, uint32_t colour,
                                     const sAtlasItem* item, int32_t order, cShader* quadShader) {
  if (item == nullptr || item->texture == nullptr) return;
  if (texture == nullptr) {
    // The first quad fixes the texture and the draw order; the shader stays
    // the owner's.
    texture = item->texture;
    drawOrder = order;
  } else if (item->texture != texture || quadShader != shader || order != drawOrder) {
    return;
  }
  GFXSpriteVertexBuffer quad[4];
  FillAtlasQuad(quad, left, top, right, bottom, colour, *item);
  for (const GFXSpriteVertexBuffer& vertex : quad) PushVertex(vertex);
}

cSprite* cManSprite::AddVertexList(const sSpriteVertexList* list) {
  if (list == nullptr || list->vertices.empty()) return nullptr;
  return AddVertices(list->vertices.data(), list->texture, nullptr, list->drawOrder, list->shader,
                     static_cast<int32_t>(list->vertices.size()));
}

bool cManSprite::Begin2D(int32_t stateValue, sSavedStates* saved) {
  cXD3D* device = m_kernel != nullptr ? m_kernel->m_d3d : nullptr;
  if (device == nullptr || !device->IsStarted()) return false;
  saved->customViewport = device->GetRenderState(CXD3D_RS_CUSTOMVIEWPORT);
  saved->state34 = device->GetRenderState(kSpriteRenderState);
  saved->depthTest = device->GetRenderState(CXD3D_RS_ZENABLE);
  device->SetRenderState(CXD3D_RS_ZENABLE, 0);
  device->SetRenderState(kSpriteRenderState, stateValue);
  device->SetRenderState(CXD3D_RS_CUSTOMVIEWPORT, 0);
  device->SetRenderState(CXD3D_RS_ZWRITE, 1);
  device->SetRenderState(CXD3D_RS_CULLNONE, 1);
  saved->pushed = false;
  if (cManCamera* camera = m_kernel->m_manCamera) {
    saved->pushed = camera->Push(cManCamera::PUSH_2D, 1) != 0;
    camera->UploadProjection();
  }
  return true;
}

void cManSprite::End2D(const sSavedStates& saved) {
  cXD3D* device = m_kernel->m_d3d;
  if (saved.pushed) m_kernel->m_manCamera->Pop();
  device->QueueRenderState(CXD3D_RS_ZENABLE, saved.depthTest);
  device->QueueRenderState(CXD3D_RS_CUSTOMVIEWPORT, saved.customViewport);
  device->QueueRenderState(kSpriteRenderState, saved.state34);
}

void cManSprite::Render(bool clearAfter, bool stateValue) {
  sSavedStates saved;
  if (!Begin2D(stateValue ? 1 : 0, &saved)) return;
  std::stable_sort(m_sprites.begin(), m_sprites.end(), [](const cSprite* a, const cSprite* b) {
    if (a->GetLayer() != b->GetLayer()) return a->GetLayer() > b->GetLayer();
    return a->GetDrawOrder() < b->GetDrawOrder();
  });
  for (cSprite* sprite : m_sprites) {
    if (sprite->GetLayer() == m_layer) sprite->Draw(clearAfter);
  }
  End2D(saved);
}

void cManSprite::DrawFullscreenPass(int32_t blendMode, cShader* shader, cTexture* texture0, cTexture* texture1,
                                    cTexture* texture2, cTexture* texture3) {
  sSavedStates saved;
  if (!Begin2D(0, &saved)) return;
  if (m_fullscreen == nullptr) {
    GFXSpriteVertexBuffer quad[4];
    FillQuad(quad, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu);
    SetUV(quad, {0.0f, 0.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f});
    m_fullscreen = new cSprite(m_kernel, quad, nullptr, false);
  }
  cTexture* textures[4] = {texture0, texture1, texture2, texture3};
  for (int32_t slot = 0; slot < 4; ++slot) m_fullscreen->SetTexture(slot, textures[slot]);
  m_fullscreen->SetBlendMode(blendMode);
  m_fullscreen->SetShader(shader);
  m_fullscreen->Draw(false);
  End2D(saved);
}

}  // namespace zqv
