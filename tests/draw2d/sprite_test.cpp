// Sprite batches and the sprite manager without drawing: which quads share a
// batch, the batch limits, the last-quad operations (clipping, rotation,
// flips), texture references, placement of textures and atlas items on a
// 1280 x 720 view, and the alignment words.
#include "draw2d/sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "draw2d/sprite_manager.h"
#include "draw2d_test_support.h"
#include "gfx/index_buffer.h"
#include "gfx/texture.h"
#include "model/atlas_item.h"

using namespace zqv;
using namespace zqv::test2d;

namespace {

// A quad of screen units as the manager builds it.
std::vector<GFXSpriteVertexBuffer> Quad(float left, float top, float right, float bottom) {
  const float x0 = 2 * left - 1, x1 = 2 * right - 1, y0 = 1 - 2 * top, y1 = 1 - 2 * bottom;
  return {{x0, y0, 0, 1, 1, 1, 1, 0, 0},
          {x0, y1, 0, 1, 1, 1, 1, 0, 1},
          {x1, y0, 0, 1, 1, 1, 1, 1, 0},
          {x1, y1, 0, 1, 1, 1, 1, 1, 1}};
}

struct Sprites : testing::Test {
  KernelScope scope;
  // Before the manager: its sprites give their textures back when it goes.
  cTexture a;
  cTexture b;
  cManSprite manager{scope.kernel};
  Sprites() {
    a.Create(0, 64, 32, "a");
    b.Create(0, 16, 16, "b");
  }
};

TEST_F(Sprites, QuadsShareASpriteByTextureOrderShaderAndLayer) {
  cSprite* first = manager.AddQuad(0, 0, 0.5f, 0.5f, 0xFFFFFFFF, &a, 999, nullptr);
  ASSERT_NE(first, nullptr);
  cSprite* second = manager.AddQuad(0.5f, 0.5f, 1, 1, 0xFF0000FF, &a, 999, nullptr);
  EXPECT_EQ(second, first);
  second->SetBlendMode(1);
  EXPECT_EQ(first->GetBlendMode(), 1) << "one sprite: the blend mode is the batch's";
  EXPECT_EQ(first->GetVertexCount(), 8);

  GFXSpriteVertexBuffer quad[4];
  std::vector<GFXSpriteVertexBuffer> v = Quad(0, 0, 1, 1);
  std::copy(v.begin(), v.end(), quad);
  EXPECT_EQ(manager.AddVertices(quad, &a, &b, 999, nullptr, 4), first) << "the second texture is not compared";
  EXPECT_NE(manager.AddQuad(0, 0, 1, 1, 0xFFFFFFFF, &b, 999, nullptr), first);
  EXPECT_NE(manager.AddQuad(0, 0, 1, 1, 0xFFFFFFFF, &a, 5, nullptr), first);
  manager.RaiseLayer();
  cSprite* upper = manager.AddQuad(0, 0, 1, 1, 0xFFFFFFFF, &a, 999, nullptr);
  EXPECT_NE(upper, first);
  EXPECT_EQ(upper->GetLayer(), 1);
  manager.LowerLayer();
  manager.LowerLayer();
  EXPECT_EQ(manager.GetLayer(), 0) << "never below 0";
  EXPECT_EQ(manager.GetSprites().size(), 4u);

  EXPECT_EQ(manager.AddQuad(0, 0, 1, 1, 0xFFFFFFFF, nullptr, 999, nullptr), nullptr);
  EXPECT_EQ(manager.AddVertexList(nullptr), nullptr);
  sSpriteVertexList empty;
  EXPECT_EQ(manager.AddVertexList(&empty), nullptr);
  EXPECT_EQ(manager.GetSprites().size(), 4u) << "nothing queued";

  sSpriteVertexList list;
  list.vertices = Quad(0, 0, 1, 1);
  list.texture = &b;
  list.drawOrder = 7;
  cSprite* listed = manager.AddVertexList(&list);
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(listed->GetDrawOrder(), 7);
  EXPECT_EQ(listed->GetTexture(0), &b);
}

TEST_F(Sprites, QuadsBuildClipSpaceCornersWithColourAndCoordinates) {
  cSprite* sprite = manager.AddQuadUV(0.25f, 0.25f, 0.75f, 0.5f, 0.1f, 0.2f, 0.3f, 0.4f, 0x80FF0000, &a, 0, nullptr);
  ASSERT_NE(sprite, nullptr);
  const GFXSpriteVertexBuffer* q = sprite->GetLastQuad();
  const float expected[4][4] = {
      {-0.5f, 0.5f, 0.1f, 0.2f}, {-0.5f, 0.0f, 0.1f, 0.4f}, {0.5f, 0.5f, 0.3f, 0.2f}, {0.5f, 0.0f, 0.3f, 0.4f}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(q[i].x, expected[i][0]);
    EXPECT_FLOAT_EQ(q[i].y, expected[i][1]);
    EXPECT_EQ(q[i].z, 0.0f);
    EXPECT_FLOAT_EQ(q[i].u, expected[i][2]);
    EXPECT_FLOAT_EQ(q[i].v, expected[i][3]);
    EXPECT_EQ(q[i].r, 0.0f);
    EXPECT_EQ(q[i].b, 1.0f);
    EXPECT_FLOAT_EQ(q[i].a, 128 / 255.0f);
  }
  float l, t, r, b2;
  sprite->GetLastQuadBounds(&l, &t, &r, &b2);
  EXPECT_FLOAT_EQ(l, 0.25f);
  EXPECT_FLOAT_EQ(t, 0.25f);
  EXPECT_FLOAT_EQ(r, 0.75f);
  EXPECT_FLOAT_EQ(b2, 0.5f);
}

TEST_F(Sprites, ASpriteTakesAtMost15999Vertices) {
  std::vector<GFXSpriteVertexBuffer> many(15996, Quad(0, 0, 1, 1)[0]);
  cSprite* full = manager.AddVertices(many.data(), &a, nullptr, 0, nullptr, 15996);
  ASSERT_NE(full, nullptr);
  std::vector<GFXSpriteVertexBuffer> quad = Quad(0, 0, 1, 1);
  EXPECT_EQ(full->AppendVertices(quad.data(), 4), 0);
  EXPECT_EQ(full->AppendVertices(quad.data(), 3), 1) << "15,999 fit";
  EXPECT_EQ(full->AppendVertices(nullptr, 4), -1);
  cSprite* next = manager.AddQuad(0, 0, 1, 1, 0xFFFFFFFF, &a, 0, nullptr);
  EXPECT_NE(next, full) << "the quad goes to another sprite";
  EXPECT_EQ(next->GetVertexCount(), 4);

  cSprite lone(scope.kernel, nullptr, nullptr, false);
  std::vector<GFXSpriteVertexBuffer> tooMany(16000, quad[0]);
  lone.SetVertices(tooMany.data(), 16000);
  EXPECT_EQ(lone.GetVertexCount(), 0) << "refused and left empty";
  lone.SetVertices(tooMany.data(), 15999);
  EXPECT_EQ(lone.GetVertexCount(), 15999);
}

TEST_F(Sprites, TexturesAndShaderKeepOneReferencePerSlot) {
  {
    cSprite sprite(scope.kernel, nullptr, &a, false);
    EXPECT_EQ(a.GetRefCount(), 1);
    sprite.SetTexture(0, &a);
    EXPECT_EQ(a.GetRefCount(), 1) << "the same texture again changes nothing";
    sprite.SetTexture(7, &b);
    EXPECT_EQ(sprite.GetTexture(3), &b) << "slot 7 acts on slot 3";
    EXPECT_EQ(sprite.GetTexture(-1), &a) << "slot -1 acts on slot 0";
    EXPECT_EQ(b.GetRefCount(), 1);
    sprite.SetTexture(3, nullptr);
    EXPECT_EQ(b.GetRefCount(), 0);

    std::vector<GFXSpriteVertexBuffer> quad = Quad(0, 0, 1, 1);
    sprite.SetVertices(quad.data(), 4);
    sprite.SetBlendMode(3);
    sprite.SetDrawOrder(9);
    sprite.SetLayer(2);
    sprite.Draw(true);  // no render device started: nothing drawn, but cleared
    EXPECT_EQ(sprite.GetVertexCount(), 0);
    EXPECT_EQ(sprite.GetTexture(0), nullptr);
    EXPECT_EQ(sprite.GetBlendMode(), 0);
    EXPECT_EQ(sprite.GetDrawOrder(), 0);
    EXPECT_EQ(sprite.GetLayer(), 0);
    EXPECT_EQ(a.GetRefCount(), 0);
    sprite.SetTexture(1, &a);
  }
  EXPECT_EQ(a.GetRefCount(), 0) << "released with the sprite";
}

TEST_F(Sprites, LastQuadOperationsNeedAQuad) {
  cSprite sprite(scope.kernel, nullptr, nullptr, false);
  float l, t, r, b2;
  sprite.GetLastQuadBounds(&l, &t, &r, &b2);
  EXPECT_EQ(l, -1.0f);
  EXPECT_EQ(t, -1.0f);
  EXPECT_EQ(r, -1.0f);
  EXPECT_EQ(b2, -1.0f);
  EXPECT_EQ(sprite.GetLastQuad(), nullptr);
  EXPECT_EQ(sprite.ClipLastQuad(0, 0, 1, 1), 0);
  sprite.RotateLastQuad(0.5f, 0.5f, 90);
  sprite.FlipLastQuadH();
  EXPECT_FALSE(sprite.IsDirty());
}

TEST_F(Sprites, ClippingMovesEdgesAndTheirTextureCoordinates) {
  cSprite sprite(scope.kernel, nullptr, nullptr, false);
  std::vector<GFXSpriteVertexBuffer> quad = Quad(-0.5f, 0.25f, 0.5f, 0.75f);
  sprite.SetVertices(quad.data(), 4);
  EXPECT_EQ(sprite.ClipLastQuad(-2, -2, 2, 2), 0) << "the no-clip rectangle";
  EXPECT_EQ(sprite.GetLastQuad()[0].x, -2.0f);

  EXPECT_EQ(sprite.ClipLastQuad(0, 0, 1, 1), 1);
  const GFXSpriteVertexBuffer* q = sprite.GetLastQuad();
  EXPECT_FLOAT_EQ(q[0].x, -1.0f);
  EXPECT_FLOAT_EQ(q[1].x, -1.0f);
  EXPECT_FLOAT_EQ(q[0].u, 0.5f) << "the hidden half's coordinates are cut off";
  EXPECT_FLOAT_EQ(q[1].u, 0.5f);
  EXPECT_FLOAT_EQ(q[2].x, 0.0f);
  EXPECT_FLOAT_EQ(q[2].u, 1.0f);
  EXPECT_FLOAT_EQ(q[0].v, 0.0f);
  EXPECT_FLOAT_EQ(q[1].v, 1.0f);

  // Top and bottom; edges are snapped to whole pixels (720 high: 0.4 and
  // 0.6 lie on pixels 288 and 432).
  quad = Quad(0.25f, 0.25f, 0.75f, 0.75f);
  sprite.SetVertices(quad.data(), 4);
  sprite.ClipLastQuad(0, 0.4f + 0.2f / 720, 1, 0.6f);
  q = sprite.GetLastQuad();
  EXPECT_NEAR(q[0].y, 1 - 2 * 0.4f, 1e-5);
  EXPECT_NEAR(q[0].v, 0.3f, 1e-5);
  EXPECT_NEAR(q[1].y, 1 - 2 * 0.6f, 1e-5);
  EXPECT_NEAR(q[1].v, 0.7f, 1e-5);

  // Wholly outside collapses onto the edge.
  quad = Quad(0.8f, 0.1f, 0.9f, 0.2f);
  sprite.SetVertices(quad.data(), 4);
  sprite.ClipLastQuad(0, 0, 0.5f, 1);
  q = sprite.GetLastQuad();
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(q[i].x, 0.0f);
}

TEST_F(Sprites, RotatedQuadsAreCutAtTheLeftEdge) {
  cSprite sprite(scope.kernel, nullptr, nullptr, false);
  std::vector<GFXSpriteVertexBuffer> quad = Quad(0.0f, 0.25f, 0.5f, 0.75f);
  sprite.SetVertices(quad.data(), 4);
  sprite.RotateLastQuad(0.25f, 0.5f, 30);
  EXPECT_EQ(sprite.ClipLastQuad(0.1f, 0, 1, 1), 1);
  const float cl = 2 * (std::floor(0.1f * 1280 + 0.5f) / 1280) - 1;
  for (int i = 0; i < 4; ++i) EXPECT_GE(sprite.GetLastQuad()[i].x, cl - 1e-5f) << i;
}

TEST_F(Sprites, RotationKeepsThePixelShape) {
  cSprite sprite(scope.kernel, nullptr, nullptr, false);
  // 72 x 72 pixels about the screen centre.
  std::vector<GFXSpriteVertexBuffer> quad = Quad(0.5f - 36 / 1280.f, 0.45f, 0.5f + 36 / 1280.f, 0.55f);
  sprite.SetVertices(quad.data(), 4);
  sprite.RotateLastQuad(0.5f, 0.5f, 90);
  float l, t, r, b2;
  sprite.GetLastQuadBounds(&l, &t, &r, &b2);
  EXPECT_NEAR((r - l) * 1280, 72, 1e-2) << "a square stays square";
  EXPECT_NEAR((b2 - t) * 720, 72, 1e-2);
  EXPECT_NEAR((l + r) / 2, 0.5f, 1e-5);
  // Counter-clockwise on screen: the old top-left corner is now bottom-left.
  const GFXSpriteVertexBuffer* q = sprite.GetLastQuad();
  EXPECT_NEAR(q[0].x, 2 * l - 1, 1e-5);
  EXPECT_NEAR(q[0].y, 1 - 2 * b2, 1e-5);
  EXPECT_EQ(q[0].u, 0.0f) << "texture coordinates stay";
}

TEST_F(Sprites, FlipsAndTurnsOfTheTextureCoordinates) {
  cSprite sprite(scope.kernel, nullptr, nullptr, false);
  std::vector<GFXSpriteVertexBuffer> quad = Quad(0, 0, 1, 1);
  sprite.SetVertices(quad.data(), 4);
  auto uv = [&sprite](int i) { return std::vector<float>{sprite.GetLastQuad()[i].u, sprite.GetLastQuad()[i].v}; };
  sprite.RotateLastQuadUV();  // TL <- BL, BL <- BR, TR <- TL, BR <- TR
  EXPECT_EQ(uv(0), (std::vector<float>{0, 1}));
  EXPECT_EQ(uv(1), (std::vector<float>{1, 1}));
  EXPECT_EQ(uv(2), (std::vector<float>{0, 0}));
  EXPECT_EQ(uv(3), (std::vector<float>{1, 0}));
  sprite.SetVertices(quad.data(), 4);
  sprite.FlipLastQuadH();
  EXPECT_EQ(uv(0), (std::vector<float>{1, 0}));
  EXPECT_EQ(uv(1), (std::vector<float>{1, 1}));
  sprite.FlipLastQuadV();
  EXPECT_EQ(uv(0), (std::vector<float>{1, 1}));
  EXPECT_EQ(uv(3), (std::vector<float>{0, 0}));
}

void ExpectRect(const sScreenRect& rect, float left, float top, float right, float bottom) {
  EXPECT_FLOAT_EQ(rect.left, left);
  EXPECT_FLOAT_EQ(rect.top, top);
  EXPECT_FLOAT_EQ(rect.right, right);
  EXPECT_FLOAT_EQ(rect.bottom, bottom);
}

TEST_F(Sprites, TexturePlacement) {
  const uint32_t centred = ALIGN_HCENTER | ALIGN_VCENTER;
  ExpectRect(manager.CalcTextureRect(0.5f, 0.5f, centred, 1, &a), 608 / 1280.f, 344 / 720.f, 672 / 1280.f, 376 / 720.f);
  ExpectRect(manager.CalcTextureRect(0.3004f, 0, ALIGN_LEFT | ALIGN_TOP, 1, &a), 385 / 1280.f, 0, 449 / 1280.f,
             32 / 720.f);
  ExpectRect(manager.CalcTextureRect(0.3004f, 0, ALIGN_LEFT | ALIGN_TOP | ALIGN_NOSNAP, 1, &a), 0.3004f, 0,
             0.3004f + 64 / 1280.f, 32 / 720.f);
  ExpectRect(manager.CalcTextureRect(1, 1, ALIGN_RIGHT | ALIGN_BOTTOM, 2, &a), 1 - 128 / 1280.f, 1 - 64 / 720.f, 1, 1);
  ExpectRect(manager.CalcTextureRect(0.5f, 0.5f, ALIGN_TOP, 1, &a), 0, 0.5f, 0, 0.5f + 32 / 720.f);
  ExpectRect(manager.CalcTextureRect(0.5f, 0.5f, centred, 1, nullptr), -1, -1, -1, -1);
  cSprite* sprite = manager.AddTextureQuad(0.5f, 0.5f, centred, 1, 0xFFFFFFFF, &a, 0, nullptr);
  ASSERT_NE(sprite, nullptr);
  EXPECT_FLOAT_EQ(sprite->GetLastQuad()[0].x, 2 * 608 / 1280.f - 1);
}

TEST_F(Sprites, AtlasItemPlacementAndCoordinates) {
  sAtlasItem trimmed;
  trimmed.texture = &a;
  trimmed.uLeft = 0.1f;
  trimmed.vTop = 0.2f;
  trimmed.uRight = 0.3f;
  trimmed.vBottom = 0.4f;
  trimmed.width = 40;
  trimmed.height = 20;
  trimmed.realWidth = 64;
  trimmed.realHeight = 32;
  trimmed.deltaX = 10;
  trimmed.deltaY = 6;
  // Left/top: the trimmed image sits at its offset inside the source's place.
  ExpectRect(manager.CalcAtlasRect(0.5f, 0.5f, ALIGN_LEFT | ALIGN_TOP, 1, &trimmed, false), 650 / 1280.f, 366 / 720.f,
             690 / 1280.f, 386 / 720.f);
  // Centred: the source image is centred, the trimmed one offset within it.
  ExpectRect(manager.CalcAtlasRect(0.5f, 0.5f, ALIGN_HCENTER | ALIGN_VCENTER, 1, &trimmed, false), 618 / 1280.f,
             350 / 720.f, 658 / 1280.f, 370 / 720.f);
  // Ignoring the trim gives the whole source image.
  ExpectRect(manager.CalcAtlasRect(0.5f, 0.5f, ALIGN_RIGHT | ALIGN_BOTTOM, 1, &trimmed, true), 576 / 1280.f,
             328 / 720.f, 640 / 1280.f, 360 / 720.f);

  sAtlasItem turned = trimmed;
  turned.rotate = 1;
  ExpectRect(manager.CalcAtlasRect(0, 0, ALIGN_LEFT | ALIGN_TOP, 2, &turned, false), 12 / 1280.f, 20 / 720.f,
             52 / 1280.f, 100 / 720.f);
  cSprite* sprite = manager.AddAtlasQuad(0, 0, 1, 1, 0xFFFFFFFF, &turned, 0, nullptr);
  ASSERT_NE(sprite, nullptr);
  const GFXSpriteVertexBuffer* q = sprite->GetLastQuad();
  const float expected[4][2] = {{0.3f, 0.2f}, {0.1f, 0.2f}, {0.3f, 0.4f}, {0.1f, 0.4f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(q[i].u, expected[i][0]) << i;
    EXPECT_FLOAT_EQ(q[i].v, expected[i][1]) << i;
  }
  sprite = manager.AddAtlasSprite(0.5f, 0.5f, ALIGN_LEFT | ALIGN_TOP, 1, 0xFFFFFFFF, &trimmed, 0, nullptr);
  ASSERT_NE(sprite, nullptr);
  EXPECT_FLOAT_EQ(sprite->GetLastQuad()[0].u, 0.1f);
  EXPECT_FLOAT_EQ(sprite->GetLastQuad()[0].x, 2 * 650 / 1280.f - 1);

  ExpectRect(manager.CalcAtlasRect(0, 0, ALIGN_LEFT, 1, nullptr, false), -1, -1, -1, -1);
  EXPECT_EQ(manager.AddAtlasQuad(0, 0, 1, 1, 0, nullptr, 0, nullptr), nullptr);
  sAtlasItem noTexture;
  EXPECT_EQ(manager.AddAtlasFullscreenQuad(&noTexture, 0, nullptr), nullptr);
}

// The shared quad indices do not outlive the sprites: a later kernel's
// sprites (tests run several kernels in one process) get indices of their
// own kernel, not of one already deleted.
TEST(SharedSpriteIndices, MadeAgainForTheKernelOfTheNextSprites) {
  cXKernel first;
  cXKernel second;
  {
    cSprite sprite(&first, nullptr, nullptr, false);
    EXPECT_EQ(cSprite::GetSharedIndexBuffer(&first)->GetKernel(), &first);
  }
  cSprite sprite(&second, nullptr, nullptr, false);
  EXPECT_EQ(cSprite::GetSharedIndexBuffer(&second)->GetKernel(), &second);
}

TEST(Alignment, WordsAnywhereInTheText) {
  EXPECT_EQ(AlignmentFromString("bottom|hcenter"), 0x28u);
  EXPECT_EQ(AlignmentFromString("TOPLEFT"), 0x5u);
  EXPECT_EQ(AlignmentFromString("button right vcenter"), 0x1Au);
  EXPECT_EQ(AlignmentFromString(""), 0u);
}

}  // namespace
