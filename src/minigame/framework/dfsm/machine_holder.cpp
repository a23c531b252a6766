#include "minigame/framework/dfsm/machine_holder.h"

#include "minigame/framework/dfsm/event.h"
#include "minigame/framework/dfsm/state.h"
#include "minigame/framework/util/binder.h"

namespace zqv::dfsm {

MachineHolder::~MachineHolder() {
  clear();
  starter.reset();
}

void MachineHolder::hold(IStateMachine* root) {
  if (root == machine) return;
  if (machine != nullptr) stop();
  machine = root;
  if (root != nullptr) util::bindFirst(&MachineHolder::startMachine, this, starter);
}

void MachineHolder::start() {
  if (starter) starter();
  starter.reset();
}

void MachineHolder::stop() {
  IStateMachine* root = machine;
  if (root == nullptr) return;
  Event event = makeEvent<EventLifecycle>(0);
  machine = nullptr;
  root->exit(event);
}

void MachineHolder::clear() {
  if (machine != nullptr) stop();
}

void MachineHolder::startMachine() {
  if (machine == nullptr) return;
  Event event = makeEvent<EventLifecycle>(0);
  machine->enterInitialChild(event);
}

}  // namespace zqv::dfsm
