// The editor's height export: a 24-bit bottom-up BMP whose pixels are grey
// levels of values in 0..1.
#pragma once

#include <cstdint>
#include <string>

namespace zqv {

// rows x width pixels, each the next value of [first, last) (then `fill`)
// as the byte int(clamp(v, 0, 1) x 255) in blue, green and red; each row
// padded with width & 3 zero bytes. Written to a temporary file renamed
// over the name; false (nothing left behind) when that fails.
bool writeHeightBitmap(const std::string& fileName, const float* first, const float* last, int32_t rows, int32_t width,
                       float fill);

}  // namespace zqv
