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
#include "effects/lamp_light.h"
#include "effects/lamp_lightmap.h"
#include "effects/post_effects.h"
#include "kernel/controll.h"
#include "kernel/thread.h"
#include "model/mesh.h"
#include "play/pinball_table.h"
#include "script/event_base.h"
#include "script/lamps.h"
#include "support/load_on_worker.h"
#include "table/table.h"
#include "table/table_links.h"

using namespace zqv;

namespace {

constexpr float kScreenFrame = 1.0f / 60.0f;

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
    camera->Update(kScreenFrame);
    screen->UpdateInGameMenu(kScreenFrame);
    device->BeginScene(0);
    screen->RenderScreen(kScreenFrame);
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
  EXPECT_GT(camera->State().eyeInput.y, table->measures.playfieldHeight + 20.0f) << "the eye above the table";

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

// The big lamps under the demo's first six inserts: each reads its light
// list over the demo atlas's "lamp" item, and in a game a lit lamp draws
// its light into the lamp lightmap at its insert while the others stay dark.
TEST_F(DemoTableScreen, TheInsertsBigLampsDrawTheirLightListsIntoTheLampLightmap) {
  if (!Load()) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)";
  ASSERT_TRUE(package->present) << ZQV_CONTENT_PACKAGE;
  cRivovidTable* table = screen->table.get();
  ASSERT_NE(table->lampLightmaps[0], nullptr);
  cLampLightmap* lamps = table->lampLightmaps[0]->GetRenderer();
  ASSERT_NE(lamps, nullptr);
  const sAtlasItem* glow = atlases->FindItem("lamp");
  ASSERT_NE(glow, nullptr) << "the start-up loads the demo atlas";
  std::vector<int32_t> bigLamps;
  for (const cLampLight* light : lamps->GetLampLights()) {
    if (light->m_mesh->l_pPhySettings.Device != kLampDeviceBigLamp) continue;
    SCOPED_TRACE(light->m_mesh->Name);
    bigLamps.push_back(light->m_lampIndex);
    EXPECT_EQ(light->m_fileName, "lightmap0" + std::to_string(light->m_lampIndex));
    ASSERT_EQ(light->m_parts.size(), 1u);
    EXPECT_EQ(light->m_parts[0]->m_atlasItem, glow);
    EXPECT_NE(light->m_vertexList, nullptr);
  }
  EXPECT_EQ(bigLamps, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));

  // A game stops the attract sweep; then lamp 1 alone is lit.
  table->onAction(9, 0);
  for (int32_t i = 0; i < 10; ++i) Frame();
  table->waitPhysicsIdle();
  XMLEventLamps* script = table->script->getLamps();
  for (int32_t lamp = 1; lamp <= 8; ++lamp) script->setStatus(lamp, lamp == 1 ? LAMPS_ON : LAMPS_OFF);
  bool lit = false;
  for (int32_t i = 0; i < 600 && !lit; ++i) {
    Frame();
    const std::vector<sLightRecord>& records = lamps->GetLightRecords();
    lit = records.size() == 1 && records[0].lampIndex == 1;
  }
  ASSERT_TRUE(lit) << "lamp 1 alone enters the light array";

  // The lightmap's rows run from the far end (v 0) down the playfield; the
  // inserts stand at z -8 (v 0.6), lamp 1 at x -10.5 and lamp 6 at x 4.5.
  cRenderTarget* target = lamps->GetTarget(0);
  ASSERT_NE(target, nullptr);
  const int32_t width = target->GetWidth();
  const int32_t height = target->GetHeight();
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  auto readBack = [&] {
    device->SetRenderTarget(target);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    device->RestoreOriginalRenderTarget();
  };
  auto red = [&](float x, float z) {
    const int32_t column = static_cast<int32_t>((x + 19.0f) / 38.0f * static_cast<float>(width));
    const int32_t row = static_cast<int32_t>((40.0f - z) / 80.0f * static_cast<float>(height));
    return rgba[(static_cast<size_t>(row) * width + column) * 4];
  };
  // The lamp's intensity rises over a few frames once it is on.
  readBack();
  for (int32_t i = 0; i < 600 && red(-10.5f, -8.0f) <= 100; ++i) {
    Frame();
    readBack();
  }
  EXPECT_GT(red(-10.5f, -8.0f), 100) << "lamp 1's light at its insert";
  EXPECT_LT(red(4.5f, -8.0f), 20) << "lamp 6 is off";
  EXPECT_LT(red(-10.5f, 20.0f), 20) << "the playfield away from the lamp";
}

}  // namespace
