// What each post effect requests and keeps, without drawing: its targets,
// fields and frame-to-frame state.
#include "effects/post_effects.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "effects_test_support.h"

namespace zqv::effects_test {
namespace {

using Sizes = std::vector<std::pair<int32_t, int32_t>>;

Sizes TargetSizes(const cEffectBase& effect) {
  Sizes sizes;
  for (const cRenderTarget* target : effect.GetTargets()) sizes.push_back(SizeOf(target));
  return sizes;
}

std::vector<int32_t> RequestFlags(const cEffectBase& effect) {
  std::vector<int32_t> flags;
  for (const sEffectTargetRequest& request : effect.GetRequests()) flags.push_back(request.flags);
  return flags;
}

TEST_F(HeadlessEffects, BlurOwnsTwoTargetsPerHalvingLevel) {
  cEffectBlur blur(0.5f);
  EXPECT_EQ(blur.GetLevels(), 3);
  EXPECT_EQ(blur.m_spread, 1.0f);
  EXPECT_TRUE(blur.IsDirty());
  blur.SetSize(640, 480);
  EXPECT_EQ(TargetSizes(blur), (Sizes{{320, 240}, {320, 240}, {160, 120}, {160, 120}, {80, 60}, {80, 60}}));
  EXPECT_EQ(RequestFlags(blur), std::vector<int32_t>(6, TYPE_RT_COLOR_TEXTURE));
  cRenderTarget* old = blur.GetTargets()[0];

  blur.SetLevels(1);
  EXPECT_EQ(blur.GetLevels(), 1);
  EXPECT_EQ(blur.GetRequests().size(), 2u);
  EXPECT_TRUE(blur.GetTargets().empty());
  EXPECT_TRUE(old->IsMarkedForClearUp());
  blur.SetSize(640, 480);
  EXPECT_EQ(TargetSizes(blur), (Sizes{{320, 240}, {320, 240}}));

  blur.SetLevels(2);
  blur.SetSize(640, 480);
  EXPECT_EQ(TargetSizes(blur), (Sizes{{320, 240}, {320, 240}, {160, 120}, {160, 120}}));
}

TEST_F(HeadlessEffects, GlowBlurHalvesOneDirectionPerPassAndIgnoresLevels) {
  cEffectGlowBlur glow(1.0f);
  glow.SetLevels(5);
  EXPECT_EQ(glow.GetLevels(), 1);
  glow.SetSize(640, 480);
  EXPECT_EQ(TargetSizes(glow), (Sizes{{320, 480}, {320, 240}, {160, 240}, {160, 120}, {80, 120}, {80, 60}}));
}

TEST_F(HeadlessEffects, SingleTargetEffects) {
  cEffectGlow glow(0.5f);
  cEffectAdd add;
  cEffectBlend blend;
  cEffectShader shader("camera");
  cEffectRain rain(1.0f);
  for (cEffectBase* effect : std::vector<cEffectBase*>{&glow, &add, &blend, &shader, &rain}) {
    EXPECT_EQ(RequestFlags(*effect), std::vector<int32_t>{TYPE_RT_COLOR_TEXTURE});
    effect->SetSize(640, 480);
  }
  EXPECT_EQ(TargetSizes(glow), (Sizes{{320, 240}}));
  EXPECT_EQ(TargetSizes(add), (Sizes{{640, 480}}));
  EXPECT_EQ(add.m_strength, 1.0f);
  EXPECT_EQ(blend.m_strength, 1.0f);
  EXPECT_EQ(shader.GetShaderName(), "camera");
  EXPECT_FALSE(rain.m_snow);
  EXPECT_EQ(rain.m_density, 2.0f);
}

TEST_F(HeadlessEffects, MotionBlurAndDepthOfFieldTargets) {
  cEffectMontionBlur motion;
  motion.SetSize(640, 480);
  EXPECT_EQ(TargetSizes(motion), (Sizes{{640, 480}, {640, 480}, {640, 480}}));
  EXPECT_EQ(motion.GetVelocityIndex(), 0);

  cEffectDOF dof;
  dof.SetSize(640, 480);
  EXPECT_EQ(TargetSizes(dof), (Sizes{{6, 4}, {6, 4}, {320, 240}, {640, 480}}));
  EXPECT_EQ(RequestFlags(dof), (std::vector<int32_t>{0x12, 0x12, 2, 2}));
  EXPECT_EQ(dof.m_focusX, 0.5f);
  EXPECT_EQ(dof.m_focusY, 0.5f);
  EXPECT_EQ(dof.GetFocusIndex(), 0);
}

TEST_F(HeadlessEffects, MotionBlurSwapsItsVelocityTargetsOnEveryPass) {
  cEffectMontionBlur motion;
  cRecordingEffect depth(TYPE_RT_COLOR_TEXTURE | TYPE_RT_DEPTH_TEXTURE);
  std::vector<iRenderTarget*> preparedInto;
  motion.m_prepare = [&] { preparedInto.push_back(kernel->m_d3d->GetRenderTarget()); };
  motion.m_inputs["depth"] = &depth;
  depth.SetSize(64, 64);
  motion.SetSize(64, 64);
  for (int32_t pass = 0; pass < 2; ++pass) motion.Apply(depth.GetOutput());
  ASSERT_EQ(preparedInto.size(), 2u);
  EXPECT_EQ(preparedInto[0], motion.GetTarget(0));
  EXPECT_EQ(preparedInto[1], motion.GetTarget(1));
  EXPECT_EQ(motion.GetVelocityIndex(), 0) << "two passes in a frame swap twice";
  EXPECT_EQ(kernel->m_d3d->GetRenderTarget(), motion.GetTarget(2));

  // Nothing to draw without "depth", but the swap happens all the same.
  motion.m_inputs.erase("depth");
  motion.m_prepare = nullptr;
  motion.Apply(depth.GetOutput());
  EXPECT_EQ(motion.GetVelocityIndex(), 1);
}

TEST_F(HeadlessEffects, AnAnchorHoldsOneReferenceToItsTarget) {
  cRenderTarget* a = Targets()->Add("a", 8, 8, TYPE_RT_COLOR_TEXTURE);
  cRenderTarget* b = Targets()->Add("b", 8, 8, TYPE_RT_COLOR_TEXTURE);
  {
    cEffectAnchor anchor;
    EXPECT_TRUE(anchor.IsAnchor());
    EXPECT_EQ(anchor.GetOutput(), nullptr);
    EXPECT_EQ(anchor.GetOutputColorTexture(), nullptr);
    anchor.Apply(a);
    anchor.Apply(a);
    EXPECT_EQ(a->GetRefCount(), 1) << "the same target again keeps the count";
    EXPECT_EQ(anchor.GetOutput(), a);
    EXPECT_EQ(anchor.GetTarget(7), a) << "every index gives the held target";
    EXPECT_EQ(anchor.GetOutputColorTexture(), a->GetColorTexture());
    EXPECT_EQ(anchor.GetOutputDepthTexture(), nullptr);

    anchor.Apply(b);
    EXPECT_EQ(a->GetRefCount(), 0);
    EXPECT_EQ(b->GetRefCount(), 1);
    anchor.Apply(nullptr);
    EXPECT_EQ(b->GetRefCount(), 0);
    anchor.Apply(b);
  }
  EXPECT_EQ(b->GetRefCount(), 0) << "destroying the anchor releases its target";
}

TEST_F(HeadlessEffects, AnAnchoredTargetOutlivesItsEffectsRelease) {
  cEffectChain chain;
  auto* source = static_cast<cRecordingEffect*>(chain.AddEffect("source", new cRecordingEffect()));
  auto* anchor = chain.AddEffect("anchor", new cEffectAnchor());
  cRenderTarget* input = Targets()->Add("input", 32, 32, TYPE_RT_COLOR_TEXTURE);
  chain.RenderFrom(input);
  cRenderTarget* held = anchor->GetOutput();
  ASSERT_EQ(held, source->GetOutput());
  const std::string name = held->GetName();
  source->SetEnabled(false);
  Targets()->GC();
  ASSERT_EQ(Targets()->Search(name), held) << "released but alive while anchored";
  EXPECT_TRUE(held->IsMarkedForClearUp());
  EXPECT_EQ(anchor->GetOutputColorTexture(), held->GetColorTexture());
  anchor->Apply(input);
  Targets()->GC();
  EXPECT_EQ(Targets()->Search(name), nullptr) << "collected once the anchor lets go";
}

}  // namespace
}  // namespace zqv::effects_test
