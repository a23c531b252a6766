// The image plugins: one record class per image source. Readers open their
// file through the file layer (memory files and packages; loose files under
// the save folder only with the allow-disk flag) and close it on every path.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/image/image_record.h"

namespace zqv {

// TGA: types 2 (true colour), 10 (run-length) and 4 (as 2, without the
// B, G, R swap); 8, 16, 24 or 32 bits per pixel.
class cTexture_TGA : public cTexture_Plugin_Base {
 public:
  using cTexture_Plugin_Base::cTexture_Plugin_Base;
  long Open(const std::string& name) override;
  // Writes level 0 as an uncompressed true-colour TGA. outChannels -1 keeps
  // the image's own; a 1-channel image is written as three equal bytes under
  // a 24-bit header. topLeft false marks the rows as bottom row first (the
  // rows are written as they lie in memory). 1 when written.
  long Write(const std::string& name, int32_t outChannels, bool topLeft);
};

// PNG through libpng: any colour type and depth decodes to 8-bit RGB or RGBA.
class cTexture_PNG : public cTexture_Plugin_Base {
 public:
  using cTexture_Plugin_Base::cTexture_Plugin_Base;
  long Open(const std::string& name) override;
  // Writes level 0 (1 channel grey, 3 RGB, 4 RGBA) whatever the name's
  // extension; 1 when written.
  long Save(const std::string& name) override;

 private:
  // The libpng work of Open and Save, run below their jump points.
  long Decode(void* png, void* info);
  void Encode(void* png, void* info, uint8_t** rows);
};

// DDS holding DXT1, DXT3 or DXT5 blocks with their levels.
class cTexture_DDS : public cTexture_Plugin_Base {
 public:
  using cTexture_Plugin_Base::cTexture_Plugin_Base;
  long Open(const std::string& name) override;
};

// Radiance RGBE into 32-bit float RGBA (format 13).
class cTexture_HDR : public cTexture_Plugin_Base {
 public:
  using cTexture_Plugin_Base::cTexture_Plugin_Base;
  long Open(const std::string& name) override;
};

// An image made in memory for render targets and other producers.
class cTexture_CREATE : public cTexture_Plugin_Base {
 public:
  using cTexture_Plugin_Base::cTexture_Plugin_Base;
  // One level of the format's channel count; formats 0 and 6 get a
  // zero-filled CPU buffer, the others none. 0 for a negative size or one
  // whose level does not fit.
  long Create(int32_t format, int32_t width, int32_t height, const std::string& name);
  // Channels a created image of the format gets.
  static int32_t ChannelsOf(int32_t format);
};

}  // namespace zqv
