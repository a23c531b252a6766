#include "minigame/events/connection_lists.h"

#include "minigame/framework/util/block_allocator.h"

namespace zqv {

ConnectionList::ConnectionList() { util::BlockAllocator::instance(); }

void ConnectionList::releaseAll() {
  // Taken out first: the list reads empty while the connections go.
  std::vector<util::smartPtr<util::Connection>> released;
  released.swap(entries);
  released.clear();
}

}  // namespace zqv
