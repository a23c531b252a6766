// The developer overlay and the console: the frame's reset, the keys
// (draw-call selection, pages, window profiles), the pages' texts, the
// texture report and the console's input and history.
#include "draw2d/debug_overlay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "draw2d/console.h"
#include "draw2d/font_manager.h"
#include "draw2d/sprite_manager.h"
#include "draw2d_test_support.h"
#include "gfx/texture.h"
#include "kernel/clock.h"
#include "kernel/controll.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "support/held_keys.h"
#include "support/log_capture.h"

using namespace zqv;
using namespace zqv::test2d;

namespace {

// A kernel of its own with the switch "debug", the input over held keys,
// the clock, the variables, an empty font manager and the sprite manager.
struct Overlay : testing::Test {
  cXKernel kernel;
  std::vector<int32_t> keys;
  cXDebug* debug = nullptr;

  void SetUp() override {
    kernel.RegisterSwitch("debug");
    kernel.AddArgument("-debug");
    debug = new cXDebug(&kernel);
    kernel.m_debug = debug;
    kernel.m_controll = new cXControll(&kernel);
    kernel.m_controll->SetInputSource(std::make_unique<cHeldKeys>(&keys));
    kernel.m_clock = new cXClock();
    kernel.m_variableTable = new cVariableTable();
    kernel.m_manFont = new cManFont();
    kernel.m_manSprite = new cManSprite(&kernel);
    RegisterDebugOverlay();
  }
  void TearDown() override {
    cXDebug::SetOverlayDrawer(nullptr);
    delete kernel.m_manSprite;
    kernel.m_manSprite = nullptr;
    delete kernel.m_manFont;
    kernel.m_manFont = nullptr;
    delete kernel.m_variableTable;
    kernel.m_variableTable = nullptr;
    delete kernel.m_clock;
    kernel.m_clock = nullptr;
    delete kernel.m_controll;
    kernel.m_controll = nullptr;
    kernel.m_debug = nullptr;
    delete debug;
  }
  // One frame with the key down, then one with it up again.
  void Press(int32_t key, cXConsole* console = nullptr) {
    keys = {key};
    kernel.m_controll->Update(0.016);
    if (console != nullptr) {
      console->HandleInput();
    } else {
      debug->HandleKeys();
    }
    keys.clear();
    kernel.m_controll->Update(0.016);
  }
};

TEST_F(Overlay, WithoutAFontNothingIsDrawnButTheFrameStillResets) {
  debug->indexCount = 12;
  debug->vertexCount = 8;
  debug->drawCalls = 3;
  debug->shaderChanges = 2;
  debug->page = 1;
  debug->AddDebugText("test", "left over");
  debug->Draw();
  EXPECT_EQ(debug->indexCount, 0);
  EXPECT_EQ(debug->vertexCount, 0);
  EXPECT_EQ(debug->drawCalls, 0);
  EXPECT_EQ(debug->shaderChanges, 0);
  EXPECT_TRUE(debug->TakeDebugText().empty()) << "lines not drawn this frame are dropped";
  EXPECT_TRUE(kernel.m_manSprite->GetSprites().empty()) << "nothing queued";
}

TEST_F(Overlay, DrawCallSelectionStaysInTheFrame) {
  debug->drawCalls = 3;
  for (int i = 0; i < 5; ++i) Press(329);
  EXPECT_EQ(debug->selectedDrawCall, 2) << "keypad 9 stops at drawCalls - 1";
  for (int i = 0; i < 5; ++i) Press(328);
  EXPECT_EQ(debug->selectedDrawCall, -1) << "keypad 8 stops at -1";
  Press(329);
  Press(327);
  EXPECT_EQ(debug->selectedDrawCall, -1) << "keypad 7 clears";
  debug->drawCalls = 0;
  debug->selectedDrawCall = 4;
  Press(100);
  EXPECT_EQ(debug->selectedDrawCall, -1) << "limited by this frame's count";
}

TEST_F(Overlay, PagesAndProfilesCycle) {
  for (int expected : {1, 2, 3, 4, 5, 0}) {
    Press(299);
    EXPECT_EQ(debug->page, expected);
  }
  ASSERT_EQ(debug->profiles.size(), 14u);
  EXPECT_EQ(debug->profileIndex, -1);
  Press(291);
  ASSERT_EQ(debug->profileIndex, 13);
  EXPECT_EQ(debug->profiles[13], "21:9") << "F2 from none";
  Press(292);
  ASSERT_EQ(debug->profileIndex, 0);
  EXPECT_EQ(debug->profiles[0], "iphone3gs") << "F3 from 21:9";
}

TEST_F(Overlay, PageTexts) {
  for (int i = 0; i < 30; ++i) debug->AddMemory(1 << 20, "block" + std::to_string(100 + i));
  const std::string memory = OverlayPageText(debug, 3, 0.016f);
  EXPECT_EQ(LogCapture::Count(memory, "\n"), 26u) << "at most 26 allocations";
  EXPECT_EQ(memory.substr(0, memory.find('\n')), "block100[1.000]");

  kernel.m_variableTable->Get("a.int")->SetInt(7);
  kernel.m_variableTable->Get("b.float")->SetFloat(1.5f);
  kernel.m_variableTable->Get("c.text")->SetString("on");
  for (auto [name, type] :
       {std::pair{"d.two", VAR_VECTOR2}, std::pair{"e.three", VAR_VECTOR3}, std::pair{"f.four", VAR_VECTOR4}}) {
    cVariable* variable = kernel.m_variableTable->Get(name);
    cXScopedLock guard(*variable->GetLock());
    variable->sync(type);
    for (int i = 0; i < 4; ++i) variable->GetValue().v[i] = 0.25f * static_cast<float>(i + 1);
  }
  const std::string variables = OverlayPageText(debug, 5, 0.016f);
  for (const char* line : {"[7]a.int\n", "[1.500]b.float\n", "[on]c.text\n", "[0.250,0.500]d.two\n",
                           "[0.250,0.500,0.750]e.three\n", "[0.250,0.500,0.750,1.000]f.four\n"}) {
    EXPECT_NE(variables.find(line), std::string::npos) << line << " in\n" << variables;
  }

  debug->AddDebugText("test", "first");
  debug->AddDebugText("test", "second");
  EXPECT_EQ(OverlayPageText(debug, 4, 0.016f), "first\nsecond\n");
  EXPECT_TRUE(debug->TakeDebugText().empty()) << "page 4 takes the queue";
  EXPECT_EQ(OverlayPageText(debug, 1, 0.016f), "");
}

TEST_F(Overlay, IdleTimersLeaveTheTimerPage) {
  cXClock* clock = kernel.m_clock;
  cXTimer* idle = clock->GetTimer("Idle");
  idle->Children()["IdleChild"].Start();
  idle->Children()["IdleChild"].Stop();
  cXTimer* scene = clock->GetTimer("Scene");
  scene->AddSample(0.002);
  scene->Children()["Draw"].AddSample(0.001);
  std::string page = OverlayPageText(debug, 2, 0.6f);
  EXPECT_NE(page.find("Idle["), std::string::npos) << page;
  EXPECT_NE(page.find("    IdleChild["), std::string::npos) << page;
  EXPECT_NE(page.find("Scene[2.000]\n    Draw[1.000]\n"), std::string::npos) << page;
  // Another 0.6 s: Scene and its child were used again, Idle was not.
  scene->AddSample(0.002);
  scene->Children()["Draw"].AddSample(0.001);
  page = OverlayPageText(debug, 2, 0.6f);
  EXPECT_EQ(page.find("Idle"), std::string::npos) << "an idle timer goes with its children:\n" << page;
  EXPECT_NE(page.find("Scene[2.000]\n    Draw[1.000]\n"), std::string::npos) << page;
}

TEST(OverlayReport, TexturePagesGoToTheLog) {
  KernelScope scope;
  MemoryFiles files;
  files.Add("report/tex.tga", MakeTGA(2, 2));
  cTexture* texture = scope.kernel->m_manTexture->Get("report/", "tex", 0, MANAGER_STATIC, false);
  ASSERT_NE(texture, nullptr);
  texture->RefAdd();
  LogCapture capture(LOG_ERROR);
  scope.kernel->m_debug->DrawPages();
  const std::string log = capture.Take();
  texture->RefSub();
  std::vector<std::string> expected = {"--- DEBUG ---", "--- MEM ---",   "--- TEXTURE ---", "---",
                                       "Name : tex",    "Flag : Static", "Ref  : 1",        "-------------"};
  size_t at = 0;
  for (const std::string& line : expected) {
    at = log.find("[             cXDebug]" + line + "\n", at);
    ASSERT_NE(at, std::string::npos) << line << " in order in\n" << log;
  }
}

TEST_F(Overlay, ConsoleTypesRunsAndHearsTheLog) {
  cXConsole console(&kernel);
  Press('H', &console);
  Press('I', &console);
  Press(259, &console);
  Press('O', &console);
  EXPECT_EQ(console.GetInput(), "HO");
  Press(257, &console);
  EXPECT_EQ(console.GetInput(), "") << "Enter runs and clears the line";
  ASSERT_EQ(console.GetHistory().size(), 1u);
  EXPECT_EQ(console.GetHistory().back(), "UNKNOW COMMAND: HO\n");

  debug->SetConsole(&console);
  debug->Log(LOG_INFO, "cManSound", "hidden by the level");
  EXPECT_EQ(console.GetHistory().back(), "hidden by the level\n") << "the console sees every line";
  debug->SetConsole(nullptr);

  console.SetActive(false);
  Press('X', &console);
  EXPECT_EQ(console.GetInput(), "") << "an inactive console takes no keys";
  console.Draw();  // no font: nothing
  EXPECT_TRUE(kernel.m_manSprite->GetSprites().empty());
}

}  // namespace
