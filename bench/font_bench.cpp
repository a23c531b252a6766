// First use of the 95 printable ASCII glyphs at a new pixel size of an
// outline font (DejaVu Sans): the size switch, rasterising every glyph,
// building the glyph atlas and turning it into a texture (UploadGlyphAtlas),
// beside a plain FreeType loop loading and rendering the same glyphs with
// the same flags at the same new size. Each iteration uses a size neither
// side has used before. The texture's first bind, where the render device
// sends it to the GPU (with mip levels), is timed on its own in the counter
// "bind_ms" and left out of the time. Run under xvfb-run; goal: at most 3
// times the plain loop. The counter "again" is the number of glyphs a second
// use of an earlier size rasterised (0 expected).
#include <benchmark/benchmark.h>
#include <ft2build.h>

#include "gl_bench_support.h"
#include FT_FREETYPE_H

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "draw2d/font.h"

using namespace zqv;

namespace {

constexpr int32_t kIterations = 60;
constexpr int32_t kFirstSize = 12;
const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<uint8_t> ReadFont() {
  std::ifstream in(kFontFile, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::unique_ptr<bench2d::GLKernel> g_gl;

bench2d::GLKernel& GL() {
  if (g_gl == nullptr) g_gl = std::make_unique<bench2d::GLKernel>(64, 64);
  return *g_gl;
}

void BM_FontFirstUseOfASize(benchmark::State& state) {
  bench2d::GLKernel& gl = GL();
  const std::vector<uint8_t> file = ReadFont();
  if (!gl.ready || file.empty()) {
    state.SkipWithError("needs a display (xvfb-run) and fonts-dejavu-core");
    return;
  }
  cFileMan_MemData::RegisterCopy("bench/DejaVuSans.ttf", file);
  cFileMan_MemData::RegisterCopy("bench/sans.xml",
                                 "<font><entrys><entry file=\"DejaVuSans.ttf\" default=\"true\"/></entrys></font>");
  auto font = std::make_unique<cFont>(MANAGER_STATIC);
  font->Load("bench/", "sans");
  int32_t size = kFirstSize;
  double bind = 0.0;
  for (auto _ : state) {
    font->size = size++;
    font->UpdateSize();
    for (char16_t c = 32; c < 127; ++c) font->RenderGlyph(c);
    font->BuildGlyphAtlas();
    font->UploadGlyphAtlas();
    state.PauseTiming();
    const auto start = std::chrono::steady_clock::now();
    gl.kernel->m_d3d->SetTexture(0, font->GetPage(static_cast<uint32_t>(font->GetCurrentSize())));
    glFinish();
    bind += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.ResumeTiming();
  }
  state.counters["bind_ms"] = bind / kIterations;
  gl.kernel->m_d3d->SetTexture(0, nullptr);
  font->size = kFirstSize;
  font->UpdateSize();
  int32_t again = 0;
  for (char16_t c = 32; c < 127; ++c) again += font->RenderGlyph(c) ? 1 : 0;
  state.counters["again"] = again;
  font.reset();
  cFileMan_MemData::Unregister("bench/DejaVuSans.ttf");
  cFileMan_MemData::Unregister("bench/sans.xml");
}
BENCHMARK(BM_FontFirstUseOfASize)->Unit(benchmark::kMillisecond)->Iterations(kIterations);

void BM_PlainFreeTypeLoop(benchmark::State& state) {
  const std::vector<uint8_t> file = ReadFont();
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (file.empty() || FT_Init_FreeType(&library) != 0 ||
      FT_New_Memory_Face(library, file.data(), static_cast<FT_Long>(file.size()), 0, &face) != 0) {
    state.SkipWithError("needs fonts-dejavu-core");
    return;
  }
  int32_t size = kFirstSize;
  for (auto _ : state) {
    FT_Set_Char_Size(face, size * 64, size * 64, 72, 72);
    ++size;
    for (char16_t c = 32; c < 127; ++c) {
      if (FT_Load_Char(face, c, FT_LOAD_FORCE_AUTOHINT) == 0) FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
      benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}
BENCHMARK(BM_PlainFreeTypeLoop)->Unit(benchmark::kMillisecond)->Iterations(kIterations);

}  // namespace

int main(int argc, char** argv) {
  return zqv::bench2d::RunBenchmarks(argc, argv, [] { g_gl.reset(); });
}
