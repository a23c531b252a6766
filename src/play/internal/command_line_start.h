// The play screen's direct start: with "skipmenu", "skipmenu_gamemode" and
// "skipmenu_player" the table's game starts without a player, by pressing
// the in-game play menu's controls one after another as a player would. It
// keeps its progress: the stage (-1 when done) and the seconds since its
// last action.
#pragma once

#include <cstdint>
#include <string>

namespace zqv {

class cXKernel;

class cCommandLineStart {
 public:
  // One frame with the kernel's switches; nothing without the kernel.
  void Step(float frameTime);
  // One frame with these switches: drives the in-game play menu through its
  // controls, at most one action per 0.2 s.
  void Run(const cXKernel& switches, float frameTime);
  // The mode (0..8) and the player count (1..4) the switch values name;
  // false for any other value.
  static bool Parse(const std::string& gameMode, const std::string& players, int32_t& mode, int32_t& playerCount);

  int32_t Stage() const { return stage; }
  float Timer() const { return timer; }

 private:
  int32_t stage = 0;
  float timer = 0.0f;
};

}  // namespace zqv
