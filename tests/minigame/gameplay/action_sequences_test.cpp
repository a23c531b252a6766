// Action sequences: the steps a named action becomes, how a block runs them
// against the launcher, and how the front end keeps the running blocks.
#include <gtest/gtest.h>

#include <algorithm>

#include "../factory_support.h"
#include "../minigame_scope.h"
#include "minigame/components/object_components.h"
#include "minigame/framework/ecs/component_manager.h"

using namespace zqv;

namespace action_sequences_test {

struct Battle {
  Battle() {
    level.factory.createPlayerCar(level.scene->player, level.scene->worlds[0], level.scene->grounds[0], 10, 5, nullptr);
  }
  Battle(const Battle&) = delete;
  Battle& operator=(const Battle&) = delete;

  factory_support::Level level;
  antMenu menu;
  testsupport::MinigameScope scope{level.scene.get(), &menu};
};

int count(const std::deque<std::string>& steps, const char* name) {
  return static_cast<int>(std::count(steps.begin(), steps.end(), std::string(name)));
}

TEST(ActionSequences, SimpleRocketFiresOneRocketAndEndsWhenItIsGone) {
  Battle battle;
  battle.menu.runAction(PlayedCard{"simpleRocket", 0, 100});
  ASSERT_EQ(battle.menu.actionSequences().scriptActors.size(), 1u);
  battle.menu.updateActions(0.01f);
  ActorStateBlock& block = battle.menu.actionSequences().scriptActors[0];
  ASSERT_EQ(block.group.projectiles.size(), 1u);
  EXPECT_EQ(block.header.next, "rocket_start");
  battle.menu.updateActions(0.01f);
  EXPECT_EQ(battle.menu.actionSequences().scriptActors.size(), 1u) << "the aim waits for the rocket";
  EXPECT_EQ(block.group.lifetime, 3.0f);
  block.group.projectiles[0].get()->destroy();
  battle.menu.updateActions(0.01f);
  battle.menu.updateActions(0.01f);
  EXPECT_TRUE(battle.menu.actionSequences().scriptActors.empty());
}

TEST(ActionSequences, TheCardsBombRunDropsFourteenTheBombRunOne) {
  Battle battle;
  battle.menu.runAction(PlayedCard{"bombRocket", 0, 100});
  const std::deque<std::string> card = battle.menu.actionSequences().scriptActors[0].header.queue;
  EXPECT_EQ(card.size(), 27u);
  EXPECT_EQ(count(card, "bomb_start"), 14);
  EXPECT_EQ(card.back(), "bomb_aim");
  // The sixth bomb is followed straight by the seventh.
  EXPECT_EQ(card[10], "bomb_start");
  EXPECT_EQ(card[11], "bomb_start");
  battle.menu.startBombRun(0);
  EXPECT_EQ(battle.menu.actionSequences().scriptActors[1].header.queue,
            (std::deque<std::string>{"bomb_start", "bomb_aim"}));
  EXPECT_EQ(battle.menu.actionSequences().scriptActors[1].name, "bombRocket");
  battle.menu.startBombRun(1);
  EXPECT_EQ(battle.menu.actionSequences().scriptActors[2].header.queue, (std::deque<std::string>{"launch_plane"}));
  battle.menu.startBombRun(2);
  EXPECT_EQ(battle.menu.actionSequences().scriptActors.size(), 3u);

  // The card's run through: the frame of every bomb.
  ActorStateBlock& run = battle.menu.actionSequences().scriptActors[0];
  std::vector<int> bombFrames;
  const ecs::Entity* last = nullptr;
  for (int frame = 0; frame < 500 && run.header.queue.front() != "bomb_aim"; ++frame) {
    run.update(0.1f);
    if (run.group.lastFired.get() != last) {
      last = run.group.lastFired.get();
      bombFrames.push_back(frame);
    }
  }
  ASSERT_EQ(bombFrames.size(), 14u);
  EXPECT_EQ(bombFrames[6] - bombFrames[5], 1) << "the sixth and seventh in consecutive frames";
  EXPECT_GT(bombFrames[5] - bombFrames[4], 1);
}

TEST(ActionSequences, AWaitLastsItsTimePlusOneFrame) {
  Battle battle;
  ActorStateBlock block("test", 0, 100);
  block.header.queue = {"wait", "armor_on"};
  int frames = 0;
  while (block.header.queue.front() == "wait" && frames < 100) {
    block.update(0.25f);
    ++frames;
  }
  EXPECT_EQ(frames, 6) << "the first frame sets the timer, four quarters reach 0, the fifth goes below";
  block.update(0.25f);
  EXPECT_EQ(battle.level.scene->player.get()->getComponent<extraSoldier>()->flagB, 1);
}

TEST(ActionSequences, FinishedBlocksLeaveOneAFrameTheEarlierFirst) {
  Battle battle;
  for (const char* name : {"first", "second"}) {
    ActorStateBlock block(name, 0, 100);
    block.header.queue = {"armor_on"};
    battle.menu.actionSequences().scriptActors.push_back(block);
  }
  ActorStateBlock endless("endless", 0, 100);
  endless.header.queue = {"no_such_step"};
  battle.menu.actionSequences().scriptActors.insert(battle.menu.actionSequences().scriptActors.begin(), endless);
  battle.menu.updateActions(0.01f);
  ASSERT_EQ(battle.menu.actionSequences().scriptActors.size(), 2u);
  EXPECT_EQ(battle.menu.actionSequences().scriptActors[0].name, "endless") << "an unknown step never finishes";
  EXPECT_EQ(battle.menu.actionSequences().scriptActors[1].name, "second");
  battle.menu.updateActions(0.01f);
  ASSERT_EQ(battle.menu.actionSequences().scriptActors.size(), 1u);
}

TEST(ActionSequences, SideOneActsForTheSecondVehicle) {
  Battle battle;
  Scene& scene = *battle.level.scene;
  battle.level.factory.createPlayerCar(scene.secondActor, scene.worlds[0], scene.grounds[0], 30, 5, nullptr);
  battle.menu.runAction(PlayedCard{"repcsi_bomb", 1, 100});
  const ActorStateBlock& block = battle.menu.actionSequences().scriptActors[0];
  EXPECT_EQ(block.actors.first.get(), scene.secondActor.get());
  EXPECT_EQ(scene.secondActor.get()->getComponent<extraTrackInfo>()->side, 1);
  EXPECT_EQ(scene.player.get()->getComponent<extraTrackInfo>()->side, 0) << "shots aim at the player's side";
  battle.menu.updateActions(0.01f);
  EXPECT_EQ(battle.menu.soldierStep().actorRun.bomberRequests, 1);
}

TEST(ActionSequences, SimpleGunFiresFourSecondsEightWithTheDoubleGun) {
  Battle battle;
  Scene& scene = *battle.level.scene;
  battle.menu.powerUpSlots[12].duration = 3.0f;
  battle.menu.runAction(PlayedCard{"simpleGun", 0, 100});
  EXPECT_EQ(scene.enemyUpkeep().gunFireTimer, 8.0f);
  EXPECT_TRUE(battle.menu.actionSequences().scriptActors.empty());
  battle.menu.powerUpSlots[12].duration = 0;
  battle.menu.powerUpSlots[12].doubled = 1;
  battle.menu.runAction(PlayedCard{"simpleGun", 0, 100});
  EXPECT_EQ(scene.enemyUpkeep().gunFireTimer, 8.0f);
  EXPECT_EQ(battle.menu.powerUpSlots[12].doubled, 0);
  battle.menu.runAction(PlayedCard{"simpleGun", 0, 100});
  EXPECT_EQ(scene.enemyUpkeep().gunFireTimer, 4.0f) << "the flag was used";
}

TEST(ActionSequences, AnUnknownActionPrintsItsLineAndBuildsNothing) {
  Battle battle;
  testing::internal::CaptureStdout();
  battle.menu.runAction(PlayedCard{"no_such_action", 0, 100});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ACTION no_such_action \n");
  EXPECT_TRUE(battle.menu.actionSequences().scriptActors.empty());
}

TEST(ActionSequences, KeyRowsAndTheDeckQueueReachTheirSteps) {
  Battle battle;
  // The armour card is matched by its hash alone.
  ActorStateBlock probe("probe", 0, 100);
  battle.level.scene->cardDecks().decks.resize(1);
  battle.level.scene->cardDecks().decks[0].actions.push_back(PlayedCard{"16_sorozat", 0, 50});
  battle.menu.updateActions(0.01f);
  ASSERT_EQ(battle.menu.actionSequences().scriptActors.size(), 1u);
  EXPECT_TRUE(battle.level.scene->cardDecks().decks[0].actions.empty());
  EXPECT_EQ(battle.menu.actionSequences().scriptActors[0].variant, 50);
  const std::deque<std::string>& steps = battle.menu.actionSequences().scriptActors[0].header.queue;
  EXPECT_EQ(count(steps, "rocket_start"), 3);
  EXPECT_EQ(steps.front(), "wait") << "the first preamble step ran in the same frame";
}

}  // namespace action_sequences_test
