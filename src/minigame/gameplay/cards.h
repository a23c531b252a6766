// The weapon cards: one record per card of the catalogue and the decks a
// run deals from. The deck's play logic belongs to the front end; the deck
// here keeps its list and opponent flag and records the set-up calls.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "minigame/gameplay/played_card.h"

namespace zqv {

struct CardRecord {
  std::string name;
  int32_t state = 0;  // -1 an empty hand slot; the opponent's copies 0..99
  int32_t cost = 0;
  int32_t value = 0;
  float cooldown = 0;
  float timers[2] = {0, 0};
  uint32_t word = 0;
};

struct CardDeck {
  void addCard(const CardRecord& card) { cards.push_back(card); }
  // The front end's deck logic; counted until it comes.
  void startRun() { ++runsStarted; }
  void dealHand() { ++handsDealt; }
  void armSlots() { ++slotsArmed; }

  std::deque<PlayedCard> actions;  // played cards waiting for their sequence, oldest first
  std::vector<CardRecord> cards;
  bool opponent = false;
  int32_t runsStarted = 0;
  int32_t handsDealt = 0;
  int32_t slotsArmed = 0;
};

// The eight weapon cards, in deck order.
std::vector<CardRecord> buildCardCatalogue();

}  // namespace zqv
