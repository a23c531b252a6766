// The high-score table over a scoreboard given by the test: rows shown and
// filled, the colour of the tree, the row of the newest score pulsing
// between white and yellow, and the score format.
#include "ui/controls/dialog_highscore.h"

#include <gtest/gtest.h>

#include "ui/controls/dialog_image.h"
#include "ui/controls/dialog_text.h"
#include "widget_fixture.h"

namespace zqv {
namespace {

class DialogHighscore : public WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    m_table = AddTo<cDialogHighscore>(m_root, "scores");
    DialogScoreSource().lastAdded = [this] { return m_newest; };
    DialogScoreSource().entry = [](int32_t index, std::string* name, int64_t* score) {
      if (index >= 3) return false;
      *name = "P" + std::to_string(index);
      *score = 1000000 * (3 - index) + 234567;
      return true;
    };
  }
  void TearDown() override {
    DialogScoreSource() = sDialogScoreSource{};
    WidgetFixture::TearDown();
  }

  // A hidden row of three labels.
  cDialogBase* AddRow() {
    cDialog* row = AddTo<cDialog>(m_table, nullptr, false);
    for (int i = 0; i < 3; ++i) AddTo<cDialogText>(row, nullptr, false);
    row->SetVisible(false, false);
    return row;
  }
  static std::u16string Text(cDialogBase* row, int32_t cell) {
    return static_cast<cDialogText*>(row->GetChild(cell))->GetLiteralText();
  }

  cDialogHighscore* m_table = nullptr;
  int32_t m_newest = -1;
};

TEST_F(DialogHighscore, TenRowsAreShownFilledAndColouredByTheTree) {
  for (int i = 0; i < 12; ++i) AddRow();
  m_table->SetColor(sDialogColor{255.0f, 128.0f, 0.0f, 255.0f});
  m_root->SetColor(sDialogColor{255.0f, 255.0f, 255.0f, 51.0f});
  Frame();
  for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(m_table->GetChild(i)->IsVisible(), i < 10) << i;

  cDialogBase* first = m_table->GetChild(0);
  EXPECT_EQ(Text(first, 0), u"1.");
  EXPECT_EQ(Text(first, 1), u"P0");
  EXPECT_EQ(Text(first, 2), u"3,234,567");
  cDialogBase* empty = m_table->GetChild(5);
  EXPECT_EQ(Text(empty, 0), u"6.");
  EXPECT_EQ(Text(empty, 1), u"") << "an entry past the scoreboard's end";
  EXPECT_EQ(Text(empty, 2), u"0");

  // With no score added, no row blinks: every cell takes the table's colour.
  for (int32_t i = 0; i < 10; ++i) {
    for (int32_t cell = 0; cell < 3; ++cell) {
      const sDialogColor& c = m_table->GetChild(i)->GetChild(cell)->GetColor();
      EXPECT_FLOAT_EQ(c.g, 128.0f);
      EXPECT_FLOAT_EQ(c.a, 51.0f);
    }
  }
}

TEST_F(DialogHighscore, TheNewestScorePulsesBetweenWhiteAndYellow) {
  for (int i = 0; i < 4; ++i) AddRow();
  m_newest = 2;
  cDialogBase* row = m_table->GetChild(2);
  row->GetChild(1)->SetColor(sDialogColor{255.0f, 255.0f, 255.0f, 100.0f});
  int frames = 0;
  while (!m_table->blinkUp && frames < 100) {
    Frame();
    ++frames;
  }
  EXPECT_GE(frames, 60);
  EXPECT_LE(frames, 61) << "white to yellow in one second of steady frames";
  for (int32_t cell = 0; cell < 3; ++cell) {
    const sDialogColor& c = row->GetChild(cell)->GetColor();
    EXPECT_FLOAT_EQ(c.r, 255.0f);
    EXPECT_FLOAT_EQ(c.g, 255.0f);
    EXPECT_FLOAT_EQ(c.b, 0.0f);
    EXPECT_FLOAT_EQ(c.a, 255.0f);
  }
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_NEAR(row->GetChild(0)->GetColor().b, 127.5f, 0.01f) << "and back toward white";
  EXPECT_FLOAT_EQ(m_table->GetChild(1)->GetChild(1)->GetColor().b, 255.0f) << "the other rows do not blink";
}

TEST_F(DialogHighscore, CellsThatAreNoLabelsKeepTheirTexts) {
  cDialog* row = AddTo<cDialog>(m_table, nullptr, false);
  AddTo<cDialogImage>(row, nullptr, false);
  Frame();
  EXPECT_TRUE(row->IsVisible()) << "a row of one picture is still shown";
}

TEST_F(DialogHighscore, ScoresAreGroupedByThreeDigits) {
  struct sCase {
    int64_t value;
    int32_t width;
    const char* expected;
  };
  for (const sCase& c : {sCase{1234567, 1, "1,234,567"}, sCase{5, 3, "005"}, sCase{0, 1, "0"}, sCase{999, 1, "999"},
                         sCase{1000, 1, "1,000"}, sCase{12, 6, "000,012"}, sCase{9876543210LL, 1, "9,876,543,210"}}) {
    EXPECT_EQ(cDialogHighscore::FormatScore(c.value, c.width), c.expected) << c.value;
  }
}

}  // namespace
}  // namespace zqv
