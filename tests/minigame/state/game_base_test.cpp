#include "minigame/state/game_base.h"

#include <gtest/gtest.h>

#include <memory>

#include "gfx/camera_manager.h"
#include "gfx/shader_manager.h"
#include "kernel/clock.h"
#include "kernel/kernel.h"
#include "minigame/render/line_mesh.h"
#include "model/object_manager.h"

using namespace zqv;

namespace {

// Gives the process kernel every component a minigame frame needs and puts
// the kernel back as it was. Window, render device and the managers that need
// a GL context are stand-ins GameBase only compares with null.
class KernelServices {
 public:
  KernelServices() : kernel(GetKernel()), saved(snapshot()) {
    kernel->m_clock = clock.get();
    kernel->m_manCamera = camera.get();
    auto fake = [this](auto*& slot) { slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(&standIn); };
    fake(kernel->m_window);
    fake(kernel->m_d3d);
    fake(kernel->m_manTexture);
    fake(kernel->m_manSprite);
    // The line mesh loads its shader and builds a mesh: real managers.
    kernel->m_manObject = objects.get();
    kernel->m_manShader = shaders.get();
    fake(kernel->m_controll);
    fake(kernel->m_variableTable);
    fake(kernel->m_manRenderTarget);
    fake(kernel->m_manSound);
  }
  ~KernelServices() { restore(saved); }
  KernelServices(const KernelServices&) = delete;
  KernelServices& operator=(const KernelServices&) = delete;

  cXKernel* kernel;
  std::unique_ptr<cXClock> clock = std::make_unique<cXClock>();
  std::unique_ptr<cManCamera> camera = std::make_unique<cManCamera>(GetKernel());
  std::unique_ptr<cManObject> objects = std::make_unique<cManObject>();
  std::unique_ptr<cManShader> shaders = std::make_unique<cManShader>();

 private:
  struct Slots {
    cXWindow* window;
    cXD3D* d3d;
    cManTexture* texture;
    cManSprite* sprite;
    cManCamera* camera;
    cManObject* object;
    cManShader* shader;
    cXClock* clock;
    cXControll* input;
    cVariableTable* variables;
    cManRenderTarget* renderTarget;
    cManSound* sound;
  };
  Slots snapshot() const {
    return {kernel->m_window,    kernel->m_d3d,           kernel->m_manTexture,      kernel->m_manSprite,
            kernel->m_manCamera, kernel->m_manObject,     kernel->m_manShader,       kernel->m_clock,
            kernel->m_controll,  kernel->m_variableTable, kernel->m_manRenderTarget, kernel->m_manSound};
  }
  void restore(const Slots& s) {
    kernel->m_window = s.window;
    kernel->m_d3d = s.d3d;
    kernel->m_manTexture = s.texture;
    kernel->m_manSprite = s.sprite;
    kernel->m_manCamera = s.camera;
    kernel->m_manObject = s.object;
    kernel->m_manShader = s.shader;
    kernel->m_clock = s.clock;
    kernel->m_controll = s.input;
    kernel->m_variableTable = s.variables;
    kernel->m_manRenderTarget = s.renderTarget;
    kernel->m_manSound = s.sound;
  }

  Slots saved;
  int standIn = 0;
};

TEST(GameBase, InitWithEveryServiceMakesTheLineRendererOnce) {
  KernelServices services;
  GameBase game("minigame");
  EXPECT_EQ(game.hasServices(), 0);
  ASSERT_EQ(game.Init(), 1);
  EXPECT_EQ(game.hasServices(), 1);
  LineMesh* renderer = game.getLineMesh();
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(renderer->shaders, game.services.shader);
  EXPECT_EQ(renderer->halfWidth, 0.5f);
  EXPECT_EQ(game.Init(), 1);
  EXPECT_EQ(game.getLineMesh(), renderer);
  EXPECT_EQ(game.services.clock, services.clock.get());
}

TEST(GameBase, InitWithoutTheSoundManagerOrAnotherServiceMakesNoRenderer) {
  KernelServices services;
  services.kernel->m_manSound = nullptr;
  GameBase noSound("minigame");
  EXPECT_EQ(noSound.Init(), 0);
  EXPECT_EQ(noSound.getLineMesh(), nullptr);
  EXPECT_EQ(noSound.hasServices(), 1);  // the sound manager is not one a frame needs

  KernelServices again;
  again.kernel->m_manRenderTarget = nullptr;
  GameBase noTargets("minigame");
  EXPECT_EQ(noTargets.Init(), 0);
  EXPECT_EQ(noTargets.getLineMesh(), nullptr);
  EXPECT_EQ(noTargets.Enter(), 0);
}

TEST(GameBase, EnterResetsTheClock) {
  KernelServices services;
  GameBase game("minigame");
  ASSERT_EQ(game.Init(), 1);
  services.clock->SetFrameTime(0.5);
  EXPECT_EQ(game.Enter(), 1);
  // Back to 1/60 s, then one update's smoothing of the little time since.
  EXPECT_LT(services.clock->GetElapsedTime(), 0.1f);
}

TEST(GameBase, CameraHelpersReachTheCameraManager) {
  KernelServices services;
  GameBase game("minigame");
  VECTOR3 eye{9, 9, 9};
  VECTOR3 target{8, 8, 8};
  game.getCameraEyeTarget(&eye, &target);  // no services yet: untouched
  EXPECT_EQ(eye.x, 9.0f);
  EXPECT_EQ(game.getCameraFov(), 0.0f);
  ASSERT_EQ(game.Init(), 1);
  services.camera->SetFov(30.0f);
  EXPECT_EQ(game.getCameraFov(), 30.0f);
  game.setCameraEyeTarget(VECTOR3{1, 2, -30}, VECTOR3{1, 2, 0});
  EXPECT_EQ(services.camera->State().eyeInput.z, -30.0f);
  EXPECT_EQ(services.camera->State().targetInput.y, 2.0f);
  services.camera->SetEye(VECTOR3{4, 5, -20});
  services.camera->SetTarget(VECTOR3{4, 5, 0});
  game.getCameraEyeTarget(&eye, &target);
  EXPECT_EQ(target.x, 4.0f);
  EXPECT_EQ(target.z, 0.0f);
  EXPECT_EQ(eye.x, services.camera->GetEye().x);
}

TEST(MediaFolder, IsEmptyBeforeTheKernelStarts) { EXPECT_TRUE(GetMediaDir().empty()); }

}  // namespace
