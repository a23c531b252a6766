#include <cstring>

#include "fs/file_man.h"
#include "gfx/image/image_formats.h"
#include "kernel/debug.h"

namespace zqv {

namespace {

constexpr int32_t kDdsHeaderSize = 128;
constexpr uint32_t kDdsMagic = 0x20534444;  // "DDS "
constexpr uint32_t kDdsCaps = 0x1;
constexpr uint32_t kDdsPixelFormat = 0x1000;
constexpr uint32_t kDdsMipMapCount = 0x20000;
constexpr uint32_t kDdsLinearSize = 0x80000;
constexpr uint32_t kDdsFourCC = 0x4;

struct sDdsBlockFormat {
  char fourCC[5];
  int32_t blockBytes;
  int32_t glFormat;
};
const sDdsBlockFormat kDdsBlockFormats[] = {
    {"DXT1", 8, 0x83F0},   // GL_COMPRESSED_RGB_S3TC_DXT1_EXT: DXT1's 1-bit alpha is ignored
    {"DXT3", 16, 0x83F2},  // GL_COMPRESSED_RGBA_S3TC_DXT3_EXT
    {"DXT5", 16, 0x83F3},  // GL_COMPRESSED_RGBA_S3TC_DXT5_EXT
};

uint32_t DdsRead32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// A level smaller than one block still takes one block.
int64_t DdsLevelSize(int64_t width, int64_t height, int32_t blockBytes) {
  return ((width + 3) / 4) * ((height + 3) / 4) * blockBytes;
}

}  // namespace

long cTexture_DDS::Open(const std::string& name) {
  m_fileName = name;
  cFileMan file(name, ReadFlags());
  if (!file.IsOpen()) return 0;

  uint8_t header[kDdsHeaderSize] = {};
  if (file.Read(header, kDdsHeaderSize) != kDdsHeaderSize) return 0;
  const uint32_t flags = DdsRead32(header + 8);
  if (DdsRead32(header) != kDdsMagic || DdsRead32(header + 4) != 124 || (flags & kDdsCaps) == 0 ||
      (flags & kDdsPixelFormat) == 0) {
    return 0;
  }
  const uint32_t height = DdsRead32(header + 12);
  const uint32_t width = DdsRead32(header + 16);

  const sDdsBlockFormat* block = nullptr;
  if ((DdsRead32(header + 80) & kDdsFourCC) != 0) {
    for (const sDdsBlockFormat& candidate : kDdsBlockFormats) {
      if (std::memcmp(header + 84, candidate.fourCC, 4) == 0) block = &candidate;
    }
  }
  if (block == nullptr) {
    XLog(LOG_FATAL, "cTexture_DDS", "Unknow DDS PixelFormat(%s)", name.c_str());
    return 0;
  }

  uint32_t levels = (flags & kDdsMipMapCount) != 0 ? DdsRead32(header + 28) : 1;
  if (levels == 0) levels = 1;
  if (levels > static_cast<uint32_t>(kMaxLevels) || width == 0 || height == 0 || width > INT32_MAX ||
      height > INT32_MAX) {
    return 0;
  }
  if ((flags & kDdsLinearSize) == 0 || DdsLevelSize(width, height, block->blockBytes) != DdsRead32(header + 20))
    return 0;

  // The declared levels must all be in the file before anything is allocated.
  int64_t total = 0;
  int64_t w = width;
  int64_t h = height;
  int32_t sizes[kMaxLevels] = {};
  int32_t widths[kMaxLevels] = {};
  int32_t heights[kMaxLevels] = {};
  for (uint32_t level = 0; level < levels; ++level) {
    const int64_t size = DdsLevelSize(w, h, block->blockBytes);
    if (!FitsLevelSize(size)) return 0;
    sizes[level] = static_cast<int32_t>(size);
    widths[level] = static_cast<int32_t>(w);
    heights[level] = static_cast<int32_t>(h);
    total += size;
    w = w / 2 > 0 ? w / 2 : 1;
    h = h / 2 > 0 ? h / 2 : 1;
  }
  if (total > static_cast<int64_t>(file.GetInterface()->GetSize()) - kDdsHeaderSize) return 0;

  m_levelCount = static_cast<int32_t>(levels);
  m_channels = 0;
  m_compressedFormat = block->glFormat;
  m_compressed = 1;
  m_format = TEXTURE_FORMAT_IMAGE;
  for (int32_t level = 0; level < m_levelCount; ++level) {
    m_sizes[level] = sizes[level];
    m_widths[level] = widths[level];
    m_heights[level] = heights[level];
    AllocLevel(level);
    if (m_pixels[level] == nullptr || file.Read(m_pixels[level], static_cast<uint32_t>(sizes[level])) != sizes[level]) {
      Discard();
      return 0;
    }
  }
  return 1;
}

}  // namespace zqv
