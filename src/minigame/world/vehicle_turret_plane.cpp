// The tank turret on its posed chassis and the planes of the flying game,
// both publishing the scene's effect points.
#include <box2d/box2d.h>

#include <cmath>
#include <cstring>

#include "minigame/components/physics_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"
#include "minigame/world/internal/vehicles.h"
#include "minigame/world/jzvrender.h"
#include "minigame/world/vehicle_pose.h"
#include "minigame/world/world_helpers.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"

namespace zqv {

using namespace pose;

namespace {

constexpr float kTurretPi = 3.14159265358979f;

enum TurretRole { NOT_POSED, HIDDEN, RAM, GUN, GUN_PIVOT, CABIN, PLAIN, SHOT1 };

struct TurretEntry {
  const char* name;
  TurretRole role;
  int32_t point;  // -1 none
};

constexpr TurretEntry kTurretTable[] = {
    {"hydra1", RAM, -1},  {"hydra2", RAM, -1},  {"MachineGun", GUN, -1}, {"MachineGunPivot", GUN_PIVOT, 4},
    {"Cabin", CABIN, -1}, {"Cso", PLAIN, -1},   {"csavo", PLAIN, 0},     {"loves1", SHOT1, 1},
    {"loves2", PLAIN, 2}, {"loves3", PLAIN, 3}, {"Box048", HIDDEN, -1},  {"Box074", HIDDEN, -1},
};

const TurretEntry* turretEntry(const std::string& name) {
  for (const TurretEntry& entry : kTurretTable) {
    if (name == entry.name) return &entry;
  }
  return nullptr;
}

MATRIX4 baseRotation(const cMesh* mesh) {
  MATRIX4 m;
  mesh->GetBaseRotation(&m);
  normalizeRotationRows(m);
  return m;
}

MATRIX4 baseInverseRotation(const cMesh* mesh) {
  MATRIX4 m;
  mesh->GetBaseInverseRotation(&m);
  normalizeRotationRows(m);
  return m;
}

MATRIX4 localOf(const cMesh* mesh) {
  MATRIX4 m;
  mesh->GetLocalMatrix(&m);
  return m;
}

void publishPoint(Scene* scene, int32_t point, const MATRIX4& m) {
  if (point >= 0 && scene != nullptr) scene->worldValues().effectPoints[point] = {m.m[12], m.m[13], m.m[14]};
}

}  // namespace

void WorldVehicles::poseTankTurret(cObjectEntry* model, const MATRIX4& modelMatrix) {
  if (model == nullptr) return;
  VehicleValues& v = r.values.vehicle;
  const float a = r.soldierState[2] * kDegrees;
  const float aGun = a + (r.minigameMode() == 5 ? kTurretPi / 2 : 0.0f);
  const float spin = r.scene() != nullptr && r.scene()->worldValues().gunSmokeTime > 0 ? r.gameTime * 5.0f : 0.0f;
  cMesh* cabin = model->GetMesh("Cabin");
  cMesh* gun = model->GetMesh("MachineGun");
  const bool capture = r.values.turretRestCapture != 0;

  int32_t meshCount = 0;
  for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) ++meshCount;
  if (static_cast<int32_t>(v.turretRest.size()) < meshCount) v.turretRest.resize(static_cast<size_t>(meshCount));

  int32_t k = 0;
  for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next, ++k) {
    const TurretEntry* entry = turretEntry(mesh->Name);
    if (entry == nullptr) continue;
    if (entry->role == HIDDEN) {
      sMeshRenderState::Write(mesh->RenderState->Visible, 0);
      continue;
    }
    TurretRest& rest = v.turretRest[static_cast<size_t>(k)];
    if (capture) {
      const cMesh* frame = entry->role == SHOT1 && gun != nullptr ? gun : mesh;
      rest.local = localOf(frame);
      rest.baseRotation = baseRotation(frame);
      rest.baseInverseRotation = baseInverseRotation(frame);
      const cMesh* cabinFrame = cabin != nullptr ? cabin : mesh;
      rest.cabinLocal = localOf(cabinFrame);
      rest.cabinBaseRotation = baseRotation(cabinFrame);
      rest.cabinBaseInverseRotation = baseInverseRotation(cabinFrame);
      rest.transformMode = sMeshRenderState::Read(mesh->RenderState->TransformMode);
      mesh->GetMatrix(&rest.model);
    }
    MATRIX4 own = identity();
    bool hasOwn = true;
    switch (entry->role) {
      case RAM: own = rotateX(-a); break;
      case GUN:
      case GUN_PIVOT:
      case SHOT1: own = rotateX(aGun); break;
      default: hasOwn = false; break;
    }
    const bool isCabin = entry->role == CABIN;
    MATRIX4 m = entry->role == GUN ? rotateZ(spin) : identity();
    if (hasOwn) m = m * rest.baseInverseRotation * own * rest.baseRotation;
    const float dx = isCabin ? 0.0f : rest.local.m[12] - rest.cabinLocal.m[12];
    const float dy = isCabin ? 0.0f : rest.local.m[13] - rest.cabinLocal.m[13];
    const float dz = isCabin ? 0.0f : rest.local.m[14] - rest.cabinLocal.m[14];
    MATRIX4 turret = rest.cabinBaseInverseRotation * rotateX(a);
    if (r.values.wreckStage != 0) turret = turret * rotateY(v.wreckAngles[k < 41 ? k : 40] * kDegrees);
    turret = turret * rest.cabinBaseRotation;
    m = m * translation(dx, dy, dz) * turret * translation(-dx, -dy, -dz) * rest.local * modelMatrix;
    if (entry->role == SHOT1 && gun != nullptr) {
      // The shot sits at its own rest offset from the gun.
      const MATRIX4 own1 = localOf(mesh);
      m = translation(own1.m[12] - rest.local.m[12], own1.m[13] - rest.local.m[13], own1.m[14] - rest.local.m[14]) * m;
    }
    sMeshRenderState::Write(mesh->RenderState->TransformMode, -1);
    mesh->SetMatrix(m);
    publishPoint(r.scene(), entry->point, m);
  }
  if (capture) r.values.turretRestCapture = 0;
}

void WorldVehicles::updatePlaneRecord(WorldObjectDesc& record) {
  ecs::Entity* entity = record.entity.get();
  b2Body* body = mainBody(entity);
  if (body == nullptr) return;
  const float v = body->GetLinearVelocity().Length();
  record.speedFactor += r.frameTime * 5.0f * (v * 3.6f / 45.0f - record.speedFactor);
  record.planePosition[0] = body->GetPosition().x;
  record.planePosition[1] = body->GetPosition().y;
  record.planePosition[2] = 0.5f;
  record.bodyAngle = body->GetAngle();
  if (const DualWheels* wheels = entity->getComponent<DualWheels>()) {
    const WheelSet& set = wheels->sets[0];
    auto gear = [&](int32_t wheel, float point[3], float& angle, float& extension) {
      b2Body* wheelBody = set.bodies[wheel];
      if (wheelBody != nullptr) {
        point[0] = wheelBody->GetPosition().x;
        point[1] = wheelBody->GetPosition().y;
        point[2] = record.planePosition[2];
        angle = wheelBody->GetAngle();
      }
      extension = std::fmin(1.0f, std::fmax(0.0f, 2.0f * set.wheelState[wheel] - 1.0f));
    };
    gear(1, record.gearPointA, record.gearAngleA, record.gearExtensionA);
    gear(0, record.gearPointB, record.gearAngleB, record.gearExtensionB);
  }
  if (const Fuel* fuel = entity->getComponent<Fuel>()) record.engineValue = static_cast<float>(fuel->amount);
}

void WorldVehicles::posePlaneWheels(int32_t index, const char* first, const char* second, const float point[3],
                                    float angle, float extension, float gearOffset) {
  if (r.scene() != nullptr && r.scene()->heightAboveGround() > 1.0f) angle = 0;
  const MATRIX4 w = rotateX((1.0f - extension) * 5.0f * kDegrees) * rotateZ(angle) *
                    translation(point[0], point[1] - gearOffset, point[2]);
  cObjectEntry* model = r.objects != nullptr ? r.objects->Lookup(r.vehicles[index].modelName) : nullptr;
  if (model == nullptr) return;
  for (const char* name : {first, second}) {
    if (name == nullptr) continue;
    cMesh* mesh = model->GetMesh(name);
    if (mesh == nullptr) continue;
    const MATRIX4 local = localOf(mesh);
    mesh->SetMatrix(w * translation(0, 0, local.m[14]));
    sMeshRenderState::Write(mesh->RenderState->TransformMode, -1);
  }
}

void WorldVehicles::updatePlaneModel(int32_t index, const std::string& name) {
  WorldObjectDesc& record = r.vehicles[index];
  ecs::Entity* entity = record.entity.get();
  if (entity == nullptr) return;
  r.updatePlaneRecord(record);
  cObjectEntry* model = r.objects != nullptr ? r.objects->Lookup(name) : nullptr;
  if (model != nullptr) model->SetMatrix(translation(r.worldOffset.x, r.worldOffset.y, r.worldOffset.z));
  if (name == "repcsi3") {
    r.posePlaneWheels(index, "kerek01", nullptr, record.gearPointB, record.gearAngleB, record.gearExtensionB, 0.34f);
    r.posePlaneWheels(index, "kerek02", "kerek03", record.gearPointA, record.gearAngleA, record.gearExtensionA, 0.34f);
  } else {
    r.posePlaneWheels(index, "kerek_bal", "kerek_jobb", record.gearPointB, record.gearAngleB, record.gearExtensionB, 0);
  }
  VehicleValues& v = r.values.vehicle;
  float target = 0;
  if (record.engineValue > 0) {
    v.bankPhase += r.frameTime;
    const float h = r.scene() != nullptr ? r.scene()->heightAboveGround() : 0.0f;
    target = 10.0f * std::sin(v.bankPhase * kTurretPi / 6.0f) * std::fmin(1.0f, h / 5.0f);
  }
  if (r.scene() == nullptr || !r.scene()->isPaused()) record.wobble += (target - record.wobble) * r.frameTime * 2.0f;

  const MATRIX4 p = rotateX(record.wobble * kDegrees) * translation(-4.1f, 2.0f, 0) * rotateZ(record.bodyAngle) *
                    translation(record.planePosition[0], record.planePosition[1], record.planePosition[2]);
  if (index == 0) {
    std::memcpy(playerAxes, p.m, sizeof playerAxes);
    std::memcpy(r.playerPosition, p.m + 12, sizeof r.playerPosition);
    if (r.scene() != nullptr) {
      const VECTOR3 at{record.planePosition[0], record.planePosition[1], record.planePosition[2]};
      for (int32_t i = 0; i < 4; ++i) r.scene()->worldValues().effectPoints[i] = at;
      r.scene()->worldValues().effectPoints[4] = {at.x - p.m[0], at.y - p.m[1], at.z - p.m[2]};
      r.scene()->worldValues().effectPoints[5] = {at.x + 1.8f * p.m[0] - 0.6f * p.m[4],
                                                  at.y + 1.8f * p.m[1] - 0.6f * p.m[5],
                                                  at.z + 1.8f * p.m[2] - 0.6f * p.m[6]};
      // The plane's bombs leave from under it.
      r.scene()->launcherShared.shotPoints.bomb =
          VECTOR2{r.scene()->worldValues().effectPoints[5].x, r.scene()->worldValues().effectPoints[5].y};
    }
  }
  if (index != 0 && index != 2) return;
  if (model == nullptr) return;
  const airplane1* plane = entity->getComponent<airplane1>();
  const float propeller = plane != nullptr ? static_cast<float>(plane->values[3]) : 0.0f;
  const float flap = plane != nullptr ? static_cast<float>(plane->values[1]) : 0.0f;
  for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    const std::string& meshName = mesh->Name;
    if (meshName.find("kerek") != std::string::npos) continue;
    if (meshName.find("prop") != std::string::npos) {
      mesh->SetPivotTransform(p, rotateX(propeller));
    } else if (meshName.find("_szarny") != std::string::npos) {
      mesh->SetPivotTransform(p, rotateY(flap));
    } else {
      mesh->SetMatrix(p);
    }
  }
  for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    if (mesh->Name.find("szarnyveg") != std::string::npos || mesh->Name.find("kipuf") != std::string::npos) {
      sMeshRenderState::Write(mesh->RenderState->Visible, 0);
    }
  }
  refillPartMatrices(record, model);
}

}  // namespace zqv
