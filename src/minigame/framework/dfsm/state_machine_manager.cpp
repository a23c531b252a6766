#include "minigame/framework/dfsm/state_table.h"

namespace zqv::dfsm {

// process-wide, as the tables it deletes are: one per state type.
std::vector<StateMachineManager::IDeleter*>* StateMachineManager::deleters = nullptr;

void StateMachineManager::addDeleter(IDeleter* deleter) {
  if (deleters == nullptr) deleters = new std::vector<IDeleter*>();
  deleters->push_back(deleter);
}

void StateMachineManager::destroyDeleters() {
  std::vector<IDeleter*>* list = deleters;
  deleters = nullptr;
  if (list == nullptr) return;
  for (IDeleter* deleter : *list) delete deleter;
  delete list;
}

}  // namespace zqv::dfsm
