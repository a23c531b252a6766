#include <gtest/gtest.h>

#include "components.h"
#include "gfx/render_target_manager.h"
#include "gfx/texture_manager.h"
#include "kernel/kernel.h"

using namespace zqv;

namespace {

TEST(Components, RenderTargetManagerUsesTheKernelsTextureManager) {
  auto* kernel = new cXKernel();
  RegisterApplicationComponents(kernel);
  kernel->SetConfig(CXKERNEL_FLAG_TEXTURE | CXKERNEL_FLAG_RENDERTARGET, nullptr, nullptr, nullptr);
  testing::internal::CaptureStdout();  // the media folder line
  kernel->Init(0, nullptr);
  testing::internal::GetCapturedStdout();
  ASSERT_NE(kernel->m_manTexture, nullptr);
  ASSERT_NE(kernel->m_manRenderTarget, nullptr);
  EXPECT_EQ(kernel->m_manRenderTarget->GetTextureManager(), kernel->m_manTexture);

  cRenderTarget* target = kernel->m_manRenderTarget->Add("dialog", 1920, 1080, 0x2);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(kernel->m_manTexture->Search("dialog_color"), target->GetColorTexture());
  delete kernel;  // render targets go before the textures they hold
}

}  // namespace
