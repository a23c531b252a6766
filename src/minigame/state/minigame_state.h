// The state one minigame's parts share, and the current minigame.
//
// MinigameState belongs to the game object (Kocsi3D::state); a front end
// made without a game object keeps one of its own. It holds who plays (the
// game object, its front end, its scene), the game object's flags, the
// front end's run values and lists, the renderer's connection lists and the
// physics time step. Two game objects in one process have two states.
//
// The current minigame is one context pointer, as a UI library keeps one
// current context: the game object makes its state current when it is made
// and for each of its entry points, and clears it when it goes. The
// systems, actors, behaviour states, the car AI and the renderer, which the
// game object's frame calls, reach the game object, the front end and the
// scene through it. Main thread only; null while no minigame runs.
//
// What one minigame leaves to the next on purpose is not here: the kernel
// keeps it (modeSettings, minigameCarryOver).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "math/spline_path.h"
#include "minigame/events/connection_lists.h"
#include "minigame/state/atlas_inset.h"
#include "minigame/state/car_list.h"
#include "minigame/state/run_values.h"

namespace zqv {

class antMenu;
class Kocsi3D;
class Scene;

struct MinigameState {
  MinigameState() = default;
  MinigameState(const MinigameState&) = delete;
  MinigameState& operator=(const MinigameState&) = delete;

  // Who plays: set by the game object's constructor, the front end's and
  // the full set-up; cleared when each goes.
  Kocsi3D* game = nullptr;
  antMenu* frontEnd = nullptr;
  Scene* scene = nullptr;

  // The game object's flags.
  std::string typeName;          // what the last "minigametype_" message carried
  bool setUpPending = true;      // the next Init does the full set-up; Init clears it, Leave sets it
  bool extRenderDone = false;    // InitExtRender has run
  bool swallowGameOver = false;  // the next game-over request is ignored
  bool afterGameOver = false;    // a game over's countdown has run out; nothing is generated then
  int32_t adRewardKind = 0;      // the ad button last pressed: 1 the coin button, 2 the star button

  // The front end's: the run values (the front end puts them back to their
  // start values when it goes), the predefined routes of the first set-up
  // and the car list (empty: the mode's one car).
  FrontEndRunValues runValues;
  std::vector<cSplinePath> routes;
  std::vector<FrontEndCar> frontEndCars;
  // Kept while the front end lives and after it: the go step's flag (the
  // level start clears it), the last played tier page (the front-end save
  // reads it back), the sixteen random streams (each set-up seeds them) and
  // the mode-3 terrain's fuel zones (each level start reads them).
  int32_t levelStarted = 0;
  int32_t lastplayedpage = 0;
  std::array<uint32_t, 16> randomStreams{};
  std::vector<FuelZone> fuelZones;

  // The renderer's connections to the scene, the game control system and
  // the entities it saw created (emptied at each level start), and those of
  // watched entities (emptied by the renderer's level reset).
  ConnectionList subscriptionList;
  ConnectionList watchList;

  // The Box2D worlds' step; the mode selection sets it.
  double physicsTimeStep = kDefaultPhysicsTimeStep;
  static constexpr double kDefaultPhysicsTimeStep = 1.0 / 700.0;
};

// What the minigames keep from one to the next on purpose, in the kernel
// (an application part, made on first use): the process's first frame is
// the menu frame, once; the atlas item "background" keeps its inset, as the
// atlas manager keeps the item.
struct MinigameCarryOver {
  int32_t firstFrame = 1;  // 1 until the process's first game-object frame
  AtlasInsetRecord backgroundInset;
};
MinigameCarryOver& minigameCarryOver();

// The current minigame; null while none runs.
MinigameState* currentMinigame();
// Its game object, front end and scene; null when there is no current
// minigame or it has none.
Kocsi3D* currentGame();
antMenu* currentFrontEnd();
Scene* currentScene();
// The current state's physics step, the default one without a minigame.
double currentPhysicsTimeStep();

// Makes a state (or none) current for a scope; the one before comes back.
class CurrentMinigame {
 public:
  explicit CurrentMinigame(MinigameState* state);
  ~CurrentMinigame();
  CurrentMinigame(const CurrentMinigame&) = delete;
  CurrentMinigame& operator=(const CurrentMinigame&) = delete;

 private:
  MinigameState* before;
};

// Makes the state (or none) current; the game object's constructor and
// destructor.
void makeMinigameCurrent(MinigameState* state);

}  // namespace zqv
