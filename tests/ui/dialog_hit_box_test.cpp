// The invisible hit box over the mouse: a box at (0.25, 0.25) with areas
// relative to its top-left corner, a screen that hears the broadcasts and a
// control that receives the messages as the box's target.
#include "ui/controls/dialog_hit_box.h"

#include <gtest/gtest.h>

#include "kernel/event_control.h"
#include "support/recording_screen.h"
#include "ui/dialog.h"
#include "widget_fixture.h"

namespace zqv {
namespace {

// Notes every child event it is handed.
class cTargetControl : public cDialog {
 public:
  explicit cTargetControl(const char* controlName) : cDialog(controlName) {}
  void OnChildEvent(cDialogBase* child, const std::string& event, int32_t value) override {
    heard.push_back(std::string(child->GetName()) + ":" + event + ":" + std::to_string(value));
  }
  std::vector<std::string> heard;
};

class DialogHitBox : public WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    m_kernel->m_eventControl = new cXEventControl(m_kernel);
    auto* screen = new RecordingScreen("menu", &m_screenLog);
    m_kernel->m_eventControl->AddEntry(screen);
    m_kernel->m_eventControl->SetNextEntry(screen);
    for (int i = 0; i < 3; ++i) m_kernel->m_eventControl->Update();
    m_screenLog.clear();

    m_target = AddTo<cTargetControl>(m_root, "receiver");
    m_box = AddTo<cDialogHitBox>(m_root, "box");
    m_box->SetDimension(0.25f, 0.25f, 0.75f, 0.75f);
    m_box->SetTarget("receiver");
    NoteEvents(m_box, {"onClick", "onClick_0", "onClick_1"});
    Frame();
  }
  void TearDown() override {
    delete m_kernel->m_eventControl;
    m_kernel->m_eventControl = nullptr;
    WidgetFixture::TearDown();
  }

  // One frame and the next, in which the queued events run.
  void Frames() {
    Frame();
    Frame();
  }

  std::vector<std::string> m_screenLog;
  cTargetControl* m_target = nullptr;
  cDialogHitBox* m_box = nullptr;
};

TEST_F(DialogHitBox, OfTwoOverlappingAreasOnlyTheFirstFiresOnceOnPress) {
  m_box->AddArea(sDialogRect{0.0f, 0.0f, 0.3f, 0.3f}, "first");
  m_box->AddArea(sDialogRect{0.1f, 0.1f, 0.5f, 0.5f}, "second");
  Touch(0, 0.45f, 0.45f);  // inside both
  Frames();
  EXPECT_EQ(m_screenLog, (std::vector<std::string>{"menu.msg:first"}));
  EXPECT_EQ(m_target->heard, (std::vector<std::string>{"box:first:0"}));
  EXPECT_EQ(TakeMessages(), (Lines{"DIALOG 9 root box 0 1"}));
  EXPECT_EQ(TakeNotes(), (Lines{"box.onClick_0", "box.onClick"}));

  // Held and released: nothing more.
  Frames();
  Lift(0);
  Frames();
  EXPECT_EQ(m_screenLog.size(), 1u);
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_TRUE(TakeNotes().empty());

  // Only in the second area: that one fires.
  Touch(0, 0.25f + 0.4f, 0.25f + 0.4f);
  Frames();
  EXPECT_EQ(m_box->GetLastArea(), 1);
  EXPECT_EQ(TakeMessages(), (Lines{"DIALOG 9 root box 1 1"}));
  EXPECT_EQ(TakeNotes(), (Lines{"box.onClick_1", "box.onClick"}));
}

TEST_F(DialogHitBox, AReleaseAreaIgnoresATouchThatSlidIn) {
  m_box->SetPress(false);
  m_box->AddArea(sDialogRect{0.0f, 0.0f, 0.2f, 0.2f}, "tap");
  Touch(0, 0.1f, 0.1f);  // outside the box
  Frames();
  Touch(0, 0.3f, 0.3f);  // slid in
  Frames();
  Lift(0);
  Frames();
  EXPECT_TRUE(m_screenLog.empty());
  EXPECT_TRUE(TakeMessages().empty());

  Touch(0, 0.3f, 0.3f);
  Frames();
  EXPECT_TRUE(TakeMessages().empty()) << "nothing on the press";
  Lift(0);
  Frames();
  EXPECT_EQ(m_screenLog, (std::vector<std::string>{"menu.msg:tap"}));
  EXPECT_EQ(TakeMessages(), (Lines{"DIALOG 9 root box 0 1"}));
}

TEST_F(DialogHitBox, AnAreaWithoutAMessageBroadcastsNothing) {
  m_box->AddArea(sDialogRect{0.0f, 0.0f, 0.2f, 0.2f}, nullptr);
  Touch(0, 0.3f, 0.3f);
  Frames();
  EXPECT_TRUE(m_screenLog.empty());
  EXPECT_TRUE(m_target->heard.empty());
  EXPECT_EQ(TakeMessages(), (Lines{"DIALOG 9 root box 0 1"}));
  EXPECT_EQ(TakeNotes(), (Lines{"box.onClick_0", "box.onClick"}));
}

TEST_F(DialogHitBox, ATargetThatIsNoControlStillBroadcasts) {
  m_box->SetTarget("nobody");
  m_box->AddArea(sDialogRect{0.0f, 0.0f, 0.2f, 0.2f}, "go");
  Touch(0, 0.3f, 0.3f);
  Frames();
  EXPECT_EQ(m_screenLog, (std::vector<std::string>{"menu.msg:go"}));
  EXPECT_TRUE(m_target->heard.empty());
  EXPECT_EQ(TakeNotes(), (Lines{"box.onClick_0", "box.onClick"}));
}

}  // namespace
}  // namespace zqv
