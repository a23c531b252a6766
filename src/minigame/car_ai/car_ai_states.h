// The car AI's state machine: seventeen state types under the root
// ai3::machine, seventeen event types and their transitions. Every state's
// per-update work is an internal transition whose action is its update
// member, which hands the state to the context's hook; the entry handlers
// and Nitroing's exit action do the same.
//
//   machine ─ StartingState ─ WaitingForLampStart | MoveingToStart |
//           │                 AtLampState ─ WaitingForGreen | Igniteing
//           ├ RaceingState ─ DriveingState ─ NitroStarting | DriveingForward |
//           │              │  DriveingBackward | IdleState | Nitroing | PushingState
//           │              └ Orientateing
//           └ AtExitState
// Every composite uses its slot 0 only. DriveingState keeps history: a
// landing (EventOrientated) resumes the child it had before the flight.
#pragma once

#include <cstdint>
#include <vector>

#include "minigame/car_ai/car_ai_context.h"
#include "minigame/framework/dfsm/state_base.h"
#include "minigame/framework/ecs/entity.h"
#include "util/handle.h"

namespace zqv::ai3 {

using zqv::dfsm::IStateMachine;
using zqv::dfsm::StateBase;
using zqv::dfsm::StateMachineBase;
using CarHandle = zqv::util::Handle<zqv::ecs::Entity>;

// The events, all made with channel 0, slot -1 and no route.
struct EventMachineUpdate {};  // first of each AI update, for the machine
struct EventUpdate {};         // second, for every other state
struct EventMoveToStart {};
struct EventAtLamp {};
struct EventIgnite {};
struct EventIgniteDone {};
struct EventRaceStart {};
struct EventAtExit {};
struct EventOrientate {};   // the car took off
struct EventOrientated {};  // the car landed
struct EventStop {};
struct EventDriveForward {};
struct EventDriveBackward {};
struct EventNitro {};
struct EventNitroDone {};
struct EventPush {};
struct EventPushDone {};

class machine : public StateMachineBase<machine> {
 public:
  using InitialChild = StartingState;

  // An empty car handle; the AI's state fills context and car.
  machine(IStateMachine* parent, int32_t slot) : StateMachineBase(parent, slot) {}
  static void defineTransitions();

  // The sensing step, on EventMachineUpdate.
  void update(Event& event);

  // The jump's air-control impulses on the car's first body: liftUp adds
  // amount to the vertical velocity, liftUpForward 2 to the horizontal and
  // amount to the vertical one, liftAlongUp amount along the body's up
  // direction. A static body (or none) is left alone.
  void liftUp(CarHandle car, float amount);
  void liftUpForward(CarHandle car, float amount);
  void liftAlongUp(CarHandle car, float amount);

  Context* context = nullptr;  // the scene; not owned
  CarHandle car;
  double dt = 0;               // the frame step of the current update
  double elapsed = 0;          // sum of the frame steps since creation
  float difficulty = 1.0f;     // an opponent's nitro factor
  bool throttleInput = false;  // the turbo control: asks for nitro
  bool rightInput = false;
  bool leftInput = false;
  bool upInput = false;
  bool downInput = false;
  bool jumpInput = false;
  bool isPlayerCar = false;
  bool turboLatch = false;  // the player's turbo is ignored until released
};

class StartingState : public StateMachineBase<StartingState> {
 public:
  using InitialChild = WaitingForLampStart;
  StartingState(IStateMachine* parent, int32_t slot) : StateMachineBase(parent, slot) {}
  static void defineTransitions();
  void update(Event& event);
};

class WaitingForLampStart : public StateBase<WaitingForLampStart> {
 public:
  WaitingForLampStart(IStateMachine* parent, int32_t slot) : StateBase(parent, slot) {}
  static void defineTransitions();
  void update(Event& event);
};

class MoveingToStart : public StateBase<MoveingToStart> {
 public:
  MoveingToStart(IStateMachine* parent, int32_t slot) : StateBase(parent, slot) {}
  static void defineTransitions();
  void update(Event& event);
};

class AtLampState : public StateMachineBase<AtLampState> {
 public:
  using InitialChild = WaitingForGreen;
  AtLampState(IStateMachine* parent, int32_t slot) : StateMachineBase(parent, slot) {}
  static void defineTransitions();
  void update(Event& event);
};

class WaitingForGreen : public StateBase<WaitingForGreen> {
 public:
  WaitingForGreen(IStateMachine* parent, int32_t slot) : StateBase(parent, slot) {}
  static void defineTransitions();
  // Draws a new wait time, on every entry and restore.
  void enter(Event& event);
  // Emits the ignition.
  void update(Event& event);

  double waitTime = 0;  // (NextRandom mod 100) / 100 + 0.5
};

class Igniteing : public StateBase<Igniteing> {
 public:
  Igniteing(IStateMachine* parent, int32_t slot) : StateBase(parent, slot) {}
  static void defineTransitions();
  // Emits the ignition.
  void update(Event& event);
};

class RaceingState : public StateMachineBase<RaceingState> {
 public:
  RaceingState(IStateMachine* parent, int32_t slot) : StateMachineBase(parent, slot) {}
  // EventUpdate internally, then EventAtExit to AtExitState.
  static void defineTransitions();
  // Runs on entry and on a restore, before the children.
  void enter(Event& event);
  // DriveingState in slot 0, which builds NitroStarting and enters it.
  void addInitialChild(Event& event);
  void update(Event& event);

  std::vector<float> samples;  // the race work's own
};

class DriveingState : public StateMachineBase<DriveingState> {
 public:
  using InitialChild = NitroStarting;
  DriveingState(IStateMachine* parent, int32_t slot) : StateMachineBase(parent, slot) {}
  // Its two transitions, then historyEvent := EventOrientated.
  static void defineTransitions();
  void update(Event& event);
};

class Orientateing : public StateBase<Orientateing> {
 public:
  // Takes the car from the enclosing machine.
  Orientateing(IStateMachine* parent, int32_t slot);
  static void defineTransitions();
  void update(Event& event);

  CarHandle car;
};

class NitroStarting : public StateBase<NitroStarting> {
 public:
  NitroStarting(IStateMachine* parent, int32_t slot) : StateBase(parent, slot) {}
  static void defineTransitions();
  void enter(Event& event);
  void update(Event& event);

  bool reload = false;  // an opponent's nitro is refilled at the start of a drive
};

class DriveingForward : public StateBase<DriveingForward> {
 public:
  DriveingForward(IStateMachine* parent, int32_t slot) : StateBase(parent, slot) {}
  static void defineTransitions();
  void enter(Event& event);
  void update(Event& event);
};

class DriveingBackward : public StateBase<DriveingBackward> {
 public:
  DriveingBackward(IStateMachine* parent, int32_t slot) : StateBase(parent, slot) {}
  static void defineTransitions();
  void update(Event& event);
};

class IdleState : public StateBase<IdleState> {
 public:
  IdleState(IStateMachine* parent, int32_t slot) : StateBase(parent, slot) {}
  static void defineTransitions();
  void update(Event& event);
};

class Nitroing : public StateBase<Nitroing> {
 public:
  Nitroing(IStateMachine* parent, int32_t slot) : StateBase(parent, slot) {}
  static void defineTransitions();
  void enter(Event& event);
  // The exit action.
  void leave(Event& event);
  void update(Event& event);
};

class PushingState : public StateBase<PushingState> {
 public:
  PushingState(IStateMachine* parent, int32_t slot) : StateBase(parent, slot) {}
  static void defineTransitions();
  void enter(Event& event);
  void update(Event& event);
};

class AtExitState : public StateBase<AtExitState> {
 public:
  AtExitState(IStateMachine* parent, int32_t slot) : StateBase(parent, slot) {}
  static void defineTransitions();
  void enter(Event& event);
  void update(Event& event);
};

// The nearest enclosing machine (RaceingState) of a state; null when there
// is none. The root itself has no enclosing machine.
machine* machineOf(const zqv::dfsm::IState* state);
RaceingState* findEnclosingState(const zqv::dfsm::IState* state);

}  // namespace zqv::ai3
