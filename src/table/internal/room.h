// The room around the cabinet as it moves: the ceiling fan turning with
// game time, the wall clock's hands at the local time, and the two
// background birds flying past outside, and the room's turn. The fan's
// phase, the birds and the turn are kept from one frame and one loaded
// table to the next.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

namespace zqv {

class cXKernel;
class cObjectEntry;
struct sLocalTime;

// The room's turn about the vertical axis, in degrees.
struct sTableRotation {
  float angle = 0.0f;
};

class cTableRoom {
 public:
  // The background birds.
  struct sBirds {
    float x = 500, y = 320, z = 400;
    float speed = -200;
    float phase = 0;
    float wing1 = 0, wing2 = 0;
    int32_t bird = 0;            // 0 "sas", 1 "siraly"
    bool modelsMissing = false;  // their load failed once: not tried every frame
    // Flight, respawn past either edge and the wing beat over dt seconds.
    void advance(float dt);
  };

  // The room model's fan ("fanlapat" in a mesh name) turns 1.5 times a
  // second of game time; "clockBig", "clockSmall" and "clocksecound" show
  // the local time.
  void Animate(cObjectEntry* envModel, float frameTime, float timeScale);
  // The birds, shown only outside cabinet mode with the room background
  // on; advance moves them on by the clock's frame time first.
  void RenderBirds(cXKernel* kernel, bool advance);

  // Where the clock reads the time; empty: the local clock.
  void SetLocalTimeSource(std::function<void(sLocalTime*)> source) { localTimeSource = std::move(source); }
  float FanPhase() const { return fanPhase; }
  void SetFanPhase(float phase) { fanPhase = phase; }
  sBirds& Birds() { return birds; }
  // The turn the in-game refresher reads and sets (nothing applies it yet).
  sTableRotation* Rotation() { return &rotation; }

 private:
  sLocalTime ReadTime() const;

  float fanPhase = 0.0f;  // the fan's turn in [0, 1)
  std::function<void(sLocalTime*)> localTimeSource;
  sBirds birds;
  sTableRotation rotation;
};

}  // namespace zqv
