// Triangle ordering of blended scenery: a mesh's triangles from the largest
// centre x (in its placement) to the smallest, and a model's meshes drawn
// from the furthest along x.
#include "minigame/world/triangle_order.h"

#include <cstring>
#include <map>
#include <vector>

#include "gfx/draw_buffer.h"
#include "gfx/index_buffer.h"
#include "gfx/vertex_buffer.h"
#include "kernel/kernel.h"
#include "minigame/world/jzvrender.h"
#include "model/mesh.h"
#include "model/object_manager.h"
#include "model/render_state.h"

namespace zqv {

float sortMeshTriangles(cMesh* mesh) {
  cVertexBuffer* vb = mesh->GetVertexBuffer();
  cIndexBuffer* ib = mesh->GetIndexBuffer();
  const auto* v = vb != nullptr ? static_cast<const GFXVertexBuffer*>(vb->Lock(BUFFER_LOCK_READ)) : nullptr;
  const auto* i = ib != nullptr ? static_cast<const uint32_t*>(ib->Lock(BUFFER_LOCK_READ)) : nullptr;
  std::vector<GFXVertexBuffer> vertices;
  std::vector<uint32_t> indices;
  if (v != nullptr && i != nullptr) {
    vertices.assign(v, v + vb->GetActiveCount());
    indices.assign(i, i + ib->GetActiveCount());
  }
  if (v != nullptr) vb->Unlock();
  if (i != nullptr) ib->Unlock();
  VECTOR3 low;
  VECTOR3 high;
  // A buffer being written elsewhere leaves the mesh as it is.
  if (v == nullptr || i == nullptr) {
    mesh->GetMinMax(&low, &high);
    return -low.x;
  }
  MATRIX4 m;
  mesh->GetLocalMatrix(&m);
  std::multimap<float, size_t> order;
  const auto vertexCount = static_cast<uint32_t>(vertices.size());
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    float sum = 0;
    for (size_t c = 0; c < 3; ++c) {
      const uint32_t index = indices[t + c];
      if (index >= vertexCount) continue;
      const GFXVertexBuffer& p = vertices[index];
      sum += p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8] + m.m[12];
    }
    order.emplace(-(sum / 3.0f), t);
  }
  std::vector<uint32_t> sorted;
  sorted.reserve(indices.size());
  for (const auto& [key, t] : order) sorted.insert(sorted.end(), {indices[t], indices[t + 1], indices[t + 2]});
  cXKernel* kernel = GetKernel();
  auto* newVertices = new cVertexBuffer(kernel, static_cast<int32_t>(vertices.size()), 2);
  auto* newIndices = new cIndexBuffer(kernel, static_cast<int32_t>(sorted.size()), 2);
  if (auto* out = static_cast<GFXVertexBuffer*>(newVertices->Lock(BUFFER_LOCK_WRITE))) {
    if (!vertices.empty()) std::memcpy(out, vertices.data(), vertices.size() * sizeof(GFXVertexBuffer));
    newVertices->Unlock();
  }
  if (auto* out = static_cast<uint32_t*>(newIndices->Lock(BUFFER_LOCK_WRITE))) {
    if (!sorted.empty()) std::memcpy(out, sorted.data(), sorted.size() * sizeof(uint32_t));
    newIndices->Unlock();
  }
  mesh->ReleaseBuffers();
  mesh->SetBuffers(new cDrawBuffer(kernel, newVertices, newIndices));
  mesh->ComputeBoundingBox();
  mesh->GetMinMax(&low, &high);
  return -low.x;
}

void jzvrender::orderModelMeshes(const char* name) {
  cObjectEntry* model = objects != nullptr ? objects->Search(name) : nullptr;
  if (model == nullptr) return;
  for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    sMeshRenderState::Write(mesh->RenderState->ZOrder, static_cast<int32_t>(sortMeshTriangles(mesh)));
  }
  model->RebuildMeshIndex();
}

}  // namespace zqv
