// The minigame's world renderer. So far it is never ready, so the game
// object draws no world pass; its shutdown and tear-down do nothing.
#pragma once

namespace zqv {

class jzvrender {
 public:
  bool isReady() const { return false; }
  void renderFirstPass() {}
  void renderSecondPass() {}
  void shutdown() {}
  void tearDown() {}

  // Puts the renderer's process-wide run values back (the front end's end).
  void resetWorldValues() {}
};

}  // namespace zqv
