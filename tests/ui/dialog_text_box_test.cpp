// The text box with keys fed frame by frame: what is entered, the caret,
// the default text and who takes the key focus.
#include "ui/controls/dialog_text_box.h"

#include <gtest/gtest.h>

#include <string>

#include "kernel/text_util.h"
#include "ui/controls/dialog_text.h"
#include "ui/input/dialog_navigation.h"
#include "widget_fixture.h"

namespace zqv {
namespace {

class DialogTextBox : public WidgetFixture {
 protected:
  cDialogTextBox* AddBox(const char* name, bool highlight = true) {
    auto* box = AddTo<cDialogTextBox>(m_root, name);
    box->SetDimension(0.2f, 0.2f, 0.8f, 0.3f);
    if (highlight) box->SetSelectKey(true, true);
    return box;
  }
  // The keys go down together in one frame and up in the next.
  void Type(std::initializer_list<int32_t> keys, std::initializer_list<int32_t> held = {}) {
    for (int32_t key : held) HoldKey(key);
    for (int32_t key : keys) HoldKey(key);
    Frame(0.1f);
    for (int32_t key : keys) LetGoKey(key);
    for (int32_t key : held) LetGoKey(key);
    Frame(0.1f);
  }
  static std::string Shown(cDialogTextBox* box) { return WideToUtf8(box->GetLabel()->GetDisplayText()); }
};

TEST_F(DialogTextBox, LettersDigitsAndSpace) {
  cDialogTextBox* box = AddBox("box");
  Type({'A'});
  EXPECT_EQ(box->GetEnteredText(), "a");
  EXPECT_EQ(KeyFocusOwner(), box) << "a letter takes the focus and is entered";
  Type({'A'}, {DIALOG_KEY_LEFT_SHIFT});
  Type({'A'}, {DIALOG_KEY_RIGHT_SHIFT});
  Type({'5'}, {DIALOG_KEY_LEFT_SHIFT});
  EXPECT_EQ(box->GetEnteredText(), "aAA5");
  box->Clear();
  // In one frame: letters in order, then digits, then the space.
  Type({DIALOG_KEY_SPACE, '3', 'Z', '1', 'B'});
  EXPECT_EQ(box->GetEnteredText(), "bz13 ");
  Type({',', '.', '-', 320});
  EXPECT_EQ(box->GetEnteredText(), "bz13 ") << "punctuation and the keypad enter nothing";
}

TEST_F(DialogTextBox, BackspaceKeepsTheDefaultTextAndTheCaretBlinks) {
  cDialogTextBox* box = AddBox("box");
  box->SetDefaultText("Name: ");
  box->Clear();
  SetKeyFocus(box);
  Type({DIALOG_KEY_BACKSPACE});
  EXPECT_EQ(box->GetEnteredText(), "");
  EXPECT_EQ(Shown(box), "Name: |");
  Type({'X'});
  EXPECT_EQ(Shown(box), "Name: x|");
  Type({DIALOG_KEY_BACKSPACE});
  Type({DIALOG_KEY_BACKSPACE});
  EXPECT_EQ(Shown(box), "Name: |");
  // The caret shows for the first half of every second.
  for (int32_t i = 0; i < 4; ++i) Frame(0.1f);  // blink 0.6
  EXPECT_EQ(Shown(box), "Name: ");
  for (int32_t i = 0; i < 5; ++i) Frame(0.1f);  // 1.1 -> 0.1
  EXPECT_EQ(Shown(box), "Name: |");
  Type({DIALOG_KEY_ENTER});
  EXPECT_EQ(TakeMessages(), (Lines{"DIALOG 21 root box 1"}));
  // Losing the focus takes the caret away.
  SetKeyFocus(nullptr);
  Frame(0.1f);
  EXPECT_EQ(Shown(box), "Name: ");
}

TEST_F(DialogTextBox, OnlyVisibleBoxesWithAHighlightTakeTheFocus) {
  cDialogTextBox* bare = AddBox("bare", false);
  cDialogTextBox* hidden = AddBox("hidden");
  hidden->SetVisible(false, true);
  Type({'Q'});
  EXPECT_EQ(KeyFocusOwner(), nullptr);
  EXPECT_EQ(bare->GetEnteredText(), "");
  EXPECT_EQ(hidden->GetEnteredText(), "");
  EXPECT_EQ(Shown(bare), "");

  // Two boxes with highlights both take a key of one frame; the one updated
  // last keeps the focus.
  cDialogTextBox* first = AddBox("first");
  cDialogTextBox* second = AddBox("second");
  Type({'7'});
  EXPECT_EQ(first->GetEnteredText(), "7");
  EXPECT_EQ(second->GetEnteredText(), "7");
  EXPECT_EQ(KeyFocusOwner(), second);
}

}  // namespace
}  // namespace zqv
