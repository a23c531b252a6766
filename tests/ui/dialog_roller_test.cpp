// The picker wheel over the fixture's bitmap font ("A" is 16 pixels of a
// 768-pixel view high) with rows padded to 0.1 screen units, in an area
// from 0.25 to 0.75 of the screen, so the middle is at 0.5; pointer 0 is
// the mouse. The font centres a row on its 20-pixel line, the glyphs within
// it, and snaps to pixels: rows are centred to within 3 pixels.
#include "ui/controls/dialog_roller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/controls/dialog_image.h"
#include "ui/dialog_property.h"
#include "ui/dialog_values.h"
#include "widget_fixture.h"

namespace zqv {
namespace {

constexpr float kRow = 0.1f;

class DialogRoller : public WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    MakeFont("font");
    m_wheel = AddTo<cDialogRollingScrollPanel>(m_root, "wheel");
    m_wheel->SetDimension(0.25f, 0.25f, 0.75f, 0.75f);
    // The background's picture gives the area: 512 x 384 pixels.
    MakeTexture("wheel", 512, 384);
    cDialogImage* background = m_wheel->GetBackground();
    background->SetTexture("wheel");
    background->SetTextureDimension("wheel", 1.0f);
    background->SetDimension(0.0f, 0.0f, 0.0f, 0.0f);
    background->SetAlign(DIALOG_ALIGN_LEFT | DIALOG_ALIGN_TOP);
    m_wheel->padding = kRow - 16.0f / 768.0f;
    for (const char* item : {"A", "B", "C"}) m_wheel->AddItem(item);
    NoteEvents(m_wheel, {"onValueChanged"});
    Frame();
  }
  // Frames until the wheel is at rest again.
  void Settle() {
    for (int32_t i = 0; i < 600 && (m_wheel->flinging || m_wheel->snapTarget != -1 || m_wheel->IsPressed()); ++i) {
      Frame();
    }
    Frame();
  }
  // The row drawn i rows from the middle.
  const cDialogRollingScrollPanel::sRow& Row(int32_t i) {
    const size_t middle = m_wheel->rows.size() / 2;
    return m_wheel->rows[middle + i];
  }

  cDialogRollingScrollPanel* m_wheel = nullptr;
};

TEST_F(DialogRoller, ItemsWrapAroundTheCurrentOne) {
  EXPECT_NEAR(m_wheel->rowHeight, kRow, 1e-5f);
  ASSERT_EQ(m_wheel->rows.size(), 7u) << "two rows each way and one more";
  EXPECT_EQ(Row(-1).index, 2) << "C above A";
  EXPECT_EQ(Row(0).index, 0);
  EXPECT_EQ(Row(1).index, 1);
  EXPECT_EQ(Row(-3).index, 0);
  EXPECT_EQ(Row(3).index, 0);
  EXPECT_NEAR((Row(0).bounds.top + Row(0).bounds.bottom) / 2.0f, 0.5f, 3.0f * kPy);
  EXPECT_NEAR(Row(-1).bounds.top, Row(0).bounds.top - kRow, kPy);
}

TEST_F(DialogRoller, ATapAboveTheMiddleStepsBackAndBelowForward) {
  Click(0.5f, 0.35f);
  Settle();
  EXPECT_EQ(m_wheel->GetIndex(), 2);
  EXPECT_EQ(m_wheel->rollOffset, 0.0f);
  EXPECT_EQ(TakeMessages(), (Lines{"DIALOG 7 root wheel 2 1||C"}));
  EXPECT_EQ(TakeNotes(), (Lines{"wheel.onValueChanged"}));
  EXPECT_EQ(Row(0).index, 2);

  Click(0.5f, 0.65f);
  Settle();
  EXPECT_EQ(m_wheel->GetIndex(), 0);
  Click(0.5f, 0.65f);
  Settle();
  EXPECT_EQ(m_wheel->GetIndex(), 1);
  EXPECT_EQ(TakeMessages(), (Lines{"DIALOG 7 root wheel 0 1||A", "DIALOG 7 root wheel 1 1||B"}));
}

TEST_F(DialogRoller, AFlickRollsOnAndEndsSnappedOnAnItem) {
  Touch(0, 0.5f, 0.6f);
  Frame();
  for (float y : {0.55f, 0.5f, 0.45f, 0.4f}) {
    Touch(0, 0.5f, y);
    Frame();
  }
  Lift(0);
  Frame();
  EXPECT_TRUE(m_wheel->flinging);
  EXPECT_NEAR(m_wheel->flingSpeed, 0.05f, 1e-4f);
  float speed = m_wheel->flingSpeed;
  Frame();
  EXPECT_NEAR(m_wheel->flingSpeed, speed * 0.98f, 1e-6f) << "slowing by 2 % a frame";
  Settle();
  EXPECT_FALSE(m_wheel->flinging);
  EXPECT_EQ(m_wheel->snapTarget, -1);
  EXPECT_EQ(m_wheel->rollOffset, 0.0f);
  EXPECT_EQ(Row(0).index, m_wheel->GetIndex());
  EXPECT_NEAR((Row(0).bounds.top + Row(0).bounds.bottom) / 2.0f, 0.5f, 3.0f * kPy) << "centred";
  EXPECT_FALSE(TakeMessages().empty()) << "it rolled on to other items";
}

TEST_F(DialogRoller, IndexPropertyTruncatesAndIgnoresTheCurrentOne) {
  const float twoPointSeven = 2.7f;
  EXPECT_TRUE(m_wheel->SetProperty("index", &twoPointSeven, DIALOG_PROPERTY_NUMBER));
  EXPECT_EQ(m_wheel->GetIndex(), 2);
  const float two = 2.0f;
  const float outside = 3.0f;
  EXPECT_TRUE(m_wheel->SetProperty("index", &two, DIALOG_PROPERTY_NUMBER));
  EXPECT_TRUE(m_wheel->SetProperty("index", &outside, DIALOG_PROPERTY_NUMBER));
  EXPECT_EQ(m_wheel->GetIndex(), 2);
  EXPECT_FALSE(m_wheel->SetProperty("speed", &two, DIALOG_PROPERTY_NUMBER));
  EXPECT_EQ(m_wheel->SetIndex(1), 3) << "the item count";
  Frame();
  EXPECT_EQ(TakeNotes(), (Lines{"wheel.onValueChanged", "wheel.onValueChanged"}));
  EXPECT_EQ(TakeMessages(), (Lines{"DIALOG 7 root wheel 2 1||C", "DIALOG 7 root wheel 1 1||B"}));
}

TEST_F(DialogRoller, LongItemsAreCutAndAWheelWithoutItemsDrawsNothing) {
  const std::string forty(40, 'x');
  EXPECT_EQ(cDialogRollingScrollPanel::RowText(forty, 30), std::u16string(30, u'x') + u"..");
  EXPECT_EQ(cDialogRollingScrollPanel::RowText("short", 30), u"short");
  m_wheel->items = {forty};
  Frame();
  EXPECT_NEAR(Row(0).bounds.right - Row(0).bounds.left, (31.0f * 10.0f + 8.0f) / 1024.0f, 1e-5f) << "32 characters";

  m_wheel->items.clear();
  Frame();
  EXPECT_TRUE(m_wheel->rows.empty());
  EXPECT_NEAR(m_wheel->rowHeight, 0.01f + m_wheel->padding, 1e-6f);
  Click(0.5f, 0.35f);
  EXPECT_FALSE(m_wheel->IsPressed()) << "input needs items";
}

TEST_F(DialogRoller, TheCurrentRowAtRestTakesTheSelectedColour) {
  m_wheel->selectedColor = sDialogColor{255.0f, 0.0f, 0.0f, 255.0f};
  auto middleColours = [this] {
    std::vector<uint32_t> colours;
    for (const sQueuedQuad& quad : Quads()) {
      const float y = (quad.rect.top + quad.rect.bottom) / 2.0f;
      const bool glyph = quad.rect.right - quad.rect.left < 10.0f * kPx;  // not the background
      if (glyph && y > Row(0).bounds.top && y < Row(0).bounds.bottom) colours.push_back(quad.colour);
    }
    return colours;
  };
  Frame();
  EXPECT_EQ(middleColours(), (std::vector<uint32_t>{0xFF0000FFu}));
  Touch(0, 0.5f, 0.5f);
  Frame();
  Frame();  // drawn before the press is taken
  EXPECT_EQ(middleColours(), (std::vector<uint32_t>{0xFFFFFFFFu})) << "not while pressed";
}

TEST_F(DialogRoller, ANewCentredRowClicksAndADisabledWheelStops) {
  EnableClickSound();
  m_wheel->SetSound("click");
  Click(0.5f, 0.65f);
  Settle();
  EXPECT_EQ(m_wheel->GetIndex(), 1);
  EXPECT_TRUE(ClickPlayed());

  m_wheel->flinging = true;
  m_wheel->flingSpeed = 0.05f;
  m_wheel->rollOffset = 0.05f;
  m_wheel->SetEnable(false);
  Frame();
  EXPECT_FALSE(m_wheel->flinging);
  EXPECT_EQ(m_wheel->flingSpeed, 0.0f);
  EXPECT_EQ(m_wheel->rollOffset, 0.0f);
  Click(0.5f, 0.65f);
  Settle();
  EXPECT_EQ(m_wheel->GetIndex(), 1) << "a disabled wheel takes no taps";
}

}  // namespace
}  // namespace zqv
