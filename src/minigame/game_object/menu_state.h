// What a pressed control of the minigame's dialogs means: the out-of-game
// screens (level selection, tiers, upgrades) and the running game (driving,
// pause, restart, continue, quit). Both print the handler the game goes on
// with. They act on the current game object.
#pragma once

#include <cstdint>
#include <string>

namespace zqv {

class MenuState {
 public:
  static void outGameMenu(std::string dialog, std::string control);
  static void ingameMenu(std::string dialog, std::string control);
};

// The level seed of a group: the hash of its name followed by "0" (4181,
// then x 33 + byte, 32-bit).
uint32_t levelSeedOf(const std::string& group);

}  // namespace zqv
