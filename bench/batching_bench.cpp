// 2,000 small meshes of four shared settings (one shader, four textures),
// in 40 objects of 50 meshes, drawn one by one and drawn through one
// batcher, in the same run on a hidden window: draw calls and milliseconds
// per frame of both, and their ratio. Run by hand under Xvfb:
//   xvfb-run -a env LIBGL_ALWAYS_SOFTWARE=1 build/bench/bench_batching
// Built with the tree but never run as a test.
#include <GL/glew.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "fs/mem_file.h"
#include "gfx/camera_manager.h"
#include "gfx/draw_buffer.h"
#include "gfx/image/image_record.h"
#include "gfx/index_buffer.h"
#include "gfx/render_device.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "gfx/vertex_buffer.h"
#include "kernel/clock.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "kernel/window.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/object_optimization.h"

namespace {

using namespace zqv;

constexpr int kObjects = 40;
constexpr int kMeshesPerObject = 50;
constexpr int kTextures = 4;
constexpr int kFrames = 200;

// The game's standard shader in short: a texture tinted by the vertex colour.
const char* kShader = R"(<shader>
  <uniforms><sampler2D id="0"/></uniforms>
  <varyings><vec2 name="uv"/><vec4 name="color"/></varyings>
  <vertex>
    gl_Position = mul(ModelViewProjectionMatrix, vec4(get_position, 1.0));
    uv = get_texture;
    color = get_color;
  </vertex>
  <pixel>
    vec4 texel = texture2D(Texture0, uv) * color;
    gl_FragColor = vec4(texel.rgb, texel.a * Opacity);
  </pixel>
</shader>)";

// A quad of side size at (x, y) in clip space.
cMesh* SmallQuad(cObjectEntry* entry, float x, float y, float size) {
  auto* vertices = new cVertexBuffer(GetKernel(), 4, 2);
  auto* indices = new cIndexBuffer(GetKernel(), 6, 2);
  GFXVertexBuffer* v = vertices->LockElements(BUFFER_LOCK_WRITE);
  const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    v[i] = GFXVertexBuffer{};
    v[i].x = x + corners[i][0] * size;
    v[i].y = y + corners[i][1] * size;
    v[i].z = 0.5f;
    v[i].nz = 1;
    v[i].r = v[i].g = v[i].b = v[i].a = 1;
    v[i].u = corners[i][0];
    v[i].v = corners[i][1];
  }
  vertices->Unlock();
  unsigned int* t = indices->LockElements(BUFFER_LOCK_WRITE);
  const unsigned int quad[6] = {0, 1, 2, 0, 2, 3};
  for (int i = 0; i < 6; ++i) t[i] = quad[i];
  indices->Unlock();
  auto* mesh = new cMesh(entry, 0);
  mesh->SetBuffers(new cDrawBuffer(GetKernel(), vertices, indices));
  mesh->ComputeBoundingBox();
  return mesh;
}

struct sFrames {
  double milliseconds = 0;
  int32_t drawCalls = 0;
};

template <typename DrawScene>
sFrames Measure(cXD3D* device, cManCamera* camera, DrawScene drawScene) {
  cXDebug* debug = GetKernel()->GetDebug();
  auto frame = [&] {
    device->BeginScene(0);
    device->Clear(3, 0, 0, 0, 1);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int32_t type : {cManCamera::MATRIX_WORLD, cManCamera::MATRIX_VIEW, cManCamera::MATRIX_PROJECTION}) {
      camera->SetMatrix(type, identity);
    }
    const int32_t before = debug->drawCalls;
    drawScene();
    const int32_t calls = debug->drawCalls - before;
    glFinish();
    device->EndScene();
    return calls;
  };
  for (int i = 0; i < 10; ++i) frame();  // compiles, uploads
  sFrames out;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kFrames; ++i) out.drawCalls = frame();
  out.milliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kFrames;
  return out;
}

}  // namespace

int main() {
  cXKernel* kernel = GetKernel();
  kernel->m_debug = new cXDebug(kernel);
  kernel->m_debug->SetLogLevel(LOG_ERROR);
  kernel->m_variableTable = new cVariableTable();
  kernel->m_variableTable->Get("graphics.core.d3d.shader")->SetInt(1);
  kernel->m_clock = new cXClock();
  kernel->m_window = new cXWindow(kernel);
  auto device = std::make_unique<cXD3D>(kernel);
  auto camera = std::make_unique<cManCamera>(kernel);
  auto shaders = std::make_unique<cManShader>();
  auto textures = std::make_unique<cManTexture>();
  auto objects = std::make_unique<cManObject>();
  kernel->m_d3d = device.get();
  kernel->m_manCamera = camera.get();
  kernel->m_manShader = shaders.get();
  kernel->m_manTexture = textures.get();
  kernel->m_manObject = objects.get();

  if (!kernel->m_window->IsReady()) {
    std::fprintf(stderr, "no display: run under xvfb-run\n");
    return 1;
  }
  sWindowSettings settings;
  settings.Set("main", "batching bench", 320, 240);
  settings.visible = 0;
  kernel->m_window->Configure(settings);
  if (kernel->m_window->GetCurrentWindow() == nullptr || !device->Init()) {
    std::fprintf(stderr, "no GL context\n");
    return 1;
  }

  cFileMan_MemData::RegisterCopy("bench/plain.cxsh", kShader);
  cShader* shader = shaders->GetShader("bench/", "plain", 1);
  std::vector<cTexture*> palette;
  for (int i = 0; i < kTextures; ++i) {
    cTexture* texture = textures->Create("t" + std::to_string(i), TEXTURE_FORMAT_IMAGE, 1, 1, MANAGER_STATIC);
    uint8_t* texel = texture->Lock(2);
    texel[0] = static_cast<uint8_t>(60 * (i + 1));
    texel[1] = 128;
    texel[2] = 255;
    texture->Unlock();
    palette.push_back(texture);
  }

  // A 50 x 40 grid of quads over the view; neighbours differ in texture.
  std::vector<std::unique_ptr<cObjectEntry>> entries;
  for (int o = 0; o < kObjects; ++o) {
    auto entry = std::make_unique<cObjectEntry>();
    std::vector<cMesh*> meshes;
    for (int m = 0; m < kMeshesPerObject; ++m) {
      cMesh* mesh = SmallQuad(entry.get(), -1.0f + m * 0.04f, -1.0f + o * 0.05f, 0.03f);
      mesh->SetShader(shader);
      mesh->SetTexture(0, palette[static_cast<size_t>((o + m) % kTextures)]);
      sMeshRenderState::Write(mesh->RenderState->Culling, 0);
      meshes.push_back(mesh);
    }
    for (size_t i = 0; i + 1 < meshes.size(); ++i) meshes[i]->Next = meshes[i + 1];
    entry->SetFirstMesh(meshes.front());
    entry->RebuildMeshIndex();
    entries.push_back(std::move(entry));
  }

  const auto generateStart = std::chrono::steady_clock::now();
  cObjectOptimization batcher(-1);
  for (auto& entry : entries) batcher.addObject(entry.get());
  batcher.generate();
  const double generateMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - generateStart).count();

  const sFrames unbatched = Measure(device.get(), camera.get(), [&] {
    for (auto& entry : entries) entry->Render();
  });
  const sFrames batched = Measure(device.get(), camera.get(), [&] { batcher.render(); });

  std::printf("meshes %d, settings %d, frames %d each\n", kObjects * kMeshesPerObject, kTextures, kFrames);
  std::printf("unbatched: %d draw calls, %.3f ms per frame\n", unbatched.drawCalls, unbatched.milliseconds);
  std::printf("batched:   %d draw calls, %.3f ms per frame (generate %.2f ms, %d batches)\n", batched.drawCalls,
              batched.milliseconds, generateMs, static_cast<int>(batcher.groups.size()));
  std::printf("batched / unbatched frame: %.3f (goal at most 0.5)\n", batched.milliseconds / unbatched.milliseconds);

  batcher.release();
  entries.clear();
  kernel->m_manObject = nullptr;
  objects.reset();
  kernel->m_manShader = nullptr;
  shaders.reset();
  kernel->m_manTexture = nullptr;
  textures.reset();
  kernel->m_manCamera = nullptr;
  camera.reset();
  kernel->m_d3d = nullptr;
  device.reset();
  cFileMan_MemData::Unregister("bench/plain.cxsh");
  return 0;
}
