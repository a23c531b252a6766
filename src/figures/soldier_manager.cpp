// The manager's life, its reset, the commands it owns, the pending events
// and the body pools.
#include "figures/soldier_manager.h"

#include <utility>

#include "effects/particle_world.h"
#include "figures/figures_table.h"
#include "figures/mode_variables.h"
#include "figures/pathfinder.h"
#include "figures/soldier.h"
#include "tablephy/xphysics_shapes.h"

namespace zqv {

cSoldierManager::cSoldierManager(iFiguresTable* figuresTable) : table(figuresTable) { Construct(); }

cSoldierManager::cSoldierManager(std::unique_ptr<iFiguresTable> figuresTable)
    : table(figuresTable.get()), m_ownedTable(std::move(figuresTable)) {
  Construct();
}

void cSoldierManager::Construct() {
  objectCenters.rehash(8);
  objectCenters.max_load_factor(1.0f);
  SetDefaultValues();
}

cSoldierManager::~cSoldierManager() {
  // Destroyed without a reset first: the figures and the path finder go
  // here. The bodies the manager still holds are its own; the table's
  // unload has deleted them before, with the physics thread idle.
  if (!figures.empty() || pathFinder != nullptr) ClearFigures();
  DeleteBodies();
  ReleaseResources();
  // The mode's particle world is this manager's: it goes with it.
  delete explosionEffects;
  explosionEffects = nullptr;
  table = nullptr;
}

const std::vector<std::string>& cSoldierManager::FixedTextureNames() {
  static const std::vector<std::string> names = {
      "ammo_icon",     "ammo_line",    "health_filled", "health_transparent", "stage_lamp_flare", "multiball_icon",
      "fireball_icon", "freeze_icon",  "rockets_icon",  "lightning_icon",     "tornado_icon",     "lightning_01",
      "lightning_02",  "lightning_03", "lightning_04",  "lightning_05",       "lightning_06",     "lightning_07"};
  return names;
}

void cSoldierManager::ReleaseResources() {
  if (m_resourcesReleased || table == nullptr) return;
  m_resourcesReleased = true;
  // The HUD animation objects of the one table that had them: none here.
  for (const std::vector<std::string>* names : {&enemyObjects, &freezeObjects}) {
    for (const std::string& name : *names) table->UnloadObject(name);
  }
  for (const char* name : {"rocket", "tornado", "lightning"}) table->UnloadObject(name);
  for (const std::string& name : FixedTextureNames()) table->ReleaseTexture(name);
}

void cSoldierManager::SetDefaultValues() {
  cXScopedLock guard(lock);
  SetModeInt("soldierEnergy", 100);
  SetModeFloat("soldierDamage", 34.0f);
  SetModeFloat("freezeValue", 5.0f);
  SetModeFloat("rocketDamage", 120.0f);
  SetModeInt("bigSoldier", 0);
  SetModeInt("bigSoldierCC", 0);
  SetModeFloat("lampDamage", 2.0f);
  SetModeFloat("lightningDamage", 150.0f);
  SetModeFloat("ballDamage", 50.0f);
  fireballOn = false;
  weather.tornadoTime = 0.0f;
}

void cSoldierManager::Reset() {
  cXScopedLock guard(lock);
  targetLamps.clear();
  rocketIdleNames.clear();
  weapons.rockets.clear();
  hudDraw.damagePopups.clear();
  weapons.shots.clear();
  explosionSteps.explosions.clear();
  weather.boltTargets.clear();
  halfLifePoints.clear();
  {
    // The unused bodies are deleted by the next rules step.
    cXScopedLock bodies(bodyPools.bodyLock);
    bodyPools.retiredBodies.insert(bodyPools.retiredBodies.end(), bodyPools.spareBodies.begin(),
                                   bodyPools.spareBodies.end());
    bodyPools.spareBodies.clear();
    bodyPools.pendingBodies = 0;
  }
  for (std::unique_ptr<cSoldier>& figure : figures) figure->ReleaseBody();
  figures.clear();
  for (TowerRecord& tower : towers) {
    tower.bullets = 0;
    tower.shotsReady = 0;
    tower.yaw = 0.0f;
    tower.animationDone = false;
    tower.targetInSight = false;
    tower.loopAnimation = false;
  }
  events.ClearEvents();
  SetDefaultValues();
  ClearFigures();
}

void cSoldierManager::DeleteBodies() {
  cXScopedLock guard(lock);
  {
    cXScopedLock bodies(bodyPools.bodyLock);
    for (std::unique_ptr<cSoldier>& figure : figures) {
      if (figure->body == nullptr) continue;
      bodyPools.retiredBodies.push_back(figure->body);
      figure->body = nullptr;
    }
    bodyPools.retiredBodies.insert(bodyPools.retiredBodies.end(), bodyPools.spareBodies.begin(),
                                   bodyPools.spareBodies.end());
    bodyPools.spareBodies.clear();
  }
  bodyPools.DeleteRetiredBodies();
}

// --- the script's commands ---

void cSoldierManager::ClearTargets() {
  cXScopedLock guard(lock);
  targetLamps.clear();
}

void cSoldierManager::Start() { running = true; }

void cSoldierManager::Stop() { running = false; }

void cSoldierManager::AddTarget(const std::string& name) {
  cXScopedLock guard(lock);
  targetLamps.push_back(name);
}

void cSoldierManager::ClearIdleRockets() {
  cXScopedLock guard(lock);
  rocketIdleNames.clear();
}

void cSoldierManager::AddIdleRocket(const std::string& name) {
  cXScopedLock guard(lock);
  rocketIdleNames.push_back(name);
}

void cSoldierManager::SetFireball(bool on) {
  cXScopedLock guard(lock);
  fireballOn = on;
}

}  // namespace zqv
