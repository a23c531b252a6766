// The progress bar's foreground cut to its value in four directions and its
// percentage label; the selecter's arrows, its one step per press and its
// options.
#include <gtest/gtest.h>

#include "ui/controls/dialog_image.h"
#include "ui/controls/dialog_progress_bar.h"
#include "ui/controls/dialog_selecter.h"
#include "ui/controls/dialog_text.h"
#include "widget_fixture.h"

namespace zqv {
namespace {

class DialogProgressBar : public WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    MakeTexture("track", 400, 40);
    m_fill = MakeTexture("fill", 400, 40);
    m_bar = AddTo<cDialogProgressBar>(m_root, "bar");
    m_bar->SetDimension(0.25f, 0.25f, 1.0f, 1.0f);
    m_bar->GetBackground()->SetTexture("track");
    m_bar->GetForeground()->SetTexture("fill");
  }
  // The foreground's quad of the frame, as clipped.
  sDialogRect Foreground() {
    for (const sQueuedQuad& quad : Quads()) {
      if (quad.sprite->GetTexture(0) == m_fill) return quad.rect;
    }
    ADD_FAILURE() << "no foreground drawn";
    return sDialogRect{};
  }
  std::u16string Percentage() { return m_bar->GetLabel()->GetDisplayText(); }

  cTexture* m_fill = nullptr;
  cDialogProgressBar* m_bar = nullptr;
};

TEST_F(DialogProgressBar, TheForegroundIsCutToTheValueInFourDirections) {
  const float l = 0.25f, t = 0.25f, r = 0.25f + 400 * kPx, b = 0.25f + 40 * kPy;
  struct Case {
    const char* what;
    int32_t fill;
    sDialogRect shown;
  };
  m_bar->SetValue(0.25f);
  for (const Case& c : {Case{"LEFT: the left quarter", PROGRESS_FILL_LEFT, {l, t, l + 100 * kPx, b}},
                        Case{"RIGHT: the right three quarters", PROGRESS_FILL_RIGHT, {l + 100 * kPx, t, r, b}},
                        Case{"UP: the top quarter", PROGRESS_FILL_UP, {l, t, r, t + 10 * kPy}},
                        Case{"DOWN: the lower three quarters", PROGRESS_FILL_DOWN, {l, t + 10 * kPy, r, b}}}) {
    m_bar->SetFillType(c.fill);
    Frame();
    ExpectRect(Foreground(), c.shown, c.what);
    ExpectRect(m_bar->GetForeground()->GetBaseDimension(), c.shown, std::string(c.what) + " (after the draw)");
  }
}

TEST_F(DialogProgressBar, PercentageLabel) {
  EXPECT_EQ(Percentage(), u"100 #");
  m_bar->SetValue(0.5f);
  EXPECT_EQ(Percentage(), u"50 #");
  m_bar->SetMaxValue(2.0f);
  EXPECT_EQ(Percentage(), u"50 #") << "kept until the next value";
  m_bar->SetValue(0.5f);
  EXPECT_EQ(Percentage(), u"25 #");
  m_bar->SetPercentVisible(false);
  m_bar->SetValue(2.0f);
  EXPECT_EQ(Percentage(), u"25 #");
  EXPECT_FALSE(m_bar->GetLabel()->IsVisible());
  m_bar->SetPercentVisible(true);
  EXPECT_EQ(Percentage(), u"100 #") << "shown again with the current value";
  m_bar->SetValue(3.0e38f);
  EXPECT_EQ(Percentage(), u"2147483647 #") << "far past the maximum: pinned, not undefined";

  m_bar->SetLabel("Loading");
  EXPECT_EQ(m_bar->GetLabel2()->GetDisplayText(), u"Loading");
  EXPECT_TRUE(m_bar->SetProperty("langID", "load_text", DIALOG_PROPERTY_TEXT));
  EXPECT_EQ(m_bar->GetLabel2()->GetTextID(), "load_text");
  EXPECT_FALSE(m_bar->SetProperty("value", "1", DIALOG_PROPERTY_TEXT));
}

TEST_F(DialogProgressBar, AMaximumOfZeroFillsNothing) {
  m_bar->SetMaxValue(0.0f);
  m_bar->SetValue(0.5f);
  EXPECT_EQ(Percentage(), u"0 #");
  Frame();
  EXPECT_NEAR(Foreground().Width(), 0.0f, 1e-6f);
  m_bar->SetImagesScale(0.5f);
  EXPECT_EQ(m_bar->GetBackground()->GetScale(), 0.5f);
  EXPECT_EQ(m_bar->GetForeground()->GetScale(), 0.5f);
}

class DialogSelecter : public WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    EnableClickSound();
    for (const char* arrow : {"arrowL", "arrowR", "noL", "noR"}) MakeTexture(arrow, 64, 64);
    m_sel = AddTo<cDialogSelecter>(m_root, "sel");
    m_sel->SetDimension(0.1f, 0.1f, 1.0f, 1.0f);
    m_sel->GetLeft()->SetTexture("arrowL");
    m_sel->GetDisabledLeft()->SetTexture("noL");
    m_sel->GetRight()->SetTexture("arrowR");
    m_sel->GetDisabledRight()->SetTexture("noR");
    m_sel->GetRight()->SetDimension(0.3f, 0.0f, 1.0f, 1.0f);
    m_sel->GetDisabledRight()->SetDimension(0.3f, 0.0f, 1.0f, 1.0f);
    for (const char* option : {"o0", "o1", "o2"}) m_options.push_back(AddTo<cDialog>(m_sel, option));
    m_sel->SetIndex(0);
    Frame();
    TakeMessages();
  }
  // Which options are shown, and which arrows.
  std::string Shown() {
    std::string shown;
    for (cDialogBase* option : m_options) shown += option->IsVisible() ? "1" : "0";
    shown += std::string(" ") + (m_sel->GetDisabledLeft()->IsVisible() ? "x" : "") +
             (m_sel->GetLeft()->IsVisible() ? "<" : "") + (m_sel->GetRight()->IsVisible() ? ">" : "") +
             (m_sel->GetDisabledRight()->IsVisible() ? "x" : "");
    return shown;
  }
  void PressRight() { Touch(0, 0.41f, 0.11f); }
  void PressLeft() { Touch(0, 0.11f, 0.11f); }

  cDialogSelecter* m_sel = nullptr;
  std::vector<cDialogBase*> m_options;
};

TEST_F(DialogSelecter, ArrowsTurnDisabledAtTheEnds) {
  EXPECT_EQ(m_sel->GetChild(0), m_sel->GetLabel());
  EXPECT_EQ(m_sel->GetOptionCount(), 3);
  struct Case {
    int32_t index;
    const char* shown;
  };
  for (const Case& c :
       {Case{0, "100 x>"}, Case{1, "010 <>"}, Case{2, "001 <x"}, Case{3, "000 <>"}, Case{-1, "000 <>"}}) {
    m_sel->SetIndex(c.index);
    EXPECT_EQ(Shown(), c.shown) << c.index;
  }
  EXPECT_TRUE(m_sel->GetLabel()->IsVisible()) << "a negative index shows no built-in child either";

  m_sel->GetRight()->SetTexture("");
  m_sel->SetIndex(0);
  EXPECT_EQ(Shown(), "100 <>") << "without both arrow pictures both arrows show";
}

TEST_F(DialogSelecter, OneStepPerPressUntilPointerZeroIsReleased) {
  PressRight();
  Frame();
  EXPECT_EQ(m_sel->GetIndex(), 1);
  EXPECT_TRUE(ClickPlayed());
  EXPECT_EQ(TakeMessages(), (Lines{"DIALOG 8 root sel 1 2"}));
  for (int32_t i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(m_sel->GetIndex(), 1) << "held: no repeat";
  EXPECT_FALSE(ClickPlayed());
  Lift(0);
  Frame();
  PressRight();
  Frame();
  EXPECT_EQ(m_sel->GetIndex(), 2);
  EXPECT_EQ(Shown(), "001 <x");
  Lift(0);
  Frame();
  TakeMessages();
  ClickPlayed();

  PressRight();
  Frame();
  EXPECT_EQ(m_sel->GetIndex(), 2) << "the last option";
  EXPECT_TRUE(ClickPlayed()) << "the press still clicks";
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(DialogSelecter, ALeftPressAtTheFirstOptionOnlyClicks) {
  PressLeft();
  Frame();
  EXPECT_EQ(m_sel->GetIndex(), 0);
  EXPECT_TRUE(ClickPlayed());
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_TRUE(m_sel->latched);
  Lift(0);
  Frame();
  EXPECT_FALSE(m_sel->latched);

  m_sel->SetEnable(false);
  PressRight();
  Frame();
  EXPECT_EQ(m_sel->GetIndex(), 0) << "a disabled selecter takes no step";
  EXPECT_FALSE(ClickPlayed());
}

}  // namespace
}  // namespace zqv
