// The per-frame enemy step (actors/soldier_step.cpp): release at the spawn
// points, the actor updates, mode 4's gun, zombie groans, the hit step that
// turns the player's collisions into damage, healing and removals, and a
// zombie's death, with the enemies' records and run values.
#pragma once

#include <cstdint>
#include <vector>

#include "minigame/components/actor_records.h"
#include "minigame/state/actor_run_values.h"

namespace zqv {

class antMenu;

// The soldier step's run values.
struct SoldierRunValues {
  int32_t zombieNear = 0;    // a ground enemy is close ahead of its vehicle
  float groanTimer = 0;      // seconds until the next zombie groan may start
  float shotTimer = 0;       // 0.5 after every shot, counted down
  uint8_t enemyContact = 0;  // an enemy touches the player
  float planeLaunchTimer = 0;
};

class cMenuSoldierStep {
 public:
  explicit cMenuSoldierStep(antMenu& menu) : menu_(menu) {}
  cMenuSoldierStep(const cMenuSoldierStep&) = delete;
  cMenuSoldierStep& operator=(const cMenuSoldierStep&) = delete;

  // The soldier step: release, the actor updates, the gun, the groans.
  void updateSoldiers(float dt);
  // One enemy per spawn point in range; one spent point goes.
  void releaseFromSpawnPoints();
  // Mode 4: the gun fires on its own at an enemy straight ahead.
  void autoGun();
  // A groan while a zombie is near and source 1 is free.
  void zombieGroans(float dt);
  // Empties the player's collision queue into damage, healing and removals.
  void applyHits();
  // A zombie died: the count, mode 4's score, the milestones, a death sound.
  void onZombieKilled();

  std::vector<SoldierRecord> soldiers;
  SoldierRunValues soldierRun;
  ActorRunValues actorRun;
  // Where the current track section starts; the renderer sets it when a
  // section is entered.
  float sectionStart = 0;
  // The drawing order counter: the set-up starts it at -300, the actor update
  // advances it by 2 per enemy.
  float soldierDepthCounter = 0;
  int32_t killMilestones[5] = {0, 0, 0, 0, 0};  // 100, 200, 300, 500, 1000 kills
  float actorClock = 0;                         // counted down by the upkeep for the actors
  int32_t zombieDiedCC = 0;

 private:
  antMenu& menu_;
};

}  // namespace zqv
