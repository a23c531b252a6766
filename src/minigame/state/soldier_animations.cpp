// The enemies' animations of the current mode, loaded into and released
// from the renderer's animation table.
#include <cstdio>

#include "minigame/state/actor_globals.h"
#include "minigame/state/ant_menu.h"

namespace zqv {

void loadSoldierAnimations(SoldierAnimationTable& table) {
  const MinigameModeSettings& settings = modeSettings();
  table.clear();
  if (settings.zombies != 0) {
    for (const char* name : {"1_zombie_agressive_walk", "7_zombie_agressive_walk", "10_zombie_agressive_walk",
                             "15_zombie_agressive_walk", "18_zombie_agressive_walk"}) {
      table.loadAnimation(name, 0.02f);
    }
    table.enemyTypeCount = 5;
    table.loadAnimation("2_zombie_agressive_walk_explosion", 0.02f);
    table.loadAnimation("3_zombie_agressive_walk_explosion", 0.02f);
  }
  if (settings.tankVehicle != 0) table.loadAnimation("general_idle", 0.01f);
  if (settings.soldierVariantsAir != 0) {
    cTexture* body = table.soldierTexture("ToonSoldiers_texture_blue");
    cTexture* weapon = table.soldierTexture("TS_weapons_texture");
    char name[64];
    for (int32_t soldier = 1; soldier <= 4; ++soldier) {
      for (const char* part : {"death", "shoot", "walk", "Gun_Death", "Gun_Shoot", "Gun_Walk"}) {
        std::snprintf(name, sizeof(name), "Soldier_%02d_%s", soldier, part);
        const bool gun = part[0] == 'G';
        table.loadTexturedAnimation(name, 0.02f, 2, gun ? weapon : body);
      }
    }
    table.enemyTypeCount = 4;
  }
}

void releaseZombieAnimations(SoldierAnimationTable& table) {
  for (const char* name :
       {"1_zombie_agressive_walk", "7_zombie_agressive_walk", "10_zombie_agressive_walk", "15_zombie_agressive_walk",
        "18_zombie_agressive_walk", "2_zombie_agressive_walk_explosion", "3_zombie_agressive_walk_explosion"}) {
    table.releaseAnimation(name, 0);
  }
}

}  // namespace zqv
