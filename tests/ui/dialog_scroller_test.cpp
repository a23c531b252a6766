// The scroller, dragged with the mouse (pointer 0) or a touch frame by frame:
// the glide, the snapping creep, the ends and the pointer rules.
#include "ui/controls/dialog_scroller.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ui/input/dialog_pointer.h"
#include "widget_fixture.h"

namespace zqv {
namespace {

class DialogScroller : public WidgetFixture {
 protected:
  // A full-screen scroller whose content holds four items 0.25 apart; the
  // content is the given width, so it ends at -width. Content higher than
  // wide would scroll vertically.
  cDialogScroller* MakeScroller(float contentWidth = 1.0f) {
    auto* scroller = AddTo<cDialogScroller>(m_root, "scroller");
    scroller->SetDimension(0.0f, 0.0f, 1.0f, 1.0f);
    cDialog* content = AddTo<cDialog>(scroller, "content");
    content->SetDimension(0.0f, 0.0f, contentWidth, 0.4f);
    for (int32_t i = 0; i < 4; ++i) {
      cDialog* item = AddTo<cDialog>(content, ("item" + std::to_string(i)).c_str());
      item->SetDimension(0.25f * static_cast<float>(i), 0.0f, 1.0f, 1.0f);
    }
    NoteEvents(scroller, {"onValueChanged"});
    // As the element reader's "value" does: the content is taken in by the
    // first update.
    scroller->SelectIndex(0, false);
    Frame();
    return scroller;
  }
  // A drag of the mouse through the x positions, then the release.
  void Drag(std::initializer_list<float> xs) {
    for (float x : xs) {
      Touch(0, x, 0.5f);
      Frame();
    }
    Lift(0);
    Frame();
  }
};

TEST_F(DialogScroller, AFlickGlidesOnLosingATwelfthPerFrame) {
  cDialogScroller* scroller = MakeScroller();
  scroller->snapToGrid = false;
  Drag({0.5f, 0.45f});
  EXPECT_FALSE(scroller->GetFocusFlag());
  EXPECT_NEAR(scroller->velocity, 0.05f, 1e-6f) << "the last frame's movement";
  float expectedLeft = scroller->current.left;
  float velocity = scroller->velocity;
  int32_t frames = 0;
  while (scroller->gliding && frames < 200) {
    Frame();
    ++frames;
    velocity *= 1.0f - 0.08333f;
    if (std::fabs(velocity) < 0.002f) break;
    expectedLeft -= velocity;
    ASSERT_NEAR(scroller->current.left, expectedLeft, 1e-5f) << "frame " << frames;
  }
  EXPECT_FALSE(scroller->gliding);
  EXPECT_EQ(scroller->velocity, 0.0f);
  EXPECT_GT(frames, 30) << "0.05 x (11/12)^n falls below 0.002 after about 37 frames";
  EXPECT_LT(frames, 45);
  ExpectRect(FindDialog("content")->GetDimensionRect(), scroller->current, "the content follows");
}

TEST_F(DialogScroller, SnappingCreepsToTheNearestItem) {
  cDialogScroller* scroller = MakeScroller();
  Drag({0.5f, 0.25f, 0.24f});
  ASSERT_NEAR(scroller->ScrollOffset(), 0.26f, 1e-5f);
  bool crept = false;
  for (int32_t i = 0; i < 100 && scroller->gliding; ++i) {
    const float before = scroller->ScrollOffset();
    Frame();
    if (std::fabs(scroller->velocity) == 0.005f) {
      EXPECT_NEAR(before - scroller->ScrollOffset(), 0.005f, 1e-6f);
      crept = true;
    }
  }
  EXPECT_TRUE(crept);
  EXPECT_FALSE(scroller->gliding);
  EXPECT_EQ(scroller->GetIndex(), 1);
  EXPECT_NEAR(scroller->ScrollOffset(), 0.25f, 1e-6f) << "settled exactly on the item";
  EXPECT_EQ(TakeNotes(), (Lines{"scroller.onValueChanged"}));
  EXPECT_EQ(TakeMessages(), (Lines{"DIALOG 14 root scroller 1 2"}));

  // Settling on the same item again reports nothing.
  scroller->Scroll(0.003f);
  for (int32_t i = 0; i < 20; ++i) Frame();
  EXPECT_EQ(scroller->GetIndex(), 1);
  EXPECT_TRUE(TakeNotes().empty());
}

TEST_F(DialogScroller, DraggingPastTheEndClampsAndSelectsTheLastItemOnce) {
  cDialogScroller* scroller = MakeScroller(0.5f);
  Touch(0, 0.9f, 0.5f);
  Frame();
  Touch(0, 0.2f, 0.5f);
  Frame();
  EXPECT_NEAR(scroller->current.left, -0.5f, 1e-6f);
  EXPECT_EQ(scroller->GetIndex(), 3);
  EXPECT_EQ(TakeNotes(), (Lines{"scroller.onValueChanged"})) << "run at once";
  Touch(0, 0.1f, 0.5f);
  Frame();
  Lift(0);
  Frame();
  Frame();
  EXPECT_NEAR(scroller->current.left, -0.5f, 1e-6f);
  EXPECT_TRUE(TakeNotes().empty());
  // And back past the start.
  Drag({0.1f, 0.95f});
  EXPECT_EQ(scroller->current.left, 0.0f);
  EXPECT_EQ(scroller->GetIndex(), 0);
  EXPECT_EQ(TakeNotes(), (Lines{"scroller.onValueChanged"}));
}

TEST_F(DialogScroller, OneFingerDragsAndDisablingLetsItGo) {
  // Touch slots from 3 on: the first three are the mouse's buttons.
  cDialogScroller* scroller = MakeScroller();
  scroller->snapToGrid = false;
  Touch(3, 0.6f, 0.5f);
  Frame();
  ASSERT_EQ(scroller->capturedId, 4);
  EXPECT_TRUE(IsDialogPointerCaptured(3, false)) << "the id minus one is captured";
  Touch(4, 0.5f, 0.5f);
  Frame();
  Touch(4, 0.3f, 0.5f);
  Frame();
  EXPECT_EQ(scroller->capturedId, 4) << "a second finger does not take over";
  EXPECT_EQ(scroller->current.left, 0.0f);
  Touch(3, 0.55f, 0.5f);
  Frame();
  const float moved = scroller->current.left;
  EXPECT_LT(moved, -0.04f) << "the first finger drags";

  scroller->SetEnable(false);
  EXPECT_EQ(scroller->capturedId, 0);
  EXPECT_FALSE(scroller->GetFocusFlag());
  EXPECT_FALSE(IsDialogPointerCaptured(3, false));
  Touch(3, 0.3f, 0.5f);
  Frame();
  EXPECT_EQ(scroller->current.left, moved);
}

TEST_F(DialogScroller, SelectIndexAndScroll) {
  cDialogScroller* scroller = MakeScroller();
  Frame();
  scroller->SelectIndex(2, false);
  EXPECT_EQ(scroller->GetIndex(), 2);
  EXPECT_NEAR(scroller->current.left, -0.5f, 1e-6f);
  scroller->SelectIndex(9, false);
  EXPECT_EQ(scroller->GetIndex(), 3) << "clamped";
  scroller->SelectIndex(3, true);
  RunQueuedDialogEvents();
  EXPECT_EQ(TakeNotes(), (Lines{"scroller.onValueChanged", "scroller.onValueChanged", "scroller.onValueChanged"}));
  const float v = 0.01f;
  EXPECT_TRUE(scroller->SetProperty("scroll", &v, DIALOG_PROPERTY_NUMBER));
  EXPECT_NEAR(scroller->velocity, 0.006f, 1e-7f);
  EXPECT_TRUE(scroller->gliding);
  EXPECT_FALSE(scroller->SetProperty("scroll", "x", DIALOG_PROPERTY_TEXT));
}

}  // namespace
}  // namespace zqv
