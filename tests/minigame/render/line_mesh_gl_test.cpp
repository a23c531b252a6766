// The line mesh drawn with the game's "linemini" shader under Xvfb.
#include <memory>
#include <vector>

#include "draw2d/draw2d_gl_support.h"  // first: brings in GLEW
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "minigame/render/line_mesh.h"
#include "model/mesh.h"
#include "model/object_manager.h"

namespace zqv {
namespace {

struct LineMeshGL : test2d::Draw2DGL {
  void SetUp() override {
    Draw2DGL::SetUp();
    files.Add("shader/minigame/linemini.cxsh", test2d::ReadSourceFile("content/shader/minigame/linemini.cxsh"));
    kernel->m_manObject = objects.get();
  }
  void TearDown() override {
    kernel->m_manObject = nullptr;
    Draw2DGL::TearDown();
  }
  std::unique_ptr<cManObject> objects = std::make_unique<cManObject>();
};

TEST_F(LineMeshGL, ThreeColouredLinesShowTheirColoursOnTheClearColour) {
  REQUIRE_CONTEXT();
  BeginFrame();
  cRenderTarget* target = kernel->m_manRenderTarget->Add("lines", 64, 64, TYPE_RT_COLOR_TEXTURE);
  ASSERT_NE(target, nullptr);
  Device()->SetRenderTarget(target);
  Device()->Clear(3, 0.0f, 0.0f, 0.25f, 1.0f);
  IdentityCamera();
  std::vector<uint8_t> pixels;
  {
    LineMesh lines(nullptr);
    ASSERT_NE(lines.mesh->GetShader(), nullptr);
    lines.halfWidth = 0.1f;  // clip units: 6 pixels of 64
    lines.setLines({{-0.8f, 0.5f, 0.8f, 0.5f, 0xFF0000FFu},
                    {-0.8f, 0.0f, 0.8f, 0.0f, 0xFF00FF00u},
                    {-0.8f, -0.5f, 0.8f, -0.5f, 0xFFFF0000u}});
    pixels = Pixels(64, 64);
  }
  Device()->SetRenderTarget(dynamic_cast<cRenderTarget*>(Device()->GetOriginalRenderTarget()));
  EndFrame();
  auto at = [&](int x, int y) {
    const size_t i = (static_cast<size_t>(y) * 64 + static_cast<size_t>(x)) * 4;
    return std::vector<uint8_t>(pixels.begin() + static_cast<ptrdiff_t>(i),
                                pixels.begin() + static_cast<ptrdiff_t>(i) + 4);
  };
  // An offscreen target is drawn upside down (the device flips its camera),
  // so read back its first row is clip y -1: clip y 0.5 is row 48.
  EXPECT_EQ(at(32, 48), test2d::RGBA(255, 0, 0));
  EXPECT_EQ(at(32, 32), test2d::RGBA(0, 255, 0));
  EXPECT_EQ(at(32, 16), test2d::RGBA(0, 0, 255));
  EXPECT_EQ(at(32, 24), test2d::RGBA(0, 0, 64));
  EXPECT_EQ(at(2, 32), test2d::RGBA(0, 0, 64));
}

}  // namespace
}  // namespace zqv
