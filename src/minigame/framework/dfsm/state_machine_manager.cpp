#include "minigame/framework/dfsm/state_table.h"
#include "minigame/framework/util/block_allocator.h"

namespace zqv::dfsm {

// process-wide: the state tables live until exit.
std::vector<StateMachineManager::IDeleter*>* StateMachineManager::deleters = nullptr;

namespace {

// Destroys the deleter list at exit. It asks for the block allocator when
// it is built, so it is destroyed first: the tables' functors go back to a
// living allocator.
struct DeleterListKeeper {
  DeleterListKeeper() { util::BlockAllocator::instance(); }
  ~DeleterListKeeper() { StateMachineManager::destroyDeleters(); }
};

}  // namespace

void StateMachineManager::addDeleter(IDeleter* deleter) {
  static DeleterListKeeper keeper;  // process-wide: runs the deleters at exit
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
