#include "minigame/gameplay/cards.h"

#include <cstdio>

#include "kernel/random.h"
#include "minigame/antmenu/ant_menu.h"
#include "minigame/scene/scene.h"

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

void Scene::initDeck() {
  if (modeSettings().cardsEnabled == 0) return;
  std::printf("%s / %s / %d\n", "cards.cpp", "Scene::initDeck", 318);
  decks.resize(hasAiDeck ? 2 : 1);
  decks[0].cards.clear();
  if (hasAiDeck) decks[1].cards.clear();
  for (const CardRecord& card : cardDefinitions) {
    CardRecord own = card;
    own.state = 0;
    decks[0].addCard(own);
    if (hasAiDeck) {
      CardRecord opponent = card;
      opponent.state = NextRandom() % 100;
      decks[1].addCard(opponent);
    }
  }
  if (hasAiDeck) decks[1].opponent = true;
  for (size_t i = 0; i < decks.size(); ++i) decks[i].startRun();
  for (size_t i = 0; i < decks.size(); ++i) decks[i].dealHand();
  decks[0].armSlots();
}

}  // namespace zqv
