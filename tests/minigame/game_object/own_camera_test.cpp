// The minigame's camera swapped in around its frame: the table that shows
// the minigame keeps its own view, and the minigame finds its own again.
#include "minigame/game_object/own_camera.h"

#include <gtest/gtest.h>

#include "gfx/camera_manager.h"
#include "kernel/kernel.h"

namespace zqv {
namespace {

float EyeInputX(const cManCamera& camera) {
  cCameraState state;
  camera.GetState(&state);
  return state.eyeInput.x;
}

TEST(OwnCamera, EachSideKeepsItsPlacementAcrossTheMinigamesFrames) {
  cManCamera camera(GetKernel());
  camera.SetEyeInput(VECTOR3{1, 2, 3});
  camera.SetFov(50.0f);
  camera.SetNearFar(20.0f, 5500.0f);
  OwnCamera own;
  {
    const ScopedOwnCamera frame(&camera, own);
    EXPECT_EQ(EyeInputX(camera), 1.0f) << "the first frame starts from the camera it finds";
    camera.SetEyeInput(VECTOR3{9, 8, 7});
    camera.SetFov(44.0f);
    camera.SetNearFar(1.0f, 8000.0f);
  }
  EXPECT_EQ(EyeInputX(camera), 1.0f) << "the table's placement is back";
  EXPECT_EQ(camera.GetFov(), 50.0f);
  EXPECT_EQ(camera.GetNear(), 20.0f);
  EXPECT_EQ(camera.GetFar(), 5500.0f);
  camera.SetEyeInput(VECTOR3{4, 4, 4});
  {
    const ScopedOwnCamera frame(&camera, own);
    EXPECT_EQ(EyeInputX(camera), 9.0f) << "the minigame finds its own placement";
    EXPECT_EQ(camera.GetFov(), 44.0f);
    EXPECT_EQ(camera.GetFar(), 8000.0f);
  }
  EXPECT_EQ(EyeInputX(camera), 4.0f) << "and the table what it set meanwhile";
  const ScopedOwnCamera none(nullptr, own);
}

}  // namespace
}  // namespace zqv
