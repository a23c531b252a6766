#include "model/render_state.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "gfx/shader.h"
#include "gfx/texture.h"
#include "model/atlas_item.h"

using namespace zqv;

namespace {

TEST(MeshRenderState, NewBlockDrawsNothingAndHoldsNoResources) {
  sMeshRenderState block;
  for (int i = 0; i < sMeshRenderState::kWordCount; ++i) {
    const int32_t expected = i == 15 ? 1 : 0;
    EXPECT_EQ(sMeshRenderState::Read(block.*kRenderWords[i]), expected) << "word " << i;
  }
  EXPECT_EQ(sMeshRenderState::Read(block.TransformMode), 1);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(block.ModelMatrix.m[i], i % 5 == 0 ? 1.0f : 0.0f);
  EXPECT_EQ(block.Shader, nullptr);
  for (uint32_t slot = 0; slot < 8; ++slot) {
    EXPECT_EQ(block.Textures[slot], nullptr);
    EXPECT_EQ(block.AtlasItems[slot], nullptr);
  }
  EXPECT_TRUE(block.Name.empty());
}

// The reference rules of the setters, Copy and Clear, one case per row: each
// runs on a block over three textures and a shader and states the counts
// and slots it leaves.
TEST(MeshRenderState, ReferenceCounts) {
  struct World {
    std::array<cTexture, 3> textures;
    cShader shader;
    sAtlasItem itemOf0;  // an item on texture 0
    sAtlasItem itemOf1;  // an item on texture 1
    sMeshRenderState block;
    World() {
      itemOf0.texture = &textures[0];
      itemOf1.texture = &textures[1];
    }
    ~World() { block.Clear(); }
    std::array<int32_t, 3> Counts() const {
      return {textures[0].GetRefCount(), textures[1].GetRefCount(), textures[2].GetRefCount()};
    }
  };
  struct Case {
    const char* name;
    std::function<void(World&)> run;
    std::function<void(World&)> check;
  };
  const std::vector<Case> cases = {
      {"slot 8 and above are ignored",
       [](World& w) {
         w.block.SetTexture(8, &w.textures[0]);
         w.block.SetTexture(0xFFFFFFFFu, &w.textures[0]);
         w.block.SetAtlasTexture(8, &w.itemOf0);
       },
       [](World& w) {
         EXPECT_EQ(w.Counts(), (std::array<int32_t, 3>{0, 0, 0}));
         for (cTexture* t : w.block.Textures) EXPECT_EQ(t, nullptr);
         for (const sAtlasItem* item : w.block.AtlasItems) EXPECT_EQ(item, nullptr);
       }},
      {"setting a texture takes one reference, replacing it moves the reference",
       [](World& w) {
         w.block.SetTexture(2, &w.textures[0]);
         w.block.SetTexture(2, &w.textures[1]);
       },
       [](World& w) {
         EXPECT_EQ(w.Counts(), (std::array<int32_t, 3>{0, 1, 0}));
         EXPECT_EQ(w.block.Textures[2], &w.textures[1]);
       }},
      {"the same texture again keeps the count and the atlas item",
       [](World& w) {
         w.block.SetAtlasTexture(3, &w.itemOf0);
         w.block.SetTexture(3, &w.textures[0]);
       },
       [](World& w) {
         EXPECT_EQ(w.Counts(), (std::array<int32_t, 3>{1, 0, 0}));
         EXPECT_EQ(w.block.AtlasItems[3], &w.itemOf0);
       }},
      {"another texture clears the atlas item",
       [](World& w) {
         w.block.SetAtlasTexture(3, &w.itemOf0);
         w.block.SetTexture(3, &w.textures[2]);
       },
       [](World& w) {
         EXPECT_EQ(w.Counts(), (std::array<int32_t, 3>{0, 0, 1}));
         EXPECT_EQ(w.block.AtlasItems[3], nullptr);
       }},
      {"an atlas item on the slot's texture keeps the count and is recorded",
       [](World& w) {
         w.block.SetTexture(4, &w.textures[1]);
         w.block.SetAtlasTexture(4, &w.itemOf1);
       },
       [](World& w) {
         EXPECT_EQ(w.Counts(), (std::array<int32_t, 3>{0, 1, 0}));
         EXPECT_EQ(w.block.AtlasItems[4], &w.itemOf1);
       }},
      {"the shader is counted once and released when replaced",
       [](World& w) {
         w.block.SetShader(&w.shader);
         w.block.SetShader(&w.shader);
       },
       [](World& w) {
         EXPECT_EQ(w.shader.GetRefCount(), 1);
         w.block.SetShader(nullptr);
         EXPECT_EQ(w.shader.GetRefCount(), 0);
       }},
      {"a copy of three textures raises each count by one; clearing it leaves the source",
       [](World& w) {
         for (uint32_t slot = 0; slot < 3; ++slot) w.block.SetTexture(slot, &w.textures[slot]);
         w.block.SetAtlasTexture(5, &w.itemOf1);
         w.block.SetShader(&w.shader);
         w.block.Name = "source";
         sMeshRenderState::Write(w.block.ZOrder, 7);
       },
       [](World& w) {
         {
           sMeshRenderState copy(w.block);
           // Texture 1 sits in slot 1 and, under the atlas item, in slot 5.
           EXPECT_EQ(w.Counts(), (std::array<int32_t, 3>{2, 4, 2}));
           EXPECT_EQ(w.shader.GetRefCount(), 2);
           EXPECT_EQ(copy.AtlasItems[5], &w.itemOf1);
           EXPECT_EQ(copy.Name, "source");
           EXPECT_EQ(sMeshRenderState::Read(copy.ZOrder), 7);
           copy.Clear();
           EXPECT_TRUE(copy.Name.empty());
         }
         EXPECT_EQ(w.Counts(), (std::array<int32_t, 3>{1, 2, 1}));
         EXPECT_EQ(w.shader.GetRefCount(), 1);
         for (uint32_t slot = 0; slot < 3; ++slot) EXPECT_EQ(w.block.Textures[slot], &w.textures[slot]);
         EXPECT_EQ(w.block.AtlasItems[5], &w.itemOf1);
         EXPECT_EQ(w.block.Name, "source");
       }},
      {"Clear drops every reference but keeps the words and an item without texture",
       [](World& w) {
         w.block.SetTexture(0, &w.textures[0]);
         w.block.SetShader(&w.shader);
         sMeshRenderState::Write(w.block.Opacity, 99);
         static sAtlasItem bare;  // an item without texture
         w.block.SetAtlasTexture(6, &bare);
         w.block.Clear();
       },
       [](World& w) {
         EXPECT_EQ(w.Counts(), (std::array<int32_t, 3>{0, 0, 0}));
         EXPECT_EQ(w.shader.GetRefCount(), 0);
         EXPECT_EQ(w.block.Shader, nullptr);
         EXPECT_NE(w.block.AtlasItems[6], nullptr);
         EXPECT_EQ(sMeshRenderState::Read(w.block.Opacity), 99);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    c.run(w);
    c.check(w);
  }
}

// CopyFrom with no keep flags takes every word and the matrix; with 0x6 it
// keeps this block's batch word, transform mode and matrix.
TEST(MeshRenderState, CopyFromKeepsTheFlaggedSettings) {
  cTexture texture;
  cShader shader;
  sAtlasItem item;
  item.texture = &texture;
  sMeshRenderState source;
  for (int i = 0; i < sMeshRenderState::kWordCount; ++i) sMeshRenderState::Write(source.*kRenderWords[i], 100 + i);
  source.ModelMatrix.m[12] = 5.0f;
  source.SetShader(&shader);
  source.SetAtlasTexture(3, &item);
  source.Name = "source";

  for (const uint32_t keep : {0u, 0x6u}) {
    SCOPED_TRACE(keep);
    sMeshRenderState target;
    sMeshRenderState::Write(target.Optimized, -6);
    sMeshRenderState::Write(target.TransformMode, -15);
    target.ModelMatrix.m[13] = 7.0f;
    target.CopyFrom(source, keep);
    for (int i = 0; i < sMeshRenderState::kWordCount; ++i) {
      int32_t expected = 100 + i;
      if (keep != 0 && i == 6) expected = -6;
      if (keep != 0 && i == 15) expected = -15;
      EXPECT_EQ(sMeshRenderState::Read(target.*kRenderWords[i]), expected) << "word " << i;
    }
    EXPECT_EQ(target.ModelMatrix.m[12], keep != 0 ? 0.0f : 5.0f);
    EXPECT_EQ(target.ModelMatrix.m[13], keep != 0 ? 7.0f : 0.0f);
    EXPECT_EQ(target.Shader, &shader);
    EXPECT_EQ(target.Textures[3], &texture);
    EXPECT_EQ(target.AtlasItems[3], &item);
    EXPECT_TRUE(target.Name.empty());
    EXPECT_EQ(texture.GetRefCount(), 2);
    EXPECT_EQ(shader.GetRefCount(), 2);
    target.Clear();
  }
  source.Clear();
}

TEST(MeshRenderState, CopyOntoItselfKeepsEverything) {
  cTexture texture;
  sMeshRenderState block;
  block.SetTexture(1, &texture);
  block.Name = "self";
  block.Copy(block);
  EXPECT_EQ(texture.GetRefCount(), 1);
  EXPECT_EQ(block.Name, "self");
  block.Clear();
}

}  // namespace
