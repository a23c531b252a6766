// The atlas generator's layout side: stored sizes with the border, lookups,
// images trimmed and shared by checksum, and the descriptions it writes,
// read back by the atlas reader.
#include "draw2d/atlas_gen.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>
#include <vector>

#include "draw2d/atlas_map.h"
#include "draw2d_test_support.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"

using namespace zqv;
using namespace zqv::test2d;

namespace {

// Registered textures made from RGBA images the test draws.
struct GenImages {
  KernelScope scope;
  MemoryFiles files;
  cTexture* Add(const std::string& name, int32_t width, int32_t height, const std::vector<uint8_t>& rgba) {
    files.Add("gen/" + name + ".tga", MakeTGA(width, height, rgba));
    return scope.kernel->m_manTexture->Get("gen/", name, 0, MANAGER_STATIC, false);
  }
  // Transparent but for an opaque box [x0, x1) x [y0, y1) of one colour.
  cTexture* Box(const std::string& name, int32_t size, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                uint8_t red = 200) {
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4, 0);
    for (int32_t y = y0; y < y1; ++y) {
      for (int32_t x = x0; x < x1; ++x) {
        uint8_t* p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
        p[0] = red;
        p[3] = 255;
      }
    }
    return Add(name, size, size, rgba);
  }
};

const tinyxml2::XMLElement* ItemNamed(const tinyxml2::XMLDocument& document, const char* name) {
  const tinyxml2::XMLElement* items = document.RootElement()->FirstChildElement("items");
  for (const tinyxml2::XMLElement* item = items->FirstChildElement("item"); item != nullptr;
       item = item->NextSiblingElement("item")) {
    if (std::string(item->Attribute("name")) == name) return item;
  }
  return nullptr;
}

TEST(AtlasMapGen, RectanglesCarryTheirBorder) {
  cAtlasMapGen gen(2);
  gen.AddRect("glyph", 10.7f, 3.0f);
  ASSERT_TRUE(gen.Pack(false));
  ASSERT_EQ(gen.GetBins().size(), 1u);
  const sPackRect* rect = gen.GetBins()[0].rects[0];
  EXPECT_EQ(rect->w, 14);
  EXPECT_EQ(rect->h, 7);
  int32_t bin = -2;
  EXPECT_EQ(gen.GetPixelRect("glyph", &bin), (std::array<float, 4>{2, 2, 12, 5}));
  EXPECT_EQ(bin, 0);
  const std::array<float, 4> uv = gen.GetUVRect("glyph", &bin);
  EXPECT_FLOAT_EQ(uv[0], 2 / 14.0f);
  EXPECT_FLOAT_EQ(uv[3], 5 / 7.0f);
  EXPECT_EQ(gen.GetUVRect("nothing", &bin), (std::array<float, 4>{0, 0, 0, 0}));
  EXPECT_EQ(bin, -1);
  EXPECT_EQ(gen.GetBinSize(3), (std::array<float, 2>{0, 0}));

  gen.AddRect("huge", 8190, 1);
  EXPECT_FALSE(gen.Pack(false)) << "8194 with its border is over 8192";
  EXPECT_TRUE(gen.GetBins().empty());
  gen.Clear();
  EXPECT_EQ(gen.GetRectCount(), 0u);
  EXPECT_TRUE(gen.Pack(false));
}

TEST(AtlasMapGen, ImagesAreTrimmedAndSharedByChecksum) {
  GenImages images;
  cAtlasMapGen gen(2);
  cTexture* a = images.Box("A", 16, 0, 0, 16, 16, 10);
  cTexture* b = images.Box("B", 16, 0, 0, 16, 16, 10);
  cTexture* trimmed = images.Box("trimmed", 64, 10, 5, 50, 60, 99);
  cTexture* clear = images.Box("clear", 8, 0, 0, 0, 0);
  for (cTexture* texture : {a, b, trimmed, clear}) ASSERT_NE(texture, nullptr);
  EXPECT_TRUE(gen.AddTexture(a, true));
  EXPECT_TRUE(gen.AddTexture(b, true));
  EXPECT_TRUE(gen.AddTexture(trimmed, true));
  EXPECT_TRUE(gen.AddTexture(clear, true));
  EXPECT_EQ(gen.GetRectCount(), 3u) << "B shares A's rectangle";
  std::array<float, 4> box;
  ASSERT_TRUE(gen.GetTrimBox("trimmed", &box));
  EXPECT_EQ(box, (std::array<float, 4>{10, 5, 50, 60}));
  ASSERT_TRUE(gen.GetTrimBox("clear", &box));
  EXPECT_EQ(box, (std::array<float, 4>{8, 8, 0, 0})) << "nothing visible";
  EXPECT_FALSE(gen.GetTrimBox("B", &box));

  ASSERT_TRUE(gen.Pack(false));
  int32_t bin = -1;
  const std::array<float, 4> content = gen.GetPixelRect("trimmed", &bin);
  EXPECT_EQ(content[2] - 2, 40.0f) << "stored 44 x 59: 40 x 55 of content and the border";
  EXPECT_EQ(content[3] - 2, 55.0f);
  const std::array<float, 4> empty = gen.GetPixelRect("clear", &bin);
  EXPECT_EQ(empty[2], 2.0f) << "only the border: stored 4 x 4";
  EXPECT_EQ(empty[3], 2.0f);

  std::string text;
  gen.WriteXml(text, "sheet", 1024, 768, 0);
  tinyxml2::XMLDocument document;
  ASSERT_EQ(document.Parse(text.c_str()), tinyxml2::XML_SUCCESS) << text;
  EXPECT_EQ(document.RootElement()->IntAttribute("version"), 4);
  EXPECT_EQ(document.RootElement()->Attribute("linearFilterFix"), nullptr);
  const tinyxml2::XMLElement* itemA = ItemNamed(document, "A");
  const tinyxml2::XMLElement* itemB = ItemNamed(document, "B");
  ASSERT_NE(itemA, nullptr);
  ASSERT_NE(itemB, nullptr);
  for (const char* attribute : {"x", "y", "width", "height"}) {
    EXPECT_EQ(itemA->IntAttribute(attribute), itemB->IntAttribute(attribute)) << attribute;
  }
  EXPECT_EQ(itemA->Attribute("parent"), nullptr);
  ASSERT_NE(itemB->Attribute("parent"), nullptr);
  EXPECT_STREQ(itemB->Attribute("parent"), "A");
  EXPECT_EQ(itemA->Attribute("deltaX"), nullptr) << "untrimmed: no trim attributes";
  const tinyxml2::XMLElement* itemTrimmed = ItemNamed(document, "trimmed");
  ASSERT_NE(itemTrimmed, nullptr);
  EXPECT_EQ(itemTrimmed->IntAttribute("width"), 40);
  EXPECT_EQ(itemTrimmed->IntAttribute("height"), 55);
  EXPECT_STREQ(itemTrimmed->Attribute("deltaX"), "10.0000");
  EXPECT_STREQ(itemTrimmed->Attribute("deltaY"), "5.0000");
  EXPECT_EQ(itemTrimmed->IntAttribute("realWidth"), 64);
  EXPECT_EQ(itemTrimmed->IntAttribute("realHeight"), 64);

  gen.RemoveTexture(a);
  EXPECT_EQ(gen.GetRectCount(), 2u);
  EXPECT_EQ(gen.GetPixelRect("A", &bin), (std::array<float, 4>{0, 0, 0, 0})) << "gone from its bin too";
}

TEST(AtlasMapGen, WrittenDescriptionsReadBackInsetByOnePixel) {
  GenImages images;
  cAtlasMapGen gen(1);
  gen.AddRect("a", 30, 20);
  gen.AddRect("b", 12, 50);
  gen.AddRect("c", 7, 7);
  ASSERT_TRUE(gen.Pack(true));
  const std::array<float, 2> size = gen.GetBinSize(0);
  images.Add("sheet", static_cast<int32_t>(size[0]), static_cast<int32_t>(size[1]), {});
  std::string text;
  EXPECT_EQ(gen.WriteXml(text, "sheet", 1024, 768, 0), text);
  images.files.Add("gen/written.xml", text);
  cAtlasMap atlas(MANAGER_STATIC);
  atlas.Load("gen/", "written");
  ASSERT_EQ(atlas.GetItemCount(), 3);
  EXPECT_EQ(atlas.GetTexWidth(), size[0]);
  for (const char* name : {"a", "b", "c"}) {
    SCOPED_TRACE(name);
    int32_t bin = -1;
    const std::array<float, 4> pixels = gen.GetPixelRect(name, &bin);
    const sAtlasItem* item = atlas.FindItem(name);
    ASSERT_NE(item, nullptr);
    const float w = pixels[2] - 1;  // content size as placed (border 1)
    const float h = pixels[3] - 1;
    EXPECT_FLOAT_EQ(item->uLeft, (pixels[0] + 1) / size[0]);
    EXPECT_FLOAT_EQ(item->vTop, (pixels[1] + 1) / size[1]);
    EXPECT_FLOAT_EQ(item->uRight, (pixels[0] + w - 1) / size[0]);
    EXPECT_FLOAT_EQ(item->vBottom, (pixels[1] + h - 1) / size[1]);
  }

  std::string empty;
  gen.WriteXml(empty, "sheet", 1, 1, 1);
  tinyxml2::XMLDocument document;
  ASSERT_EQ(document.Parse(empty.c_str()), tinyxml2::XML_SUCCESS);
  EXPECT_EQ(document.RootElement()->FirstChildElement(), nullptr) << "no such bin: the empty document";
}

}  // namespace
