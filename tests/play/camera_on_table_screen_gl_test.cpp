// Three minutes of the demo table on the play screen (Mesa under Xvfb),
// started directly with fixed seeds and played only with the plunger and
// both flippers through the default keys, on a stepped clock: the screen's
// logic phase and its camera every frame, its composition every few. On the
// way the in-game menu opens and closes over the running game, the camera
// page's orbiting preview runs and ends, another camera is chosen and given
// back, and the window is made wide, then portrait, then as it was. At every ball start the camera looks at a point
// over the playfield and the picture is not moved beside a menu; at the end the playfield's cloth is in the middle of
// the screen.
#include <GL/glew.h>  // first: before anything brings in gl.h
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "../table/demo_gl_support.h"
#include "effects/effect_chain.h"
#include "effects/post_effects.h"
#include "kernel/clock.h"
#include "kernel/controll.h"
#include "kernel/event_control.h"
#include "kernel/random.h"
#include "kernel/thread.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "play/internal/room_camera.h"
#include "play/pinball_table.h"
#include "script/event_base.h"
#include "support/held_keys.h"
#include "support/load_on_worker.h"
#include "table/table.h"

using namespace zqv;

namespace {

constexpr float kCameraFrame = 1.0f / 60.0f;
constexpr int32_t kLongGame = 3 * 60 * 60;  // three minutes of frames
constexpr int32_t kCycle = 300;             // frames of one round of presses
constexpr int32_t kDrawEvery = 30;          // frames between two compositions
constexpr float kMargin = 1.0f;             // rounding of the eased camera

class CameraScreen : public c_pinballtable {
 public:
  CameraScreen() : c_pinballtable("game") {}
  // Every code as the screen runs it, with the option-driven effects left
  // off so the composition stays cheap on the software rasteriser.
  void RefreshUI(int32_t code) override {
    if (code != 96) {
      c_pinballtable::RefreshUI(code);
      return;
    }
    if (glowEffects == nullptr) return;
    for (const char* name :
         {"glow_step1", "glow_step2", "glow_step3", "dof_step1", "dof_step2", "camera", "motionblur"}) {
      if (cEffectBase* effect = glowEffects->FindEffect(name)) effect->SetEnabled(false);
    }
  }
};

// What happens over the running game, by frame.
enum class eDetour { OpenMenu, CloseMenu, StartPreview, EndPreview, OtherCamera, FirstCamera, Wide, Portrait, Back };
struct sDetour {
  int32_t frame;
  eDetour what;
};
constexpr sDetour kDetours[] = {
    {40 * 60, eDetour::OpenMenu},   {45 * 60, eDetour::CloseMenu},     {70 * 60, eDetour::StartPreview},
    {74 * 60, eDetour::EndPreview}, {100 * 60, eDetour::OtherCamera},  {110 * 60, eDetour::FirstCamera},
    {130 * 60, eDetour::OpenMenu},  {131 * 60, eDetour::StartPreview}, {134 * 60, eDetour::EndPreview},
    {135 * 60, eDetour::CloseMenu}, {150 * 60, eDetour::Wide},         {156 * 60, eDetour::Portrait},
    {165 * 60, eDetour::Back},
};

struct CameraOnTableScreen : tabletest::DemoGLFixture {
  CameraScreen* screen = nullptr;  // the screen list owns it
  std::vector<int32_t> keys;
  int32_t frame = 0;

  void SetUp() override {
    DemoGLFixture::SetUp();
    GetMainThread();
    kernel->m_controll = new cXControll(kernel);
    kernel->m_controll->SetInputSource(std::make_unique<cHeldKeys>(&keys, 320, 240));
    kernel->m_clock->SetFrameTime(1.0 / 60.0);
    // The script's "end_game" and the screen's own messages reach it.
    kernel->m_eventControl = new cXEventControl(kernel);
  }
  void TearDown() override {
    delete kernel->m_eventControl;  // exits and deletes the screen
    kernel->m_eventControl = nullptr;
    XThreadTask::RunQueued(true);
    delete kernel->m_controll;
    kernel->m_controll = nullptr;
    DemoGLFixture::TearDown();
  }
  int32_t Int(const char* name) { return kernel->m_variableTable->Get(name)->GetInt(); }

  // The plunger pulled and let go, then each flipper alone and both
  // together, every cycle.
  void HoldKeys() {
    const int32_t at = frame % kCycle;
    keys.clear();
    if (at >= 20 && at < 80) keys.push_back(Int("KEY_cnt_plunger"));
    if ((at >= 120 && at < 130) || (at >= 220 && at < 235)) keys.push_back(Int("KEY_cnt_left_flipper"));
    if ((at >= 160 && at < 170) || (at >= 220 && at < 235)) keys.push_back(Int("KEY_cnt_right_flipper"));
  }
  void Detour(eDetour what) {
    cRivovidTable* table = screen->table.get();
    switch (what) {
      case eDetour::OpenMenu: screen->RefreshUI(25); break;
      case eDetour::CloseMenu: screen->RefreshUI(26); break;
      case eDetour::StartPreview: screen->RefreshUI(11); break;
      case eDetour::EndPreview:
        // As the camera page's back button ends it.
        screen->GetRoomCamera().cameraPreviewActive = 0;
        table->onAction(70, 0);
        break;
      case eDetour::OtherCamera: table->settings.cameraIndex = 1; break;
      case eDetour::FirstCamera: table->settings.cameraIndex = 0; break;
      case eDetour::Wide: Resize(480, 240); break;
      case eDetour::Portrait: Resize(240, 320); break;
      case eDetour::Back: Resize(320, 240); break;
    }
  }
  // The window's new size, taken by the device at its next scene.
  void Resize(int32_t width, int32_t height) {
    sWindowSettings* settings = kernel->m_window->GetWindowSettings();
    settings->width = width;
    settings->height = height;
    device->RequestResize();
  }
  // The clock's countdowns (the script's delays) moved by one frame: what
  // real time passed since the last reading is dropped first, so only the
  // microseconds between the two reads get in.
  void StepClock() {
    kernel->m_clock->ReadCounter();
    kernel->m_clock->SetAccumulator(kCameraFrame);
    kernel->m_clock->Update();
  }
  // One frame as the screen runs it: the previous step waited for, the
  // keys read, the camera stepped, the logic phase; the composition when
  // asked. The colour at the middle of the screen comes back (0 when not
  // drawn).
  uint32_t Frame(bool draw) {
    screen->table->waitPhysicsIdle();
    HoldKeys();
    StepClock();
    kernel->m_controll->Update(kCameraFrame);
    camera->Update(kCameraFrame);
    screen->UpdateInGameMenu(kCameraFrame);
    ++frame;
    if (!draw) return 0;
    device->BeginScene(0);
    screen->RenderScreen(kCameraFrame);
    uint8_t rgba[4] = {};
    glReadPixels(160, 120, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    if (const char* shot = std::getenv("ZQV_CAMERA_SHOT"); shot != nullptr && frame >= kLongGame) Save(shot);
    device->EndScene();
    return static_cast<uint32_t>(rgba[0]) | static_cast<uint32_t>(rgba[1]) << 8 | static_cast<uint32_t>(rgba[2]) << 16;
  }
  // The picture as a PPM file, top row first (to look at by hand).
  static void Save(const char* path) {
    std::vector<uint8_t> rgb(320 * 240 * 3);
    glReadPixels(0, 0, 320, 240, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    if (FILE* file = std::fopen(path, "wb")) {
      std::fprintf(file, "P6\n320 240\n255\n");
      for (int32_t row = 239; row >= 0; --row) std::fwrite(&rgb[static_cast<size_t>(row) * 320 * 3], 1, 320 * 3, file);
      std::fclose(file);
    }
  }
  static bool Cloth(uint32_t c) {
    const int32_t r = c & 0xFF, b = (c >> 16) & 0xFF;
    return b > 20 && b > r;
  }
};

TEST_F(CameraOnTableScreen, EveryBallStartsWithTheLookAtOverThePlayfieldAndTheViewCentred) {
  if (!Start("camera on table")) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)";
  ASSERT_TRUE(package->present) << ZQV_CONTENT_PACKAGE;
  kernel->m_manSprite = new cManSprite(kernel);
  screen = new CameraScreen();
  kernel->m_eventControl->AddEntry(screen);
  SetRandomSeed(20240611);
  testsupport::RunLoadOnWorker([this] { screen->LoadTable("demo"); });
  cRivovidTable* table = screen->table.get();
  ASSERT_NE(table, nullptr);
  ASSERT_NE(table->script, nullptr);
  ASSERT_NE(table->camera, nullptr) << "the camera job stores the table camera";
  table->script->getRandomSeed().m_state = 0x5EED1234;
  const VECTOR3 low = table->measures.playfieldBoxMin;
  const VECTOR3 high = table->measures.playfieldBoxMax;
  ASSERT_LT(low.x, high.x);
  ASSERT_LT(low.z, high.z);

  screen->RefreshUI(50);  // the keyboard's defaults
  screen->RefreshUI(9);   // the direct start's new game
  ASSERT_EQ(table->getInfo(9), 1);

  int32_t ball = -1;
  int32_t starts = 0;
  int32_t games = 1;
  size_t detour = 0;
  uint32_t centre = 0;
  while (frame < kLongGame) {
    // The last frame's step ends before the test's own moves, as the
    // screen's logic phase waits for it.
    table->waitPhysicsIdle();
    if (detour < std::size(kDetours) && kDetours[detour].frame == frame) Detour(kDetours[detour++].what);
    if (table->getInfo(9) == 0 && screen->menuOpen == 0) {
      screen->RefreshUI(9);  // the results over: another game, as a player would
      ++games;
      ball = -1;
    }
    const uint32_t drawn = Frame(frame % kDrawEvery == 0 || frame + 1 == kLongGame);
    if (drawn != 0 || frame == kLongGame) centre = drawn;
    const int32_t now = Int("eBall");
    if (now == ball || table->getInfo(9) == 0) continue;
    ball = now;
    ++starts;
    const VECTOR3 look = camera->GetLookAt();
    EXPECT_TRUE(look.x >= low.x - kMargin && look.x <= high.x + kMargin && look.z >= low.z - kMargin &&
                look.z <= high.z + kMargin)
        << "game " << games << " ball " << now << " at frame " << frame << ": look-at (" << look.x << ", " << look.z
        << "), playfield x " << low.x << ".." << high.x << ", z " << low.z << ".." << high.z;
    if (screen->menuOpen == 0) {
      EXPECT_EQ(screen->menuOffset[0], 0.0f) << "no menu: the picture is not moved, frame " << frame;
      EXPECT_EQ(screen->menuOffset[1], 0.0f) << "frame " << frame;
    }
  }
  EXPECT_GE(starts, 3) << "the game went on past its first balls";
  // Another test's window on the same X server can cover ours for a moment,
  // and covered pixels of the window read as anything: a few more frames.
  for (int32_t again = 0; again < 60 && !Cloth(centre); ++again) centre = Frame(true);
  EXPECT_TRUE(Cloth(centre)) << "the playfield's blue cloth in the middle after the long game: " << std::hex << centre;
}

}  // namespace
