// The world renderer's two process-wide lists of connections. An entry
// keeps its handler connected; emptying a list disconnects everything it
// held (a connection whose event set is gone stays inert until then).
#pragma once

#include <cstddef>
#include <vector>

#include "minigame/framework/util/signal.h"
#include "util/ref_count.h"

namespace zqv {

class ConnectionList {
 public:
  // Asks for the block allocator, so that the process-wide lists are
  // destroyed, releasing their connections' blocks, before it is.
  ConnectionList();
  ConnectionList(const ConnectionList&) = delete;
  ConnectionList& operator=(const ConnectionList&) = delete;
  ~ConnectionList() { releaseAll(); }

  void append(const util::smartPtr<util::Connection>& connection) { entries.push_back(connection); }
  // Releases every entry at once.
  void releaseAll();
  size_t size() const { return entries.size(); }

  std::vector<util::smartPtr<util::Connection>> entries;
};

// The renderer's connections to the scene, the game control system and the
// entities it saw created: emptied at each level start.
extern ConnectionList subscriptionList;
// The connections of watched entities: emptied by the renderer's level reset.
extern ConnectionList watchList;

}  // namespace zqv
