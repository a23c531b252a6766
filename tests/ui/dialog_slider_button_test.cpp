// The slide-to-confirm control dragged through the mouse: a 400 x 50 pixel
// track at (256, 384) and a 50-pixel knob, so the knob's centre travels
// from x 281 to x 631 pixels.
#include "ui/controls/dialog_slider_button.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ui/controls/dialog_button.h"
#include "ui/controls/dialog_image.h"
#include "ui/controls/dialog_progress_bar.h"
#include "ui/dialog_values.h"
#include "widget_fixture.h"

namespace zqv {
namespace {

constexpr float kFrom = 281.0f / 1024.0f;
constexpr float kTo = 631.0f / 1024.0f;
constexpr float kMiddleY = (384.0f + 25.0f) / 768.0f;

class DialogSliderButton : public WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    // New style: the knob's alignment stays its own, its pictures centred on it.
    GetDialogFrameworkSettings().newStyle = true;
    MakeTexture("track", 400, 50);
    MakeTexture("knob", 50, 50);
    m_watcher = AddTo<cWatcher>(m_root, "panel");
    m_watcher->SetDimension(0.0f, 0.0f, 1.0f, 1.0f);
    m_watcher->SetAlign(DIALOG_ALIGN_LEFT | DIALOG_ALIGN_TOP);
    m_slide = AddTo<cDialogSliderButton>(m_watcher, "confirm");
    m_slide->SetDimension(0.25f, 0.5f, 0.25f, 0.5f);
    m_slide->SetAlign(DIALOG_ALIGN_LEFT | DIALOG_ALIGN_TOP);
    // What the dialog file's reader gives them: pictures and their sizes.
    m_slide->GetTrackImage()->SetTexture("track");
    m_slide->GetTrack()->SetTextureDimension("track", 1.0f);
    m_slide->GetKnob()->SetTexture("knob");
    m_slide->GetKnob()->SetTextureDimension("knob", 1.0f);
    NoteEvents(m_slide, {"onClickUp"});
    // The control takes the track's size, then the knob is placed, then
    // laid out there.
    for (int frame = 0; frame < 3; ++frame) Frame();
    TakeMessages();
  }

  // The control's own messages, not its knob's.
  Lines SliderMessages() {
    Lines own;
    for (const std::string& line : TakeMessages()) {
      if (line.rfind("DIALOG 19 ", 0) == 0) own.push_back(line);
    }
    return own;
  }
  void DragTo(float position) {
    Touch(0, kFrom + (kTo - kFrom) * position, kMiddleY);
    Frame();
  }

  struct cWatcher : cDialog {
    using cDialog::cDialog;
    void OnChildEvent(cDialogBase* child, const std::string& event, int32_t) override {
      seen.push_back(std::string(child->GetName()) + " " + event);
    }
    std::vector<std::string> seen;
  };
  cWatcher* m_watcher = nullptr;
  cDialogSliderButton* m_slide = nullptr;
};

TEST_F(DialogSliderButton, LetGoEarlyTheKnobSlidesBackWithoutFiring) {
  EXPECT_EQ(m_slide->GetChild(0), m_slide->GetTrack());
  EXPECT_EQ(m_slide->GetChild(1), m_slide->GetKnob());
  EXPECT_NEAR(m_slide->GetBaseRect().Width(), 400.0f / 1024.0f, 1e-6f) << "the control takes the track's size";
  EXPECT_NEAR(m_slide->GetKnob()->GetBaseDimension().left, 256.0f / 1024.0f, 1e-6f) << "at the left end";

  DragTo(0.0f);
  EXPECT_TRUE(m_slide->IsDragging());
  DragTo(0.9f);
  EXPECT_NEAR(m_slide->GetPosition(), 0.9f, 1e-4f);
  Frame();
  EXPECT_NEAR(m_slide->GetKnob()->GetBaseDimension().left, (256.0f + 0.9f * 350.0f) / 1024.0f, 1e-5f);
  Lift(0);
  Frame();
  EXPECT_FALSE(m_slide->IsDragging());
  EXPECT_NEAR(m_slide->GetPosition(), 0.9f, 1e-4f);
  for (int frame = 0; frame < 10; ++frame) Frame();
  EXPECT_GT(m_slide->GetPosition(), 0.0f);
  Frame();
  EXPECT_EQ(m_slide->GetPosition(), 0.0f) << "back at the left after 0.18 s";
  EXPECT_TRUE(SliderMessages().empty());
  EXPECT_TRUE(TakeNotes().empty());
  // Every report of the knob reaches the parent (the knob follows the
  // pointer a frame later, so it also loses and regains it on the way).
  ASSERT_FALSE(m_watcher->seen.empty());
  EXPECT_EQ(m_watcher->seen.front(), "confirm down");
  EXPECT_EQ(m_watcher->seen.back(), "confirm up");
  EXPECT_NE(std::find(m_watcher->seen.begin(), m_watcher->seen.end(), "confirm press"), m_watcher->seen.end());
}

TEST_F(DialogSliderButton, PastTheEndItFiresOnceAndIgnoresThatPointer) {
  DragTo(0.0f);
  DragTo(0.5f);
  DragTo(1.2f);
  EXPECT_EQ(SliderMessages(), (Lines{"DIALOG 19 panel confirm 1"}));
  EXPECT_EQ(TakeNotes(), (Lines{"confirm.onClickUp"}));
  EXPECT_FALSE(m_slide->IsDragging());
  EXPECT_TRUE(m_slide->GetKnob()->IsNormalLook());
  EXPECT_FLOAT_EQ(m_slide->GetPosition(), 1.0f);

  DragTo(1.5f);
  DragTo(0.99f);
  EXPECT_TRUE(SliderMessages().empty());
  EXPECT_LT(m_slide->GetPosition(), 1.0f) << "sliding back, the pointer no longer drags";
  Lift(0);
  for (int frame = 0; frame < 15; ++frame) Frame();
  EXPECT_EQ(m_slide->GetPosition(), 0.0f);

  DragTo(0.0f);
  EXPECT_TRUE(m_slide->IsDragging()) << "a new press drags again";
  DragTo(1.0f);
  EXPECT_EQ(SliderMessages(), (Lines{"DIALOG 19 panel confirm 1"}));
}

TEST_F(DialogSliderButton, ADisabledOneNeitherMovesNorFires) {
  m_slide->SetEnable(false);
  DragTo(0.0f);
  DragTo(0.5f);
  DragTo(1.2f);
  EXPECT_FALSE(m_slide->IsDragging());
  EXPECT_EQ(m_slide->GetPosition(), 0.0f);
  EXPECT_TRUE(SliderMessages().empty());
  EXPECT_TRUE(TakeNotes().empty());

  // Disabled in the middle of a slide, the knob stays where it is.
  m_slide->SetEnable(true);
  Lift(0);
  Frame();
  DragTo(0.0f);
  DragTo(0.5f);
  m_slide->SetEnable(false);
  Lift(0);
  for (int frame = 0; frame < 5; ++frame) Frame();
  EXPECT_NEAR(m_slide->GetPosition(), 0.5f, 1e-4f);
}

TEST_F(DialogSliderButton, LosingThePointerStopsTheDragAndReachesTheParent) {
  DragTo(0.0f);
  m_slide->GetKnob()->OnChildEvent(m_slide->GetKnob()->GetNormalImage(), "lostFocus", 0);
  EXPECT_FALSE(m_slide->IsDragging());
  EXPECT_EQ(m_watcher->seen.back(), "confirm lostFocus");
}

TEST_F(DialogSliderButton, PlaceKnobHoldsTheFraction) {
  m_slide->PlaceKnob(m_slide->GetKnob(), 2.0f);
  const float half = 25.0f / 400.0f;
  EXPECT_NEAR(m_slide->GetKnob()->GetDimensionRect().left, 1.0f - half, 1e-6f);
  m_slide->PlaceKnob(m_slide->GetKnob(), -1.0f);
  EXPECT_NEAR(m_slide->GetKnob()->GetDimensionRect().left, half, 1e-6f);
  EXPECT_EQ(m_slide->GetKnob()->GetAlign(), 0x30u);
  m_slide->PlaceKnob(nullptr, 0.5f);  // nothing to place
}

}  // namespace
}  // namespace zqv
