// The scene's cars (scene/scene_cars.cpp; the part levels into a row in
// scene_cars.cpp, placing a car in factory/car_factory.cpp): the car table
// from the body files, the player's part levels, placing and dropping a
// car, the cargo trailer with its boxes and its scale, and the named
// collision outlines it keeps.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "minigame/files/collision_shape.h"
#include "util/handle.h"

namespace zqv {

class Scene;
namespace ecs {
class Entity;
}

class cSceneCars {
 public:
  using EntityHandle = util::Handle<ecs::Entity>;

  explicit cSceneCars(Scene& scene) : scene_(scene) {}
  cSceneCars(const cSceneCars&) = delete;
  cSceneCars& operator=(const cSceneCars&) = delete;

  // The car table from the front end's car list and each car's body file.
  void loadCarDefinitions();
  // The front end's part levels into the row, then the player's parameters.
  void applyCarDefinition(int32_t slot);
  void reloadPlayerParameters();
  // Rebuilds the car in place; dropCarAt puts it 0.1 above the highest
  // ground point within 1.0 of x.
  void placeCar(const EntityHandle& car, float x, float y);
  void dropCarAt(const EntityHandle& car, float x);
  // A new trailer hitched behind the player's car with three boxes; the
  // old one and its boxes go first.
  void attachCargoTrailer();
  void removeTrailerAndBoxes();
  // The outline "start", stored (empty when unreadable).
  void loadStartObject();
  // folder + name + "_coll.xml"; false for a missing, empty or broken file.
  bool loadCollisionShape(const std::string& folder, const std::string& name, CollisionShape& out);

  std::map<std::string, CollisionShape> collisionShapes;
  float trailerScale = 1.2f;  // the trailer's size; its boxes are half of it

 private:
  Scene& scene_;
};

}  // namespace zqv
