#include "gfx/render_target_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "gfx/manager_collect.h"
#include "gfx/texture_manager.h"
#include "platform/platform.h"
#include "support/log_capture.h"

using namespace zqv;

namespace {

struct sManagers {
  cManTexture textures;
  cManRenderTarget targets{&textures};
};

struct sAddCase {
  uint32_t type;
  const char* colour;  // suffix, or null for none
  int32_t colourFormat;
  const char* depth;
  int32_t depthFormat;
};

TEST(RenderTargetAdd, FlagsChooseTheTextures) {
  const sAddCase cases[] = {
      {0x2, "_color", 1, nullptr, 0},
      {0x6, "_color", 1, "_depth16", 7},
      {0xA, "_colorcube", 5, nullptr, 0},
      {0xE, "_colorcube", 5, "_depthcube", 10},
      {0x12, "_colorfloat", 2, nullptr, 0},
      {0x102, "_color16", 4, nullptr, 0},
      {0x46, "_color", 1, "_depth24", 8},
      {0x82, "_color", 1, "_depth24stencil8", 9},
      {0x86, "_color", 1, "_depth24stencil8", 9},
      {0x202, "_color", 1, nullptr, 0},
      {0x1000 | 0x2, "_color", 1, nullptr, 0},
  };
  for (const sAddCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "rt_type 0x" << std::hex << c.type);
    sManagers m;
    cRenderTarget* target = m.targets.Add("N", 512, 256, c.type);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(m.targets.Search("N"), target);
    EXPECT_TRUE(target->IsStatic());
    EXPECT_EQ(target->GetRefCount(), 0) << "no reference for the caller";
    EXPECT_EQ(target->m_ownsTextures, 1);
    EXPECT_EQ(target->m_noDepthResolve, (c.type & TYPE_RT_NO_DEPTH_RESOLVE) ? 1 : 0);
    EXPECT_EQ(target->GetWidth(), 512);
    EXPECT_EQ(target->GetHeight(), 256);
    EXPECT_TRUE(target->IsOffScreen());

    cTexture* colour = target->GetColorTexture();
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->GetName(), std::string("N") + c.colour);
    EXPECT_EQ(m.textures.Search(colour->GetName()), colour);
    EXPECT_EQ(colour->GetKind(), c.colourFormat);
    EXPECT_FALSE(colour->IsStatic());
    EXPECT_EQ(colour->GetWidth(), 512);
    EXPECT_EQ(colour->GetHeight(), 256);
    EXPECT_EQ(colour->GetRefCount(), 1) << "the target's reference";

    cTexture* depth = target->GetDepthTexture();
    if (c.depth == nullptr) {
      EXPECT_EQ(depth, nullptr);
      continue;
    }
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->GetName(), std::string("N") + c.depth);
    EXPECT_EQ(m.textures.Search(depth->GetName()), depth);
    EXPECT_EQ(depth->GetKind(), c.depthFormat);
    EXPECT_TRUE(depth->IsStatic());
    EXPECT_EQ(depth->GetWidth(), 512);
    EXPECT_EQ(depth->GetHeight(), 256);
    EXPECT_EQ(depth->GetRefCount(), 1);
  }
}

struct sAssertCase {
  uint32_t type;
  const char* expression;
  const char* colour;  // what is made on Continue
  const char* depth;
};

TEST(RenderTargetAdd, BrokenFlagsAssertAndGoOnWhenContinued) {
  const sAssertCase cases[] = {
      {0x4, "((rt_type&TYPE_RT_COLOR_TEXTURE))", nullptr, "N_depth16"},
      {0x1A, "(!( (rt_type&TYPE_RT_CUBE) && (rt_type&TYPE_RT_COLOR_FLOAT)))", "N_colorcube", nullptr},
      {0xC6, "(!( (rt_type&TYPE_RT_DEPTH_24) && (rt_type&TYPE_RT_DEPTH_24_STENCIL_8) ))", "N_color", "N_depth24"},
      {0x4E, "(!( (rt_type&TYPE_RT_CUBE) && ((rt_type&TYPE_RT_DEPTH_24) || (rt_type&TYPE_RT_DEPTH_24_STENCIL_8))))",
       "N_colorcube", "N_depthcube"},
  };
  platform::SetMessageBoxAnswer(platform::MessageBoxResult::Continue);
  for (const sAssertCase& c : cases) {
    SCOPED_TRACE(c.expression);
    sManagers m;
    testing::internal::CaptureStderr();
    cRenderTarget* target = m.targets.Add("N", 64, 64, c.type);
    std::string box = testing::internal::GetCapturedStderr();
    EXPECT_NE(box.find(std::string("Assertion '") + c.expression + "' failed"), std::string::npos) << box;
    ASSERT_NE(target, nullptr);
    cTexture* colour = target->GetColorTexture();
    cTexture* depth = target->GetDepthTexture();
    EXPECT_EQ(colour != nullptr ? colour->GetName() : "none", c.colour != nullptr ? c.colour : "none");
    EXPECT_EQ(depth != nullptr ? depth->GetName() : "none", c.depth != nullptr ? c.depth : "none");
  }
  platform::ClearMessageBoxAnswer();
}

TEST(RenderTargetAdd, SecondAddReplacesTheTargetAndItsTextures) {
  sManagers m;
  cRenderTarget* first = m.targets.Add("N", 128, 128, 0x6);
  cTexture* oldColour = first->GetColorTexture();
  cTexture* oldDepth = first->GetDepthTexture();
  oldColour->RefAdd();  // keep it observable across the collections

  cRenderTarget* second = m.targets.Add("N", 128, 128, 0x6);
  EXPECT_NE(second, first);
  EXPECT_EQ(m.targets.Search("N"), second);
  EXPECT_NE(second->GetColorTexture(), oldColour);
  EXPECT_NE(second->GetDepthTexture(), oldDepth);
  EXPECT_EQ(m.textures.Search("N_color"), second->GetColorTexture());
  EXPECT_EQ(m.textures.Search("N_depth16"), second->GetDepthTexture());

  CollectManagers();  // deletes the first target, then its unreferenced depth texture
  EXPECT_EQ(oldColour->GetRefCount(), 1) << "the first target gave its reference back";
  EXPECT_EQ(m.textures.Search("N_color"), second->GetColorTexture()) << "the new textures stay";
  EXPECT_EQ(second->GetColorTexture()->GetRefCount(), 1);
  oldColour->RefSub();
  CollectManagers();
}

TEST(RenderTargetAdd, ReleasedTargetTakesItsTexturesAlongInOneFrame) {
  LogCapture log;
  sManagers m;
  cRenderTarget* target = m.targets.Add("glow", 32, 32, 0x6);
  ASSERT_NE(target, nullptr);
  m.targets.ClearUp(target);
  CollectManagers();
  std::string text = log.Take();
  EXPECT_EQ(LogCapture::Count(text, "GC glow\n"), 1u);
  EXPECT_EQ(LogCapture::Count(text, "GC glow_color\n"), 1u);
  EXPECT_EQ(LogCapture::Count(text, "GC glow_depth16\n"), 1u);
  EXPECT_EQ(text.find("GC glow\n") < text.find("GC glow_color\n"), true) << "targets before textures";
}

TEST(RenderTargetCreate, SameNameReturnsTheFirstTarget) {
  sManagers m;
  cTexture* colour = m.textures.Create("shot", 1, 16, 8, MANAGER_STATIC);
  cRenderTarget* target = m.targets.Create("shot_rt", colour, nullptr, nullptr, nullptr);
  EXPECT_EQ(m.targets.Create("shot_rt", nullptr, nullptr, nullptr, nullptr), target);
  EXPECT_EQ(target->GetManager(), nullptr);
  EXPECT_EQ(target->m_ownsTextures, 0);
  EXPECT_EQ(target->GetWidth(), 16);
  EXPECT_EQ(colour->GetRefCount(), 1);

  cRenderTarget* window = m.targets.Create("_ORIGINAL_RT", nullptr, nullptr, nullptr, nullptr);
  EXPECT_FALSE(window->IsOffScreen());
  window->SetFramebuffer(0, 0, 800, 600, 0, 0);
  EXPECT_EQ(window->GetWidth(), 800);

  // Deleting a target that does not own its texture leaves the texture registered.
  m.targets.ClearUp(target);
  CollectManagers();
  EXPECT_EQ(colour->GetRefCount(), 0);
  EXPECT_EQ(m.textures.Search("shot"), colour);
}

// A texture GC on one thread while render targets go on another: a
// target's destructor holds the render-device lock and then takes the
// texture manager's lock, while the textures the GC deletes take the device
// lock. The GC deletes after releasing its lock, so both sides finish (under
// ThreadSanitizer, which reports a lock-order inversion even when the two
// never meet, this runs as well).
TEST(RenderTargetRelease, ATextureGCBesideATargetReleaseOnAnotherThreadBothFinish) {
  sManagers m;
  std::atomic<bool> done{false};
  std::thread collector([&] {
    while (!done.load()) {
      m.textures.ClearUp(m.textures.Create("scrap", 1, 4, 4, MANAGER_DYNAMIC));
      m.textures.GC();
    }
  });
  for (int i = 0; i < 200; ++i) {
    cRenderTarget* target = m.targets.Add("glow" + std::to_string(i % 4), 8, 8, 0x6);
    EXPECT_NE(target, nullptr);  // no ASSERT: the collector must be joined
    m.targets.ClearUp(target);
    m.targets.GC();
  }
  done.store(true);
  collector.join();
  m.textures.GC();
  EXPECT_EQ(m.textures.Lookup("glow0_color"), nullptr) << "the targets' textures went with them";
}

}  // namespace
