// The text label over a bitmap font of fixed glyph metrics (8 x 16 view
// pixels at scale 1, advancing 10): the linked value, the font's pixel size
// and draw scale, colours, measuring, properties and a missing font.
#include "ui/controls/dialog_text.h"

#include <gtest/gtest.h>

#include "support/log_capture.h"
#include "ui/controls/dialog_button.h"
#include "ui/controls/dialog_radio_panel.h"
#include "ui/controls/dialog_slider.h"
#include "ui/dialog_values.h"
#include "widget_fixture.h"

namespace zqv {
namespace {

class DialogText : public WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    m_font = MakeFont("label");
    ASSERT_NE(m_font, nullptr);
  }

  cDialogText* AddLabel(const char* name, const std::u16string& shown, cDialogBase* parent = nullptr) {
    auto* label = AddTo<cDialogText>(parent != nullptr ? parent : m_root, name);
    label->SetDimension(0.125f, 0.25f, 0.875f, 0.5f);
    label->SetFont("label");
    label->SetText(shown);
    return label;
  }

  cFont* m_font = nullptr;
};

TEST_F(DialogText, LinkedValuesAreWrittenOverTheFirstDollar) {
  auto* volume = AddTo<cDialogSlider>(m_root, "volume");
  volume->SetMin(0.0f);
  volume->SetMax(1.0f);
  volume->SetValue(0.5f, true, false);
  auto* low = AddTo<cDialogSlider>(m_root, "low");
  low->SetMin(2.0f);
  low->SetMax(4.0f);
  low->SetValue(2.0f, true, false);
  auto* panel = AddTo<cDialogRadioPanel>(m_root, "panel");
  panel->SetIndex(3, false, false);

  struct sCase {
    const char* what;
    std::u16string text;
    const char* tag;
    float min, max;
    bool isInteger, isInverse;
    std::u16string expected;
  };
  const sCase cases[] = {
      {"a slider at mid range", u"Vol $%", "volume", 0.0f, 1.0f, false, false, u"Vol 0.50%"},
      {"written as an integer", u"Vol $%", "volume", 0.0f, 1.0f, true, false, u"Vol 0%"},
      {"inverted at the slider's minimum", u"Vol $%", "low", 0.0f, 100.0f, true, true, u"Vol 100%"},
      {"a radio panel has no range", u"Vol $%", "panel", 3.0f, 7.0f, false, false, u"Vol 3.00%"},
      {"only the first dollar", u"$ and $", "volume", 0.0f, 1.0f, false, false, u"0.50 and $"},
      {"a hidden text keeps it", u"^!Vol $", "volume", 0.0f, 1.0f, false, false, u"^!Vol $"},
      {"no dollar", u"Vol", "volume", 0.0f, 1.0f, false, false, u"Vol"},
      {"no tag", u"Vol $", nullptr, 0.0f, 1.0f, false, false, u"Vol $"},
  };
  for (const sCase& c : cases) {
    cDialogText* label = AddLabel(nullptr, c.text);
    label->SetTag(c.tag);
    label->min = c.min;
    label->max = c.max;
    label->isInteger = c.isInteger;
    label->isInverse = c.isInverse;
    EXPECT_EQ(label->GetText(), c.expected) << c.what;
  }

  cDialogText* off = AddLabel(nullptr, u"Vol $");
  off->SetTag("volume");
  off->SetControlCommand(false);
  EXPECT_EQ(off->GetText(), u"Vol $") << "text commands off";
}

TEST_F(DialogText, AnUnknownTagKeepsTheDollarAndIsSearchedUntilFound) {
  LogCapture log(LOG_WARNING);
  cDialogText* label = AddLabel("label", u"Level $");
  label->SetTag("later");
  EXPECT_EQ(label->GetText(), u"Level $");
  EXPECT_EQ(label->GetText(), u"Level $");
  auto* slider = AddTo<cDialogSlider>(m_root, "later");
  slider->SetMin(0.0f);
  slider->SetMax(1.0f);
  slider->SetValue(1.0f, true, false);
  EXPECT_EQ(label->GetText(), u"Level 1.00");
  EXPECT_EQ(label->linkedControl, slider);

  // A kept control that is destroyed is looked up again, not read.
  m_root->RemoveChild(slider);
  delete slider;
  EXPECT_EQ(label->GetText(), u"Level $");
  std::string lines = log.Take();
  EXPECT_EQ(LogCapture::Count(lines, "cDialogBase]Search failed [later]"), 3u) << lines;
}

TEST_F(DialogText, PixelSizeFollowsTheScreenWithinOneToOneHundred) {
  struct sCase {
    float scale;
    int32_t viewWidth, viewHeight;
    int32_t fontSize, pixelSize;
  };
  const sCase cases[] = {
      {1.0f, 1024, 768, 33, 33}, {1.0f, 2048, 1536, 33, 66}, {2.0f, 2048, 1536, 66, 100}, {4.0f, 1024, 768, 132, 100},
      {0.05f, 1024, 768, 2, 2},  {0.03f, 1024, 768, 1, 1},   {1.0f, 64, 48, 33, 2},       {1.0f, 32, 24, 33, 1},
  };
  cDialogText* label = AddLabel("label", u"A");
  for (const sCase& c : cases) {
    SetViewSize(c.viewWidth, c.viewHeight);
    label->SetScale(c.scale);
    Frame();
    EXPECT_EQ(label->GetFontSize(), c.fontSize) << c.scale << " at " << c.viewWidth;
    EXPECT_EQ(m_font->size, c.pixelSize) << c.scale << " at " << c.viewWidth;
    EXPECT_FLOAT_EQ(m_font->scale, c.scale * c.viewWidth / 1024.0f) << "the draw scale keeps the ratio";
  }

  GetDialogFrameworkSettings().ratioKeep = false;
  SetViewSize(2048, 1536);
  label->SetScale(1.5f);
  label->SetScaleFactor(2.0f);
  Frame();
  EXPECT_FLOAT_EQ(m_font->scale, 3.0f) << "without ratio keeping only the tree's scales";
  EXPECT_EQ(label->GetFontSize(), 99);
  EXPECT_EQ(m_font->size, 100);
}

TEST_F(DialogText, LabelsSharingAFontEachDrawAtTheirOwnSize) {
  auto* window = AddTo<cDialog>(m_root, "window");
  window->SetScale(0.5f);
  cDialogText* small = AddLabel("small", u"A", window);
  cDialogText* big = AddLabel("big", u"B");
  big->SetDimension(0.1f, 0.6f, 0.9f, 0.8f);
  big->SetScale(3.0f);
  Frame();
  std::vector<sQueuedQuad> quads = Quads();
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_NEAR(quads[0].rect.Width(), 4 * kPx, 1e-6f) << "half the glyph for the half-scaled window";
  EXPECT_NEAR(quads[0].rect.Height(), 8 * kPy, 1e-6f);
  EXPECT_NEAR(quads[1].rect.Width(), 24 * kPx, 1e-6f);
  EXPECT_NEAR(quads[1].rect.Height(), 48 * kPy, 1e-6f);
  EXPECT_EQ(small->GetFontSize(), 17);
  EXPECT_EQ(big->GetFontSize(), 99);
  EXPECT_EQ(m_font->size, 99) << "the last label drawn set it";
}

TEST_F(DialogText, ADisabledCaptionHasHalfItsColourAndFullAlpha) {
  auto* button = AddTo<cDialogButton>(m_root, "btn");
  button->SetDimension(0.1f, 0.1f, 0.5f, 0.5f);
  button->GetLabel()->SetFont("label");
  button->SetLabel("OK");
  button->GetLabel()->SetColor(sDialogColor{200.0f, 100.0f, 50.0f, 255.0f});
  button->SetColor(sDialogColor{255.0f, 255.0f, 255.0f, 128.0f});
  Frame();
  std::vector<sQueuedQuad> quads = Quads();
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0].colour, 0x803264C8u) << "the own colour, the alpha of the tree";

  button->SetDisabled(true);
  Frame();
  quads = Quads();
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0].colour, 0x80193264u);
}

TEST_F(DialogText, MeasuringFeedsTheBaseDimensionAndDrawsNothing) {
  cDialogText* label = AddLabel("label", u"AB");
  label->SetAlign(DIALOG_ALIGN_LEFT | DIALOG_ALIGN_TOP);
  Frame();
  ClearQueued();
  sDialogPoint at = label->GetPosition();
  sDialogRect measured = label->GetBaseDimension();
  EXPECT_TRUE(Quads().empty());
  ExpectRect(measured, sDialogRect{at.x, at.y, at.x + 18 * kPx, at.y + 16 * kPy}, "two glyphs");
  ExpectRect(label->GetTextBounds(), measured, "kept as the text's bounds");
  EXPECT_EQ(label->GetShownText(), u"AB");

  label->SetFont("");
  ExpectRect(label->GetBaseDimension(), sDialogRect{at.x, at.y, at.x, at.y}, "no font: empty at its position");
  label->SetFont("label");
  label->SetText(u"");
  ExpectRect(label->GetBaseDimension(), sDialogRect{at.x, at.y, at.x, at.y}, "no text");
  label->SetText(u"AB");
  label->SetVisible(false, false);
  ExpectRect(label->GetBaseDimension(), sDialogRect{at.x, at.y, at.x, at.y}, "hidden");
}

TEST_F(DialogText, WrappingUsesTheParentsRectangleAndFlagsReachTheFont) {
  auto* window = AddTo<cDialog>(m_root, "window");
  window->SetDimension(0.0f, 0.0f, 45 * kPx, 0.5f);
  cDialogText* label = AddLabel("label", u"AAA BBB", window);
  label->SetDimension(0.0f, 0.0f, 1.0f, 1.0f);
  label->SetAlign(DIALOG_ALIGN_LEFT | DIALOG_ALIGN_TOP);
  label->isWrap = true;
  Frame();
  EXPECT_EQ(Quads().size(), 6u);
  EXPECT_NEAR(label->GetTextBounds().Height(), 36 * kPy, 1e-6f) << "two lines";

  // A ratio word inherited from a parent is not the font's measuring flag.
  label->isWrap = false;
  label->SetAlign(DIALOG_ALIGN_LEFT | DIALOG_ALIGN_TOP | DIALOG_ALIGN_FWIDTH);
  Frame();
  EXPECT_FALSE(Quads().empty());
}

TEST_F(DialogText, AMissingFontIsReportedUnderTheLoadersTag) {
  LogCapture log(LOG_ERROR);
  cDialogText* label = AddLabel("label", u"A");
  label->SetFont("nofont");
  Frame();
  EXPECT_TRUE(Quads().empty());
  std::string lines = log.Take();
  EXPECT_EQ(LogCapture::Count(lines, "[  ERROR][       cDialogLoader]font( nofont ) nem letezik"), 1u) << lines;
}

TEST_F(DialogText, PropertiesByNameAndKind) {
  cDialogText* label = AddLabel("label", u"A");
  label->SetTextID("menu.title");
  float number = 2.5f;
  const float colour[4] = {1.0f, 2.0f, 3.0f, 4.0f};

  EXPECT_TRUE(label->SetProperty("text", &number, DIALOG_PROPERTY_NUMBER));
  EXPECT_EQ(label->GetLiteralText(), u"2.500000");
  EXPECT_EQ(label->GetTextID(), "");
  EXPECT_TRUE(label->SetProperty("langID", "menu.back", DIALOG_PROPERTY_TEXT));
  EXPECT_EQ(label->GetTextID(), "menu.back");
  EXPECT_TRUE(label->SetProperty("text", "Hello", DIALOG_PROPERTY_TEXT));
  EXPECT_EQ(label->GetLiteralText(), u"Hello");
  EXPECT_EQ(label->GetTextID(), "") << "a literal text clears the id";
  EXPECT_TRUE(label->SetProperty("font", "other", DIALOG_PROPERTY_TEXT));
  EXPECT_EQ(label->font, "other");
  EXPECT_TRUE(label->SetProperty("scale", &number, DIALOG_PROPERTY_NUMBER));
  EXPECT_FLOAT_EQ(label->GetScale(), 2.5f);
  EXPECT_TRUE(label->SetProperty("alpha", &number, DIALOG_PROPERTY_NUMBER));
  EXPECT_FLOAT_EQ(label->GetAlpha(), 2.5f);
  EXPECT_TRUE(label->SetProperty("color", colour, DIALOG_PROPERTY_VECTOR));
  EXPECT_FLOAT_EQ(label->GetColor().b, 3.0f);

  EXPECT_FALSE(label->SetProperty("font", &number, DIALOG_PROPERTY_NUMBER)) << "known name, other kind";
  EXPECT_FALSE(label->SetProperty("color", "#ffffff", DIALOG_PROPERTY_TEXT));
  EXPECT_FALSE(label->SetProperty("size", &number, DIALOG_PROPERTY_NUMBER));
}

}  // namespace
}  // namespace zqv
