// The cards of a run: the player's deck rebuilt from the saved card levels
// (and an AI deck whose strength follows the games won), the six card
// slots, and the running sequences cleared.
#include <algorithm>
#include <cstdio>

#include "kernel/random.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/cards.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/run_values.h"
#include "minigame/state/scene.h"

namespace zqv {

void cMenuPlayerDeck::initPlayerDeck() {
  std::printf("%s / %s / %d\n", "player_deck.cpp", "antMenu::initPlayerDeck", 14);
  Scene* scene = currentScene();
  std::vector<CardDeck>* decks = scene != nullptr ? &scene->cardDecks().decks : nullptr;
  const bool hasDeck = decks != nullptr && !decks->empty();
  const bool hasAi = hasDeck && decks->size() > 1;
  if (hasDeck) (*decks)[0].reset();
  for (int32_t i = 0; i < 64; ++i) menu_.cardData[i].enable = 1;
  const std::vector<CardRecord> none;
  const std::vector<CardRecord>& catalogue = scene != nullptr ? scene->cardDecks().cardDefinitions : none;
  for (size_t i = 0; i < catalogue.size(); ++i) {
    const CardData& data = menu_.cardData[static_cast<int32_t>(i)];
    if (hasDeck && data.enable == 1) (*decks)[0].addCard(Card(catalogue[i], data.level * 25));
  }

  // The AI grows stronger with the games won past twenty.
  const int32_t wins = menu_.runValues().n_win;
  int32_t b = std::max(0, wins - 20);
  const int32_t c = (10 - b) * 10;
  b = std::min(b, 20);
  std::printf("DIFFICULITY  %d %d   %d\n", c, b, wins);
  // Otherwise it grows by the catalogue at every run start.
  if (hasAi) (*decks)[1].cards.clear();
  int32_t sum = 0;
  int32_t count = 0;
  for (size_t i = 0; i < catalogue.size(); ++i) {
    const CardData& data = menu_.cardData[static_cast<int32_t>(i)];
    const bool taken = data.enable == 1 || static_cast<int32_t>(NextRandom() % 100) > c;
    if (!taken) continue;
    const int32_t level = data.level * 25;
    int32_t r = static_cast<int32_t>(NextRandom() % 100);
    if (wins > 30) r = 100;
    const int32_t aiLevel = level + ((100 - level) * b / 20) * r / 100;
    if (hasAi) (*decks)[1].addCard(Card(catalogue[i], aiLevel));
    sum += aiLevel;
    ++count;
  }
  std::printf("AI avg lvl: %d     ncard %d\n", count > 0 ? sum / count : 0, count);
  if (decks != nullptr) {
    for (CardDeck& deck : *decks) deck.prepare();
  }
}

void cMenuPlayerDeck::initCardSlots() {
  menu_.cardActions().cardSlotNames = {"nitro", "jump", "brakes", "friction", "stabilizer", "road"};
  const int32_t mode = modeSettings().mode;
  const int32_t uses = (mode == 1 || mode == 4 || mode == 5 || mode == 7) ? 1 : 0;
  for (int32_t& count : menu_.cardActions().cardCounts) count = uses;
  std::printf("cards %d / %d \n", 0, 16);
  for (const int32_t count : menu_.cardActions().cardCounts) std::printf("%d \n", count);
  menu_.cardActions().refreshCardButtons();
}

void cMenuPlayerDeck::initCards() {
  std::printf("%s / %s / %d\n", "player_deck.cpp", "antMenu::initCards", 68);
  menu_.actionSequences().scriptActors.clear();
}

}  // namespace zqv
