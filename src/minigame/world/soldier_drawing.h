// The tank gun of the tank game and the tank's angles: the weapon buttons'
// reload display, the gun's bullets with their hits on the ground enemies,
// the ground impacts and tracers, and the cabin and gun angles the tank
// model and the cannon read. The world renderer's soldier drawing calls
// these once a frame; lines go out through the two sinks it hands in.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <vector>

#include "math/matrix.h"
#include "math/vector.h"
#include "util/handle.h"

namespace zqv {

namespace ecs {
class Entity;
}
class Scene;
class antMenu;
struct SoldierEntry;

// One bullet of the scene's shot list, by meaning (the list keeps them as
// SoldierEntry words; read and write convert).
struct GunBullet {
  float age = 0;
  float distance = 0;
  int32_t frames = 0;
  int32_t state = 0;  // 0 flying, 1 hit an enemy this frame, 2 spent, 22 to be removed
  int32_t spentFrames = 0;
  int32_t bodyDriven = 0;  // a projectile entity's body moves it
  util::Handle<ecs::Entity> projectile;
  int32_t hitsEnemies = 1;
  int32_t fromEnemy = 0;
  float damage = 200.0f;
  VECTOR3 origin{0, 0, 0};
  float size = 100.0f;
  VECTOR3 position{0, 0, 0};
  VECTOR3 previous{0, 0, 0};
  VECTOR3 direction{0, 0, 0};
};
GunBullet readGunBullet(const SoldierEntry& entry);
void writeGunBullet(const GunBullet& bullet, SoldierEntry& entry);

// Start, end, colour 0xAARRGGBB, width.
using GunLineSink = std::function<void(const VECTOR3&, const VECTOR3&, uint32_t, float)>;

// What the gun keeps between frames.
struct TankGunState {
  int32_t shownAlphaCut[4] = {INT_MIN, INT_MIN, INT_MIN, INT_MIN};  // thousandths
  int32_t groundHits = 0;
  float fireClock = 0;           // mode 4 fires every 0.2 s
  std::vector<VECTOR3> impacts;  // at most 20, read by the effects
  float previewBrightness = 0;   // the aiming arc's alpha, 0..255
  int32_t previewHit = 0;        // an enemy lay on last frame's arc
};

// One frame's inputs of the gun besides the scene and the front end.
struct TankGunFrame {
  float dt = 0;
  VECTOR3 muzzle{0, 0, 0};  // kept by the tank's update
  VECTOR3 barrelRear{0, 0, 0};
  GunLineSink tracer;  // the tracers' batch
  GunLineSink marker;  // the aiming and marker batch
};

// The weapon buttons, the cooldowns, firing, hits, moving, the ground,
// spending and removal of the scene's bullets. Stops the "tank_gun" loop
// through stopGunSound when the fire timer falls below 0.
void updateTankGun(Scene& scene, antMenu& menu, TankGunState& gun, const TankGunFrame& frame,
                   const std::function<void()>& stopGunSound = {});

// The cannon's aiming arc (the tank game only): 40 steps of its flight
// from the front end's aim points, brighter while an enemy lies on it and
// the cannon is ready.
void drawAimingArc(antMenu& menu, const Scene& scene, TankGunState& gun, float t, float dt, const GunLineSink& sink);

// A plane's two trails (the moon game): the ring's neighbouring samples
// closer than 15 in x as lines around the eye, then a new sample pair
// every 0.04 s from the plane's matrix (rows; the fourth its translation),
// tagged with the running flag.
struct SoldierRecord;
void drawPlaneTrails(SoldierRecord& record, float dt, const float matrix[16], const VECTOR3& eye, int32_t running,
                     const GunLineSink& sink);

// Where a shown rider (kind 1) or ground enemy (kind 3) stands this frame:
// its turn towards a near player, its lane depth and lift, the rider's seat
// on its anchor. False, nothing changed, for a record that is not shown or
// of another kind. Writes nearPlayer, facing and laneLift.
struct SoldierView {
  VECTOR3 playerPosition{0, 0, 0};  // the renderer's
  VECTOR3 riderSeat{0, 0, 0};       // the tank's
  float dt = 0;
};
bool soldierPlacement(Scene& scene, SoldierRecord& record, const SoldierView& view, MATRIX4& out);
// Drawn only within -20 < x - eye x < 50.
bool soldierInView(const MATRIX4& placement, const VECTOR3& eye);
// The frame of a looping (0), first-frame (1) or last-frame (3) animation.
int32_t soldierFrame(const SoldierRecord& record, int32_t frameCount);
// A bursting enemy's pieces (one a frame mesh): made on the first call with
// random directions and speeds upwards, then flying and falling for 2.5 s
// of animTime. False once the burst is over.
bool updateBurstPieces(SoldierRecord& record, int32_t frameCount, float dt);
// Piece i's spin about z, radians.
float burstSpin(const SoldierRecord& record, int32_t piece);

// The markers of the projectile volleys: four green lines each, then the
// list is emptied.
void drawProjectileMarkers(std::vector<VECTOR3>& markers, const GunLineSink& sink);

// The cabin's and the gun's angles (degrees) from the player body's angle
// (radians), the running time t and the frame time.
struct TankAngles {
  float cabinTarget = 0;
  float cabinAngle = 0;
  float gunSway = 0;
  float gunElevation = 0;
};
void updateTankAngles(TankAngles& angles, float bodyAngle, float t, float dt, int32_t mode);

}  // namespace zqv
