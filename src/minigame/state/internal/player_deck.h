// The cards of a run (gameplay/player_deck.cpp): the player's and the AI's
// decks, the six card slots and the running sequences cleared; it keeps no
// state of its own.
#pragma once

namespace zqv {

class antMenu;

class cMenuPlayerDeck {
 public:
  explicit cMenuPlayerDeck(antMenu& menu) : menu_(menu) {}
  cMenuPlayerDeck(const cMenuPlayerDeck&) = delete;
  cMenuPlayerDeck& operator=(const cMenuPlayerDeck&) = delete;

  // The player's deck from the saved card levels, the AI deck by the games
  // won, then every deck prepared.
  void initPlayerDeck();
  // The six named card slots; one use each in modes 1, 4, 5 and 7.
  void initCardSlots();
  // No running action sequence is left.
  void initCards();

 private:
  antMenu& menu_;
};

}  // namespace zqv
