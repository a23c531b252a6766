// The atlas generator's build and save on a real context: output sizes
// (power of two, square, fixed), and a saved atlas whose texture, read back
// from the save folder, holds every image where its item says. The outline
// font's glyph atlas reaching the GPU is checked here too.
#include <tinyxml2.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "draw2d/atlas_gen.h"
#include "draw2d/font.h"
#include "draw2d_gl_support.h"
#include "fs/file_man.h"

using namespace zqv;
using namespace zqv::test2d;

namespace {

// A bilinear stand-in for the fixed-size build's resampling shader.
const char* const kBicubic =
    "<shader><uniforms><sampler2D id=\"0\"/><vec2 name=\"textureSize\"/><vec2 name=\"textureResize\"/></uniforms>"
    "<varyings><vec2 name=\"uv\"/><vec4 name=\"color\"/></varyings>"
    "<vertex>gl_Position = mul(ModelViewProjectionMatrix, vec4(get_position, 1.0)); uv = get_texture; "
    "color = get_color;</vertex>"
    "<pixel>gl_FragColor = texture2D(Texture0, uv) * color * min(1.0, textureSize.x * textureResize.x + 1.0);"
    "</pixel></shader>";

struct AtlasBuildGL : Draw2DGL {
  std::filesystem::path saveFolder;
  std::string previousSave;
  void SetUp() override {
    Draw2DGL::SetUp();
    files.Add("shader/bicubic.cxsh", kBicubic);
    char pattern[] = "/tmp/draw2d_atlas_XXXXXX";
    saveFolder = mkdtemp(pattern);
    previousSave = GetSaveFolder();
    GetSaveFolder() = saveFolder.string() + "/";
  }
  void TearDown() override {
    GetSaveFolder() = previousSave;
    std::filesystem::remove_all(saveFolder);
    Draw2DGL::TearDown();
  }
};

TEST_F(AtlasBuildGL, OutputSizes) {
  REQUIRE_CONTEXT();
  struct {
    int32_t w, h;
    bool powerOfTwo, square;
    int32_t outW, outH;
  } const cases[] = {
      {300, 70, true, true, 512, 512},  {256, 100, true, false, 256, 128}, {300, 70, false, true, 300, 300},
      {300, 70, false, false, 300, 70}, {1, 1, true, false, 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " pow2 " << c.powerOfTwo << " square " << c.square);
    cAtlasMapGen gen(0);
    gen.AddRect("plain", static_cast<float>(c.w), static_cast<float>(c.h));
    ASSERT_TRUE(gen.PackAndBuild(false, c.powerOfTwo, c.square, false, 0, 0));
    EXPECT_EQ(gen.GetBinSize(0), (std::array<float, 2>{static_cast<float>(c.outW), static_cast<float>(c.outH)}));
    ASSERT_NE(gen.GetOutputTexture(0), nullptr);
    EXPECT_EQ(gen.GetOutputTexture(0)->GetWidth(), c.outW);
    EXPECT_EQ(gen.GetOutputTexture(0)->GetHeight(), c.outH);
    EXPECT_EQ(gen.GetOutputTexture(1), nullptr);
    EXPECT_EQ(gen.GetOutputTexture(-1), nullptr);
  }

  // Fixed size: the texture is the fixed size, the description the bin's.
  cAtlasMapGen fixed(0);
  fixed.AddRect("plain", 300, 70);
  ASSERT_TRUE(fixed.PackAndBuild(false, true, true, true, 256, 256));
  EXPECT_EQ(fixed.GetOutputTexture(0)->GetWidth(), 256);
  EXPECT_EQ(fixed.GetOutputTexture(0)->GetHeight(), 256);
  std::string text;
  fixed.WriteXml(text, "fixed", 256, 256, 0);
  tinyxml2::XMLDocument document;
  ASSERT_EQ(document.Parse(text.c_str()), tinyxml2::XML_SUCCESS);
  const tinyxml2::XMLElement* texture = document.RootElement()->FirstChildElement("texture");
  EXPECT_EQ(texture->IntAttribute("texWidth"), 300);
  EXPECT_EQ(texture->IntAttribute("texHeight"), 70);
  EXPECT_STREQ(texture->Attribute("width"), "256.0000");
  EXPECT_EQ(Sprites()->GetLayer(), 0);
}

// The saved TGA's pixels, top row first, as RGBA.
std::vector<uint8_t> ReadTGA(const std::filesystem::path& path, int32_t* width, int32_t* height) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (file.size() < 18) return {};
  *width = file[12] | (file[13] << 8);
  *height = file[14] | (file[15] << 8);
  const int32_t bytes = file[16] / 8;
  const bool topFirst = (file[17] & 0x20) != 0;
  std::vector<uint8_t> rgba(static_cast<size_t>(*width) * *height * 4);
  for (int32_t y = 0; y < *height; ++y) {
    const int32_t row = topFirst ? y : *height - 1 - y;
    for (int32_t x = 0; x < *width; ++x) {
      const uint8_t* from = &file[18 + (static_cast<size_t>(row) * *width + x) * bytes];
      uint8_t* to = &rgba[(static_cast<size_t>(y) * *width + x) * 4];
      to[0] = from[2];
      to[1] = from[1];
      to[2] = from[0];
      to[3] = bytes == 4 ? from[3] : 255;
    }
  }
  return rgba;
}

TEST_F(AtlasBuildGL, SavedAtlasHoldsEachImageWhereItsItemSays) {
  REQUIRE_CONTEXT();
  struct sImage {
    const char* name;
    int32_t w, h;
    uint8_t r, g, b;
  } const images[] = {{"red", 16, 16, 255, 0, 0},
                      {"green", 24, 8, 0, 255, 0},
                      {"blue", 8, 32, 0, 0, 255},
                      {"white", 12, 12, 255, 255, 255}};
  cAtlasMapGen gen(1);
  for (const sImage& image : images) {
    cTexture* texture = SolidTexture(image.name, image.r, image.g, image.b, 255, 1);
    ASSERT_NE(texture, nullptr);
    gen.AddRect(image.name, static_cast<float>(image.w), static_cast<float>(image.h));
  }
  ASSERT_TRUE(gen.PackAndBuild(true, false, false, false, 0, 0));
  gen.Save("atlas", 1024, 768);

  int32_t width = 0, height = 0;
  const std::vector<uint8_t> pixels = ReadTGA(saveFolder / "atlas.tga", &width, &height);
  ASSERT_FALSE(pixels.empty()) << "atlas.tga in the save folder";
  EXPECT_EQ(width, static_cast<int32_t>(gen.GetBinSize(0)[0]));
  tinyxml2::XMLDocument document;
  ASSERT_EQ(document.LoadFile((saveFolder / "atlas.xml").c_str()), tinyxml2::XML_SUCCESS);
  int32_t found = 0;
  for (const tinyxml2::XMLElement* item = document.RootElement()->FirstChildElement("items")->FirstChildElement();
       item != nullptr; item = item->NextSiblingElement()) {
    const sImage* image = nullptr;
    for (const sImage& candidate : images) {
      if (std::string(candidate.name) == item->Attribute("name")) image = &candidate;
    }
    ASSERT_NE(image, nullptr);
    ++found;
    const int32_t x0 = item->IntAttribute("x");
    const int32_t y0 = item->IntAttribute("y");
    const int32_t w = item->IntAttribute("width");
    const int32_t h = item->IntAttribute("height");
    EXPECT_EQ(w * h, image->w * image->h) << image->name;
    for (int32_t y = y0; y < y0 + h; ++y) {
      for (int32_t x = x0; x < x0 + w; ++x) {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        ASSERT_EQ(std::vector<uint8_t>(p, p + 4), RGBA(image->r, image->g, image->b))
            << image->name << " " << x << "," << y;
      }
    }
    // The border around it stays clear.
    if (x0 > 0) {
      const uint8_t* p = &pixels[(static_cast<size_t>(y0) * width + x0 - 1) * 4];
      EXPECT_EQ(p[3], 0) << image->name;
    }
  }
  EXPECT_EQ(found, 4);
  EXPECT_FALSE(std::filesystem::exists(saveFolder / "atlas_01.xml")) << "one bin, one output";
}

TEST_F(Draw2DGL, GlyphAtlasReachesTheGPUPixelForPixel) {
  REQUIRE_CONTEXT();
  if (!AddDejaVu("DejaVuSans.ttf", "ui")) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  cFont font(MANAGER_STATIC);
  ASSERT_TRUE(font.Load("fonts/", "ui"));
  font.size = 28;
  font.UpdateSize();
  for (char16_t c : std::u16string(u"Pinball 123")) font.RenderGlyph(c);
  font.BuildGlyphAtlas();
  font.UploadGlyphAtlas();
  cTexture* page = font.GetPage(28);
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(font.GetSizeCache().upload);
  const sFontSize& entry = font.GetSizeCache();
  ASSERT_EQ(page->GetWidth(), entry.atlasWidth);
  ASSERT_EQ(page->GetHeight(), entry.atlasHeight);
  Device()->SetTexture(0, page);  // uploads it
  std::vector<uint8_t> gpu(static_cast<size_t>(entry.atlasWidth) * entry.atlasHeight * 4);
  glBindTexture(GL_TEXTURE_2D, page->GetGLName());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, gpu.data());
  size_t differing = 0;
  for (size_t i = 0; i < gpu.size() / 4; ++i) {
    const uint8_t* tga = &entry.atlasImage[18 + i * 4];
    // The TGA holds blue, green, red, alpha.
    if (gpu[i * 4] != tga[2] || gpu[i * 4 + 1] != tga[1] || gpu[i * 4 + 2] != tga[0] || gpu[i * 4 + 3] != tga[3]) {
      ++differing;
    }
  }
  EXPECT_EQ(differing, 0u);
  Device()->SetTexture(0, nullptr);

  // A rebuilt atlas replaces the page under a new name.
  font.RenderGlyph('Q');
  font.BuildGlyphAtlas();
  font.UploadGlyphAtlas();
  EXPECT_NE(font.GetPage(28), page);
  EXPECT_TRUE(page->IsMarkedForClearUp());
}

}  // namespace
