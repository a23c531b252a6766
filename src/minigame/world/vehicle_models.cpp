// The vehicle records and the posing of the car models: chassis, wheels,
// brakes, springs and arms by name pattern, and the wreck break-up.
#include <box2d/box2d.h>

#include <cmath>
#include <cstring>

#include "gfx/shader_manager.h"
#include "kernel/clock.h"
#include "kernel/kernel.h"
#include "kernel/random.h"
#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/game_rule.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"
#include "minigame/world/internal/vehicles.h"
#include "minigame/world/jzvrender.h"
#include "minigame/world/vehicle_pose.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"

namespace zqv {

WorldObjectDesc InitWorldRecord() { return WorldObjectDesc{}; }

namespace pose {

MATRIX4 translation(float x, float y, float z) {
  MATRIX4 m;
  MatrixTranslation(&m, x, y, z);
  return m;
}
MATRIX4 identity() {
  MATRIX4 m;
  MatrixIdentity(&m);
  return m;
}

b2Body* mainBody(ecs::Entity* entity) {
  RigidBody* body = entity != nullptr ? entity->getComponent<RigidBody>() : nullptr;
  return body != nullptr && !body->bodies.empty() ? body->bodies[0] : nullptr;
}

void refillPartMatrices(WorldObjectDesc& record, cObjectEntry* model) {
  record.partMatrices.clear();
  for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    MATRIX4 m;
    mesh->GetMatrix(&m);
    record.partMatrices.push_back(m);
  }
}

}  // namespace pose

using namespace pose;

namespace {

bool tankMode() { return modeSettings().tankVehicle != 0; }
// The break-up and the lives belong to the modes whose soldier may die
// without ending the run.
bool wreckMode() { return modeSettings().soldierDeathNotFatal != 0; }
bool livesMode() { return modeSettings().soldierDeathNotFatal != 0; }

cObjectEntry* findModel(cManObject* objects, const std::string& name) {
  return objects != nullptr ? objects->Lookup(name) : nullptr;
}

// The mean position of the wheel set's part bodies (the wheels in use).
VECTOR3 setCentre(const WheelSet& set, int32_t parts) {
  VECTOR3 sum{0, 0, 0};
  int32_t n = 0;
  for (int32_t i = 0; i < parts && i < WheelSet::kSlots; ++i) {
    b2Body* body = set.bodies[i];
    if (body == nullptr) continue;
    sum.x += body->GetPosition().x;
    sum.y += body->GetPosition().y;
    ++n;
  }
  if (n > 0) {
    sum.x /= static_cast<float>(n);
    sum.y /= static_cast<float>(n);
  }
  return sum;
}

}  // namespace

void WorldVehicles::setupVehicleModels() {
  r.values.vehicle.layerWorldsSet = 0;
  r.buildVehicleRecords();
}

float WorldVehicles::worldLayerDepth(b2World* world, int32_t* layer) {
  VehicleValues& v = r.values.vehicle;
  if (v.layerWorldsSet == 0) {
    for (int32_t i = 0; i < 3; ++i) v.layerWorlds[i] = r.groundLayerWorld(i);
    v.layerWorldsSet = 1;
  }
  for (int32_t i = 0; i < 3; ++i) {
    if (world != nullptr && v.layerWorlds[i] == world) {
      if (layer != nullptr) *layer = i;
      return r.layerDepth(i + 1);
    }
  }
  return r.layerDepth(layer != nullptr ? *layer + 1 : 0);
}

void WorldVehicles::buildVehicleRecords() {
  r.vehicles.clear();
  r.vehicles.push_back(InitWorldRecord());
  Scene* scene = r.scene();
  if (scene != nullptr) {
    WorldObjectDesc& player = r.vehicles[0];
    player.entity = scene->player;
    const int32_t car = scene->currentCar;
    if (car >= 0 && car < static_cast<int32_t>(scene->carDefinitions.size())) {
      player.kind = scene->carDefinitions[static_cast<size_t>(car)].index;
      player.modelName = scene->carDefinitions[static_cast<size_t>(car)].name;
    }
    if (scene->gameRule != nullptr && scene->gameRule->name() == "gentlepush") {
      WorldObjectDesc golf = InitWorldRecord();
      golf.kind = 1;
      golf.modelName = "golfcar";
      golf.entity = scene->findVehicleByName("golfcar");
      r.vehicles.push_back(golf);
    }
  }
  for (size_t i = 0; i < r.vehicles.size(); ++i) {
    WorldObjectDesc& record = r.vehicles[i];
    record.exhaustNames.clear();
    record.wingTipNames.clear();
    cObjectEntry* model = findModel(r.objects, record.modelName);
    if (model == nullptr) continue;
    for (cMesh* mesh = model->FindMesh("kipuf*", nullptr); mesh != nullptr; mesh = model->FindMesh("kipuf*", mesh)) {
      record.exhaustNames.push_back(mesh->Name);
    }
    for (cMesh* mesh = model->FindMesh("szarnyveg*", nullptr); mesh != nullptr;
         mesh = model->FindMesh("szarnyveg*", mesh)) {
      record.wingTipNames.push_back(mesh->Name);
    }
  }
}

void WorldVehicles::updateVehicleRecords() {
  for (size_t i = 0; i < r.vehicles.size(); ++i) {
    WorldObjectDesc& record = r.vehicles[i];
    ecs::Entity* entity = record.entity.get();
    if (entity == nullptr) {
      r.buildVehicleRecords();
      // A rebuilt record whose entity is still dead is skipped, not rebuilt
      // for ever.
      if (r.vehicles.empty() || !r.vehicles[0].entity.isAlive()) return;
      i = static_cast<size_t>(-1);
      continue;
    }
    b2Body* body = mainBody(entity);
    if (body == nullptr) continue;
    const float v = body->GetLinearVelocity().Length();
    const float target = v * 3.6f / 45.0f;
    float z = 0;
    if (r.scene() != nullptr) {
      const Scene::EntityHandle ground = r.scene()->getGroundOf(record.entity);
      z = r.layerDepth(r.scene()->groundIndexOf(ground) + 1);
    }
    const float x = body->GetPosition().x, y = body->GetPosition().y;
    record.slope = ((y - 0.5f) - record.position[1]) / (x - record.position[0]);
    record.position[0] = x;
    record.position[1] = y - 0.5f;
    record.position[2] = z;
    record.speedFactor += r.frameTime * 5.0f * (target - record.speedFactor);
    const DualWheels* wheels = entity->getComponent<DualWheels>();
    record.wheelState = wheels != nullptr && wheels->exitTimerStarted == 4 ? 1 : 0;
  }
}

void WorldVehicles::updateWreckSequence(float dt) {
  WorldValues& w = r.values;
  VehicleValues& v = w.vehicle;
  if (w.wreckStage == 0) return;
  w.wreckTimer -= dt;
  if (w.wreckTimer < 0) {
    if (w.wreckStage > 5) {
      w.wreckTimer = 0;
      w.wreckStage = 10;
      antMenu* front = r.frontEnd();
      if (livesMode() && front != nullptr) front->worldValues().lives -= 1;
      if (front != nullptr && front->worldValues().lives <= 0 && livesMode()) {
        // The last life is gone: the run ends as a renderer end.
        if (Scene* s = r.scene()) {
          s->worldValues().gameState = 4;
          s->run.finishReason = 4;
          s->finishGame();
        }
      } else {
        if (r.scene() != nullptr) {
          ecs::Entity* player = r.scene()->player.get();
          if (extraSoldier* soldier = player != nullptr ? player->getComponent<extraSoldier>() : nullptr) {
            soldier->health = 100;
          }
        }
        w.wreckStage = 0;
      }
    } else if (w.wreckStage == 1) {
      r.spawnDustPuff();
      for (float& t : v.wreckTargets) t = static_cast<float>(NextRandom() % 10000) / 10000.0f * 360.0f;
      v.wreckTargets[39] = static_cast<float>(NextRandom() % 10000) / 10000.0f * 30.0f + 10.0f;
      w.wreckTimer = 0.5f;
      w.wreckStage = 2;
    } else {
      r.spawnDustPuff();
      w.wreckStage += 1;
      w.wreckTimer = static_cast<float>(NextRandom() % 10000) / 10000.0f * 0.4f + 0.4f;
    }
  }
  for (int32_t k = 0; k < 41; ++k) v.wreckAngles[k] += (v.wreckTargets[k] - v.wreckAngles[k]) * 1.5f * dt;
}

void WorldVehicles::poseWheelMeshes(cObjectEntry* model, const char* pattern, const VECTOR3& wheel, float spin,
                                    bool hasSpin, float compression, const VECTOR3& chassis, int32_t side) {
  if (model == nullptr) return;
  const VehicleValues& v = r.values.vehicle;
  const float roll = v.viewRotationOn != 0 ? v.viewRotationAngle : 0.0f;
  MATRIX4 w = rotateY((1.0f - compression) * 10.0f * kDegrees);
  if (side == 1) w = w * rotateY(-90.0f * kDegrees);
  if (hasSpin) w = w * rotateZ(spin);
  if (r.values.wreckStage != 0) w = w * rotateY(v.wreckAngles[39] * kDegrees);
  if (roll == 0) {
    w = w * translation(wheel.x, wheel.y, wheel.z);
  } else {
    w = w * translation(wheel.x - chassis.x, wheel.y - chassis.y, wheel.z - chassis.z) * rotateY(roll * kDegrees) *
        translation(chassis.x, chassis.y, chassis.z);
  }
  if (side == 2) w = w * translation(0, 0, 0.6f);
  if (side == 0) w = w * translation(0, 0, -0.6f);
  for (cMesh* mesh = model->FindMesh(pattern, nullptr); mesh != nullptr; mesh = model->FindMesh(pattern, mesh)) {
    mesh->SetMatrix(w);
    sMeshRenderState::Write(mesh->RenderState->TransformMode, -1);
  }
}

namespace {

float mountDistance(const VECTOR3& wheel, const VECTOR3& mount, const MATRIX4& chassis) {
  return (wheel.x - mount.x) * chassis.m[4] + (wheel.y - mount.y) * chassis.m[5] + (wheel.z - mount.z) * chassis.m[6] +
         0.3f;
}

}  // namespace

void WorldVehicles::poseSpringMeshes(cObjectEntry* model, const char* pattern, const VECTOR3& wheel,
                                     const VECTOR3& mount, const MATRIX4& chassis) {
  if (model == nullptr) return;
  const float d = mountDistance(wheel, mount, chassis);
  for (cMesh* mesh = model->FindMesh(pattern, nullptr); mesh != nullptr; mesh = model->FindMesh(pattern, mesh)) {
    MATRIX4 local;
    mesh->GetLocalMatrix(&local);
    mesh->SetMatrix(local * translation(0, d, 0) * chassis);
    sMeshRenderState::Write(mesh->RenderState->TransformMode, -1);
  }
}

void WorldVehicles::poseArmMeshes(cObjectEntry* model, const char* pattern, const VECTOR3& wheel, const VECTOR3& mount,
                                  const MATRIX4& chassis, int32_t wheelIndex, float springFactor) {
  if (model == nullptr) return;
  const float d = mountDistance(wheel, mount, chassis);
  float t = std::atan2(d, springFactor);
  if (wheelIndex == 3) t = -t;
  for (cMesh* mesh = model->FindMesh(pattern, nullptr); mesh != nullptr; mesh = model->FindMesh(pattern, mesh)) {
    MATRIX4 local;
    mesh->GetLocalMatrix(&local);
    mesh->SetMatrix(rotateX(t) * local * chassis);
    sMeshRenderState::Write(mesh->RenderState->TransformMode, -1);
  }
}

MATRIX4 vehicleModelMatrix(const VehicleMatrixInput& in) {
  MATRIX4 m = identity();
  if (!in.golfCar) m = m * rotateY(-90.0f * kDegrees);
  m = m * translation(0, -0.9f, 0);
  if (in.tankMode && in.index > 0) m = m * rotateY(180.0f * kDegrees);
  m = m * rotateZ(in.chassisAngle);
  m = m * rotateX((in.wobble + in.pitch) * kDegrees);
  if (in.rollAngle != 0) m = m * rotateY(in.rollAngle * kDegrees);
  if (in.wreckRunning) m = m * rotateY(in.wreckAngle * kDegrees);
  m = m * translation(in.position[0] + (in.golfCar ? 0.3f : 0.0f), in.position[1] + 0.5f,
                      in.position[2] + (in.golfCar ? 0.0f : 0.6f));
  return m;
}

namespace {

constexpr const char* kWheelPatterns[4] = {"kerek_balelso*", "kerek_balhatso*", "kerek_jobbelso*", "kerek_jobbhatso*"};
constexpr const char* kBrakePatterns[4] = {"fek_balelso*", "fek_balhatso*", "fek_jobbelso*", "fek_jobbhatso*"};
constexpr const char* kEightWheels[8] = {"RightWheel01", "RightWheel02", "RightWheel03", "RightWheel04",
                                         "LeftWheel01",  "LeftWheel02",  "LeftWheel03",  "LeftWheel04"};

}  // namespace

namespace {

// Nose up in degrees, from the heights of the two wheel sets.
float wheelPitch(const DualWheels* wheels) {
  if (wheels == nullptr) return 0;
  const int32_t parts = wheels->wheelsPerSet;
  const float h0 = setCentre(wheels->sets[0], parts).y;
  const float h1 = setCentre(wheels->sets[1], parts).y;
  return -std::atan2(h1 - h0, 1.4f) / kDegrees;
}

// The body's sway: towards a random target while the scene runs, kept
// within 5 degrees.
void swayWobble(const jzvrender& r, WorldObjectDesc& record) {
  if (r.scene() == nullptr || !r.scene()->isPaused()) {
    const float target = (static_cast<float>(NextRandom() % 20000) / 10000.0f - 1.0f) * 5.0f;
    record.wobble += (target - record.wobble) * r.frameTime * 2.0f;
  }
  record.wobble = std::fmin(5.0f, std::fmax(-5.0f, record.wobble));
}

VehicleMatrixInput matrixInputOf(const jzvrender& r, const WorldObjectDesc& record, ecs::Entity* entity, int32_t index,
                                 bool golfCar, float pitch) {
  const VehicleValues& v = r.values.vehicle;
  b2Body* chassis = pose::mainBody(entity);
  VehicleMatrixInput in;
  in.golfCar = golfCar;
  in.tankMode = tankMode();
  in.index = index;
  in.chassisAngle = chassis != nullptr ? chassis->GetAngle() : 0.0f;
  in.wobble = record.wobble;
  in.pitch = pitch;
  in.rollAngle = v.viewRotationOn != 0 ? v.viewRotationAngle : 0.0f;
  in.wreckRunning = r.values.wreckStage != 0;
  in.wreckAngle = v.wreckAngles[40];
  std::memcpy(in.position, record.position, sizeof in.position);
  return in;
}

// The tank flickers through the shine shader while it is damaged.
void setTankOpacity(const jzvrender& r, bool damaged) {
  const float opacity = damaged ? 0.85f - std::fabs(0.7f * std::sin(r.gameTime * 3.14159265f * 2.0f / 1.5f)) : 1.0f;
  if (cShader* shader = r.shaders != nullptr ? r.shaders->Lookup("light_texshine") : nullptr) {
    if (cShaderVariable* variable = shader->findVariable("tankopacity")) variable->setFloat(opacity);
  }
}

// Wheel w's brake, and its spring (front) or arm (rear) up to the chassis
// mount: the mean of this part in both sets.
void poseSuspension(jzvrender& r, cObjectEntry* model, const DualWheels& wheels, int32_t w, int32_t part,
                    const VECTOR3& position, float compression, const MATRIX4& matrix, float springFactor) {
  const VECTOR3 chassisPos{matrix.m[12], matrix.m[13], matrix.m[14]};
  r.poseWheelMeshes(model, kBrakePatterns[w], position, 0, false, compression, chassisPos, 1);
  b2Body* front = wheels.sets[0].bodies[part];
  b2Body* rear = wheels.sets[1].bodies[part];
  if (front == nullptr || rear == nullptr) return;
  const VECTOR3 mount{(front->GetPosition().x + rear->GetPosition().x) * 0.5f,
                      (front->GetPosition().y + rear->GetPosition().y) * 0.5f, position.z};
  if (w < 2) {
    r.poseSpringMeshes(model, w == 0 ? "felfugg_elso01*" : "felfugg_hatso01*", position, mount, matrix);
  } else {
    r.poseArmMeshes(model, w == 2 ? "felfugg_elso02*" : "felfugg_hatso02*", position, mount, matrix, w, springFactor);
  }
}

// Four wheels, or the eight of a tank's chain; a plain car's wheels also
// pose their suspension.
void poseWheels(jzvrender& r, cObjectEntry* model, const DualWheels& wheels, const WorldObjectDesc& record,
                const MATRIX4& matrix, const std::string& name, bool tank) {
  const bool golfCar = name == "golfcar";
  const bool eight = wheels.wheelsPerSet == 4;
  const float springFactor = name == "buggy02" ? 1.2f : 1.0f;
  const VECTOR3 chassisPos{matrix.m[12], matrix.m[13], matrix.m[14]};
  const int32_t count = eight ? 8 : 4;
  for (int32_t w = 0; w < count; ++w) {
    const int32_t set = eight ? ((w / 4) ^ 1) : ((w / 2) ^ 1);
    const int32_t part = eight ? ((~w) & 3) : ((~w) & 1);
    const WheelSet& wheelSet = wheels.sets[set];
    b2Body* body = wheelSet.bodies[part];
    if (body == nullptr) continue;
    const VECTOR3 position{body->GetPosition().x, body->GetPosition().y, record.position[2] + 0.6f};
    const float compression = wheelSet.factors[part];
    const int32_t side = golfCar ? (w < 2 ? 2 : 0) : 1;
    const char* pattern = eight ? kEightWheels[w] : kWheelPatterns[w];
    r.poseWheelMeshes(model, pattern, position, body->GetAngle(), true, compression, chassisPos, side);
    if (eight || golfCar || tank) continue;
    poseSuspension(r, model, wheels, w, part, position, compression, matrix, springFactor);
  }
}

}  // namespace

void WorldVehicles::updateVehicleModel(int32_t index, const std::string& name) {
  if (r.minigameMode() == 4) {
    r.updatePlaneModel(index, name);
    return;
  }
  WorldObjectDesc& record = r.vehicles[index];
  ecs::Entity* entity = record.entity.get();
  if (entity == nullptr) return;
  cObjectEntry* model = findModel(r.objects, name);
  DualWheels* wheels = entity->getComponent<DualWheels>();
  const float pitch = wheelPitch(wheels);
  swayWobble(r, record);
  const VehicleMatrixInput in = matrixInputOf(r, record, entity, index, name == "golfcar", pitch);
  if (model != nullptr) model->SetMatrix(identity());
  const MATRIX4 matrix = vehicleModelMatrix(in);
  if (index == 0) {
    std::memcpy(playerAxes, matrix.m, sizeof playerAxes);
    std::memcpy(r.playerPosition, matrix.m + 12, sizeof r.playerPosition);
  }
  const bool damaged = r.frontEnd() != nullptr && r.frontEnd()->worldValues().tankDamage > 0;
  if (in.tankMode) setTankOpacity(r, damaged);
  if (model == nullptr) return;
  for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    mesh->SetMatrix(matrix);
    if (in.tankMode) sMeshRenderState::Write(mesh->RenderState->Blend, damaged ? 1 : 0);
  }
  if (wreckMode()) {
    cXClock* clock = r.kernel != nullptr ? r.kernel->m_clock : nullptr;
    r.updateWreckSequence(clock != nullptr ? clock->GetElapsedTime() : 0.0f);
  }
  if (in.tankMode) r.poseTankTurret(model, matrix);
  if (wheels != nullptr) poseWheels(r, model, *wheels, record, matrix, name, in.tankMode);
  refillPartMatrices(record, model);
}

// --- the renderer's entries ---

void jzvrender::setupVehicleModels() { vehiclesPart->setupVehicleModels(); }
void jzvrender::buildVehicleRecords() { vehiclesPart->buildVehicleRecords(); }
void jzvrender::updateVehicleRecords() { vehiclesPart->updateVehicleRecords(); }
void jzvrender::updateVehicleModel(int32_t index, const std::string& name) {
  vehiclesPart->updateVehicleModel(index, name);
}
float jzvrender::worldLayerDepth(b2World* world, int32_t* layer) { return vehiclesPart->worldLayerDepth(world, layer); }
void jzvrender::updateWreckSequence(float dt) { vehiclesPart->updateWreckSequence(dt); }
void jzvrender::poseWheelMeshes(cObjectEntry* model, const char* pattern, const VECTOR3& wheel, float spin,
                                bool hasSpin, float compression, const VECTOR3& chassis, int32_t side) {
  vehiclesPart->poseWheelMeshes(model, pattern, wheel, spin, hasSpin, compression, chassis, side);
}
void jzvrender::poseSpringMeshes(cObjectEntry* model, const char* pattern, const VECTOR3& wheel, const VECTOR3& mount,
                                 const MATRIX4& chassis) {
  vehiclesPart->poseSpringMeshes(model, pattern, wheel, mount, chassis);
}
void jzvrender::poseArmMeshes(cObjectEntry* model, const char* pattern, const VECTOR3& wheel, const VECTOR3& mount,
                              const MATRIX4& chassis, int32_t wheelIndex, float springFactor) {
  vehiclesPart->poseArmMeshes(model, pattern, wheel, mount, chassis, wheelIndex, springFactor);
}
void jzvrender::poseTankTurret(cObjectEntry* model, const MATRIX4& modelMatrix) {
  vehiclesPart->poseTankTurret(model, modelMatrix);
}
void jzvrender::updatePlaneRecord(WorldObjectDesc& record) { vehiclesPart->updatePlaneRecord(record); }
void jzvrender::posePlaneWheels(int32_t index, const char* first, const char* second, const float point[3], float angle,
                                float extension, float gearOffset) {
  vehiclesPart->posePlaneWheels(index, first, second, point, angle, extension, gearOffset);
}
void jzvrender::updatePlaneModel(int32_t index, const std::string& name) {
  vehiclesPart->updatePlaneModel(index, name);
}

}  // namespace zqv
