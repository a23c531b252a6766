// Editing tools for tools outside the game's own screens: sorting triangles
// along a direction, appending another mesh and cutting out a box.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "gfx/draw_buffer.h"
#include "gfx/index_buffer.h"
#include "gfx/vertex_buffer.h"
#include "kernel/kernel.h"
#include "model/buffer_lock.h"
#include "model/mesh.h"
#include "model/mesh_geometry_internal.h"

namespace zqv {

namespace {

using mesh_detail::ActiveCount;
using mesh_detail::IndicesFit;
using mesh_detail::Normal;
using mesh_detail::Position;
using mesh_detail::SetNormal;
using mesh_detail::SetPosition;

// v x the upper-left 3x3 of m.
VECTOR3 TransformDirection(const VECTOR3& v, const MATRIX4& m) {
  return {v.x * m.m[0] + v.y * m.m[4] + v.z * m.m[8], v.x * m.m[1] + v.y * m.m[5] + v.z * m.m[9],
          v.x * m.m[2] + v.y * m.m[6] + v.z * m.m[10]};
}

// Both buffers copied out under shared locks; false when one is refused.
bool ReadGeometry(cVertexBuffer* vertexBuffer, cIndexBuffer* indexBuffer, std::vector<GFXVertexBuffer>* vertices,
                  std::vector<unsigned int>* indices) {
  const int32_t vertexCount = ActiveCount(vertexBuffer);
  const int32_t indexCount = ActiveCount(indexBuffer);
  cLockedElements<const GFXVertexBuffer> v(vertexBuffer, BUFFER_LOCK_READ);
  cLockedElements<const unsigned int> i(indexBuffer, BUFFER_LOCK_READ);
  if (!v || !i || !IndicesFit(i.Get(), indexCount, vertexCount)) return false;
  vertices->assign(v.Get(), v.Get() + vertexCount);
  indices->assign(i.Get(), i.Get() + indexCount);
  return true;
}

}  // namespace

void cMesh::SortTriangles(float x, float y, float z) {
  MATRIX4 inverse;
  MatrixInverse(&inverse, LocalMatrix);
  const VECTOR3 d = TransformDirection({x, y, z}, inverse);

  std::vector<GFXVertexBuffer> vertices;
  std::vector<unsigned int> indices;
  if (!ReadGeometry(VertexBuffer, IndexBuffer, &vertices, &indices)) return;
  const size_t triangles = indices.size() / 3;
  std::vector<std::pair<float, size_t>> order;
  order.reserve(triangles);
  for (size_t t = 0; t < triangles; ++t) {
    float key = 0.0f;
    for (size_t k = 0; k < 3; ++k) {
      const GFXVertexBuffer& p = vertices[indices[3 * t + k]];
      const float along = d.x * p.x + d.y * p.y + d.z * p.z;
      key = k == 0 ? along : std::min(key, along);
    }
    order.emplace_back(key, t);
  }
  // Equal keys keep their index order.
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  cLockedElements<unsigned int> out(IndexBuffer, BUFFER_LOCK_WRITE);
  if (!out) return;
  for (size_t n = 0; n < triangles; ++n) {
    for (size_t k = 0; k < 3; ++k) out[3 * n + k] = indices[3 * order[n].second + k];
  }
}

bool cMesh::Append(cMesh* other) {
  const int32_t missing = (VertexBuffer == nullptr) + (IndexBuffer == nullptr) +
                          (other == nullptr ? 2 : (other->VertexBuffer == nullptr) + (other->IndexBuffer == nullptr));
  if (missing > 0) {
    LogError("Append refused: %d buffers missing", missing);
    return false;
  }
  const int32_t a = ActiveCount(VertexBuffer), b = ActiveCount(IndexBuffer);
  const int32_t c = ActiveCount(other->VertexBuffer), d = ActiveCount(other->IndexBuffer);
  const int32_t oldVertexElements = VertexBuffer->GetElementCount();
  const int32_t oldIndexElements = IndexBuffer->GetElementCount();
  // Nothing is written past the buffers: an append they cannot take, or
  // whose buffers cannot be locked, changes nothing.
  auto refuse = [&](const char* format, int32_t value) {
    VertexBuffer->Resize(oldVertexElements);
    IndexBuffer->Resize(oldIndexElements);
    LogError(format, value);
    return false;
  };
  if (!VertexBuffer->Resize(a + c)) return refuse("Append refused: %d vertices do not fit", a + c);
  if (!IndexBuffer->Resize(b + d)) return refuse("Append refused: %d indices do not fit", b + d);
  {
    cLockedElements<GFXVertexBuffer> toVertices(VertexBuffer, BUFFER_LOCK_WRITE);
    cLockedElements<unsigned int> toIndices(IndexBuffer, BUFFER_LOCK_WRITE);
    cLockedElements<const GFXVertexBuffer> fromVertices(other->VertexBuffer, BUFFER_LOCK_READ);
    cLockedElements<const unsigned int> fromIndices(other->IndexBuffer, BUFFER_LOCK_READ);
    if (!toVertices || !toIndices || !fromVertices || !fromIndices) {
      toVertices.Release();
      toIndices.Release();
      return refuse("Append refused: buffers locked, %d vertices not added", c);
    }
    // The other mesh's placement, then back into this mesh's space.
    MATRIX4 back;
    MatrixInverse(&back, LocalMatrix);
    const MATRIX4& place = other->LocalMatrix;
    for (int32_t k = 0; k < c; ++k) {
      GFXVertexBuffer v = fromVertices[k];
      VECTOR3 placed, p;
      TransformPoint(&placed, Position(v), place);
      TransformPoint(&p, placed, back);
      SetPosition(v, p);
      SetNormal(v, TransformDirection(TransformDirection(Normal(v), place), back));
      toVertices[a + k] = v;
    }
    for (int32_t k = 0; k < d; ++k) toIndices[b + k] = fromIndices[k] + static_cast<unsigned int>(a);
  }
  FirstVertex = 0;
  VertexCount = ActiveCount(VertexBuffer);
  IndexCount = ActiveCount(IndexBuffer);
  return true;
}

cDrawBuffer* cMesh::CropToBox(float minX, float minY, float minZ, float maxX, float maxY, float maxZ) {
  std::vector<GFXVertexBuffer> vertices;
  std::vector<unsigned int> indices;
  if (!ReadGeometry(VertexBuffer, IndexBuffer, &vertices, &indices)) return nullptr;

  // New index of each surviving vertex; -1 for the others.
  std::vector<int64_t> remap(vertices.size(), -1);
  std::vector<GFXVertexBuffer> keptVertices;
  for (size_t i = 0; i < vertices.size(); ++i) {
    const GFXVertexBuffer& v = vertices[i];
    const bool inside = minX <= v.x && v.x <= maxX && minY <= v.y && v.y <= maxY && minZ <= v.z && v.z <= maxZ;
    if (!inside) continue;
    remap[i] = static_cast<int64_t>(keptVertices.size());
    keptVertices.push_back(v);
  }
  std::vector<unsigned int> keptIndices;
  const size_t triangles = indices.size() / 3;
  for (size_t t = 0; t < triangles; ++t) {
    const unsigned int* corner = &indices[3 * t];
    if (remap[corner[0]] < 0 || remap[corner[1]] < 0 || remap[corner[2]] < 0) continue;
    for (int k = 0; k < 3; ++k) keptIndices.push_back(static_cast<unsigned int>(remap[corner[k]]));
  }
  std::printf("%d/%d %d/%d\n", static_cast<int>(keptVertices.size()), static_cast<int>(vertices.size()),
              static_cast<int>(keptIndices.size() / 3), static_cast<int>(triangles));
  std::fflush(stdout);

  cXKernel* kernel = GetKernel();
  auto* vertexBuffer = new cVertexBuffer(kernel, static_cast<int32_t>(keptVertices.size()), 2);
  auto* indexBuffer = new cIndexBuffer(kernel, static_cast<int32_t>(keptIndices.size()), 2);
  {
    // New buffers nobody else knows: their locks are granted unless empty.
    cLockedElements<GFXVertexBuffer> v(vertexBuffer, BUFFER_LOCK_WRITE);
    cLockedElements<unsigned int> i(indexBuffer, BUFFER_LOCK_WRITE);
    if (v) std::copy(keptVertices.begin(), keptVertices.end(), v.Get());
    if (i) std::copy(keptIndices.begin(), keptIndices.end(), i.Get());
  }
  return new cDrawBuffer(kernel, vertexBuffer, indexBuffer);
}

}  // namespace zqv
