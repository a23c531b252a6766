// Display text items: what they read from the animation file, and what
// they hand the font when drawn (through a recording drawer): the colour,
// the separator option, the condition, the blink, the fit between the
// margins and the wipe of an unchanged text.
#include <tinyxml2.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "dmd_test_support.h"
#include "draw2d/draw2d_test_support.h"
#include "draw2d/font.h"
#include "draw2d/font_manager.h"
#include "gfx/texture_manager.h"

using namespace zqv;
using namespace zqv::dmdtest;

namespace {

std::vector<uint8_t> ReadGenerated(const std::string& file) {
  std::ifstream in(std::string(ZQV_GENERATED_CONTENT) + "/" + file, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

sDMDTextItem Read(const std::string& attributes, const std::string& font = "f", uint32_t colour = 0xFF00FF00u,
                  float scale = 1.0f) {
  tinyxml2::XMLDocument document;
  document.Parse(("<strings " + attributes + "/>").c_str());
  return sDMDTextItem(document.RootElement(), font, colour, scale);
}

TEST(DMDTextItemReading, AttributesAndDefaults) {
  const sDMDTextItem plain = Read("");
  EXPECT_EQ(plain.font, "f");
  EXPECT_EQ(plain.text, "");
  EXPECT_EQ(plain.align, 0x30u) << "centred both ways";
  EXPECT_EQ(plain.color, 0xFF00FF00u);
  EXPECT_EQ(plain.scale, 1.0f);
  EXPECT_EQ(plain.x, 0.0f) << "no dimension: the top-left corner";
  EXPECT_EQ(plain.clipping, 0);

  const sDMDTextItem full = Read(
      "text=\"${DMD_SCORE}\" font=\"dmd_big\" align=\"LEFT|TOP\" color=\"#80112233\" if=\"${eBall}\" scale=\"2*0.5\""
      " clipping=\"1\" dimension=\"0.51,0.51\"");
  EXPECT_EQ(full.text, "${DMD_SCORE}");
  EXPECT_EQ(full.font, "dmd_big");
  EXPECT_EQ(full.align, 0x5u);
  EXPECT_EQ(full.color, 0x80112233u);
  EXPECT_EQ(full.condition, "${eBall}");
  EXPECT_EQ(full.scale, 1.0f);
  EXPECT_EQ(full.clipping, 1);
  EXPECT_EQ(full.x, 0.5078125f) << "down to the dot grid";
  EXPECT_EQ(full.y, 0.5f);
  EXPECT_EQ(Read("dimension=\"0.5,0.5\"").x, 0.5f);
  EXPECT_EQ(Read("dimension=\"0.5,0.5\"").y, 0.5f);
  EXPECT_EQ(Read("color=\"112233\"").color, 0xFF00FF00u) << "without '#' the default stays";

  struct Blink {
    const char* value;
    int32_t blinking;
  };
  for (const Blink& b : {Blink{"0.9", 0}, Blink{"1.5", 1}, Blink{"3", 3}}) {
    EXPECT_EQ(Read(std::string("blinking=\"") + b.value + "\"").blinking, b.blinking) << b.value;
  }
}

// A display whose text items draw through a recorder; the font "f" is the
// display's small font, registered through the font manager.
class TextItemDraw : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    kernel->m_manTexture = new cManTexture();
    kernel->m_manFont = new cManFont();
    for (const char* file : {"font/dmd_small.fnt", "font/dmd_small_0.png"}) files.Add(file, ReadGenerated(file));
    font = kernel->m_manFont->CreateFont("font/", "dmd_small");
    MakeDisplay(DMD_MODE_DMD);
    display->SetTextDrawer([this](cFont& face, const cDMD::sTextDraw& draw) {
      Drawn entry{draw.x,     draw.y,      {draw.clip[0], draw.clip[1], draw.clip[2], draw.clip[3]},
                  draw.flags, draw.colour, std::u16string(*draw.text),
                  face.scale};
      calls.push_back(entry);
      return measured;
    });
  }
  void TearDown() override {
    display.reset();
    delete kernel->m_manFont;
    kernel->m_manFont = nullptr;
    delete kernel->m_manTexture;
    kernel->m_manTexture = nullptr;
    DisplayTest::TearDown();
  }
  struct Drawn {
    float x, y;
    float clip[4];
    uint32_t flags;
    uint32_t colour;
    std::u16string text;
    float scale;  // the font's draw scale at the call
  };
  // The calls that drew (not the measuring ones).
  std::vector<Drawn> Draws() const {
    std::vector<Drawn> out;
    for (const Drawn& d : calls) {
      if ((d.flags & 0x80) == 0) out.push_back(d);
    }
    return out;
  }
  sDMDTextItem Item(const std::string& text) {
    sDMDTextItem item;
    item.font = "dmd_small";
    item.text = text;
    item.x = 0.5f;
    item.y = 0.25f;
    return item;
  }

  zqv::test2d::MemoryFiles files;
  cFont* font = nullptr;
  std::vector<Drawn> calls;
  sScreenRect measured{0.25f, 0.2f, 0.75f, 0.4f};
};

TEST_F(TextItemDraw, ColourSeparatorAndTextReachTheFont) {
  ASSERT_NE(font, nullptr) << "the generated font";
  kernel->m_variableTable->Get("DMD_SCORE")->SetString("1.234.567");
  sDMDTextItem item = Item("${DMD_SCORE}");
  item.color = 0xFF112233u;
  item.Draw(0.1f, display.get());
  ASSERT_EQ(calls.size(), 2u) << "measured, then drawn";
  EXPECT_EQ(calls[0].flags, 0x30u | 0x80u);
  const Drawn drawn = Draws().at(0);
  EXPECT_EQ(drawn.colour, 0xFF332211u) << "red and blue swapped for the engine";
  EXPECT_EQ(drawn.text, u"1.234.567");
  EXPECT_EQ(drawn.flags, 0x30u);
  EXPECT_EQ(drawn.x, 0.5f);
  EXPECT_EQ(drawn.clip[0], -2.0f) << "no clipping";
  EXPECT_EQ(drawn.clip[3], 2.0f);

  for (const auto& [option, shown] : {std::pair{1, u"1,234,567"}, std::pair{0, u"1.234.567"}}) {
    kernel->m_variableTable->Get("options_dmdpoint")->SetInt(option);
    calls.clear();
    item.Draw(0.1f, display.get());
    EXPECT_EQ(Draws().at(0).text, shown) << "options_dmdpoint " << option;
  }
}

TEST_F(TextItemDraw, ConditionHidesAndResetsTheBlink) {
  sDMDTextItem item = Item("BALL");
  item.blinking = 1;
  item.condition = "${eBall}";
  kernel->m_variableTable->Get("eBall")->SetInt(2);
  item.Draw(0.05f, display.get());
  ASSERT_EQ(Draws().size(), 1u) << "a variable holding 2 shows it";
  EXPECT_EQ(Draws()[0].colour >> 24, 0u) << "the blink starts dark: |sin 0|";
  EXPECT_FLOAT_EQ(item.blinkPhase, 1.0f);
  calls.clear();
  item.Draw(0.05f, display.get());
  EXPECT_EQ(Draws().at(0).colour >> 24, static_cast<uint32_t>(std::fabs(std::sin(1.0f)) * 255.0f));
  EXPECT_FLOAT_EQ(item.blinkPhase, std::fmod(2.0f, 3.14f));

  kernel->m_variableTable->Get("eBall")->SetInt(0);
  calls.clear();
  item.Draw(0.05f, display.get());
  EXPECT_TRUE(calls.empty()) << "hidden";
  EXPECT_EQ(item.blinkPhase, 0.0f);

  // Without the font nothing is drawn, but the blink goes on.
  item.condition.clear();
  item.font = "nofont";
  item.Draw(0.05f, display.get());
  EXPECT_TRUE(calls.empty());
  EXPECT_FLOAT_EQ(item.blinkPhase, 1.0f);
}

TEST_F(TextItemDraw, WideTextShrinksToTheMargins) {
  sDMDTextItem item = Item("WIDE");
  item.scale = 2.0f;
  measured = {-0.1f, 0.2f, 1.1f, 0.4f};
  item.Draw(0.1f, display.get());
  EXPECT_FLOAT_EQ(calls.at(0).scale, 2.0f) << "measured at the display's scale times the item's";
  EXPECT_FLOAT_EQ(Draws().at(0).scale, 2.0f * 5.0f / 6.0f) << "over 0.2 of 1.2: 5/6 of the scale";

  measured = {0.2f, 0.2f, 0.8f, 0.4f};
  calls.clear();
  item.Draw(0.1f, display.get());
  EXPECT_FLOAT_EQ(Draws().at(0).scale, 2.0f) << "fits: unchanged";
}

TEST_F(TextItemDraw, UnchangedTextWipesThroughAMovingWindow) {
  sDMDTextItem item = Item("STEADY");
  item.clipping = 1;
  measured = {0.25f, 0.2f, 0.75f, 0.4f};  // 0.5 wide, 0.2 high
  // The first draw is a change; then 3 s of standing still.
  for (int i = 0; i < 25; ++i) item.Draw(0.125f, display.get());
  EXPECT_EQ(item.scrollWait, 3.0f);
  EXPECT_EQ(item.clipWindow[1], 0.0f);
  calls.clear();
  item.Draw(0.125f, display.get());  // still waiting: 3 is not above 3
  EXPECT_EQ(item.clipWindow[1], 0.0f);
  item.Draw(0.5f, display.get());  // moves 0.7 text heights
  EXPECT_FLOAT_EQ(item.clipWindow[1], 0.7f);
  EXPECT_FLOAT_EQ(item.clipWindow[3], 1.7f);
  const Drawn clipped = Draws().back();
  EXPECT_FLOAT_EQ(clipped.clip[0], 0.25f);
  EXPECT_FLOAT_EQ(clipped.clip[1], 0.2f + 0.7f * 0.2f);
  EXPECT_FLOAT_EQ(clipped.clip[2], 0.75f);
  EXPECT_FLOAT_EQ(clipped.clip[3], 0.2f + 1.7f * 0.2f);

  item.Draw(0.25f, display.get());  // top 1.05: past the text
  EXPECT_EQ(item.clipWindow[1], -2.0f);
  EXPECT_EQ(item.clipWindow[3], 0.0f);

  // A change shows the whole text again and restarts the wait.
  item.text = "CHANGED";
  calls.clear();
  item.Draw(0.1f, display.get());
  EXPECT_EQ(item.scrollWait, 0.0f);
  EXPECT_EQ(item.clipWindow[1], 0.0f);
  EXPECT_EQ(Draws().at(0).clip[0], -2.0f);

  // A running score never starts the wipe.
  sDMDTextItem score = Item("${n}");
  score.clipping = 1;
  for (int i = 0; i < 100; ++i) {
    kernel->m_variableTable->Get("n")->SetInt(i);
    score.Draw(0.1f, display.get());
  }
  EXPECT_EQ(score.scrollWait, 0.0f);
}

}  // namespace
