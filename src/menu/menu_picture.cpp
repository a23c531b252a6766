#include "menu/menu_picture.h"

#include "gfx/camera_manager.h"
#include "gfx/draw_buffer.h"
#include "gfx/index_buffer.h"
#include "gfx/render_device.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "gfx/vertex_buffer.h"
#include "kernel/kernel.h"

namespace zqv {

cMenuPicture::cMenuPicture(cXKernel* kernel) : m_kernel(kernel) {}

cMenuPicture::~cMenuPicture() {
  m_draw.reset();
  m_indices.reset();
  m_vertices.reset();
  if (m_texture != nullptr) m_texture->RefSub();
}

// Two triangles over clip space; the picture's top row (v = 0) at the top.
bool cMenuPicture::MakeQuad() {
  m_vertices = std::make_unique<cVertexBuffer>(m_kernel, 4, 0);
  m_indices = std::make_unique<cIndexBuffer>(m_kernel, 6, 0);
  GFXVertexBuffer* v = m_vertices->LockElements(BUFFER_LOCK_WRITE);
  if (v == nullptr) return false;
  const float corners[4][4] = {{-1, -1, 0, 1}, {1, -1, 1, 1}, {1, 1, 1, 0}, {-1, 1, 0, 0}};
  for (int i = 0; i < 4; ++i) {
    v[i] = GFXVertexBuffer{};
    v[i].x = corners[i][0];
    v[i].y = corners[i][1];
    v[i].z = 0.5f;
    v[i].r = v[i].g = v[i].b = v[i].a = 1.0f;
    v[i].u = corners[i][2];
    v[i].v = corners[i][3];
  }
  m_vertices->Unlock();
  unsigned int* index = m_indices->LockElements(BUFFER_LOCK_WRITE);
  if (index == nullptr) return false;
  const unsigned int quad[6] = {0, 1, 2, 0, 2, 3};
  for (int i = 0; i < 6; ++i) index[i] = quad[i];
  m_indices->Unlock();
  m_draw = std::make_unique<cDrawBuffer>(m_kernel, m_vertices.get(), m_indices.get());
  return true;
}

bool cMenuPicture::Draw() {
  if (m_kernel == nullptr) return false;
  cXD3D* device = m_kernel->m_d3d;
  cManShader* shaders = m_kernel->m_manShader;
  cManCamera* camera = m_kernel->m_manCamera;
  if (device == nullptr || !device->IsStarted() || shaders == nullptr || camera == nullptr) return false;
  if (!m_asked) {
    m_asked = true;
    if (cManTexture* textures = m_kernel->m_manTexture) {
      m_texture = textures->Get("texture/menu/", "splash", TEXTURE_MEM_FREE, MANAGER_STATIC, false);
      if (m_texture != nullptr) m_texture->RefAdd();
    }
  }
  cShader* standard = shaders->GetShader("shader/", "standard", 1);
  if (m_texture == nullptr || standard == nullptr) return false;
  if (m_draw == nullptr && !MakeQuad()) return false;

  // Shaders other than today's standard one may still fade by "Opacity".
  const float one = 1.0f;
  if (cShaderVariable* opacity = standard->findVariable("Opacity")) opacity->setFloat(&one, 1);
  // Positions are clip coordinates: every matrix of a pushed level is the identity.
  if (camera->Push(cManCamera::PUSH_COPY, 1) == 0) return false;
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (int32_t type : {cManCamera::MATRIX_WORLD, cManCamera::MATRIX_VIEW, cManCamera::MATRIX_PROJECTION}) {
    camera->SetMatrix(type, identity);
  }
  device->SetRenderState(CXD3D_RS_CULLNONE, 1);
  device->SetTexture(0, m_texture);
  shaders->Bind(standard);
  const bool drawn = m_draw->Draw(cDrawBuffer::PRIMITIVE_TRIANGLES);
  camera->Pop();
  return drawn;
}

}  // namespace zqv
