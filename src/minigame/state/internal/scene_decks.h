// The scene's weapon cards (state/cards.cpp): the card catalogue and the
// decks a run deals from, the player's and, with hasAiDeck, the opponent's.
#pragma once

#include <vector>

#include "minigame/state/cards.h"

namespace zqv {

class cSceneDecks {
 public:
  cSceneDecks() = default;
  cSceneDecks(const cSceneDecks&) = delete;
  cSceneDecks& operator=(const cSceneDecks&) = delete;

  // The player's deck and, with hasAiDeck, the opponent's, in card modes.
  void initDeck();
  // Every deck's frame; no frame step calls it.
  void updateDecks(float dt);

  std::vector<CardRecord> cardDefinitions;
  std::vector<CardDeck> decks;  // 0 the player's, 1 the opponent's
  bool hasAiDeck = false;
};

}  // namespace zqv
