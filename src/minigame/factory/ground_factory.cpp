// Grounds (chains of 20-sample chunks over a static body, and a wall at
// x 20) and the camera.
#include <box2d/b2_chain_shape.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cstdio>

#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/view_components.h"
#include "minigame/factory/body_building.h"
#include "minigame/framework/ecs/component_manager.h"
#include "minigame/framework/ecs/entity_manager.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/render/ground_strip.h"
#include "minigame/render/terrain_shaper.h"
#include "minigame/state/internal/scene_grounds.h"
#include "minigame/state/scene.h"

namespace zqv {

using factory_detail::physicsOf;

namespace {

constexpr int32_t kChunkSamples = 20;
constexpr float kWallX = 20.0f;

// Box2D refuses chain points closer than this.
constexpr float kMinSpacing = 0.005f;

b2Vec2 samplePoint(const HeightMap2d& map, int64_t k) {
  return b2Vec2(static_cast<float>(k) * map.spacing, map.heights[static_cast<size_t>(k)]);
}

// The filter of the ground's first chunk that has a fixture.
bool chainFilterOf(const ecs::Entity& ground, b2Filter& filter) {
  const FixtureList* fixtures = ground.getComponent<FixtureList>();
  if (fixtures == nullptr) return false;
  for (b2Fixture* fixture : fixtures->segments) {
    if (fixture != nullptr) {
      filter = fixture->GetFilterData();
      return true;
    }
  }
  return false;
}

void destroyChainFixtures(ecs::Entity& ground) {
  FixtureList* fixtures = ground.getComponent<FixtureList>();
  const RigidBody* rigid = ground.getComponent<RigidBody>();
  if (fixtures == nullptr || rigid == nullptr || rigid->bodies.empty() || rigid->bodies.front() == nullptr) return;
  for (b2Fixture*& fixture : fixtures->segments) {
    if (fixture != nullptr) rigid->bodies.front()->DestroyFixture(fixture);
    fixture = nullptr;
  }
}

}  // namespace

void EntityFactory::createCamera(EntityHandle& out, EntityHandle target) {
  out = world->entities->createEntity();
  ecs::Entity* entity = out.get();
  if (entity == nullptr) return;
  setEntityName(out, "camera");
  entity->addComponent<Position>(0.0f, 0.0f);
  entity->addComponent<Camera>()->target = target;
  auto* shape = entity->addComponent<DrawShape2d>();
  shape->selector = static_cast<int32_t>(0xFF2255FFu);
  shape->lines = {{0.0f, -0.3f, 0.5f, -2.3f}, {0.0f, -0.3f, -0.5f, -2.3f}, {-0.5f, -2.3f, 0.5f, -2.3f}};
}

void EntityFactory::createGround(EntityHandle& out, EntityHandle physicalWorld, const b2Filter& filter, float a,
                                 float b, float c, bool build) {
  out = world->entities->createEntity();
  if (!out.isAlive()) return;
  setEntityName(out, "ground");
  generateGround(physicalWorld, out, filter, a, b, c, build);
}

void EntityFactory::resetGround(EntityHandle physicalWorld, EntityHandle ground, std::vector<float> heights,
                                int32_t first) {
  ecs::Entity* entity = ground.get();
  destroyChainFixtures(*entity);
  entity->removeComponent(ecs::componentTypeId<HeightMap2d>());
  entity->removeComponent(ecs::componentTypeId<RigidBody>());
  entity->removeComponent(ecs::componentTypeId<FixtureList>());
  if (!entity->hasComponent<extraCollider>()) entity->addComponent<extraCollider>();
  auto* map = entity->addComponent<HeightMap2d>();
  map->heights = std::move(heights);
  map->deformation.assign(map->heights.size(), 0.0f);
  map->world = physicalWorld;
  map->reserved = first;
}

void EntityFactory::generateGround(EntityHandle physicalWorld, EntityHandle ground, const b2Filter& filter, float,
                                   float, float, bool build) {
  if (!ground.isAlive()) return;
  TerrainShaper shaper;
  if (scene != nullptr) shaper.source = &scene->terrain().baseHeights;
  // Without a base terrain of one segment the shaper leaves this flat ground.
  std::vector<float> heights(static_cast<size_t>(shaper.segmentLength * shaper.segmentCount), 0.0f);
  shaper.begin();
  shaper.generate(heights);
  resetGround(physicalWorld, ground, std::move(heights), 0);
  if (build) rebuildGroundChain(physicalWorld, ground, filter);
}

void EntityFactory::setGroundFromTerrain(EntityHandle physicalWorld, EntityHandle ground, int32_t first,
                                         int32_t count) {
  ecs::Entity* entity = ground.get();
  if (entity == nullptr || scene == nullptr) return;
  b2Filter filter = scene->groundFilter(ground);
  chainFilterOf(*entity, filter);
  const std::vector<float>& base = scene->terrain().baseHeights;
  const auto size = static_cast<int64_t>(base.size());
  const int64_t begin = std::clamp<int64_t>(2 * int64_t{first}, 0, size);
  const int64_t end = std::clamp<int64_t>(2 * (int64_t{first} + count) + 1, begin, size);
  std::vector<float> heights(base.begin() + begin, base.begin() + end);
  resetGround(physicalWorld, ground, std::move(heights), static_cast<int32_t>(begin));
  rebuildGroundChain(physicalWorld, ground, filter);
}

void EntityFactory::setGroundStrip(EntityHandle physicalWorld, EntityHandle ground, const b2Filter& filter,
                                   int32_t knotStep, float offset, int32_t lower) {
  if (!ground.isAlive() || scene == nullptr || knotStep < 1) return;
  GroundStrip strip;
  for (int32_t index : scene->groundsPart().playableGroundIndices) {
    if (index < 0 || static_cast<size_t>(index) >= scene->grounds.size()) continue;
    const ecs::Entity* piece = scene->grounds[static_cast<size_t>(index)].get();
    const HeightMap2d* map = piece != nullptr ? piece->getComponent<HeightMap2d>() : nullptr;
    if (map != nullptr) strip.inputs.push_back(&map->heights);
  }
  strip.knotStep = knotStep;
  strip.offset = offset;
  strip.lower = lower;
  strip.begin();
  std::vector<float> heights;
  strip.generate(heights);
  strip.destroy();
  resetGround(physicalWorld, ground, std::move(heights), 0);
  rebuildGroundChain(physicalWorld, ground, filter);
}

void EntityFactory::rebuildGroundChain(EntityHandle physicalWorld, EntityHandle ground, const b2Filter& filter) {
  ecs::Entity* entity = ground.get();
  if (entity == nullptr || physicsOf(physicalWorld) == nullptr) return;
  const HeightMap2d* map = entity->getComponent<HeightMap2d>();
  if (map == nullptr) return;
  const auto chunks = static_cast<int32_t>(map->heights.size() / kChunkSamples);
  for (int32_t chunk = 0; chunk <= chunks; ++chunk) buildGroundBody(physicalWorld, ground, filter, chunk);
  const RigidBody* rigid = entity->getComponent<RigidBody>();
  if (rigid == nullptr || rigid->bodies.empty()) return;
  const float h = map->getHeight(kWallX);
  const b2Vec2 corners[4] = {{19.5f, h - 50.0f}, {19.5f, h + 50.0f}, {20.5f, h + 50.0f}, {20.5f, h - 50.0f}};
  b2PolygonShape wall;
  wall.Set(corners, 4);
  factory_detail::addFixture(rigid->bodies.front(), wall, 0.986f, 0.0f, 0.0f, false, filter);
}

void EntityFactory::buildGroundBody(EntityHandle physicalWorld, EntityHandle ground, const b2Filter& filter,
                                    int32_t chunk) {
  ecs::Entity* entity = ground.get();
  b2World* physics = physicsOf(physicalWorld);
  if (entity == nullptr || physics == nullptr || chunk < 0) return;
  const HeightMap2d* map = entity->getComponent<HeightMap2d>();
  if (map == nullptr) return;
  if (!entity->hasComponent<RigidBody>()) {
    const Position* at = entity->getComponent<Position>();
    b2Body* body = factory_detail::createBody(physics, b2_staticBody, at != nullptr ? at->x : 0.0f,
                                              at != nullptr ? at->y : 0.0f, ground);
    factory_detail::addBodyComponents(*entity, body, true);
    entity->addComponent<FixtureList>();
  }
  b2Body* body = entity->getComponent<RigidBody>()->bodies.front();
  FixtureList* fixtures = entity->getComponent<FixtureList>();
  if (fixtures == nullptr) fixtures = entity->addComponent<FixtureList>();
  const auto slot = static_cast<size_t>(chunk);
  if (slot < fixtures->segments.size() && fixtures->segments[slot] != nullptr) {
    body->DestroyFixture(fixtures->segments[slot]);
    fixtures->segments[slot] = nullptr;
  }

  const auto count = static_cast<int64_t>(map->heights.size());
  const int64_t first = int64_t{chunk} * kChunkSamples;
  const int64_t last = std::min(first + kChunkSamples, count - 1);
  // A chain needs two points; the spacing keeps them apart.
  if (last - first < 1 || !(map->spacing > kMinSpacing)) return;

  // Box2D's chains collide on the right of their point order: right to left
  // puts the solid side below the surface. The ghost points come from the
  // neighbouring samples, or extend the end segments at the ground's ends.
  std::vector<b2Vec2> points;
  points.reserve(static_cast<size_t>(last - first + 1));
  for (int64_t k = last; k >= first; --k) points.push_back(samplePoint(*map, k));
  const b2Vec2 right = last + 1 < count ? samplePoint(*map, last + 1) : 2.0f * points.front() - points[1];
  const b2Vec2 left = first > 0 ? samplePoint(*map, first - 1) : 2.0f * points.back() - points[points.size() - 2];
  b2ChainShape chain;
  chain.CreateChain(points.data(), static_cast<int32>(points.size()), right, left);
  if (fixtures->segments.size() <= slot) fixtures->segments.resize(slot + 1, nullptr);
  fixtures->segments[slot] = factory_detail::addFixture(body, chain, 0.86f, 0.0f, 0.0f, false, filter);
}

// The scene's grounds part builds its strips again through the factory:
// the chunks a changed stretch of samples covers.
void cSceneGrounds::rebuildGroundStrips(int32_t from, int32_t length, int32_t index) {
  const EntityHandle ground = getGround(index);
  const ecs::Entity* entity = ground.get();
  const HeightMap2d* map = entity != nullptr ? entity->getComponent<HeightMap2d>() : nullptr;
  if (map == nullptr) return;
  EntityFactory factory(&scene_, scene_.world);
  const int64_t first = int64_t{from} / 20;
  const int64_t last = (int64_t{from} + length) / 20;
  const EntityHandle physicalWorld = map->world;
  for (int64_t chunk = std::max<int64_t>(first, 0); chunk <= last && chunk <= INT32_MAX; ++chunk) {
    // A chunk past the samples has none and builds nothing.
    if (static_cast<uint64_t>(chunk) * 20 > map->heights.size()) break;
    factory.buildGroundBody(physicalWorld, ground, scene_.groundFilter(ground), static_cast<int32_t>(chunk));
  }
}

}  // namespace zqv
