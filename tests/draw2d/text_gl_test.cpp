// Text drawn for real into a render target: the lit pixels lie where the
// returned rectangle says, within a pixel.
#include <fstream>
#include <iterator>

#include "draw2d/font.h"
#include "draw2d/font_manager.h"
#include "draw2d_gl_support.h"
#include "gfx/render_target.h"
#include "kernel/debug.h"

using namespace zqv;
using namespace zqv::test2d;

namespace {

TEST_F(Draw2DGL, WhiteTextLightsTheReturnedRectangle) {
  REQUIRE_CONTEXT();
  if (!AddDejaVu("DejaVuSans.ttf", "ui")) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  cFont font(MANAGER_STATIC);
  ASSERT_TRUE(font.Load("fonts/", "ui"));
  font.size = 24;
  font.UpdateSize();

  const int32_t width = 256;
  const int32_t height = 128;
  cRenderTarget* target = kernel->m_manRenderTarget->Add("text", width, height, 2);
  ASSERT_NE(target, nullptr);
  Device()->BeginScene(0);
  Device()->SetRenderTarget(target);
  Device()->Clear(3, 0, 0, 0, 1);
  const sScreenRect rect =
      font.DrawText(0.1f, 0.5f, -2, -2, 2, 2, ALIGN_LEFT | ALIGN_VCENTER, 0xFFFFFFFFu, nullptr, u"Tilt! 42");
  Sprites()->Render(true, false);
  Device()->RestorePreviousRenderTarget();
  Device()->EndScene();

  cTexture* colour = target->GetColorTexture();
  const uint8_t* pixels = colour->Lock(1);
  ASSERT_NE(pixels, nullptr);
  int32_t minX = width, minY = height, maxX = -1, maxY = -1;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      if (pixels[(static_cast<size_t>(y) * width + x) * 4] < 24) continue;
      minX = std::min(minX, x);
      minY = std::min(minY, y);
      maxX = std::max(maxX, x);
      maxY = std::max(maxY, y);
    }
  }
  colour->Unlock();
  ASSERT_GE(maxX, 0) << "something lit";
  EXPECT_NEAR(minX, rect.left * width, 1.0);
  EXPECT_NEAR(maxX + 1, rect.right * width, 1.0);
  EXPECT_NEAR(minY, rect.top * height, 1.0);
  EXPECT_NEAR(maxY + 1, rect.bottom * height, 1.0);
  EXPECT_NEAR((rect.top + rect.bottom) / 2, 0.5f, 0.1f) << "vertically centred";
}

}  // namespace

namespace {

// The overlay's status line, drawn in the overlay's font at the bottom
// right over a black shadow.
TEST_F(Draw2DGL, OverlayStatusLineLightsTheBottomRight) {
  REQUIRE_CONTEXT();
  if (!AddDejaVu("DejaVuSansMono.ttf", "qx_font")) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  cManFont fonts;
  kernel->m_manFont = &fonts;
  ASSERT_NE(fonts.CreateFont("fonts/", "qx_font"), nullptr);
  kernel->m_debug->page = 1;
  Device()->BeginScene(0);
  Device()->Clear(3, 0, 0, 1, 1);
  kernel->m_debug->DrawVariables();
  const std::vector<uint8_t> pixels = Pixels();
  Device()->EndScene();
  kernel->m_manFont = nullptr;
  EXPECT_EQ(Sprites()->GetLayer(), 0);
  int32_t white = 0;
  int32_t whiteTop = kHeight;
  int32_t whiteLeft = kWidth;
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      const uint8_t* p = &pixels[(static_cast<size_t>(y) * kWidth + x) * 4];
      if (p[0] > 200 && p[1] > 200 && p[2] > 200) {
        ++white;
        whiteTop = std::min(whiteTop, y);
        whiteLeft = std::min(whiteLeft, x);
      }
    }
  }
  EXPECT_GT(white, 50) << "the status line is drawn";
  EXPECT_GT(whiteTop, kHeight - 20) << "at the bottom";
  EXPECT_EQ(Pixel(2, 2), RGBA(0, 0, 255)) << "and nowhere else";
}

}  // namespace
