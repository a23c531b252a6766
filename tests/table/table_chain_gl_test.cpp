// A table effect chain under Xvfb: its result reaches the screen through
// the effect chain it wraps.
#include <gtest/gtest.h>

#include <cstdint>

#include "draw2d/draw2d_gl_support.h"  // first: brings in GLEW
#include "draw2d/draw2d_test_support.h"
#include "draw2d/sprite_manager.h"
#include "effects/effect_base.h"
#include "effects/effect_chain.h"
#include "gfx/render_target.h"
#include "model/object_gl_fixture.h"
#include "table/table_chain.h"

namespace zqv {
namespace {

struct TableChainGL : ObjectGLFixture {
  test2d::MemoryFiles files;

  void SetUp() override {
    ObjectGLFixture::SetUp();
    log.reset();  // failures print as usual
    files.Add("shader/standard.cxsh", test2d::ReadSourceFile("content/shader/standard.cxsh"));
  }
  void TearDown() override {
    delete kernel->m_manSprite;
    kernel->m_manSprite = nullptr;
    ObjectGLFixture::TearDown();
  }
};

TEST_F(TableChainGL, TheResultOfTheWrappedChainIsDrawn) {
  if (!KernelGLFixture::Start("table chain test")) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)";
  kernel->m_manSprite = new cManSprite(kernel);
  cRenderTarget* screen = targets->Add("screen", 64, 64, 0x2);
  ASSERT_NE(screen, nullptr);
  uint8_t pixel[4] = {};
  {
    cTableEffectChain chain;  // its chain takes the kernel's managers
    chain.GetEffectChain()->AddEffect("resize", new cEffectResize());
    device->BeginScene(0);
    device->SetRenderTarget(screen);
    chain.Render([&] { device->Clear(3, 0.0f, 1.0f, 0.0f, 1.0f); });
    device->SetRenderTarget(screen);
    device->Clear(1, 0.0f, 0.0f, 1.0f, 1.0f);
    chain.DrawResult();
    device->FlushRenderStates();
    glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    device->RestoreOriginalRenderTarget();
    device->EndScene();
  }
  EXPECT_EQ(pixel[1], 255) << "the scene's green, not the screen's blue";
  EXPECT_EQ(pixel[2], 0);
}

}  // namespace
}  // namespace zqv
