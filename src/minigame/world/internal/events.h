// The world renderer's answers to the scene's events: meteors and rockets
// watched until they hit, impacts that dig, sound and queue bursts, mines,
// changed ground, smoke and magnet, the rocket's tick and extra items; and
// what they record for the object pass and the particles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "minigame/world/jzvrender.h"
#include "util/guarded_arrays.h"

namespace zqv {

class WorldEvents {
 public:
  explicit WorldEvents(jzvrender& renderer) : r(renderer) {}
  WorldEvents(const WorldEvents&) = delete;
  WorldEvents& operator=(const WorldEvents&) = delete;

  // Empties the impacts and meteors, then connects the renderer's handlers
  // to the scene's events (kept in subscriptionList).
  void connectEventHandlers();
  // Calls the renderer's onProjectileDestroyed when the entity goes (kept
  // in watchList).
  void watchProjectile(ecs::Entity* entity);
  void onLavaCreated(ecs::Entity* entity);
  void onRocketCreated(ecs::Entity* entity, int32_t groundFlag);
  void onProjectileDestroyed(ecs::Entity* entity);
  void onMineDetonated(ecs::Entity* entity);
  void onGroundChanged(ecs::Entity* ground, float a, float b);
  void onStartMagnet(ecs::Entity* entity);
  void onStopMagnet(ecs::Entity* entity);
  void onExtraCollectable(ecs::Entity* entity);
  void playWorldSound(const std::string& name);

  // What the handlers record.
  qvector<ImpactRecord> impactRecords;
  qvector<int32_t> fallingMeteors;
  std::vector<GroundChangeRecord> groundChanges;
  ecs::Entity* smokingEntity = nullptr;  // not owned
  int32_t magnetActive = 0;

 private:
  void setLastExplosion(float x, float y, float depth);

  jzvrender& r;
};

}  // namespace zqv
