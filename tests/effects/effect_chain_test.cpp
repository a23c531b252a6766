// The chain's effect loop, its look-ups and its mesh bindings, with effects
// that record instead of drawing.
#include "effects/effect_chain.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "effects/post_effects.h"
#include "effects_test_support.h"
#include "gfx/texture.h"
#include "model/mesh.h"

namespace zqv::effects_test {
namespace {

class ChainTest : public HeadlessEffects {
 protected:
  void SetUp() override {
    HeadlessEffects::SetUp();
    chain = std::make_unique<cEffectChain>();
    mesh = std::make_unique<cMesh>(nullptr, 0);
  }
  void TearDown() override {
    // The chain empties its bound stages when deleted: the mesh must live.
    chain.reset();
    mesh->RenderState->Clear();
    mesh.reset();
    HeadlessEffects::TearDown();
  }
  cRecordingEffect* Add(const std::string& name, int32_t flags = TYPE_RT_COLOR_TEXTURE) {
    return static_cast<cRecordingEffect*>(chain->AddEffect(name, new cRecordingEffect(flags)));
  }
  void Run() {
    chain->Render([] {});
  }
  cTexture* Stage(int32_t stage) const { return mesh->GetTexture(static_cast<uint32_t>(stage)); }

  std::unique_ptr<cEffectChain> chain;
  std::unique_ptr<cMesh> mesh;
};

TEST_F(ChainTest, TwoEffectsUnderOneNameFindAndBindTheFirst) {
  cRecordingEffect* first = Add("blur");
  cRecordingEffect* second = Add("blur");
  EXPECT_EQ(chain->GetEffects().size(), 2u);
  EXPECT_EQ(chain->FindEffect("blur"), first);
  EXPECT_EQ(chain->FindEffect("blu"), nullptr);
  EXPECT_EQ(chain->FindEffect(""), nullptr) << "the first effect has no name";
  EXPECT_EQ(first->GetOwner(), chain.get());

  chain->AddBinding(mesh.get(), 0, "blur");
  Run();
  EXPECT_EQ(Stage(0), first->GetOutputColorTexture());
  EXPECT_NE(Stage(0), second->GetOutputColorTexture());
}

TEST_F(ChainTest, BindingsAreKeptOnceAndAppliedInTheOrderAdded) {
  cRecordingEffect* a = Add("a");
  cRecordingEffect* b = Add("b");
  chain->AddBinding(mesh.get(), 2, "a");
  chain->AddBinding(mesh.get(), 2, "a");
  EXPECT_EQ(chain->GetBindings().size(), 1u);
  chain->AddBinding(mesh.get(), 2, "b");
  chain->AddBinding(mesh.get(), 3, "a");
  chain->AddBinding(mesh.get(), 2, "a");
  EXPECT_EQ(chain->GetBindings().size(), 3u);
  Run();
  EXPECT_EQ(Stage(2), b->GetOutputColorTexture()) << "the later binding decides the stage";
  EXPECT_EQ(Stage(3), a->GetOutputColorTexture());
}

TEST_F(ChainTest, InputLinksAreKeptOncePerSourceName) {
  cRecordingEffect* blur = Add("blur");
  chain->AddInput(blur, 2, "last");
  chain->AddInput(blur, 2, "last");
  ASSERT_EQ(chain->GetInputLinks().size(), 1u) << "the same effect, index and source are one link";
  chain->AddInput(blur, 2, "base");
  chain->AddInput(blur, 1, "last");
  std::vector<std::string> links;
  for (const sEffectInputLink& link : chain->GetInputLinks()) {
    EXPECT_EQ(link.effect, blur);
    links.push_back(link.source + ":" + std::to_string(link.index));
  }
  EXPECT_EQ(links, (std::vector<std::string>{"last:2", "base:2", "last:1"})) << "appended in call order";
}

TEST_F(ChainTest, NameSuffixesAndSpecialNames) {
  cRecordingEffect* x = Add("x", TYPE_RT_COLOR_TEXTURE | TYPE_RT_DEPTH_TEXTURE);
  cRecordingEffect* depthNamed = Add("_depth", TYPE_RT_COLOR_TEXTURE | TYPE_RT_DEPTH_TEXTURE);
  cTexture* kept = kernel->m_manTexture->Create("kept", 1, 4, 4, MANAGER_STATIC);
  mesh->SetTexture(5, kept);
  chain->AddBinding(mesh.get(), 0, "x_depth");
  chain->AddBinding(mesh.get(), 1, "_depth");
  chain->AddBinding(mesh.get(), 2, "base_depth");
  chain->AddBinding(mesh.get(), 3, "last");
  chain->AddBinding(mesh.get(), 4, "base");
  chain->AddBinding(mesh.get(), 5, "missing");
  chain->AddBinding(mesh.get(), 6, "last_depth");
  Run();
  EXPECT_EQ(Stage(0), x->GetOutputDepthTexture());
  EXPECT_EQ(Stage(1), depthNamed->GetOutputColorTexture()) << "\"_depth\" alone is an effect's name";
  EXPECT_NE(Stage(2), nullptr);
  EXPECT_EQ(Stage(2), chain->GetFirst()->GetOutputDepthTexture());
  EXPECT_EQ(Stage(3), depthNamed->GetOutputColorTexture());
  EXPECT_EQ(Stage(4), chain->GetFirst()->GetOutputColorTexture());
  EXPECT_EQ(Stage(5), kept) << "an unknown name leaves the stage as it was";
  EXPECT_EQ(Stage(6), depthNamed->GetOutputDepthTexture());
}

TEST_F(ChainTest, NullMeshBindingsAreStoredAndSkipped) {
  cRecordingEffect* e = Add("e");
  chain->AddBinding(nullptr, 0, "last");
  chain->AddBinding(nullptr, 0, "last");
  chain->AddBinding(mesh.get(), 0, "last");
  EXPECT_EQ(chain->GetBindings().size(), 2u);
  Run();
  EXPECT_EQ(Stage(0), e->GetOutputColorTexture());
  e->SetEnabled(false);  // detaches through every binding
  EXPECT_EQ(Stage(0), nullptr);
  chain->ClearBindings();
  EXPECT_TRUE(chain->GetBindings().empty());
}

TEST_F(ChainTest, EffectsAreSizedFromTheChainInputAndDisabledOnesSkipped) {
  cRecordingEffect* half = Add("half");
  half->m_scale = 0.5f;
  half->m_dirty = true;
  cRecordingEffect* off = Add("off");
  off->SetEnabled(false);
  cRecordingEffect* full = Add("full");
  cRenderTarget* input = Targets()->Add("input", 200, 100, TYPE_RT_COLOR_TEXTURE);
  chain->RenderFrom(input);
  ASSERT_EQ(half->inputs.size(), 1u);
  EXPECT_EQ(half->inputs[0], input);
  EXPECT_EQ(half->GetInput(), input);
  EXPECT_EQ(SizeOf(half->GetOutput()), std::make_pair(100, 50));
  EXPECT_TRUE(off->inputs.empty());
  EXPECT_TRUE(off->GetTargets().empty());
  ASSERT_EQ(full->inputs.size(), 1u);
  EXPECT_EQ(full->inputs[0], half->GetOutput()) << "each effect runs from the previous output";
  EXPECT_EQ(SizeOf(full->GetOutput()), std::make_pair(200, 100)) << "but is sized from the chain's input";
  EXPECT_EQ(chain->GetCurrent(), full->GetOutput());
  EXPECT_TRUE(chain->GetFirst()->GetTargets().empty()) << "running from a target leaves the first effect alone";
}

TEST_F(ChainTest, ReleasingTheCurrentOutputLeavesNoCurrentOutput) {
  cRecordingEffect* e = Add("e");
  Run();
  ASSERT_EQ(chain->GetCurrent(), e->GetOutput());
  e->SetEnabled(false);
  EXPECT_EQ(chain->GetCurrent(), nullptr);
  e->SetEnabled(true);
  Run();
  EXPECT_EQ(chain->GetCurrent(), e->GetOutput());
}

TEST_F(ChainTest, DetachingATargetEmptiesColourStagesOnly) {
  cRecordingEffect* x = Add("x", TYPE_RT_COLOR_TEXTURE | TYPE_RT_DEPTH_TEXTURE);
  chain->AddBinding(mesh.get(), 0, "x");
  chain->AddBinding(mesh.get(), 1, "x_depth");
  Run();
  cTexture* depth = x->GetOutputDepthTexture();
  ASSERT_NE(Stage(0), nullptr);
  ASSERT_EQ(Stage(1), depth);
  chain->DetachTarget(x->GetOutput());
  EXPECT_EQ(Stage(0), nullptr);
  EXPECT_EQ(Stage(1), depth);
  EXPECT_EQ(chain->GetCurrent(), nullptr);
}

TEST_F(ChainTest, ReleaseDeletesTheEffectsAndEmptiesTheBoundStages) {
  bool deleted = false;
  cRecordingEffect* e = Add("e", TYPE_RT_COLOR_TEXTURE | TYPE_RT_DEPTH_TEXTURE);
  e->deleted = &deleted;
  chain->AddBinding(mesh.get(), 0, "e");
  chain->AddBinding(mesh.get(), 1, "e_depth");
  Run();
  ASSERT_NE(Stage(1), nullptr);
  chain->Release();
  EXPECT_TRUE(deleted);
  EXPECT_TRUE(chain->GetEffects().empty());
  EXPECT_TRUE(chain->GetBindings().empty());
  EXPECT_EQ(Stage(0), nullptr);
  EXPECT_EQ(Stage(1), nullptr);
  EXPECT_EQ(chain->FindEffect("e"), nullptr);
}

TEST_F(ChainTest, ToTheScreenTheLastEnabledEffectDrawsThere) {
  cRenderTarget* screen = Targets()->Add("screen stand-in", 64, 32, TYPE_RT_COLOR_TEXTURE);
  kernel->m_d3d->SetRenderTarget(screen);
  cRecordingEffect* a = Add("a");
  cRecordingEffect* b = Add("b");
  cRecordingEffect* off = Add("off");
  off->SetEnabled(false);
  chain->RenderToScreen([] {});
  ASSERT_EQ(b->outputs.size(), 1u);
  EXPECT_EQ(b->outputs[0], screen);
  EXPECT_NE(a->outputs[0], screen);
  EXPECT_EQ(b->GetExternalOutput(), nullptr) << "cleared after the run";
  EXPECT_EQ(chain->GetCurrent(), screen);
  EXPECT_EQ(kernel->m_d3d->GetRenderTarget(), screen);
}

TEST_F(ChainTest, ToTheScreenAnAnchorAtTheEndHoldsTheScreen) {
  cRenderTarget* screen = Targets()->Add("screen stand-in", 64, 32, TYPE_RT_COLOR_TEXTURE);
  kernel->m_d3d->SetRenderTarget(screen);
  cRecordingEffect* a = Add("a");
  auto* anchor = chain->AddEffect("anchor", new cEffectAnchor());
  const int32_t references = screen->GetRefCount();
  chain->RenderToScreen([] {});
  EXPECT_EQ(a->outputs[0], screen) << "the effect before the anchor writes to the screen";
  EXPECT_EQ(anchor->GetOutput(), screen);
  EXPECT_EQ(screen->GetRefCount(), references + 1);
  EXPECT_EQ(chain->GetCurrent(), screen);
  chain->Release();
  EXPECT_EQ(screen->GetRefCount(), references) << "the anchor lets go when deleted";
}

TEST_F(ChainTest, ToTheScreenWithEveryEffectDisabledEndsOnTheFirstEffect) {
  cRenderTarget* screen = Targets()->Add("screen stand-in", 64, 32, TYPE_RT_COLOR_TEXTURE);
  kernel->m_d3d->SetRenderTarget(screen);
  Add("a")->SetEnabled(false);
  chain->RenderToScreen([] {});
  EXPECT_EQ(chain->GetCurrent(), chain->GetFirst()->GetOutput());
  EXPECT_EQ(kernel->m_d3d->GetRenderTarget(), screen);
}

}  // namespace
}  // namespace zqv::effects_test
