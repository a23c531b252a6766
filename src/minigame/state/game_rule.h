// The rule set of a level: it starts a run, decides its end and whether it
// was won. The scene owns its rule; the base operations and the two rule
// sets live in gameplay/ (game_rules.h).
#pragma once

#include <cstdint>
#include <string>

#include "math/vector.h"

namespace zqv {

class Scene;

class GameRule {
 public:
  explicit GameRule(Scene* scene) : scene(scene) {}
  GameRule(const GameRule&) = delete;
  GameRule& operator=(const GameRule&) = delete;
  virtual ~GameRule() = default;

  virtual std::string name() const = 0;
  // Every frame while the race runs: a car stuck on its roof or a dead
  // soldier ends the run (reason 4).
  virtual void update();
  // Damps the player's car and switches the played world on.
  virtual void start();
  virtual void emptyHook() {}
  // Decides the outcome, the reward and the game-over screen.
  virtual void finish();
  // a > 1 and b < 0.1: 150 points.
  virtual void bonusCheck(double a, double b);
  // 50 coins and 50 points.
  virtual void bonusFixed();
  virtual bool isWon() const { return false; }
  // a / b x the scene's score scale, at least 0; b not above 0 is 0.01.
  virtual int32_t rateScore(float a, float b);

  // Outcome 11 to the game over when the player's soldier is dead and the
  // mode does not spare it.
  bool soldiersLost();
  // x 29, 0.5 + spawnDrop above the highest ground within 2 units of it.
  VECTOR2 spawnPoint(int32_t playable) const;
  // A new player car on the playable ground, followed by the camera; the
  // cargo mode hitches its trailer.
  void spawnPlayerCar(int32_t playable);

  Scene* scene;  // not owned
  float spawnDrop = 0.3f;
};

}  // namespace zqv
