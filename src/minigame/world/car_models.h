// The tank track model's link copies.
#pragma once

#include <cstdint>
#include <vector>

namespace zqv {

struct GFXVertexBuffer;

inline constexpr int32_t kTrackLinkCount = 20;

// Twenty copies of the data: copy k's vertices tagged k / 256 in the second
// texture coordinate's u, its indices shifted by k x the vertex count.
// False (the data unchanged) when the copies would not fit 32-bit indices.
bool buildTrackLinkData(std::vector<GFXVertexBuffer>& vertices, std::vector<uint32_t>& indices);

}  // namespace zqv
