// The enemies' own update: a ground enemy gets its body and parks until a
// spawn point releases it, walks towards the player along the ground,
// tells the front end when it is near, and bursts when its health is gone.
#include <string>

#include "actors_support.h"
#include "minigame/components/actor_records.h"
#include "minigame/components/ai_components.h"
#include "minigame/state/ant_menu.h"

using namespace zqv;
using actors_support::ActorWorld;

namespace soldier_update_test {

class SoldierUpdate : public ActorWorld {
 protected:
  void SetUp() override {
    ActorWorld::SetUp();
    selectMode(1);
    level.scene->run.running = true;
  }
  // A new zombie record after its first update.
  SoldierRecord& madeZombie() {
    SoldierRecord record;
    record.kind = 3;
    record.startOffset = -190;
    menu.soldierStep().soldiers.push_back(record);
    SoldierRecord& made = menu.soldierStep().soldiers.back();
    made.update(1 / 60.0f);
    return made;
  }
};

TEST_F(SoldierUpdate, FirstUpdateMakesAParkedHostileZombieBody) {
  SoldierRecord& zombie = madeZombie();
  ASSERT_NE(zombie.actors.first.get(), nullptr) << "the enemy's entity";
  EXPECT_EQ(zombie.active, 0) << "parked until a spawn point releases it";
  EXPECT_EQ(soldierOf(zombie)->collidable, 0);
  EXPECT_EQ(zombie.actors.first.get()->getComponent<extraTrackInfo>()->side, 1);
  const std::string types = " 1 7 10 15 18 ";
  EXPECT_NE(types.find(" " + std::to_string(zombie.enemyType) + " "), std::string::npos) << zombie.enemyType;
  EXPECT_EQ(zombie.frameRate, 25);
  EXPECT_FLOAT_EQ(zombie.scale, 0.9f + static_cast<float>(zombie.enemyType) * 0.025f);
  EXPECT_FLOAT_EQ(zombie.halfHeight, zombie.scale * 2.5f);
  EXPECT_FLOAT_EQ(zombie.x, -189.0f) << "its parking place";
}

TEST_F(SoldierUpdate, ReleasedZombieWalksTowardsThePlayerAndIsNearWithin30Ahead) {
  SoldierRecord& zombie = madeZombie();
  zombie.variant = 2;
  release(zombie, 40);
  menu.updateSoldiers(0.5f);
  EXPECT_EQ(zombie.bodyAnimation, std::to_string(zombie.enemyType) + "_zombie_agressive_walk");
  EXPECT_EQ(zombie.animMode, 0);
  EXPECT_LT(zombie.x, 40.0f) << "walks towards the player";
  EXPECT_EQ(menu.soldierStep().soldierRun.zombieNear, 0) << "still more than 30 ahead";
  EXPECT_FLOAT_EQ(bodyOf(zombie.actors.first)->GetPosition().x, zombie.x) << "the body follows";
  zombie.x = 20;
  menu.updateSoldiers(0.1f);
  EXPECT_EQ(menu.soldierStep().soldierRun.zombieNear, 1);
  EXPECT_EQ(menu.soldierStep().soldierRun.enemyContact, 0);
  zombie.x = 0.5f;
  menu.updateSoldiers(0.1f);
  EXPECT_EQ(menu.soldierStep().soldierRun.enemyContact, 1) << "touching the player";
  zombie.x = -3;
  menu.updateSoldiers(0.1f);
  EXPECT_EQ(menu.soldierStep().soldierRun.zombieNear, 0) << "more than 1 behind";
}

TEST_F(SoldierUpdate, KilledZombieBurstsIsCountedBrakesItsTankAndParksAfterTheBurst) {
  SoldierRecord& zombie = madeZombie();
  release(zombie, 20);
  zombie.update(0.1f);
  auto* tank = level.scene->player.get()->addComponent<AITankControl>(level.scene->player);
  const int32_t died = menu.soldierStep().zombieDiedCC;
  soldierOf(zombie)->applyDamage(-200.0f);
  zombie.update(0.1f);
  zombie.update(0.1f);
  EXPECT_EQ(zombie.animMode, 2) << "bursts into pieces";
  EXPECT_NE(zombie.bodyAnimation.find("_zombie_agressive_walk_explosion"), std::string::npos);
  EXPECT_EQ(menu.soldierStep().zombieDiedCC, died + 1) << "counted once";
  ASSERT_FALSE(tank->header.queue.empty());
  EXPECT_EQ(tank->header.queue.back(), "brake");
  EXPECT_EQ(soldierOf(zombie)->collidable, 0);
  EXPECT_EQ(zombie.active, 1) << "its pieces still fly";
  for (int i = 0; i < 30; ++i) zombie.update(0.1f);
  EXPECT_EQ(zombie.active, 0) << "free for the next release";
  EXPECT_EQ(soldierOf(zombie)->flagC, 0);
  EXPECT_EQ(menu.soldierStep().zombieDiedCC, died + 1);
}

}  // namespace soldier_update_test
