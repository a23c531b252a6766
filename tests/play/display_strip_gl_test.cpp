// The play screen shows the table's display as a 4:1 strip along the top of
// the window, through the display's "dmd_big" shader (Mesa under Xvfb).
#include "draw2d/draw2d_gl_support.h"

#include "dmd/dmd.h"
#include "kernel/thread.h"
#include "kernel/thread_task.h"
#include "play/pinball_table.h"

using namespace zqv;
using zqv::test2d::ReadSourceFile;

namespace {

struct DisplayStrip : test2d::Draw2DGL {
  void SetUp() override {
    Draw2DGL::SetUp();
    GetMainThread();
    for (const char* name : {"standard_dmd", "dmd", "dmd_big", "dmd_lcd"}) {
      files.Add(std::string("shader/") + name + ".cxsh", ReadSourceFile(std::string("content/shader/") + name + ".cxsh"));
    }
  }
  void TearDown() override {
    display.reset();
    XThreadTask::RunList(XThreadTask::MainQueue());
    Draw2DGL::TearDown();
  }
  // The brightest red of the rows [top, bottom) of the frame.
  static int Brightest(const std::vector<uint8_t>& frame, int32_t top, int32_t bottom) {
    int brightest = 0;
    for (int32_t y = top; y < bottom; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) brightest = std::max<int>(brightest, frame[(y * kWidth + x) * 4]);
    }
    return brightest;
  }

  std::unique_ptr<cDMD> display;
};

TEST_F(DisplayStrip, TheDisplayLightsTheTopQuarterOfTheWidth) {
  REQUIRE_CONTEXT();
  c_pinballtable screen("game");
  BeginFrame();
  screen.DrawDisplayStrip();
  EXPECT_EQ(Brightest(Pixels(), 0, kHeight), 0) << "no display: nothing";
  EndFrame();

  display = std::make_unique<cDMD>(kernel, nullptr);
  display->CreateRenderTargets();
  display->SetTint(255, 255, 255);  // every dot lit
  display->RedrawDMD(0.0f);
  screen.SetDisplay(display.get());
  BeginFrame();
  screen.DrawDisplayStrip();
  const std::vector<uint8_t> frame = Pixels();
  EndFrame();
  const int32_t strip = kWidth / 4;  // 80 of 240 rows
  EXPECT_GT(Brightest(frame, 0, strip), 200) << "lit dots in the strip";
  EXPECT_EQ(Brightest(frame, strip + 1, kHeight), 0) << "nothing below the strip";
}

}  // namespace
