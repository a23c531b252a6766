#include "model/procedural_mesh.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "gfx/draw_buffer.h"
#include "gfx/index_buffer.h"
#include "gfx/vertex_buffer.h"
#include "kernel/kernel.h"
#include "model/buffer_lock.h"
#include "model/mesh_geometry_internal.h"
#include "model/object_entry.h"
#include "model/object_manager.h"

namespace zqv {

namespace {

// Creation flag of every built buffer.
constexpr int32_t kBufferFlags = 2;

using FillFunction = std::function<void(GFXVertexBuffer* vertices, uint32_t* indices)>;

void SetOpaqueWhite(GFXVertexBuffer& v) { v.r = v.g = v.b = v.a = 1.0f; }

VECTOR3 SweepCross(const VECTOR3& a, const VECTOR3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// New zeroed buffers of exactly these counts, filled while both are locked
// for writing, added to the entry as a mesh named name. An empty buffer has
// no array to lock, and a zero-size side is simply not written.
cMesh* AddBuiltMesh(cObjectEntry* entry, const std::string& name, int32_t vertexCount, int32_t indexCount,
                    const FillFunction& fill) {
  cXKernel* kernel = GetKernel();
  auto* vertices = new cVertexBuffer(kernel, vertexCount, kBufferFlags);
  auto* indices = new cIndexBuffer(kernel, indexCount, kBufferFlags);
  {
    cLockedElements<GFXVertexBuffer> v(vertexCount > 0 ? vertices : nullptr, BUFFER_LOCK_WRITE);
    cLockedElements<uint32_t> i(indexCount > 0 ? indices : nullptr, BUFFER_LOCK_WRITE);
    fill(v.Get(), i.Get());
  }
  return entry->AddMesh(name, new cDrawBuffer(kernel, vertices, indices));
}

bool FitsCount(size_t n) { return n <= static_cast<size_t>(std::numeric_limits<int32_t>::max()); }

bool ArraysFit(std::span<const VECTOR3> positions, std::span<const VECTOR3> normals,
               std::span<const sMeshTexCoord> texCoords, std::span<const uint32_t> indices) {
  if (normals.size() < positions.size() || texCoords.size() < positions.size()) return false;
  if (!FitsCount(positions.size()) || !FitsCount(indices.size())) return false;
  return std::all_of(indices.begin(), indices.end(), [&](uint32_t i) { return i < positions.size(); });
}

// The front side of the quad, every corner scaled.
constexpr float kFrontCorners[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
constexpr float kFrontTexture[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
constexpr uint32_t kFrontIndices[6] = {0, 1, 3, 1, 2, 3};
constexpr uint32_t kBackIndices[6] = {7, 5, 4, 7, 6, 5};

void WriteFront(GFXVertexBuffer* v, const VECTOR3& size) {
  for (int k = 0; k < 4; ++k) {
    mesh_detail::SetPosition(v[k], {kFrontCorners[k][0] * size.x, kFrontCorners[k][1] * size.y, size.z * 0.0f});
    mesh_detail::SetNormal(v[k], {0, 0, -1});
    v[k].u = kFrontTexture[k][0];
    v[k].v = kFrontTexture[k][1];
    SetOpaqueWhite(v[k]);
  }
}

}  // namespace

cMesh* CreateMeshFromArrays(cObjectEntry* entry, const std::string& name, std::span<const VECTOR3> positions,
                            std::span<const VECTOR3> normals, std::span<const sMeshTexCoord> texCoords,
                            std::span<const uint32_t> indices) {
  if (entry == nullptr || !ArraysFit(positions, normals, texCoords, indices)) return nullptr;
  const auto vertexCount = static_cast<int32_t>(positions.size());
  const auto indexCount = static_cast<int32_t>(indices.size());
  return AddBuiltMesh(entry, name, vertexCount, indexCount, [&](GFXVertexBuffer* v, uint32_t* i) {
    for (int32_t k = 0; k < vertexCount; ++k) {
      mesh_detail::SetPosition(v[k], positions[k]);
      mesh_detail::SetNormal(v[k], normals[k]);
      v[k].u = texCoords[k].u;
      v[k].v = texCoords[k].v;
      SetOpaqueWhite(v[k]);
    }
    std::copy(indices.begin(), indices.end(), i);
  });
}

cObjectEntry* CreateObjectFromArrays(const std::string& name, std::span<const VECTOR3> positions,
                                     std::span<const VECTOR3> normals, std::span<const sMeshTexCoord> texCoords,
                                     std::span<const uint32_t> indices) {
  cManObject* objects = GetKernel()->m_manObject;
  // Checked before the entry is registered, so refused arrays leave no
  // empty entry behind under the name.
  if (objects == nullptr || !ArraysFit(positions, normals, texCoords, indices)) return nullptr;
  cObjectEntry* entry = objects->Create(name, 0);
  CreateMeshFromArrays(entry, name, positions, normals, texCoords, indices);
  return entry;
}

cObjectEntry* CreateObjectFromPoints(const std::string& name, std::span<const VECTOR3> points) {
  if (!FitsCount(points.size())) return nullptr;
  auto* entry = new cObjectEntry();
  const auto total = static_cast<int32_t>(points.size());
  for (int32_t chunk = 0; chunk <= total / kPointsPerChunk; ++chunk) {
    const int32_t first = chunk * kPointsPerChunk;
    const int32_t count = std::min(kPointsPerChunk, total - first);
    AddBuiltMesh(entry, name, count, count, [&](GFXVertexBuffer* v, uint32_t* i) {
      for (int32_t k = 0; k < count; ++k) {
        mesh_detail::SetPosition(v[k], points[first + k]);
        SetOpaqueWhite(v[k]);
        i[k] = static_cast<uint32_t>(k);
      }
    });
  }
  return entry;
}

cObjectEntry* CreateQuadObject(const std::string& name) {
  auto* entry = new cObjectEntry();
  AddBuiltMesh(entry, name, 8, 12, [](GFXVertexBuffer* v, uint32_t* i) {
    WriteFront(v, {1, 1, 1});
    // The back: the same corners facing +Z, the first coordinate mirrored.
    for (int k = 0; k < 4; ++k) {
      v[4 + k] = v[k];
      mesh_detail::SetNormal(v[4 + k], {0, 0, 1});
      v[4 + k].u = 1.0f - v[k].u;
    }
    std::copy(std::begin(kFrontIndices), std::end(kFrontIndices), i);
    std::copy(std::begin(kBackIndices), std::end(kBackIndices), i + 6);
  });
  return entry;
}

cObjectEntry* CreateRectObject(const std::string& name, const VECTOR3& size) {
  auto* entry = new cObjectEntry();
  AddBuiltMesh(entry, name, 4, 6, [&](GFXVertexBuffer* v, uint32_t* i) {
    WriteFront(v, size);
    std::copy(std::begin(kFrontIndices), std::end(kFrontIndices), i);
  });
  return entry;
}

cObjectEntry* CreateSweepObject(const std::string& name, std::span<const VECTOR3> profile,
                                std::span<const VECTOR3> path) {
  // The ends extrapolate from path[1] and path[P - 2], and u divides by
  // J - 1: fewer points than two on either side have no tube.
  if (profile.size() < 2 || path.size() < 2) return nullptr;
  const size_t ringCount = profile.size();
  if (!FitsCount(ringCount * path.size()) || !FitsCount(6 * ringCount * (path.size() - 1))) return nullptr;
  const auto J = static_cast<int32_t>(ringCount);
  const auto P = static_cast<int32_t>(path.size());

  auto* entry = new cObjectEntry();
  AddBuiltMesh(entry, name, J * P, 6 * J * (P - 1), [&](GFXVertexBuffer* v, uint32_t* indices) {
    float length = 0.0f;
    for (int32_t i = 0; i < P; ++i) {
      const VECTOR3 c = path[i];
      const VECTOR3 prev = i == 0 ? c.Scale(2.0f).Sub(path[1]) : path[i - 1];
      const VECTOR3 next = i == P - 1 ? c.Scale(2.0f).Sub(path[P - 2]) : path[i + 1];
      // Each of the three from the normalised ones before it; a vanishing
      // one (a path along Y gives no side) stays as it is.
      const VECTOR3 t = c.Sub(prev).Scale(0.5f).Add(next.Sub(c).Scale(0.5f)).Normalized();
      const VECTOR3 s = SweepCross(t, {0, 1, 0}).Normalized();
      const VECTOR3 u = SweepCross(s, t).Normalized();
      for (int32_t k = 0; k < J; ++k) {
        const VECTOR3& q = profile[k];
        GFXVertexBuffer& out = v[i * J + k];
        mesh_detail::SetPosition(out, c.Add(s.Scale(q.x)).Add(u.Scale(q.y)).Add(t.Scale(q.z)));
        SetOpaqueWhite(out);
        out.u = static_cast<float>(k) / static_cast<float>(J - 1);
        out.v = 0.5f * length;
      }
      if (i < P - 1) length += path[i + 1].Sub(c).Length();
    }
    int32_t n = 0;
    for (int32_t i = 0; i < P - 1; ++i) {
      for (int32_t k = 0; k < J; ++k) {
        const auto a = static_cast<uint32_t>(i * J + k);
        const auto b = static_cast<uint32_t>(i * J + (k + 1) % J);
        const auto ring = static_cast<uint32_t>(J);
        for (uint32_t index : {a, b, a + ring, a + ring, b, b + ring}) indices[n++] = index;
      }
    }
  });
  return entry;
}

}  // namespace zqv
