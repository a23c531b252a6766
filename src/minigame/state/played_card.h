// One request to play an action: a weapon, a card or a power-up effect.
#pragma once

#include <cstdint>
#include <string>

namespace zqv {

struct PlayedCard {
  std::string name;
  int32_t side = 0;  // 0 the player, 1 the opponent
  int32_t power = 100;
};

}  // namespace zqv
