// Sizing and target bookkeeping of the effect base and the chain's first
// effect, without drawing.
#include "effects/effect_base.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "effects/effect_chain.h"
#include "effects_test_support.h"

namespace zqv::effects_test {
namespace {

TEST_F(HeadlessEffects, SizeHasAFloorOfFourPixelsAppliedBeforeTheScale) {
  struct Case {
    float width, height, scale;
    int32_t expectedWidth, expectedHeight;
  };
  const Case cases[] = {
      {2, 2, 1.0f, 4, 4}, {2, 2, 0.5f, 2, 2}, {2, 100, 0.5f, 2, 50}, {640, 480, 0.25f, 160, 120}, {0, -3, 2.0f, 8, 8},
  };
  for (const Case& c : cases) {
    cRecordingEffect effect;
    effect.m_scale = c.scale;
    effect.SetSize(c.width, c.height);
    ASSERT_EQ(effect.GetTargets().size(), 1u);
    EXPECT_EQ(SizeOf(effect.GetTargets()[0]), std::make_pair(c.expectedWidth, c.expectedHeight))
        << c.width << " x " << c.height << " at scale " << c.scale;
    EXPECT_FALSE(effect.IsChanged());
    EXPECT_FALSE(effect.IsDirty());
  }
}

TEST_F(HeadlessEffects, RequestScalesAreTruncatedTowardsZero) {
  cRecordingEffect effect(TYPE_RT_COLOR_TEXTURE, 0);
  effect.AddTarget(0.01f, 0.01f, TYPE_RT_COLOR_TEXTURE | TYPE_RT_COLOR_FLOAT);
  effect.AddTarget(0.5f, 0.25f, TYPE_RT_COLOR_TEXTURE);
  effect.SetSize(330, 250);
  ASSERT_EQ(effect.GetTargets().size(), 2u);
  EXPECT_EQ(SizeOf(effect.GetTargets()[0]), std::make_pair(3, 2));
  EXPECT_EQ(SizeOf(effect.GetTargets()[1]), std::make_pair(165, 62));
  EXPECT_NE(effect.GetTargets()[0]->GetColorTexture(), nullptr);
  EXPECT_EQ(effect.GetTargets()[0]->GetDepthTexture(), nullptr);
}

TEST_F(HeadlessEffects, ChangesBelowTheFloatEpsilonKeepTheTargets) {
  // At a scaled size of 0.5 a step of one unit in the last place of 4 is
  // 6e-8 after the scale: below the epsilon. One whole pixel is not.
  cRecordingEffect effect(TYPE_RT_COLOR_TEXTURE, 0);
  effect.AddTarget(64.0f, 64.0f, TYPE_RT_COLOR_TEXTURE);
  effect.m_scale = 0.125f;
  effect.SetSize(4.0f, 4.0f);
  ASSERT_EQ(effect.GetTargets().size(), 1u);
  cRenderTarget* first = effect.GetTargets()[0];
  EXPECT_EQ(SizeOf(first), std::make_pair(32, 32));

  effect.SetSize(std::nextafter(4.0f, 5.0f), 4.0f);
  EXPECT_EQ(effect.GetWidth(), 0.5f) << "the size is stored only when the targets are made";
  ASSERT_EQ(effect.GetTargets().size(), 1u);
  EXPECT_EQ(effect.GetTargets()[0], first);
  EXPECT_FALSE(first->IsMarkedForClearUp());

  effect.SetSize(12.0f, 4.0f);
  ASSERT_EQ(effect.GetTargets().size(), 1u);
  EXPECT_NE(effect.GetTargets()[0], first);
  EXPECT_EQ(SizeOf(effect.GetTargets()[0]), std::make_pair(96, 32));
}

TEST_F(HeadlessEffects, SampleCountAloneRecreatesNothingButDirtyDoes) {
  cRecordingEffect effect;
  effect.SetSize(100, 100);
  cRenderTarget* first = effect.GetTargets()[0];
  effect.m_samples = 4;
  effect.SetSize(100, 100);
  EXPECT_EQ(effect.GetTargets()[0], first);
  EXPECT_EQ(first->GetSamples(), 0);

  effect.m_dirty = true;
  effect.SetSize(100, 100);
  ASSERT_NE(effect.GetTargets()[0], first);
  EXPECT_EQ(effect.GetTargets()[0]->GetSamples(), 4) << "only the first own target is multisampled";
}

TEST_F(HeadlessEffects, EveryRebuiltTargetGetsANewNameAndTheOldOneIsCollected) {
  cRecordingEffect effect(TYPE_RT_COLOR_TEXTURE, 2);
  std::set<std::string> names;
  std::vector<std::string> previous;
  for (int32_t size = 100; size < 105; ++size) {
    // Another effect made in between must not make names come round again.
    cRecordingEffect other;
    effect.SetSize(static_cast<float>(size), 50.0f);
    for (const std::string& name : previous) {
      cRenderTarget* old = Targets()->Search(name);
      ASSERT_NE(old, nullptr);
      EXPECT_TRUE(old->IsMarkedForClearUp()) << name;
    }
    previous.clear();
    for (cRenderTarget* target : effect.GetTargets()) {
      EXPECT_TRUE(names.insert(target->GetName()).second) << "name used twice: " << target->GetName();
      EXPECT_EQ(target->GetName().rfind("cEffectBase_RT[", 0), 0u) << target->GetName();
      previous.push_back(target->GetName());
    }
  }
  Targets()->GC();
  EXPECT_EQ(EffectTargets(Targets()).size(), 2u) << "only the live targets remain after the collection";
}

TEST_F(HeadlessEffects, TargetNamesCarryTheEffectAddressAndTheCounter) {
  cRecordingEffect effect;
  const std::string expected = effect.NextTargetName();
  char address[32];
  std::snprintf(address, sizeof(address), "[%p]", static_cast<void*>(&effect));
  EXPECT_NE(expected.find(address), std::string::npos) << expected;
  effect.SetSize(10, 10);
  EXPECT_EQ(effect.GetTargets()[0]->GetName(), expected);
  EXPECT_NE(effect.NextTargetName(), expected);
}

TEST_F(HeadlessEffects, EnablingAndDisabling) {
  cRecordingEffect effect;
  effect.SetSize(64, 64);
  cRenderTarget* target = effect.GetTargets()[0];
  effect.SetEnabled(true);
  EXPECT_FALSE(effect.IsChanged()) << "no change when the state is already set";

  effect.SetEnabled(false);
  EXPECT_FALSE(effect.IsEnabled());
  EXPECT_TRUE(effect.IsChanged());
  EXPECT_TRUE(effect.GetTargets().empty());
  EXPECT_EQ(effect.GetRequests().size(), 1u) << "the requests stay";
  EXPECT_TRUE(target->IsMarkedForClearUp());

  effect.SetEnabled(true);
  EXPECT_TRUE(effect.IsEnabled());
  EXPECT_TRUE(effect.IsDirty());
  effect.SetSize(64, 64);
  EXPECT_EQ(effect.GetTargets().size(), 1u);
  EXPECT_FALSE(effect.IsChanged()) << "every sizing clears changed";
}

TEST_F(HeadlessEffects, TargetsOutputsAndTheExternalOutput) {
  cRecordingEffect effect(TYPE_RT_COLOR_TEXTURE | TYPE_RT_DEPTH_TEXTURE, 3);
  EXPECT_EQ(effect.GetOutput(), nullptr);
  EXPECT_EQ(effect.GetOutputColorTexture(), nullptr);
  EXPECT_EQ(effect.GetTarget(0), nullptr);
  effect.SetSize(32, 32);
  const auto& own = effect.GetTargets();
  EXPECT_EQ(effect.GetTarget(0), own[0]);
  EXPECT_EQ(effect.GetTarget(2), own[2]);
  EXPECT_EQ(effect.GetTarget(3), nullptr);
  EXPECT_EQ(effect.GetTarget(-1), nullptr);
  EXPECT_EQ(effect.GetOutput(), own[2]);
  EXPECT_EQ(effect.GetOutputColorTexture(), own[2]->GetColorTexture());
  EXPECT_EQ(effect.GetOutputDepthTexture(), own[2]->GetDepthTexture());

  cRenderTarget* screen = Targets()->Add("screen stand-in", 8, 8, TYPE_RT_COLOR_TEXTURE);
  effect.SetExternalOutput(screen);
  EXPECT_EQ(effect.GetTarget(2), screen) << "the external output replaces the last target";
  EXPECT_EQ(effect.GetTarget(1), own[1]);
  EXPECT_EQ(effect.GetOutput(), screen);
  EXPECT_EQ(effect.GetOutputColorTexture(), own[2]->GetColorTexture()) << "textures ignore the external output";
}

TEST_F(HeadlessEffects, NamedInputsAreAddedOnLookUp) {
  cRecordingEffect effect;
  EXPECT_EQ(effect.GetInputEffect("depth"), nullptr);
  EXPECT_EQ(effect.m_inputs.count("depth"), 1u);
  cRecordingEffect other;
  effect.m_inputs["color"] = &other;
  EXPECT_EQ(effect.GetInputEffect("color"), &other);
}

TEST_F(HeadlessEffects, ResizeFlagsChooseTheTargetKind) {
  struct Case {
    int32_t flags;
    int32_t type;
  };
  const Case cases[] = {
      {0x2, 0x2},   {0x22, 0x2},   {0x0, 0x6},    {0x4, 0x6},    {0x8, 0x46}, {0x10, 0x86},
      {0x18, 0x46}, {0x20, 0x206}, {0x28, 0x246}, {0x30, 0x286}, {0x1, 0x6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cEffectResize::TargetTypeForFlags(c.flags), c.type) << "flags 0x" << std::hex << c.flags;
  }

  cEffectResize resize;
  EXPECT_EQ(resize.GetTargetFlags(), 4);
  ASSERT_EQ(resize.GetRequests().size(), 1u);
  EXPECT_EQ(resize.GetRequests()[0].flags, 6);
  EXPECT_EQ(resize.GetRequests()[0].widthScale, 1.0f);
  resize.SetSize(40, 30);
  cRenderTarget* target = resize.GetTargets()[0];
  EXPECT_NE(target->GetDepthTexture(), nullptr);

  resize.SetTargetFlags(4);
  EXPECT_EQ(resize.GetTargets()[0], target) << "the same flags change nothing";

  resize.SetTargetFlags(0x12);
  ASSERT_EQ(resize.GetRequests().size(), 1u);
  EXPECT_EQ(resize.GetRequests()[0].flags, 2);
  EXPECT_TRUE(resize.GetTargets().empty());
  EXPECT_TRUE(target->IsMarkedForClearUp());
  resize.SetSize(40, 30);
  EXPECT_EQ(resize.GetTargets()[0]->GetDepthTexture(), nullptr);

  resize.SetTargetFlags(0x28);
  resize.SetSize(40, 30);
  EXPECT_NE(resize.GetTargets()[0]->GetDepthTexture(), nullptr);
  EXPECT_EQ(resize.GetTargets()[0]->m_noDepthResolve, 1);
}

// The chain's first effect is sized to the back buffer, so its floor shows
// through a 2 x 2 back buffer.
TEST_F(HeadlessEffects, ATwoByTwoBackBufferSizesTheFirstEffectFourByFour) {
  kernel->m_d3d->OnTargetBound(2, 2);
  cEffectChain chain;
  int32_t drawn = 0;
  chain.Render([&] { ++drawn; });
  EXPECT_EQ(drawn, 1);
  EXPECT_EQ(SizeOf(chain.GetFirst()->GetOutput()), std::make_pair(4, 4));
  EXPECT_EQ(chain.GetCurrent(), chain.GetFirst()->GetOutput());

  chain.GetFirst()->m_scale = 0.5f;
  chain.GetFirst()->m_dirty = true;
  kernel->m_d3d->OnTargetBound(2, 2);
  chain.Render([] {});
  EXPECT_EQ(SizeOf(chain.GetFirst()->GetOutput()), std::make_pair(2, 2));
}

TEST_F(HeadlessEffects, RenderingWithoutADrawFunctionThrows) {
  cEffectChain chain;
  EXPECT_THROW(chain.Render(nullptr), std::bad_function_call);
  EXPECT_THROW(chain.RenderToScreen(cEffectChain::DrawFunction()), std::bad_function_call);
}

}  // namespace
}  // namespace zqv::effects_test
