// Sprites drawn for real (Mesa under Xvfb) and read back: layers, blend
// modes, the full-screen pass, the standard shader's plain white, batch
// sizes, the line batch's width and the selection highlight's threshold.
#include <algorithm>

#include "../gfx/recording_gl.h"
#include "draw2d/line_batch.h"
#include "draw2d/sprite.h"
#include "draw2d_gl_support.h"
#include "gfx/gl_calls.h"

using namespace zqv;
using namespace zqv::test2d;

namespace {

using SpriteGL = Draw2DGL;

TEST_F(SpriteGL, LayersDrawSeparatelyWithTheirBlendModes) {
  REQUIRE_CONTEXT();
  cTexture* red = SolidTexture("red", 255, 0, 0);
  cTexture* white = SolidTexture("white", 255, 255, 255);
  BeginFrame(0, 0, 1);
  // Layer 0: red on the left; half-transparent white blended over the middle.
  Sprites()->AddQuad(0, 0, 0.5f, 1, 0xFFFFFFFF, red, 999, nullptr);
  cSprite* blended = Sprites()->AddQuad(0.25f, 0, 0.5f, 0.5f, 0x80FFFFFF, white, 999, nullptr);
  ASSERT_NE(blended, nullptr);
  blended->SetBlendMode(1);
  // Layer 1: white on the right.
  Sprites()->RaiseLayer();
  cSprite* upper = Sprites()->AddQuad(0.5f, 0, 1, 1, 0xFF00FF00, white, 999, nullptr);
  Sprites()->LowerLayer();

  const int32_t state34 = Device()->GetRenderState(34);
  Sprites()->Render(true, false);
  EXPECT_EQ(Pixel(40, 180), RGBA(255, 0, 0));
  const std::vector<uint8_t> mixed = Pixel(100, 60);
  EXPECT_NEAR(mixed[0], 255, 1) << "white at half alpha over blue";
  EXPECT_NEAR(mixed[1], 128, 2);
  EXPECT_NEAR(mixed[2], 128, 2);
  EXPECT_EQ(Pixel(100, 180), RGBA(255, 0, 0)) << "outside the blended quad";
  EXPECT_EQ(Pixel(260, 120), RGBA(0, 0, 255)) << "layer 1 is not drawn by a layer-0 render";
  EXPECT_EQ(upper->GetVertexCount(), 4) << "and stays queued";
  EXPECT_EQ(blended->GetVertexCount(), 0) << "drawn sprites are emptied";

  Sprites()->RaiseLayer();
  Sprites()->Render(true, false);
  Sprites()->LowerLayer();
  EXPECT_EQ(Pixel(260, 120), RGBA(0, 255, 0)) << "the vertex colour tints the texture";
  EXPECT_EQ(upper->GetVertexCount(), 0);
  EXPECT_EQ(Device()->GetRenderState(34), state34) << "restored";
  EXPECT_EQ(kernel->m_manCamera->GetLevel(), 0) << "the 2D level is popped";
  EndFrame();
  std::string error;
  EXPECT_TRUE(Device()->GetGLErrorName(&error)) << error;
}

TEST_F(SpriteGL, FullScreenPassCoversEveryPixelAndLeavesThePoolAlone) {
  REQUIRE_CONTEXT();
  cTexture* green = SolidTexture("green", 0, 255, 0);
  cTexture* red = SolidTexture("red", 255, 0, 0);
  BeginFrame(0, 0, 0);
  cSprite* queued = Sprites()->AddQuad(0, 0, 1, 1, 0xFFFFFFFF, red, 0, nullptr);
  Device()->SetRenderState(CXD3D_RS_ZENABLE, 1);
  Sprites()->DrawFullscreenPass(0, Sprites()->GetStandardShader(), green);
  const std::vector<uint8_t> pixels = Pixels();
  size_t notGreen = 0;
  for (size_t i = 0; i < pixels.size(); i += 4) {
    if (pixels[i] != 0 || pixels[i + 1] != 255 || pixels[i + 2] != 0) ++notGreen;
  }
  EXPECT_EQ(notGreen, 0u);
  EXPECT_EQ(queued->GetVertexCount(), 4) << "the pooled quads stay queued";
  EXPECT_EQ(Device()->GetRenderState(CXD3D_RS_ZENABLE), 1) << "the depth test comes back";
  Sprites()->Render(true, false);
  EndFrame();
}

TEST_F(SpriteGL, BlendedWhiteThroughTheStandardShaderStaysWhite) {
  REQUIRE_CONTEXT();
  cTexture* white = SolidTexture("white", 255, 255, 255);
  cShader* standard = kernel->m_manShader->GetShader("shader/", "standard", 1);
  ASSERT_NE(standard, nullptr);
  EXPECT_EQ(standard->findVariable("Opacity"), nullptr);
  BeginFrame(0, 0, 0);
  cSprite* sprite = Sprites()->AddQuad(0, 0, 1, 1, 0xFFFFFFFF, white, 0, nullptr);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->GetShader(), standard) << "a quad without a shader takes the standard one";
  sprite->SetBlendMode(1);
  Sprites()->Render(true, false);
  EXPECT_EQ(Pixel(160, 120), RGBA(255, 255, 255));
  EndFrame();
}

TEST_F(SpriteGL, OnlyWholeQuadsAreDrawn) {
  REQUIRE_CONTEXT();
  cTexture* white = SolidTexture("white", 255, 255, 255);
  BeginFrame();
  cSprite sprite(kernel, nullptr, white, false);
  std::vector<GFXSpriteVertexBuffer> vertices(8, GFXSpriteVertexBuffer{0, 0, 0, 1, 1, 1, 1, 0, 0});
  for (int32_t count : {6, 8}) {
    SCOPED_TRACE(count);
    sprite.SetVertices(vertices.data(), count);
    const int32_t calls = kernel->m_debug->drawCalls;
    const int32_t indices = kernel->m_debug->indexCount;
    kernel->m_manShader->Bind(Sprites()->GetStandardShader() != nullptr
                                  ? Sprites()->GetStandardShader()
                                  : kernel->m_manShader->GetShader("shader/", "standard", 1));
    sprite.Draw(false);
    EXPECT_EQ(kernel->m_debug->drawCalls - calls, count == 8 ? 1 : 0);
    EXPECT_EQ(kernel->m_debug->indexCount - indices, count == 8 ? 12 : 0);
  }
  EndFrame();
}

TEST_F(SpriteGL, LineWidthIsWholePixels) {
  REQUIRE_CONTEXT();
  RecordingGL recording(true);
  Device()->SetGLCalls(&recording);
  kernel->m_manShader->GetShader("shader/", "standard", 1);
  cLineBatch lines(kernel);
  ASSERT_NE(lines.GetShader(), nullptr) << "the standard shader, already held";
  BeginFrame(0, 0, 1);
  lines.Draw(false);
  for (const std::string& call : recording.Take()) EXPECT_EQ(call.find("LineWidth"), std::string::npos);
  const float from[3] = {-0.5f, 0, 0};
  const float to[3] = {0.5f, 0, 0};
  lines.AddLine(from, to, 0xFFFFFFFF);
  lines.SetLineWidth(2.9f);
  lines.Draw(false);
  const std::vector<std::string> calls = recording.Take();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "LineWidth 2"), calls.end());
  EXPECT_EQ(kernel->m_manCamera->GetLevel(), 0) << "the copied level is popped";
  // Stage 0 is unbound, so the standard shader's texel is black.
  int32_t drawnRows = 0;
  for (int32_t y = 110; y < 130; ++y) drawnRows += Pixel(160, y) == RGBA(0, 0, 0) ? 1 : 0;
  EXPECT_EQ(drawnRows, 2) << "two pixels wide";
  EndFrame();
  Device()->SetGLCalls(nullptr);
}

TEST_F(SpriteGL, SelectionHighlightNeedsTwoStepsOfAlpha) {
  REQUIRE_CONTEXT();
  const float faint[4] = {1, 0, 0, 1 / 255.0f};
  const float visible[4] = {1, 0, 0, 1.0f};
  BeginFrame(0, 0, 0);
  DrawSelectHighlight(visible);
  EXPECT_EQ(Pixel(160, 120), RGBA(0, 0, 0)) << "nothing before the texture \"dlc\" is loaded";
  SolidTexture("dlc", 255, 255, 255);
  DrawSelectHighlight(faint);
  EXPECT_EQ(Pixel(160, 120), RGBA(0, 0, 0));
  const float twoSteps[4] = {1, 0, 0, 2 / 255.0f};
  const int32_t calls = kernel->m_debug->drawCalls;
  DrawSelectHighlight(twoSteps);
  EXPECT_EQ(kernel->m_debug->drawCalls - calls, 1);
  DrawSelectHighlight(visible);
  EXPECT_EQ(Pixel(160, 120), RGBA(255, 0, 0)) << "the whole screen in the colour";
  EXPECT_EQ(Pixel(0, 0), RGBA(255, 0, 0));
  EXPECT_EQ(Sprites()->GetLayer(), 0);
  EndFrame();
}

}  // namespace
