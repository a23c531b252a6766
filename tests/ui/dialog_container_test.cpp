// The paged container: page changes at once and animated, swipes, and the
// shift and fade presentations stepped frame by frame.
#include "ui/controls/dialog_container.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/dialog_effects.h"
#include "widget_fixture.h"

namespace zqv {
namespace {

class DialogContainer : public WidgetFixture {
 protected:
  cDialogContainer* MakeContainer(int32_t pages = 3) {
    auto* container = AddTo<cDialogContainer>(m_root, "pages");
    container->SetDimension(0.0f, 0.0f, 1.0f, 1.0f);
    cDialog* holder = AddTo<cDialog>(container, "holder");
    for (int32_t i = 0; i < pages; ++i) AddTo<cDialog>(holder, ("page" + std::to_string(i)).c_str());
    NoteEvents(container, {"onChange"});
    return container;
  }
  static bool Text(cDialogContainer* container, const char* name, const char* value) {
    return container->SetProperty(name, value, DIALOG_PROPERTY_TEXT);
  }
};

TEST_F(DialogContainer, GotoStopsAtTheEnds) {
  cDialogContainer* container = MakeContainer();
  const float two = 2.0f;
  EXPECT_TRUE(container->SetProperty("index", &two, DIALOG_PROPERTY_NUMBER));
  EXPECT_EQ(container->index, 2);
  EXPECT_TRUE(container->GetPage(2)->IsVisible());
  EXPECT_FALSE(container->GetPage(0)->IsVisible());
  RunQueuedDialogEvents();
  EXPECT_EQ(TakeNotes(), (Lines{"pages.onChange"}));
  EXPECT_TRUE(Text(container, "goto", "next"));
  EXPECT_EQ(container->index, 2);
  EXPECT_TRUE(Text(container, "goto", "prev"));
  EXPECT_TRUE(Text(container, "goto", "prev"));
  EXPECT_EQ(container->index, 0);
  EXPECT_TRUE(Text(container, "goto", "prev"));
  EXPECT_EQ(container->index, 0);
  RunQueuedDialogEvents();
  EXPECT_EQ(TakeNotes(), (Lines{"pages.onChange", "pages.onChange"})) << "nothing at the ends";
  EXPECT_FALSE(Text(container, "goto", "sideways"));
  EXPECT_FALSE(container->SetProperty("speed", &two, DIALOG_PROPERTY_NUMBER));
  EXPECT_EQ(FindPager("pages"), nullptr) << "no control is a pager";
}

TEST_F(DialogContainer, ShiftAtSpeedTwoTakesHalfASecondAndIgnoresAnotherRequest) {
  cDialogContainer* container = MakeContainer();
  container->speed = 2.0f;
  container->GoTo(0);
  Frame();
  EXPECT_TRUE(Text(container, "gotoAnimate", "next"));
  EXPECT_TRUE(container->IsAnimating());
  EXPECT_FALSE(container->GetHolder()->IsEnabledHere(true));
  EXPECT_TRUE(container->GetPage(1)->IsVisible());
  EXPECT_EQ(container->to, 1.0f);
  Text(container, "gotoAnimate", "next");
  EXPECT_EQ(container->arriving, 1) << "ignored while animating";
  for (int32_t i = 0; i < 3; ++i) {
    Frame(0.125f);
    EXPECT_TRUE(container->IsAnimating()) << "after " << (i + 1) * 0.125f << " s";
    ExpectRect(container->GetPage(1)->GetDimensionRect(), {1.0f - 0.25f * static_cast<float>(i), 0.0f, 1.0f, 1.0f},
               "the arriving page at the start of the frame");
  }
  Frame(0.125f);
  EXPECT_FALSE(container->IsAnimating());
  EXPECT_EQ(container->index, 1);
  EXPECT_TRUE(container->GetHolder()->IsEnabledHere(true));
  EXPECT_TRUE(container->GetPage(1)->IsEnabledHere(true)) << "only the new page is enabled";
  EXPECT_FALSE(container->GetPage(0)->IsEnabledHere(true));
  EXPECT_FALSE(container->GetPage(0)->IsVisible());
  ExpectRect(container->GetPage(1)->GetDimensionRect(), {0.0f, 0.0f, 1.0f, 1.0f}, "in place");
}

TEST_F(DialogContainer, ASwipeOverATenthTurnsThePage) {
  cDialogContainer* container = MakeContainer();
  container->touchable = true;
  container->GoTo(1);
  // A slow drag within a tenth does nothing.
  Touch(0, 0.8f, 0.5f);
  Frame();
  Touch(0, 0.72f, 0.5f);
  Frame();
  Lift(0);
  Frame();
  EXPECT_FALSE(container->IsAnimating());
  Touch(0, 0.8f, 0.5f);
  Frame();
  EXPECT_TRUE(container->pressed);
  Touch(0, 0.65f, 0.5f);
  Frame();
  EXPECT_TRUE(container->IsAnimating());
  EXPECT_EQ(container->arriving, 2) << "to the left: the next page";
  EXPECT_FALSE(container->pressed);
  Lift(0);
  for (int32_t i = 0; i < 80; ++i) Frame();
  EXPECT_EQ(container->index, 2);
  // To the right: back.
  Touch(0, 0.3f, 0.5f);
  Frame();
  Touch(0, 0.45f, 0.5f);
  Frame();
  EXPECT_EQ(container->arriving, 1);
  EXPECT_EQ(container->animation, 2);
}

TEST_F(DialogContainer, AFadeEndsWithTheArrivingPagesEffect) {
  cDialogContainer* container = MakeContainer();
  container->effectType = CONTAINER_FADE;
  container->GoTo(0);
  for (int32_t i = 0; i < 30; ++i) Frame();
  container->AnimateNext();
  EXPECT_TRUE(DialogEffects().Has(container->GetPage(1), "visible"));
  EXPECT_TRUE(DialogEffects().Has(container->GetPage(0), "visible"));
  int32_t frames = 0;
  while (container->IsAnimating() && frames < 200) {
    EXPECT_TRUE(DialogEffects().Has(container->GetPage(1), "all"));
    Frame();
    ++frames;
  }
  EXPECT_FALSE(container->IsAnimating());
  EXPECT_FALSE(DialogEffects().Has(container->GetPage(1), "all"));
  EXPECT_EQ(container->index, 1);
  EXPECT_EQ(container->GetPage(1)->GetAlpha(), 255.0f);
}

TEST_F(DialogContainer, AHarmonicaOfOnePageStandsAtItsHalfWidth) {
  cDialogContainer* container = MakeContainer(1);
  container->effectType = CONTAINER_HARMONICA;
  container->GetPage(0)->SetDimension(0.0f, 0.0f, 0.4f, 1.0f);
  container->GoTo(0);
  Frame();
  // Placed after this frame's layout, from the page's laid-out width.
  cDialogBase* page = container->GetPage(0);
  const float halfWidth = page->GetBaseRect().Width() * 0.5f / container->GetBaseRect().Width();
  ASSERT_GT(halfWidth, 0.0f);
  EXPECT_NEAR(page->GetDimensionRect().left, halfWidth, 1e-6f);
  EXPECT_EQ(page->GetDimensionRect().top, 0.5f);
}

}  // namespace
}  // namespace zqv
