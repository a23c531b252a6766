// The enemies' fight: planes fly over the player and come in again,
// soldiers stop and fire bursts of gun bullets that the player's hit step
// takes, the player's projectiles and explosions hurt the enemies they
// reach, a rider shows what its tank takes, and the gun and the tank's
// angles start afresh with a level; the gun's bullet list takes the enemy
// bullets' bodies with it.
#include <gtest/gtest.h>

#include <string>

#include "../hud_support.h"
#include "actors_support.h"
#include "minigame/actors/soldier_drawing.h"
#include "minigame/actors/soldier_frame_step.h"
#include "minigame/components/actor_records.h"
#include "minigame/components/object_components.h"
#include "minigame/components/projectile_launcher.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/run_values.h"
#include "minigame/world/jzvrender.h"

using namespace zqv;
using actors_support::ActorWorld;

namespace soldier_combat_test {

class SoldierCombat : public ActorWorld {
 protected:
  void SetUp() override {
    ActorWorld::SetUp();
    level.scene->run.running = true;
  }
  // A record of the kind after its first update (its body made).
  SoldierRecord& made(int32_t kind, int32_t anchorChoice = 0) {
    SoldierRecord record;
    record.kind = kind;
    record.anchorChoice = anchorChoice;
    record.startOffset = -190;
    menu.soldierStep().soldiers.push_back(record);
    SoldierRecord& out = menu.soldierStep().soldiers.back();
    out.update(1 / 60.0f);
    return out;
  }
  std::vector<GunBullet> shots() const {
    std::vector<GunBullet> out;
    for (const SoldierEntry& entry : level.scene->soldierShots) out.push_back(readGunBullet(entry));
    return out;
  }
  // A projectile in flight at (x, y) in the list of the side it threatens.
  EntityHandle projectile(float x, float y, int32_t side, const std::string& kind = "rocket") {
    EntityHandle made = body(x, y);
    made.get()->addComponent<extraRocket>()->label1 = kind;
    made.get()->addComponent<Collectable>(static_cast<uint8_t>(0));
    made.get()->addComponent<extraTrackInfo>(side, 0);
    level.scene->launcherShared.liveProjectiles[side].push_back(made);
    return made;
  }
};

TEST_F(SoldierCombat, PlaneFliesOverItsVehicleAndComesInAgainAhead) {
  selectMode(1);
  SoldierRecord& plane = made(2, 1);
  EXPECT_EQ(plane.header.next, "fly");
  EXPECT_EQ(plane.active, 1) << "planes fly at once";
  plane.update(0.1f);
  const float entry = plane.x;
  EXPECT_GT(entry, 60.0f) << "comes in ahead of the player at 0";
  const float ground = level.scene->groundHeightAt(level.scene->player, plane.x);
  EXPECT_GT(plane.y, ground + 4.0f) << "high above the ground";
  for (int i = 0; i < 10; ++i) plane.update(0.1f);
  EXPECT_LT(plane.x, entry - 5.0f) << "flies towards the player";
  EXPECT_FLOAT_EQ(bodyOf(plane.actors.first)->GetPosition().x, plane.x) << "its body follows";
  EXPECT_EQ(soldierOf(plane)->flagC, 1) << "shown";
  EXPECT_EQ(soldierOf(plane)->collidable, 0);

  plane.x = -45.0f;
  plane.update(0.1f);
  EXPECT_GT(plane.x, 60.0f) << "40 behind it comes in again";
}

TEST_F(SoldierCombat, MoonGamePlaneKeepsTrailsAndAnOrientationAtItsPosition) {
  selectMode(5);
  SoldierRecord& plane = made(2, 1);
  plane.update(0.1f);
  plane.update(0.1f);
  EXPECT_EQ(plane.trailA.capacity, 20);
  EXPECT_EQ(plane.trailB.capacity, 20);
  EXPECT_FLOAT_EQ(plane.orientation[12], plane.x);
  EXPECT_FLOAT_EQ(plane.orientation[13], plane.y);
  EXPECT_FLOAT_EQ(plane.orientation[14], plane.z);
}

TEST_F(SoldierCombat, SoldierInReachFiresABurstOfEnemyBulletsThenReloads) {
  selectMode(4);
  SoldierRecord& soldier = made(3);
  release(soldier, 15.0f);
  soldier.update(1 / 60.0f);
  EXPECT_EQ(soldier.header.next, "shoot") << "the player lies 15 ahead";
  for (int i = 0; i < 120 && soldier.header.next == "shoot"; ++i) soldier.update(1 / 60.0f);
  EXPECT_EQ(soldier.header.next, "walk") << "back to walking after the burst";
  const float reload = soldier.weaponState.timer;
  EXPECT_TRUE(reload > 2.9f && reload <= 10.0f) << reload;

  const std::vector<GunBullet> fired = shots();
  ASSERT_EQ(fired.size(), static_cast<size_t>(soldier.burstCount));
  for (const GunBullet& bullet : fired) {
    EXPECT_EQ(bullet.fromEnemy, 1);
    EXPECT_EQ(bullet.hitsEnemies, 0) << "spares the other enemies";
    EXPECT_EQ(bullet.bodyDriven, 1);
    EXPECT_FLOAT_EQ(bullet.damage, soldier.damage);
    EXPECT_FLOAT_EQ(bullet.size, 15.0f);
    EXPECT_LT(bullet.direction.x, -0.9f) << "towards the player behind it";
    ASSERT_NE(bullet.projectile.get(), nullptr);
    EXPECT_EQ(bullet.projectile.get()->getComponent<extraGun>()->value2, 1);
  }

  // The player's hit step knows an enemy's gun bullet.
  energy->maxHealth = 800.0f;
  energy->health = 800.0f;
  collider->hitters.push_back(fired[0].projectile);
  menu.applyHits();
  EXPECT_FLOAT_EQ(energy->health, 795.0f);

  soldier.update(1 / 60.0f);
  EXPECT_EQ(shots().size(), fired.size()) << "nothing more while it reloads";
}

TEST_F(SoldierCombat, ZombiesAndPlayersOutOfReachDrawNoFire) {
  selectMode(1);
  SoldierRecord& zombie = made(3);
  release(zombie, 15.0f);
  for (int i = 0; i < 30; ++i) zombie.update(1 / 60.0f);
  EXPECT_TRUE(level.scene->soldierShots.empty()) << "zombies only walk";

  selectMode(4);
  SoldierRecord& far = made(3);
  release(far, 60.0f);
  for (int i = 0; i < 30; ++i) far.update(1 / 60.0f);
  EXPECT_TRUE(level.scene->soldierShots.empty()) << "60 ahead is out of reach";
}

TEST_F(SoldierCombat, PlayersProjectileAtAnEnemyTakesTheWeaponValueAndExplodes) {
  selectMode(1);
  SoldierRecord& zombie = made(3);
  release(zombie, 20.0f);
  zombie.update(1 / 60.0f);
  menu.runValues().weaponValueCache[5] = 45.0f;
  const float before = soldierOf(zombie)->health;
  const EntityHandle rocket = projectile(zombie.x + 0.5f, zombie.y, 1);
  const EntityHandle wide = projectile(zombie.x + 3.0f, zombie.y, 1);
  const EntityHandle ownSide = projectile(zombie.x, zombie.y, 0);
  menu.updateSoldiers(1 / 60.0f);
  EXPECT_FLOAT_EQ(soldierOf(zombie)->health, before - 45.0f) << "one hit of the tank's projectile damage";
  EXPECT_EQ(rocket.get()->getComponent<Collectable>()->collected, 1) << "explodes on the launcher's next update";
  EXPECT_EQ(wide.get()->getComponent<Collectable>()->collected, 0);
  EXPECT_EQ(ownSide.get()->getComponent<Collectable>()->collected, 0) << "the other side's list";
  EXPECT_TRUE(level.scene->launcherShared.liveProjectiles[1].empty()) << "emptied after the actors read it";

  // The explosion that follows finishes it.
  level.scene->launcherShared.explosions[1].push_back(ExplosionRecord{zombie.x, zombie.y, 0, 9.0f, -300.0f, 1});
  const int32_t died = menu.soldierStep().zombieDiedCC;
  menu.updateSoldiers(1 / 60.0f);
  menu.updateSoldiers(1 / 60.0f);
  EXPECT_EQ(soldierOf(zombie)->health, 0.0f);
  EXPECT_EQ(zombie.animMode, 2) << "bursts";
  EXPECT_EQ(menu.soldierStep().zombieDiedCC, died + 1);
  EXPECT_TRUE(level.scene->launcherShared.explosions[1].empty());
}

TEST_F(SoldierCombat, RiderShowsWhatItsTankTakesWithinTheTanksMaximum) {
  selectMode(1);
  SoldierRecord& rider = made(1);
  EXPECT_EQ(rider.header.next, "ride");
  energy->maxHealth = 800.0f;
  energy->health = 800.0f;
  energy->applyDamage(-25.0f);
  rider.update(0.1f);
  EXPECT_FLOAT_EQ(soldierOf(rider)->maxHealth, menu.weaponValue(1));
  EXPECT_FLOAT_EQ(soldierOf(rider)->health, 775.0f);
  EXPECT_FLOAT_EQ(soldierOf(rider)->value1, -25.0f) << "its red change label";
  EXPECT_GT(soldierOf(rider)->value2, 1.8f);
  rider.update(0.1f);
  EXPECT_FLOAT_EQ(soldierOf(rider)->value1, -25.0f) << "no new loss, the label just fades";
  EXPECT_LT(soldierOf(rider)->value2, 1.9f);
}

class TankGunRun : public HudFrontEnd {
 protected:
  void SetUp() override {
    HudFrontEnd::SetUp();
    select("minigame_TankvsZombie");
  }
};

TEST_F(TankGunRun, LevelStartPutsTheTurretAndGunBackToZero) {
  jzvrender renderer;
  renderer.frameTime = 0.1f;
  renderer.gameTime = 3.0f;
  const auto step = soldierFrameStep(renderer, {[this] { return menu.get(); }, [] { return 1; }, [] {}});
  for (int i = 0; i < 20; ++i) step(0);
  ASSERT_NE(renderer.soldierState[2], 0.0f);
  const int32_t kept = renderer.values.worldKept;
  renderer.values.worldKept = 1;  // nothing to load
  renderer.startLevel();
  renderer.values.worldKept = kept;
  EXPECT_EQ(renderer.soldierState[2], 0.0f);
  EXPECT_EQ(renderer.gunAngle, 0.0f);
  EXPECT_EQ(renderer.gameTime, 0.0f);
  step(0);
  // The cabin eases from 0 again: one step of 3.1 dt towards the target.
  const float target = std::clamp(std::sin(0.0f) * 12.0f - 12.0f, -30.0f, 15.0f);
  EXPECT_NEAR(renderer.soldierState[2], target * 0.1f * 3.1f, 1e-4f);
}

TEST_F(TankGunRun, FireTimerRunningOutTakesTheEnemyBulletBodiesWithTheList) {
  GunBullet enemyShot;
  enemyShot.fromEnemy = 1;
  enemyShot.bodyDriven = 1;
  enemyShot.projectile = world->entities->createEntity();
  SoldierEntry entry;
  writeGunBullet(enemyShot, entry);
  scene.soldierShots.push_back(entry);
  scene.enemyUpkeep().gunFireTimer = 0.01f;
  TankGunState gun;
  TankGunFrame frame;
  frame.dt = 0.02f;
  updateTankGun(scene, *menu, gun, frame);
  EXPECT_TRUE(scene.soldierShots.empty());
  EXPECT_EQ(enemyShot.projectile.get(), nullptr) << "no body flies on unwatched";
}

}  // namespace soldier_combat_test
