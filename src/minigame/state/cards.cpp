#include "minigame/state/cards.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "kernel/random.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/internal/scene_decks.h"
#include "minigame/state/scene.h"

namespace zqv {

namespace {

struct CardRow {
  const char* name;
  int32_t cost;
  int32_t value;
};

// Ends at the row of value -1.
const CardRow kCardRows[] = {{"18_smallbullet", 1, 50},     {"11_bigbullet", 2, 70},     {"05_magnetbullet", 3, 200},
                             {"03_airpressbullet", 2, 170}, {"13_groundwalker", 3, 300}, {"02_aknabullet", 3, 210},
                             {"16_sorozat", 1, 20},         {"25_bomb", 5, 100},         {"", 0, -1}};

}  // namespace

std::vector<CardRecord> buildCardCatalogue() {
  std::vector<CardRecord> cards;
  for (const CardRow& row : kCardRows) {
    if (row.value == -1) break;
    CardRecord card;
    card.name = row.name;
    card.cost = row.cost;
    card.value = row.value;
    cards.push_back(card);
  }
  return cards;
}

void cSceneDecks::initDeck() {
  if (modeSettings().cardsEnabled == 0) return;
  std::printf("%s / %s / %d\n", "cards.cpp", "Scene::initDeck", 318);
  decks.resize(hasAiDeck ? 2 : 1);
  for (CardDeck& deck : decks) deck.cards.clear();
  for (const CardRecord& card : cardDefinitions) {
    decks[0].addCard(Card(card, 0));
    if (hasAiDeck) decks[1].addCard(Card(card, static_cast<int32_t>(NextRandom() % 100)));
  }
  if (hasAiDeck) decks[1].isAI = 1;
  for (CardDeck& deck : decks) {
    deck.prepare();
    deck.refill();
  }
  decks[0].dealAnimation();
}

void cSceneDecks::updateDecks(float dt) {
  for (CardDeck& deck : decks) deck.update(dt);
}

Card::Card(const CardRecord& record, int32_t level)
    : name(record.name), level(level), cost(record.cost), power(record.value) {}

void CardDeck::settleEnergy() {
  energyInt = static_cast<int32_t>(std::floor(energy));
  if (energyInt > maxEnergy) {
    energyInt = maxEnergy;
    energy = static_cast<float>(maxEnergy);
  }
}

void CardDeck::reset() {
  cards.clear();
  pile.clear();
  hand.assign(static_cast<size_t>(std::max(handSize, 0)), Card());
  shownCard = Card();
  nextCard = Card();
  energy = 0;
  energyInt = 0;
  reserved = 0;
}

void CardDeck::prepare() {
  energy = 0;
  energyInt = 0;
  reserved = 0;
  hand.assign(static_cast<size_t>(std::max(handSize, 0)), Card());
  pile = cards;
  nextCard = Card();
  shownCard = Card();
  actions.clear();
  newThinkDelay();
}

void CardDeck::placeNext() {
  if (nextCard.empty()) return;
  for (Card& slot : hand) {
    if (slot.empty()) {
      slot = nextCard;
      nextCard = Card();
      return;
    }
  }
}

void CardDeck::drawNext() {
  if (pile.empty()) return;
  const size_t index = static_cast<size_t>(std::rand()) % pile.size();
  nextCard = pile[index];
  pile.erase(pile.begin() + static_cast<std::ptrdiff_t>(index));
}

void CardDeck::refill() {
  placeNext();
  if (pile.empty()) return;
  for (Card& slot : hand) {
    if (!slot.empty()) continue;
    const size_t index = static_cast<size_t>(std::rand()) % pile.size();
    slot = pile[index];
    pile.erase(pile.begin() + static_cast<std::ptrdiff_t>(index));
    if (pile.empty()) return;
  }
  drawNext();
}

void CardDeck::dealAnimation() {
  for (size_t i = 0; i < hand.size() && static_cast<int32_t>(i) < handSize; ++i) {
    hand[i].dealDelay = 2.0f + 0.7f * static_cast<float>(i);
    hand[i].appearTimer = 0.8f;
  }
}

void CardDeck::newThinkDelay() { thinkDelay = static_cast<float>(std::rand() % 10000) / 10000.0f * 1.5f + 2.0f; }

bool CardDeck::canPlay(int32_t slot) const {
  if (!inHand(slot)) return false;
  const Card& card = hand[static_cast<size_t>(slot)];
  return !card.empty() && card.playDelay <= 0 && energyInt + reserved >= card.cost;
}

bool CardDeck::canAfford(int32_t slot) const {
  return inHand(slot) && energyInt >= hand[static_cast<size_t>(slot)].cost;
}

float CardDeck::chargeFraction(int32_t slot) const {
  if (!inHand(slot)) return 0;
  const Card& card = hand[static_cast<size_t>(slot)];
  if (card.playDelay > 0) return 1.0f;
  if (card.cost <= 0) return 1.0f;
  return std::clamp(energy / static_cast<float>(card.cost), 0.0f, 1.0f);
}

bool CardDeck::isFull() const { return energyInt == maxEnergy && reserved == 0; }

void CardDeck::addEnergy(float amount) {
  energy += amount;
  settleEnergy();
}

bool CardDeck::play(int32_t slot, int32_t side) {
  if (!canPlay(slot)) return false;
  Card& card = hand[static_cast<size_t>(slot)];
  queueAction(PlayedCard{card.name, side, card.power});
  std::printf(side == 0 ? "apply PL %s,  cost: %d,  %d\n" : "apply AI %s,  cost: %d,  %d\n", card.name.c_str(),
              card.cost, reserved);
  card.playDelay = 0.2f;
  card.appearTimer = 0;
  card.dealDelay = 0;
  reserved -= card.cost;
  return true;
}

bool CardDeck::playPlayerCard(int32_t slot) { return play(slot, 0); }
bool CardDeck::playAICard(int32_t slot) { return play(slot, 1); }

void CardDeck::resolveCard(int32_t slot) {
  if (!inHand(slot)) return;
  const Card played = hand[static_cast<size_t>(slot)];
  energy -= static_cast<float>(played.cost);
  settleEnergy();
  reserved += played.cost;
  pile.push_back(played);
  hand[static_cast<size_t>(slot)] = Card();
  refill();
  Card& refilled = hand[static_cast<size_t>(slot)];
  refilled.playDelay = 0;
  refilled.appearTimer = 0.8f;
  refilled.dealDelay = 0;
}

void CardDeck::aiThink(float dt) {
  if (shownCard.playDelay <= 0 && aiPick == -1) {
    if (thinkDelay > 0) {
      thinkDelay -= dt;
    } else if (thinkDelay < 0 && !hand.empty()) {
      aiPick = std::rand() % static_cast<int32_t>(hand.size());
      if (!canPlay(aiPick)) {
        aiPick = -1;
      } else {
        shownCard = hand[static_cast<size_t>(aiPick)];
        shownCard.playDelay = 3.0f;
        hand[static_cast<size_t>(aiPick)].aiPlayDelay = 0.2f;
        newThinkDelay();
      }
    }
  }
  if (!shownCard.empty() && shownCard.playDelay > 0) {
    shownCard.playDelay -= dt;
    if (shownCard.playDelay < 0) {
      aiPick = -1;
      shownCard.level = -1;
    }
  }
}

void CardDeck::update(float dt) {
  if (dt < 0.0001f || dt > 1.0f) dt = 0.0001f;
  bool dealing = false;
  for (size_t i = 0; i < hand.size() && static_cast<int32_t>(i) < handSize; ++i) dealing |= hand[i].dealDelay > 0;
  // Energy holds while the opening deal still shows its cards.
  if (!dealing) addEnergy(static_cast<float>(maxEnergy) * dt / fillTime);
  if (isAI != 0) aiThink(dt);
  for (size_t i = 0; i < hand.size(); ++i) {
    if (hand[i].dealDelay > 0) {
      hand[i].dealDelay = std::max(0.0f, hand[i].dealDelay - dt);
      continue;
    }
    if (hand[i].playDelay > 0) {
      hand[i].playDelay -= dt;
      if (hand[i].playDelay <= 0) resolveCard(static_cast<int32_t>(i));
    }
    if (hand[i].appearTimer > 0) hand[i].appearTimer = std::max(0.0f, hand[i].appearTimer - dt);
    if (isAI != 0 && hand[i].aiPlayDelay > 0) {
      hand[i].aiPlayDelay -= dt;
      if (hand[i].aiPlayDelay <= 0) {
        hand[i].aiPlayDelay = 0;
        playAICard(static_cast<int32_t>(i));
      }
    }
  }
}

}  // namespace zqv
