// Owns one running machine (its root composite) and the one-shot function
// that starts it; stopping lets the whole tree leave with EventLifecycle.
#pragma once

#include "minigame/framework/util/functor.h"

namespace zqv::dfsm {

class IStateMachine;

class MachineHolder {
 public:
  MachineHolder() = default;
  MachineHolder(const MachineHolder&) = delete;
  MachineHolder& operator=(const MachineHolder&) = delete;
  // Stops a running machine, then deletes the starter.
  ~MachineHolder();

  // Takes over a newly built root (stopping the one held before) and binds
  // startMachine as its starter.
  void hold(IStateMachine* root);
  // Runs the starter once.
  void start();
  // The whole tree leaves (exit with an EventLifecycle event); no machine
  // is held afterwards. Nothing without a machine.
  void stop();
  void clear();

  // The starter: builds the root's initial child with an EventLifecycle
  // event.
  void startMachine();

  IStateMachine* machine = nullptr;  // owned
  util::Functor<void()> starter;
};

}  // namespace zqv::dfsm
