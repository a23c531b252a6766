// Laying out and queueing a 2,000-character word-wrapped paragraph in an
// outline font (DejaVu Sans, size 20) whose glyphs are already rasterised,
// beside a reference that queues the same glyph rectangles from a prepared
// list with cManSprite::AddQuad. Both empty the sprite queue after each run
// the same way. Run under xvfb-run (the view size comes from the render
// device); goal: at most 2 times the reference.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "draw2d/font.h"
#include "draw2d/sprite.h"
#include "gl_bench_support.h"

using namespace zqv;

namespace {

const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct sRect {
  float left, top, right, bottom;
  cTexture* page;
};

struct Scene {
  bench2d::GLKernel gl{1280, 720};
  std::unique_ptr<cFont> font;
  std::u16string paragraph;
  std::vector<sRect> rects;  // the glyph quads the paragraph queues

  Scene() {
    std::ifstream in(kFontFile, std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!gl.ready || file.empty()) return;
    cFileMan_MemData::RegisterCopy("bench/DejaVuSans.ttf", file);
    cFileMan_MemData::RegisterCopy("bench/sans.xml",
                                   "<font><entrys><entry file=\"DejaVuSans.ttf\" default=\"true\"/></entrys></font>");
    font = std::make_unique<cFont>(MANAGER_STATIC);
    font->Load("bench/", "sans");
    font->size = 20;
    font->UpdateSize();
    const std::u16string words[] = {u"Extra",   u"ball",      u"lit",    u"at",    u"the",  u"left",
                                    u"ramp;",   u"shoot",     u"again!", u"Skill", u"shot", u"1,250,000",
                                    u"points.", u"Multiball", u"ready",  u"-",     u"lock", u"three"};
    for (size_t i = 0; paragraph.size() < 2000; ++i) {
      paragraph += words[i % std::size(words)];
      paragraph += u' ';
    }
    paragraph.resize(2000);
    // Warm: every glyph rasterised and on its page; then the quads it makes.
    Draw();
    for (cSprite* sprite : gl.kernel->m_manSprite->GetSprites()) {
      const GFXSpriteVertexBuffer* v = sprite->GetVertices();
      for (int32_t i = 0; i + 3 < sprite->GetVertexCount(); i += 4) {
        rects.push_back(
            {(v[i].x + 1) / 2, (1 - v[i].y) / 2, (v[i + 3].x + 1) / 2, (1 - v[i + 3].y) / 2, sprite->GetTexture(0)});
      }
    }
    Empty();
  }
  ~Scene() {
    font.reset();
    cFileMan_MemData::Unregister("bench/DejaVuSans.ttf");
    cFileMan_MemData::Unregister("bench/sans.xml");
  }
  void Draw() {
    font->DrawText(0.05f, 0.05f, -2.0f, -2.0f, 0.95f, 2.0f, ALIGN_LEFT | 0x200, 0xFFFFFFFFu, nullptr, paragraph);
  }
  void Empty() {
    for (cSprite* sprite : gl.kernel->m_manSprite->GetSprites()) sprite->Reset();
  }
};

std::unique_ptr<Scene> g_scene;

Scene* GetScene(benchmark::State& state) {
  if (g_scene == nullptr) g_scene = std::make_unique<Scene>();
  if (g_scene->font == nullptr) {
    state.SkipWithError("needs a display (xvfb-run) and fonts-dejavu-core");
    return nullptr;
  }
  return g_scene.get();
}

void BM_DrawTextWrappedParagraph(benchmark::State& state) {
  Scene* scene = GetScene(state);
  if (scene == nullptr) return;
  for (auto _ : state) {
    scene->Draw();
    scene->Empty();
  }
  state.counters["quads"] = static_cast<double>(scene->rects.size());
}
BENCHMARK(BM_DrawTextWrappedParagraph)->Unit(benchmark::kMicrosecond);

void BM_AddQuadFromAPreparedList(benchmark::State& state) {
  Scene* scene = GetScene(state);
  if (scene == nullptr) return;
  cManSprite* sprites = scene->gl.kernel->m_manSprite;
  for (auto _ : state) {
    for (const sRect& rect : scene->rects) {
      sprites->AddQuad(rect.left, rect.top, rect.right, rect.bottom, 0xFFFFFFFFu, rect.page, 0, nullptr);
    }
    scene->Empty();
  }
}
BENCHMARK(BM_AddQuadFromAPreparedList)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return zqv::bench2d::RunBenchmarks(argc, argv, [] { g_scene.reset(); });
}
