// Behaviour trees and AI parameters on minigame entities: one tree per AI
// car (AIControl), named animation trees with a completion callback
// (AnimState), the tank AI's record (AITankControl) and BehaviorState, whose
// pool the frame step walks although nothing adds it. Trees and functor
// implementations are owned and deleted by the component.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "minigame/components/actor_records.h"
#include "minigame/framework/behave/behavior.h"
#include "minigame/framework/util/functor.h"

namespace zqv {

struct AIControl {
  AIControl() = default;
  AIControl(const AIControl&) = delete;
  AIControl& operator=(const AIControl&) = delete;
  ~AIControl();

  // The game control's step: timeStep := frame time, tick the tree and keep
  // its status; a tree that is not Running any more is deleted.
  void update(double frameTime);

  behave::Status status = behave::Running;  // of the tree's last tick
  double timeStep = 1.0 / 60.0;
  behave::Behavior* tree = nullptr;
  double finishTime = 0;  // the level time when the car reached the exit
  uint8_t atExit = 0;     // touched the exit
};

struct AnimState {
  AnimState() = default;
  AnimState(const AnimState&) = delete;
  AnimState& operator=(const AnimState&) = delete;
  ~AnimState();

  // Stores the tree under the name, deleting the one it replaces; a null
  // tree removes the entry.
  void setBehavior(const std::string& name, behave::Behavior* tree);
  // Ticks every tree in name order, then deletes those that are not Running
  // any more. When none is left runs onFinished once, through a clone taken
  // after it was cleared, so the callback may set a new one.
  void update(double frameTime);

  double timeStep = 1.0 / 60.0;
  std::map<std::string, behave::Behavior*> trees;
  util::FunctorImpl<void()>* onFinished = nullptr;
};

// The tank part of AITankControl: what the component's pool stores.
struct AITankPart {
  int32_t reserved = 0;
  double timeStep = 1.0 / 60.0;
  double elapsed = 0;
  uint8_t flag = 0;
  int32_t state = 0;
  float range = 50;
  float value1;  // up to 5 % above base1, drawn at construction
  float value2;
  float value3;
  float base1 = 1;
  float base2 = 1000;
  float base3 = 100;
  int32_t level = 1;  // read by the tank factory
};

// The tank AI's record: an actor-state head whose first actor is the tank,
// then the tank part. The pool keeps the tank part; typed access returns the
// whole object.
class AITankControl : public ActorStateHead, public AITankPart {
 public:
  using StoredPart = AITankPart;

  explicit AITankControl(const util::Handle<ecs::Entity>& tank);
  AITankControl(const AITankControl&) = delete;
  AITankControl& operator=(const AITankControl&) = delete;

  // One frame of the current command over the tank's wheel motors
  // (gameplay/ai_tank_commands.cpp). The tank part's names by meaning:
  // timeStep the last dt, range the reverse limit x, value1..3 the drive
  // speed, drive torque and brake torque, base1..3 their bases.
  void update(double dt);
  // Every wheel of both sets below the wheel count: motor speed
  // speed / radius and the torque.
  void drive(float speed, float torque);
  // The drive values anew, each up to 5 % above its base.
  void randomizeDrive();
};

// Lists of trees by name, each tree with an optional callback run when it
// ends. Nothing adds one.
struct BehaviorState {
  using Pair = std::pair<behave::Behavior*, util::FunctorImpl<void()>*>;

  BehaviorState() = default;
  BehaviorState(const BehaviorState&) = delete;
  BehaviorState& operator=(const BehaviorState&) = delete;
  ~BehaviorState();

  // Ticks every tree; an ended one runs its callback and is deleted. A name
  // whose list has become empty goes at the following update.
  void update(double frameTime);

  double timeStep = 0;
  std::map<std::string, std::vector<Pair>> lists;
};

}  // namespace zqv
