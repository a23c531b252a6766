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
#include "minigame/world/world_helpers.h"
#include "model/mesh.h"
#include "model/object_manager.h"
#include "model/render_state.h"

namespace zqv {

float sortMeshTriangles(cMesh* mesh) {
  std::vector<GFXVertexBuffer> vertices;
  std::vector<uint32_t> indices;
  const bool copied = copyMeshData(mesh, vertices, indices);
  VECTOR3 low;
  VECTOR3 high;
  // A buffer being written elsewhere leaves the mesh as it is.
  if (!copied) {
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
  mesh->ReleaseBuffers();
  mesh->SetBuffers(makeDrawBuffer(vertices, sorted));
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
