// The action inputs of a run (gameplay/card_actions.cpp): mode 1's shoot
// buttons, mode 5's double gun, the card uses with their timers and the HUD's
// card buttons, with the card slots' uses left and the timers they run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zqv {

class antMenu;
class CardGroundPort;

class cMenuCardActions {
 public:
  explicit cMenuCardActions(antMenu& menu) : menu_(menu) {}
  cMenuCardActions(const cMenuCardActions&) = delete;
  cMenuCardActions& operator=(const cMenuCardActions&) = delete;

  // Mode 1's weapon of the named button, when its slot is ready.
  void fireShootButton(const char* name);
  // Mode 5's gun: "doubleBullet2" now, "doubleBullet1" 0.5 s later.
  void fireDoubleBullet(int32_t which);
  // Shoot slot ready again: "card_up", its cooldown 0.
  void onCardReady(int32_t slot);
  void clearShootReady(int32_t slot);
  // Card slots 0 nitro, 1 jump, 3 friction, 5 road; refused without a card
  // or while the slot's timer runs.
  void useCard(int32_t slot);
  // The card effects' timers, once an in-game frame (modes 2, 3, 5, 7).
  void updateCardTimers();
  // The cost labels and each card button grown, normal or shrunk.
  void refreshCardButtons();

  // The card slots' timers (gameplay/hud_actions.h names the places).
  float cardTimers[9] = {};
  int32_t cardCounts[6] = {};  // the card slots' uses left
  // "nitro", "jump", "brakes", "friction", "stabilizer", "road"
  std::vector<std::string> cardSlotNames;
  CardGroundPort* cardGround = nullptr;  // the renderer's ground operations; null: the road card skips them

 private:
  void fireSecondDoubleBullet();
  // The road card's dust, then five flattenings (mode 7: smoothings) ahead.
  void flattenRoadAhead();

  antMenu& menu_;
};

}  // namespace zqv
