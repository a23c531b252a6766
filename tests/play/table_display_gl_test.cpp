// The table load makes the play screen's display from the table's animation
// file; its texture (what the HUD's display images show) drawn as a 4:1
// strip through "dmd_big" (Mesa under Xvfb).
#include "draw2d/draw2d_gl_support.h"

#include <fstream>
#include <iterator>

#include "dmd/dmd.h"
#include "dmd/dmd_animation.h"
#include "draw2d/sprite_manager.h"
#include "draw2d/font_manager.h"
#include "kernel/thread.h"
#include "kernel/thread_task.h"
#include "play/pinball_table.h"

using namespace zqv;
using zqv::test2d::ReadSourceFile;

namespace {

struct TableDisplay : test2d::Draw2DGL {
  void SetUp() override {
    Draw2DGL::SetUp();
    GetMainThread();
    AddContentShaders({"standard_dmd", "dmd", "dmd_big", "dmd_lcd"});
  }
  void TearDown() override {
    XThreadTask::RunList(XThreadTask::MainQueue());
    delete kernel->m_manFont;  // its pages before the textures
    kernel->m_manFont = nullptr;
    Draw2DGL::TearDown();
  }
  // The demo table's animation file, with the dot texture and the display
  // fonts from the generated content, the fonts loaded as the menu does.
  void AddDemoDisplayContent() {
    const std::string generated = ZQV_GENERATED_CONTENT;
    for (const char* file : {"texture/dotmatrix2.png", "font/dmd_small.fnt", "font/dmd_small_0.png",
                             "font/dmd_big.fnt", "font/dmd_big_0.png"}) {
      std::ifstream in(generated + "/" + file, std::ios::binary);
      files.Add(file, std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    files.Add("script/demo/demo_animation.xml", ReadSourceFile("content/script/demo/demo_animation.xml"));
    kernel->m_manFont = new cManFont();
    kernel->m_manFont->CreateFont("font/", "dmd_small");
    kernel->m_manFont->CreateFont("font/", "dmd_big");
  }
  // Lit pixels of the rows [top, bottom).
  static int Lit(const std::vector<uint8_t>& frame, int32_t top, int32_t bottom) {
    int lit = 0;
    for (int32_t y = top; y < bottom; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) lit += frame[(y * kWidth + x) * 4] > 128 ? 1 : 0;
    }
    return lit;
  }
  // The screen's display texture over the top quarter of the width.
  void DrawDisplay(c_pinballtable& screen) {
    cDMD* shown = screen.GetDisplay();
    cTexture* texture = shown != nullptr ? shown->GetDisplayTexture() : nullptr;
    cShader* shader = shown != nullptr ? shown->GetDMDBigShader() : nullptr;
    if (texture == nullptr || shader == nullptr) return;
    kernel->m_manSprite->AddQuad(0.0f, 0.0f, 1.0f, static_cast<float>(kWidth) / 4.0f / kHeight, 0xFFFFFFFFu, texture,
                                 0, shader);
    kernel->m_manSprite->Render(true, false);
  }
  std::vector<uint8_t> StripFrame(c_pinballtable& screen) {
    BeginFrame();
    DrawDisplay(screen);
    std::vector<uint8_t> frame = Pixels();
    EndFrame();
    return frame;
  }
};

// "load_" + table id also makes the table's display from its animation file
// (LoadTableDisplay, called here on the main thread: the table's own load
// runs only on the loading thread), showing the idle page (the score and the
// player line).
TEST_F(TableDisplay, LoadingATableShowsItsDisplaysIdlePage) {
  REQUIRE_CONTEXT();
  AddDemoDisplayContent();
  c_pinballtable screen("game");
  screen.LoadTableDisplay("demo");
  cDMD* demo = screen.GetDisplay();
  ASSERT_NE(demo, nullptr);
  EXPECT_EQ(demo->GetDisplayMode(), DMD_MODE_DMD);
  ASSERT_NE(demo->GetIdleAnimation(), nullptr);
  EXPECT_EQ(demo->GetIdleAnimation()->name, "default");
  demo->Update(0.02f);  // on the main thread: redrawn at once
  const std::vector<uint8_t> zero = StripFrame(screen);
  const int32_t strip = kWidth / 4;
  EXPECT_GT(Lit(zero, 0, strip), 100) << "the idle page's texts light dots";
  EXPECT_EQ(Lit(zero, strip + 1, kHeight), 0);

  demo->AddBallScore(1234567, 1, false);
  demo->Update(0.02f);
  const std::vector<uint8_t> points = StripFrame(screen);
  EXPECT_GT(Lit(points, 0, strip), Lit(zero, 0, strip)) << "seven digits light more than one";

  // A table without an animation file has no display to show.
  screen.LoadTableDisplay("nothing");
  ASSERT_NE(screen.GetDisplay(), nullptr);
  EXPECT_EQ(screen.GetDisplay()->GetDisplayMode(), DMD_MODE_NONE);
  EXPECT_EQ(screen.GetDisplay()->GetDisplayTexture(), nullptr);
  EXPECT_EQ(Lit(StripFrame(screen), 0, kHeight), 0);
  screen.Exit();
  EXPECT_EQ(screen.GetDisplay(), nullptr);
}

}  // namespace
