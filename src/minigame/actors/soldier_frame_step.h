// The world frame's soldier step: the renderer's and the scene's values of
// the frame handed to the soldier drawing, and the tank's angles handed
// back to the turret posing, the front end and the launchers.
#pragma once

#include <cstdint>
#include <functional>

#include "math/vector.h"
#include "minigame/actors/soldier_drawing.h"

namespace zqv {

class Scene;
class antMenu;
class jzvrender;

// What the tank's posing leaves in the scene's effect points, by meaning:
// the cannon's pivot ("csavo"), the gun's muzzle (the first shot),
// the rider's seat (the second shot) and the gun's pivot at the barrel's
// rear ("MachineGunPivot").
struct TankPoints {
  VECTOR3 cannonPivot{0, 0, 0};
  VECTOR3 muzzle{0, 0, 0};
  VECTOR3 riderSeat{0, 0, 0};
  VECTOR3 barrelRear{0, 0, 0};
};
TankPoints tankPoints(const Scene& scene);

// This frame's soldier drawing inputs from the renderer (its frame time,
// running time, camera eye and player position) and the tank's points.
// Also puts the cannon pivot and the muzzle where the scene's readers look
// (gun pivot, gun muzzle).
SoldierFrame soldierFrameOf(jzvrender& renderer, Scene& scene, int32_t inGameLastFrame);

// The angles to their readers: the turret's angle (the renderer's third
// soldier value), the gun angle of the front end's aim and of the
// launchers' turret shots, launched from the cannon pivot.
void publishTankAngles(jzvrender& renderer, Scene& scene, const TankAngles& angles);

// What the game object hands in: its front end, its in-game flag of the
// last frame and the stop of the gun's loop.
struct SoldierStepSources {
  std::function<antMenu*()> frontEnd;
  std::function<int32_t()> inGameLastFrame;
  std::function<void()> stopGunSound;
};

// The callable for the world frame's drawSoldiers: keeps the gun's state and
// the angles between frames and draws through the renderer's canvas.
std::function<void(int32_t)> soldierFrameStep(jzvrender& renderer, SoldierStepSources sources);

}  // namespace zqv
