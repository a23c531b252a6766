// Decoding a 4096 x 4096 RGBA PNG through cTexture_PNG::Open (file layer,
// transformations, the alpha rule) beside a plain libpng png_read_image of
// the same bytes from memory. Goal: at most 1.5 times the plain time.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "fs/mem_file.h"
#include "gfx/image/image_formats.h"

using namespace zqv;

namespace {

constexpr int kSide = 4096;

// A picture that compresses like artwork: smooth gradients, some noise,
// areas of full and no alpha.
const std::vector<uint8_t>& PngBytes() {
  static std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide * 4);
    uint32_t seed = 1;
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        seed = seed * 1664525u + 1013904223u;
        uint8_t* p = &pixels[(static_cast<size_t>(y) * kSide + x) * 4];
        p[0] = static_cast<uint8_t>(x / 16 + (seed >> 29));
        p[1] = static_cast<uint8_t>(y / 16);
        p[2] = static_cast<uint8_t>((x + y) / 32);
        p[3] = ((x / 256 + y / 256) % 3 == 0) ? 0 : 255;
      }
    }
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t n) {
          auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
          v->insert(v->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_bytep> rows(kSide);
    for (int y = 0; y < kSide; ++y) rows[y] = &pixels[static_cast<size_t>(y) * kSide * 4];
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
  }();
  return bytes;
}

void BM_TexturePngOpen(benchmark::State& state) {
  cFileMan_MemData::Register("bench.png", PngBytes().data(), static_cast<uint32_t>(PngBytes().size()));
  for (auto _ : state) {
    cTexture_PNG image;
    if (image.Open("bench.png") != 1) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(image.GetPixels(0));
  }
  cFileMan_MemData::Unregister("bench.png");
}
BENCHMARK(BM_TexturePngOpen)->Unit(benchmark::kMillisecond);

struct sReader {
  const uint8_t* data;
  size_t size;
  size_t at;
};

void BM_LibpngReadImage(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = PngBytes();
  for (auto _ : state) {
    sReader reader{bytes.data(), bytes.size(), 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_read_fn(png, &reader, [](png_structp p, png_bytep out, size_t n) {
      auto* r = static_cast<sReader*>(png_get_io_ptr(p));
      std::memcpy(out, r->data + r->at, n);
      r->at += n;
    });
    png_read_info(png, info);
    std::vector<uint8_t> pixels(png_get_rowbytes(png, info) * png_get_image_height(png, info));
    std::vector<png_bytep> rows(png_get_image_height(png, info));
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = &pixels[y * png_get_rowbytes(png, info)];
    png_read_image(png, rows.data());
    benchmark::DoNotOptimize(pixels.data());
    png_destroy_read_struct(&png, &info, nullptr);
  }
}
BENCHMARK(BM_LibpngReadImage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
