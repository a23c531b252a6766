#include "gfx/image/image_formats.h"

namespace zqv {

int32_t cTexture_CREATE::ChannelsOf(int32_t format) {
  switch (format) {
    case TEXTURE_FORMAT_IMAGE: return 3;
    case TEXTURE_FORMAT_RGB565: return 2;
    case TEXTURE_FORMAT_LUMINANCE:
    case TEXTURE_FORMAT_DEPTH16:
    case TEXTURE_FORMAT_DEPTH24:
    case TEXTURE_FORMAT_DEPTH24_STENCIL8: return 1;
    default: return 4;
  }
}

long cTexture_CREATE::Create(int32_t format, int32_t width, int32_t height, const std::string& name) {
  const int32_t channels = ChannelsOf(format);
  const int64_t levelSize = static_cast<int64_t>(width) * channels * height;
  if (width < 0 || height < 0 || !FitsLevelSize(levelSize)) return 0;
  m_fileName = name;
  m_format = format;
  m_channels = channels;
  m_compressed = 0;
  m_compressedFormat = 0;
  m_levelCount = 1;
  m_widths[0] = width;
  m_heights[0] = height;
  m_sizes[0] = static_cast<int32_t>(levelSize);
  // Only images the CPU fills get pixels; the others are GPU storage.
  if (format == TEXTURE_FORMAT_IMAGE || format == TEXTURE_FORMAT_LUMINANCE) {
    AllocLevel(0);
    if (m_pixels[0] == nullptr) {
      Discard();
      return 0;
    }
  }
  return 1;
}

}  // namespace zqv
