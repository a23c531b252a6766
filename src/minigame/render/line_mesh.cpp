#include "minigame/render/line_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gfx/draw_buffer.h"
#include "gfx/index_buffer.h"
#include "gfx/render_device.h"
#include "gfx/shader_manager.h"
#include "kernel/kernel.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/render_state.h"

namespace zqv {

LineMesh::LineMesh(cManShader* from) : shaders(from) {
  cXKernel* kernel = GetKernel();
  object = new cObjectEntry();
  mesh = new cMesh(object, 0);
  mesh->Name = kMeshName;
  mesh->Next = nullptr;

  if (shaders == nullptr && kernel != nullptr) shaders = kernel->m_manShader;
  if (shaders != nullptr) {
    shaders->Get("shader/minigame/", "linemini", "linemini", 1);
    if (cShader* shader = shaders->Search("linemini")) mesh->SetShader(shader);
  }
  object->SetFirstMesh(mesh);

  if (mesh->GetBuffers() == nullptr) {
    mesh->SetBuffers(new cDrawBuffer(kernel, nullptr, nullptr));
    sMeshRenderState* state = mesh->RenderState;
    sMeshRenderState::Write(state->Alpha, 0);
    sMeshRenderState::Write(state->Blend, 0);
    sMeshRenderState::Write(state->Textured, 0);
    sMeshRenderState::Write(state->Visible, 1);
  }

  vertices.assign(static_cast<size_t>(4 * capacity), GFXVertexBuffer{});
  indices.resize(static_cast<size_t>(6 * capacity));
  for (uint32_t k = 0; k < static_cast<uint32_t>(capacity); ++k) {
    const uint32_t pattern[6] = {4 * k, 4 * k + 1, 4 * k + 2, 4 * k, 4 * k + 2, 4 * k + 3};
    std::copy(pattern, pattern + 6, indices.begin() + 6 * k);
  }
  object->RebuildMeshIndex();
}

LineMesh::~LineMesh() {
  // The pair is the mesh's own, not its draw buffer's: released here.
  if (mesh != nullptr && mesh->GetBuffers() != nullptr) {
    mesh->GetBuffers()->SetBuffers(nullptr, nullptr);
    mesh->GetBuffers()->Clear();
    mesh->VertexBuffer = nullptr;
    mesh->IndexBuffer = nullptr;
  }
  delete object;
  delete buffers.vertices;
  delete buffers.indices;
}

void LineMesh::setLines(const std::vector<DebugLine>& lines) {
  size_t position = 0;
  size_t left = lines.size();
  while (left > 0) {
    const size_t k = std::min(static_cast<size_t>(capacity), left);
    buildQuads(lines.data() + position, lines.data() + position + k);
    object->Render();
    position += k;
    left -= k;
  }
}

void LineMesh::buildQuads(const DebugLine* first, const DebugLine* last) {
  const auto count = static_cast<int32_t>(std::min<ptrdiff_t>(last - first, capacity));
  for (int32_t i = 0; i < count; ++i) {
    const DebugLine& line = first[i];
    const float dx = line.x2 - line.x1;
    const float dy = line.y2 - line.y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    const float s = halfWidth / (length <= 1e-5f ? 1.0f : length);
    const float nx = -dy * s;
    const float ny = dx * s;
    const float colour[4] = {
        static_cast<float>(line.colour & 0xFF) / 255.0f, static_cast<float>(line.colour >> 8 & 0xFF) / 255.0f,
        static_cast<float>(line.colour >> 16 & 0xFF) / 255.0f, static_cast<float>(line.colour >> 24 & 0xFF) / 255.0f};
    const float corners[4][2] = {{line.x1 - nx, line.y1 - ny},
                                 {line.x1 + nx, line.y1 + ny},
                                 {line.x2 + nx, line.y2 + ny},
                                 {line.x2 - nx, line.y2 - ny}};
    for (int32_t c = 0; c < 4; ++c) {
      GFXVertexBuffer& v = vertices[static_cast<size_t>(4 * i + c)];
      v.x = corners[c][0];
      v.y = corners[c][1];
      v.z = z;
      v.r = colour[0];
      v.g = colour[1];
      v.b = colour[2];
      v.a = colour[3];
    }
  }
  UploadLineBuffers(buffers, mesh->GetBuffers(), vertices.data(), indices.data(), 6 * count, 4 * count);
}

void UploadLineBuffers(LineBufferPair& pair, cDrawBuffer* drawBuffer, const GFXVertexBuffer* vertices,
                       const uint32_t* indices, int32_t indexCount, int32_t vertexCount) {
  if (drawBuffer == nullptr) return;
  cXKernel* kernel = GetKernel();
  if (pair.vertices == nullptr) {
    pair.vertices = new cVertexBuffer(kernel, vertexCount, 2);
    pair.indices = new cIndexBuffer(kernel, indexCount, 2);
  }
  if (pair.vertices->GetElementCount() != vertexCount) pair.vertices->Resize(vertexCount);
  if (pair.indices->GetElementCount() != indexCount) pair.indices->Resize(indexCount);

  if (GFXVertexBuffer* target = pair.vertices->LockElements(BUFFER_LOCK_WRITE)) {
    std::memcpy(static_cast<void*>(target), vertices, sizeof(GFXVertexBuffer) * static_cast<size_t>(vertexCount));
    pair.vertices->Unlock();
  }
  if (uint32_t* target = pair.indices->LockElements(BUFFER_LOCK_WRITE)) {
    std::memcpy(target, indices, sizeof(uint32_t) * static_cast<size_t>(indexCount));
    pair.indices->Unlock();
  }

  if (drawBuffer->GetVertexBuffer() != pair.vertices) {
    drawBuffer->SetBuffers(pair.vertices, drawBuffer->GetIndexBuffer());
    drawBuffer->Clear();
  }
  if (drawBuffer->GetIndexBuffer() != pair.indices) {
    drawBuffer->SetBuffers(drawBuffer->GetVertexBuffer(), pair.indices);
    drawBuffer->Clear();
  }
}

}  // namespace zqv
