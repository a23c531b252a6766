// The play screen showing the demo table as the game runs it (Mesa under
// Xvfb): the screen's own load, its logic phase and its composition through
// the effect chain, with the option-driven effects off as the refresher
// leaves them with every option off. Before a game the waiting table fills
// the middle of the screen; in a game the eye goes up the table with the
// launched ball.
#include <GL/glew.h>  // first: before anything brings in gl.h
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "../table/demo_gl_support.h"
#include "effects/effect_chain.h"
#include "effects/post_effects.h"
#include "kernel/controll.h"
#include "kernel/thread.h"
#include "play/pinball_table.h"
#include "support/load_on_worker.h"
#include "table/table.h"

using namespace zqv;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class DemoScreen : public c_pinballtable {
 public:
  DemoScreen() : c_pinballtable("game") {}
  void RefreshUI(int32_t code) override {
    if (code != 96 || glowEffects == nullptr) return;
    for (const char* name :
         {"glow_step1", "glow_step2", "glow_step3", "dof_step1", "dof_step2", "camera", "motionblur"}) {
      if (cEffectBase* effect = glowEffects->FindEffect(name)) effect->SetEnabled(false);
    }
  }
};

struct DemoTableScreen : tabletest::DemoGLFixture {
  std::unique_ptr<DemoScreen> screen;

  void SetUp() override {
    DemoGLFixture::SetUp();
    GetMainThread();
    kernel->m_controll = new cXControll(kernel);
    kernel->m_clock->SetFrameTime(1.0 / 60.0);
  }
  void TearDown() override {
    if (screen != nullptr) screen->Exit();
    screen.reset();
    XThreadTask::RunQueued(true);
    delete kernel->m_controll;
    kernel->m_controll = nullptr;
    DemoGLFixture::TearDown();
  }
  bool Load() {
    if (!Start("demo table screen")) return false;
    kernel->m_manSprite = new cManSprite(kernel);
    screen = std::make_unique<DemoScreen>();
    testsupport::RunLoadOnWorker([this] { screen->LoadTable("demo"); });
    return true;
  }
  // One frame as the screen's own runs it, the camera stepped first; the
  // colour at the middle of the screen comes back.
  uint32_t Frame() {
    screen->table->waitPhysicsIdle();
    camera->Update(kFrame);
    screen->UpdateInGameMenu(kFrame);
    device->BeginScene(0);
    screen->RenderScreen(kFrame);
    uint8_t rgba[4] = {};
    glReadPixels(160, 120, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    device->EndScene();
    return static_cast<uint32_t>(rgba[0]) | static_cast<uint32_t>(rgba[1]) << 8 | static_cast<uint32_t>(rgba[2]) << 16;
  }
  static bool Cloth(uint32_t c) {
    const int32_t r = c & 0xFF, b = (c >> 16) & 0xFF;
    return b > 20 && b > r;
  }
};

TEST_F(DemoTableScreen, TheWaitingTableFillsTheMiddleAndTheEyeFollowsTheLaunchedBall) {
  if (!Load()) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)";
  ASSERT_TRUE(package->present) << ZQV_CONTENT_PACKAGE;
  cRivovidTable* table = screen->table.get();
  ASSERT_NE(table->camera, nullptr) << "the camera job stores the table camera";
  ASSERT_EQ(table->getInfo(9), 0) << "no game yet";

  uint32_t centre = 0;
  for (int32_t i = 0; i < 30; ++i) centre = Frame();
  EXPECT_TRUE(Cloth(centre)) << "the playfield's blue cloth in the middle: " << std::hex << centre;
  EXPECT_GT(camera->State().eyeInput.y, table->playfieldHeight + 20.0f) << "the eye above the table";

  table->onAction(9, 0);
  for (int32_t i = 0; i < 60; ++i) Frame();  // the ball waits on the plunger
  const float parked = camera->State().eyeInput.z;
  EXPECT_TRUE(Cloth(Frame()));

  table->onAction(0, 1);
  float farthest = parked;
  for (int32_t i = 0; i < 60; ++i) {
    Frame();
    farthest = std::max(farthest, camera->State().eyeInput.z);
  }
  EXPECT_GT(farthest, parked + 3.0f) << "the eye moves up the table with the ball";
}

}  // namespace
