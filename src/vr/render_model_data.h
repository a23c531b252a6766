// The runtime's render-model data turned into what the engine reads: the
// part's vertex and index arrays, and its diffuse texture as an in-memory
// TGA file. Both check the sizes the runtime gives before allocating.
#pragma once

#include <cstdint>
#include <vector>

#include "math/vector.h"
#include "model/procedural_mesh.h"
#include "platform/vr_runtime.h"

namespace zqv {

// Above these a part or texture is refused rather than allocated: the
// runtime's controllers have a few thousand vertices and textures of 1024.
inline constexpr uint32_t kMaxRenderModelVertices = 1u << 20;
inline constexpr uint32_t kMaxRenderModelTriangles = 1u << 20;
inline constexpr uint32_t kMaxRenderModelTextureSide = 4096;

struct sRenderModelArrays {
  std::vector<VECTOR3> positions;
  std::vector<VECTOR3> normals;
  std::vector<sMeshTexCoord> texCoords;
  std::vector<uint32_t> indices;  // three a triangle
};

// False (the arrays empty) without vertex or index data or over the limits.
bool CopyRenderModelArrays(const platform::vr::sRenderModel& model, sRenderModelArrays* out);

// An 18-byte header (image type 4, 32 bits, top-left origin) and the pixels
// as given, RGBA from the first row; empty without pixel data or for a size
// of 0 or over the limit.
std::vector<uint8_t> MakeRenderModelTGA(const platform::vr::sRenderModelTexture& texture);

}  // namespace zqv
