// The front end's frame step (frontend/in_game_step.cpp): start dialog, go
// countdown, press-start prompt, 3-2-1 countdown, the running HUD, game
// over and restart; out of the game the garage. It keeps the step's own
// memories; the run values it works on are the front end's.
#pragma once

#include <cstdint>

#include "minigame/state/internal/in_game_actions.h"

namespace zqv {

class antMenu;
class Scene;
struct ArcadeInput;
struct airplane1;
namespace ecs {
class Entity;
}

class cMenuFrameStep {
 public:
  explicit cMenuFrameStep(antMenu& menu) : menu_(menu), actions_(menu) {}
  cMenuFrameStep(const cMenuFrameStep&) = delete;
  cMenuFrameStep& operator=(const cMenuFrameStep&) = delete;

  // One frame of the run (inGame 1) or of the garage (0).
  void updateInGame(int32_t inGame, float dt);
  // The weakest of body and wheels in percent; each raised to 0.2.
  void updateCarCondition(ecs::Entity* player);
  void updateHudTexts(ecs::Entity* player);
  // Modes 2 and 3: the card costs by stage, each slot's count of stars.
  void updateCardCounts();
  void fireActions(const ArcadeInput& input);

  int32_t boxCount = 0;  // mode 4's boxes left to drop
  int32_t touchStarted = 0;
  int32_t touchInCentre = 0;
  // The frame step's and the menu state's.
  int32_t restartMarker = 0;
  int32_t jumpPressed = 0;
  int32_t groupSeeds[2] = {0, 0};
  int32_t startStep = 0;  // 2 once the countdown has ended
  float pulseClock = 0;
  float stageProgress = 0;

 private:
  void countDownRestart(Scene& scene, float dt);
  // The restart delay ran out: back to the first level with a new game.
  void restartFromFirstLevel(Scene& scene);
  // Once the set-up has both stages: the pending start dialog's new game.
  void startPendingNewGame();
  // A renderer ready for its level prepares it.
  void prepareReadyLevel();
  // True on the frame the go countdown reaches zero (the level starts).
  bool countDownGoFrames(Scene& scene);
  // Into or out of the game: the soldier scores hidden; out, every effect
  // source stopped.
  void switchInGame(int32_t inGame);
  void prepareGarageView(Scene& scene);
  void stepAirplane(const Scene& scene, airplane1& plane, float dt);
  // The airplane, the card timers, wheels back on the ground, loose bodies.
  void stepVehiclesInGame(Scene& scene, ecs::Entity* player, float dt);
  void refreshOnFirstFrame();
  void toggleRenderStateKey();
  // World, counters, actions, camera, trees, car condition and HUD.
  void updateRunningFrame(ecs::Entity* player, float dt);
  // The 3-2-1 prompt after a press; at its end the run starts.
  void countDownToStart(Scene& scene);
  void pulseLevelButtons();
  void playNitroFrame();
  void logTouchState(bool inRunningGame);
  // The touch-to-start states by this frame's touches; true while touched.
  bool trackTouchToStart(bool pausedOrOver);
  void advanceStartPrompt();
  void updateStartClock(const Scene& scene, bool pausedOrOver);
  // The chosen car, the save, a quality change, the garage shadow.
  void updateGarage(Scene& scene, bool touching, float dt);

  antMenu& menu_;
  cMenuInGameActions actions_;
  int32_t levelRebuildPending = 0;
  int32_t firstFrameDone = 0;
  int32_t nitroSoundOn = 0;
  int32_t loggedTouchState = -1;
  int32_t carChangePending = 0;
  int32_t chosenCar = 0;
  int32_t lastGfxQuality = -1;
  int32_t spriteManagerValue = 0;
  int32_t lastCardCounts[6] = {};
  float menuTime = 0;
  int32_t nitroSoundFrames = 0;
};

}  // namespace zqv
