// A list of connections; the minigame's state holds the world renderer's
// two. An entry keeps its handler connected; emptying a list disconnects
// everything it held (a connection whose event set is gone stays inert
// until then).
#pragma once

#include <cstddef>
#include <vector>

#include "minigame/framework/util/signal.h"
#include "util/ref_count.h"

namespace zqv {

class ConnectionList {
 public:
  // Asks for the block allocator, so that a list is destroyed, releasing
  // its connections' blocks, before it is.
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

}  // namespace zqv
