// The energy bars' texts end in '#' ("FUEL: %d#"), which the text drawing
// shows as '%' in outline fonts: every mode's dialog set gives those labels
// a font that draws the '#' with the '%' glyph.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "draw2d/draw2d_test_support.h"
#include "draw2d/font.h"
#include "draw2d/sprite.h"
#include "draw2d/sprite_manager.h"
#include "support/source_file.h"

namespace zqv {
namespace {

constexpr const char* kDialogSets[] = {"menuDummy.xml",  "menu2Dummy.xml", "menu3Dummy.xml", "menu4Dummy.xml",
                                       "menu5Dummy.xml", "menu6Dummy.xml", "menu7Dummy.xml"};
constexpr const char* kPercentLabels[] = {"ingame_energy_level_text", "ingame_energy_level2_text"};

// The font a label of the set names (its own, else the nearest menu's
// default); empty when the set has no such label.
std::string labelFont(const tinyxml2::XMLElement* element, const std::string& label, const std::string& inherited) {
  for (; element != nullptr; element = element->NextSiblingElement()) {
    const char* ownDefault = element->Attribute("defaultFontName");
    const std::string font = ownDefault != nullptr ? ownDefault : inherited;
    const char* name = element->Attribute("name");
    if (name != nullptr && label == name) {
      const char* own = element->Attribute("font");
      return own != nullptr ? own : font;
    }
    const std::string inner = labelFont(element->FirstChildElement(), label, font);
    if (!inner.empty()) return inner;
  }
  return {};
}

class HudPercentGlyph : public testing::Test {
 protected:
  void SetUp() override {
    scope.kernel->m_manSprite = &sprites;
    for (const char* folder : {ZQV_SOURCE_CONTENT "/font", ZQV_GENERATED_CONTENT "/font"}) {
      for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files.Add("font/" + entry.path().filename().string(),
                  std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
      }
    }
  }
  void TearDown() override { scope.kernel->m_manSprite = nullptr; }

  // The texture coordinates of each glyph quad the font queues for the text.
  std::vector<std::pair<float, float>> glyphCorners(cFont& font, const std::u16string& text) {
    for (cSprite* sprite : sprites.GetSprites()) sprite->Reset();
    font.DrawText(0.1f, 0.1f, -2.0f, -2.0f, 2.0f, 2.0f, ALIGN_LEFT, 0xFFFFFFFFu, nullptr, text);
    std::vector<std::pair<float, float>> corners;
    for (const cSprite* sprite : sprites.GetSprites()) {
      const GFXSpriteVertexBuffer* v = sprite->GetVertices();
      for (int32_t i = 0; i + 3 < sprite->GetVertexCount(); i += 4) corners.emplace_back(v[i].u, v[i].v);
    }
    return corners;
  }

  test2d::KernelScope scope;
  test2d::MemoryFiles files;
  cManSprite sprites{scope.kernel};
};

TEST_F(HudPercentGlyph, EveryModesEnergyTextsShowTheirHashAsAPercentSign) {
  for (const char* set : kDialogSets) {
    tinyxml2::XMLDocument document;
    const std::string text = testsupport::ReadSourceFile(std::string("content/script/minigame/") + set);
    ASSERT_EQ(document.Parse(text.c_str()), tinyxml2::XML_SUCCESS) << set;
    for (const char* label : kPercentLabels) {
      const std::string fontName = labelFont(document.FirstChildElement(), label, "");
      if (fontName.empty()) continue;
      cFont font(MANAGER_STATIC);
      ASSERT_TRUE(font.Load("font/", fontName)) << set << " " << label << " " << fontName;
      font.size = 20;
      font.UpdateSize();
      const auto corners = glyphCorners(font, u"%#");
      ASSERT_EQ(corners.size(), 2u) << set << " " << label << " " << fontName;
      EXPECT_EQ(corners[1], corners[0]) << set << " " << label << ": '#' is drawn with another glyph than '%'";
    }
  }
}

}  // namespace
}  // namespace zqv
