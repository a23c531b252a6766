// Operations that rework a mesh's vertex and index data in place or replace
// its buffers: scaling, transforming, normals, tangents, unwelding and
// welding. They run on the loading thread before the mesh is shared and rely
// on the buffer locks only; a refused lock makes an operation change nothing.
#include <cmath>
#include <vector>

#include "gfx/draw_buffer.h"
#include "gfx/index_buffer.h"
#include "gfx/vertex_buffer.h"
#include "kernel/kernel.h"
#include "math/vector_ops.h"
#include "model/buffer_lock.h"
#include "model/mesh.h"
#include "model/mesh_geometry_internal.h"

namespace zqv {

namespace mesh_detail {

bool IndicesFit(const unsigned int* indices, int32_t indexCount, int32_t vertexCount) {
  for (int32_t i = 0; i < indexCount; ++i) {
    if (indices[i] >= static_cast<unsigned int>(vertexCount)) {
      cMesh::LogError("Index out of range at %d", i);
      return false;
    }
  }
  return true;
}

}  // namespace mesh_detail

namespace {

using mesh_detail::ActiveCount;
using mesh_detail::IndicesFit;
using mesh_detail::Normal;
using mesh_detail::Position;
using mesh_detail::SetNormal;
using mesh_detail::SetPosition;

VECTOR3 Tangent(const GFXVertexBuffer& v) { return {v.tx, v.ty, v.tz}; }

void SetTangent(GFXVertexBuffer& v, const VECTOR3& t) {
  v.tx = t.x;
  v.ty = t.y;
  v.tz = t.z;
}

// Each addition is normalised at once, so a later face weighs more than an
// average would give it.
void AccumulateNormal(GFXVertexBuffer& v, const VECTOR3& n) { SetNormal(v, Normal(v).Add(n).Normalized()); }

VECTOR3 FaceNormal(const GFXVertexBuffer* vertices, const unsigned int* corner) {
  const VECTOR3 a = Position(vertices[corner[0]]);
  return vec::cross(Position(vertices[corner[1]]).Sub(a), Position(vertices[corner[2]]).Sub(a)).Normalized();
}

// While we hold a shared read lock each: another reader still holds one of
// the buffers, which must then not be deleted under it.
bool HeldByOthers(const cBaseBuffer* vertices, const cBaseBuffer* indices) {
  return vertices->GetLockCount() > 1 || indices->GetLockCount() > 1;
}

// The vertices locked for change and the indices for reading, for the
// operations that rework vertices from the triangles. Ready when both
// buffers hold data, both locks are granted and every index fits.
struct sVertexEdit {
  int32_t vertexCount;
  int32_t indexCount;
  cLockedElements<GFXVertexBuffer> vertices;
  cLockedElements<const unsigned int> indices;

  sVertexEdit(cVertexBuffer* vertexBuffer, cIndexBuffer* indexBuffer)
      : vertexCount(ActiveCount(vertexBuffer)),
        indexCount(ActiveCount(indexBuffer)),
        vertices(HasData() ? vertexBuffer : nullptr, BUFFER_LOCK_READWRITE),
        indices(HasData() ? indexBuffer : nullptr, BUFFER_LOCK_READ) {}
  bool HasData() const { return vertexCount > 0 && indexCount > 0; }
  bool Ready() const { return vertices && indices && IndicesFit(indices.Get(), indexCount, vertexCount); }
};

// Welding limits.
constexpr int32_t kWeldWindow = 100;                      // newest emitted vertices searched
const double kWeldCosine = std::cos(0.0872664600610733);  // 5 degrees
constexpr float kWeldTexel = 1.1920929e-7f;

bool CloseEnough(float a, float b) { return std::fabs(a - b) < kWeldTexel; }

// Whether the emitted vertex c can stand in for o.
bool Weldable(const GFXVertexBuffer& c, const GFXVertexBuffer& o, float distance) {
  if (!(Position(c).Sub(Position(o)).Length() < distance)) return false;
  if (!(static_cast<double>(vec::dot(Normal(c), Normal(o))) > kWeldCosine)) return false;
  return CloseEnough(c.u, o.u) && CloseEnough(c.v, o.v) && CloseEnough(c.u2, o.u2) && CloseEnough(c.v2, o.v2);
}

}  // namespace

void cMesh::ScaleVertices(float factor) {
  {
    cLockedElements<GFXVertexBuffer> vertices(VertexBuffer, BUFFER_LOCK_READWRITE);
    if (!vertices) return;
    const int32_t count = ActiveCount(VertexBuffer);
    for (int32_t i = 0; i < count; ++i) {
      vertices[i].x *= factor;
      vertices[i].y *= factor;
      vertices[i].z *= factor;
    }
  }
  LocalMatrix.m[12] *= factor;
  LocalMatrix.m[13] *= factor;
  LocalMatrix.m[14] *= factor;
  ComputeBoundingBox();
}

void cMesh::TransformVertices(const MATRIX4& matrix) {
  {
    // An empty buffer grants no lock: nothing changes, the box included.
    cLockedElements<GFXVertexBuffer> vertices(VertexBuffer, BUFFER_LOCK_READWRITE);
    if (!vertices) return;
    const int32_t count = ActiveCount(VertexBuffer);
    for (int32_t i = 0; i < count; ++i) {
      VECTOR3 p;
      TransformPoint(&p, Position(vertices[i]), matrix);
      SetPosition(vertices[i], p);
    }
  }
  ComputeBoundingBox();
}

void cMesh::ComputeNormals(int32_t shared) {
  sVertexEdit edit(VertexBuffer, IndexBuffer);
  if (!edit.Ready()) return;
  const int32_t vertexCount = edit.vertexCount;
  GFXVertexBuffer* v = edit.vertices.Get();
  const unsigned int* index = edit.indices.Get();
  const int32_t triangles = edit.indexCount / 3;

  if (shared != 1) {
    for (int32_t i = 0; i < vertexCount; ++i) SetNormal(v[i], {0, 0, 0});
    for (int32_t t = 0; t < triangles; ++t) {
      const unsigned int* corner = index + 3 * t;
      const VECTOR3 n = FaceNormal(v, corner);
      for (int k = 0; k < 3; ++k) AccumulateNormal(v[corner[k]], n);
    }
    return;
  }

  // Coincident vertices (seams of texture coordinates or colours) share
  // every face normal, so they end with the same normal. Every pair is
  // compared.
  std::vector<std::vector<int32_t>> coincident(static_cast<size_t>(vertexCount));
  for (int32_t a = 0; a < vertexCount; ++a) {
    coincident[a].push_back(a);
    for (int32_t b = a + 1; b < vertexCount; ++b) {
      if (Position(v[b]).Sub(Position(v[a])).Length() < 0.01f) {
        coincident[a].push_back(b);
        coincident[b].push_back(a);
      }
    }
    SetNormal(v[a], {0, 0, 0});
  }
  for (int32_t t = 0; t < triangles; ++t) {
    const unsigned int* corner = index + 3 * t;
    const VECTOR3 n = FaceNormal(v, corner);
    for (int k = 0; k < 3; ++k) {
      for (int32_t w : coincident[corner[k]]) AccumulateNormal(v[w], n);
    }
  }
}

void cMesh::ComputeTangents() {
  sVertexEdit edit(VertexBuffer, IndexBuffer);
  if (!edit.Ready()) return;
  GFXVertexBuffer* v = edit.vertices.Get();
  for (int32_t i = 0; i < edit.vertexCount; ++i) SetTangent(v[i], {0, 0, 0});
  const int32_t triangles = edit.indexCount / 3;
  for (int32_t t = 0; t < triangles; ++t) {
    const unsigned int* corner = edit.indices.Get() + 3 * t;
    const GFXVertexBuffer& A = v[corner[0]];
    const GFXVertexBuffer& B = v[corner[1]];
    const GFXVertexBuffer& C = v[corner[2]];
    const VECTOR3 e1 = Position(B).Sub(Position(A));
    const VECTOR3 e2 = Position(C).Sub(Position(A));
    const float du1 = B.u - A.u, dv1 = B.v - A.v;
    const float du2 = C.u - A.u, dv2 = C.v - A.v;
    const float det = du1 * dv2 - du2 * dv1;
    // Equal texture coordinates give no direction; the edges still do.
    const float r = std::fabs(det) > 1.1754944e-38f ? 1.0f / det : 1.0f;
    const VECTOR3 T = e1.Scale(dv2).Sub(e2.Scale(dv1)).Scale(r);
    for (int k = 0; k < 3; ++k) {
      GFXVertexBuffer& X = v[corner[k]];
      const VECTOR3 n = Normal(X);
      const VECTOR3 tx = T.Sub(n.Scale(vec::dot(n, T))).Normalized();
      SetTangent(X, Tangent(X).Add(tx).Normalized());
    }
  }
}

void cMesh::Unweld() {
  const int32_t vertexCount = ActiveCount(VertexBuffer);
  const int32_t k = ActiveCount(IndexBuffer);
  if (DrawBuffer == nullptr || vertexCount <= 0 || k < 1) return;
  cXKernel* kernel = GetKernel();
  auto* newVertices = new cVertexBuffer(kernel, k, 2);
  auto* newIndices = new cIndexBuffer(kernel, k, 2);
  bool filled = false;
  {
    cLockedElements<GFXVertexBuffer> to(newVertices, BUFFER_LOCK_WRITE);
    cLockedElements<unsigned int> toIndex(newIndices, BUFFER_LOCK_WRITE);
    cLockedElements<const GFXVertexBuffer> from(VertexBuffer, BUFFER_LOCK_READ);
    cLockedElements<const unsigned int> fromIndex(IndexBuffer, BUFFER_LOCK_READ);
    if (to && toIndex && from && fromIndex && !HeldByOthers(VertexBuffer, IndexBuffer) &&
        IndicesFit(fromIndex.Get(), k, vertexCount)) {
      for (int32_t i = 0; i < k; ++i) {
        to[i] = from[fromIndex[i]];
        SetTangent(to[i], {0, 0, 0});
        toIndex[i] = static_cast<unsigned int>(i);
      }
      filled = true;
    }
  }
  if (!filled) {
    // The mesh keeps the geometry it has.
    delete newVertices;
    delete newIndices;
    return;
  }
  ReplaceBuffers(newVertices, newIndices);
}

void cMesh::Optimize(float weldDistance) {
  const int32_t vertexCount = ActiveCount(VertexBuffer);
  const int32_t indexCount = ActiveCount(IndexBuffer);
  if (DrawBuffer == nullptr || vertexCount <= 0 || indexCount <= 0) return;
  cXKernel* kernel = GetKernel();
  auto* newVertices = new cVertexBuffer(kernel, vertexCount, 2);
  auto* newIndices = new cIndexBuffer(kernel, indexCount, 2);
  int32_t emitted = -1;  // stays -1 when the old data cannot be read
  {
    cLockedElements<GFXVertexBuffer> to(newVertices, BUFFER_LOCK_WRITE);
    cLockedElements<unsigned int> toIndex(newIndices, BUFFER_LOCK_WRITE);
    cLockedElements<const GFXVertexBuffer> from(VertexBuffer, BUFFER_LOCK_READ);
    cLockedElements<const unsigned int> fromIndex(IndexBuffer, BUFFER_LOCK_READ);
    if (to && toIndex && from && fromIndex && !HeldByOthers(VertexBuffer, IndexBuffer) &&
        IndicesFit(fromIndex.Get(), indexCount, vertexCount)) {
      emitted = mesh_detail::Weld(from.Get(), fromIndex.Get(), indexCount, vertexCount, weldDistance, to.Get(),
                                  toIndex.Get());
    }
  }
  if (emitted < 0) {
    delete newVertices;
    delete newIndices;
  } else {
    if (emitted < vertexCount && !newVertices->Resize(emitted)) {
      // Above the resize limit: an exact copy instead.
      auto* exact = new cVertexBuffer(kernel, emitted, 2);
      {
        cLockedElements<const GFXVertexBuffer> from(newVertices, BUFFER_LOCK_READ);
        cLockedElements<GFXVertexBuffer> to(exact, BUFFER_LOCK_WRITE);
        for (int32_t i = 0; i < emitted; ++i) to[i] = from[i];
      }
      delete newVertices;
      newVertices = exact;
    }
    ReplaceBuffers(newVertices, newIndices);
  }
  IndexBuffer->OptimizeVertexCache();
  IndexBuffer->OptimizeOverdraw(VertexBuffer);
  IndexBuffer->OptimizeVertexFetch(VertexBuffer);
}

namespace mesh_detail {

int32_t Weld(const GFXVertexBuffer* from, const unsigned int* fromIndex, int32_t indexCount, int32_t vertexCount,
             float distance, GFXVertexBuffer* to, unsigned int* toIndex) {
  // Old vertex -> new vertex, -1 until emitted: the map over the dense range
  // of old indices.
  std::vector<int32_t> emittedAs(static_cast<size_t>(vertexCount), -1);
  int32_t emitted = 0;
  for (int32_t i = 0; i < indexCount; ++i) {
    const unsigned int o = fromIndex[i];
    const GFXVertexBuffer& old = from[o];
    int32_t t = emittedAs[o];
    if (t < 0) {
      const int32_t last = emitted - kWeldWindow > 0 ? emitted - kWeldWindow : 0;
      for (int32_t c = emitted - 1; c >= last; --c) {
        if (Weldable(to[c], old, distance)) {
          t = c;
          break;
        }
      }
    }
    if (t >= 0) {
      AccumulateNormal(to[t], Normal(old));
    } else {
      t = emitted++;
      emittedAs[o] = t;
      GFXVertexBuffer& fresh = to[t];
      fresh = old;
      SetNormal(fresh, Normal(old).Normalized());
      SetTangent(fresh, {0, 0, 0});
    }
    toIndex[i] = static_cast<unsigned int>(t);
  }
  return emitted;
}

}  // namespace mesh_detail

}  // namespace zqv
