// The car creators, the car builder and the chassis, wheel, suspension and
// turret builders.
#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_weld_joint.h>
#include <box2d/b2_wheel_joint.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "minigame/components/ai_components.h"
#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/factory/body_building.h"
#include "minigame/factory/entity_factory.h"
#include "minigame/framework/ecs/entity_manager.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/render/convex_decomposition.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/internal/scene_cars.h"
#include "minigame/state/scene.h"

namespace zqv {

using factory_detail::physicsOf;

namespace {

constexpr int32_t kMaxPieces = 200;
constexpr float kMassPointRadius = 0.2f;
constexpr float kMassPointArea = 0.12566371f;  // pi x 0.2 x 0.2

bool tankMode() {
  const int32_t mode = modeSettings().mode;
  return mode == 1 || mode == 5;
}

// The chassis's convex pieces (at most 200, each of at most eight points);
// none when the outline does not decompose.
std::vector<std::vector<VECTOR2>> convexPieces(const std::vector<VECTOR2>& outline) {
  std::vector<std::vector<VECTOR2>> pieces;
  if (outline.size() < 3) return pieces;
  std::vector<b2Vec2> points;
  points.reserve(outline.size());
  for (const VECTOR2& p : outline) points.emplace_back(p.x, p.y);
  std::vector<convex::DecompPolygon> results;
  const int32_t count = convex::decomposeConvex(convex::DecompPolygon(points), results, kMaxPieces);
  if (count <= 0) return pieces;
  for (const convex::DecompPolygon& result : results) {
    std::vector<VECTOR2>& piece = pieces.emplace_back();
    for (const b2Vec2& p : result.getVertexVecs()) piece.push_back(VECTOR2{p.x, p.y});
  }
  return pieces;
}

// Whether Box2D's hull of the points has an area: at least three points
// apart by more than its weld distance, not on one line.
bool formsPolygon(const b2Vec2* points, int32_t n) {
  if (n < 3) return false;
  const float weld = 0.25f * b2_linearSlop * b2_linearSlop;
  for (int32_t i = 1; i < n; ++i) {
    if (b2DistanceSquared(points[0], points[i]) <= weld) continue;
    const b2Vec2 edge = points[i] - points[0];
    for (int32_t j = 1; j < n; ++j) {
      if (std::fabs(b2Cross(edge, points[j] - points[0])) > 1e-6f) return true;
    }
  }
  return false;
}

// A polygon fixture of up to eight of the points, x times m; none for
// fewer than three usable points.
void addPolygon(b2Body* body, const std::vector<VECTOR2>& points, size_t first, size_t count, float m,
                const b2FixtureDef& definition) {
  b2Vec2 vertices[b2_maxPolygonVertices];
  int32_t n = 0;
  for (size_t i = first; i < first + count && n < b2_maxPolygonVertices; ++i) {
    vertices[n++] = b2Vec2(points[i].x * m, points[i].y);
  }
  if (!formsPolygon(vertices, n)) return;
  b2PolygonShape shape;
  shape.Set(vertices, n);
  b2FixtureDef fixture = definition;
  fixture.shape = &shape;
  body->CreateFixture(&fixture);
}

// The direction a tank drives in (its AI's direction value), else 1.
float directionOf(const EntityHandle& car) {
  const ecs::Entity* entity = car.get();
  const AITankControl* tank = entity != nullptr ? entity->getComponent<AITankControl>() : nullptr;
  return tank != nullptr ? static_cast<float>(tank->level) : 1.0f;
}

// Motor speeds and torques of both sets by the set size.
void setMotors(DualWheels& wheels, const CarTuning& parameters, const CarDefinition& row) {
  const float chip = parameters.chip + 1.0f;
  const float torque = parameters.torque * chip;
  const float ratio = parameters.torqueRatio;
  for (WheelSet& set : wheels.sets) {
    for (int32_t k = 0; k < WheelSet::kSlots; ++k) {
      set.motorSpeed[k] = -(parameters.topSpeed + parameters.extraSpeed) * chip / row.wheelRadius[k];
    }
    set.motorTorque[0] = torque * ratio;
    set.motorTorque[1] = set.count == 4 ? torque * ratio : torque * (1 - ratio);
    set.motorTorque[2] = torque * (1 - ratio);
    set.motorTorque[3] = torque * (1 - ratio);
  }
}

void setSpring(b2WheelJoint* joint, const CarTuning& parameters) {
  float stiffness = 0;
  float damping = 0;
  b2LinearStiffness(stiffness, damping, parameters.frequencyHz, parameters.dampingRatio, joint->GetBodyA(),
                    joint->GetBodyB());
  joint->SetStiffness(stiffness);
  joint->SetDamping(damping);
}

void reloadNitro(Nitro& nitro, const CarTuning& parameters, int32_t count) {
  nitro.charges = std::max(count - 1, 0);
  if (count > 0) nitro.capacity = nitro.amount = parameters.nitroCapacity * 0.5;
  nitro.charger = parameters.nitroCharger;
  std::printf("Nitro::reload():%d\n", nitro.charges);
}

void setSoldier(ecs::Entity& car, const char* kind, float energy, int32_t tank) {
  extraSoldier* soldier = car.getComponent<extraSoldier>();
  if (soldier == nullptr) soldier = car.addComponent<extraSoldier>();
  soldier->kind = kind;
  soldier->health = energy;
  soldier->maxHealth = energy;
  soldier->mode = tank;
}

}  // namespace

namespace factory_detail {

void clearCollisionState(ecs::Entity& entity) {
  CollisionState* collision = entity.getComponent<CollisionState>();
  if (collision == nullptr) return;
  collision->touching = 0;
  collision->airTime = 0;
  collision->contactTime = 0;
  collision->rotation = collision->maxRotation = collision->minRotation = 0;
}

}  // namespace factory_detail

float EntityFactory::wheelRadius(int32_t carIndex, int32_t wheel) const {
  if (scene == nullptr || carIndex < 0 || static_cast<size_t>(carIndex) >= scene->carDefinitions.size() || wheel < 0 ||
      wheel >= 4) {
    return 1.0f;
  }
  return scene->carDefinitions[static_cast<size_t>(carIndex)].wheelRadius[wheel];
}

b2Body* EntityFactory::buildCarChassis(const EntityHandle& car, b2World* physics, const b2Filter& filter,
                                       const VECTOR2& position, const std::vector<VECTOR2>& outline,
                                       const VECTOR2 mountPoints[4], const float mountMasses[4], float extraMass,
                                       const CarTuning* parameters) {
  const float m = directionOf(car);
  const CarTuning defaults;
  const CarTuning& values = parameters != nullptr ? *parameters : defaults;
  b2Body* body = factory_detail::createBody(physics, b2_dynamicBody, position.x, position.y + 1, car);
  b2FixtureDef definition;
  definition.friction = 0.2f;
  definition.restitution = 0;
  definition.density = 1.0f;
  definition.filter = filter;
  const std::vector<std::vector<VECTOR2>> pieces = convexPieces(outline);
  if (pieces.empty()) {
    addPolygon(body, outline, 0, outline.size(), m, definition);
  } else {
    for (const std::vector<VECTOR2>& piece : pieces) addPolygon(body, piece, 0, piece.size(), m, definition);
  }
  const ecs::Entity* entity = car.get();
  const DualWheels* wheels = entity != nullptr ? entity->getComponent<DualWheels>() : nullptr;
  const int32_t total = wheels != nullptr ? std::clamp(wheels->wheelsPerSet, 0, 4) : 0;
  b2Filter none;
  none.categoryBits = 0x0001;
  none.maskBits = 0;
  none.groupIndex = 0;
  for (int32_t k = 0; k < total; ++k) {
    if (mountMasses[k] == 0) continue;
    // Weight where the wheel hangs: it moves the centre of mass and touches
    // nothing.
    b2CircleShape circle;
    circle.m_radius = kMassPointRadius;
    circle.m_p.Set(mountPoints[k].x, mountPoints[k].y);
    factory_detail::addFixture(body, circle, 0, 0, mountMasses[k] / kMassPointArea, true, none);
  }
  setBodyMass(body, std::max(values.chassisMass + values.fat + extraMass, 1.0f));
  body->SetSleepingAllowed(false);
  body->SetAwake(true);
  return body;
}

void EntityFactory::buildWheelSet(EntityHandle physicalWorld, const EntityHandle& car, const VECTOR2& position,
                                  const CarTuning& parameters, const CarDefinition& row, int32_t setIndex) {
  b2World* physics = physicsOf(physicalWorld);
  ecs::Entity* entity = car.get();
  DualWheels* wheels = entity != nullptr ? entity->getComponent<DualWheels>() : nullptr;
  if (physics == nullptr || wheels == nullptr) return;
  if (setIndex < 0 || setIndex > 1) {
    std::printf("ERROR fixarray[index] \n");
    setIndex = 0;
  }
  WheelSet& set = wheels->sets[setIndex];
  const int32_t total = std::clamp(wheels->wheelsPerSet, 0, 4);
  for (int32_t k = 0; k < total; ++k) {
    b2Body* body = factory_detail::createBody(physics, b2_dynamicBody, position.x + row.wheelOffset[k].x,
                                              position.y + row.wheelOffset[k].y, car);
    set.bodies[k] = body;
    body->SetSleepingAllowed(false);
    body->SetAwake(true);
    b2CircleShape circle;
    circle.m_radius = row.wheelRadius[k];
    factory_detail::addFixture(body, circle, parameters.friction, 0, 1.0f, false, scene->collisionFilter(4, 0));
    set.factors[k] = row.wheelRadius[k];
    setBodyMass(body, parameters.wheelMass);
    body->SetSleepingAllowed(false);
    body->SetAwake(true);
  }
  for (int32_t k = 0; k < total; ++k) {
    b2Body* body = set.bodies[k];
    if (body == nullptr || body->GetType() == b2_staticBody) continue;
    body->SetLinearVelocity(b2Vec2(0, 0));
    body->SetAngularVelocity(0);
  }
}

void EntityFactory::buildWheelJoints(EntityHandle physicalWorld, const EntityHandle& car, b2Body* chassis,
                                     int32_t setIndex, const CarTuning& parameters) {
  b2World* physics = physicsOf(physicalWorld);
  ecs::Entity* entity = car.get();
  DualWheels* wheels = entity != nullptr ? entity->getComponent<DualWheels>() : nullptr;
  if (physics == nullptr || wheels == nullptr || chassis == nullptr) return;
  if (setIndex < 0 || setIndex > 1) {
    std::printf("ERROR fixarray[index] \n");
    setIndex = 0;
  }
  WheelSet& set = wheels->sets[setIndex];
  for (int32_t k = 0; k < std::clamp(wheels->wheelsPerSet, 0, 4); ++k) {
    b2Body* wheel = set.bodies[k];
    if (wheel == nullptr) continue;
    b2WheelJointDef definition;
    definition.Initialize(chassis, wheel, wheel->GetPosition(), b2Vec2(0, 1));
    definition.enableMotor = true;
    definition.maxMotorTorque = 0;
    definition.motorSpeed = 0;
    // Both masses are final here, so the spring's stiffness holds.
    b2LinearStiffness(definition.stiffness, definition.damping, parameters.frequencyHz, parameters.dampingRatio,
                      chassis, wheel);
    set.joints[k] = physics->CreateJoint(&definition);
  }
}

void EntityFactory::buildTurretMount(EntityHandle& out, EntityHandle physicalWorld, const EntityHandle& car,
                                     b2Body* chassis) {
  b2World* physics = physicsOf(physicalWorld);
  ecs::Entity* entity = car.get();
  RigidBody* rigid = entity != nullptr ? entity->getComponent<RigidBody>() : nullptr;
  if (physics == nullptr || rigid == nullptr || chassis == nullptr) return;
  const float m = directionOf(car);
  const float d = static_cast<float>(0.1 - static_cast<double>(m) * 0.2);
  const b2Vec2 at = chassis->GetPosition();
  b2Body* mount = factory_detail::createBody(physics, b2_dynamicBody, at.x + d, at.y + 2 + 0.4f, car);
  mount->SetSleepingAllowed(false);
  mount->SetAwake(true);
  b2CircleShape circle;
  circle.m_radius = 0.05f;
  b2Filter none;
  none.categoryBits = 0x0001;
  none.maskBits = 0;
  none.groupIndex = -1;
  factory_detail::addFixture(mount, circle, 0, 0, 1.0f, false, none);
  rigid->bodies.push_back(mount);
  b2WeldJointDef weld;
  weld.Initialize(chassis, mount, b2Vec2(at.x + d, at.y + 2));
  b2AngularStiffness(weld.stiffness, weld.damping, 30.0f, 5.0f, chassis, mount);
  weld.collideConnected = true;
  physics->CreateJoint(&weld);
  out = car;
}

void EntityFactory::createPlayerCar(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground, float x,
                                    float y, const CarDefinition* definition) {
  createCar(out, physicalWorld, ground, x, y, definition, true);
}

void EntityFactory::createAICar(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground, float x, float y,
                                const CarDefinition* definition) {
  createCar(out, physicalWorld, ground, x, y, definition, false);
}

void EntityFactory::createCar(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground, float x, float y,
                              const CarDefinition* definition, bool player) {
  if (physicsOf(physicalWorld) == nullptr || world == nullptr) return;
  out = world->entities->createEntity();
  setEntityName(out, player ? "car" : "aicar");
  ecs::Entity* car = out.get();
  CarInfo* info = car->addComponent<CarInfo>();
  info->setCarIndex(definition != nullptr ? definition->index : 0);
  CarControls* controls = car->addComponent<CarControls>();
  if (player) {
    const int32_t mode = modeSettings().mode;
    if (mode == 2 || mode == 3 || mode == 4 || mode == 7) car->addComponent<carFriction>();
    const int32_t keys[10] = {262, 263, 44, 46, 46, 44, 264, 78, 265, 32};
    std::copy(std::begin(keys), std::end(keys), controls->keys);
  } else {
    car->addComponent<AIControl>();
  }
  car->addComponent<CollisionState>(ground);
  car->addComponent<GroundInfo>(ground, 3);
  buildCar(physicalWorld, out, x, y, &info->tuning);
}

namespace {

// The run state starts again; the parameters are the given ones, else the
// car's own.
CarTuning resetCarParameters(ecs::Entity& entity, const CarTuning* parameters) {
  CarTuning values;
  if (CarInfo* info = entity.getComponent<CarInfo>()) {
    info->resetRunState();
    values = parameters != nullptr ? *parameters : info->tuning;
  } else {
    entity.addComponent<CarInfo>();
    if (parameters != nullptr) values = *parameters;
  }
  return values;
}

// The car's row of the car table; an empty row past its end.
const CarDefinition& carRow(const Scene& scene, const CarInfo& info) {
  static const CarDefinition kNoRow;
  const size_t rowIndex = static_cast<size_t>(std::max(info.carIndex, 0));
  return rowIndex < scene.carDefinitions.size() ? scene.carDefinitions[rowIndex] : kNoRow;
}

// Tracking, and the soldier (or plane) the mode puts in the car.
void addModeComponents(ecs::Entity& entity) {
  if (!entity.hasComponent<extraTrackInfo>()) entity.addComponent<extraTrackInfo>(0, 2);
  if (!entity.hasComponent<extraCollider>()) entity.addComponent<extraCollider>();
  const int32_t mode = modeSettings().mode;
  if (tankMode()) {
    setSoldier(entity, "tank", 100.0f, 1);
  } else if (mode == 4) {
    if (!entity.hasComponent<airplane1>()) entity.addComponent<airplane1>();
    setSoldier(entity, "repcsi", 300.0f, 0);
  } else if (mode == 6 || mode == 7) {
    setSoldier(entity, "car", 100.0f, 0);
  }
}

// A rebuild starts clean; the old bodies go with their components.
void removeBuiltComponents(ecs::Entity& entity) {
  for (int32_t type :
       {ecs::componentTypeId<EngineSound>(), ecs::componentTypeId<DualWheels>(), ecs::componentTypeId<ControlState>(),
        ecs::componentTypeId<Position>(), ecs::componentTypeId<Rotation>(), ecs::componentTypeId<RigidBody>(),
        ecs::componentTypeId<Fuel>(), ecs::componentTypeId<Nitro>(), ecs::componentTypeId<CollisionCache>()}) {
    entity.removeComponent(type);
  }
}

// The engine sound of the current car (or the aircraft's), a full tank and
// the run's nitro.
void addEngineFuelNitro(ecs::Entity& entity, const Scene& scene, const CarTuning& values) {
  EngineSound* sound = entity.addComponent<EngineSound>();
  const size_t current = static_cast<size_t>(std::max(scene.currentCar, 0));
  const std::string carName = current < scene.carDefinitions.size() ? scene.carDefinitions[current].name : "";
  sound->names[0] = scene.driveValues().aircraftMode != 0 ? "rep1_high" : (carName + "_high").substr(0, 91);
  sound->names[1] = scene.driveValues().aircraftMode != 0 ? "rep1_idle" : (carName + "_idle").substr(0, 91);
  Fuel* fuel = entity.addComponent<Fuel>();
  fuel->capacity = fuel->amount = values.fuelCapacity;
  Nitro* nitro = entity.addComponent<Nitro>();
  nitro->capacity = nitro->amount = 0;
  reloadNitro(*nitro, values, scene.driveValues().nitroCount);
  std::printf("refill %d \n", nitro->charges);
}

// The AI's state and the contact bookkeeping.
void resetDrivingState(ecs::Entity& entity) {
  if (AIControl* ai = entity.getComponent<AIControl>()) {
    ai->status = behave::Running;
    ai->timeStep = 1.0 / 60.0;
    ai->finishTime = 0;
    ai->atExit = 0;
  }
  factory_detail::clearCollisionState(entity);
  entity.addComponent<CollisionCache>();
  entity.addComponent<ControlState>();
}

// Two wheel sets of two (a tank's of four) with their motors, and the
// default gears.
void addWheelSets(EntityHandle car, const Scene& scene, const CarTuning& values, const CarDefinition& row) {
  DualWheels* wheels = car.get()->addComponent<DualWheels>();
  setDefaultGearTable(car);
  const int32_t perSet = tankMode() ? 4 : 2;
  wheels->wheelsPerSet = perSet;
  for (WheelSet& set : wheels->sets) {
    set.count = perSet;
    set.drive = scene.driveValues().driveValue;
  }
  setMotors(*wheels, values, row);
}

}  // namespace

void EntityFactory::buildCar(EntityHandle physicalWorld, EntityHandle car, float x, float y,
                             const CarTuning* parameters) {
  b2World* physics = physicsOf(physicalWorld);
  ecs::Entity* entity = car.get();
  if (physics == nullptr || entity == nullptr || scene == nullptr) return;
  CarTuning values = resetCarParameters(*entity, parameters);
  const CarDefinition& row = carRow(*scene, *entity->getComponent<CarInfo>());
  addModeComponents(*entity);
  removeBuiltComponents(*entity);
  addEngineFuelNitro(*entity, *scene, values);
  resetDrivingState(*entity);
  addWheelSets(car, *scene, values, row);
  // The bodies: the chassis, the wheels and their joints.
  b2Body* chassis = buildCarChassis(car, physics, scene->collisionFilter(2, 0), VECTOR2{x, y}, row.outline,
                                    row.mountPoint, row.mountMass, row.extraMass, &values);
  chassis->SetLinearDamping(0.1f);
  for (int32_t set = 0; set < 2; ++set) buildWheelSet(physicalWorld, car, VECTOR2{x, y}, values, row, set);
  for (int32_t set = 0; set < 2; ++set) buildWheelJoints(physicalWorld, car, chassis, set, values);
  entity->addComponent<RigidBody>(chassis);
  const b2Transform& pose = chassis->GetTransform();
  entity->addComponent<Position>(pose.p.x, pose.p.y);
  entity->addComponent<Rotation>(pose.q.s, pose.q.c);
  // The turret's mount, its soldier pointing back at the car.
  if (tankMode()) {
    EntityHandle mounted;
    buildTurretMount(mounted, physicalWorld, car, chassis);
    if (extraSoldier* soldier = entity->getComponent<extraSoldier>()) soldier->link = mounted;
  }
  entity->addComponent<DepthInfo>(row.value4, 2.0f, 0.0f);
  if (!entity->hasComponent<extraXP>()) entity->addComponent<extraXP>();
  if (!entity->hasComponent<extraCarInfo>()) entity->addComponent<extraCarInfo>();
  scene->driveValues().carBuilt = 1;
}

void EntityFactory::applyCarParameters(EntityHandle physicalWorld, EntityHandle car, const CarTuning* parameters) {
  ecs::Entity* entity = car.get();
  CarInfo* info = entity != nullptr ? entity->getComponent<CarInfo>() : nullptr;
  if (info == nullptr || scene == nullptr) return;
  (void)physicalWorld;
  info->resetRunState();
  const CarTuning values = parameters != nullptr ? *parameters : info->tuning;
  Fuel* fuel = entity->getComponent<Fuel>();
  if (fuel == nullptr) fuel = entity->addComponent<Fuel>();
  fuel->capacity = fuel->amount = values.fuelCapacity;
  if (Nitro* nitro = entity->getComponent<Nitro>()) {
    if (scene->driveValues().nitroCount > 0) {
      nitro->capacity = nitro->amount = values.nitroCapacity * 0.5;
      std::printf("Nitro::reload():%d\n", nitro->charges);
    }
    nitro->charger = values.nitroCharger;
  }
  DualWheels* wheels = entity->getComponent<DualWheels>();
  if (wheels == nullptr) return;
  static const CarDefinition kNoRow;
  const size_t rowIndex = static_cast<size_t>(std::max(info->carIndex, 0));
  const CarDefinition& row = rowIndex < scene->carDefinitions.size() ? scene->carDefinitions[rowIndex] : kNoRow;
  for (WheelSet& set : wheels->sets) set.drive = scene->driveValues().driveValue;
  setMotors(*wheels, values, row);
  for (WheelSet& set : wheels->sets) {
    for (int32_t k = 0; k < std::clamp(set.count, 0, 4); ++k) {
      if (b2Body* body = set.bodies[k]) {
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext()) {
          fixture->SetFriction(values.friction);
        }
      }
      if (set.joints[k] != nullptr && set.joints[k]->GetType() == e_wheelJoint) {
        setSpring(static_cast<b2WheelJoint*>(set.joints[k]), values);
      }
    }
  }
}

void EntityFactory::rebuildCarParameters(EntityHandle& out, EntityHandle physicalWorld, EntityHandle car,
                                         const CarDefinition* definition) {
  ecs::Entity* entity = car.get();
  CarInfo* info = entity != nullptr ? entity->getComponent<CarInfo>() : nullptr;
  if (info == nullptr) return;
  if (definition != nullptr) {
    info->setCarIndex(definition->index);
  } else {
    info->loadParameters();
  }
  applyCarParameters(physicalWorld, car, nullptr);
  out = car;
}

// The scene's cars part builds a car again in place through the factory.
void cSceneCars::placeCar(const EntityHandle& car, float x, float y) {
  if (car.get() == nullptr) return;
  EntityFactory(&scene_, scene_.world).buildCar(scene_.worldOf(car), car, x, y, nullptr);
}

}  // namespace zqv
