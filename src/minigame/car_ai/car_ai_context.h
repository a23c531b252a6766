// What the car AI's states ask of the game: the pause test, the set-up
// around the machine's start, the event set the ignition goes to, and one
// hook per update action, entry handler and exit action, each given the
// state and the event. Every hook does nothing by default: the machine's
// layout runs without the game's driving work.
#pragma once

namespace zqv {
namespace dfsm {
struct Event;
}  // namespace dfsm
namespace util {
class EventSet;
}  // namespace util
}  // namespace zqv

namespace zqv::ai3 {

using zqv::dfsm::Event;

class machine;
class StartingState;
class WaitingForLampStart;
class MoveingToStart;
class AtLampState;
class WaitingForGreen;
class Igniteing;
class RaceingState;
class DriveingState;
class Orientateing;
class NitroStarting;
class DriveingForward;
class DriveingBackward;
class IdleState;
class Nitroing;
class PushingState;
class AtExitState;

class Context {
 public:
  virtual ~Context() = default;

  // While it holds, the AI update fails and the machine stands still.
  virtual bool isPaused() const { return false; }
  // The creation's set-up: the machine holds its context and car, before
  // and after its start.
  virtual void beforeStart(machine&) {}
  virtual void afterStart(machine&) {}
  // Where the ignition actions emit EventCarIgnite (the game control
  // system); null for nowhere.
  virtual zqv::util::EventSet* ignitionTarget() { return nullptr; }

  // The update actions: the machine's on EventMachineUpdate (the sensing
  // step), every other state's on EventUpdate.
  virtual void update(machine&, Event&) {}
  virtual void update(StartingState&, Event&) {}
  virtual void update(WaitingForLampStart&, Event&) {}
  virtual void update(MoveingToStart&, Event&) {}
  virtual void update(AtLampState&, Event&) {}
  virtual void update(WaitingForGreen&, Event&) {}
  virtual void update(Igniteing&, Event&) {}
  virtual void update(RaceingState&, Event&) {}
  virtual void update(DriveingState&, Event&) {}
  virtual void update(Orientateing&, Event&) {}
  virtual void update(NitroStarting&, Event&) {}
  virtual void update(DriveingForward&, Event&) {}
  virtual void update(DriveingBackward&, Event&) {}
  virtual void update(IdleState&, Event&) {}
  virtual void update(Nitroing&, Event&) {}
  virtual void update(PushingState&, Event&) {}
  virtual void update(AtExitState&, Event&) {}

  // Entry handlers, run once the state sits in its slot (also when it is
  // rebuilt from a history record).
  virtual void enter(RaceingState&, Event&) {}
  virtual void enter(NitroStarting&, Event&) {}
  virtual void enter(DriveingForward&, Event&) {}
  virtual void enter(Nitroing&, Event&) {}
  virtual void enter(PushingState&, Event&) {}
  virtual void enter(AtExitState&, Event&) {}

  // Nitroing's exit action, after its history step, on both exit forms.
  virtual void leave(Nitroing&, Event&) {}
};

}  // namespace zqv::ai3
