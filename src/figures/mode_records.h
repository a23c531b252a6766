// The records of the figures mode's shared state: rockets, tower shots,
// damage numbers, info texts, towers and explosions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "figures/state_queue.h"
#include "math/matrix.h"
#include "math/vector.h"

namespace zqv {

class cParticleWorld;

// One rocket; launched by the script, moved and exploded by the update.
struct RocketRecord {
  int32_t state = 1;    // 1 flying, 2 exploding, 3 exploded
  int32_t target = -1;  // figure index, -1 none
  VECTOR3 position{0, 0, 0};
  VECTOR3 velocity{0, 0, 0};
  VECTOR3 previousPosition{0, 0, 0};
  VECTOR3 start{0, 0, 0};
  VECTOR3 targetPoint{0, 0, 0};
  VECTOR3 aimOffset{0, 0, 0};
  MATRIX4 launchMatrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  float age = 0.0f;
  float lifetime = 5.0f;
  float speed = 150.0f;
  std::string name;  // the launch mesh

  // One flight step: climb, steer, the end tests (the playfield's height
  // among them), the trail and the blast into the particle world (none: no
  // trail and no blast).
  void Update(float dt, float playfieldHeight, cParticleWorld* particles);
};

// One tower shot flying to a figure.
struct ShotRecord {
  VECTOR3 start{0, 0, 0};
  VECTOR3 end{0, 0, 0};
  float elapsed = 0.0f;
  float duration = 0.4f;
  int32_t targetIndex = -1;
  int32_t targetId = 0;  // the figure's serial at firing time
  bool arrived = false;
};

// A floating damage number.
struct DamagePopup {
  float value = 0.0f;  // the damage, negative
  float timeLeft = 1.5f;
  float duration = 1.5f;
  int32_t finished = 0;
  VECTOR3 position{0, 0, 0};

  // Counts down; finished once no time is left.
  void Tick(float dt) {
    if (timeLeft > 0.0f) {
      timeLeft -= dt;
      if (timeLeft <= 0.0f) finished = 1;
    }
  }
};

// A text shown at a table mesh.
struct InfoText {
  VECTOR3 position{0, 0, 0};
  std::string name;
  std::string posName;  // the position mesh
  float time = 0.0f;    // seconds left; -1 expired
  float value = 0.0f;
};

// One tower of the configuration; tower 0 is the left one, 1 the right.
struct TowerRecord {
  cStateQueue state;
  std::string objectName;
  std::string controlName;
  std::string linkPosition;  // "object|mesh" it stands on; may be empty
  int32_t bullets = 0;
  int32_t shotsReady = 0;
  float yaw = 0.0f;  // radians
  float flashTime = 0.0f;
  VECTOR3 pivot{0, 0, 0};
  VECTOR3 muzzle{0, 0, 0};
  VECTOR3 targetPoint{0, 0, 0};
  bool animationDone = false;
  bool targetInSight = false;
  bool loopAnimation = false;
  bool muzzleFound = false;
  uint32_t muzzlePick = 0;
  int32_t idleCount = 0;
  std::string requestedAnimation;
  std::vector<std::string> lookAnimations;
  MATRIX4 upperMatrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  MATRIX4 baseMatrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  MATRIX4 flashMatrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  bool visible = false;

  // The state step: attacks while a target attacks and bullets last, shots
  // made ready, the animation each new state asks for.
  void UpdateState(float dt);
  // The turn towards the target point.
  float GetAimYaw() const;
  // Where a shot leaves the tower, and its level direction.
  void GetShotStart(VECTOR3* start, VECTOR3* direction) const;
};

// One look of an explosion: an atlas and the format of its frame names.
struct ExplosionVariant {
  std::string atlasName;
  std::string frameFormat;
};

// One running explosion.
struct ExplosionRecord {
  VECTOR3 position{0, 0, 0};
  int32_t rotation = 0;  // angle = rotation x pi - pi / 2
  float time = 0.0f;     // in frames; -1 finished
  float scale = 0.0f;    // size / 20
  int32_t kind = 0;
  int32_t serial = 0;        // picks the variant
  int32_t frameCount = 100;  // the atlas's item count once drawn
};

// An object the configuration names.
struct AssetEntry {
  std::string path;
  std::string file;
  std::string script;
};

}  // namespace zqv
