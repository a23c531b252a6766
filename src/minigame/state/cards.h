// The weapon cards: the catalogue's records and the decks a run deals from.
// A deck gains energy over time, deals a hand from a shuffled pile, resolves
// a played card after a short delay and puts it back; an AI deck picks,
// announces and plays its cards by itself. Played cards wait in the deck's
// action queue until the front end's action step runs them.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "minigame/state/played_card.h"

namespace zqv {

// One card of the catalogue (name, cost and power).
struct CardRecord {
  std::string name;
  int32_t state = 0;
  int32_t cost = 0;
  int32_t value = 0;  // the power handed to a played card
  float cooldown = 0;
  float timers[2] = {0, 0};
  uint32_t word = 0;
};

// One card of a deck, kept by value.
struct Card {
  Card() = default;
  // The catalogue card's name, cost and power at a deck value.
  Card(const CardRecord& record, int32_t level);
  bool empty() const { return level == -1; }

  std::string name = "empty";
  int32_t level = -1;  // deck value 0..100; -1 an empty slot
  int32_t cost = 0;
  int32_t power = 0;
  float playDelay = 0;    // until a played card resolves (0.2 when played)
  float appearTimer = 0;  // the appear animation (0.8 after a deal or a resolve)
  float dealDelay = 0;    // before a dealt card counts as present
  float aiPlayDelay = 0;  // until the AI plays its pick (0.2 when picked)
};

struct CardDeck {
  void addCard(const Card& card) { cards.push_back(card); }
  // Cards, pile and hand emptied, the hand handSize empty cards, energy 0;
  // the action queue is kept.
  void reset();
  // A fresh run: energy 0, an empty hand, the pile a copy of the cards, the
  // queue emptied and a new think delay.
  void prepare();
  // The next card into the first empty slot, then random pile cards into
  // the other empty slots, then a new next card.
  void refill();
  // The opening deal: slot i present after 2 + 0.7 i s, each appearing.
  void dealAnimation();
  // Energy, the AI, the deal delays, resolves, appear timers and AI plays.
  void update(float dt);
  // The slot for the player (side 0) or the AI (side 1); false when it
  // cannot be played (or lies outside the hand), nothing changed.
  bool playPlayerCard(int32_t slot);
  bool playAICard(int32_t slot);
  // The played slot's cost taken, the card back on the pile, the slot
  // refilled.
  void resolveCard(int32_t slot);
  bool canPlay(int32_t slot) const;
  bool canAfford(int32_t slot) const;
  float chargeFraction(int32_t slot) const;
  bool isFull() const;
  void addEnergy(float amount);
  // The AI's pick and announcement alone.
  void aiThink(float dt);
  // 2.0 to just under 3.5 s from rand().
  void newThinkDelay();
  void drawNext();
  void placeNext();
  void queueAction(const PlayedCard& card) { actions.push_back(card); }

  std::deque<PlayedCard> actions;  // played cards waiting for their sequence, oldest first
  std::vector<Card> cards;
  std::vector<Card> pile;
  std::vector<Card> hand;
  Card shownCard;  // the AI's announced card; its playDelay is the announcement timer
  Card nextCard;
  float fillTime = 30.0f;  // seconds from 0 to maxEnergy
  float energy = 0;
  uint8_t isAI = 0;
  float thinkDelay = 0;
  int32_t aiPick = -1;
  int32_t energyInt = 0;
  int32_t maxEnergy = 10;
  int32_t handSize = 4;
  int32_t reserved = 0;  // minus the cost of played cards not yet resolved

 private:
  bool inHand(int32_t slot) const { return slot >= 0 && static_cast<size_t>(slot) < hand.size(); }
  // energyInt = floor(energy), both capped at maxEnergy.
  void settleEnergy();
  bool play(int32_t slot, int32_t side);
};

// The eight weapon cards, in deck order.
std::vector<CardRecord> buildCardCatalogue();

}  // namespace zqv
