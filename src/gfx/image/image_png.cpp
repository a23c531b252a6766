// PNG through libpng over the file layer. libpng reports errors through a
// callback that must not return, so both directions set a jump point right
// after creating their structures; nothing with a destructor lives between
// that point and libpng, and the jump target frees by hand.
#include <png.h>

#include <csetjmp>
#include <cstdlib>

#include "fs/file_man.h"
#include "gfx/image/image_formats.h"
#include "kernel/debug.h"
#include "kernel/engine_assert.h"

namespace zqv {

namespace {

// The version the structures are asked for; libpng 1.6.x accepts it.
constexpr const char* kPngVersion = "1.6.34";

void PngError(png_structp png, png_const_charp message) {
  XLog(LOG_ERROR, "pngAbort", "pngAbort %s", message != nullptr ? message : "");
  png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp message) {
  XLog(LOG_WARNING, "pngWarn", "pngWarn %s", message != nullptr ? message : "");
}

// A short read is an error: libpng would otherwise decode whatever the
// buffer held.
void PngRead(png_structp png, png_bytep data, size_t length) {
  auto* file = static_cast<cFileMan*>(png_get_io_ptr(png));
  const int32_t got = file->Read(data, static_cast<uint32_t>(length));
  if (got < 0 || static_cast<size_t>(got) != length) png_error(png, "Read Error");
}

void PngWrite(png_structp png, png_bytep data, size_t length) {
  auto* file = static_cast<cFileMan*>(png_get_io_ptr(png));
  const int32_t put = file->Write(data, static_cast<uint32_t>(length));
  if (put < 0 || static_cast<size_t>(put) != length) png_error(png, "Write Error");
}

void PngFlush(png_structp) {}

}  // namespace

long cTexture_PNG::Open(const std::string& name) {
  m_fileName = name;
  cFileMan file(name, ReadFlags());
  if (!file.IsOpen()) return 0;

  png_byte signature[8] = {};
  file.Read(signature, sizeof(signature));
  if (png_sig_cmp(signature, 0, sizeof(signature)) != 0) return 0;

  png_structp png = png_create_read_struct(kPngVersion, nullptr, PngError, PngWarning);
  if (png == nullptr) {
    XLog(LOG_FATAL, "cTexture_PNG", "Open (%s) png_ptr == NULL", kPngVersion);
    return 0;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    XLog(LOG_FATAL, "cTexture_PNG", "(cTexture_PNG::Open) info_ptr == NULL");
    png_destroy_read_struct(&png, nullptr, nullptr);
    return 0;
  }
  png_set_read_fn(png, &file, PngRead);
  // png and info are not changed below the jump point, so they hold after a jump.
  if (setjmp(png_jmpbuf(png)) != 0) {
    Discard();
    png_destroy_read_struct(&png, &info, nullptr);
    return 0;
  }
  const long result = Decode(png, info);
  png_destroy_read_struct(&png, &info, nullptr);
  return result;
}

// Runs below Open's jump point: plain locals only.
long cTexture_PNG::Decode(void* pngHandle, void* infoHandle) {
  auto png = static_cast<png_structp>(pngHandle);
  auto info = static_cast<png_infop>(infoHandle);
  png_set_sig_bytes(png, 8);
  png_read_info(png, info);

  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int depth = 0;
  int type = 0;
  if (png_get_IHDR(png, info, &width, &height, &depth, &type, nullptr, nullptr, nullptr) != 1) {
    XLog(LOG_FATAL, "cTexture_PNG", "(cTexture_PNG::Open) png_get_IHDR 1");
    return 0;
  }
  const int passes = png_set_interlace_handling(png);
  png_set_strip_16(png);
  png_set_packing(png);
  bool palette = false;
  if (type == PNG_COLOR_TYPE_PALETTE) {
    palette = true;
    png_set_palette_to_rgb(png);
  }
  if (type == PNG_COLOR_TYPE_GRAY) {
    if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
  }
  if (type == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
  }
  if (png_get_valid(png, info, PNG_INFO_tRNS) != 0) png_set_tRNS_to_alpha(png);
  png_read_update_info(png, info);

  if (png_get_IHDR(png, info, &width, &height, &depth, &type, nullptr, nullptr, nullptr) != 1) {
    XLog(LOG_FATAL, "cTexture_PNG", "(cTexture_PNG::Open) png_get_IHDR 2");
    return 0;
  }
  // Only a palette with transparency premultiplies.
  if (palette && type == PNG_COLOR_TYPE_RGB) palette = false;
  const int32_t channels = type == PNG_COLOR_TYPE_RGB ? 3 : 4;
  if (!CheckImageSize(width, height, channels)) return 0;
  const int64_t stride = static_cast<int64_t>(width) * channels;
  const int64_t levelSize = stride * static_cast<int64_t>(height);
  if (static_cast<int64_t>(png_get_rowbytes(png, info)) != stride) return 0;

  m_levelCount = 1;
  m_widths[0] = static_cast<int32_t>(width);
  m_heights[0] = static_cast<int32_t>(height);
  m_channels = channels;
  m_sizes[0] = static_cast<int32_t>(levelSize);
  AllocLevel(0);
  png_bytep pixels = m_pixels[0];
  if (pixels == nullptr) {
    Discard();
    return 0;
  }
  // Rows are decoded where they belong: the level's rows are exactly libpng's.
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, pixels + stride * y, nullptr);
  }
  if (channels == 4) {
    const size_t count = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < count; ++i) {
      png_bytep p = pixels + i * 4;
      const png_byte alpha = p[3];
      if (alpha == 0) {
        p[0] = p[1] = p[2] = 0;
      } else if (palette) {
        const float scale = static_cast<float>(alpha) / 255.0f;
        for (int c = 0; c < 3; ++c) p[c] = static_cast<png_byte>(static_cast<float>(p[c]) * scale);
      }
    }
  }
  m_compressed = 0;
  m_compressedFormat = 0;
  m_format = TEXTURE_FORMAT_IMAGE;
  return 1;
}

long cTexture_PNG::Save(const std::string& name) {
  const bool writable = m_channels == 1 || m_channels == 3 || m_channels == 4;
  if (!writable || m_compressed != 0 || GetPixels(0) == nullptr || GetWidth(0) <= 0 || GetHeight(0) <= 0) return 0;

  cFileMan file(name, FILEMAN_WRITE | FILEMAN_BINARY | FILEMAN_SAVEFOLDER);
  if (!file.IsOpen()) return 0;

  png_structp png = png_create_write_struct(kPngVersion, nullptr, PngError, PngWarning);
  if (png == nullptr) {
    EngineAssertFailed("(false)", __FILE__, __LINE__, __PRETTY_FUNCTION__, "png_create_write_struct");
    return 0;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    EngineAssertFailed("(false)", __FILE__, __LINE__, __PRETTY_FUNCTION__, "png_create_info_struct");
    png_destroy_write_struct(&png, nullptr);
    return 0;
  }
  // Made before the jump point so that the jump target can free it.
  auto rows = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * static_cast<size_t>(GetHeight(0))));
  if (rows == nullptr) {
    png_destroy_write_struct(&png, &info);
    return 0;
  }
  png_set_write_fn(png, &file, PngWrite, PngFlush);
  if (setjmp(png_jmpbuf(png)) != 0) {
    EngineAssertFailed("(false)", __FILE__, __LINE__, __PRETTY_FUNCTION__, "setjmp&png_jmpbuf");
    png_free_data(png, info, PNG_FREE_ALL, -1);
    png_destroy_write_struct(&png, &info);
    std::free(rows);
    return 0;
  }
  Encode(png, info, rows);
  png_free_data(png, info, PNG_FREE_ALL, -1);
  png_destroy_write_struct(&png, &info);
  std::free(rows);
  return 1;
}

// Runs below Save's jump point: plain locals only.
void cTexture_PNG::Encode(void* pngHandle, void* infoHandle, uint8_t** rows) {
  auto png = static_cast<png_structp>(pngHandle);
  auto info = static_cast<png_infop>(infoHandle);
  const int colourType = m_channels == 1   ? PNG_COLOR_TYPE_GRAY
                         : m_channels == 3 ? PNG_COLOR_TYPE_RGB
                                           : PNG_COLOR_TYPE_RGBA;
  const int32_t width = GetWidth(0);
  const int32_t height = GetHeight(0);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colourType,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  const size_t stride = static_cast<size_t>(width) * static_cast<size_t>(m_channels);
  for (int32_t y = 0; y < height; ++y) rows[y] = GetPixels(0) + stride * static_cast<size_t>(y);
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
}

}  // namespace zqv
