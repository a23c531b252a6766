// The one maker of a minigame level's entities: each creator makes one
// entity with its kind name and components and, for physical things, its
// Box2D body inside one of the scene's worlds. A factory is a small value
// bound to {scene, entity world}; callers build one on the stack.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math/vector.h"
#include "minigame/framework/ecs/entity.h"
#include "util/handle.h"

class b2Body;
class b2World;
struct b2Filter;

namespace zqv {

namespace ecs {
class World;
}
class Scene;
struct CarDefinition;
struct CarTuning;

using EntityHandle = util::Handle<ecs::Entity>;

// Body user data: the entity's index + 1, 0 for none.
uintptr_t userDataOf(EntityHandle entity);
// Null for 0 and for an index whose entity is gone.
EntityHandle entityFromUserData(ecs::World* world, uintptr_t value);
int32_t userDataToIndex(uintptr_t value);
uintptr_t indexToUserData(int32_t index);

// Ear clipping of a simple polygon of either winding into triangles of
// three points (previous, ear, next) appended to `triangles`. False for
// fewer than 3 points or when a walk finds no ear (the triangles found so
// far stay).
bool triangulatePolygon(const std::vector<VECTOR2>& points, std::vector<VECTOR2>& triangles);

// Gives the body mass `mass` at its current centre, the shape's mass
// distribution scaled to it.
void setBodyMass(b2Body* body, float mass);

class EntityFactory {
 public:
  EntityFactory(Scene* scene, ecs::World* world) : scene(scene), world(world) {}

  void setEntityName(const EntityHandle& entity, const std::string& name);

  // A "dynamics" entity: a new Box2D world (gravity (0, -7.5)) with its
  // contact listener, contact filter and debug draw.
  void createPhysicalWorld(EntityHandle& out);

  // --- grounds and the camera ---
  void createCamera(EntityHandle& out, EntityHandle target);
  // A "ground" whose heights the terrain shaper recombines from the scene's
  // base terrain with its own defaults (the shaping values are not read;
  // without a base terrain of one segment the ground is 300 flat samples);
  // with `build` the chain body is made at once.
  void createGround(EntityHandle& out, EntityHandle physicalWorld, const b2Filter& filter, float a, float b, float c,
                    bool build);
  // The same on an existing ground: its body and heights are replaced.
  void generateGround(EntityHandle physicalWorld, EntityHandle ground, const b2Filter& filter, float a, float b,
                      float c, bool build);
  // Samples 2 first to 2 (first + count) of the scene's base terrain,
  // clamped to it. The chain keeps the filter of the body it replaces.
  void setGroundFromTerrain(EntityHandle physicalWorld, EntityHandle ground, int32_t first, int32_t count);
  // A ground strip over the playable grounds: knots every knotStep samples
  // on their upper envelope (the lower one when lower is set), raised by
  // offset; then the chain body.
  void setGroundStrip(EntityHandle physicalWorld, EntityHandle ground, const b2Filter& filter, int32_t knotStep,
                      float offset, int32_t lower);
  // Every chunk of 20 samples, then the wall box at x 20.
  void rebuildGroundChain(EntityHandle physicalWorld, EntityHandle ground, const b2Filter& filter);
  // Makes the static body when the ground has none, then replaces chunk
  // `chunk`'s chain (none for a chunk of fewer than two samples).
  void buildGroundBody(EntityHandle physicalWorld, EntityHandle ground, const b2Filter& filter, int32_t chunk);

  // --- pickups and props ---
  void createCollectable(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground, const VECTOR2& position,
                         float width, float height, int32_t stars, int32_t coins, double time);
  void createMinePickup(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground, const VECTOR2& position,
                        float width, float height, float value);
  void createDroppedBonus(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground, float x, float y,
                          float width, float height, float value, float velocityX, float velocityY, int32_t track,
                          int32_t collectKind);
  // Kind 16 for variant 1, else kind 32 shifted by the slot.
  void createSoldierBody(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground, const VECTOR2& position,
                         float width, float height, float value, int32_t collectKind, int32_t variant, int32_t slot);
  void createRock(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground, const VECTOR2& position,
                  float width, float height, float value);
  // `medal` picks the "medal" sound, else "ballon"; `shortCountdown` the
  // 0.1 s countdown of the one kind that has it.
  void createSpecial(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground, const VECTOR2& position,
                     float width, float height, bool medal, bool shortCountdown);
  void createBall(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground, const VECTOR2& position,
                  float radius, int32_t groundValue, float shootValue);

  // --- level pickups and obstacles ---
  void createFuel(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground, float x, float y, float width,
                  float height, float amount);
  void createPowerapp(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground, float x, float y, float width,
                      float height, int32_t value);
  // Rolling hexagons of kind 81, put to sleep whatever `asleep` says.
  void createFaronk(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground, const VECTOR2& position,
                    float radius, int32_t track, bool asleep);
  void createRocklit(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground, const VECTOR2& position,
                     float radius, int32_t track, bool asleep);

  // --- the editor's placed objects (placed_objects.cpp) ---
  // "obstacle": a small box of 0.22 x 0.5 at scale 0.1; a value above 0 is
  // its density.
  void createObstacle(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground, const VECTOR2& position,
                      float scale, float value);
  // "kidoltfa": a trunk 9 x size tall standing on the ground below its
  // centre, free to fall.
  void createKidoltfa(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground, const VECTOR2& position,
                      float size, int32_t seed);
  // "hinta": a seat of thickness size hanging 2.5 below a fixed pivot.
  void createHinta(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground, const VECTOR2& position,
                   float size, int32_t seed);
  // "kapu": a flap of thickness size hinged at its top edge, a quarter turn
  // either way.
  void createKapu(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground, const VECTOR2& position,
                  float size, int32_t seed);
  // "object_<model>": a fixed block standing on (x, y), drawn by the model's
  // name.
  void createLevelObject(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground, const std::string& model,
                         float x, float y);

  // --- vehicles ---
  // "car" with the player's keys (and tyre friction in modes 2, 3, 4 and
  // 7) or "aicar" with an AIControl; the definition's index picks the car
  // table row (row 0 without one). Nothing without a live world.
  void createPlayerCar(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground, float x, float y,
                       const CarDefinition* definition);
  void createAICar(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground, float x, float y,
                   const CarDefinition* definition);
  // (Re)assembles the car's components and bodies at (x, y): the old
  // wheels, chassis and turret go with the components that own them.
  void buildCar(EntityHandle physicalWorld, EntityHandle car, float x, float y, const CarTuning* parameters);
  // Reloads the car's parameters (from the definition's row when given)
  // and applies them; out receives the car.
  void rebuildCarParameters(EntityHandle& out, EntityHandle physicalWorld, EntityHandle car,
                            const CarDefinition* definition);
  // Fuel, nitro, motors, tyre friction and springs from the parameters
  // (the car's own without), bodies kept.
  void applyCarParameters(EntityHandle physicalWorld, EntityHandle car, const CarTuning* parameters);
  // Wheel k's radius in the car table row; 1.0 outside the table.
  float wheelRadius(int32_t carIndex, int32_t wheel) const;
  // The chassis: the outline's convex pieces (x mirrored for a tank
  // driving left), the wheels' mass points, the car's mass.
  b2Body* buildCarChassis(const EntityHandle& car, b2World* physics, const b2Filter& filter, const VECTOR2& position,
                          const std::vector<VECTOR2>& outline, const VECTOR2 mountPoints[4], const float mountMasses[4],
                          float extraMass, const CarTuning* parameters);
  void buildWheelSet(EntityHandle physicalWorld, const EntityHandle& car, const VECTOR2& position,
                     const CarTuning& parameters, const CarDefinition& row, int32_t set);
  void buildWheelJoints(EntityHandle physicalWorld, const EntityHandle& car, b2Body* chassis, int32_t set,
                        const CarTuning& parameters);
  void buildTurretMount(EntityHandle& out, EntityHandle physicalWorld, const EntityHandle& car, b2Body* chassis);

  // --- the cargo trailer and its boxes ---
  // "trailer": a bed on four wheels at one spot (two rolling, two ghost
  // sensors), sprung and free; hitch receives the hitch point in the
  // chassis's coordinates.
  void createTrailer(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground, float x, float y,
                     VECTOR2& hitch, float scale);
  void buildTrailer(EntityHandle physicalWorld, EntityHandle ground, EntityHandle trailer, float x, float y,
                    VECTOR2& hitch, float scale);
  b2Body* buildTrailerChassis(const EntityHandle& trailer, b2World* physics, const VECTOR2& position, VECTOR2& hitch,
                              float scale);
  // --- projectiles (gameplay/projectile_factory.cpp) ---
  // "projectile" (sound "meteor"): a bullet box of half side `halfSize`,
  // mass 50; kind 81 for side 1, else 8. A collect kind other than 0 gives
  // its Collectable a 0.5 s countdown.
  void createProjectile(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground, const VECTOR2& position,
                        const VECTOR2& velocity, float angularVelocity, float halfSize, int32_t track, int32_t side,
                        int32_t collectKind);
  // "projectile" (sound "golfball"): a ball of mass 2, damping 0.02.
  void createGolfBall(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground, const VECTOR2& position,
                      const VECTOR2& velocity, float angularVelocity, float radius, int32_t track, int32_t side);
  // "gunbullet": a bullet edge from the start to the target, mass 20;
  // kind 81 for a track number other than 0, else 8.
  void createGunBullet(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground, const VECTOR2& start,
                       const VECTOR2& target, const VECTOR2& velocity, int32_t track, int32_t collectKind);

  // "box": a width x height box of density 1.
  void createBox(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground, float x, float y, float width,
                 float height);

  Scene* scene;
  ecs::World* world;

 private:
  // Steps 1, 2 and 4 of every physical creator: the named entity in `out`
  // and the world to build in; null (and no entity) without a world.
  ecs::Entity* beginEntity(EntityHandle& out, const EntityHandle& physicalWorld, const char* kind, b2World*& physics);
  void createCar(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground, float x, float y,
                 const CarDefinition* definition, bool player);
  ecs::Entity* createHangingBoard(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground, const char* kind,
                                  const VECTOR2& position, const VECTOR2& board, float density, float rope,
                                  float swingLimit);
  void createRollingObject(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground, const VECTOR2& position,
                           float radius, int32_t track, bool asleep, const char* kind, bool variant);
  // The ground's heights replaced by `heights` (spacing 0.5) and its body
  // and fixture list removed.
  void resetGround(EntityHandle physicalWorld, EntityHandle ground, std::vector<float> heights, int32_t first);
};

}  // namespace zqv
