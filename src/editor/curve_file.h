// The curve files of the polygon meshes: a root element whose child "curve"
// holds "point" elements, each with the text "value" (one path token).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "util/guarded_arrays.h"

namespace zqv {

// Curve files are small outlines; a larger file is refused unread.
inline constexpr int32_t kMaxCurveFileSize = 1 << 20;

// Reads the named file (byte mode, no scrambling) into the token list;
// true when the document has a root element.
bool LoadCurvePoints(qvector<std::string>& tokens, const std::string& fileName);
// The same from text in memory.
bool ReadCurvePoints(qvector<std::string>& tokens, const char* text, size_t length);

}  // namespace zqv
