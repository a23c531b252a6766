// Prebuilt sprite vertex lists: which quads a list takes, where their
// corners and texture coordinates go, and that an empty list queues nothing.
#include <gtest/gtest.h>

#include <vector>

#include "draw2d/sprite.h"
#include "draw2d/sprite_manager.h"
#include "draw2d_test_support.h"
#include "gfx/shader.h"
#include "gfx/texture.h"
#include "model/atlas_item.h"

using namespace zqv;
using namespace zqv::test2d;

namespace {

sAtlasItem Item(cTexture* texture, int32_t rotate = 0) {
  sAtlasItem item;
  item.texture = texture;
  item.uLeft = 0.1f;
  item.vTop = 0.2f;
  item.uRight = 0.3f;
  item.vBottom = 0.4f;
  item.rotate = rotate;
  return item;
}

TEST(SpriteVertexList, TheFirstQuadFixesTextureAndOrderAndOthersMustMatch) {
  cTexture a;
  cTexture b;
  cShader shader;
  const sAtlasItem onA = Item(&a);
  const sAtlasItem onB = Item(&b);
  sAtlasItem noTexture = Item(nullptr);

  sSpriteVertexList list;
  list.AddAtlasQuad(0, 0, 1, 1, 0xFFFFFFFF, nullptr, 3, nullptr);
  list.AddAtlasQuad(0, 0, 1, 1, 0xFFFFFFFF, &noTexture, 3, nullptr);
  EXPECT_TRUE(list.vertices.empty());
  EXPECT_EQ(list.texture, nullptr) << "nothing accepted yet";

  // The first quad's shader is not compared, nor stored.
  list.AddAtlasQuad(0, 0, 0.5f, 0.5f, 0xFFFFFFFF, &onA, 3, &shader);
  EXPECT_EQ(list.texture, &a);
  EXPECT_EQ(list.drawOrder, 3);
  EXPECT_EQ(list.shader, nullptr);
  EXPECT_EQ(list.vertices.size(), 4u);

  list.AddAtlasQuad(0, 0, 1, 1, 0xFFFFFFFF, &onB, 3, nullptr);
  list.AddAtlasQuad(0, 0, 1, 1, 0xFFFFFFFF, &onA, 4, nullptr);
  list.AddAtlasQuad(0, 0, 1, 1, 0xFFFFFFFF, &onA, 3, &shader);
  EXPECT_EQ(list.vertices.size(), 4u) << "another texture, order or shader is left out";
  list.AddAtlasQuad(0.5f, 0.5f, 1, 1, 0xFFFFFFFF, &onA, 3, nullptr);
  EXPECT_EQ(list.vertices.size(), 8u);
  EXPECT_EQ(list.texture, &a);
}

TEST(SpriteVertexList, CornersColourAndCoordinatesPlainAndTurned) {
  cTexture a;
  const sAtlasItem plain = Item(&a);
  const sAtlasItem turned = Item(&a, 1);
  sSpriteVertexList list;
  list.AddAtlasQuad(0.25f, 0.25f, 0.75f, 0.5f, 0x80FF0000, &plain, 0, nullptr);
  list.AddAtlasQuad(0.25f, 0.25f, 0.75f, 0.5f, 0x80FF0000, &turned, 0, nullptr);
  ASSERT_EQ(list.vertices.size(), 8u);
  // Top-left, bottom-left, top-right, bottom-right.
  const float xy[4][2] = {{-0.5f, 0.5f}, {-0.5f, 0.0f}, {0.5f, 0.5f}, {0.5f, 0.0f}};
  const float plainUV[4][2] = {{0.1f, 0.2f}, {0.1f, 0.4f}, {0.3f, 0.2f}, {0.3f, 0.4f}};
  const float turnedUV[4][2] = {{0.3f, 0.2f}, {0.1f, 0.2f}, {0.3f, 0.4f}, {0.1f, 0.4f}};
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const GFXSpriteVertexBuffer& v = list.vertices[static_cast<size_t>(i)];
    const float(*uv)[2] = i < 4 ? plainUV : turnedUV;
    EXPECT_FLOAT_EQ(v.x, xy[i % 4][0]);
    EXPECT_FLOAT_EQ(v.y, xy[i % 4][1]);
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_FLOAT_EQ(v.u, uv[i % 4][0]);
    EXPECT_FLOAT_EQ(v.v, uv[i % 4][1]);
    EXPECT_EQ(v.r, 0.0f);
    EXPECT_EQ(v.b, 1.0f);
    EXPECT_FLOAT_EQ(v.a, 128 / 255.0f);
  }
}

TEST(SpriteVertexList, QueuedWholeAndAnEmptyListIsRefused) {
  KernelScope scope;
  cManSprite manager(scope.kernel);
  cTexture a;
  const sAtlasItem item = Item(&a);
  sSpriteVertexList list;
  EXPECT_EQ(manager.AddVertexList(&list), nullptr);
  list.AddAtlasQuad(0, 0, 0.5f, 0.5f, 0xFFFFFFFF, &item, 2, nullptr);
  list.AddAtlasQuad(0.5f, 0.5f, 1, 1, 0xFFFFFFFF, &item, 2, nullptr);
  cSprite* sprite = manager.AddVertexList(&list);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->GetVertexCount(), 8);
  EXPECT_EQ(sprite->GetTexture(0), &a);
  EXPECT_EQ(sprite->GetDrawOrder(), 2);
}

}  // namespace
