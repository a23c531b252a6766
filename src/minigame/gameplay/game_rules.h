// The two rule sets of a level: "normal" (the player and an opponent driving
// the same car, a reward for beating the level's target time) and "time24"
// (the timed levels of the level groups, unlocking the group's next level).
// The base operations of GameRule are defined beside them.
#pragma once

#include <cstdint>
#include <string>

#include "minigame/framework/ecs/entity.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/state/game_rule.h"
#include "minigame/state/rule_front_end.h"
#include "util/handle.h"
#include "util/ref_count.h"

namespace zqv {

class Scene;
// The game object's values, else the scene's own.
RuleFrontEndValues& ruleFrontEnd(Scene& scene);
// The coin total: the front end's, else the values' own.
int32_t& frontEndCoins(Scene& scene);

class GameRuleNormal : public GameRule {
 public:
  explicit GameRuleNormal(Scene* scene);
  // Removes the butterflies, unless the entity world is gone.
  ~GameRuleNormal() override;

  std::string name() const override { return "normal"; }
  void update() override;
  void start() override;
  void finish() override;
  bool isWon() const override;

  // Destroys every entity of that name, collected first; nothing once the
  // entity world has released its managers.
  void removeEntitiesNamed(const std::string& entityName);

 private:
  // Held so the destructor can tell a torn-down world from a live one.
  util::smartPtr<ecs::World> entityWorld;
};

class GameRuleTime24 : public GameRule {
 public:
  explicit GameRuleTime24(Scene* scene) : GameRule(scene) {}
  // The level groups' factory.
  static GameRule* create(Scene* scene);

  std::string name() const override { return "time24"; }
  void update() override;
  void start() override;
  void finish() override;
  bool isWon() const override;

  virtual void groundHook(const util::Handle<ecs::Entity>&) {}
  virtual void removeEntitiesNamed(const std::string& entityName);
};

}  // namespace zqv
