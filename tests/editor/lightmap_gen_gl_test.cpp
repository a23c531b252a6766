// The lightmap baker on a real OpenGL context (a hidden window; Xvfb with
// Mesa on test machines): its set-up, targets and shader callback, the
// scattered-light sources read back from a lightmap, and whole bakes of a
// small scene (a floor, a wall, two lights) into files in a temporary save
// folder. Shaders come from the sources.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../support/log_capture.h"
#include "editor/lightmap_benchmark.h"
#include "editor/lightmap_gen.h"
#include "editor_content_fixture.h"
#include "gfx/render_device.h"
#include "gfx/render_target.h"
#include "gfx/texture.h"
#include "gfx/vertex_buffer.h"
#include "model/buffer_lock.h"

namespace zqv {
namespace {

using editortest::Printed;
using editortest::TempSaveFolder;

constexpr const char* kBakeShaders[] = {"ligmap3",        "ligmap32", "ligmap34",      "ligmap4", "ligmap_occl",
                                        "ligmap_cubelig", "ligmapn2", "ligmap_smooth", "linea"};

// The floor is the table; lights are placed objects of group "light".
constexpr const char* kBakeLibrary = R"(<library>
  <group id="rivovid" path="bake"><entry file="bake_floor"/></group>
  <group id="wall" path="bake"><entry file="bake_wall"/></group>
  <group id="light" path="bake"><entry file="bake_light"/></group>
</library>)";

constexpr float kFloorY = 100.0f;

// The floor's lightmap coordinates take the middle quarter of the lightmap,
// so a bake finds few scattered-light sources; its middle row is the
// lightmap's whichever way the rows run.
float FloorU(float x) { return 0.375f + 0.25f * (x + 80.0f) / 160.0f; }

// A TGA file's pixels as red values, rows from the bottom.
struct sTga {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> red;
  int At(float u, float v) const {
    const int x = static_cast<int>(u * static_cast<float>(width));
    const int y = static_cast<int>(v * static_cast<float>(height));
    return red[static_cast<size_t>(y * width + x)];
  }
};

bool ReadTga(const std::string& path, sTga& out) {
  std::ifstream file(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (bytes.size() < 18 || bytes[2] != 2) return false;
  out.width = bytes[12] | bytes[13] << 8;
  out.height = bytes[14] | bytes[15] << 8;
  const int channels = bytes[16] / 8;
  const bool topFirst = (bytes[17] & 0x20) != 0;
  const size_t start = 18 + bytes[0];
  if (channels < 3 || bytes.size() < start + static_cast<size_t>(out.width * out.height * channels)) return false;
  out.red.resize(static_cast<size_t>(out.width * out.height));
  for (int y = 0; y < out.height; ++y) {
    const int row = topFirst ? out.height - 1 - y : y;
    for (int x = 0; x < out.width; ++x) {
      out.red[static_cast<size_t>(row * out.width + x)] =
          bytes[start + static_cast<size_t>((y * out.width + x) * channels) + 2];
    }
  }
  return true;
}

struct LightmapGenGL : editortest::EditorContentGL {
  std::unique_ptr<cLightmapGen> baker;

  void SetUp() override {
    EditorContentGL::SetUp();
    for (const char* name : kBakeShaders) {
      files.Add(std::string("shader/editor/ligmap/") + name + ".cxsh",
                test2d::ReadSourceFile(std::string("content/shader/editor/ligmap/") + name + ".cxsh"));
    }
  }
  void TearDown() override {
    baker.reset();
    EditorContentGL::TearDown();
  }
  bool Begin(const std::string& library = kBakeLibrary) {
    if (!BeginWith(library)) return false;
    editor->lightmapAtlas = nullptr;  // every part uses the whole lightmap
    baker = std::make_unique<cLightmapGen>();
    baker->cacheComponents();
    return true;
  }

  // A mesh whose second texture coordinates all come from uv2 of the
  // position (x, z).
  template <class Uv2>
  static cMesh* AddMesh(cObjectEntry* object, const std::string& name, const std::vector<VECTOR3>& positions,
                        const std::vector<VECTOR3>& normals, const std::vector<uint32_t>& indices, Uv2&& uv2) {
    std::vector<sMeshTexCoord> uv(positions.size(), sMeshTexCoord{0, 0});
    cMesh* mesh = CreateMeshFromArrays(object, name, positions, normals, uv, indices);
    cLockedElements<GFXVertexBuffer> vertices(mesh->GetVertexBuffer(), BUFFER_LOCK_READWRITE);
    for (size_t k = 0; k < positions.size(); ++k) {
      const auto [u, v] = uv2(positions[k]);
      vertices[k].u2 = u;
      vertices[k].v2 = v;
    }
    return mesh;
  }

  // The floor from -80 to 80 in x and z at kFloorY; a wall across x 0 (x -3 .. 3, z -60 .. 60, 40 high)
  // whose lightmap coordinates are one point, so it only casts shadows.
  void BuildScene() {
    cObjectEntry* floor = objects->Create("bake_floor", 0);
    AddMesh(floor, "floor", {{-80, kFloorY, -80}, {-80, kFloorY, 80}, {80, kFloorY, 80}, {80, kFloorY, -80}},
            {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}}, {0, 1, 2, 0, 2, 3}, [](const VECTOR3& p) {
              return std::pair{FloorU(p.x), FloorU(p.z)};
            });
    cObjectEntry* wall = objects->Create("bake_wall", 0);
    std::vector<VECTOR3> corners;
    std::vector<VECTOR3> normals;
    std::vector<uint32_t> indices;
    const float x0 = -3, x1 = 3, y0 = kFloorY, y1 = kFloorY + 40, z0 = -60, z1 = 60;
    const auto face = [&](VECTOR3 a, VECTOR3 b, VECTOR3 c, VECTOR3 d, VECTOR3 n) {
      const auto base = static_cast<uint32_t>(corners.size());
      for (const VECTOR3& p : {a, b, c, d}) {
        corners.push_back(p);
        normals.push_back(n);
      }
      for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + k);
    };
    face({x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}, {x0, y0, z1}, {-1, 0, 0});
    face({x1, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x1, y1, z0}, {1, 0, 0});
    face({x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}, {0, 1, 0});
    face({x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}, {0, 0, -1});
    face({x0, y0, z1}, {x0, y1, z1}, {x1, y1, z1}, {x1, y0, z1}, {0, 0, 1});
    AddMesh(wall, "wall", corners, normals, indices, [](const VECTOR3&) { return std::pair{0.999f, 0.999f}; });
    // The wall sits across x 0 of the table (parts are centred in x and z).
    Place("wall", {0, 0, 0}, "wall1");
  }
};

#define BEGIN_OR_SKIP() \
  if (!Begin()) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)"

TEST_F(LightmapGenGL, SetUpRoundsTheSizeToWholeBlocksOf256AndKeepsTheLightmapTargetOnRelease) {
  BEGIN_OR_SKIP();
  const struct {
    int32_t requested;
    int32_t size;
  } cases[] = {{64, 256}, {255, 256}, {1000, 768}, {1024, 1024}, {0, 256}, {-5, 256}};
  for (const auto& c : cases) {
    Printed([&] { baker->setup(c.requested); });
    EXPECT_EQ(baker->size, c.size) << c.requested;
    EXPECT_FLOAT_EQ(baker->texelSize.x, 1.0f / static_cast<float>(c.size));
    EXPECT_FLOAT_EQ(baker->smallTexelSize.y, 0.00390625f);
    EXPECT_EQ(baker->up.y, 1.0f);
    // "rtg_ligmap" is made anew at each size, over its own new textures.
    cRenderTarget* lightmap = targets->Lookup("rtg_ligmap");
    ASSERT_NE(lightmap, nullptr);
    ASSERT_NE(lightmap->GetColorTexture(), nullptr);
    EXPECT_EQ(lightmap->GetColorTexture(), textures->Lookup("rtg_ligmap_tx"));
    EXPECT_EQ(textures->Lookup("rtg_ligmap_tx")->GetWidth(), c.size);
    EXPECT_NE(targets->Lookup("rtg_tmp_256"), nullptr);
    EXPECT_EQ(textures->Lookup("rtg_shadow_256_dp")->GetWidth(), 256);
  }
  baker->releaseTargets();
  EXPECT_NE(targets->Lookup("rtg_ligmap"), nullptr);
  EXPECT_NE(textures->Lookup("rtg_ligmap_tx"), nullptr);
  EXPECT_NE(textures->Lookup("rtg_ligmap_dp"), nullptr);
  for (const char* gone : {"rtg_shadow", "rtg_prerender", "rtg_tmp", "rtg_lamp", "rtgSmooth", "rtg_scattered",
                           "rtg_shadow_256", "rtg_prerender_256", "rtg_tmp_256", "rtg_ligmap_256"}) {
    EXPECT_EQ(targets->Lookup(gone), nullptr) << gone;
    EXPECT_EQ(textures->Lookup(std::string(gone) + "_tx"), nullptr) << gone;
    EXPECT_EQ(textures->Lookup(std::string(gone) + "_dp"), nullptr) << gone;
  }
  // The shaders build and the two scene shaders call the baker back.
  for (const char* name : kBakeShaders) {
    cShader* shader = shaders->Lookup(name);
    ASSERT_NE(shader, nullptr) << name;
    shaders->Bind(shader);
    shader->prepare(cShader::kShaderVertexFormat);
    EXPECT_NE(shader->getProgram(), 0u) << name;
  }
  EXPECT_EQ(shaders->Lookup("ligmap_cubelig")->getCallback(), baker.get());
  EXPECT_EQ(shaders->Lookup("ligmap_occl")->getCallback(), baker.get());
  EXPECT_EQ(shaders->Lookup("ligmap4")->getCallback(), nullptr);
}

TEST_F(LightmapGenGL, SetUpHidesTheTablesAuxiliaryMeshesAndListsThem) {
  BEGIN_OR_SKIP();
  const std::string missing = Printed([&] { baker->setup(64); });
  EXPECT_NE(missing.find("ERrOR editor_table setMeshVisible\n"), std::string::npos);
  EXPECT_NE(missing.find("MESHFILE: editor_table \n"), std::string::npos);
  EXPECT_EQ(missing.find(" '"), std::string::npos);

  cObjectEntry* table = AddFlatObject("editor_table", "playfield", -1, -1, 1, 1);
  for (const char* name : {"biglamp_3", "fizik_wall", "sensor1", "wire"})
    AddFlatObject("editor_table", name, 0, 0, 1, 1);
  (void)table;
  const std::string listed = Printed([&] { baker->setup(64); });
  EXPECT_EQ(listed.find("setMeshVisible"), std::string::npos);
  EXPECT_NE(listed.find("MESHFILE: editor_table \n 'playfield'  \n"), std::string::npos) << listed;
  for (const auto& [mesh, visible] : std::vector<std::pair<std::string, int>>{
           {"playfield", 1}, {"biglamp_3", 0}, {"fizik_wall", 0}, {"sensor1", 0}, {"wire", 1}}) {
    cMesh* found = objects->Lookup("editor_table")->GetMesh(mesh);
    ASSERT_NE(found, nullptr) << mesh;
    EXPECT_EQ(sMeshRenderState::Read(found->RenderState->Visible), visible) << mesh;
  }
}

TEST_F(LightmapGenGL, TwoSideMarksOnlyThePartialOccluders) {
  BEGIN_OR_SKIP();
  Printed([&] { baker->setup(64); });
  cShader* cube = shaders->Lookup("ligmap_cubelig");
  ASSERT_NE(cube, nullptr);
  cObjectEntry* glass = AddFlatObject("occluders", "glass_top", 0, 0, 1, 1);
  objects->SetCurrentMesh(glass->GetFirstMesh());
  float value = -1;
  baker->setShaderUniforms(cube);
  ASSERT_TRUE(cube->findVariable("twoside")->getFloat(&value, 0));
  EXPECT_EQ(value, 0.0f);
  baker->occluderName.push_back("glass");
  baker->occluderPercent.push_back(50);
  baker->setShaderUniforms(cube);
  cube->findVariable("twoside")->getFloat(&value, 0);
  EXPECT_EQ(value, 1.0f);
  objects->SetCurrentMesh(nullptr);
  baker->setShaderUniforms(cube);
  cube->findVariable("twoside")->getFloat(&value, 0);
  EXPECT_EQ(value, 0.0f);
  baker->setShaderUniforms(shaders->Lookup("ligmap4"));  // no such uniform: left alone
}

// Scattered-light sources read back from a lightmap cleared to one value:
// only triangles between the heights, of some area, over cells brighter
// than 1.
TEST_F(LightmapGenGL, ScatteredLightSourcesComeFromLitCellsOfEmittingTriangles) {
  BEGIN_OR_SKIP();
  Printed([&] { baker->setup(256); });
  baker->editor = nullptr;  // no scene: the sources' own light is not drawn here
  const struct {
    const char* what;
    float y;
    float edge;
    int red;
    bool sources;
  } cases[] = {{"a lit floor", 50, 40, 200, true},        {"a value of 1", 50, 40, 1, false},
               {"at height 0", 0, 40, 200, false},        {"at height 300", 300, 40, 200, false},
               {"an area of 0.08", 50, 0.4f, 200, false}, {"a small lit one", 50, 2, 200, true}};
  int id = 0;
  for (const auto& c : cases) {
    const std::string name = "emitter" + std::to_string(id++);
    cObjectEntry* object = objects->Create(name, 0);
    AddMesh(object, "tri", {{0, c.y, 0}, {0, c.y, c.edge}, {c.edge, c.y, 0}}, {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}},
            {0, 1, 2}, [&](const VECTOR3& p) {
              return std::pair{p.x / c.edge * 0.5f + 0.25f, p.z / c.edge * 0.5f + 0.25f};
            });
    baker->objectNames = {name};
    ASSERT_NE(targets->Lookup("rtg_tmp"), nullptr);
    device->SetRenderTarget(targets->Lookup("rtg_tmp"));
    device->Clear(3, static_cast<float>(c.red) / 255.0f, 0, 0, 1);
    device->RestoreOriginalRenderTarget();
    const std::string out = Printed([&] { baker->drawScattered(); });
    EXPECT_EQ(baker->vplCount > 0, c.sources) << c.what << " " << baker->vplCount;
    EXPECT_EQ(baker->vplPositions.size(), static_cast<size_t>(baker->vplCount)) << c.what;
    if (baker->vplCount > 0) {
      // Just under the surface, along the normal; the colour scaled twice.
      EXPECT_FLOAT_EQ(baker->vplPositions[0].y, c.y - 0.1f) << c.what;
      EXPECT_NEAR(baker->vplColours[0].x, 200.0f / 256.0f * 10.0f / 256.0f, 0.002f) << c.what;
    }
    EXPECT_NE(out.find("cc " + std::to_string(baker->vplCount) + " 0 0 \n"), std::string::npos) << out;
  }
}

TEST_F(LightmapGenGL, EachLightIsWrittenWithItsShadowAndTheOcclusionLandsOnTheTable) {
  BEGIN_OR_SKIP();
  TempSaveFolder folder;
  BuildScene();
  Place("light", {-15, 0, 0}, "light1");
  Place("light", {15, 0, 0}, "light2");
  const std::string out = Printed([&] { baker->bakeRequest(editor.get(), 256, false); });
  EXPECT_NE(out.find("lig 0/2\n"), std::string::npos);
  EXPECT_NE(out.find("lig 1/2\n"), std::string::npos);
  EXPECT_NE(out.find("END\n"), std::string::npos);
  EXPECT_EQ(baker->lights.size(), 2u);
  EXPECT_EQ(baker->objectNames, (std::vector<std::string>{"bake_floor", "bake_wall"}));

  sTga first;
  sTga second;
  ASSERT_TRUE(ReadTga(folder.root + "/lightmap00.tga", first));
  ASSERT_TRUE(ReadTga(folder.root + "/lightmap01.tga", second));
  EXPECT_FALSE(std::filesystem::exists(folder.root + "/lightmap02.tga"));
  EXPECT_EQ(baker->filesWritten, 2);
  // Written under a temporary name and renamed: none of those is left.
  for (const auto& entry : std::filesystem::directory_iterator(folder.root)) {
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
  }
  EXPECT_EQ(first.width, 256);
  // The middle row (z 0) reads the same whichever way the rows run: under
  // the light (x -15 / 15) against the same distance behind the wall.
  const auto u = FloorU;
  EXPECT_GT(first.At(u(-15), 0.5f), first.At(u(12), 0.5f) + 20);
  EXPECT_GT(second.At(u(15), 0.5f), second.At(u(-12), 0.5f) + 20);
  // The light reaches its own side of the wall.
  EXPECT_GT(first.At(u(-15), 0.5f), 40);

  // The table now shows the occlusion map.
  cMesh* floor = objects->Lookup("bake_floor")->GetFirstMesh();
  EXPECT_EQ(floor->GetTexture(1), textures->Lookup("rtg_ligmap_tx"));
  EXPECT_EQ(targets->Lookup("rtg_tmp"), nullptr);  // released after the bake
}

// The editor's own library, table and light as the package holds them, the
// parts in their lightmap atlas regions as in the editor: the texel of the
// playfield under a light is lit, one 76 units away is not. (The table's
// walls once had the whole map for their faces and painted over the
// playfield's light, and the light's bulb closed the light in: both left
// the baked lightmap black.)
TEST_F(LightmapGenGL, TheEditorsTableIsLitUnderItsLight) {
  if (!Begin(test2d::ReadSourceFile("content/script/editor/editor.xml"))) GTEST_SKIP() << "no display for GLFW";
  editor->lightmapAtlas = &atlas;
  TempSaveFolder folder;
  Place("light", {0, 0, 0}, "light1");
  const std::string out = Printed([&] { baker->bakeRequest(editor.get(), 256, false); });
  EXPECT_NE(out.find("lig 0/1\n"), std::string::npos) << out;
  sTga baked;
  ASSERT_TRUE(ReadTga(folder.root + "/lightmap00.tga", baked));
  std::string table;
  for (const sPlacedObject& object : editor->placed) {
    if (object.groupID == "rivovid") table = "editor_table" + object.placeID;
  }
  ASSERT_EQ(editor->atlasRects.count(table), 1u) << table;
  const VECTOR4 region = editor->atlasRects.at(table);
  // The playfield's second coordinates: u = (x + 35) / 70, v = (80 - z) / 160,
  // in the table's region; the file's rows run from the top.
  const auto at = [&](float x, float z) {
    return baked.At(region.x + region.z * (x + 35.0f) / 70.0f, 1.0f - (region.y + region.w * (80.0f - z) / 160.0f));
  };
  // The point under the light sees it through one cube side of six.
  EXPECT_GT(at(0, 0), 20) << "under the light";
  EXPECT_GT(at(0, 0), at(20, 20) + 15) << "28 units away";
  EXPECT_LT(at(30, 70), 5) << "beyond the light's reach";
}

TEST_F(LightmapGenGL, WithoutLightsOnlyTheOcclusionMapIsMade) {
  BEGIN_OR_SKIP();
  TempSaveFolder folder;
  BuildScene();
  Printed([&] { baker->setup(64); });
  baker->clearLightmapTarget();
  const std::string out = Printed([&] { baker->bakeRequest(editor.get(), 256, false); });
  EXPECT_NE(out.find("renderPointLights\nREADY\nrenderOcclusion\n"), std::string::npos) << out;
  EXPECT_TRUE(std::filesystem::is_empty(folder.root));
  cRenderTarget* lightmap = targets->Lookup("rtg_ligmap");
  ASSERT_NE(lightmap, nullptr);
  // Open table against the foot of the wall: the sky sees less of it, and
  // neither is the grey the target was cleared to.
  const auto red = [&](float x) { return lightmap->GetPixel(2, FloorU(x), 0.5f, true) & 255; };
  EXPECT_GT(red(-60), red(-4) + 5);
  EXPECT_NE(red(-60), 102u);
  EXPECT_GT(red(-60), 20u);
}

// ---- the benchmark ---------------------------------------------------------------------

TEST(LightmapBenchmark, FrameRateAndQualityFollowTheElapsedTime) {
  const struct {
    double elapsed;
    int32_t rate;
    int32_t level;
  } cases[] = {{1.25, 80, 1}, {1.0, 100, 1}, {0.99, 101, 2}, {2.0, 50, 0}, {0.0, 1000, 2}, {-1.0, 1000, 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(cLightmapBenchmark::FrameRateOf(c.elapsed), c.rate) << c.elapsed;
    EXPECT_EQ(cLightmapBenchmark::QualityOf(cLightmapBenchmark::FrameRateOf(c.elapsed)), c.level) << c.elapsed;
  }
  EXPECT_EQ(cLightmapBenchmark::QualityOf(60), 0);
  EXPECT_EQ(cLightmapBenchmark::QualityOf(61), 1);
}

TEST_F(LightmapGenGL, TheBenchmarkTargetStandsUprightAndIsReleasedOnce) {
  BEGIN_OR_SKIP();
  files.Add("shader/show_lightmap.cxsh", test2d::ReadSourceFile("content/shader/show_lightmap.cxsh"));
  auto benchmark = std::make_unique<cLightmapBenchmark>();
  ASSERT_NE(benchmark->target, nullptr);
  const int32_t w = device->GetWidth();
  const int32_t h = device->GetHeight();
  EXPECT_EQ(benchmark->target->GetWidth(), std::min(w, h));
  EXPECT_EQ(benchmark->target->GetHeight(), std::max(w, h));
  EXPECT_NE(benchmark->shader, nullptr);
  benchmark->Run();
  EXPECT_GT(benchmark->frameRate, 0);
  EXPECT_GE(benchmark->qualityLevel, 0);
  LogCapture capture(LOG_INFO);
  benchmark->Release();
  benchmark->Release();
  EXPECT_EQ(LogCapture::Count(capture.Take(), "ClearUp benchmark_test"), 1u);
  EXPECT_EQ(benchmark->target, nullptr);
}

}  // namespace
}  // namespace zqv
