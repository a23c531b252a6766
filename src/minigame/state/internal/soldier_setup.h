// The enemies' set-up (actors/soldier_setup.cpp): the spawn points of the
// current section and the enemy records, in named steps; it keeps no state
// of its own (the spawn parameters are the front end's).
#pragma once

#include <cstdint>
#include <vector>

namespace zqv {

class antMenu;
class Scene;
struct SoldierSpawnPoint;

class cMenuSoldierSetup {
 public:
  explicit cMenuSoldierSetup(antMenu& menu) : menu_(menu) {}
  cMenuSoldierSetup(const cMenuSoldierSetup&) = delete;
  cMenuSoldierSetup& operator=(const cMenuSoldierSetup&) = delete;

  // The spawn parameters of the next set-up: the group size and the spacing,
  // each a minimum plus a random part below its range.
  struct Spawning {
    float countMin = 0;
    float countRange = 0;
    float spacingMin = 0;
    float spacingRange = 0;
  };

  // The spawn points and, with a non-zero argument, every enemy record anew.
  void initSoldiers(int32_t rebuildRecords);
  // A run's start: the parameters of the mode (wider apart when flying).
  void resetSpawning(bool flying);
  Spawning& spawning() { return spawning_; }
  // Where the ordinary groups of the last set-up ended, and how many enemies
  // they hold.
  float enemyLastX() const { return enemyLastX_; }
  int32_t enemyTotal() const { return enemyTotal_; }

 private:
  // The enemy groups along the track, the spawning tightened for the next
  // set-up, each point's spread, the closing crowd (not in mode 4).
  void placeSpawnPoints(Scene& scene);
  // Groups of countMin plus a random part, spaced by spacingMin
  // plus a random part, up to 60 before the track's end (mode 4 from tier
  // 6 on: 60 % of each).
  void placeEnemyGroups(std::vector<SoldierSpawnPoint>& points, bool cutCounts);
  void tightenSpawning(int32_t tier);
  // The rider, the planes, the ground enemies in their runs, the extra
  // rider and the special three.
  void buildSoldierRecords(const Scene* scene);
  // tier + 1 special points spread evenly along the track.
  void placeSpecialSpawnPoints(Scene& scene);

  antMenu& menu_;
  Spawning spawning_;
  float enemyLastX_ = 0;
  int32_t enemyTotal_ = 0;
};

}  // namespace zqv
