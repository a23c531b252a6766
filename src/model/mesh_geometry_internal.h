// Vertex-record helpers shared by the mesh's geometry and editing code.
#pragma once

#include <cstdint>

#include "gfx/buffer.h"
#include "gfx/vertex_buffer.h"
#include "math/vector.h"

namespace zqv::mesh_detail {

inline VECTOR3 Position(const GFXVertexBuffer& v) { return {v.x, v.y, v.z}; }
inline VECTOR3 Normal(const GFXVertexBuffer& v) { return {v.nx, v.ny, v.nz}; }
inline void SetPosition(GFXVertexBuffer& v, const VECTOR3& p) {
  v.x = p.x;
  v.y = p.y;
  v.z = p.z;
}
inline void SetNormal(GFXVertexBuffer& v, const VECTOR3& n) {
  v.nx = n.x;
  v.ny = n.y;
  v.nz = n.z;
}

// The elements in use; 0 without a buffer.
inline int32_t ActiveCount(const cBaseBuffer* buffer) { return buffer != nullptr ? buffer->GetActiveCount() : 0; }

// False, with a log line, when an index names no vertex: such a list is
// never read through.
bool IndicesFit(const unsigned int* indices, int32_t indexCount, int32_t vertexCount);

// Welds the vertices the indices reference into to (room for vertexCount)
// and writes the new indices; returns the number of vertices emitted.
int32_t Weld(const GFXVertexBuffer* from, const unsigned int* fromIndex, int32_t indexCount, int32_t vertexCount,
             float distance, GFXVertexBuffer* to, unsigned int* toIndex);

}  // namespace zqv::mesh_detail
