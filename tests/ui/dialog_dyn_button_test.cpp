// The dynamic button fed frame by frame through the mouse: its two looks
// with the pointer handed between its borders, its events and messages,
// its click sound phases and its properties.
#include "ui/controls/dialog_dyn_button.h"

#include <gtest/gtest.h>

#include "ui/controls/dialog_border.h"
#include "ui/controls/dialog_image.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog_message.h"
#include "widget_fixture.h"

namespace zqv {
namespace {

const std::vector<std::string> kEvents = {"onClick", "onPress",         "onUp", "onClickUp", "onLostFocus",
                                          "changed", "onChangedTexture"};

class DialogDynButton : public WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    for (const char* base : {"rest", "held"}) {
      for (int32_t piece = 0; piece < cDialogBorder::PIECE_COUNT; ++piece) {
        MakeTexture(std::string(base) + cDialogBorder::PieceName(static_cast<cDialogBorder::PIECE>(piece)), 16, 16);
      }
    }
    m_button = MakeButton("dyn", true);
  }

  cDialogDynButton* MakeButton(const char* name, bool withSecondary) {
    auto* button = AddTo<cDialogDynButton>(m_root, name);
    // 256 x 192 view pixels: the borders' 0, 0, 1, 1 are fractions of it.
    button->SetPixelSize(256.0f, 192.0f);
    button->SetDimension(0.25f, 0.25f, 0.5f, 0.5f);
    button->SetTexture("rest");
    if (withSecondary) button->SetSecondaryTexture("held");
    NoteEvents(button, kEvents);
    Frame();
    TakeNotes();
    return button;
  }

  // The centre piece, where the tests press.
  static cDialogImage* Centre(cDialogBorder* border) { return border->GetPiece(cDialogBorder::MC); }

  cDialogDynButton* m_button = nullptr;
};

TEST_F(DialogDynButton, PressShowsTheHeldLookAndTheReleaseTheNormalOne) {
  EXPECT_EQ(m_button->GetChild(0), m_button->GetNormalBorder());
  EXPECT_EQ(m_button->GetChild(1), m_button->GetSecondaryBorder());
  EXPECT_EQ(m_button->GetChild(2), m_button->GetLabel());
  EXPECT_EQ(m_button->GetChild(3), m_button->GetSecondaryLabel());
  EXPECT_EQ(DialogRegistry().count("normal"), 0u) << "inner controls are not registered";
  EXPECT_FALSE(m_button->GetSecondaryBorder()->IsVisible());
  EXPECT_TRUE(Centre(m_button->GetNormalBorder())->pointerPress.IsClickable());
  EXPECT_FALSE(Centre(m_button->GetSecondaryBorder())->pointerPress.IsClickable());

  Touch(0, 0.375f, 0.375f);
  Frame();
  EXPECT_EQ(TakeNotes(), (Lines{"dyn.onClick"}));
  EXPECT_FALSE(m_button->IsNormalShown());
  EXPECT_FALSE(m_button->GetNormalBorder()->IsVisible());
  EXPECT_TRUE(m_button->GetSecondaryBorder()->IsVisible());
  EXPECT_FALSE(m_button->GetLabel()->IsVisible());
  EXPECT_TRUE(m_button->GetSecondaryLabel()->IsVisible());
  EXPECT_TRUE(Centre(m_button->GetSecondaryBorder())->pointerPress.IsClickable());
  int32_t held = Centre(m_button->GetSecondaryBorder())->pointerPress.CapturedPointer();
  EXPECT_EQ(held, 1) << "the held border took the pointer";
  EXPECT_EQ(Centre(m_button->GetNormalBorder())->pointerPress.CapturedPointer(), 0);

  for (int frame = 0; frame < 2; ++frame) {
    Frame();
    EXPECT_EQ(TakeNotes(), Lines{}) << "no lost pointer across the switch, no onPress without pressEvent";
    EXPECT_FALSE(m_button->IsNormalShown());
    EXPECT_EQ(Centre(m_button->GetSecondaryBorder())->pointerPress.CapturedPointer(), held);
  }
  EXPECT_TRUE(TakeMessages().empty()) << "no phase 5 without pressEvent";

  Lift(0);
  Frame();
  EXPECT_EQ(TakeNotes(), (Lines{"dyn.onUp", "dyn.onClickUp"}));
  EXPECT_EQ(TakeMessages(), (Lines{"DIALOG 22 root dyn 1"}));
  EXPECT_TRUE(m_button->IsNormalShown());
  EXPECT_TRUE(m_button->GetNormalBorder()->IsVisible());
  EXPECT_TRUE(CapturedPointers().empty());

  for (int32_t phase : {0, 1, 2, 3, 4, 5}) {
    EXPECT_EQ(FormatControlMessage(m_button, phase).empty(), phase != 1 && phase != 5) << phase;
  }
}

TEST_F(DialogDynButton, SlidingOffShowsTheNormalLookAndReleasingAwayLosesFocus) {
  Touch(0, 0.375f, 0.375f);
  Frame();
  Frame();
  TakeNotes();
  Touch(0, 0.9f, 0.9f);
  Frame();
  EXPECT_TRUE(m_button->IsNormalShown()) << "focusOff";
  EXPECT_NE(Centre(m_button->GetNormalBorder())->pointerPress.CapturedPointer(), 0) << "handed back";
  Lift(0);
  Frame();
  EXPECT_EQ(TakeNotes(), (Lines{"dyn.onLostFocus"}));
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(DialogDynButton, WithoutASecondaryTextureTheLookStaysButTheEventsCome) {
  cDialogDynButton* plain = MakeButton("plain", false);
  plain->SetDimension(0.6f, 0.6f, 0.85f, 0.85f);
  Frame();
  Click(0.75f, 0.75f);
  EXPECT_EQ(TakeNotes(), (Lines{"plain.onClick", "plain.onUp", "plain.onClickUp"}));
  EXPECT_TRUE(plain->IsNormalShown());
  plain->ShowNormal(false);
  EXPECT_TRUE(plain->IsNormalShown());
}

TEST_F(DialogDynButton, PressEventGivesOnPressAndPhaseFiveEveryHeldFrame) {
  m_button->SetPressEvent(true);
  Touch(0, 0.375f, 0.375f);
  Frame();
  TakeNotes();
  for (int frame = 0; frame < 3; ++frame) {
    Frame();
    EXPECT_EQ(TakeNotes(), (Lines{"dyn.onPress"}));
    EXPECT_EQ(TakeMessages(), (Lines{"DIALOG 22 root dyn 5"}));
  }
  Lift(0);
  Frame();
  EXPECT_EQ(TakeMessages(), (Lines{"DIALOG 22 root dyn 5", "DIALOG 22 root dyn 1"}));
}

TEST_F(DialogDynButton, ReportsGoOnToTheParent) {
  struct cWatcher : cDialog {
    using cDialog::cDialog;
    void OnChildEvent(cDialogBase* child, const std::string& event, int32_t) override {
      seen.push_back(std::string(child->GetName()) + " " + event);
    }
    std::vector<std::string> seen;
  };
  auto* watcher = AddTo<cWatcher>(m_root, "watcher");
  auto* inner = AddTo<cDialogDynButton>(watcher, "inner");
  inner->SetPixelSize(256.0f, 192.0f);
  inner->SetDimension(0.6f, 0.6f, 0.85f, 0.85f);
  inner->SetTexture("rest");
  Frame();
  Click(0.75f, 0.75f);
  EXPECT_EQ(watcher->seen, (std::vector<std::string>{"inner down", "inner press", "inner press", "inner up"}))
      << "the release frame still holds the pointer over the button";
}

TEST_F(DialogDynButton, TexturesRaiseTheirEventsOnlyOnAChange) {
  m_button->SetTexture("held");
  m_button->SetTexture("held");
  Frame();
  EXPECT_EQ(TakeNotes(), (Lines{"dyn.changed", "dyn.onChangedTexture"}));
  EXPECT_STREQ(m_button->GetTexture(), "held");

  EXPECT_TRUE(m_button->SetProperty("texture", "rest", DIALOG_PROPERTY_TEXT));
  Frame();
  EXPECT_EQ(TakeNotes(), (Lines{"dyn.changed"})) << "the property raises changed only";
  EXPECT_STREQ(m_button->GetNormalBorder()->GetTexture(), "rest");
  EXPECT_STREQ(m_button->GetTexture(), "held") << "the kept name is SetTexture's";
  EXPECT_TRUE(m_button->SetProperty("secondaryImage", "rest", DIALOG_PROPERTY_TEXT));
  EXPECT_STREQ(m_button->GetSecondaryBorder()->GetTexture(), "rest");
}

TEST_F(DialogDynButton, ClickSoundOnlyForTheExactPhase) {
  EnableClickSound();
  struct sCase {
    int32_t soundWhen;
    bool onPress, onRelease;
  };
  for (const sCase& c : {sCase{1, false, true}, sCase{2, true, false}, sCase{3, false, false}}) {
    m_button->SetSoundWhen(c.soundWhen);
    ClickPlayed();
    Touch(0, 0.375f, 0.375f);
    Frame();
    EXPECT_EQ(ClickPlayed(), c.onPress) << c.soundWhen;
    Frame();
    Lift(0);
    Frame();
    EXPECT_EQ(ClickPlayed(), c.onRelease) << c.soundWhen;
  }
}

TEST_F(DialogDynButton, PropertiesAndTheirAnswers) {
  const float size = 66.0f;
  const float colour[4] = {10.0f, 20.0f, 30.0f, 40.0f};
  const float rect[4] = {0.1f, 0.2f, 0.3f, 0.4f};
  EXPECT_TRUE(m_button->SetProperty("labelSize", &size, DIALOG_PROPERTY_NUMBER));
  for (cDialogText* label : {m_button->GetLabel(), m_button->GetSecondaryLabel()}) {
    EXPECT_EQ(label->GetFontSize(), 66);
    EXPECT_FLOAT_EQ(label->GetScale(), 2.0f);
  }
  EXPECT_TRUE(m_button->SetProperty("labelColor", colour, DIALOG_PROPERTY_VECTOR));
  EXPECT_FLOAT_EQ(m_button->GetSecondaryLabel()->GetColor().a, 40.0f);
  EXPECT_TRUE(m_button->SetProperty("labelDimension", rect, DIALOG_PROPERTY_VECTOR));
  ExpectRect(m_button->GetLabel()->GetDimensionRect(), sDialogRect{0.1f, 0.2f, 0.3f, 0.4f}, "label dimension");
  EXPECT_TRUE(m_button->SetProperty("label", "Go", DIALOG_PROPERTY_TEXT));
  EXPECT_EQ(m_button->GetSecondaryLabel()->GetLiteralText(), u"Go");
  EXPECT_TRUE(m_button->SetProperty("labelID", "menu.go", DIALOG_PROPERTY_TEXT));
  EXPECT_EQ(m_button->GetLabel()->GetTextID(), "menu.go");

  m_button->SetPressEvent(true);
  EXPECT_FALSE(m_button->SetProperty("down", nullptr, DIALOG_PROPERTY_NONE));
  EXPECT_FALSE(m_button->SetProperty("press", nullptr, DIALOG_PROPERTY_NONE));
  EXPECT_FALSE(m_button->SetProperty("up", nullptr, DIALOG_PROPERTY_NONE));
  Frame();
  EXPECT_EQ(TakeNotes(), (Lines{"dyn.onClick", "dyn.onPress", "dyn.onUp", "dyn.onClickUp"})) << "raised by hand";
  EXPECT_EQ(TakeMessages(), (Lines{"DIALOG 22 root dyn 5", "DIALOG 22 root dyn 1"}));
  EXPECT_FALSE(m_button->SetProperty("flip", "horizontal", DIALOG_PROPERTY_TEXT)) << "borders take no flip";
  EXPECT_FALSE(m_button->SetProperty("labelSize", "66", DIALOG_PROPERTY_TEXT));

  m_button->ShowNormal(false);
  m_button->OnPropertyChanged(m_root, "reset", nullptr);
  EXPECT_TRUE(m_button->IsNormalShown()) << "reset brings back the normal look";
}

}  // namespace
}  // namespace zqv
