// The rule set of a level: it starts a run, decides its end and whether it
// was won. The scene owns its rule; the rules themselves come with the run
// logic, until then a scene may have none and skips the calls.
#pragma once

#include <string>

namespace zqv {

class Scene;

class GameRule {
 public:
  explicit GameRule(Scene* scene) : scene(scene) {}
  GameRule(const GameRule&) = delete;
  GameRule& operator=(const GameRule&) = delete;
  virtual ~GameRule() = default;

  virtual std::string name() const = 0;
  // Places the cars and switches the played world on.
  virtual void start() = 0;
  // Decides the outcome, the reward and the game-over screen.
  virtual void finish() = 0;
  virtual bool isWon() const = 0;

  Scene* scene;  // not owned
};

}  // namespace zqv
