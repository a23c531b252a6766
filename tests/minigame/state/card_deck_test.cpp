// Weapon-card decks: energy, the hand and pile, playing and resolving, the
// AI player; the player's deck at a run start, the card slots and the
// timed power-ups.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../factory_support.h"
#include "../front_end_support.h"
#include "../minigame_scope.h"
#include "kernel/random.h"
#include "minigame/components/object_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/framework/ecs/component_manager.h"
#include "minigame/state/cards.h"
#include "minigame/state/run_values.h"

using namespace zqv;

namespace card_deck_test {

// A deck of the catalogue's eight cards, prepared and refilled.
CardDeck dealtDeck(int32_t level = 0) {
  CardDeck deck;
  for (const CardRecord& record : buildCardCatalogue()) deck.addCard(Card(record, level));
  deck.prepare();
  deck.refill();
  return deck;
}

// The first hand slot holding a card of that cost; -1 when none does.
int32_t slotOfCost(const CardDeck& deck, int32_t cost) {
  for (size_t i = 0; i < deck.hand.size(); ++i) {
    if (deck.hand[i].cost == cost) return static_cast<int32_t>(i);
  }
  return -1;
}

TEST(CardDecks, EnergyFillsInThirtySecondsAndHoldsWhileTheDealShows) {
  CardDeck fresh = dealtDeck();
  int frames = 0;
  while (fresh.energyInt < 10 && frames < 3000) {
    fresh.update(1.0f / 60.0f);
    ++frames;
  }
  EXPECT_NEAR(frames, 1800, 2) << "0 to 10 in 30 s";
  for (int i = 0; i < 60; ++i) fresh.update(1.0f / 60.0f);
  EXPECT_EQ(fresh.energyInt, 10) << "capped";
  EXPECT_TRUE(fresh.isFull());
  for (int i = 0; i < 600; ++i) fresh.update(1.0f / 60.0f);
  EXPECT_EQ(fresh.energyInt, 10);
  EXPECT_LT(fresh.energy, 11.0f) << "the whole part never passes the cap";

  CardDeck dealt = dealtDeck();
  dealt.dealAnimation();
  for (int i = 0; i < 245; ++i) dealt.update(1.0f / 60.0f);
  EXPECT_EQ(dealt.energy, 0.0f) << "4.1 s of dealing";
  for (int i = 0; i < 3; ++i) dealt.update(1.0f / 60.0f);
  EXPECT_GT(dealt.energy, 0.0f);

  CardDeck slow = dealtDeck();
  slow.update(2.5f);
  EXPECT_FLOAT_EQ(slow.energy, 10.0f * 0.0001f / 30.0f) << "an outlandish frame counts as 0.0001 s";
}

TEST(CardDecks, APlayedCardResolvesAfterAFifthOfASecond) {
  std::srand(7);
  CardDeck deck = dealtDeck();
  int32_t slot = -1;
  for (int attempt = 0; attempt < 50 && slot < 0; ++attempt) {
    deck = dealtDeck();
    slot = slotOfCost(deck, 3);
  }
  ASSERT_GE(slot, 0);
  deck.addEnergy(3.0f);
  const std::string name = deck.hand[static_cast<size_t>(slot)].name;
  const size_t pile = deck.pile.size();
  testing::internal::CaptureStdout();
  EXPECT_TRUE(deck.playPlayerCard(slot));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "apply PL " + name + ",  cost: 3,  0\n");
  EXPECT_EQ(deck.energyInt + deck.reserved, 0) << "nothing left to play with";
  EXPECT_FALSE(deck.playPlayerCard(slot)) << "still on its way";
  ASSERT_EQ(deck.actions.size(), 1u);
  EXPECT_EQ(deck.actions[0].name, name);
  EXPECT_EQ(deck.actions[0].side, 0);
  EXPECT_FALSE(deck.playPlayerCard(9)) << "outside the hand";

  int frames = 0;
  while (deck.hand[static_cast<size_t>(slot)].playDelay > 0 && frames < 100) {
    deck.update(0.01f);
    ++frames;
  }
  EXPECT_NEAR(frames, 20, 1);
  EXPECT_LT(deck.energy, 1.0f) << "the cost was taken";
  EXPECT_EQ(deck.reserved, 0);
  EXPECT_EQ(deck.energyInt + deck.reserved, 0);
  EXPECT_EQ(deck.pile.size(), pile) << "back on the pile, the slot refilled from it";
  EXPECT_FALSE(deck.hand[static_cast<size_t>(slot)].empty());
  EXPECT_FLOAT_EQ(deck.hand[static_cast<size_t>(slot)].appearTimer, 0.8f - 0.01f) << "set, then counted in the frame";
}

TEST(CardDecks, TheAIThinksAnnouncesAndPlays) {
  std::srand(3);
  CardDeck ai = dealtDeck(40);
  ai.isAI = 1;
  ai.thinkDelay = 0;
  for (int i = 0; i < 100; ++i) ai.update(0.05f);
  EXPECT_EQ(ai.aiPick, -1) << "a think delay of exactly 0 never picks";

  ai.thinkDelay = -1.0f;
  ai.update(0.01f);
  EXPECT_EQ(ai.aiPick, -1) << "no energy: the pick goes back";
  EXPECT_TRUE(ai.shownCard.empty());

  ai.addEnergy(10.0f);
  ai.thinkDelay = -1.0f;
  ai.update(0.01f);
  ASSERT_GE(ai.aiPick, 0);
  const int32_t pick = ai.aiPick;
  EXPECT_EQ(ai.shownCard.name, ai.hand[static_cast<size_t>(pick)].name);
  EXPECT_GE(ai.thinkDelay, 2.0f);
  EXPECT_LT(ai.thinkDelay, 3.5f);
  int frames = 1;
  while (ai.actions.empty() && frames < 100) {
    ai.update(0.01f);
    ++frames;
  }
  EXPECT_NEAR(frames, 20, 1) << "played 0.2 s after the pick";
  EXPECT_EQ(ai.actions[0].side, 1);
  while (ai.aiPick != -1 && frames < 1000) {
    ai.update(0.01f);
    ++frames;
  }
  EXPECT_NEAR(frames, 300, 2) << "the announcement lasts 3 s";
  EXPECT_TRUE(ai.shownCard.empty());
}

TEST(CardDecks, ARefillFromAnEmptyPileLeavesTheSlotsEmpty) {
  CardDeck deck;
  deck.prepare();
  deck.refill();
  for (const Card& slot : deck.hand) EXPECT_TRUE(slot.empty());
  EXPECT_TRUE(deck.nextCard.empty());
  CardDeck two;
  for (int i = 0; i < 2; ++i) two.addCard(Card(buildCardCatalogue()[static_cast<size_t>(i)], 0));
  two.prepare();
  two.refill();
  EXPECT_FALSE(two.hand[0].empty());
  EXPECT_FALSE(two.hand[1].empty());
  EXPECT_TRUE(two.hand[2].empty());
  EXPECT_TRUE(two.nextCard.empty());
}

struct DeckRun {
  DeckRun() {
    level.factory.createPlayerCar(level.scene->player, level.scene->worlds[0], level.scene->grounds[0], 10, 5, nullptr);
    level.scene->cardDecks().cardDefinitions = buildCardCatalogue();
  }
  DeckRun(const DeckRun&) = delete;
  DeckRun& operator=(const DeckRun&) = delete;

  factory_support::Level level;
  antMenu menu;
  testsupport::MinigameScope scope{level.scene.get(), &menu};
};

TEST(PlayerDeck, TheAIFollowsTheGamesWon) {
  DeckRun run;
  Scene& scene = *run.level.scene;
  scene.cardDecks().hasAiDeck = true;
  scene.cardDecks().initDeck();
  for (int32_t i = 0; i < 8; ++i) run.menu.cardData[i].level = 2;
  run.menu.runValues().n_win = 25;
  SetRandomSeed(11);
  testing::internal::CaptureStdout();
  run.menu.playerDeck().initPlayerDeck();
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("DIFFICULITY  50 5   25\n"), std::string::npos) << printed;
  SetRandomSeed(11);
  ASSERT_EQ(scene.cardDecks().decks[1].cards.size(), 8u) << "emptied before the taken cards";
  for (const Card& card : scene.cardDecks().decks[1].cards) {
    const int32_t r = static_cast<int32_t>(NextRandom() % 100);
    EXPECT_EQ(card.level, 50 + 12 * r / 100);
  }
  for (const Card& card : scene.cardDecks().decks[0].cards) EXPECT_EQ(card.level, 50);
  for (const Card& slot : scene.cardDecks().decks[0].hand) EXPECT_TRUE(slot.empty()) << "dealt only by a refill";
  EXPECT_TRUE(scene.cardDecks().decks[0].nextCard.empty());

  run.menu.runValues().n_win = 45;
  testing::internal::CaptureStdout();
  run.menu.playerDeck().initPlayerDeck();
  EXPECT_NE(testing::internal::GetCapturedStdout().find("DIFFICULITY  -150 20   45\nAI avg lvl: 100     ncard 8\n"),
            std::string::npos);
  for (const Card& card : scene.cardDecks().decks[1].cards) EXPECT_EQ(card.level, 100);

  scene.cardDecks().cardDefinitions.clear();
  testing::internal::CaptureStdout();
  run.menu.playerDeck().initPlayerDeck();
  EXPECT_NE(testing::internal::GetCapturedStdout().find("AI avg lvl: 0     ncard 0\n"), std::string::npos);
}

TEST(PlayerDeck, CardSlotsHoldOneUseInTheirModes) {
  for (const char* type : {"minigame_TankvsZombie", "minigame_HillClimb6", "minigame_uphillTractor"}) {
    factory_support::ModeScope mode(type);
    DeckRun run;
    testing::internal::CaptureStdout();
    run.menu.playerDeck().initCardSlots();
    const std::string printed = testing::internal::GetCapturedStdout();
    const int32_t uses = modeSettings().mode == 2 ? 0 : 1;
    EXPECT_EQ(printed,
              "cards 0 / 16 \n" + std::string(uses != 0 ? "1 \n1 \n1 \n1 \n1 \n1 \n" : "0 \n0 \n0 \n0 \n0 \n0 \n"))
        << type;
    EXPECT_EQ(run.menu.cardActions().cardSlotNames,
              (std::vector<std::string>{"nitro", "jump", "brakes", "friction", "stabilizer", "road"}));
    EXPECT_EQ(run.menu.cardActions().cardCounts[5], uses);
  }
  DeckRun run;
  run.menu.actionSequences().scriptActors.emplace_back("left", 0, 100);
  run.menu.playerDeck().initCards();
  EXPECT_TRUE(run.menu.actionSequences().scriptActors.empty());
}

TEST(PowerUps, TheirEffectsAtStartAndFinish) {
  DeckRun run;
  Scene& scene = *run.level.scene;
  PowerUpSlot& time = run.menu.powerUpSlots[2];
  scene.run.running = false;
  scene.run.bonusActive = true;
  scene.run.raceTime = 3.0;
  scene.run.bonusTime = 12.0;
  time.start(2);
  EXPECT_EQ(scene.run.raceTime, 3.0) << "only the running clock";
  EXPECT_EQ(scene.run.bonusTime, 7.0);
  scene.run.running = true;
  time.start(2);
  EXPECT_EQ(scene.run.raceTime, 0.0) << "clamped at 0";
  EXPECT_EQ(time.barTime, 3.0f);

  extraSoldier* energy = scene.player.get()->getComponent<extraSoldier>();
  energy->maxHealth = 1000;
  energy->health = 100;
  run.menu.powerUpSlots[3].start(3);
  EXPECT_FLOAT_EQ(energy->health, 120.0f);
  EXPECT_EQ(energy->value6, 1);

  PowerUpSlot& speed = run.menu.powerUpSlots[13];
  speed.start(13);
  EXPECT_EQ(scene.frontEndValues().speedFactor, 3.0f);
  EXPECT_EQ(speed.duration, 10.0f);
  speed.finish();
  EXPECT_EQ(scene.frontEndValues().speedFactor, 1.0f);

  PowerUpSlot& end = run.menu.powerUpSlots[14];
  end.start(14);
  end.finish();
  EXPECT_EQ(scene.player.get()->getComponent<CarInfo>()->finished, 1);
  EXPECT_EQ(scene.enemyUpkeep().levelOver, 1);
  EXPECT_EQ(scene.enemyUpkeep().levelWon, 0);

  run.menu.powerUpSlots[15].start(15);
  ASSERT_EQ(run.menu.actionSequences().scriptActors.size(), 1u);
  EXPECT_EQ(run.menu.actionSequences().scriptActors[0].name, "bombRocket");
  EXPECT_EQ(run.menu.actionSequences().scriptActors[0].side, 0);
  EXPECT_EQ(run.menu.actionSequences().scriptActors[0].variant, 100);

  for (int32_t type : {0, 17}) {
    PowerUpSlot idle;
    idle.start(type);
    EXPECT_EQ(idle.barTime, 0.0f) << type;
    EXPECT_EQ(idle.duration, 0.0f) << type;
  }
}

}  // namespace card_deck_test
