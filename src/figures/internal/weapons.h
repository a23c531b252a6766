// The weapons and their steps in the frame: the towers' shots delivered,
// the rockets' flights and blasts, each tower's aim and fire, and the
// explosions' lights.
#pragma once

#include <cstdint>
#include <vector>

#include "figures/mode_records.h"
#include "math/matrix.h"

namespace zqv {

class cObjectEntry;
class cSoldierManager;

class cFiguresWeapons {
 public:
  explicit cFiguresWeapons(cSoldierManager& manager) : s_(manager) {}
  cFiguresWeapons(const cFiguresWeapons&) = delete;
  cFiguresWeapons& operator=(const cFiguresWeapons&) = delete;

  // Shots fly; the first arrived one hurts its figure, if still there.
  void DeliverShots(float dt);
  // Rockets fly and explode; one exploded rocket removed.
  void UpdateRockets(float dt, bool explosionsAllowed);
  // The tower's matrices, target, shots, aim and flash.
  void UpdateTower(int32_t index, float dt);
  // A light at every running explosion; one finished explosion erased.
  void UpdateExplosionLights();

  std::vector<RocketRecord> rockets;
  std::vector<ShotRecord> shots;
  int32_t explosionLightCount = 0;  // the explosion lights of the last frame

 private:
  // UpdateTower's shot: marks the tower's target and, when it is in sight,
  // alive and a shot is ready, fires at it from a muzzle; true when it fired.
  bool TowerEngages(TowerRecord& tower, cObjectEntry* model, int32_t target, const MATRIX4& turn, const MATRIX4& link);

  cSoldierManager& s_;
};

}  // namespace zqv
