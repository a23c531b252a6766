// The "artwork" table as the play screen draws it frame by frame (Mesa
// under Xvfb), with its artwork editor loaded but closed, then opened and
// closed again: the table stays in view throughout.
#include <GL/glew.h>  // first: before anything brings in gl.h
#include <gtest/gtest.h>

#include <vector>

#include "artwork_gl_fixture.h"
#include "effects/effect_chain.h"
#include "effects/post_effects.h"
#include "gfx/camera_manager.h"
#include "gfx/render_device.h"

using namespace zqv;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The option-driven effects off, as the refresher leaves them with every
// option off.
class PlainScreen : public c_pinballtable {
 public:
  PlainScreen() : c_pinballtable("game") {}
  void RefreshUI(int32_t code) override {
    if (code != 96 || glowEffects == nullptr) return;
    for (const char* name :
         {"glow_step1", "glow_step2", "glow_step3", "dof_step1", "dof_step2", "camera", "motionblur"}) {
      if (cEffectBase* effect = glowEffects->FindEffect(name)) effect->SetEnabled(false);
    }
  }
};

struct ArtworkScreen : artworktest::ArtworkTable {
  // One frame in the order of the screen's own: the table camera steps only
  // while the editor is closed, the editor's update after the drawing. The
  // share of lit pixels of the frame comes back.
  double Frame() {
    ArtworkEditorHolder* holder = screen->artworkEditor;
    const bool open = holder != nullptr && holder->active;
    screen->table->waitPhysicsIdle();
    if (!open) camera->Update(kFrame);
    screen->UpdateInGameMenu(kFrame);
    device->BeginScene(0);
    device->Clear(3, 0, 0, 0, 1);
    screen->RenderScreen(kFrame);
    std::vector<uint8_t> pixels(320 * 240 * 4);
    device->FlushRenderStates();
    glReadPixels(0, 0, 320, 240, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (open) holder->Update(kFrame);
    device->EndScene();
    int32_t lit = 0;
    for (size_t k = 0; k + 3 < pixels.size(); k += 4) {
      if (pixels[k] + pixels[k + 1] + pixels[k + 2] > 60) ++lit;
    }
    return static_cast<double>(lit) / (320.0 * 240.0);
  }
  double Frames(int32_t count) {
    double lit = 0;
    for (int32_t k = 0; k < count; ++k) lit = Frame();
    return lit;
  }
};

TEST_F(ArtworkScreen, TheTableStaysInViewWithTheEditorLoadedOpenedAndClosed) {
  if (!Load([] { return new PlainScreen(); })) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)";
  ASSERT_TRUE(package->present) << ZQV_CONTENT_PACKAGE;
  const double plain = Frames(20);
  ASSERT_GT(plain, 0.3) << "the table fills much of the frame";

  screen->OnMessage("init_artwork");
  ASSERT_NE(screen->artworkEditor, nullptr);
  EXPECT_FALSE(screen->artworkEditor->active) << "loaded, not opened";
  const double loaded = Frames(20);
  EXPECT_GT(loaded, plain * 0.8) << "the table drawn with its editor closed";

  screen->OnMessage("main_button_artwork");
  ASSERT_TRUE(screen->artworkEditor->active);
  EXPECT_GT(Frames(10), 0.1) << "the table seen through the editor's camera";
  EXPECT_EQ(camera->GetMode(), cManCamera::MODE_LOOKFROM);

  screen->OnMessage("artwork_button_back");
  EXPECT_FALSE(screen->artworkEditor->active);
  EXPECT_EQ(camera->GetMode(), cManCamera::MODE_FREE);
  EXPECT_GT(Frames(20), plain * 0.8) << "the table camera back after the editor";

  // Left while open: the editor goes, the table's camera comes back.
  screen->OnMessage("main_button_artwork");
  Frames(2);
  screen->OnMessage("destroy_artwork");
  EXPECT_EQ(screen->artworkEditor, nullptr);
  EXPECT_EQ(camera->GetMode(), cManCamera::MODE_FREE);
}

}  // namespace
