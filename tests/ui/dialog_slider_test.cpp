// The slider fed frame by frame through the mouse: an integer drag with a
// click per step, the on/off toggle, limits that clamp and report, the
// inverted value, a line without width, steps, marks and placement.
#include "ui/controls/dialog_slider.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ui/controls/dialog_image.h"
#include "ui/controls/dialog_progress_bar.h"
#include "widget_fixture.h"

namespace zqv {
namespace {

class DialogSlider : public WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    EnableClickSound();
    MakeTexture("track", 512, 16);
    MakeTexture("knob", 32, 32);
    MakeTexture("tick", 8, 8);
  }
  // A slider whose line runs from x 0.25 to 0.75 at y 0.5.
  cDialogSlider* AddSlider(const char* name = "sl") {
    auto* slider = AddTo<cDialogSlider>(m_root, name);
    slider->SetDimension(0.25f, 0.5f, 1.0f, 1.0f);
    slider->GetLineBackground()->SetTexture("track");
    slider->GetKnob()->SetTexture("knob");
    NoteEvents(slider, {"onValueChanged"});
    Settle();
    return slider;
  }
  // Two frames: the knob is placed, then laid out there.
  void Settle() {
    Frame();
    Frame();
    TakeNotes();
    TakeMessages();
    if (m_sound != nullptr) ClickPlayed();
  }
  sDialogPoint KnobCentre(cDialogSlider* slider) {
    sDialogRect k = slider->GetKnob()->GetBaseDimension();
    return sDialogPoint{(k.left + k.right) / 2.0f, (k.top + k.bottom) / 2.0f};
  }
  void ClickKnob(cDialogSlider* slider) {
    sDialogPoint at = KnobCentre(slider);
    Click(at.x, at.y);
    Frame();
    Frame();
  }
  static constexpr float kLineY = 0.5f + 8 * kPy;
};

TEST_F(DialogSlider, AnIntegerDragClicksAndReportsEachStep) {
  cDialogSlider* slider = AddSlider();
  slider->SetInteger(true);
  EXPECT_EQ(slider->GetChild(0), slider->GetLine());
  EXPECT_EQ(slider->GetChild(1), slider->GetKnob());
  sDialogPoint start = KnobCentre(slider);
  EXPECT_NEAR(start.x, 0.25f + 16 * kPx, 1e-5f) << "the knob sits at the line's start";
  EXPECT_NEAR(start.y, kLineY, 1e-5f);

  Touch(0, start.x, start.y);
  Frame();
  // The line takes the pointer in its own update, before the knob's
  // deferred turn; either drags.
  EXPECT_EQ(slider->GetDragChild(), slider->GetLine());
  int32_t clicks = 0;
  for (float x = start.x; x < 0.76f; x += 0.004f) {
    Touch(0, x, start.y);
    Frame();
    if (ClickPlayed()) ++clicks;
  }
  Lift(0);
  Frame();
  EXPECT_EQ(slider->GetValue(), 10.0f);
  EXPECT_EQ(clicks, 10) << "one click per whole number";
  Lines notes = TakeNotes();
  EXPECT_EQ(std::count(notes.begin(), notes.end(), "sl.onValueChanged"), 10);
  Lines messages = TakeMessages();
  ASSERT_EQ(messages.size(), 10u);
  EXPECT_EQ(messages.front(), "DIALOG 3 root sl 1.000000 2");
  EXPECT_EQ(messages.back(), "DIALOG 3 root sl 10.000000 2");
  EXPECT_EQ(slider->GetDragChild(), nullptr);
  Frame();
  EXPECT_NEAR(KnobCentre(slider).x, 0.75f - 16 * kPx, 1e-5f) << "and the knob at the line's end";
  EXPECT_NEAR(slider->GetLine()->GetValue(), 1.0f - (32.0f / 512) / 2, 1e-5f) << "the fill reaches the knob's centre";
}

TEST_F(DialogSlider, AClickTogglesOnlyAnOnOffSlider) {
  cDialogSlider* onOff = AddSlider();
  onOff->SetInteger(true);
  onOff->SetMax(1.0f);
  Settle();
  ClickKnob(onOff);
  EXPECT_EQ(onOff->GetValue(), 1.0f);
  EXPECT_TRUE(ClickPlayed());
  EXPECT_EQ(TakeMessages(), (Lines{"DIALOG 3 root sl 1.000000 2"}));
  ClickKnob(onOff);
  EXPECT_EQ(onOff->GetValue(), 0.0f) << "clicked at its new place, back off";

  onOff->SetMax(10.0f);
  Settle();
  ClickKnob(onOff);
  EXPECT_EQ(onOff->GetValue(), 0.0f) << "any other slider keeps its value";
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(DialogSlider, LimitsClampAndReport) {
  cDialogSlider* slider = AddSlider();
  slider->SetValue(5.0f, false, false);
  Frame();
  TakeMessages();
  TakeNotes();
  float number = 3.0f;
  EXPECT_TRUE(slider->SetProperty("max", &number, DIALOG_PROPERTY_NUMBER));
  EXPECT_EQ(slider->GetValue(), 3.0f);
  Frame();
  EXPECT_EQ(TakeMessages(), (Lines{"DIALOG 3 root sl 3.000000 2"}));
  EXPECT_EQ(TakeNotes(), (Lines{"sl.onValueChanged"}));
  number = 8.0f;
  EXPECT_TRUE(slider->SetProperty("max", &number, DIALOG_PROPERTY_NUMBER));
  number = 2.0f;
  EXPECT_TRUE(slider->SetProperty("min", &number, DIALOG_PROPERTY_NUMBER));
  Frame();
  EXPECT_TRUE(TakeMessages().empty()) << "a limit past the value reports nothing";
  number = 4.0f;
  EXPECT_TRUE(slider->SetProperty("min", &number, DIALOG_PROPERTY_NUMBER));
  EXPECT_EQ(slider->GetValue(), 4.0f);
  EXPECT_EQ(slider->GetValueRange().x, 4.0f);
  EXPECT_EQ(slider->GetValueRange().y, 8.0f);
  Frame();
  EXPECT_EQ(TakeMessages(), (Lines{"DIALOG 3 root sl 4.000000 2"})) << "a minimum above the value";
  TakeNotes();

  // The same value again reports only when it is also the start value.
  EXPECT_FALSE(slider->SetValue(4.0f, false, false));
  Frame();
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_FALSE(slider->SetValue(4.0f, true, false));
  EXPECT_EQ(slider->GetStartValue(), 4.0f);
  Frame();
  EXPECT_EQ(TakeMessages(), (Lines{"DIALOG 3 root sl 4.000000 2"}));
  EXPECT_EQ(TakeNotes(), (Lines{"sl.onValueChanged"}));
  EXPECT_FALSE(slider->SetProperty("max", "9", DIALOG_PROPERTY_TEXT));
  EXPECT_TRUE(slider->SetProperty("imageBall", "tick", DIALOG_PROPERTY_TEXT));
  EXPECT_EQ(slider->GetKnob()->GetTexture(), "tick");
}

TEST_F(DialogSlider, InverseStepsAndTheScriptActions) {
  cDialogSlider* slider = AddSlider();
  slider->SetInverse(true);
  slider->SetValue(0.0f, true, false);
  Frame();
  EXPECT_EQ(TakeMessages(), (Lines{"DIALOG 3 root sl 10.000000 2"})) << "the left end of an inverted slider";
  EXPECT_EQ(slider->GetValue(), 10.0f);

  slider->SetValue(3.0f, false, false);
  slider->StepUp();
  EXPECT_EQ(slider->GetInternalValue(), 4.0f) << "the step moves the knob";
  EXPECT_EQ(slider->GetValue(), 6.0f);
  slider->SetInverse(false);
  slider->SetMax(20.0f);
  slider->StepDown();
  EXPECT_EQ(slider->GetValue(), 2.0f) << "a tenth of the range";
  slider->SetInteger(true);
  slider->StepUp();
  EXPECT_EQ(slider->GetValue(), 3.0f);
  Frame();
  TakeMessages();

  for (const char* action : {"down", "press", "up"}) {
    EXPECT_TRUE(slider->SetProperty(action, nullptr, DIALOG_PROPERTY_NONE)) << action;
  }
  Frame();
  EXPECT_EQ(TakeMessages(),
            (Lines{"DIALOG 3 root sl 3.000000 1", "DIALOG 3 root sl 3.000000 5", "DIALOG 3 root sl 3.000000 4"}));
}

TEST_F(DialogSlider, ALineWithoutWidthDoesNothing) {
  auto* slider = AddTo<cDialogSlider>(m_root, "bare");
  slider->SetDimension(0.25f, 0.5f, 1.0f, 1.0f);
  slider->GetKnob()->SetTexture("knob");
  Frame();
  Frame();
  const sDialogRect before = slider->GetKnob()->GetDimensionRect();
  slider->GetKnob()->pointerPress.SetCapturedPointer(1);
  slider->OnChildEvent(slider->GetKnob(), "down", 0);
  Touch(0, 0.5f, 0.5f);
  Frame();
  EXPECT_EQ(slider->GetValue(), 0.0f) << "no drag";
  ExpectRect(slider->GetKnob()->GetDimensionRect(), before, "no placement");
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(DialogSlider, MarksAndPlacement) {
  cDialogSlider* slider = AddSlider();
  cDialogImage* mark = slider->AddMark("tick", 5.0f);
  EXPECT_STREQ(mark->GetName(), "mark0");
  Frame();
  Frame();
  sDialogRect drawn = mark->GetBaseDimension();
  EXPECT_NEAR((drawn.left + drawn.right) / 2.0f, 0.5f, 1e-5f) << "half way along the line";
  EXPECT_NEAR((drawn.top + drawn.bottom) / 2.0f, kLineY, 1e-5f);
  slider->SetMarkValue(mark, 7.0f);
  EXPECT_EQ(slider->GetMarks().at(mark), 1.0f) << "clamped to 0..1";
  slider->SetImagesScale(2.0f);
  EXPECT_EQ(mark->GetScale(), 2.0f);
  EXPECT_EQ(slider->GetKnob()->GetScale(), 1.0f) << "not the knob";
  slider->ClearMarks();
  EXPECT_TRUE(slider->GetMarks().empty());
  EXPECT_EQ(slider->GetChildCount(), 2);

  // The new style places by fractions of the slider.
  GetDialogFrameworkSettings().newStyle = true;
  slider->PlaceChild(slider->GetKnob(), 2.5f);
  ExpectRect(slider->GetKnob()->GetDimensionRect(), {0.25f, 0.5f, 0.0f, 0.0f}, "horizontal");
  slider->SetVertical(true);
  slider->PlaceChild(slider->GetKnob(), 2.5f);
  ExpectRect(slider->GetKnob()->GetDimensionRect(), {0.5f, 0.25f, 0.0f, 0.0f}, "vertical");
  EXPECT_EQ(slider->GetLine()->GetFillType(), PROGRESS_FILL_DOWN);
  slider->SetMin(10.0f);
  slider->SetInverse(true);
  slider->PlaceChild(slider->GetKnob(), 10.0f);
  ExpectRect(slider->GetKnob()->GetDimensionRect(), {0.5f, 1.0f, 0.0f, 0.0f}, "an empty range, inverted: the end");
}

}  // namespace
}  // namespace zqv
