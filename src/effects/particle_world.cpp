#include "effects/particle_world.h"

#include "effects/draw_query_list.h"
#include "gfx/camera_manager.h"
#include "gfx/draw_buffer.h"
#include "gfx/index_buffer.h"
#include "gfx/render_device.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "gfx/vertex_buffer.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "model/object_manager.h"

namespace zqv {

namespace {

// Corner offsets in the order the vertices are written; the quad is the
// triangles (0, 2, 3) and (3, 1, 0).
constexpr float kCorners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}};
constexpr uint32_t kQuadIndices[6] = {0, 2, 3, 3, 1, 0};

// Vertices live in client memory: they are rewritten every update.
constexpr int32_t kClientMemory = 0x8;
constexpr int32_t kGPUBuffer = 0x2;

void Widen(VECTOR3* minimum, VECTOR3* maximum, const VECTOR3& p) {
  if (p.x < minimum->x) minimum->x = p.x;
  if (p.y < minimum->y) minimum->y = p.y;
  if (p.z < minimum->z) minimum->z = p.z;
  if (p.x > maximum->x) maximum->x = p.x;
  if (p.y > maximum->y) maximum->y = p.y;
  if (p.z > maximum->z) maximum->z = p.z;
}

}  // namespace

cParticleWorld::~cParticleWorld() { Destroy(); }

void cParticleWorld::Init(int32_t count) {
  Destroy();
  if (count < 0) count = 0;
  m_kernel = GetKernel();
  m_slots.assign(static_cast<size_t>(count), sSlot{});
  m_vertexBuffer = new cVertexBuffer(m_kernel, count * 4, kClientMemory);
  m_indexBuffer = new cIndexBuffer(m_kernel, count * 6, kGPUBuffer);
  if (count > 0) {
    if (uint32_t* indices = m_indexBuffer->LockElements(BUFFER_LOCK_WRITE)) {
      for (int32_t slot = 0; slot < count; ++slot) {
        for (int32_t i = 0; i < 6; ++i) indices[slot * 6 + i] = static_cast<uint32_t>(slot * 4) + kQuadIndices[i];
      }
      m_indexBuffer->Unlock();
    }
  }
  m_vertexBuffer->SetUploadCount(0);
  m_indexBuffer->SetUploadCount(0);
  m_drawBuffer = new cDrawBuffer(m_kernel, m_vertexBuffer, m_indexBuffer);
  for (cTexture*& texture : m_textures) texture = nullptr;
  m_vertexCount = 0;
  m_blendMode = 0;
  m_boundsMin = m_boundsMax = VECTOR3{0.0f, 0.0f, 0.0f};
  m_update = &cParticleWorld::DefaultUpdate;
}

void cParticleWorld::Destroy() {
  // Freeing the buffers takes the render device's lock, which comes before
  // this world's (the draw holds the device's, then this one).
  cXScopedLock deviceLock(cXD3D::GetLock());
  cXScopedLock guard(m_lock);
  delete m_drawBuffer;
  m_drawBuffer = nullptr;
  delete m_vertexBuffer;
  m_vertexBuffer = nullptr;
  delete m_indexBuffer;
  m_indexBuffer = nullptr;
  std::vector<sSlot>().swap(m_slots);
  m_vertexCount = 0;
}

// Spawn and Clear lock as Update and Render do: the table's rules fill a
// world on the physics thread while the main thread draws it.
void cParticleWorld::Spawn(const sParticleDesc& particle) {
  cXScopedLock guard(m_lock);
  for (sSlot& slot : m_slots) {
    if (slot.current.life > 0.0f) continue;
    slot.initial = particle;
    slot.current = particle;
    return;
  }
  XLog(LOG_FATAL, "cParticleWorld", "not have more slot");
}

void cParticleWorld::Clear() {
  cXScopedLock guard(m_lock);
  for (sSlot& slot : m_slots) slot.current.life = 0.0f;
}

void cParticleWorld::DefaultUpdate(const sParticleDesc& initial, sParticleDesc& current, float dt) {
  current.position = current.position.Add(current.velocity.Scale(dt));
  current.life -= dt;
  current.size += current.growth * dt;
  current.lifeFraction = current.life / initial.life;
  current.rotation += current.spin;
  current.colour = initial.colour;
}

void cParticleWorld::Update(float dt) {
  cXScopedLock guard(m_lock);
  if (m_vertexBuffer == nullptr || m_indexBuffer == nullptr) return;
  m_vertexCount = 0;
  GFXVertexBuffer* vertices = m_slots.empty() ? nullptr : m_vertexBuffer->LockElements(BUFFER_LOCK_WRITE);
  if (vertices != nullptr) {
    bool first = true;
    for (sSlot& slot : m_slots) {
      // Tested before the update: a particle dying now is still drawn.
      if (!(slot.current.life > 0.0f)) continue;
      if (m_update) m_update(slot.initial, slot.current, dt);
      const sParticleDesc& p = slot.current;
      const float colour[4] = {
          static_cast<float>(p.colour & 0xFF) / 255.0f, static_cast<float>((p.colour >> 8) & 0xFF) / 255.0f,
          static_cast<float>((p.colour >> 16) & 0xFF) / 255.0f, static_cast<float>((p.colour >> 24) & 0xFF) / 255.0f};
      for (const auto& corner : kCorners) {
        GFXVertexBuffer& v = vertices[m_vertexCount++];
        v = GFXVertexBuffer{};
        v.x = p.position.x;
        v.y = p.position.y;
        v.z = p.position.z;
        v.nx = corner[0];
        v.ny = corner[1];
        v.r = colour[0];
        v.g = colour[1];
        v.b = colour[2];
        v.a = colour[3];
        v.u = p.size * 2.0f;
        v.v = p.lifeFraction;
        v.u2 = p.rotation;
        if (first) {
          m_boundsMin = m_boundsMax = p.position;
          first = false;
        } else {
          Widen(&m_boundsMin, &m_boundsMax, p.position);
        }
      }
    }
  }
  m_vertexBuffer->SetUploadCount(m_vertexCount);
  m_indexBuffer->SetUploadCount(m_vertexCount / 4 * 6);
  if (vertices != nullptr) m_vertexBuffer->Unlock();
}

int32_t cParticleWorld::BlendStateFor(int32_t blendMode) {
  switch (blendMode) {
    case 0: return 1;
    case 2: return 4;
    case 4: return 0;
    case 8: return 8;
    default: return 2;
  }
}

void cParticleWorld::Render(bool depthTest, int32_t zOrder) {
  // The device's lock first, as everywhere: the draw takes it inside.
  cXScopedLock deviceLock(cXD3D::GetLock());
  cXScopedLock guard(m_lock);
  cXKernel* kernel = m_kernel != nullptr ? m_kernel : GetKernel();
  if (cManObject* objects = kernel->m_manObject) {
    // The capture list is always a draw-query list; the seam of the model
    // area only knows meshes.
    if (auto* list = dynamic_cast<cDrawQueryList*>(objects->GetDrawQueryList())) {
      list->AddParticles(this, depthTest, zOrder, nullptr);
      return;
    }
  }
  cXD3D* device = kernel->m_d3d;
  // Without a running device there is nothing to draw with.
  if (device == nullptr || !device->IsStarted() || m_drawBuffer == nullptr) return;
  cManCamera* camera = kernel->m_manCamera;
  if (camera != nullptr) camera->Push(cManCamera::PUSH_COPY, 1);
  // A world drawn before its shader was set binds none.
  if (kernel->m_manShader != nullptr) kernel->m_manShader->Bind(m_shader);
  for (int32_t stage = 0; stage < 4; ++stage) device->SetTexture(stage, m_textures[stage]);
  device->SetRenderState(CXD3D_RS_BLEND, BlendStateFor(m_blendMode));
  device->SetRenderState(CXD3D_RS_CULLNONE, 1);
  if (depthTest) {
    device->SetRenderState(CXD3D_RS_ZENABLE, 1);
  } else {
    device->UnsetRenderState(CXD3D_RS_ZENABLE, 0);
  }
  device->UnsetRenderState(CXD3D_RS_ZWRITE, 0);
  m_drawBuffer->Draw(cDrawBuffer::PRIMITIVE_TRIANGLES);
  device->SetRenderState(CXD3D_RS_ZWRITE, 1);
  device->SetRenderState(CXD3D_RS_ZENABLE, 1);
  if (camera != nullptr) camera->Pop();
}

}  // namespace zqv
