// The scene's lookups (scene_lookups.cpp beside it): the physical worlds by
// index and of an entity, vehicles by name or ground, the pickups and
// obstacles at a point, the transient entities' clean-up, the fuel
// amounts, the player's direction and the markers near a position. They
// read the scene's entities and keep nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math/vector.h"
#include "util/handle.h"

namespace zqv {

class Scene;
namespace ecs {
class Entity;
}

class cSceneLookups {
 public:
  using EntityHandle = util::Handle<ecs::Entity>;

  explicit cSceneLookups(Scene& scene) : scene_(scene) {}
  cSceneLookups(const cSceneLookups&) = delete;
  cSceneLookups& operator=(const cSceneLookups&) = delete;

  EntityHandle getWorld(int32_t index) const;
  // The "dynamics" entity whose Box2D world holds the entity's main body.
  EntityHandle worldOf(const EntityHandle& entity) const;
  EntityHandle findVehicleByName(const std::string& name) const;
  EntityHandle findWheeledOnGround(const EntityHandle& ground) const;
  // Pickups and obstacles of the ground whose main body holds the point.
  void entitiesAtPoint(std::vector<EntityHandle>& out, const EntityHandle& ground, const VECTOR2& point) const;
  // Destroys the shootable, then the deletable entities.
  void clearTransientEntities();
  double fuelPickupAmount(const ecs::Entity* entity) const;
  VECTOR2 playerDirection() const;
  float fuelCanAmount();
  // True when a marker k near x has k + lo < x < k + hi.
  bool markerNear(float x, float lo, float hi) const;

 private:
  Scene& scene_;
};

}  // namespace zqv
