// The road meshes' helpers that need no renderer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zqv {

// "ut011" to "ut016" by environment (another index: "ut011"), plus "low"
// below quality 50 or at tier 2.
std::string roadTextureName(int32_t environment, int32_t quality, int32_t tier);
// table[i] = deformation[floor(x x 2) + i], 0 outside the samples; an empty
// deformation leaves the table as it was.
void fillRoadOffsets(const std::vector<float>& deformation, float x, float* table, int32_t count);

}  // namespace zqv
