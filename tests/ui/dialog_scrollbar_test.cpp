// The scroll bar in a window of 512 x 384 pixels at (0.25, 0.25) of a
// 1024 x 768 view, so the view is (0.25, 0.25)-(0.75, 0.75). The content's
// items are stacked rows of half the window's height.
#include "ui/controls/dialog_scrollbar.h"

#include <gtest/gtest.h>

#include "ui/controls/dialog_image.h"
#include "ui/controls/dialog_slider.h"
#include "ui/dialog.h"
#include "ui/dialog_values.h"
#include "widget_fixture.h"

namespace zqv {
namespace {

class DialogScrollbar : public WidgetFixture {
 protected:
  void Make(int32_t rows) {
    cDialog* window = AddTo<cDialog>(m_root, "window");
    window->SetDimension(0.25f, 0.25f, 0.25f, 0.25f);
    window->SetAlign(DIALOG_ALIGN_LEFT | DIALOG_ALIGN_TOP);
    window->SetPixelSize(512.0f, 384.0f);
    m_bar = AddTo<cDialogScrollbar>(window, "bar");
    m_bar->SetDimension(0.0f, 0.0f, 1.0f, 1.0f);
    m_content = AddTo<cDialog>(m_bar, "content");
    m_content->SetDimension(0.0f, 0.0f, 1.0f, 1.0f);
    for (int32_t i = 0; i < rows; ++i) {
      cDialog* row = AddTo<cDialog>(m_content, nullptr, false);
      row->SetDimension(0.0f, 0.5f * static_cast<float>(i), 1.0f, 0.5f * static_cast<float>(i) + 0.5f);
    }
    Frame();
    Frame();
  }
  float ContentTop() { return m_content->GetChild(0)->GetBaseRect().top; }
  void Drag(float x, float fromY, float toY) {
    Touch(0, x, fromY);
    Frame();
    Touch(0, x, toY);
    Frame();
    Frame();  // laid out where it was moved
    Lift(0);
    Frame();
  }

  cDialogScrollbar* m_bar = nullptr;
  cDialog* m_content = nullptr;
};

TEST_F(DialogScrollbar, ShortContentHidesTheSliderAndStaysInTheView) {
  Make(1);
  EXPECT_EQ(m_bar->GetChild(0), m_bar->GetSlider());
  EXPECT_TRUE(m_bar->GetSlider()->IsVertical());
  ExpectRect(m_bar->view, sDialogRect{0.25f, 0.25f, 0.75f, 0.75f}, "the window");
  EXPECT_FALSE(m_bar->GetSlider()->IsVisible());
  ExpectRect(m_content->GetOwnClip(), m_bar->view, "the content's clip");
  Drag(0.5f, 0.4f, 0.3f);
  EXPECT_NEAR(ContentTop(), 0.25f, 1e-5f) << "up: stays at the top";
  Drag(0.5f, 0.4f, 0.5f);
  EXPECT_NEAR(ContentTop(), 0.25f, 1e-5f) << "down: stays at the top";
  EXPECT_FALSE(m_bar->GetSlider()->IsVisible());
}

TEST_F(DialogScrollbar, BareContentScrollsAndAButtonInsideKeepsThePointer) {
  Make(4);
  EXPECT_TRUE(m_bar->GetSlider()->IsVisible());
  EXPECT_NEAR(m_bar->contentBounds.bottom, 0.25f + 1.0f + 0.01f, 1e-5f);
  Drag(0.6f, 0.4f, 0.5f);
  EXPECT_NEAR(ContentTop(), 0.25f, 1e-5f) << "not below the view's top";

  MakeTexture("button", 100, 100);
  auto* button = AddTo<cDialogImage>(m_content->GetChild(0), "button");
  button->SetTexture("button");
  button->SetTextureDimension("button", 1.0f);
  button->SetDimension(0.1f, 0.1f, 0.1f, 0.1f);
  button->SetAlign(DIALOG_ALIGN_LEFT | DIALOG_ALIGN_TOP);
  button->pointerPress.SetClickable(true);
  Frame();
  Drag(0.35f, 0.35f, 0.25f);
  EXPECT_NEAR(ContentTop(), 0.25f, 1e-5f) << "the button took the pointer";
  EXPECT_EQ(m_bar->heldPointer, 0);

  Drag(0.6f, 0.6f, 0.5f);
  EXPECT_NEAR(ContentTop(), 0.15f, 1e-5f) << "one to one with the pointer";
  const float top = ContentTop();
  Drag(0.6f, 0.7f, 0.1f);
  EXPECT_NEAR(m_content->GetChild(3)->GetBaseRect().bottom + 0.01f, 0.75f, 1e-5f) << "not above the view's bottom";
  EXPECT_LT(ContentTop(), top);
}

TEST_F(DialogScrollbar, MovingTheSliderCancelsTheGatheredDrag) {
  Make(4);
  m_bar->dragY = 0.05f;
  m_bar->updating = true;
  m_bar->GetSlider()->SetValue(1.0f, false, false);
  EXPECT_EQ(m_bar->dragY, 0.05f) << "the scroll bar's own change";
  m_bar->updating = false;
  m_bar->GetSlider()->SetValue(1.1f, false, false);
  EXPECT_EQ(m_bar->dragY, 0.0f);
  m_bar->dragY = 0.05f;
  m_bar->OnChildEvent(m_bar->GetSlider(), "onChange", 0);
  EXPECT_EQ(m_bar->dragY, 0.05f) << "other events change nothing";
}

TEST_F(DialogScrollbar, AddScrollMovesTheContentAtTheNextUpdateClamped) {
  Make(4);
  EXPECT_EQ(m_bar->scrolled, 0);
  m_bar->AddScroll(0.0f, -0.1f);
  EXPECT_EQ(m_bar->scrolled, 1);
  Frame();
  Frame();  // laid out where it was moved
  EXPECT_NEAR(ContentTop(), 0.15f, 1e-5f) << "by the amount";
  m_bar->AddScroll(0.0f, 2000.0f);
  Frame();
  Frame();
  EXPECT_NEAR(ContentTop(), 0.25f, 1e-5f) << "back to the top, no further";
  m_bar->AddScroll(0.0f, -2000.0f);
  Frame();
  Frame();
  EXPECT_NEAR(m_content->GetChild(3)->GetBaseRect().bottom + 0.01f, 0.75f, 1e-5f) << "to the bottom, no further";
}

}  // namespace
}  // namespace zqv
