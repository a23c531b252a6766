// The lamp lightmap's targets and the DXT1 compressor under Xvfb: the
// checkerboard masks in the stencil, the block words' way into the
// compressed image, and the "gpudxt" program's encoding read back by
// ImageMagick.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "draw2d/atlas_map.h"
#include "draw2d/draw2d_gl_support.h"  // first: brings in GLEW
#include "effects/gpu_dxt_compressor.h"
#include "effects/lamp_light.h"
#include "effects/lamp_lightmap.h"
#include "gfx/render_target.h"
#include "model/mesh.h"
#include "model/render_state.h"

namespace zqv::effects_test {
namespace {

struct LightmapGL : test2d::Draw2DGL {
  void SetUp() override {
    Draw2DGL::SetUp();
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(std::string(ZQV_SOURCE_DIR) + "/content/shader")) {
      const std::string name = entry.path().filename().string();
      if (entry.is_regular_file()) files.Add("shader/" + name, test2d::ReadSourceFile("content/shader/" + name));
    }
  }
  // Sets the target's framebuffer for reading and returns its stencil, rows
  // from the bottom (GL's order).
  std::vector<uint8_t> Stencil(cRenderTarget* target) {
    Device()->SetRenderTarget(target);
    std::vector<uint8_t> stencil(static_cast<size_t>(target->GetWidth()) * target->GetHeight());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, target->GetWidth(), target->GetHeight(), GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
    return stencil;
  }
  // The output texture's compressed level 0.
  std::vector<uint8_t> CompressedImage(cTexture* texture) {
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, texture->GetGLName());
    GLint compressed = 0;
    GLint size = 0;
    GLint format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED, &compressed);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    std::vector<uint8_t> bytes;
    if (compressed == GL_TRUE && format == GL_COMPRESSED_RGB_S3TC_DXT1_EXT) {
      glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED_IMAGE_SIZE, &size);
      bytes.resize(static_cast<size_t>(size));
      glGetCompressedTexImage(GL_TEXTURE_2D, 0, bytes.data());
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    return bytes;
  }
};

#define START() \
  if (!Start()) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)"

TEST_F(LightmapGL, CheckerboardMasksSplitThePixelsBetweenTheFirstTwoTargets) {
  START();
  auto map = std::make_unique<cLampLightmap>(kernel, "table");
  cRenderTarget* screen = dynamic_cast<cRenderTarget*>(Device()->GetRenderTarget());
  map->SetCheckerboardMode(1);
  map->CreateTargets(32);
  for (int32_t slot = 0; slot < 3; ++slot) {
    ASSERT_NE(map->GetTarget(slot), nullptr) << slot;
    EXPECT_EQ(map->GetTarget(slot)->GetWidth(), 32);
  }
  EXPECT_EQ(map->GetLightmapTexture(), map->GetTarget(2)->GetColorTexture()) << "the resolved picture is shown";
  EXPECT_EQ(Device()->GetRenderTarget(), screen) << "the target current before is current again";
  EXPECT_EQ(Device()->GetRenderState(CXD3D_RS_STENCILENABLE), 0);

  const std::vector<uint8_t> first = Stencil(map->GetTarget(0));
  const std::vector<uint8_t> second = Stencil(map->GetTarget(1));
  int32_t misses = 0;
  for (int32_t y = 0; y < 32; ++y) {
    for (int32_t x = 0; x < 32; ++x) {
      const size_t at = static_cast<size_t>(y) * 32 + x;
      const uint8_t odd = (x + y) % 2;
      if (first[at] != odd || second[at] != 1 - odd) {
        if (++misses <= 3)
          ADD_FAILURE() << "pixel " << x << ", " << y << ": " << int(first[at]) << " " << int(second[at]);
      }
    }
  }
  EXPECT_EQ(misses, 0);
  Device()->SetRenderTarget(screen);
}

TEST_F(LightmapGL, BlockWordsReachTheCompressedImageUnchanged) {
  START();
  cGpuDxtCompressor compressor(512, 512);
  ASSERT_NE(compressor.GetBlockTarget(), nullptr);
  ASSERT_NE(compressor.GetOutputTexture(), nullptr);
  EXPECT_EQ(compressor.GetBlockTarget()->GetWidth(), 128);
  EXPECT_EQ(compressor.GetBlockTarget()->GetHeight(), 128);
  EXPECT_EQ(compressor.GetImageSize(), 131072);

  const GLuint words[4] = {0x12345678u, 0x9ABCDEF0u, 0u, 0u};
  Device()->SetRenderTarget(compressor.GetBlockTarget());
  glClearBufferuiv(GL_COLOR, 0, words);
  compressor.Transfer();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  Device()->RestoreOriginalRenderTarget();

  const std::vector<uint8_t> image = CompressedImage(compressor.GetOutputTexture());
  ASSERT_EQ(image.size(), 131072u) << "a DXT1 image of 512 x 512";
  int32_t misses = 0;
  for (size_t block = 0; block < image.size() / 8; ++block) {
    uint32_t w[2];
    std::memcpy(w, &image[block * 8], 8);
    if (w[0] != words[0] || w[1] != words[1]) ++misses;
  }
  EXPECT_EQ(misses, 0);
}

// The DDS file of a DXT1 image.
std::vector<uint8_t> DDS(int32_t width, int32_t height, const std::vector<uint8_t>& image) {
  std::vector<uint32_t> header(32, 0);
  header[0] = 0x20534444;  // "DDS "
  header[1] = 124;
  header[2] = 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000;
  header[3] = static_cast<uint32_t>(height);
  header[4] = static_cast<uint32_t>(width);
  header[5] = static_cast<uint32_t>(image.size());
  header[19] = 32;          // pixel format size
  header[20] = 0x4;         // four-character code
  header[21] = 0x31545844;  // "DXT1"
  header[27] = 0x1000;      // a texture
  std::vector<uint8_t> file(128 + image.size());
  std::memcpy(file.data(), header.data(), 128);
  std::copy(image.begin(), image.end(), file.begin() + 128);
  return file;
}

// Writes the DXT1 image as a DDS file into a fresh folder and has
// ImageMagick decode it; empty when it cannot.
std::vector<uint8_t> DecodeWithImageMagick(int32_t width, int32_t height, const std::vector<uint8_t>& image) {
  char folder[] = "/tmp/zqv_effects_dxt_XXXXXX";
  if (mkdtemp(folder) == nullptr) return {};
  const std::string dds = std::string(folder) + "/lightmap.dds";
  const std::string raw = std::string(folder) + "/lightmap.rgba";
  {
    const std::vector<uint8_t> file = DDS(width, height, image);
    std::ofstream out(dds, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  }
  const std::string command = "convert " + dds + " -depth 8 rgba:" + raw + " > /dev/null 2>&1";
  std::vector<uint8_t> pixels;
  if (std::system(command.c_str()) == 0) {
    std::ifstream in(raw, std::ios::binary);
    pixels.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::filesystem::remove_all(folder);
  return pixels;
}

TEST_F(LightmapGL, TheContentEncoderKeepsOneColourAndTwoToneBlocks) {
  START();
  // One colour, and black and white varying inside every block (row y of
  // a block: the first y + 1 pixels white), rows from the top.
  std::vector<uint8_t> twoTone;
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 0; x < 16; ++x) {
      const uint8_t v = (x % 4) <= (y % 4) ? 255 : 0;
      twoTone.insert(twoTone.end(), {v, v, v, 255});
    }
  }
  files.Add("solid/twotone.tga", test2d::MakeTGA(16, 16, twoTone));
  struct Case {
    const char* what;
    cTexture* source;
  };
  const Case cases[] = {{"one colour", SolidTexture("orange", 200, 120, 40, 255, 16)},
                        {"two tones", kernel->m_manTexture->Get("solid/", "twotone", 0, MANAGER_STATIC, false)}};
  const uint32_t r = (200 * 31 + 127) / 255, g = (120 * 63 + 127) / 255, b = (40 * 31 + 127) / 255;
  const uint32_t orange565 = (r << 11) | (g << 5) | b;

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.source, nullptr);
    cGpuDxtCompressor compressor(16, 16);
    cRenderTarget* before = dynamic_cast<cRenderTarget*>(Device()->GetRenderTarget());
    compressor.Compress(c.source);
    EXPECT_EQ(Device()->GetRenderTarget(), before);
    const std::vector<uint8_t> image = CompressedImage(compressor.GetOutputTexture());
    ASSERT_EQ(image.size(), 16u * 16u / 2u);
    uint32_t first[2];
    std::memcpy(first, image.data(), 8);
    if (c.source == cases[0].source) {
      EXPECT_EQ(first[0] & 0xFFFF, orange565) << "both end points are the colour";
      EXPECT_EQ(first[0] >> 16, orange565);
    } else {
      EXPECT_EQ(first[0], 0x0000FFFFu) << "white, then black";
    }

    const std::vector<uint8_t> pixels = DecodeWithImageMagick(16, 16, image);
    if (pixels.empty()) GTEST_SKIP() << "ImageMagick's convert could not read the DDS file";
    ASSERT_EQ(pixels.size(), 16u * 16u * 4u);
    for (size_t i = 0; i < pixels.size(); ++i) {
      if (i % 4 == 3) continue;
      const int32_t expected = c.source == cases[0].source ? (i % 4 == 0 ? 200 : i % 4 == 1 ? 120 : 40) : twoTone[i];
      ASSERT_NEAR(pixels[i], expected, 5) << "pixel " << (i / 4) % 16 << ", " << i / 64 << " channel " << i % 4;
    }
  }
}

}  // namespace
}  // namespace zqv::effects_test

namespace zqv::effects_test {
namespace {

// Updates drawn with the game's lamp programs and spot textures.
struct LightmapUpdateGL : LightmapGL {
  void SetUp() override {
    LightmapGL::SetUp();
    for (const char* name : {"fire_light", "fire_light_pos", "golyokossz"}) {
      const std::string bytes = test2d::ReadSourceFile(std::string("content/texture/") + name + ".png");
      files.Add(std::string("texture/") + name + ".png", std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
  }
  // Every pixel of the target as GL stores it: row 0 is texture row 0,
  // where a quad's top edge (0) lands in a target.
  std::vector<uint8_t> Texels(cRenderTarget* target) {
    Device()->SetRenderTarget(target);
    std::vector<uint8_t> rgba(static_cast<size_t>(target->GetWidth()) * target->GetHeight() * 4);
    glReadPixels(0, 0, target->GetWidth(), target->GetHeight(), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
  }
  // An atlas "lamps" whose item "glow" is a whole 16 x 16 sheet, and lamp
  // 10's light list: one "glow" part over the middle of the lightmap.
  bool AddGlowAtlasAndLamp10() {
    files.Add("atlas/lamps_sheet.tga", test2d::MakeTGA(16, 16));
    files.Add("atlas/lamps.xml",
              "<root version=\"0\" linearFilterFix=\"false\"><texture id=\"lamps_sheet\"/><items>"
              "<item name=\"glow\" x=\"0\" y=\"0\" width=\"16\" height=\"16\"/></items></root>");
    kernel->m_manAtlasMap = new cManAtlasMap();
    files.Add("script/table/lightmap10.xml", "<l><part file=\"glow\" x=\"0.25\" y=\"0.125\" z=\"0.5\" w=\"0.5\"/></l>");
    return kernel->m_manAtlasMap->Load("atlas/", "lamps", 0) != nullptr;
  }
  static std::vector<uint8_t> At(const std::vector<uint8_t>& texels, int32_t width, int32_t x, int32_t row) {
    const size_t at = (static_cast<size_t>(row) * width + x) * 4;
    return {texels[at], texels[at + 1], texels[at + 2], texels[at + 3]};
  }
};

TEST_F(LightmapUpdateGL, WithoutABaseTheLightmapStartsBlackEveryUpdate) {
  START();
  cLampLightmap map(kernel, "table");
  map.CreateTargets(32);
  cRenderTarget* target = map.GetTarget(0);
  Device()->SetRenderTarget(target);
  Device()->Clear(1, 0.5f, 0.5f, 0.5f, 0.5f);
  Device()->RestoreOriginalRenderTarget();
  map.Render();
  const std::vector<uint8_t> texels = Texels(target);
  for (size_t i = 0; i < texels.size(); i += 4) {
    ASSERT_EQ(At(texels, 32, static_cast<int32_t>(i / 4 % 32), static_cast<int32_t>(i / 4 / 32)),
              test2d::RGBA(0, 0, 0, 255))
        << "texel " << i / 4;
  }
  Device()->RestoreOriginalRenderTarget();
}

TEST_F(LightmapUpdateGL, ALitBigLampBrightensItsPartInItsColour) {
  START();
  ASSERT_TRUE(AddGlowAtlasAndLamp10());
  {
    cLampLightmap map(kernel, "table");
    map.CreateTargets(32);
    cMesh lamp(nullptr, 0);
    lamp.Name = "biglamp110";
    lamp.l_pPhySettings.Device = kLampDeviceBigLamp;
    sMeshRenderState::Write(lamp.RenderState->Opacity, 255);
    ASSERT_NE(map.AddLampLight(&lamp, nullptr)->m_vertexList, nullptr);
    map.SetLampLightState(10, 3, 1.0f, 0.25f, 0.0f);
    map.m_ballLightQuality = 0;
    map.Render();
    ASSERT_NE(map.GetCachedShader(LAMP_SHADER_LAMPS3), nullptr) << "the program was loaded";
    const std::vector<uint8_t> texels = Texels(map.GetTarget(0));
    // The part covers columns 8 to 15 and texture rows 4 to 15.
    EXPECT_EQ(At(texels, 32, 12, 10), test2d::RGBA(255, 63, 0, 255)) << "inside, in the lamp's colour";
    EXPECT_EQ(At(texels, 32, 8, 4), test2d::RGBA(255, 63, 0, 255));
    EXPECT_EQ(At(texels, 32, 15, 15), test2d::RGBA(255, 63, 0, 255));
    for (const auto& [x, row] :
         std::vector<std::pair<int32_t, int32_t>>{{7, 10}, {16, 10}, {12, 3}, {12, 16}, {0, 31}}) {
      EXPECT_EQ(At(texels, 32, x, row), test2d::RGBA(0, 0, 0, 255)) << x << ", " << row << " stays black";
    }
    Device()->RestoreOriginalRenderTarget();
    map.RemoveAllMeshes();
    lamp.RenderState->Clear();
  }
  delete kernel->m_manAtlasMap;
  kernel->m_manAtlasMap = nullptr;
}

TEST_F(LightmapUpdateGL, ALampNearABallIsDrawnBrighterByTheDeferredSphere) {
  START();
  kernel->m_manRenderTarget->Add("ballRender", 32, 32, TYPE_RT_COLOR_TEXTURE);
  ASSERT_TRUE(AddGlowAtlasAndLamp10());
  {
    cLampLightmap map(kernel, "table");
    map.CreateTargets(32);
    cMesh lamp(nullptr, 0);
    lamp.Name = "biglamp110";
    lamp.l_pPhySettings.Device = kLampDeviceBigLamp;
    lamp.LocalBounds.Set({-1, -1, -1}, {1, 1, 1});
    sMeshRenderState::Write(lamp.RenderState->Opacity, 255);
    ASSERT_NE(map.AddLampLight(&lamp, nullptr)->m_vertexList, nullptr);
    map.SetLampLightState(10, 3, 1.0f, 0.25f, 0.0f);
    map.m_ballCount = 1;
    map.m_ballPos[0] = VECTOR4(0, 1.2f, 0, 0);  // on the lamp's raised centre
    map.m_ballLightQuality = 1;
    map.Render();
    ASSERT_NE(map.GetCachedShader(LAMP_SHADER_SPHERE), nullptr) << "the program was loaded";
    EXPECT_EQ(map.GetLightRecords().size(), 1u);
    const std::vector<uint8_t> texels = Texels(map.GetTarget(0));
    // The content program lifts a lamp with a ball on it by a quarter:
    // green 63 / 255 becomes about 79.
    const std::vector<uint8_t> inside = At(texels, 32, 12, 10);
    EXPECT_EQ(inside[0], 255);
    EXPECT_NEAR(inside[1], 79, 2);
    EXPECT_EQ(inside[2], 0);
    EXPECT_EQ(At(texels, 32, 7, 10), test2d::RGBA(0, 0, 0, 255)) << "outside the part";
    Device()->RestoreOriginalRenderTarget();
    map.RemoveAllMeshes();
    lamp.RenderState->Clear();
  }
  delete kernel->m_manAtlasMap;
  kernel->m_manAtlasMap = nullptr;
}

TEST_F(LightmapUpdateGL, TheBaseIsCorrectedAndBallMarksDarkenItThroughTheDirt) {
  START();
  cRenderTarget* ballRender = kernel->m_manRenderTarget->Add("ballRender", 32, 32, TYPE_RT_COLOR_TEXTURE);
  Device()->SetRenderTarget(ballRender);
  Device()->Clear(1, 0, 0, 0, 0);  // no ball in the picture
  Device()->RestoreOriginalRenderTarget();
  cLampLightmap map(kernel, "table");
  map.CreateTargets(32);
  map.SetTexture(SolidTexture("baked", 255, 255, 255));
  map.m_ballLightQuality = 0;
  map.Render();
  // "colorcorrection" draws the base while the balls are not lit: a shift
  // that takes the red away shows it.
  cShader* correction = kernel->m_manShader->Search("colorcorrection");
  ASSERT_NE(correction, nullptr);
  const float noRed[3] = {-1.0f, 0.0f, 0.0f};
  correction->findVariable("Color")->setFloat3(noRed, 1);
  map.Render();
  EXPECT_EQ(At(Texels(map.GetTarget(0)), 32, 16, 16), test2d::RGBA(0, 255, 255, 255));
  map.m_ballLightQuality = 1;
  map.Render();
  EXPECT_EQ(At(Texels(map.GetTarget(0)), 32, 16, 16), test2d::RGBA(255, 255, 255, 255))
      << "\"deffered_sphare_base\" while the balls are lit";

  // Marks all over the middle of the playfield, then the dirt laid over the
  // whole lightmap.
  map.m_ballLightQuality = 0;
  correction->findVariable("Color")->setFloat3(std::vector<float>{0, 0, 0}.data(), 1);
  map.m_playfieldOrientation = 0;
  map.m_dirtRect[2] = map.m_dirtRect[3] = 1.0f;
  map.m_ballMarkStrength = 300.0f;
  map.m_ballMarksPending = 1;
  for (int32_t i = 0; i < 25; ++i) {
    for (int32_t j = 0; j < 25; ++j) map.m_ballMarks.push_back({0.45f + 0.004f * i, 0.45f + 0.004f * j, 0.0f});
  }
  map.m_dirtAmount = 0.0f;
  map.Render();
  EXPECT_TRUE(map.m_ballMarks.empty());
  const std::vector<uint8_t> dirt = Texels(map.GetDirtTarget());
  EXPECT_LT(At(dirt, 128, 64, 64)[0], 250) << "the marks darkened the dirt";
  EXPECT_EQ(At(dirt, 128, 10, 10), test2d::RGBA(255, 255, 255, 255));
  EXPECT_EQ(At(Texels(map.GetTarget(0)), 32, 16, 16), test2d::RGBA(255, 255, 255, 255)) << "no dirt: no layer";
  map.m_dirtAmount = 1.0f;
  map.Render();
  const std::vector<uint8_t> lightmap = Texels(map.GetTarget(0));
  uint8_t darkest = 255;
  for (size_t i = 0; i < lightmap.size(); i += 4) {
    darkest = std::min(darkest, lightmap[i]);
    ASSERT_EQ(lightmap[i + 3], 255) << "alpha untouched";
  }
  EXPECT_LT(darkest, 240) << "the dirt multiplied in";
  EXPECT_EQ(At(lightmap, 32, 2, 2), test2d::RGBA(255, 255, 255, 255));
  map.SetTexture(nullptr);
  Device()->RestoreOriginalRenderTarget();
}

TEST_F(LightmapUpdateGL, CheckerboardHalvesJoinAndACompressorGetsTheResult) {
  START();
  cLampLightmap map(kernel, "table");
  map.SetCheckerboardMode(1);
  map.CreateTargets(32);
  map.SetTexture(SolidTexture("baked", 255, 255, 255));
  map.m_ballLightQuality = 0;
  cGpuDxtCompressor compressor(32, 32);
  map.SetCompressor(&compressor);
  cMesh floor(nullptr, 0);
  map.AddMesh(&floor);
  EXPECT_EQ(floor.GetTexture(1), compressor.GetOutputTexture()) << "meshes show the compressed lightmap";

  // Each update shades one half; the resolve takes the other half from the
  // update before.
  map.Render();
  std::vector<uint8_t> joined = Texels(map.GetTarget(2));
  EXPECT_EQ(At(joined, 32, 4, 4), test2d::RGBA(255, 255, 255, 255)) << "x + y even: this update";
  EXPECT_EQ(At(joined, 32, 4, 5)[0], 0) << "x + y odd: not shaded yet";
  EXPECT_EQ(Device()->GetRenderState(CXD3D_RS_STENCILENABLE), 0);
  map.Render();
  joined = Texels(map.GetTarget(2));
  EXPECT_EQ(At(joined, 32, 4, 4), test2d::RGBA(255, 255, 255, 255));
  EXPECT_EQ(At(joined, 32, 4, 5), test2d::RGBA(255, 255, 255, 255)) << "both halves shaded";

  const std::vector<uint8_t> image = CompressedImage(compressor.GetOutputTexture());
  ASSERT_EQ(image.size(), 32u * 32u / 2u);
  uint32_t block[2];
  std::memcpy(block, image.data(), 8);
  EXPECT_EQ(block[0], 0xFFFFFFFFu) << "white end points";
  map.RemoveAllMeshes();
  map.SetCompressor(nullptr);
  map.SetTexture(nullptr);
  floor.RenderState->Clear();
  Device()->RestoreOriginalRenderTarget();
}

TEST_F(LightmapUpdateGL, APointLightLeavesItsSpotAndThePostLightLaysItOver) {
  START();
  cRenderTarget* ballLight = kernel->m_manRenderTarget->Add("cube_ball_light", 32, 32, TYPE_RT_COLOR_TEXTURE);
  kernel->m_manRenderTarget->Add("ballRender", 32, 32, TYPE_RT_COLOR_TEXTURE);
  cLampLightmap map(kernel, "table");
  map.CreateTargets(32);
  const float box[6] = {0, 0, 0, 100, 0, 100};
  std::copy(box, box + 6, map.m_playfieldBox);
  map.m_ballLightMap = 0;
  map.m_ballCount = 1;  // no ball spot while the ball light map is off
  map.m_ballPos[0] = VECTOR4(10, 0, 90, 0);
  map.m_pointLights["lamp"] = sPointLight{50, 150, 50, 255, 0, 0, 0.25f};
  cManCamera* camera = kernel->m_manCamera;
  const int32_t level = camera->GetLevel();
  Sprites()->SetLayer(1);
  iRenderTarget* before = Device()->GetRenderTarget();
  map.Render();
  EXPECT_EQ(camera->GetLevel(), level);
  EXPECT_EQ(Sprites()->GetLayer(), 1);
  EXPECT_EQ(Device()->GetRenderTarget(), before);

  const std::vector<uint8_t> spots = Texels(ballLight);
  const std::vector<uint8_t> centre = At(spots, 32, 16, 16);
  EXPECT_GT(centre[0], 200) << "the light's red spot";
  EXPECT_EQ(centre[1], 0);
  EXPECT_NEAR(centre[3], 50, 6) << "its height code, 150 - 100";
  EXPECT_EQ(At(spots, 32, 3, 3), test2d::RGBA(0, 0, 0, 0)) << "no ball spot";
  EXPECT_EQ(At(spots, 32, 0, 31), test2d::RGBA(0, 0, 0, 0));

  const std::vector<uint8_t> lightmap = Texels(map.GetTarget(0));
  EXPECT_GT(At(lightmap, 32, 16, 16)[0], 200) << "the post light added the spot";
  EXPECT_EQ(At(lightmap, 32, 16, 16)[3], 255) << "alpha untouched";
  EXPECT_EQ(At(lightmap, 32, 1, 1), test2d::RGBA(0, 0, 0, 255));
  Device()->RestoreOriginalRenderTarget();
}

}  // namespace
}  // namespace zqv::effects_test
