// Key focus and menu navigation, with keys fed frame by frame from the test
// input source at a fixed frame time (no clock: the update's own time).
#include "ui/input/dialog_navigation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/controls/dialog_border.h"
#include "ui/controls/dialog_button.h"
#include "ui/controls/dialog_image.h"
#include "ui/controls/dialog_slider.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog_effects.h"
#include "ui/dialog_hooks.h"
#include "ui/dialog_values.h"
#include "widget_fixture.h"

namespace zqv {
namespace {

constexpr float kStep = 0.125f;  // exact in binary: 0.25, 0.375 ...

class DialogNavigation : public WidgetFixture {
 protected:
  // A selectable image centred on (x, y), 0.1 wide and high.
  cDialogImage* AddItem(cDialogBase* parent, const char* name, float x, float y) {
    auto* item = AddTo<cDialogImage>(parent, name);
    item->SetDimension(x - 0.05f, y - 0.05f, x + 0.05f, y + 0.05f);
    item->SetStretch(true);
    item->SetSelectKey(true, true);
    return item;
  }
  void Press(int32_t key) { HoldKey(key); }
  void Release(int32_t key) { LetGoKey(key); }
  void Step() { Frame(kStep); }
  // One frame with the key held from this frame on, then let go.
  void Tap(int32_t key) {
    Press(key);
    Step();
    Release(key);
    Step();
  }
  static std::string NameOf(const cDialogBase* control) { return control != nullptr ? control->GetName() : "none"; }
  std::string Focus() const { return NameOf(KeyFocusOwner()); }
};

TEST_F(DialogNavigation, TheHighlightChild) {
  cDialogImage* item = AddTo<cDialogImage>(m_root, "item");
  item->SetSelectKey(true, true);
  cDialogBase* highlight = item->selectKey.Highlight();
  ASSERT_NE(highlight, nullptr);
  EXPECT_STREQ(highlight->GetName(), "selectKey");
  EXPECT_EQ(highlight->GetType(), DIALOG_TYPE_IMAGE);
  EXPECT_EQ(highlight->GetParent(), item);
  EXPECT_EQ(highlight->GetLayer(), 1);
  EXPECT_FALSE(highlight->IsVisible());
  ExpectRect(highlight->GetDimensionRect(), {0.5f, 0.5f, 1.0f, 1.0f}, "image highlight");
  EXPECT_EQ(highlight->GetAlign(), DIALOG_ALIGN_HCENTER | DIALOG_ALIGN_VCENTER);
  EXPECT_EQ(FindDialog("selectKey"), nullptr) << "not registered";
  MakeTexture("frame", 8, 8);
  item->SetSelectTexture("frame");
  item->SetSelectShader("glow");
  EXPECT_EQ(static_cast<cDialogImage*>(highlight)->GetTexture(), "frame");
  EXPECT_EQ(highlight->GetOwnShaderName(), "glow");
  item->SetSelectKey(true, false);
  EXPECT_EQ(item->selectKey.Highlight(), highlight) << "a second call keeps the highlight";

  item->SetSelectKey(false, true);
  EXPECT_EQ(item->selectKey.Highlight(), nullptr);
  EXPECT_FALSE(item->selectKey.IsSelectable());
  EXPECT_EQ(item->GetChildCount(), 0);

  cDialogImage* boxed = AddTo<cDialogImage>(m_root, "boxed");
  boxed->SetSelectTexture("box");
  boxed->SetSelectKey(true, false);
  ASSERT_NE(boxed->selectKey.Highlight(), nullptr);
  EXPECT_EQ(boxed->selectKey.Highlight()->GetType(), DIALOG_TYPE_BORDER);
  ExpectRect(boxed->selectKey.Highlight()->GetDimensionRect(), {0.0f, 0.0f, 1.0f, 1.0f}, "border highlight");
  EXPECT_EQ(boxed->selectKey.Highlight()->GetAlign(), DIALOG_ALIGN_LEFT | DIALOG_ALIGN_TOP);
}

TEST_F(DialogNavigation, FocusOrderAndTheAutomaticFirstFocus) {
  // Equal vertical centres: left to right.
  cDialogImage* right = AddItem(m_root, "right", 0.7f, 0.5f);
  cDialogImage* left = AddItem(m_root, "left", 0.3f, 0.5f);
  cDialogImage* clipped = AddItem(m_root, "clipped", 0.5f, 0.2f);
  clipped->SetClip({0.0f, 0.0f, 1.0f, 0.1f});
  Step();
  EXPECT_TRUE(CompareFocusOrder(left, right));
  EXPECT_FALSE(CompareFocusOrder(right, left));
  EXPECT_EQ(SelectableControls(), (std::vector<cDialogBase*>{clipped, left, right}));
  EXPECT_EQ(Focus(), "left") << "the first control whose centre lies inside its clip";
  EXPECT_TRUE(DialogEffects().Has(left->selectKey.Highlight(), "visible")) << "faded in";
  EXPECT_GT(left->selectKey.Highlight()->effectCounts.Locks(), 0) << "a locked fade";
  Step();
  EXPECT_TRUE(left->selectKey.Highlight()->IsVisible());

  // A focus owner that stops being selectable loses the focus next frame.
  left->SetVisible(false, true);
  Step();
  EXPECT_EQ(Focus(), "right");
}

TEST_F(DialogNavigation, AHeldArrowMovesOnPressThenEveryThreeTenths) {
  for (int32_t i = 0; i < 5; ++i) {
    const std::string name = "row" + std::to_string(i);
    AddItem(m_root, name.c_str(), 0.5f, 0.1f + 0.15f * static_cast<float>(i));
  }
  Step();
  ASSERT_EQ(Focus(), "row0");
  Press(DIALOG_KEY_DOWN);
  std::vector<std::string> seen;
  for (int32_t frame = 0; frame < 7; ++frame) {
    Step();
    seen.push_back(Focus());
  }
  // Press frame, then 0.125, 0.25, 0.375 (move), 0.125, 0.25, 0.375 (move).
  EXPECT_EQ(seen, (std::vector<std::string>{"row1", "row1", "row1", "row2", "row2", "row2", "row3"}));
  Release(DIALOG_KEY_DOWN);
  Step();
  EXPECT_EQ(NavigationRepeat().down, 0.0f) << "letting go resets the accumulator";
  Tap(DIALOG_KEY_UP);
  EXPECT_EQ(Focus(), "row2");
}

TEST_F(DialogNavigation, RightOnTheRightmostWrapsFromTheLeftEdge) {
  AddItem(m_root, "a", 0.2f, 0.5f);
  AddItem(m_root, "b", 0.5f, 0.5f);
  cDialogImage* c = AddItem(m_root, "c", 0.8f, 0.5f);
  AddItem(m_root, "high", 0.05f, 0.1f);
  Step();
  SetKeyFocus(c);
  Tap(DIALOG_KEY_RIGHT);
  EXPECT_EQ(Focus(), "a") << "the nearest from the left edge at the focus's height";
  Tap(DIALOG_KEY_LEFT);
  EXPECT_EQ(Focus(), "c") << "and around the other way";
  // Left and right together cancel.
  Press(DIALOG_KEY_LEFT);
  Press(DIALOG_KEY_RIGHT);
  Step();
  EXPECT_EQ(Focus(), "c");
}

TEST_F(DialogNavigation, TheFocusWindowIsSearchedFirst) {
  cDialog* first = AddTo<cDialog>(m_root, "first");
  cDialog* second = AddTo<cDialog>(m_root, "second");
  cDialogImage* top = AddItem(first, "top", 0.2f, 0.1f);
  AddItem(first, "bottom", 0.2f, 0.8f);
  AddItem(second, "near", 0.6f, 0.15f);
  Step();
  SetKeyFocus(top);
  Tap(DIALOG_KEY_DOWN);
  EXPECT_EQ(Focus(), "bottom") << "its own window before a nearer control of another";
  Tap(DIALOG_KEY_UP);
  EXPECT_EQ(Focus(), "top");
  EXPECT_EQ(MoveKeyFocus({0.0f, 1.0f}, top->GetBaseRect(), 0), nullptr) << "no levels: nothing";
  // Nothing of its own window to the right: the next level out finds "near".
  EXPECT_EQ(NameOf(MoveKeyFocus({1.0f, 0.0f}, top->GetBaseRect(), 4)), "near");
  EXPECT_EQ(Focus(), "near");
}

TEST_F(DialogNavigation, FocusEffectsAndEvents) {
  cDialogImage* owner = AddItem(m_root, "owner", 0.3f, 0.3f);
  owner->selectKey.SetPulse({0.9f, 1.1f});
  cDialogImage* child = AddTo<cDialogImage>(owner, "child");
  child->SetScale(2.0f);
  cDialogImage* plain = AddItem(m_root, "plain", 0.3f, 0.7f);
  cDialogImage* plainChild = AddTo<cDialogImage>(plain, "plainChild");
  NoteEvents(owner, {"onKeyFocus", "onKeyLostFocus"});
  NoteEvents(plain, {"onKeyFocus", "onKeyLostFocus"});
  Step();
  ASSERT_EQ(Focus(), "owner");
  auto* pulse = static_cast<sPulseEffect*>(DialogEffects().Get(child, "pulse"));
  ASSERT_NE(pulse, nullptr);
  EXPECT_FLOAT_EQ(pulse->low, 1.8f);
  EXPECT_FLOAT_EQ(pulse->high, 2.2f);
  EXPECT_EQ(pulse->count, -1);
  EXPECT_EQ(pulse->speed, 2.5f);
  EXPECT_EQ(DialogEffects().Get(owner->selectKey.Highlight(), "pulse"), nullptr) << "the highlight does not pulse";

  SetKeyFocus(plain);
  EXPECT_FALSE(DialogEffects().Has(child, "pulse"));
  EXPECT_FALSE(DialogEffects().Has(plainChild, "pulse")) << "selectPulse (1, 1): no pulsing";
  EXPECT_TRUE(DialogEffects().Has(plain->selectKey.Highlight(), "visible"));
  EXPECT_TRUE(DialogEffects().Has(owner->selectKey.Highlight(), "visible")) << "the old highlight fades out";
  RunQueuedDialogEvents();
  EXPECT_EQ(TakeNotes(), (Lines{"owner.onKeyFocus", "owner.onKeyLostFocus", "plain.onKeyFocus"}));
  for (int32_t i = 0; i < 60; ++i) Step();
  EXPECT_FALSE(owner->selectKey.Highlight()->IsVisible());
  EXPECT_TRUE(plain->selectKey.Highlight()->IsVisible());
  EXPECT_EQ(plain->selectKey.Highlight()->GetAlpha(), 255.0f);

  // A control without the key focus setting cannot take it; the old owner
  // loses it all the same.
  cDialogImage* other = AddTo<cDialogImage>(m_root, "other");
  SetKeyFocus(other);
  EXPECT_EQ(KeyFocusOwner(), nullptr);
  // The refresh after a resize gives the focus back.
  SetKeyFocus(plain);
  TakeNotes();
  RunQueuedDialogEvents();
  TakeNotes();
  RefreshDialogsAfterResize(m_kernel, true);
  EXPECT_EQ(KeyFocusOwner(), plain);
  RunQueuedDialogEvents();
  EXPECT_EQ(TakeNotes(), (Lines{"plain.onKeyLostFocus", "plain.onKeyFocus"}));
  m_root->RemoveChild(plain);
  delete plain;
  EXPECT_EQ(KeyFocusOwner(), nullptr) << "a deleted owner leaves the focus";
}

// A page drawn over another takes what lands on it: the page under it gets
// no click, no hover focus and no key focus where the upper page covers it,
// and all of them again once the upper page is hidden.
TEST_F(DialogNavigation, APageDrawnOverAnotherTakesItsClicksKeysAndPointer) {
  MakeTexture("backing", 4, 4);
  cDialog* lower = AddTo<cDialog>(m_root, "lower");
  cDialogImage* under = AddItem(lower, "under", 0.25f, 0.25f);
  cDialogImage* free = AddItem(lower, "free", 0.25f, 0.75f);
  cDialog* upper = AddTo<cDialog>(m_root, "upper");
  auto* back = AddTo<cDialogImage>(upper, "back");
  back->SetTexture("backing");
  back->SetStretch(true);
  back->SetDimension(0.0f, 0.0f, 1.0f, 0.5f);
  AddItem(upper, "over", 0.75f, 0.25f);
  for (cDialogImage* item : {under, free}) {
    item->SetTexture("backing");
    item->pointerPress.SetClickable(true);
    NoteEvents(item, {"onClick"});
  }
  Step();
  Step();
  EXPECT_EQ(Focus(), "over") << "the first focus skips the covered control";

  m_mouse->cursorX = 0.25 * 1024.0;
  m_mouse->cursorY = 0.25 * 768.0;
  Step();
  EXPECT_EQ(Focus(), "over") << "hovering the covered control";
  Click(0.25f, 0.25f);
  Click(0.25f, 0.75f);
  EXPECT_EQ(TakeNotes(), (Lines{"free.onClick"}));
  EXPECT_EQ(Focus(), "free") << "the touch focuses what it pressed";
  for (int i = 0; i < 3; ++i) {
    Tap(DIALOG_KEY_UP);
    EXPECT_NE(Focus(), "under");
  }

  upper->SetVisible(false, true);
  Step();
  Step();
  Click(0.25f, 0.25f);
  EXPECT_EQ(TakeNotes(), (Lines{"under.onClick"}));
}

TEST_F(DialogNavigation, SelectPressesTheFocusedButton) {
  cDialog* window = AddTo<cDialog>(m_root, "window");
  auto* button = AddTo<cDialogButton>(window, "button");
  button->SetDimension(0.4f, 0.4f, 0.6f, 0.6f);
  button->SetSelectKey(true, true);
  button->SetPressEvent(true);
  NoteEvents(button, {"onClick", "onPress", "onUp", "onClickUp", "onLostFocus"});
  Step();
  ASSERT_EQ(Focus(), "button");
  Press(DIALOG_KEY_ENTER);
  Step();
  Step();
  Release(DIALOG_KEY_ENTER);
  Step();
  EXPECT_EQ(TakeNotes(), (Lines{"button.onClick", "button.onPress", "button.onUp", "button.onClickUp"}));
  EXPECT_EQ(PressedControl(), nullptr);

  // While its window fades, the button gets no "down" or "press".
  DialogEffects().AddAlpha(window, 128.0f, false)->speed = 0.001f;
  Step();
  TakeNotes();
  ASSERT_EQ(Focus(), "button");
  ASSERT_TRUE(DialogEffects().Has(window, "visible"));
  Press(DIALOG_KEY_ENTER);
  Step();
  Step();
  EXPECT_EQ(TakeNotes(), (Lines{"button.onLostFocus"})) << "only the press taken back";
  Release(DIALOG_KEY_ENTER);
  Step();
}

TEST_F(DialogNavigation, SelectOnAFocusedSliderEditsIt) {
  auto* slider = AddTo<cDialogSlider>(m_root, "slider");
  slider->SetDimension(0.2f, 0.4f, 0.8f, 0.5f);
  slider->SetMax(10.0f);
  slider->SetInteger(true);
  slider->SetSelectKey(true, true);
  AddItem(m_root, "right", 0.9f, 0.45f);
  NoteEvents(slider, {"onKeyFocus", "onKeyLostFocus"});
  Step();
  ASSERT_EQ(Focus(), "slider");
  Tap(DIALOG_KEY_ENTER);
  EXPECT_TRUE(SliderEditMode());
  EXPECT_TRUE(DialogEffects().Has(slider->GetKnob(), "pulse")) << "the knob pulses";
  Tap(DIALOG_KEY_RIGHT);
  Tap(DIALOG_KEY_RIGHT);
  Tap(DIALOG_KEY_LEFT);
  EXPECT_EQ(slider->GetValue(), 1.0f);
  EXPECT_EQ(Focus(), "slider") << "left and right step the value instead";
  TakeNotes();
  Tap(DIALOG_KEY_ENTER);
  EXPECT_FALSE(SliderEditMode());
  EXPECT_EQ(TakeNotes(), (Lines{"slider.onKeyLostFocus", "slider.onKeyFocus"})) << "the focus effects start again";
  Tap(DIALOG_KEY_RIGHT);
  EXPECT_EQ(Focus(), "right");

  // Escape ends the edit mode as well.
  SetKeyFocus(slider);
  Tap(DIALOG_KEY_ENTER);
  ASSERT_TRUE(SliderEditMode());
  Tap(DIALOG_KEY_ESCAPE);
  EXPECT_FALSE(SliderEditMode());
}

}  // namespace
}  // namespace zqv
