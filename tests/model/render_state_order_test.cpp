// The two member orders of the batcher, key by key.
#include "model/render_state_order.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "gfx/shader.h"
#include "gfx/texture.h"
#include "model/mesh.h"
#include "model/render_state.h"

using namespace zqv;

namespace {

class MeshOrder : public testing::Test {
 protected:
  void SetUp() override {
    // Lower and higher by address, whichever way they were laid out.
    if (std::less<cShader*>()(&shaders[1], &shaders[0])) std::swap(lowShader, highShader);
    if (std::less<cTexture*>()(&textures[1], &textures[0])) std::swap(lowTexture, highTexture);
  }
  void TearDown() override {
    a->RenderState->Clear();
    b->RenderState->Clear();
  }
  static void Set(cMesh& mesh, RenderWord sMeshRenderState::*word, int32_t value) {
    sMeshRenderState::Write(mesh.RenderState->*word, value);
  }
  bool Less() const { return meshRenderStateLess(a.get(), b.get()); }
  bool LessBack() const { return meshRenderStateLess(b.get(), a.get()); }
  bool OpacityLess() const { return meshRenderStateOpacityLess(a.get(), b.get()); }
  bool OpacityLessBack() const { return meshRenderStateOpacityLess(b.get(), a.get()); }

  std::array<cShader, 2> shaders;
  std::array<cTexture, 2> textures;
  cShader* lowShader = &shaders[0];
  cShader* highShader = &shaders[1];
  cTexture* lowTexture = &textures[0];
  cTexture* highTexture = &textures[1];
  std::unique_ptr<cMesh> a = std::make_unique<cMesh>(nullptr, 0);
  std::unique_ptr<cMesh> b = std::make_unique<cMesh>(nullptr, 1);
};

TEST_F(MeshOrder, EqualKeysOrderNeitherWay) {
  a->SetShader(lowShader);
  b->SetShader(lowShader);
  EXPECT_FALSE(Less());
  EXPECT_FALSE(LessBack());
  EXPECT_FALSE(OpacityLess());
  EXPECT_FALSE(OpacityLessBack());
}

// Each row makes a lower than b in one key and higher in every later one:
// the row's key decides, in both orders.
TEST_F(MeshOrder, EachKeyDecidesBeforeTheLaterOnes) {
  using Word = RenderWord sMeshRenderState::*;
  const std::vector<std::pair<std::string, Word>> words = {
      {"z-order", &sMeshRenderState::ZOrder},
      {"alpha", &sMeshRenderState::Alpha},
      {"blend", &sMeshRenderState::Blend},
      {"shader", nullptr},
      {"texture 0", nullptr},
      {"texture 7", nullptr},
      {"depth function", &sMeshRenderState::DepthFunc},
      {"depth test", &sMeshRenderState::DepthTest},
      {"culling", &sMeshRenderState::Culling},
      {"z-write", &sMeshRenderState::ZWrite},
  };
  for (size_t decider = 0; decider < words.size(); ++decider) {
    a->RenderState->Clear();
    b->RenderState->Clear();
    for (size_t key = 0; key < words.size(); ++key) {
      // Below the decider both are equal; at it a is lower; after it higher.
      const bool equal = key < decider;
      const bool aLower = key == decider;
      const std::string& name = words[key].first;
      if (words[key].second != nullptr) {
        Set(*a, words[key].second, equal ? 1 : (aLower ? -1 : 2));
        Set(*b, words[key].second, 1);
      } else if (name == "shader") {
        a->SetShader(equal ? lowShader : (aLower ? nullptr : highShader));
        b->SetShader(lowShader);
      } else {
        const uint32_t slot = name == "texture 0" ? 0 : 7;
        a->SetTexture(slot, equal ? lowTexture : (aLower ? nullptr : highTexture));
        b->SetTexture(slot, lowTexture);
      }
    }
    EXPECT_TRUE(Less()) << words[decider].first;
    EXPECT_FALSE(LessBack()) << words[decider].first;
    EXPECT_TRUE(OpacityLess()) << words[decider].first;
    EXPECT_FALSE(OpacityLessBack()) << words[decider].first;
  }
}

TEST_F(MeshOrder, ZOrderMinusOneGoesFirstWhateverFollows) {
  Set(*a, &sMeshRenderState::ZOrder, -1);
  Set(*a, &sMeshRenderState::Alpha, 2);
  Set(*a, &sMeshRenderState::Opacity, 255);
  a->SetShader(highShader);
  a->SetTexture(0, highTexture);
  EXPECT_TRUE(Less());
  EXPECT_TRUE(OpacityLess());
}

TEST_F(MeshOrder, NoShaderAndEmptySlotsGoFirst) {
  b->SetShader(lowShader);
  EXPECT_TRUE(Less());
  b->SetShader(nullptr);
  b->SetTexture(3, lowTexture);
  EXPECT_TRUE(Less());
  EXPECT_FALSE(LessBack());
}

TEST_F(MeshOrder, OpacityCountsOnlyInTheSecondOrder) {
  Set(*a, &sMeshRenderState::Opacity, 100);
  Set(*b, &sMeshRenderState::Opacity, 200);
  EXPECT_FALSE(Less());
  EXPECT_FALSE(LessBack());
  EXPECT_TRUE(OpacityLess());
  EXPECT_FALSE(OpacityLessBack());

  // With z-write against it: the plain order goes by z-write.
  Set(*a, &sMeshRenderState::ZWrite, 1);
  Set(*b, &sMeshRenderState::ZWrite, 0);
  EXPECT_TRUE(LessBack());
  EXPECT_TRUE(OpacityLess());
}

TEST_F(MeshOrder, VisibilityTransformAndTheOtherWordsDoNotCount) {
  Set(*a, &sMeshRenderState::Visible, 1);
  Set(*b, &sMeshRenderState::TransformMode, -1);
  Set(*a, &sMeshRenderState::Textured, 1);
  Set(*b, &sMeshRenderState::Optimized, 3);
  Set(*a, &sMeshRenderState::MeshIndex, 9);
  Set(*b, &sMeshRenderState::Debug, 1);
  a->RenderState->ModelMatrix.m[12] = 5.0f;
  a->RenderState->Name = "a";
  for (bool back : {false, true}) {
    EXPECT_FALSE(back ? LessBack() : Less());
    EXPECT_FALSE(back ? OpacityLessBack() : OpacityLess());
  }
}

}  // namespace
