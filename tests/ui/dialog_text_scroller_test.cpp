// The scrolling label over a font of fixed glyph metrics: "AB" is 18 x 16
// view pixels, the scroller's rectangle 256 x 96 pixels. One frame moves
// the text by speed / 60.
#include "ui/controls/dialog_text_scroller.h"

#include <gtest/gtest.h>

#include "support/log_capture.h"
#include "ui/dialog_values.h"
#include "widget_fixture.h"

namespace zqv {
namespace {

class DialogTextScroller : public WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    ASSERT_NE(MakeFont("label"), nullptr);
    m_ticker = AddTo<cDialogTextScroller>(m_root, "ticker");
    m_ticker->SetDimension(0.25f, 0.25f, 0.5f, 0.375f);
    m_ticker->SetAlign(DIALOG_ALIGN_LEFT | DIALOG_ALIGN_TOP);
    m_ticker->SetFont("label");
    m_ticker->SetText(u"AB");
  }
  cDialogTextScroller* m_ticker = nullptr;
};

TEST_F(DialogTextScroller, TheTextComesBackFromTheOtherSide) {
  EXPECT_FLOAT_EQ(m_ticker->GetOffset(), -1.0f) << "a new scroller";
  EXPECT_FLOAT_EQ(m_ticker->GetSpeed(), 0.01f);
  struct sCase {
    const char* what;
    bool vertical;
    float speed, offset, expected;
  };
  const sCase cases[] = {
      {"moving right, inside", false, 0.6f, 0.1f, 0.11f},
      {"past the right edge: in from the left", false, 0.6f, 0.26f, -18 * kPx},
      {"past the left edge: in from the right", false, -0.6f, -0.03f, 0.25f},
      {"moving left, inside", false, -0.6f, 0.1f, 0.09f},
      {"past the bottom: in from the top", true, 0.6f, 0.13f, -16 * kPy},
      {"past the top: in from the bottom", true, -0.6f, -0.03f, 0.125f},
      {"moving up, inside", true, -0.6f, 0.05f, 0.04f},
  };
  for (const sCase& c : cases) {
    m_ticker->SetVertical(c.vertical);
    m_ticker->SetSpeed(c.speed);
    const float start = c.offset;
    EXPECT_TRUE(m_ticker->SetProperty("offset", &start, DIALOG_PROPERTY_NUMBER));
    Frame();
    EXPECT_NEAR(m_ticker->GetOffset(), c.expected, 1e-5f) << c.what;
  }

  // Re-entered from the left, the text's right edge starts at the left edge.
  m_ticker->SetVertical(false);
  m_ticker->SetSpeed(0.6f);
  m_ticker->SetOffset(-18 * kPx);
  Frame();
  std::vector<sQueuedQuad> quads = Quads();
  ASSERT_FALSE(quads.empty());
  EXPECT_NEAR(quads.back().rect.right, 0.25f + 0.01f, 1.5f * kPx);
}

TEST_F(DialogTextScroller, AHiddenScrollerKeepsItsOffset) {
  m_ticker->SetSpeed(0.6f);
  m_ticker->SetOffset(0.1f);
  m_ticker->SetVisible(false, true);
  Frame();
  EXPECT_EQ(m_ticker->Update(1.0f), 0);
  EXPECT_FLOAT_EQ(m_ticker->GetOffset(), 0.1f);
  m_ticker->SetVisible(true, true);
  Frame();
  EXPECT_NEAR(m_ticker->GetOffset(), 0.11f, 1e-6f) << "continues where it stopped";
}

TEST_F(DialogTextScroller, LineBreaksAndColours) {
  m_ticker->SetText(u"A\nB\\nC");
  EXPECT_EQ(m_ticker->GetText(), u"A B C") << "a horizontal scroller runs on one line";
  m_ticker->SetControlCommand(false);
  EXPECT_EQ(m_ticker->GetText(), u"A B\\nC") << "a written backslash-n is only a break with text commands";
  m_ticker->SetControlCommand(true);
  m_ticker->SetVertical(true);
  EXPECT_EQ(m_ticker->GetText(), u"A\nB\\nC");

  m_ticker->SetText(u"AB");
  m_ticker->SetOffset(0.0f);
  m_ticker->SetDisabled(true);
  m_ticker->SetColor(sDialogColor{200.0f, 100.0f, 50.0f, 255.0f});
  Frame();
  std::vector<sQueuedQuad> quads = Quads();
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0].colour, 0xFF3264C8u) << "not halved when disabled";
}

TEST_F(DialogTextScroller, AMissingFontIsReportedUnderTheTextsTag) {
  LogCapture log(LOG_ERROR);
  m_ticker->SetFont("nofont");
  EXPECT_EQ(m_ticker->Update(0.1f), -1);
  m_ticker->SetFont("");
  EXPECT_EQ(m_ticker->Update(0.1f), -1) << "an empty name is looked up as well";
  EXPECT_FLOAT_EQ(m_ticker->GetOffset(), -1.0f);
  std::string lines = log.Take();
  EXPECT_EQ(LogCapture::Count(lines, "[         cDialogText]font( nofont ) nem letezik"), 1u) << lines;
  EXPECT_EQ(LogCapture::Count(lines, "[         cDialogText]font(  ) nem letezik"), 1u) << lines;
}

}  // namespace
}  // namespace zqv
