// Mesh and object drawing on a real OpenGL context (a hidden window; Xvfb
// with Mesa on test machines), the device's GL calls seen through the
// recording wrapper: the gates, the render-state and texture rules, the
// uniforms, the draw list, the normals view, and objects drawn into a
// render target and read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../gfx/kernel_gl_support.h"
#include "../gfx/recording_gl.h"
#include "fs/archive.h"
#include "fs/file_man.h"
#include "fs/mem_file.h"
#include "gfx/draw_buffer.h"
#include "gfx/image/image_record.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "gfx/shader.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "model/atlas_item.h"
#include "model/device_hooks.h"
#include "model/mesh_bone.h"
#include "model/object_manager.h"
#include "object_fixture.h"
#include "object_gl_fixture.h"
#include "support/log_capture.h"

using namespace zqv;
using namespace model_test;

namespace {

// Samples stages 0 and 1 and reads every uniform the mesh feeds.
const char* kTwoStages = R"(<shader>
  <uniforms><sampler2D id="0"/><sampler2D id="1"/></uniforms>
  <varyings><vec2 name="uv"/></varyings>
  <vertex>
    gl_Position = mul(ModelViewProjectionMatrix, vec4(get_position, 1.0));
    uv = get_texture;
  </vertex>
  <pixel>
    vec4 a = texture2D(Texture0, uv) * texture2D(Texture1, uv);
    vec4 atlas = AtlasDimension + vec4(AtlasDelta, AtlasSize);
    gl_FragColor = vec4(a.rgb + atlas.rgb * 0.0, Opacity);
  </pixel>
</shader>)";

// Samples a cube at stage 0.
const char* kCubeStage = R"(<shader>
  <uniforms><samplerCube id="0"/></uniforms>
  <varyings><vec3 name="direction"/></varyings>
  <vertex>
    gl_Position = mul(ModelViewProjectionMatrix, vec4(get_position, 1.0));
    direction = get_normal;
  </vertex>
  <pixel>
    gl_FragColor = vec4(textureCube(Texture0, direction).rgb, Opacity);
  </pixel>
</shader>)";

// Records what the mesh hands over instead of drawing.
struct RecordingDrawList : iMeshDrawList {
  void AddMesh(cMesh* mesh) override { meshes.push_back(mesh); }
  std::vector<cMesh*> meshes;
};

// What the normals view did with the shared batch.
struct sLineRecord {
  std::vector<std::vector<float>> lines;
  std::vector<uint32_t> colours;
  std::vector<std::string> calls;
};
sLineRecord* g_lines = nullptr;

struct RecordingLineBatch : iMeshLineBatch {
  void AddLine(const float from[3], const float to[3], uint32_t colour) override {
    g_lines->lines.push_back({from[0], from[1], from[2], to[0], to[1], to[2]});
    g_lines->colours.push_back(colour);
  }
  void DrawQueued() override { g_lines->calls.push_back("draw " + std::to_string(g_lines->lines.size())); }
  void Clear() override { g_lines->calls.push_back("clear"); }
};

std::unique_ptr<iMeshLineBatch> MakeRecordingLineBatch(cXKernel*) { return std::make_unique<RecordingLineBatch>(); }

// Notes the mesh the object manager records while the shader prepares.
struct CurrentMeshProbe : iXShaderCallback {
  void setShaderUniforms(cShader*) override {
    cManObject* objects = GetKernel()->m_manObject;
    seen.push_back(objects != nullptr ? objects->GetCurrentMesh() : nullptr);
  }
  std::vector<cMesh*> seen;
};

// A quad of clip coordinates x0..x1, y -0.5..0.5, one texture coordinate.
std::vector<GFXVertexBuffer> QuadVertices(float x0, float x1, float u, float v) {
  std::vector<GFXVertexBuffer> out;
  for (const auto& [x, y] : {std::pair{x0, -0.5f}, {x1, -0.5f}, {x1, 0.5f}, {x0, 0.5f}}) {
    out.push_back(Vertex(x, y, 0.5f, 0, 0, 1, u, v));
  }
  return out;
}
const std::vector<unsigned int> kQuadIndices = {0, 1, 2, 0, 2, 3};

cDrawBuffer* QuadPair(float x0, float x1, float u, float v) {
  return MakePair(QuadVertices(x0, x1, u, v), kQuadIndices);
}

struct MeshDrawGL : ObjectGLFixture {
  RecordingGL gl{true};
  std::vector<std::string> files;
  cTexture* white = nullptr;
  cTexture* cube = nullptr;

  void TearDown() override {
    SetMeshLineBatchMaker(nullptr);
    for (const std::string& name : files) cFileMan_MemData::Unregister(name);
    ObjectGLFixture::TearDown();
  }
  bool Start() {
    if (!KernelGLFixture::Start("mesh draw test")) return false;
    device->SetGLCalls(&gl);
    white = textures->Create("white", TEXTURE_FORMAT_IMAGE, 1, 1, MANAGER_STATIC);
    uint8_t* texel = white->Lock(2);
    texel[0] = texel[1] = texel[2] = 255;
    white->Unlock();
    cube = textures->Create("cube", TEXTURE_FORMAT_CUBE_RGBA8, 4, 4, MANAGER_STATIC);
    return true;
  }
  cShader* Shader(const std::string& name, const char* text) {
    const std::string file = "test/" + name + ".cxsh";
    cFileMan_MemData::RegisterCopy(file, text);
    files.push_back(file);
    return shaders->GetShader("test/", name, 1);
  }
  // A quad over the middle of the view, drawn with shader over white in
  // stages 0 and 1.
  std::unique_ptr<cMesh> Quad(cShader* shader) {
    auto mesh = MakeMesh(QuadVertices(-0.5f, 0.5f, 0.5f, 0.5f), kQuadIndices);
    mesh->SetShader(shader);
    mesh->SetTexture(0, white);
    mesh->SetTexture(1, white);
    return mesh;
  }
  int32_t DrawCalls() const { return kernel->GetDebug()->drawCalls; }
  // Every state the draw may touch starts from a known value.
  void ResetStates() {
    device->SetRenderState(CXD3D_RS_BLEND, 4);
    device->SetRenderState(CXD3D_RS_CULLNONE, 1);
    device->FlushRenderStates();
    for (int32_t stage = 0; stage < cXD3D::kStages; ++stage) device->SetTexture(stage, nullptr);
    shaders->SetOverride(nullptr);
    gl.Take();
  }
};

#define REQUIRE_CONTEXT() \
  if (!Start()) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)"

TEST_F(MeshDrawGL, RenderStateDecisions) {
  REQUIRE_CONTEXT();
  cShader* two = Shader("two", kTwoStages);
  cShader* cubeShader = Shader("cube", kCubeStage);
  ASSERT_NE(two, nullptr);
  ASSERT_NE(cubeShader, nullptr);
  auto mesh = MakeMesh(QuadVertices(-0.5f, 0.5f, 0.5f, 0.5f), kQuadIndices);

  struct Case {
    const char* name;
    void (*setup)(sMeshRenderState& block, cShader* two, cShader* cube, cTexture* white, cTexture* cubeTexture);
    bool draws;
    bool gated;         // stopped at the first step: nothing at all happens
    int32_t blend;      // expected state 10 afterwards
    int32_t cullState;  // the culling state set afterwards
  };
  const Case cases[] = {
      {"plain", [](sMeshRenderState&, cShader*, cShader*, cTexture*, cTexture*) {}, true, false, 0, 13},
      {"invisible", [](sMeshRenderState& b, cShader*, cShader*, cTexture*, cTexture*) { b.Visible = 0; }, false, true,
       4, 11},
      {"optimized", [](sMeshRenderState& b, cShader*, cShader*, cTexture*, cTexture*) { b.Optimized = 1; }, false, true,
       4, 11},
      {"alpha 1", [](sMeshRenderState& b, cShader*, cShader*, cTexture*, cTexture*) { b.Alpha = 1; }, true, false, 1,
       13},
      {"alpha 2", [](sMeshRenderState& b, cShader*, cShader*, cTexture*, cTexture*) { b.Alpha = 2; }, true, false, 5,
       13},
      {"alpha 1, blend 2",
       [](sMeshRenderState& b, cShader*, cShader*, cTexture*, cTexture*) {
         b.Alpha = 1;
         b.Blend = 2;
       },
       true, false, 3, 13},
      {"blend 4", [](sMeshRenderState& b, cShader*, cShader*, cTexture*, cTexture*) { b.Blend = 4; }, true, false, 6,
       13},
      {"culling 0", [](sMeshRenderState& b, cShader*, cShader*, cTexture*, cTexture*) { b.Culling = 0; }, true, false,
       0, 11},
      {"culling 2", [](sMeshRenderState& b, cShader*, cShader*, cTexture*, cTexture*) { b.Culling = 2; }, true, false,
       0, 12},
      {"culling 3 keeps the culling",
       [](sMeshRenderState& b, cShader*, cShader*, cTexture*, cTexture*) { b.Culling = 3; }, true, false, 0, 11},
      {"empty slot 1", [](sMeshRenderState& b, cShader*, cShader*, cTexture*, cTexture*) { b.SetTexture(1, nullptr); },
       false, false, 4, 11},
      {"untextured with an empty slot",
       [](sMeshRenderState& b, cShader*, cShader*, cTexture*, cTexture*) {
         b.Textured = 0;
         b.SetTexture(1, nullptr);
       },
       true, false, 0, 13},
      {"cube sampler over a 2D texture",
       [](sMeshRenderState& b, cShader*, cShader* cube, cTexture*, cTexture*) { b.SetShader(cube); }, false, false, 4,
       11},
      {"2D sampler over a cube",
       [](sMeshRenderState& b, cShader*, cShader*, cTexture*, cTexture* c) { b.SetTexture(0, c); }, false, false, 4,
       11},
      {"cube sampler over a cube",
       [](sMeshRenderState& b, cShader*, cShader* cube, cTexture*, cTexture* c) {
         b.SetShader(cube);
         b.SetTexture(0, c);
       },
       true, false, 0, 13},
  };

  device->BeginScene(0);
  IdentityCamera();
  const int32_t level = camera->GetLevel();
  int dummy = 0;
  auto* sentinel = reinterpret_cast<sMeshRenderState*>(&dummy);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sMeshRenderState block;
    block.Copy(*mesh->RenderState);
    block.SetShader(two);
    block.SetTexture(0, white);
    block.SetTexture(1, white);
    c.setup(block, two, cubeShader, white, cube);
    ResetStates();
    mesh->ActiveRenderState = sentinel;

    const int32_t before = DrawCalls();
    mesh->RenderWith(&block);
    EXPECT_EQ(DrawCalls() - before, c.draws ? 1 : 0);
    EXPECT_EQ(mesh->ActiveRenderState, c.gated ? sentinel : nullptr);
    EXPECT_EQ(objects->GetCurrentMesh(), nullptr);
    EXPECT_EQ(camera->GetLevel(), level) << "the pushed level is popped";
    const std::vector<std::string> calls = gl.Take();
    if (c.gated) {
      EXPECT_TRUE(calls.empty()) << calls.front();
    }
    device->FlushRenderStates();
    EXPECT_EQ(device->GetRenderState(CXD3D_RS_BLEND), c.blend);
    EXPECT_EQ(device->GetRenderState(c.cullState), 1) << "culling state " << c.cullState;
    if (c.draws) {
      EXPECT_EQ(shaders->GetCurrent(), block.Shader);
      EXPECT_EQ(device->GetRenderState(CXD3D_RS_ZFUNC), 3);
    }
    block.Clear();
  }
  mesh->ActiveRenderState = nullptr;
  device->EndScene();
}

TEST_F(MeshDrawGL, StagesTheShaderSamplesAndTheOverride) {
  REQUIRE_CONTEXT();
  cShader* two = Shader("two", kTwoStages);
  cShader* cubeShader = Shader("cube", kCubeStage);
  auto mesh = Quad(two);
  device->BeginScene(0);
  ResetStates();

  mesh->Render();
  EXPECT_EQ(device->GetTexture(0), white);
  EXPECT_EQ(device->GetTexture(1), white);

  // Untextured: the stages the shader samples are unbound, the others kept.
  device->SetTexture(2, cube);
  sMeshRenderState::Write(mesh->RenderState->Textured, 0);
  mesh->Render();
  EXPECT_EQ(device->GetTexture(0), nullptr);
  EXPECT_EQ(device->GetTexture(1), nullptr);
  EXPECT_EQ(device->GetTexture(2), cube);
  sMeshRenderState::Write(mesh->RenderState->Textured, 1);

  // The override shader decides which stages are sampled: a cube at 0.
  shaders->SetOverride(cubeShader);
  int32_t before = DrawCalls();
  mesh->Render();
  EXPECT_EQ(DrawCalls(), before) << "the override samples a cube; slot 0 holds a 2D texture";
  mesh->SetTexture(0, cube);
  mesh->Render();
  EXPECT_EQ(DrawCalls(), before + 1);
  EXPECT_EQ(shaders->GetCurrent(), cubeShader);
  shaders->SetOverride(nullptr);
  device->EndScene();
}

TEST_F(MeshDrawGL, AtlasUniformsFromTheFirstItemAndOpacity) {
  REQUIRE_CONTEXT();
  cShader* two = Shader("two", kTwoStages);
  cTexture* atlasA = textures->Create("atlas_a", TEXTURE_FORMAT_IMAGE, 64, 32, MANAGER_STATIC);
  cTexture* atlasB = textures->Create("atlas_b", TEXTURE_FORMAT_IMAGE, 16, 16, MANAGER_STATIC);
  sAtlasItem a;
  a.texture = atlasA;
  a.uLeft = 0.25f;
  a.vTop = 0.5f;
  a.uRight = 0.75f;
  a.vBottom = 1.0f;
  a.realWidth = 40;
  a.realHeight = 20;
  a.deltaX = 4;
  a.deltaY = 2;
  sAtlasItem b = a;
  b.texture = atlasB;
  b.uLeft = 0.0f;

  auto mesh = Quad(two);
  mesh->SetAtlasTexture(5, &b);
  mesh->SetAtlasTexture(2, &a);
  sMeshRenderState::Write(mesh->RenderState->Opacity, 128);
  device->BeginScene(0);
  ResetStates();
  const int32_t before = DrawCalls();
  mesh->Render();
  EXPECT_EQ(DrawCalls(), before + 1);

  float dimension[4] = {};
  float delta[2] = {};
  float size[2] = {};
  float opacity = 0;
  ASSERT_TRUE(two->findVariable("AtlasDimension")->getFloat4(dimension, 0));
  ASSERT_TRUE(two->findVariable("AtlasDelta")->getFloat2(delta, 0));
  ASSERT_TRUE(two->findVariable("AtlasSize")->getFloat2(size, 0));
  ASSERT_TRUE(two->findVariable("Opacity")->getFloat(&opacity, 0));
  // Slot 2's item over a 64 x 32 texture: widened by two texels.
  EXPECT_FLOAT_EQ(dimension[0], 0.25f - 2.0f / 64);
  EXPECT_FLOAT_EQ(dimension[1], 0.5f - 2.0f / 32);
  EXPECT_FLOAT_EQ(dimension[2], 0.75f + 2.0f / 64);
  EXPECT_FLOAT_EQ(dimension[3], 1.0f + 2.0f / 32);
  EXPECT_FLOAT_EQ(delta[0], 0.25f - 4.0f / 64);
  EXPECT_FLOAT_EQ(delta[1], 0.5f - 2.0f / 32);
  EXPECT_FLOAT_EQ(size[0], 40.0f / 64);
  EXPECT_FLOAT_EQ(size[1], 20.0f / 32);
  EXPECT_FLOAT_EQ(opacity, 128 * 0.003921569f);
  device->EndScene();
}

// Passes every call on and counts the ones of a first draw that are not
// render states: buffer and texture uploads, vertex layout, program,
// uniforms and the draw itself.
class CountingGL : public cGLCalls {
 public:
  std::map<std::string, int> count;
  uint32_t GenBuffer() override {
    ++count["GenBuffer"];
    return cGLCalls::GenBuffer();
  }
  void BufferData(uint32_t target, intptr_t size, const void* data, uint32_t usage) override {
    ++count["BufferData"];
    cGLCalls::BufferData(target, size, data, usage);
  }
  void VertexAttribPointer(uint32_t index, int32_t size, uint32_t type, bool normalized, int32_t stride,
                           const void* pointer) override {
    ++count["VertexAttribPointer"];
    cGLCalls::VertexAttribPointer(index, size, type, normalized, stride, pointer);
  }
  void TexImage2D(uint32_t target, int32_t level, int32_t internal, int32_t width, int32_t height, uint32_t format,
                  uint32_t type, const void* pixels) override {
    ++count["TexImage2D"];
    cGLCalls::TexImage2D(target, level, internal, width, height, format, type, pixels);
  }
  void UseProgram(uint32_t program) override {
    ++count["UseProgram"];
    cGLCalls::UseProgram(program);
  }
  void UniformMatrix4fv(int32_t location, int32_t n, bool transpose, const float* values) override {
    ++count["UniformMatrix4fv"];
    cGLCalls::UniformMatrix4fv(location, n, transpose, values);
  }
  void DrawRangeElements(uint32_t mode, uint32_t start, uint32_t end, int32_t n, uint32_t type,
                         const void* indices) override {
    ++count["DrawRangeElements"];
    cGLCalls::DrawRangeElements(mode, start, end, n, type, indices);
  }
};

TEST_F(MeshDrawGL, AFirstDrawMakesAllItsCallsThroughTheDevice) {
  REQUIRE_CONTEXT();
  CountingGL counting;
  device->SetGLCalls(&counting);
  auto mesh = Quad(Shader("counted", kTwoStages));
  device->BeginScene(0);
  mesh->Render();
  device->EndScene();
  device->SetGLCalls(&gl);
  log->Take();  // failures print from here on
  for (const char* call :
       {"GenBuffer", "BufferData", "VertexAttribPointer", "TexImage2D", "UseProgram", "UniformMatrix4fv"}) {
    EXPECT_GE(counting.count[call], 1) << call;
  }
  EXPECT_EQ(counting.count["DrawRangeElements"], 1);
}

TEST_F(MeshDrawGL, DrawListOnlyQueues) {
  REQUIRE_CONTEXT();
  cShader* two = Shader("two", kTwoStages);
  auto mesh = Quad(two);
  RecordingDrawList list;
  objects->SetDrawQueryList(&list);
  device->BeginScene(0);
  ResetStates();
  const int32_t before = DrawCalls();
  mesh->Render();
  EXPECT_EQ(list.meshes, (std::vector<cMesh*>{mesh.get()}));
  EXPECT_EQ(DrawCalls(), before);
  EXPECT_TRUE(gl.Take().empty()) << "no state, texture or shader is touched";
  EXPECT_EQ(mesh->ActiveRenderState, nullptr);
  EXPECT_EQ(objects->GetCurrentMesh(), nullptr);

  sMeshRenderState::Write(mesh->RenderState->Visible, 0);
  mesh->Render();
  EXPECT_EQ(list.meshes.size(), 1u) << "an invisible mesh is not queued";
  objects->SetDrawQueryList(nullptr);
  device->EndScene();
}

TEST_F(MeshDrawGL, TextureDebugStandsInForAnEmptySlot) {
  REQUIRE_CONTEXT();
  cShader* two = Shader("two", kTwoStages);
  cTexture* error = textures->Create("xerror", TEXTURE_FORMAT_IMAGE, 1, 1, MANAGER_STATIC);
  auto mesh = Quad(two);
  device->BeginScene(0);
  ResetStates();
  mesh->Render();  // the program is linked: the stage uniforms have locations

  mesh->SetTexture(1, nullptr);
  objects->SetTextureDebug(true);
  const int32_t before = DrawCalls();
  mesh->Render();
  EXPECT_EQ(DrawCalls(), before + 1) << "the draw goes on";
  EXPECT_EQ(device->GetTexture(0), white);
  EXPECT_EQ(device->GetTexture(1), error);
  objects->SetTextureDebug(false);
  device->EndScene();
  EXPECT_EQ(LogCapture::Count(log->Take(), cXDebug::BuildLine(LOG_FATAL, "cMesh", "null texture at 1")), 1u);
}

TEST_F(MeshDrawGL, DrawnMeshSkeletonKeyAndTheInspection) {
  REQUIRE_CONTEXT();
  cShader* two = Shader("two", kTwoStages);
  CurrentMeshProbe probe;
  two->setCallback(&probe);
  cObjectEntry* entry = objects->Create("robot", 0);
  auto* skeleton = new cMeshBone(entry);
  skeleton->setDefaultControl("walk");
  entry->SetMeshBone(skeleton);
  cMesh* mesh = entry->AddMesh("arm", QuadPair(-0.5f, 0.5f, 0.5f, 0.5f));
  mesh->SetShader(two);
  mesh->SetTexture(0, white);
  mesh->SetTexture(1, white);
  sMeshRenderState::Write(mesh->RenderState->ZOrder, 2);
  device->BeginScene(0);
  ResetStates();

  cXDebug* debug = kernel->GetDebug();
  debug->TakeDebugText();
  debug->selectedDrawCall = debug->drawCalls;  // the next draw is inspected
  mesh->Render();
  debug->selectedDrawCall = -1;
  EXPECT_EQ(probe.seen, (std::vector<cMesh*>{mesh})) << "recorded while the shader prepares";
  EXPECT_EQ(objects->GetCurrentMesh(), nullptr);
  EXPECT_EQ(mesh->RenderState->Name, "walk") << "the skeleton's current control key";
  std::string text;
  for (const std::string& line : debug->TakeDebugText()) text += line + "\n";
  EXPECT_NE(text.find("Mesh Name: arm"), std::string::npos) << text;
  EXPECT_NE(text.find("robot"), std::string::npos) << text;
  EXPECT_NE(text.find("Order: 2"), std::string::npos) << text;
  two->setCallback(nullptr);
  device->EndScene();
}

TEST_F(MeshDrawGL, NormalsOfTheOwnBlockThroughTheSharedLineBatch) {
  REQUIRE_CONTEXT();
  sLineRecord record;
  g_lines = &record;
  cShader* two = Shader("two", kTwoStages);
  auto mesh = Quad(two);
  device->BeginScene(0);
  ResetStates();

  // No batch maker: nothing drawn, nothing fails.
  sMeshRenderState::Write(mesh->RenderState->Debug, 1);
  mesh->Render();
  EXPECT_TRUE(record.lines.empty());

  SetMeshLineBatchMaker(&MakeRecordingLineBatch);
  mesh->Render();
  ASSERT_EQ(record.lines.size(), 4u);
  EXPECT_EQ(record.lines[1], (std::vector<float>{0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 1.5f})) << "position to + normal";
  EXPECT_EQ(record.colours[0], 0xFFFFFFFFu);
  EXPECT_EQ(record.calls, (std::vector<std::string>{"draw 4", "clear"}));
  iMeshLineBatch* shared = objects->GetNormalsLineBatch();
  mesh->Render();
  EXPECT_EQ(objects->GetNormalsLineBatch(), shared) << "one batch for every mesh";

  // Debug in a given block alone shows nothing.
  record = sLineRecord{};
  sMeshRenderState::Write(mesh->RenderState->Debug, 0);
  sMeshRenderState block;
  block.Copy(*mesh->RenderState);
  sMeshRenderState::Write(block.Debug, 1);
  mesh->RenderWith(&block);
  block.Clear();
  EXPECT_TRUE(record.lines.empty());
  g_lines = nullptr;
  device->EndScene();
}

// Objects drawn into a render target and read back.
struct ObjectDrawGL : MeshDrawGL {
  cRenderTarget* target = nullptr;

  void BeginTarget() {
    target = targets->Add("objects", 64, 64, 0x2);
    device->BeginScene(0);
    device->SetRenderTarget(target);
    device->Clear(3, 0.0f, 0.0f, 0.0f, 1.0f);
    IdentityCamera();
  }
  void EndTarget() {
    device->RestoreOriginalRenderTarget();
    device->EndScene();
  }
  // The colour at a pixel column of the middle row, 0xAABBGGRR.
  uint32_t At(int32_t column) { return target->GetPixel(2, static_cast<float>(column), 32.0f, false); }
  // Clip x to the pixel column.
  static int32_t Column(float x) { return static_cast<int32_t>((x + 1.0f) * 32.0f); }
};

void ExpectColourNear(uint32_t actual, uint32_t expected, const char* what) {
  for (int shift = 0; shift < 24; shift += 8) {
    EXPECT_NEAR(static_cast<int>((actual >> shift) & 0xFF), static_cast<int>((expected >> shift) & 0xFF), 3)
        << what << ", channel " << shift / 8 << std::hex << " actual 0x" << actual << " expected 0x" << expected;
  }
}

TEST_F(ObjectDrawGL, EntryOfTwoQuadsWithATextureFromTheContentPackage) {
  REQUIRE_CONTEXT();
  const std::filesystem::path package(ZQV_CONTENT_PACKAGE);
  std::string& base = GetBaseFolder();
  const std::string oldBase = base;
  base = package.parent_path().string() + "/";
  SetArchiveOpener(&cFileMan_Zip::Open);
  cFileMan_Zip::ScanArchive("~" + package.filename().string(), "");
  cTexture* splash = textures->Get("texture/menu/", "splash", 0, MANAGER_STATIC, false);
  base = oldBase;
  ASSERT_NE(splash, nullptr) << "texture/menu/splash from " << package;
  ASSERT_EQ(splash->GetWidth(), 512);

  cShader* two = Shader("two", kTwoStages);
  cObjectEntry* entry = objects->Create("two_quads", 0);
  // One texel each: the quads are flat colours of the picture.
  const float u[2] = {256.5f / 512, 102.5f / 512};
  const float v[2] = {512.5f / 1024, 102.5f / 1024};
  const float x[2] = {-0.9f, 0.1f};
  for (int i = 0; i < 2; ++i) {
    cMesh* mesh = entry->AddMesh(i == 0 ? "left" : "right", QuadPair(x[i], x[i] + 0.8f, u[i], v[i]));
    mesh->SetShader(two);
    mesh->SetTexture(0, splash);
    mesh->SetTexture(1, white);
    sMeshRenderState::Write(mesh->RenderState->Culling, 0);
  }
  const uint32_t expected[2] = {splash->GetPixel(u[0], v[0], true), splash->GetPixel(u[1], v[1], true)};
  EXPECT_NE(expected[0] & 0xFFFFFF, expected[1] & 0xFFFFFF) << "two different texels of the picture";

  BeginTarget();
  const int32_t before = DrawCalls();
  entry->Render();
  EXPECT_EQ(DrawCalls(), before + 2);
  ExpectColourNear(At(Column(-0.5f)), expected[0], "left quad");
  ExpectColourNear(At(Column(0.5f)), expected[1], "right quad");
  EXPECT_EQ(At(Column(0.0f)) & 0xFFFFFF, 0u) << "between the quads the clear colour";
  EXPECT_EQ(At(Column(-0.95f)) & 0xFFFFFF, 0u);
  EndTarget();
}

TEST_F(ObjectDrawGL, TransformModeZeroReplacesTheWorldMatrixModeOneComposes) {
  REQUIRE_CONTEXT();
  cShader* two = Shader("two", kTwoStages);
  cObjectEntry* entry = objects->Create("mover", 0);
  entry->SetMatrix(Translation(0.4f, 0, 0));
  // A quad 0.2 wide around x = -0.5.
  cMesh* mesh = entry->AddMesh("quad", QuadPair(-0.6f, -0.4f, 0.5f, 0.5f));
  mesh->SetShader(two);
  mesh->SetTexture(0, white);
  mesh->SetTexture(1, white);
  sMeshRenderState::Write(mesh->RenderState->Culling, 0);
  mesh->SetMatrix(Translation(0.2f, 0, 0));
  mesh->SetLocalMatrix(Translation(0.1f, 0, 0));

  struct Case {
    int32_t mode;
    float centre;  // where the quad lands
  };
  // 0: the model matrix alone (the object's placement is dropped);
  // 1: local, then model, then the object's matrix and the camera's world.
  for (const Case& c : {Case{0, -0.3f}, Case{1, 0.2f}}) {
    SCOPED_TRACE(c.mode);
    sMeshRenderState::Write(mesh->RenderState->TransformMode, c.mode);
    BeginTarget();
    entry->Render();
    EXPECT_EQ(At(Column(c.centre)) & 0xFFFFFF, 0xFFFFFFu) << "the quad at " << c.centre;
    for (float elsewhere : {-0.5f, -0.3f, 0.2f}) {
      if (elsewhere == c.centre) continue;
      EXPECT_EQ(At(Column(elsewhere)) & 0xFFFFFF, 0u) << "nothing at " << elsewhere;
    }
    EndTarget();
  }
}

TEST_F(ObjectDrawGL, AnEmptyEntryDrawsNothingAndPushesNoLevel) {
  REQUIRE_CONTEXT();
  cObjectEntry* entry = objects->Create("empty", 0);
  BeginTarget();
  const int32_t level = camera->GetLevel();
  gl.Take();
  entry->Render();
  EXPECT_EQ(camera->GetLevel(), level);
  EXPECT_TRUE(gl.Take().empty());
  EndTarget();
}

}  // namespace
