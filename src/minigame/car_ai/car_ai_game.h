// The car AI's work in the game: the context the racing cars' machines run
// with. It senses the frame's inputs, starts the race, coasts, drives,
// reverses, burns nitro, rights the car in the air, finishes, and puts an
// opponent lying on its roof back on its wheels, through the game control's
// drive operations.
#pragma once

#include <cstdint>

#include "minigame/car_ai/car_ai_context.h"
#include "minigame/framework/ecs/entity.h"
#include "util/handle.h"

class b2Body;

namespace zqv {
class Scene;
class GameControlSystem2;
}  // namespace zqv

namespace zqv::ai3 {

// The front end's arcade inputs of the frame; set by the front end's
// controls (none until they come).
struct ArcadeInputs {
  bool right = false;
  bool left = false;
  bool up = false;
  bool down = false;
};

// The amount less dt x 0.5 x rate, kept within 0 and the capacity.
void burnNitro(const zqv::util::Handle<zqv::ecs::Entity>& car, double dt, double rate);
// In the flying mode a tenth of the capacity is needed; otherwise always.
bool canStartNitro(const RaceingState& state);
// The car's axis against the ground ahead of its leading wheels: 0 level.
float landingError(const Orientateing& state);
// The ground under the scene's player: its normal at x (from heights 0.1
// either side) and whether x is a crest.
void groundNormalCentral(const zqv::Scene& scene, float x, float& nx, float& ny);
bool isCrest(const zqv::Scene& scene, float x);

// Mode 5: the car keeps rolling along the ground at least at the scene's
// minimum roll speed and is held down over the ground; a car out of energy
// keeps only its vertical speed.
void keepRolling(b2Body* body, const zqv::util::Handle<zqv::ecs::Entity>& car, const zqv::Scene& scene, double dt);

class GameCarContext;
// Stores a "jump" in the car's AnimState by the mode's jump style, unless
// one runs or every wheel has been off the ground over 0.1 s.
void jump(machine& root, GameCarContext& context);

class GameCarContext : public Context {
 public:
  GameCarContext(zqv::Scene* scene, zqv::GameControlSystem2* control) : scene(scene), control(control) {}

  bool isPaused() const override;
  void beforeStart(machine& root) override;
  void afterStart(machine& root) override;
  zqv::util::EventSet* ignitionTarget() override;

  void update(machine& root, Event& event) override;
  void update(WaitingForLampStart& state, Event& event) override;
  void update(NitroStarting& state, Event& event) override;
  void update(IdleState& state, Event& event) override;
  void update(DriveingForward& state, Event& event) override;
  void update(DriveingBackward& state, Event& event) override;
  void update(Nitroing& state, Event& event) override;
  void update(Orientateing& state, Event& event) override;
  void update(RaceingState& state, Event& event) override;
  void update(AtExitState& state, Event& event) override;
  void enter(NitroStarting& state, Event& event) override;
  void enter(AtExitState& state, Event& event) override;
  void leave(Nitroing& state, Event& event) override;

  // The control services' speed bonus, which the style-2 jump calls first;
  // nothing until the HUD's bonus comes.
  virtual void speedBonus(machine& root, float forwardSpeed);

  zqv::Scene* scene;                 // not owned
  zqv::GameControlSystem2* control;  // not owned

  // What every car's race step shares. The front end's arcade inputs of the
  // frame and its last ten race results (0 a lost race).
  ArcadeInputs arcadeInputs;
  uint8_t raceResults[10] = {};
  // The ground-contact debounce: frames the wheel-contact count has differed
  // from the accepted one, and that count.
  int32_t contactChangeFrames = 0;
  int32_t acceptedContacts = 0;
  // The minigame's sound mode (5 while the player's car burns nitro) and its
  // air-push option (off).
  int32_t soundMode = 0;
  bool airPush = false;
  // The minigame's jump marker, set by the jumps of styles 2 and 3.
  int32_t jumpMarker = 0;
};

}  // namespace zqv::ai3
