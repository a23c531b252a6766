// Image records: the pixels of one texture face, before and after they reach
// OpenGL, with up to 16 levels. One plugin class per image source fills a
// record: TGA, PNG, DDS and HDR files, and images made empty in memory. The
// OpenGL texture owns one record per face and uploads its levels.
#pragma once

#include <cstdint>
#include <string>

namespace zqv {

class cFileMan;

// Format of an image record, and kind of a texture.
enum TEXTURE_FORMAT : int32_t {
  TEXTURE_FORMAT_IMAGE = 0,  // 8-bit image from a file (1 to 4 channels); created: 3 channels
  TEXTURE_FORMAT_RGBA8 = 1,  // render-target colour
  TEXTURE_FORMAT_RGBA16F = 2,
  TEXTURE_FORMAT_RGBA32F = 3,
  TEXTURE_FORMAT_RGB565 = 4,
  TEXTURE_FORMAT_CUBE_RGBA8 = 5,  // texture kind only: six faces of format 1
  TEXTURE_FORMAT_LUMINANCE = 6,
  TEXTURE_FORMAT_DEPTH16 = 7,
  TEXTURE_FORMAT_DEPTH24 = 8,
  TEXTURE_FORMAT_DEPTH24_STENCIL8 = 9,
  TEXTURE_FORMAT_CUBE_DEPTH16 = 10,  // texture kind only: six faces of format 7
  TEXTURE_FORMAT_CUBE_FILES = 11,    // kind: cube read from six files; record: 4 channels, mipmaps allowed
  TEXTURE_FORMAT_RGBA = 12,
  TEXTURE_FORMAT_HDR = 13,   // 32-bit float RGBA read from an HDR file
  TEXTURE_FORMAT_NONE = 14,  // a new record or texture
};

// One image with its levels. Pixel rows are tightly packed, top row first,
// channels in R, G, B, A order. A level at or above the level count reads as
// 0 (or null) and is never written.
class cTexture_Plugin_Base {
 public:
  static constexpr int32_t kMaxLevels = 16;

  // allowDisk: readers also open loose files under the save folder.
  explicit cTexture_Plugin_Base(int32_t allowDisk = 0);
  virtual ~cTexture_Plugin_Base();
  cTexture_Plugin_Base(const cTexture_Plugin_Base&) = delete;
  cTexture_Plugin_Base& operator=(const cTexture_Plugin_Base&) = delete;

  // Reads a file into the record; 1 on success. The base only keeps the name.
  virtual long Open(const std::string& name);
  // Writes level 0 as TGA (a name containing ".tga") or PNG (".png"); a name
  // with neither writes nothing. Always 0.
  virtual long Save(const std::string& name);

  int32_t GetWidth(int32_t level) const;
  int32_t GetHeight(int32_t level) const;
  // Unless the image is compressed, also sets the level size to
  // width x height x channels.
  void SetWidth(int32_t level, int32_t value);
  void SetHeight(int32_t level, int32_t value);
  int32_t GetLevelSize(int32_t level) const;
  uint8_t* GetPixels(int32_t level) const;
  // The record owns the pointer from now on (new uint8_t[]).
  void SetPixels(uint8_t* pixels, int32_t level);
  // Allocates the level's size, zero-filled, when it has no pixels yet.
  void AllocLevel(int32_t level);
  void FreeLevels();
  int32_t GetChannels() const { return m_channels; }
  void SetChannels(int32_t channels) { m_channels = channels; }
  int32_t GetLevelCount() const { return m_levelCount; }
  int32_t GetFormat() const { return m_format; }
  bool IsCompressed() const { return m_compressed != 0; }
  int32_t GetCompressedFormat() const { return m_compressedFormat; }
  const std::string& GetFileName() const { return m_fileName; }

  // Level sizes live in int fields; larger images are refused.
  static bool FitsLevelSize(int64_t bytes) { return bytes >= 0 && bytes <= INT32_MAX; }

  // The largest image a file may announce: a few header bytes must not make
  // the game allocate (and zero) gigabytes.
  static constexpr int64_t kMaxImageSide = 16384;
  static constexpr int64_t kMaxImageBytes = int64_t{256} << 20;

 protected:
  // The read flags every reader opens its file with.
  uint32_t ReadFlags() const;
  // Forgets a half-read image: frees its levels and empties the record.
  void Discard();
  bool ValidLevel(int32_t level) const { return level >= 0 && level < m_levelCount; }
  // The check every reader makes before it allocates a level: sides of 0 to
  // kMaxImageSide and at most kMaxImageBytes. Otherwise logs "image too
  // large" and returns false.
  bool CheckImageSize(int64_t width, int64_t height, int64_t bytesPerPixel) const;
  // Logs "image too large" for this record's file.
  void LogImageTooLarge() const;

  int32_t m_allowDisk = 0;
  int32_t m_levelCount = 0;
  int32_t m_heights[kMaxLevels] = {};
  int32_t m_widths[kMaxLevels] = {};
  int32_t m_channels = 0;  // bytes per pixel of 8-bit images, components of float ones
  int32_t m_sizes[kMaxLevels] = {};
  int32_t m_compressedFormat = 0;  // OpenGL internal format of compressed levels
  int32_t m_compressed = 0;
  int32_t m_format = TEXTURE_FORMAT_NONE;
  uint8_t* m_pixels[kMaxLevels] = {};
  std::string m_fileName;
};

}  // namespace zqv
