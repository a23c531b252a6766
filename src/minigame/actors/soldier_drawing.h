// The tank gun of the tank game and the tank's angles: the weapon buttons'
// reload display, the gun's bullets with their hits on the ground enemies,
// the ground impacts and tracers, and the cabin and gun angles the tank
// model and the cannon read. The world renderer's soldier drawing calls
// these once a frame; lines go out through the two sinks it hands in.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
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
class cMesh;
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

// What the soldier drawing needs of the world renderer: its animation table,
// the models, the world matrix, its labels and its two line batches. The
// renderer hands in its own (SoldierRendererCanvas); tests record.
class SoldierCanvas {
 public:
  virtual ~SoldierCanvas() = default;
  // The frame meshes of an animation; empty for a missing name.
  virtual const std::vector<cMesh*>& frames(const std::string& name) = 0;
  // The centre of a frame mesh's own bounding box (the burst spins about it).
  virtual VECTOR3 meshCentre(cMesh* mesh) = 0;
  virtual void drawMesh(cMesh* mesh, const MATRIX4& matrix) = 0;
  // The object manager's model of that name; false when it is not loaded.
  virtual bool drawModel(const char* name, const MATRIX4& matrix) = 0;
  virtual void setWorldIdentity() = 0;
  // A 3D text, colour r, g, b, a.
  virtual void addLabel(const VECTOR3& at, const std::string& text, const float colour[4]) = 0;
  // The tracers' and trails' batch, and the aiming arc's and markers' one.
  virtual void addMiniLine(const VECTOR3& a, const VECTOR3& b, uint32_t colour, float width) = 0;
  virtual void addGunLine(const VECTOR3& a, const VECTOR3& b, uint32_t colour, float width) = 0;
};

// One frame of the soldier drawing, as the renderer's frame sees it.
struct SoldierFrame {
  int32_t inGameLastFrame = 0;  // the front end's; nothing is drawn while 0
  float dt = 0;                 // the minigame clock's frame time
  float t = 0;                  // the renderer's running time
  VECTOR3 eye{0, 0, 0};         // the camera's
  VECTOR3 playerPosition{0, 0, 0};
  VECTOR3 riderSeat{0, 0, 0};
  VECTOR3 muzzle{0, 0, 0};
  VECTOR3 barrelRear{0, 0, 0};
  std::vector<VECTOR3>* markers = nullptr;  // the volleys' aim points; drawn and emptied
  std::function<void()> stopGunSound;
};

// The renderer's per-frame entry: every active enemy, the gun step while the
// scene runs unpaused (with the aiming arc and the markers), then the tank's
// angles from the player body.
void drawSoldiers(Scene& scene, antMenu& menu, SoldierCanvas& canvas, const SoldierFrame& frame, TankGunState& gun,
                  TankAngles& angles);
// One enemy: the plane model, or a rider's or ground enemy's frame meshes
// (a burst as flying pieces), its gun, and its change and reward labels.
void drawSoldier(Scene& scene, SoldierRecord& record, SoldierCanvas& canvas, const SoldierFrame& frame);

// The world renderer's canvas: its animation table (soldierMeshes), the
// object manager's models, meshes drawn with their matrix and the camera's
// world matrix; labels and the two line batches through the sinks its frame
// hands in (addLabel, addMiniLine, addGunLine).
class jzvrender;
class SoldierRendererCanvas : public SoldierCanvas {
 public:
  using LabelSink = std::function<void(const VECTOR3&, const std::string&, const float[4])>;
  SoldierRendererCanvas(jzvrender& renderer, LabelSink label, GunLineSink miniLine, GunLineSink gunLine);
  const std::vector<cMesh*>& frames(const std::string& name) override;
  VECTOR3 meshCentre(cMesh* mesh) override;
  void drawMesh(cMesh* mesh, const MATRIX4& matrix) override;
  bool drawModel(const char* name, const MATRIX4& matrix) override;
  void setWorldIdentity() override;
  void addLabel(const VECTOR3& at, const std::string& text, const float colour[4]) override;
  void addMiniLine(const VECTOR3& a, const VECTOR3& b, uint32_t colour, float width) override;
  void addGunLine(const VECTOR3& a, const VECTOR3& b, uint32_t colour, float width) override;

 private:
  jzvrender& renderer_;
  LabelSink label_;
  GunLineSink miniLine_;
  GunLineSink gunLine_;
  std::vector<cMesh*> none_;
};

}  // namespace zqv
