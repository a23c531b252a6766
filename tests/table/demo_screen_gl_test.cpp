// The demo on screen under a real OpenGL context (a hidden window; Xvfb
// with Mesa on test machines), frame by frame as the play screen runs it:
// the table's frame, the camera, the set-up passes and the render pass. The
// table camera, loaded from the demo's camera files, puts the playfield in
// the middle of the picture and follows the launched ball. With
// ZQV_TABLE_DUMP set to a folder the last picture is written there.
#include <GL/glew.h>  // first: before anything brings in gl.h
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "demo_gl_support.h"
#include "gfx/camera_manager.h"
#include "gfx/render_target.h"
#include "load_test_support.h"
#include "table/table_camera.h"

using namespace zqv;
using namespace zqv::tabletest;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int32_t kDemoWidth = 320, kDemoHeight = 240;

struct DemoScreenGL : DemoGLFixture {
  void Frame() {
    table->waitPhysicsIdle();
    table->onFlipperKey();
    table->update(kFrame);
    table->waitPhysicsIdle();
    camera->Update(kFrame);
    device->BeginScene(0);
    device->SetRenderTarget(screen);
    table->renderEffect();
    device->SetRenderTarget(screen);
    device->Clear(3, 0.0f, 0.0f, 0.0f, 0.0f);
    table->render(0);
    device->EndScene();
  }
  uint32_t Pixel(float x, float y) { return screen->GetPixel(2, x, y, false) & 0xFFFFFF; }
  void Dump(const std::string& file) {
    const char* folder = std::getenv("ZQV_TABLE_DUMP");
    if (folder == nullptr) return;
    std::ofstream out(std::string(folder) + "/" + file, std::ios::binary);
    const uint8_t header[18] = {
        0,  0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, kDemoWidth & 0xFF, kDemoWidth >> 8, kDemoHeight & 0xFF, kDemoHeight >> 8,
        32, 8};
    out.write(reinterpret_cast<const char*>(header), 18);
    for (int32_t y = 0; y < kDemoHeight; ++y) {
      for (int32_t x = 0; x < kDemoWidth; ++x) {
        const uint32_t c = Pixel(static_cast<float>(x), static_cast<float>(y));
        const char bgra[4] = {static_cast<char>(c >> 16), static_cast<char>(c >> 8), static_cast<char>(c), '\xff'};
        out.write(bgra, 4);
      }
    }
  }
  // The demo loaded, a 320 x 240 screen target and a free camera; false
  // without a display.
  bool LoadDemo(const char* title) {
    if (!Start(title)) return false;
    kernel->m_manSprite = new cManSprite(kernel);
    table = std::make_unique<cRivovidTable>(kernel);
    RunLoadOnWorker([&] { table->load("demo"); });
    screen = kernel->m_manRenderTarget->Add("screen", kDemoWidth, kDemoHeight, 0x2 | 0x40);
    camera->SetNearFar(0.1f, 1000.0f);
    camera->SetMode(cManCamera::MODE_FREE);
    return true;
  }
  // Pixels of the table's wooden walls and yellow targets: green well
  // above blue, which neither the playfield's cloth nor the ball has.
  int32_t TablePartPixels() {
    int32_t count = 0;
    for (int32_t y = 0; y < kDemoHeight; ++y) {
      for (int32_t x = 0; x < kDemoWidth; ++x) {
        const uint32_t c = Pixel(static_cast<float>(x), static_cast<float>(y));
        const int32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
        if (r > g && g > b + 30) ++count;
      }
    }
    return count;
  }
  cRenderTarget* screen = nullptr;
};

TEST_F(DemoScreenGL, ThePlayfieldFillsTheMiddleAndTheEyeFollowsTheLaunchedBall) {
  if (!LoadDemo("demo screen")) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)";
  auto* tableCamera = dynamic_cast<cTableCamera*>(table->camera);
  ASSERT_NE(tableCamera, nullptr) << "the camera job stores the table camera";
  EXPECT_EQ(tableCamera->GetCameraCount(), 3) << "the general file's three set-ups";
  ASSERT_NE(screen, nullptr);

  table->onAction(9, 0);
  // The ball rolls down the lane onto the plunger.
  for (int32_t i = 0; i < 10; ++i) Frame();
  const VECTOR3 parked = camera->State().eyeInput;
  const uint32_t centre = Pixel(kDemoWidth / 2.0f, kDemoHeight / 2.0f);
  EXPECT_NE(centre, 0u) << "the playfield in the middle";
  EXPECT_GT((centre >> 16) & 0xFF, centre & 0xFF) << "its blue cloth: " << std::hex << centre;
  // Every part the shaders draw has its texture: a part without one is not
  // drawn at all.
  EXPECT_GT(TablePartPixels(), 200) << "the walls and targets";

  // Launched: the ball goes up the lane and the eye goes with it.
  table->onAction(0, 1);
  float farthest = parked.z;
  for (int32_t i = 0; i < 40; ++i) {
    Frame();
    farthest = std::max(farthest, camera->State().eyeInput.z);
  }
  EXPECT_GT(farthest, parked.z + 1.0f) << "the eye moves up the table with the ball";
  Dump("demo_screen.tga");
}

// The device view over the demo: its spot targets (and its rollover
// sensors, too small at this size to count) as flat wireframes with their
// axes.
TEST_F(DemoScreenGL, TheDeviceViewShowsThePlayfieldDevicesThroughEverything) {
  if (!LoadDemo("demo devices")) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)";
  ASSERT_NE(screen, nullptr);
  table->onAction(9, 0);
  for (int32_t i = 0; i < 10; ++i) Frame();
  auto deviceColoured = [&] {
    int32_t count = 0;
    for (int32_t y = 0; y < kDemoHeight; ++y) {
      for (int32_t x = 0; x < kDemoWidth; ++x) {
        const uint32_t c = Pixel(static_cast<float>(x), static_cast<float>(y));
        const int32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
        // The spot targets' colour (1, 0.82, 0.7).
        if (std::abs(r - 255) <= 2 && std::abs(g - 209) <= 2 && std::abs(b - 178) <= 2) ++count;
      }
    }
    return count;
  };
  EXPECT_EQ(deviceColoured(), 0);
  table->onAction(3, 1);
  Frame();
  EXPECT_GT(deviceColoured(), 4) << "the targets drawn in their colour";
  EXPECT_EQ(device->GetRenderState(25), 0);
  Dump("demo_devices.tga");
}

}  // namespace
