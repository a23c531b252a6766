#include "draw2d/sprite.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "draw2d/view_units.h"
#include "gfx/draw_buffer.h"
#include "gfx/index_buffer.h"
#include "gfx/render_device.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "gfx/vertex_buffer_impl.h"
#include "kernel/kernel.h"
#include "kernel/locks.h"

namespace zqv {

template class cVertexBufferBase<GFXSpriteVertexBuffer, kGFXSpriteVertexFormat>;

namespace {

// Corners of a quad as stored.
enum : int32_t { kTopLeft = 0, kBottomLeft = 1, kTopRight = 2, kBottomRight = 3 };

// Taken after the device lock, before any buffer's (a sprite is made while
// the device is held).
cXCriticalSection g_sharedLock{LOCK_RANK_SPRITE_INDICES, "sprite indices"};
cIndexBuffer* g_sharedIndices = nullptr;
int32_t g_liveSprites = 0;

GFXSpriteVertexBuffer Lerp(const GFXSpriteVertexBuffer& a, const GFXSpriteVertexBuffer& b, float t) {
  GFXSpriteVertexBuffer out = a;  // the colour stays the edge's first vertex's
  out.x = a.x + (b.x - a.x) * t;
  out.y = a.y + (b.y - a.y) * t;
  out.z = a.z + (b.z - a.z) * t;
  out.u = a.u + (b.u - a.u) * t;
  out.v = a.v + (b.v - a.v) * t;
  return out;
}

}  // namespace

cSprite::cSprite(cXKernel* kernel, const GFXSpriteVertexBuffer* initial, cTexture* texture, bool isStatic)
    : m_kernel(kernel) {
  m_vertexBuffer = new cSpriteVertexBuffer(kernel, kVertexCapacity,
                                           isStatic ? cBaseBuffer::FLAG_BUFFER : cBaseBuffer::FLAG_CPU_ONLY);
  // The array never moves (the buffer is never resized), so the pointer the
  // lock gives stays good for the sprite's life.
  m_vertexData = m_vertexBuffer->LockElements(BUFFER_LOCK_WRITE);
  m_vertexBuffer->Unlock();
  {
    cXScopedLock guard(g_sharedLock);
    ++g_liveSprites;
  }
  m_drawBuffer = new cDrawBuffer(kernel, m_vertexBuffer, GetSharedIndexBuffer(kernel));
  if (initial != nullptr) {
    std::memcpy(m_vertexData, initial, 4 * sizeof(GFXSpriteVertexBuffer));
    m_vertexCount = 4;
    m_dirty = true;
  }
  SetTexture(0, texture);
}

cSprite::~cSprite() {
  Reset();
  delete m_drawBuffer;
  delete m_vertexBuffer;
  // The shared indices belong to the kernel and the context they were made
  // in: they go with the last sprite (before the render device and its
  // window), and the next sprite makes them again for whatever kernel and
  // context are current then.
  cIndexBuffer* last = nullptr;
  {
    cXScopedLock guard(g_sharedLock);
    if (--g_liveSprites == 0) std::swap(last, g_sharedIndices);
  }
  // Freed outside the lock: freeing takes the device lock, which comes first.
  delete last;  // its GPU copy too
}

cIndexBuffer* cSprite::GetSharedIndexBuffer(cXKernel* kernel) {
  cXScopedLock guard(g_sharedLock);
  if (g_sharedIndices != nullptr) return g_sharedIndices;
  auto* indices = new cIndexBuffer(kernel, kSharedIndices, cBaseBuffer::FLAG_BUFFER);
  unsigned int* index = indices->LockElements(BUFFER_LOCK_WRITE);
  for (unsigned int quad = 0; quad < static_cast<unsigned int>(kSharedIndices / 6); ++quad) {
    const unsigned int b = quad * 4;
    const unsigned int pattern[6] = {b + 1, b, b + 2, b + 2, b + 3, b + 1};
    std::memcpy(index + quad * 6, pattern, sizeof(pattern));
  }
  indices->Unlock();
  g_sharedIndices = indices;
  return g_sharedIndices;
}

void cSprite::Draw(bool clearAfter) {
  cXD3D* device = m_kernel != nullptr ? m_kernel->m_d3d : nullptr;
  if (m_vertexCount <= 0 || (m_vertexCount & 3) != 0) return;
  // Without a started device there is no GL to draw with; the batch is
  // still emptied as asked.
  if (device == nullptr || !device->IsStarted()) {
    if (clearAfter) Reset();
    return;
  }
  for (int32_t stage = 0; stage < cXD3D::kStages; ++stage) {
    device->SetTexture(stage, m_textures[std::min(stage, kTextureSlots - 1)]);
  }
  device->SetRenderState(CXD3D_RS_BLEND, m_blendMode);
  if (m_shader != nullptr && device->UsesShaders() != 0 && m_kernel->m_manShader != nullptr) {
    m_kernel->m_manShader->Bind(m_shader);
  }
  if (m_dirty) {
    m_vertexBuffer->SetUploadCount(m_vertexCount);
    if (m_vertexBuffer->Lock(BUFFER_LOCK_WRITE) != nullptr) m_vertexBuffer->Unlock();
    m_dirty = false;
  }
  m_vertexBuffer->SetUploadCount(m_vertexCount);
  GetSharedIndexBuffer(m_kernel)->SetUploadCount(m_vertexCount / 4 * 6);
  m_drawBuffer->Draw(cDrawBuffer::PRIMITIVE_TRIANGLES);
  if (clearAfter) Reset();
}

void cSprite::Reset() {
  m_blendMode = 0;
  for (int32_t slot = 0; slot < kTextureSlots; ++slot) SetTexture(slot, nullptr);
  SetShader(nullptr);
  m_vertexCount = 0;
  m_drawOrder = 0;
  m_layer = 0;
  m_dirty = false;
}

int32_t cSprite::AppendVertices(const GFXSpriteVertexBuffer* vertices, int32_t count) {
  if (vertices == nullptr) return -1;
  if (count < 0 || count + m_vertexCount > kMaxVertices) return 0;
  std::memcpy(m_vertexData + m_vertexCount, vertices, static_cast<size_t>(count) * sizeof(GFXSpriteVertexBuffer));
  m_vertexCount += count;
  m_dirty = true;
  return 1;
}

void cSprite::SetVertices(const GFXSpriteVertexBuffer* vertices, int32_t count) {
  m_vertexCount = 0;
  if (vertices == nullptr || count < 0 || count >= kVertexCapacity) return;
  std::memcpy(m_vertexData, vertices, static_cast<size_t>(count) * sizeof(GFXSpriteVertexBuffer));
  m_vertexCount = count;
  m_dirty = true;
}

void cSprite::SetQuadColour(int32_t first, float r, float g, float b, float a) {
  if (first < 0 || first + 4 > m_vertexCount) return;
  for (int32_t i = first; i < first + 4; ++i) {
    m_vertexData[i].r = r;
    m_vertexData[i].g = g;
    m_vertexData[i].b = b;
    m_vertexData[i].a = a;
  }
  m_dirty = true;
}

GFXSpriteVertexBuffer* cSprite::GetLastQuad() {
  if (m_vertexCount < 4) return nullptr;
  return m_vertexData + m_vertexCount - 4;
}

void cSprite::GetLastQuadBounds(float* left, float* top, float* right, float* bottom) const {
  if (m_vertexCount < 4) {
    *left = *top = *right = *bottom = -1.0f;
    return;
  }
  const GFXSpriteVertexBuffer* quad = m_vertexData + m_vertexCount - 4;
  float minX = quad[0].x, maxX = quad[0].x, minY = quad[0].y, maxY = quad[0].y;
  for (int32_t i = 1; i < 4; ++i) {
    minX = std::min(minX, quad[i].x);
    maxX = std::max(maxX, quad[i].x);
    minY = std::min(minY, quad[i].y);
    maxY = std::max(maxY, quad[i].y);
  }
  *left = (minX + 1.0f) / 2.0f;
  *top = (1.0f - maxY) / 2.0f;
  *right = (maxX + 1.0f) / 2.0f;
  *bottom = (1.0f - minY) / 2.0f;
}

void cSprite::RotateLastQuad(float pivotX, float pivotY, float degrees) {
  GFXSpriteVertexBuffer* quad = GetLastQuad();
  if (quad == nullptr) return;
  float w = 0.0f;
  float h = 0.0f;
  ViewSizeOf(m_kernel, &w, &h);
  const float angle = degrees * 0.017453292f;
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  // Scaled to pixels so that the rotation keeps the aspect ratio.
  const float px = w * (2.0f * pivotX - 1.0f);
  const float py = h * -(2.0f * pivotY - 1.0f);
  for (int32_t i = 0; i < 4; ++i) {
    const float x = quad[i].x * w - px;
    const float y = quad[i].y * h - py;
    quad[i].x = (x * c - y * s + px) / w;
    quad[i].y = (y * c + x * s + py) / h;
    quad[i].z = 0.0f;
  }
  m_dirty = true;
}

void cSprite::RotateLastQuadUV() {
  GFXSpriteVertexBuffer* quad = GetLastQuad();
  if (quad == nullptr) return;
  const float u[4] = {quad[0].u, quad[1].u, quad[2].u, quad[3].u};
  const float v[4] = {quad[0].v, quad[1].v, quad[2].v, quad[3].v};
  const int32_t from[4] = {kBottomLeft, kBottomRight, kTopLeft, kTopRight};  // per corner as stored
  for (int32_t i = 0; i < 4; ++i) {
    quad[i].u = u[from[i]];
    quad[i].v = v[from[i]];
  }
  m_dirty = true;
}

void cSprite::FlipLastQuadV() {
  GFXSpriteVertexBuffer* quad = GetLastQuad();
  if (quad == nullptr) return;
  std::swap(quad[kTopLeft].v, quad[kBottomRight].v);
  std::swap(quad[kBottomLeft].v, quad[kTopRight].v);
  m_dirty = true;
}

void cSprite::FlipLastQuadH() {
  GFXSpriteVertexBuffer* quad = GetLastQuad();
  if (quad == nullptr) return;
  std::swap(quad[kTopLeft].u, quad[kBottomRight].u);
  std::swap(quad[kBottomLeft].u, quad[kTopRight].u);
  m_dirty = true;
}

int32_t cSprite::ClipLastQuad(float left, float top, float right, float bottom) {
  if (left == -2.0f && top == -2.0f && right == 2.0f && bottom == 2.0f) return 0;
  GFXSpriteVertexBuffer* quad = GetLastQuad();
  if (quad == nullptr) return 0;
  float w = 0.0f;
  float h = 0.0f;
  ViewSizeOf(m_kernel, &w, &h);
  const float cl = 2.0f * SnapToPixel(left, w) - 1.0f;
  const float cr = 2.0f * SnapToPixel(right, w) - 1.0f;
  const float ct = -(2.0f * SnapToPixel(top, h) - 1.0f);
  const float cb = -(2.0f * SnapToPixel(bottom, h) - 1.0f);

  const GFXSpriteVertexBuffer& tl = quad[kTopLeft];
  const GFXSpriteVertexBuffer& bl = quad[kBottomLeft];
  if (tl.x == bl.x || tl.y == bl.y) {
    const GFXSpriteVertexBuffer& br = quad[kBottomRight];
    const float qw = std::fabs(tl.x - br.x);
    const float qh = std::fabs(tl.y - br.y);
    // Signed spans: a flipped quad's coordinates then move the right way too.
    const float uw = br.u - tl.u;
    const float vh = br.v - tl.v;
    for (int32_t i = 0; i < 4; ++i) {
      GFXSpriteVertexBuffer& corner = quad[i];
      if (corner.x < cl) {
        if (qw > 0.0f) corner.u += (cl - corner.x) / qw * uw;
        corner.x = cl;
      } else if (corner.x > cr) {
        if (qw > 0.0f) corner.u -= (corner.x - cr) / qw * uw;
        corner.x = cr;
      }
      if (corner.y < cb) {
        if (qh > 0.0f) corner.v -= (cb - corner.y) / qh * vh;
        corner.y = cb;
      } else if (corner.y > ct) {
        if (qh > 0.0f) corner.v += (corner.y - ct) / qh * vh;
        corner.y = ct;
      }
    }
  } else {
    ClipRotatedQuad(cl, cr);
  }
  m_dirty = true;
  return 1;
}

// A turned quad is cut against the left edge alone: its four corners, in
// stored order, walked as a closed polygon (one Sutherland-Hodgman pass);
// the first four vertices of the result replace the quad.
void cSprite::ClipRotatedQuad(float cl, float /*cr*/) {
  GFXSpriteVertexBuffer* quad = GetLastQuad();
  GFXSpriteVertexBuffer result[8];
  int32_t count = 0;
  const auto inside = [cl](const GFXSpriteVertexBuffer& vertex) { return vertex.x >= cl; };
  for (int32_t i = 0; i < 4; ++i) {
    const GFXSpriteVertexBuffer& start = quad[(i + 3) % 4];
    const GFXSpriteVertexBuffer& end = quad[i];
    const bool startIn = inside(start);
    const bool endIn = inside(end);
    if (startIn != endIn) result[count++] = Lerp(start, end, (cl - start.x) / (end.x - start.x));
    if (endIn) result[count++] = end;
  }
  if (count >= 4) std::memcpy(quad, result, 4 * sizeof(GFXSpriteVertexBuffer));
}

int32_t cSprite::ClampSlot(int32_t slot) { return std::clamp(slot, 0, kTextureSlots - 1); }

void cSprite::SetTexture(int32_t slot, cTexture* texture) {
  cTexture*& held = m_textures[ClampSlot(slot)];
  if (held == texture) return;
  if (held != nullptr) held->RefSub();
  held = texture;
  if (texture != nullptr) texture->RefAdd();
}

cTexture* cSprite::GetTexture(int32_t slot) const { return m_textures[ClampSlot(slot)]; }

void cSprite::SetShader(cShader* shader) {
  if (m_shader == shader) return;
  if (m_shader != nullptr) m_shader->RefSub();
  m_shader = shader;
  if (shader != nullptr) shader->RefAdd();
}

}  // namespace zqv
