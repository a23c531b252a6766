// 20,000 small quads over 4 textures, queued and drawn every frame through
// cManSprite (batching by texture, the pool, the layer's render), beside a
// plain loop that draws the same prepared vertices with one indexed call per
// texture through the same shader. Both submit their vertices from client
// memory each frame and end with glFinish. Run under xvfb-run; goal: the
// manager at most 1.5 times the plain loop.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "draw2d/sprite.h"
#include "gfx/shader.h"
#include "gfx/texture.h"
#include "gl_bench_support.h"

using namespace zqv;

namespace {

constexpr int32_t kQuads = 20000;
constexpr int32_t kTextures = 4;
constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;

struct sQuad {
  float left, top, right, bottom;
};

struct Scene {
  bench2d::GLKernel gl{kWidth, kHeight};
  std::array<cTexture*, kTextures> textures{};
  std::vector<sQuad> quads;
  // The reference's vertices, per texture, and the shared quad indices.
  std::array<std::vector<GFXSpriteVertexBuffer>, kTextures> vertices;
  GLuint indexBuffer = 0;

  Scene() {
    if (!gl.ready) return;
    for (int32_t t = 0; t < kTextures; ++t) {
      textures[t] = gl.kernel->m_manTexture->Create("bench_" + std::to_string(t), 1, 16, 16, MANAGER_STATIC);
      gl.kernel->m_d3d->SetTexture(0, textures[t]);  // uploads it
    }
    gl.kernel->m_d3d->SetTexture(0, nullptr);
    uint32_t seed = 7;
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int32_t i = 0; i < kQuads; ++i) {
      const float x = next() * (1 - 8.0f / kWidth);
      const float y = next() * (1 - 8.0f / kHeight);
      quads.push_back({x, y, x + 8.0f / kWidth, y + 8.0f / kHeight});
      const sQuad& q = quads.back();
      const float x0 = 2 * q.left - 1, x1 = 2 * q.right - 1, y0 = 1 - 2 * q.top, y1 = 1 - 2 * q.bottom;
      std::vector<GFXSpriteVertexBuffer>& list = vertices[i % kTextures];
      list.push_back({x0, y0, 0, 1, 1, 1, 1, 0, 0});
      list.push_back({x0, y1, 0, 1, 1, 1, 1, 0, 1});
      list.push_back({x1, y0, 0, 1, 1, 1, 1, 1, 0});
      list.push_back({x1, y1, 0, 1, 1, 1, 1, 1, 1});
    }
    std::vector<unsigned int> indices;
    for (unsigned int q = 0; q < static_cast<unsigned int>(kQuads / kTextures); ++q) {
      const unsigned int b = q * 4;
      indices.insert(indices.end(), {b + 1, b, b + 2, b + 2, b + 3, b + 1});
    }
    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned int)),
                 indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  }
  ~Scene() {
    if (indexBuffer != 0) glDeleteBuffers(1, &indexBuffer);
  }
};

// Made on first use and deleted by main, before the statics the buffers use.
std::unique_ptr<Scene> g_scene;

Scene& GetScene() {
  if (g_scene == nullptr) g_scene = std::make_unique<Scene>();
  return *g_scene;
}

void BM_SpriteManager(benchmark::State& state) {
  Scene& scene = GetScene();
  if (!scene.gl.ready) {
    state.SkipWithError("no display (run under xvfb-run)");
    return;
  }
  cXD3D* device = scene.gl.kernel->m_d3d;
  cManSprite* sprites = scene.gl.kernel->m_manSprite;
  for (auto _ : state) {
    device->Clear(1, 0, 0, 0, 1);
    for (int32_t i = 0; i < kQuads; ++i) {
      const sQuad& q = scene.quads[i];
      sprites->AddQuad(q.left, q.top, q.right, q.bottom, 0xFFFFFFFF, scene.textures[i % kTextures], 999, nullptr);
    }
    sprites->Render(true, false);
    glFinish();
  }
  state.counters["sprites"] = static_cast<double>(sprites->GetSprites().size());
}
BENCHMARK(BM_SpriteManager)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PlainIndexedCalls(benchmark::State& state) {
  Scene& scene = GetScene();
  if (!scene.gl.ready) {
    state.SkipWithError("no display (run under xvfb-run)");
    return;
  }
  cXKernel* kernel = scene.gl.kernel;
  cXD3D* device = kernel->m_d3d;
  cShader* standard = kernel->m_manShader->GetShader("shader/", "standard", 1);
  kernel->m_manCamera->Push(cManCamera::PUSH_2D, 1);
  kernel->m_manCamera->UploadProjection();
  device->SetRenderState(CXD3D_RS_ZENABLE, 0);
  device->SetRenderState(CXD3D_RS_CULLNONE, 1);
  device->SetRenderState(CXD3D_RS_BLEND, 0);
  device->FlushRenderStates();
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  for (GLuint attribute = 0; attribute < 6; ++attribute) glDisableVertexAttribArray(attribute);
  for (GLuint attribute : {0u, 2u, 3u}) glEnableVertexAttribArray(attribute);
  for (auto _ : state) {
    device->Clear(1, 0, 0, 0, 1);
    kernel->m_manShader->Bind(standard);
    standard->prepare(kGFXSpriteVertexFormat);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, scene.indexBuffer);
    for (int32_t t = 0; t < kTextures; ++t) {
      const std::vector<GFXSpriteVertexBuffer>& list = scene.vertices[t];
      glBindTexture(GL_TEXTURE_2D, scene.textures[t]->GetGLName());
      const char* base = reinterpret_cast<const char*>(list.data());
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(GFXSpriteVertexBuffer), base);
      glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(GFXSpriteVertexBuffer), base + 12);
      glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(GFXSpriteVertexBuffer), base + 28);
      glDrawRangeElements(GL_TRIANGLES, 0, static_cast<GLuint>(list.size()), static_cast<GLsizei>(list.size() / 4 * 6),
                          GL_UNSIGNED_INT, nullptr);
    }
    glFinish();
  }
  kernel->m_manCamera->Pop();
}
BENCHMARK(BM_PlainIndexedCalls)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  return zqv::bench2d::RunBenchmarks(argc, argv, [] { g_scene.reset(); });
}
