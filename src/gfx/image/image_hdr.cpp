#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "fs/file_man.h"
#include "gfx/image/image_formats.h"

namespace zqv {

namespace {

constexpr char kHdrSignature[] = "#?RADIANCE\n";
constexpr int32_t kHdrSignatureSize = 11;
constexpr size_t kHdrResolutionBuffer = 200;
// Scanlines of these widths may use the adaptive run-length form.
constexpr int32_t kHdrMinRunLengthWidth = 8;
constexpr int32_t kHdrMaxRunLengthWidth = 32767;
constexpr int32_t kHdrMaxRepeatShift = 24;
// Digits past this only say "too large"; it keeps the sum from wrapping.
constexpr int64_t kHdrSideSaturation = int64_t{1} << 40;

bool HdrIsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool HdrIsDigit(char c) { return c >= '0' && c <= '9'; }

// A "%ld" as scanf reads it (blanks, a sign, decimal digits), saturating
// instead of overflowing.
bool HdrReadSide(const char*& at, int64_t* value) {
  while (HdrIsSpace(*at)) ++at;
  const bool negative = *at == '-';
  if (*at == '-' || *at == '+') ++at;
  if (!HdrIsDigit(*at)) return false;
  int64_t side = 0;
  for (; HdrIsDigit(*at); ++at) side = std::min(side * 10 + (*at - '0'), kHdrSideSaturation);
  *value = negative ? -side : side;
  return true;
}

// "-Y <height> +X <width>", with blanks where the pattern "-Y %ld +X %ld"
// of scanf allows them.
bool HdrReadResolution(const char* line, int64_t* height, int64_t* width) {
  const char* at = line;
  if (at[0] != '-' || at[1] != 'Y') return false;
  at += 2;
  if (!HdrReadSide(at, height)) return false;
  while (HdrIsSpace(*at)) ++at;
  if (at[0] != '+' || at[1] != 'X') return false;
  at += 2;
  return HdrReadSide(at, width);
}

bool HdrReadByte(cFileMan& file, uint8_t* byte) { return file.Read(byte, 1) == 1; }

// Flat scanline: pixels of 4 bytes; (1, 1, 1, k) repeats the previous pixel
// k << shift times, the shift growing by 8 with each repeat in a row.
// Pixels [start, n) are read; nothing is written past n.
bool HdrReadFlat(cFileMan& file, uint8_t* scan, int32_t start, int32_t n) {
  int32_t at = start;
  int32_t shift = 0;
  while (at < n) {
    uint8_t pixel[4];
    if (file.Read(pixel, 4) != 4) return false;
    if (pixel[0] == 1 && pixel[1] == 1 && pixel[2] == 1) {
      // A fourth repeat in a row would count past any scanline (and the
      // ninth shift past 64 bits): the scanline is cut there.
      if (shift >= kHdrMaxRepeatShift) return false;
      const int64_t count = static_cast<int64_t>(pixel[3]) << shift;
      shift += 8;
      // A repeat with no pixel before it repeats nothing.
      if (at == 0) continue;
      for (int64_t i = 0; i < count && at < n; ++i, ++at) std::memcpy(scan + at * 4, scan + (at - 1) * 4, 4);
    } else {
      std::memcpy(scan + at * 4, pixel, 4);
      shift = 0;
      ++at;
    }
  }
  return true;
}

// One scanline of n pixels in either form; false when the file ends inside
// it or a run or literal would pass its end.
bool HdrReadScanline(cFileMan& file, uint8_t* scan, int32_t n) {
  if (n < kHdrMinRunLengthWidth || n > kHdrMaxRunLengthWidth) return HdrReadFlat(file, scan, 0, n);
  uint8_t first = 0;
  if (!HdrReadByte(file, &first)) return false;
  if (first != 2) {
    file.GetInterface()->Seek(1, -1);
    return HdrReadFlat(file, scan, 0, n);
  }
  uint8_t rest[3];
  if (file.Read(rest, 3) != 3) return false;
  if (rest[0] != 2 || (rest[1] & 0x80) != 0) {
    // A flat scanline that happens to start with 2.
    scan[0] = 2;
    scan[1] = rest[0];
    scan[2] = rest[1];
    scan[3] = rest[2];
    return HdrReadFlat(file, scan, 1, n);
  }
  for (int32_t component = 0; component < 4; ++component) {
    int32_t at = 0;
    while (at < n) {
      uint8_t code = 0;
      if (!HdrReadByte(file, &code)) return false;
      if (code > 128) {
        const int32_t count = code - 128;
        uint8_t value = 0;
        if (count > n - at || !HdrReadByte(file, &value)) return false;
        for (int32_t i = 0; i < count; ++i, ++at) scan[at * 4 + component] = value;
      } else {
        if (code > n - at) return false;
        for (int32_t i = 0; i < code; ++i, ++at) {
          if (!HdrReadByte(file, &scan[at * 4 + component])) return false;
        }
      }
    }
  }
  return true;
}

}  // namespace

long cTexture_HDR::Open(const std::string& name) {
  m_fileName = name;
  cFileMan file(name, ReadFlags());
  if (!file.IsOpen()) return 0;

  char signature[kHdrSignatureSize] = {};
  if (file.Read(signature, kHdrSignatureSize) != kHdrSignatureSize ||
      std::memcmp(signature, kHdrSignature, kHdrSignatureSize) != 0) {
    return 0;
  }
  // The header ends with an empty line; the signature's own newline counts.
  uint8_t previous = '\n';
  for (bool ended = false; !ended;) {
    uint8_t byte = 0;
    if (!HdrReadByte(file, &byte)) return 0;
    ended = byte == '\n' && previous == '\n';
    previous = byte;
  }

  char line[kHdrResolutionBuffer] = {};
  size_t length = 0;
  for (;;) {
    uint8_t byte = 0;
    if (!HdrReadByte(file, &byte)) return 0;
    if (length + 1 >= kHdrResolutionBuffer) return 0;  // keeps the terminating zero
    line[length++] = static_cast<char>(byte);
    if (byte == '\n') break;
  }
  int64_t height = 0;
  int64_t width = 0;
  if (!HdrReadResolution(line, &height, &width) || width <= 0 || height <= 0) return 0;
  // The sides are checked before they are multiplied.
  if (!CheckImageSize(width, height, 16)) return 0;
  const int64_t levelSize = width * height * 16;

  m_channels = 4;
  m_compressed = 0;
  m_compressedFormat = 0;
  m_levelCount = 1;
  m_format = TEXTURE_FORMAT_HDR;
  m_widths[0] = static_cast<int32_t>(width);
  m_heights[0] = static_cast<int32_t>(height);
  m_sizes[0] = static_cast<int32_t>(levelSize);
  AllocLevel(0);
  if (m_pixels[0] == nullptr) {
    Discard();
    return 0;
  }

  const int32_t n = static_cast<int32_t>(width);
  std::vector<uint8_t> scan(static_cast<size_t>(n) * 4);
  auto* out = reinterpret_cast<float*>(m_pixels[0]);
  for (int64_t y = 0; y < height; ++y) {
    // A scanline the file cannot finish ends the image; its rows stay zero.
    if (!HdrReadScanline(file, scan.data(), n)) break;
    for (int32_t x = 0; x < n; ++x, out += 4) {
      const uint8_t* rgbe = &scan[static_cast<size_t>(x) * 4];
      const float f = static_cast<float>(std::ldexp(1.0, rgbe[3] - 128));
      out[0] = (static_cast<float>(rgbe[0]) / 256.0f) * f;
      out[1] = (static_cast<float>(rgbe[1]) / 256.0f) * f;
      out[2] = (static_cast<float>(rgbe[2]) / 256.0f) * f;
      out[3] = 1.0f;
    }
  }
  return 1;
}

}  // namespace zqv
