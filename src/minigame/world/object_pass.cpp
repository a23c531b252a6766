// The level object pass: its entry (game time, fuel canisters, the item
// list), the entity loop with its culling and dispatch by kind name, and the
// placement rules the kinds share.
#include "minigame/world/internal/object_pass.h"

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "effects/particle_world.h"
#include "gfx/camera_manager.h"
#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/framework/ecs/component_type.h"
#include "minigame/framework/ecs/entity.h"
#include "minigame/framework/ecs/query.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"
#include "minigame/world/jzvrender.h"
#include "minigame/world/level_objects.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"

namespace zqv {

MATRIX4 scaleMatrix(float s) { return scaleMatrix(s, s, s); }

MATRIX4 scaleMatrix(float sx, float sy, float sz) {
  MATRIX4 m;
  MatrixScaling(&m, sx, sy, sz);
  return m;
}

MATRIX4 translateMatrix(float x, float y, float z) {
  MATRIX4 m;
  MatrixTranslation(&m, x, y, z);
  return m;
}

MATRIX4 rotateX(float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  return MATRIX4{{1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1}};
}

MATRIX4 rotateY(float angle) {
  MATRIX4 m;
  MatrixRotationY(&m, angle);
  return m;
}

MATRIX4 rotateZ(float angle) {
  MATRIX4 m;
  MatrixRotationZ(&m, angle);
  return m;
}

float WorldObjectPass::layerDepth(int32_t n) const {
  static constexpr float kDepths[3][3] = {{6.5f, 6.5f, 6.5f}, {11.5f, 1.5f, 1.5f}, {11.5f, 6.5f, 1.5f}};
  const Scene* scene = r.scene();
  const int32_t grounds = scene != nullptr ? scene->playableGroundCount() : 0;
  if (grounds < 1 || grounds > 3 || n < 1 || n > 3) return 0.0f;
  return kDepths[grounds - 1][n - 1];
}

b2World* WorldObjectPass::groundLayerWorld(int32_t i) const {
  Scene* scene = r.scene();
  if (scene == nullptr) return nullptr;
  ecs::Entity* ground = scene->playableGround(i).get();
  if (ground == nullptr) return nullptr;
  const RigidBody* rigid = ground->getComponent<RigidBody>();
  if (rigid == nullptr || rigid->bodies.empty() || rigid->bodies.front() == nullptr) return nullptr;
  return rigid->bodies.front()->GetWorld();
}

float bodyLayerDepth(const ObjectPass& pass, const b2Body* body) {
  float depth = 15.5f;
  if (body == nullptr) return depth;
  const b2World* world = body->GetWorld();
  for (int32_t i = 0; i < 3; ++i) {
    if (pass.layers[i] != nullptr && world == pass.layers[i]) depth = pass.renderer.layerDepth(i + 1);
  }
  return depth;
}

float groundDepthOffset(const ecs::Entity* entity) {
  const GroundInfo* info = entity != nullptr ? entity->getComponent<GroundInfo>() : nullptr;
  if (info == nullptr) return 0.0f;
  float offset = 0.0f;
  if ((info->layers & 1) != 0) offset = -1.2f;
  if ((info->layers & 2) != 0) offset = 1.2f;
  return offset;
}

cObjectEntry* findModel(const ObjectPass& pass, const char* name) {
  cManObject* objects = pass.renderer.objects;
  return objects != nullptr ? objects->Search(name) : nullptr;
}

void drawMesh(cMesh* mesh, const MATRIX4& matrix) {
  if (mesh == nullptr) return;
  mesh->SetMatrix(matrix);
  mesh->Render();
}

void drawMeshes(cObjectEntry* model, const MATRIX4& matrix) {
  if (model == nullptr) return;
  for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) drawMesh(mesh, matrix);
}

void drawWholeModel(cObjectEntry* model, const MATRIX4& matrix) {
  if (model == nullptr) return;
  model->SetMatrix(matrix);
  model->Render();
}

float currentGroundHeight(const Scene& scene, float x) {
  ecs::Entity* ground = scene.getGround(scene.groundsPart().currentGround).get();
  const HeightMap2d* heights = ground != nullptr ? ground->getComponent<HeightMap2d>() : nullptr;
  return heights != nullptr ? heights->getHeight(x) : 0.0f;
}

namespace {

constexpr double kPassCullLow = -60.0;
constexpr double kPassCullHigh = 60.0;

bool insidePassWindow(double x, double cameraX) {
  const double dx = x - cameraX;
  return kPassCullLow < dx && dx < kPassCullHigh;
}

// The canister stands on the current ground; its fuel mesh sinks as it empties.
void drawFuelCanisters(ObjectPass& pass) {
  Scene& scene = pass.scene;
  ecs::ComponentRange cans(scene.world->entities, ecs::componentTypeId<Fuel>());
  for (ecs::Entity* entity : cans) {
    if (!entity->hasComponent<Collectable>()) continue;
    const Position* position = entity->getComponent<Position>();
    if (position == nullptr) continue;
    const float x = position->x;
    if (!insidePassWindow(x, pass.cameraX)) continue;
    const Fuel* fuel = entity->getComponent<Fuel>();
    const auto fill = static_cast<float>(fuel->amount / static_cast<double>(scene.levelGen().fuelAmount));
    const auto sink = static_cast<float>(1.9 - static_cast<double>(fill) * 1.9);
    const float s = scene.frontEndValues().objectSpeedFactor * 0.01905f;
    const float h = currentGroundHeight(scene, x);
    cObjectEntry* model = findModel(pass, "fuel");
    if (model == nullptr) continue;
    drawMesh(model->GetMesh("fuel_alpha2"), scaleMatrix(s) * translateMatrix(x, h - sink, 4.0f));
    const MATRIX4 body = scaleMatrix(s) * translateMatrix(x, h, 4.0f);
    model->SetMatrix(body);
    for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      if (mesh->Name != "fuel_alpha2") drawMesh(mesh, body);
    }
  }
}

b2Body* passMainBody(const ecs::Entity* entity) {
  const RigidBody* rigid = entity->getComponent<RigidBody>();
  if (rigid == nullptr || rigid->bodies.empty()) return nullptr;
  return rigid->bodies.front();
}

void dispatchPassEntity(ObjectPass& pass, const PassEntity& item) {
  const std::string& kind = item.kind;
  const bool main = pass.pass == 0;
  if (main) {
    drawStaticObjects(pass, item);
    if (kind == "ball") drawBall(pass, item);
    if (kind == "projectile") drawProjectile(pass, item);
    if (kind == "box") drawBox(pass, item);
    if (kind == "trailer") drawTrailer(pass, item);
    if (kind == "powerapp") drawChest(pass, item);
    emitSmokeTrail(pass, item);
    emitExplosionBurst(pass);
  }
  if (pass.pass == 2 && kind == "butterfly") drawButterfly(pass, item);
  if (main || pass.pass == 2) {
    if (kind == "Special") drawBalloon(pass, item);
    if (kind == "rocket") drawGroundRocket(pass, item);
  }
  if (main && kind == "bonus") drawBonus(pass, item);
}

void runPassEntityLoop(ObjectPass& pass) {
  const bool listing = pass.renderer.values.levelItemListPending == 1;
  ecs::ComponentRange placed(pass.scene.world->entities, ecs::componentTypeId<Position>());
  for (ecs::Entity* entity : placed) {
    const EntityInfo* info = entity->getComponent<EntityInfo>();
    if (info == nullptr) continue;
    // The rules may not destroy the entity, but a copy keeps the name safe.
    const std::string kind = info->name;
    b2Body* body = passMainBody(entity);
    if (body != nullptr && !insidePassWindow(body->GetPosition().x, pass.cameraX)) continue;
    if (listing && kind != "bonus" && kind != "log") std::printf("item: %s \n", kind.c_str());
    dispatchPassEntity(pass, PassEntity{entity, kind, body});
  }
}

}  // namespace

void WorldObjectPass::drawLevelObjects(int32_t pass) {
  Scene* scene = r.scene();
  if (scene == nullptr || scene->world == nullptr) {
    r.values.levelItemListPending = 0;
    return;
  }
  ObjectPass state{r, *scene, levelObjects};
  state.pass = pass;
  state.cameraX = r.camera != nullptr ? r.camera->GetEye().x : 0.0f;
  state.minigameType = jzvrender::minigameMode();
  state.golf = state.minigameType == 7;
  state.boxCounter = 0;
  if (!scene->isPaused()) r.gameTime += r.frameTime;
  if (pass == 0) drawFuelCanisters(state);
  for (int32_t i = 0; i < 3; ++i) state.layers[i] = groundLayerWorld(i);
  state.logCounter = 0;
  if (r.values.levelItemListPending == 1) std::printf("items: \n");
  runPassEntityLoop(state);
  if (pass == 0) drawLavaBursts(state);
  r.values.levelItemListPending = 0;
}

void jzvrender::drawLevelObjects(int32_t pass) { objectPassPart->drawLevelObjects(pass); }
float jzvrender::layerDepth(int32_t n) const { return objectPassPart->layerDepth(n); }
b2World* jzvrender::groundLayerWorld(int32_t i) const { return objectPassPart->groundLayerWorld(i); }
void jzvrender::clearButterflyStates() { objectPassPart->clearButterflyStates(); }

}  // namespace zqv
