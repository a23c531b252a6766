#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "fs/file_man.h"
#include "gfx/image/image_formats.h"

namespace zqv {

namespace {

constexpr int32_t kTgaHeaderSize = 18;
constexpr int64_t kTgaMaxPacketPixels = 128;

uint16_t TgaRead16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

// Run-length packets into level 0. A packet stops at the end of the level;
// what a short stream leaves stays zero.
void TgaDecodeRunLength(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize, size_t pixelBytes) {
  size_t read = 0;
  size_t written = 0;
  while (written < outSize && read < inSize) {
    const uint8_t header = in[read++];
    const size_t count = (header & 0x7Fu) + 1;
    if ((header & 0x80u) != 0) {
      if (read + pixelBytes > inSize) return;
      for (size_t i = 0; i < count && written + pixelBytes <= outSize; ++i) {
        std::memcpy(out + written, in + read, pixelBytes);
        written += pixelBytes;
      }
      read += pixelBytes;
    } else {
      for (size_t i = 0; i < count; ++i) {
        if (read + pixelBytes > inSize || written + pixelBytes > outSize) return;
        std::memcpy(out + written, in + read, pixelBytes);
        written += pixelBytes;
        read += pixelBytes;
      }
    }
  }
}

}  // namespace

long cTexture_TGA::Open(const std::string& name) {
  m_fileName = name;
  cFileMan file(name, ReadFlags());
  if (!file.IsOpen()) return 0;

  uint8_t header[kTgaHeaderSize] = {};
  if (file.Read(header, kTgaHeaderSize) != kTgaHeaderSize) return 0;
  const int32_t type = header[2];
  const int32_t width = TgaRead16(header + 12);
  const int32_t height = TgaRead16(header + 14);
  const int32_t bits = header[16];
  const int32_t descriptor = header[17];
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return 0;
  if (type != 2 && type != 4 && type != 10) return 0;
  const int32_t channels = bits / 8;

  // The ID field and a colour map's entries come before the pixels.
  int32_t skip = header[0];
  if (header[1] != 0) skip += TgaRead16(header + 5) * ((header[7] + 7) / 8);
  if (skip > 0 && file.GetInterface()->Seek(0, kTgaHeaderSize + skip) != kTgaHeaderSize + skip) return 0;

  if (!CheckImageSize(width, height, channels)) return 0;
  const int64_t levelSize = static_cast<int64_t>(width) * height * channels;
  const int64_t available = static_cast<int64_t>(file.GetInterface()->GetSize()) - kTgaHeaderSize - skip;
  if (type != 10 && available < levelSize) return 0;
  // A packet byte stands for at most 128 pixels: fewer bytes than that
  // cannot fill the level the header announces.
  if (type == 10 && std::max<int64_t>(available, 0) * kTgaMaxPacketPixels < static_cast<int64_t>(width) * height) {
    LogImageTooLarge();
    return 0;
  }

  m_levelCount = 1;
  m_widths[0] = width;
  m_heights[0] = height;
  m_channels = channels;
  m_sizes[0] = static_cast<int32_t>(levelSize);
  m_compressed = 0;
  m_compressedFormat = 0;
  m_format = TEXTURE_FORMAT_IMAGE;
  AllocLevel(0);
  uint8_t* pixels = m_pixels[0];
  if (pixels == nullptr) {
    Discard();
    return 0;
  }
  const size_t size = static_cast<size_t>(levelSize);

  if (type == 10) {
    std::vector<uint8_t> packed(static_cast<size_t>(std::max<int64_t>(available, 0)));
    const int32_t got = packed.empty() ? 0 : file.Read(packed.data(), static_cast<uint32_t>(packed.size()));
    TgaDecodeRunLength(packed.data(), static_cast<size_t>(std::max(got, 0)), pixels, size,
                       static_cast<size_t>(channels));
  } else if (size > 0 && file.Read(pixels, static_cast<uint32_t>(size)) != static_cast<int32_t>(size)) {
    Discard();
    return 0;
  }

  // The file's B, G, R becomes R, G, B; type 4 keeps the file's order.
  if (channels > 2 && type != 4) {
    for (size_t at = 0; at + 2 < size; at += static_cast<size_t>(channels)) std::swap(pixels[at], pixels[at + 2]);
  }
  // Bottom-left origin: the last row in the file is the top row.
  if ((descriptor & 0x20) == 0 && height > 1) {
    const size_t stride = static_cast<size_t>(width) * static_cast<size_t>(channels);
    for (int32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
      std::swap_ranges(pixels + stride * static_cast<size_t>(top), pixels + stride * static_cast<size_t>(top + 1),
                       pixels + stride * static_cast<size_t>(bottom));
    }
  }
  return 1;
}

long cTexture_TGA::Write(const std::string& name, int32_t outChannels, bool topLeft) {
  if (m_compressed != 0) return 0;
  const int32_t channels = m_channels;
  if (outChannels == -1) outChannels = channels;
  // Only these pairs of image and file channels exist.
  const bool known = channels == 1 || (channels == 3 && outChannels == 3) || (channels == 4 && outChannels == 4) ||
                     (channels == 4 && outChannels == 3) || (channels == 2 && outChannels == 2);
  if (!known) return 0;
  const int32_t width = GetWidth(0);
  const int32_t height = GetHeight(0);
  if (width < 0 || height < 0 || width > 0xFFFF || height > 0xFFFF) return 0;

  cFileMan file(name, FILEMAN_WRITE | FILEMAN_BINARY | FILEMAN_SAVEFOLDER);
  if (!file.IsOpen()) return 0;

  const int32_t fileChannels = channels == 1 ? 3 : outChannels;
  uint8_t header[kTgaHeaderSize] = {};
  header[2] = 2;
  header[12] = static_cast<uint8_t>(width & 0xFF);
  header[13] = static_cast<uint8_t>(width >> 8);
  header[14] = static_cast<uint8_t>(height & 0xFF);
  header[15] = static_cast<uint8_t>(height >> 8);
  header[16] = static_cast<uint8_t>(fileChannels * 8);
  header[17] = topLeft ? 0x20 : 0x00;
  if (file.Write(header, kTgaHeaderSize) != kTgaHeaderSize) return 0;

  const uint8_t* pixels = GetPixels(0);
  if (pixels == nullptr || width == 0 || height == 0) return 1;
  // Rows as they lie in memory, converted one at a time.
  std::vector<uint8_t> row(static_cast<size_t>(width) * static_cast<size_t>(fileChannels));
  const size_t stride = static_cast<size_t>(width) * static_cast<size_t>(channels);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* in = pixels + stride * static_cast<size_t>(y);
    uint8_t* out = row.data();
    for (int32_t x = 0; x < width; ++x, in += channels, out += fileChannels) {
      switch (channels) {
        case 1: out[0] = out[1] = out[2] = in[0]; break;
        case 2:
          out[0] = in[0];
          out[1] = in[1];
          break;
        default:
          out[0] = in[2];
          out[1] = in[1];
          out[2] = in[0];
          if (fileChannels == 4) out[3] = in[3];
          break;
      }
    }
    if (file.Write(row.data(), static_cast<uint32_t>(row.size())) != static_cast<int32_t>(row.size())) return 0;
  }
  return 1;
}

}  // namespace zqv
