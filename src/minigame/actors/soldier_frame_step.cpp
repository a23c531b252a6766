// The world frame's soldier step (see soldier_frame_step.h).
#include "minigame/actors/soldier_frame_step.h"

#include <memory>
#include <string>
#include <utility>

#include "gfx/camera_manager.h"
#include "minigame/components/projectile_launcher.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"
#include "minigame/world/jzvrender.h"

namespace zqv {

TankPoints tankPoints(const Scene& scene) {
  TankPoints points;
  points.cannonPivot = scene.worldValues().effectPoints[0];
  points.muzzle = scene.worldValues().effectPoints[1];
  points.riderSeat = scene.worldValues().effectPoints[2];
  points.barrelRear = scene.worldValues().effectPoints[4];
  return points;
}

SoldierFrame soldierFrameOf(jzvrender& renderer, Scene& scene, int32_t inGameLastFrame) {
  const TankPoints points = tankPoints(scene);
  scene.enemyUpkeep().gunPivot = points.cannonPivot;
  scene.worldValues().gunMuzzle = points.muzzle;
  SoldierFrame frame;
  frame.inGameLastFrame = inGameLastFrame;
  frame.dt = renderer.frameTime;
  frame.t = renderer.gameTime;
  frame.eye = renderer.camera != nullptr ? renderer.camera->GetEye() : VECTOR3{0, 0, 0};
  frame.playerPosition = VECTOR3{renderer.playerPosition[0], renderer.playerPosition[1], renderer.playerPosition[2]};
  frame.riderSeat = points.riderSeat;
  frame.muzzle = points.muzzle;
  frame.barrelRear = points.barrelRear;
  frame.markers = &scene.launcherShared.aimPoints;
  return frame;
}

void publishTankAngles(jzvrender& renderer, Scene& scene, const TankAngles& angles) {
  renderer.soldierState[2] = angles.cabinAngle;
  renderer.gunAngle = angles.gunElevation;
  ShotPoints& shots = scene.launcherShared.shotPoints;
  shots.gunAngle = angles.gunElevation;
  shots.launch = VECTOR2{scene.enemyUpkeep().gunPivot.x, scene.enemyUpkeep().gunPivot.y};
}

std::function<void(int32_t)> soldierFrameStep(jzvrender& renderer, SoldierStepSources sources) {
  struct Kept {
    TankGunState gun;
    TankAngles angles;
    int32_t levelStarts = 0;
  };
  auto kept = std::make_shared<Kept>();
  kept->levelStarts = renderer.levelStarts;
  jzvrender* r = &renderer;
  return [r, kept, sources = std::move(sources)](int32_t) {
    // A new level starts the gun and the angles afresh.
    if (r->levelStarts != kept->levelStarts) *kept = Kept{{}, {}, r->levelStarts};
    Scene* scene = r->scene();
    antMenu* menu = sources.frontEnd ? sources.frontEnd() : nullptr;
    if (scene == nullptr || menu == nullptr) return;
    SoldierFrame frame = soldierFrameOf(*r, *scene, sources.inGameLastFrame ? sources.inGameLastFrame() : 0);
    frame.stopGunSound = sources.stopGunSound;
    SoldierRendererCanvas canvas(
        *r,
        [r](const VECTOR3& at, const std::string& text, const float colour[4]) {
          r->addLabel(at.x, at.y, at.z, text, colour[0], colour[1], colour[2], colour[3]);
        },
        [r](const VECTOR3& a, const VECTOR3& b, uint32_t colour, float width) {
          r->addMiniLine(a.x, a.y, a.z, b.x, b.y, b.z, colour, width);
        },
        [r](const VECTOR3& a, const VECTOR3& b, uint32_t colour, float) {
          r->addGunLine(a.x, a.y, a.z, b.x, b.y, b.z, colour);
        });
    drawSoldiers(*scene, *menu, canvas, frame, kept->gun, kept->angles);
    if (frame.inGameLastFrame != 0) publishTankAngles(*r, *scene, kept->angles);
  };
}

}  // namespace zqv
