// The push button fed frame by frame through the mouse: its looks, its
// script events, its state messages, its properties and a disabled button.
#include "ui/controls/dialog_button.h"

#include <gtest/gtest.h>

#include "ui/controls/dialog_image.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog_message.h"
#include "widget_fixture.h"

namespace zqv {
namespace {

const std::vector<std::string> kButtonEvents = {"onClick", "onPress",         "onUp", "onClickUp", "onLostFocus",
                                                "changed", "onChangedTexture"};

class DialogButton : public WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    MakeTexture("up", 128, 128);
    MakeTexture("down", 128, 128);
    m_button = AddTo<cDialogButton>(m_root, "btn");
    m_button->SetDimension(0.2f, 0.2f, 0.6f, 0.6f);
    m_button->SetTexture("up");
    m_button->SetSecondaryTexture("down");
    NoteEvents(m_button, kButtonEvents);
    Frame();
    TakeNotes();
  }
  cDialogButton* m_button = nullptr;
};

TEST_F(DialogButton, AClickSwapsTheLooksAndReportsEachStep) {
  m_button->SetPressEvent(true);
  cDialogImage* normal = m_button->GetNormalImage();
  cDialogImage* secondary = m_button->GetSecondaryImage();
  EXPECT_EQ(m_button->GetChild(0), normal);
  EXPECT_EQ(m_button->GetChild(3), m_button->GetSecondaryLabel());
  EXPECT_FALSE(secondary->IsVisible());

  Touch(0, 0.25f, 0.25f);
  Frame();
  EXPECT_EQ(TakeNotes(), (Lines{"btn.onClick"}));
  EXPECT_FALSE(m_button->IsNormalLook());
  EXPECT_FALSE(normal->IsVisible());
  EXPECT_TRUE(secondary->IsVisible());
  EXPECT_TRUE(m_button->GetSecondaryLabel()->IsVisible());
  EXPECT_NE(secondary->pointerPress.CapturedPointer(), 0) << "the pointer moved to the shown picture";
  EXPECT_EQ(normal->pointerPress.CapturedPointer(), 0);
  EXPECT_TRUE(TakeMessages().empty());

  for (int frame = 0; frame < 2; ++frame) {
    Frame();
    EXPECT_EQ(TakeNotes(), (Lines{"btn.onPress"})) << "every held frame";
    EXPECT_EQ(TakeMessages(), (Lines{"DIALOG 4 root btn 5"}));
  }
  ExpectRect(secondary->GetBaseDimension(), normal->GetBaseDimension(), "the pressed picture takes the normal's place");

  Lift(0);
  Frame();
  EXPECT_EQ(TakeNotes(), (Lines{"btn.onPress", "btn.onUp", "btn.onClickUp"}));
  EXPECT_EQ(TakeMessages(), (Lines{"DIALOG 4 root btn 5", "DIALOG 4 root btn 1"}));
  EXPECT_TRUE(m_button->IsNormalLook());
  EXPECT_TRUE(normal->IsVisible());
  EXPECT_FALSE(secondary->IsVisible());
  EXPECT_TRUE(CapturedPointers().empty());
}

TEST_F(DialogButton, ReleasedElsewhereLosesFocusAndOnlyKindsOneAndFiveReport) {
  Touch(0, 0.25f, 0.25f);
  Frame();
  Frame();
  TakeNotes();
  Touch(0, 0.9f, 0.9f);
  Frame();
  EXPECT_TRUE(m_button->IsNormalLook()) << "leaving shows the normal look again";
  EXPECT_NE(m_button->GetNormalImage()->pointerPress.CapturedPointer(), 0);
  Frame();
  Lift(0);
  Frame();
  EXPECT_EQ(TakeNotes(), (Lines{"btn.onLostFocus"}));
  EXPECT_TRUE(TakeMessages().empty()) << "no press messages without pressEvent";
  EXPECT_TRUE(CapturedPointers().empty());

  for (int32_t kind : {0, 1, 2, 3, 4, 5}) {
    bool reports = kind == 1 || kind == 5;
    EXPECT_EQ(FormatControlMessage(m_button, kind).empty(), !reports) << kind;
  }
}

TEST_F(DialogButton, WithoutASecondaryPictureTheLookStaysButEveryEventComes) {
  auto* plain = AddTo<cDialogButton>(m_root, "plain");
  plain->SetDimension(0.7f, 0.7f, 0.9f, 0.9f);
  plain->SetTexture("up");
  plain->SetPressEvent(true);
  NoteEvents(plain, kButtonEvents);
  Frame();
  TakeNotes();
  Click(0.72f, 0.72f);
  EXPECT_EQ(TakeNotes(), (Lines{"plain.onClick", "plain.onPress", "plain.onPress", "plain.onUp", "plain.onClickUp"}));
  EXPECT_TRUE(plain->IsNormalLook());
  plain->SetNormalLook(false);
  EXPECT_TRUE(plain->IsNormalLook()) << "no pressed look without its picture";
}

TEST_F(DialogButton, OverlayKeepsTheNormalPictureAndResetRestoresTheStoredName) {
  m_button->SetOverlay(true);
  EXPECT_TRUE(m_button->SetProperty("image", "down", DIALOG_PROPERTY_TEXT));
  EXPECT_EQ(TakeNotes(), Lines{}) << "events run at the next frame";
  Frame();
  EXPECT_EQ(TakeNotes(), (Lines{"btn.changed"}));
  EXPECT_STREQ(m_button->GetTexture(), "up") << "the stored name stays";
  EXPECT_EQ(m_button->GetNormalImage()->GetTexture(), "down");

  m_button->SetNormalLook(false);
  EXPECT_TRUE(m_button->GetNormalImage()->IsVisible()) << "overlay: the normal picture stays";
  EXPECT_TRUE(m_button->GetSecondaryImage()->IsVisible());
  m_button->OnPropertyChanged(m_root, "reset", nullptr);
  EXPECT_TRUE(m_button->IsNormalLook());
  EXPECT_EQ(m_button->GetNormalImage()->GetTexture(), "up");
  EXPECT_FALSE(m_button->GetSecondaryImage()->IsVisible());
}

TEST_F(DialogButton, TexturesAndLabelProperties) {
  m_button->SetTexture("up");
  m_button->SetTexture("down");
  m_button->SetTexture("down");
  Frame();
  EXPECT_EQ(TakeNotes(), (Lines{"btn.changed", "btn.onChangedTexture"})) << "only a new name";

  float size = 66.0f;
  EXPECT_TRUE(m_button->SetProperty("labelSize", &size, DIALOG_PROPERTY_NUMBER));
  for (cDialogText* label : {m_button->GetLabel(), m_button->GetSecondaryLabel()}) {
    EXPECT_EQ(label->GetFontSize(), 66);
    EXPECT_EQ(label->GetScale(), 2.0f);
  }
  float colour[4] = {10, 20, 30, 40};
  EXPECT_TRUE(m_button->SetProperty("labelColor", colour, DIALOG_PROPERTY_VECTOR));
  EXPECT_EQ(m_button->GetSecondaryLabel()->GetColor().b, 30.0f);
  EXPECT_TRUE(m_button->SetProperty("text", "Play", DIALOG_PROPERTY_TEXT));
  EXPECT_EQ(m_button->GetSecondaryLabel()->GetDisplayText(), u"Play");
  EXPECT_TRUE(m_button->SetProperty("langID", "menu_play", DIALOG_PROPERTY_TEXT));
  EXPECT_EQ(m_button->GetLabel()->GetTextID(), "menu_play");
  EXPECT_FALSE(m_button->SetProperty("labelSize", "66", DIALOG_PROPERTY_TEXT));
  EXPECT_FALSE(m_button->SetProperty("press", nullptr, DIALOG_PROPERTY_NONE)) << "without pressEvent";
  EXPECT_TRUE(m_button->SetProperty("flip", "vertical", DIALOG_PROPERTY_TEXT));
  EXPECT_EQ(m_button->GetSecondaryImage()->GetFlip(), DIALOG_FLIP_VERTICAL);
  EXPECT_EQ(m_button->GetValue(), -1.0f);
}

TEST_F(DialogButton, ADisabledButtonSwapsButReportsOnlyLostFocus) {
  m_root->SetDisabled(true);
  m_button->SetPressEvent(true);
  Touch(0, 0.25f, 0.25f);
  Frame();
  EXPECT_FALSE(m_button->IsNormalLook()) << "it still shows its pressed look";
  Frame();
  Lift(0);
  Frame();
  EXPECT_TRUE(TakeNotes().empty());
  EXPECT_TRUE(TakeMessages().empty());

  Touch(0, 0.25f, 0.25f);
  Frame();
  Touch(0, 0.9f, 0.9f);
  Frame();
  Lift(0);
  Frame();
  EXPECT_EQ(TakeNotes(), (Lines{"btn.onLostFocus"}));
  Frame();
  ASSERT_FALSE(Quads().empty());
  EXPECT_EQ(Quads().front().colour, 0xFF7F7F7Fu) << "half brightness";
}

}  // namespace
}  // namespace zqv
