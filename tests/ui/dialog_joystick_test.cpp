// The on-screen stick held through the mouse: a 200-pixel frame centred at
// the middle of the view, so the knob's circle has a radius of 100 pixels.
#include "ui/controls/dialog_joystick.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ui/controls/dialog_image.h"
#include "widget_fixture.h"

namespace zqv {
namespace {

class DialogJoystick : public WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    MakeTexture("ring", 200, 200);
    MakeTexture("knob", 40, 40);
    m_stick = AddTo<cDialogJoystick>(m_root, "stick");
    m_stick->SetDimension(0.5f, 0.5f, 0.5f, 0.5f);
    m_stick->GetFrame()->SetTexture("ring");
    m_stick->GetButton()->SetTexture("knob");
    Frame();
  }

  // Pressed at the centre, then moved by (dx, dy) view pixels of a view
  // viewWidth wide and 768 high.
  void HoldAt(float dx, float dy, float viewWidth = 1024.0f) {
    Touch(0, 0.5f, 0.5f);
    Frame();
    Touch(0, 0.5f + dx / viewWidth, 0.5f + dy / 768.0f);
    Frame();
  }
  void Release() {
    Lift(0);
    Frame();
    Frame();
  }

  cDialogJoystick* m_stick = nullptr;
};

TEST_F(DialogJoystick, TheDeflectionFollowsThePointerWithinTheCircle) {
  EXPECT_EQ(m_stick->GetChild(0), m_stick->GetFrame());
  EXPECT_TRUE(m_stick->GetFrame()->pointerPress.IsClickable());
  EXPECT_FALSE(m_stick->GetButton()->pointerPress.IsClickable());
  EXPECT_EQ(DialogRegistry().count("frame"), 0u);

  const float rescaled = (0.5f - 0.02f) / 0.98f;
  const float diagonal = std::sqrt(0.5f);
  struct sCase {
    const char* what;
    float dx, dy;
    float x, y;          // expected values
    float knobX, knobY;  // expected knob offset in view pixels
  };
  const sCase cases[] = {
      {"beyond the circle to the right", 300.0f, 0.0f, 1.0f, 0.0f, 100.0f, 0.0f},
      {"beyond the circle upward", 0.0f, -250.0f, 0.0f, -1.0f, 0.0f, -100.0f},
      {"beyond, diagonally", 300.0f, 300.0f, diagonal, diagonal, 100.0f * diagonal, 100.0f * diagonal},
      {"half way", 50.0f, 0.0f, rescaled, 0.0f, 50.0f, 0.0f},
      {"inside the dead zone", 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f},
  };
  for (const sCase& c : cases) {
    HoldAt(c.dx, c.dy);
    EXPECT_TRUE(m_stick->IsActive()) << c.what;
    EXPECT_NEAR(m_stick->valueX, c.x, 2e-3f) << c.what;
    EXPECT_NEAR(m_stick->valueY, c.y, 2e-3f) << c.what;
    const sDialogRect& knob = m_stick->GetButton()->GetDimensionRect();
    EXPECT_NEAR(knob.left * 1024.0f, c.knobX, 0.2f) << c.what;
    EXPECT_NEAR(knob.top * 768.0f, c.knobY, 0.2f) << c.what;
    Release();
    EXPECT_FALSE(m_stick->IsActive());
    EXPECT_EQ(m_stick->valueX, 0.0f);
    EXPECT_EQ(m_stick->valueY, 0.0f);
    ExpectRect(m_stick->GetButton()->GetDimensionRect(), sDialogRect{}, "the knob is centred again");
  }
}

TEST_F(DialogJoystick, AWideViewKeepsTheRadiusInPixels) {
  SetViewSize(2048, 768);
  Frame();
  const float rescaled = (0.5f - 0.02f) / 0.98f;
  HoldAt(50.0f, 0.0f, 2048.0f);
  EXPECT_NEAR(m_stick->valueX, rescaled, 2e-3f) << "50 of 100 pixels across";
  Release();
  HoldAt(0.0f, 50.0f, 2048.0f);
  EXPECT_NEAR(m_stick->valueY, rescaled, 2e-3f) << "and down";
  HoldAt(0.0f, 0.0f, 2048.0f);
  Touch(0, 0.5f + 300.0f / 2048.0f, 0.5f);
  Frame();
  EXPECT_NEAR(m_stick->GetButton()->GetDimensionRect().left * 2048.0f, 100.0f, 0.2f) << "the knob on the circle";
}

TEST_F(DialogJoystick, ActiveWithoutAPointerTheDeadZoneRunsEveryFrame) {
  m_stick->OnChildEvent(m_stick->GetFrame(), "press", 0);
  m_stick->valueX = 1.0f;
  Frame();
  EXPECT_FLOAT_EQ(m_stick->valueX, 1.0f) << "a full deflection stays";

  m_stick->valueX = 0.0f;
  m_stick->valueY = 0.5f;
  float previous = 0.5f;
  int frames = 0;
  while (m_stick->valueY > 0.0f && frames < 200) {
    Frame();
    EXPECT_LT(m_stick->valueY, previous);
    previous = m_stick->valueY;
    ++frames;
  }
  EXPECT_EQ(m_stick->valueY, 0.0f) << "a partial one shrinks to 0";
  EXPECT_GT(frames, 10);

  m_stick->OnChildEvent(m_stick->GetFrame(), "lostFocus", 0);
  EXPECT_FALSE(m_stick->IsActive());
  m_stick->OnChildEvent(m_stick->GetFrame(), "focusOn", 0);
  EXPECT_FALSE(m_stick->IsActive()) << "other events change nothing";
}

}  // namespace
}  // namespace zqv
