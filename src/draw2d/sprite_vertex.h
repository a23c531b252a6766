// The vertex of every screen quad and the vertex buffer that holds it.
#pragma once

#include <cstdint>

#include "gfx/vertex_buffer.h"

namespace zqv {

// 36 bytes: clip-space position (x -1 left to 1 right, y -1 bottom to 1 top,
// z 0), colour 0..1 and texture coordinate (v grows downwards on screen).
struct GFXSpriteVertexBuffer {
  float x, y, z;     // attribute 0
  float r, g, b, a;  // attribute 2
  float u, v;        // attribute 3
};
static_assert(sizeof(GFXSpriteVertexBuffer) == 36, "the sprite vertex is 36 bytes");

inline constexpr uint32_t kGFXSpriteVertexFormat = 26;

// Normals, the second texture coordinate and tangents stay switched off.
template <>
struct sVertexLayout<GFXSpriteVertexBuffer> {
  static constexpr sVertexAttribute kAttributes[] = {{0, 3, 0}, {2, 4, 12}, {3, 2, 28}};
};

extern template class cVertexBufferBase<GFXSpriteVertexBuffer, kGFXSpriteVertexFormat>;
using cSpriteVertexBuffer = cVertexBufferBase<GFXSpriteVertexBuffer, kGFXSpriteVertexFormat>;

}  // namespace zqv
