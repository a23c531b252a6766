#include "draw2d/line_batch.h"

#include <memory>

#include "draw2d/sprite.h"
#include "draw2d/sprite_manager.h"
#include "gfx/camera_manager.h"
#include "gfx/draw_buffer.h"
#include "gfx/gl_calls.h"
#include "gfx/index_buffer.h"
#include "gfx/render_device.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/texture_manager.h"
#include "gfx/vertex_buffer.h"
#include "kernel/kernel.h"
#include "math/vector.h"
#include "model/mesh_draw_seams.h"

namespace zqv {

cLineBatch::cLineBatch(cXKernel* kernel) : m_kernel(kernel) {
  m_indexBuffer = new cIndexBuffer(kernel, kMaxVertices, cBaseBuffer::FLAG_BUFFER);
  unsigned int* indices = m_indexBuffer->LockElements(BUFFER_LOCK_WRITE);
  for (int32_t i = 0; i < kMaxVertices; ++i) indices[i] = static_cast<unsigned int>(i);
  m_indexBuffer->Unlock();
  m_vertexBuffer = new cVertexBuffer(kernel, kMaxVertices, cBaseBuffer::FLAG_BUFFER);
  m_drawBuffer = new cDrawBuffer(kernel, m_vertexBuffer, m_indexBuffer);
  if (kernel != nullptr && kernel->m_manShader != nullptr) m_shader = kernel->m_manShader->Search("standard");
}

cLineBatch::~cLineBatch() {
  delete m_drawBuffer;
  delete m_vertexBuffer;
  delete m_indexBuffer;
}

void cLineBatch::AddLine(const float start[3], const float end[3], uint32_t colour) {
  if (m_vertexCount >= kMaxVertices) return;
  GFXVertexBuffer* vertices = m_vertexBuffer->LockElements(BUFFER_LOCK_WRITE);
  if (vertices == nullptr) return;
  VECTOR4 rgba;
  rgba.XColorFromRGBA32(colour);
  const float* points[2] = {start, end};
  for (int32_t i = 0; i < 2; ++i) {
    GFXVertexBuffer& vertex = vertices[m_vertexCount + i];
    vertex = GFXVertexBuffer{};
    vertex.x = points[i][0];
    vertex.y = points[i][1];
    vertex.z = points[i][2];
    vertex.r = rgba.x;
    vertex.g = rgba.y;
    vertex.b = rgba.z;
    vertex.a = rgba.w;
    vertex.u = static_cast<float>(i);
  }
  m_vertexBuffer->Unlock();
  m_vertexCount += 2;
}

bool cLineBatch::GetLine(int32_t index, float start[3], float end[3]) const {
  if (index < 0 || 2 * index + 1 >= m_vertexCount) return false;
  const GFXVertexBuffer* vertices = m_vertexBuffer->LockElements(BUFFER_LOCK_READ);
  if (vertices == nullptr) return false;
  const GFXVertexBuffer& a = vertices[2 * index];
  const GFXVertexBuffer& b = vertices[2 * index + 1];
  start[0] = a.x;
  start[1] = a.y;
  start[2] = a.z;
  end[0] = b.x;
  end[1] = b.y;
  end[2] = b.z;
  m_vertexBuffer->Unlock();
  return true;
}

void cLineBatch::Draw(bool keepTransform) {
  cManCamera* camera = m_kernel != nullptr ? m_kernel->m_manCamera : nullptr;
  bool pushed = false;
  if (!keepTransform && camera != nullptr) {
    pushed = camera->Push(cManCamera::PUSH_COPY, 1) != 0;
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    camera->SetMatrix(cManCamera::MATRIX_WORLD, identity);
    camera->UploadProjection();
  }
  DrawUntransformed();
  if (pushed) camera->Pop();
}

void cLineBatch::DrawUntransformed() {
  cXD3D* device = m_kernel != nullptr ? m_kernel->m_d3d : nullptr;
  if (device == nullptr || !device->IsStarted() || m_vertexCount == 0) return;
  device->SetTexture(0, nullptr);
  device->SetRenderState(CXD3D_RS_BLEND, 0);
  device->GL().LineWidth(static_cast<float>(m_lineWidth));
  if (m_shader != nullptr && m_kernel->m_manShader != nullptr) m_kernel->m_manShader->Bind(m_shader);
  m_vertexBuffer->SetUploadCount(m_vertexCount);
  m_indexBuffer->SetUploadCount(m_vertexCount);
  m_drawBuffer->Draw(cDrawBuffer::PRIMITIVE_LINES);
}

namespace {

// The model area's line batch: the mesh's own transforms are current when
// it draws its normals, so the queued lines are drawn untransformed.
class cMeshLines final : public iMeshLineBatch {
 public:
  explicit cMeshLines(cXKernel* kernel) : m_lines(kernel) {}
  void AddLine(const float from[3], const float to[3], uint32_t colour) override { m_lines.AddLine(from, to, colour); }
  void DrawQueued() override { m_lines.DrawUntransformed(); }
  void Clear() override { m_lines.Clear(); }

 private:
  cLineBatch m_lines;
};

}  // namespace

void RegisterMeshLineBatch() {
  SetMeshLineBatchMaker(
      [](cXKernel* kernel) -> std::unique_ptr<iMeshLineBatch> { return std::make_unique<cMeshLines>(kernel); });
}

void DrawSelectHighlight(const float colour[4]) {
  if (colour == nullptr || colour[3] < 0.007843138f) return;
  cXKernel* kernel = GetKernel();
  cManShader* shaders = kernel->m_manShader;
  cManSprite* sprites = kernel->m_manSprite;
  if (shaders == nullptr || sprites == nullptr) return;
  cShader* select = shaders->Search("select");
  if (select == nullptr) select = shaders->GetShader("shader/", "select", 1);
  if (select == nullptr) return;
  cShaderVariable* tint = select->findVariable("color");
  if (tint == nullptr) return;
  tint->setFloat4(colour, 1);

  sprites->RaiseLayer();
  cTexture* texture = kernel->m_manTexture != nullptr ? kernel->m_manTexture->Search("dlc") : nullptr;
  if (texture != nullptr) {
    if (cSprite* sprite = sprites->AddFullscreenQuad(texture, 0, select)) sprite->SetBlendMode(1);
  }
  sprites->Render(true, false);
  sprites->LowerLayer();
}

}  // namespace zqv
