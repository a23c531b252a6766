#include "minigame/systems/height_bitmap.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace zqv {

namespace {

void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFFu);
  put16(out, v >> 16);
}

}  // namespace

bool writeHeightBitmap(const std::string& fileName, const float* first, const float* last, int32_t rows, int32_t width,
                       float fill) {
  if (rows < 0 || width < 0) return false;
  const auto pad = static_cast<uint32_t>(width & 3);
  const uint64_t rowBytes = 3ull * static_cast<uint32_t>(width) + pad;
  const uint64_t imageBytes = rowBytes * static_cast<uint32_t>(rows);
  if (imageBytes > 0x7FFFFFFFull - 54) return false;

  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(54 + imageBytes));
  out.push_back('B');
  out.push_back('M');
  put32(out, static_cast<uint32_t>(54 + imageBytes));
  put16(out, 0);
  put16(out, 0);
  put32(out, 54);
  put32(out, 40);
  put32(out, static_cast<uint32_t>(width));
  put32(out, static_cast<uint32_t>(rows));
  put16(out, 1);
  put16(out, 24);
  put32(out, 0);
  put32(out, static_cast<uint32_t>(imageBytes));
  for (int i = 0; i < 4; ++i) put32(out, 0);
  const float* next = first;
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < width; ++c) {
      const float v = next != last ? *next++ : fill;
      // The negated test also sends NaN to 0.
      const float clamped = !(v > 0.0f) ? 0.0f : std::min(v, 1.0f);
      const auto grey = static_cast<uint8_t>(clamped * 255.0f);
      out.insert(out.end(), 3, grey);
    }
    out.insert(out.end(), pad, uint8_t{0});
  }

  // A half-written export never replaces a good one.
  const std::string temporary = fileName + ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed || std::rename(temporary.c_str(), fileName.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace zqv
