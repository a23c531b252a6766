// One frame of the minigame world: the launch screen, the segments, the
// shader values, the vehicles and scenery through one sorted and culled draw
// query list, effects, labels, particles, sprites and line batches, then
// the wheels digging into the ground and the preparation step.
#include <box2d/box2d.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "draw2d/sprite_manager.h"
#include "effects/draw_query_list.h"
#include "effects/effect_base.h"
#include "effects/effect_chain.h"
#include "effects/particle_world.h"
#include "effects/post_effects.h"
#include "gfx/camera_manager.h"
#include "gfx/texture_manager.h"
#include "kernel/clock.h"
#include "kernel/kernel.h"
#include "math/matrix.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/render/ray_shadow.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"
#include "minigame/ui_helpers/front_end_helpers.h"
#include "minigame/world/internal/backdrop.h"
#include "minigame/world/internal/effects.h"
#include "minigame/world/internal/frame_draw.h"
#include "minigame/world/jzvrender.h"
#include "minigame/world/world_effects.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/object_optimization.h"
#include "model/render_state.h"
#include "ui/dialog_effects.h"
#include "ui/dialog_registry.h"

namespace zqv {

namespace {

bool shownSlotValid(const WorldValues& v) {
  return v.shownSlot >= 0 && v.shownSlot < jzvrender::kSlots && v.shownSlot != v.preparingSlot;
}

b2Body* frameMainBody(const ecs::Entity* entity) {
  const RigidBody* rigid = entity != nullptr ? entity->getComponent<RigidBody>() : nullptr;
  return rigid != nullptr && !rigid->bodies.empty() ? rigid->bodies.front() : nullptr;
}

// The wheel's radius: its body's first circle.
float wheelRadius(const b2Body* wheel) {
  for (const b2Fixture* f = wheel->GetFixtureList(); f != nullptr; f = f->GetNext()) {
    if (f->GetType() == b2Shape::e_circle) return f->GetShape()->m_radius;
  }
  return 0;
}

float elapsedTime(const Kocsi3D* game) {
  cXClock* clock = game != nullptr ? game->services.clock : nullptr;
  if (clock == nullptr) clock = GetKernel()->m_clock;
  return clock != nullptr ? clock->GetElapsedTime() : 0.0f;
}

void markChanged(cMesh* mesh) { sMeshRenderState::Write(mesh->RenderState->*kRenderWords[8], 1); }

}  // namespace

bool WorldFrameDraw::updateLaunchScreen() {
  const int32_t shown = r.values.shownSlot;
  const int32_t segment = r.values.currentSegment;
  const bool segmentWithoutWorld =
      segment >= 0 && static_cast<size_t>(segment) < r.segments.size() && r.segments[segment].hasWorld == 0;
  const int32_t wish = shown == -1 || shown == r.values.preparingSlot || segmentWithoutWorld ? 1 : 0;
  if (wish == r.values.launchScreenState) return false;
  r.values.launchScreenState = wish;
  r.launchScreenShown = wish;
  if (cDialogBase* screen = FindDialog("minigame_launchscreen")) DialogEffects().AddVisible(screen, wish != 0, true);
  return true;
}

void WorldFrameDraw::updateTerrainShadow() {
  if (!shownSlotValid(r.values) || r.rayShadows[r.values.shownSlot].empty()) return;
  const cRayShadow* projector = r.rayShadows[r.values.shownSlot][0];
  if (projector == nullptr) return;
  const std::vector<int32_t>& flags = projector->columnFlags;
  int32_t column = static_cast<int32_t>(r.playerPosition[0] / 15.0f);
  const int32_t last = static_cast<int32_t>(projector->segmentCount()) - 1;
  if (column > last) column = last;
  const bool baked = column >= 0 && static_cast<size_t>(column) < flags.size() && flags[column] != 0;
  const float target = baked ? 1.0f : 0.5f;
  r.values.terrainShadow += (target - r.values.terrainShadow) * 0.1f;
  for (const char* shader : {"light_texshine", "light_texshinewhl", "light_texshinewhl2", "light_texshinewhl_3"}) {
    setShaderFloat(shader, "terepShadow", r.values.terrainShadow);
  }
}

float WorldFrameDraw::wheelSkid(int32_t set, int32_t wheel, ecs::Entity* entity) {
  const b2Body* body = frameMainBody(entity);
  DualWheels* wheels = entity != nullptr ? entity->getComponent<DualWheels>() : nullptr;
  if (body == nullptr || wheels == nullptr || set < 0 || set > 1) return 0;
  const int32_t used = wheels->wheelsPerSet == 4 ? wheel : 1;
  if (used < 0 || used >= WheelSet::kSlots) return 0;
  const b2Body* wheelBody = wheels->sets[set].bodies[used];
  if (wheelBody == nullptr) return 0;
  const b2Vec2 v = body->GetLinearVelocity();
  if (std::fabs(v.y) > 0.5f) return 0;
  return std::fabs(-v.x - wheelRadius(wheelBody) * wheelBody->GetAngularVelocity());
}

void WorldFrameDraw::digWheels(float dt) {
  r.values.framePhase = r.values.framePhase + 1 == 4 ? 0 : r.values.framePhase + 1;
  ecs::Entity* player = r.scene() != nullptr ? r.scene()->player.get() : nullptr;
  const b2Body* body = frameMainBody(player);
  DualWheels* wheels = player != nullptr ? player->getComponent<DualWheels>() : nullptr;
  if (body == nullptr || wheels == nullptr) return;
  const b2Vec2 v = body->GetLinearVelocity();
  const float dx = (v.x - r.values.lastPlayerVelocity[0]) * dt;
  const float dy = (v.y - r.values.lastPlayerVelocity[1]) * dt;
  float jolt = std::sqrt(dx * dx + dy * dy) * 100.0f;
  r.values.lastPlayerVelocity[0] = v.x;
  r.values.lastPlayerVelocity[1] = v.y;
  if (std::fabs(v.x) < 1.0f) jolt = 0;
  const int32_t rear = modeSettings().tankVehicle != 0 ? 2 : 1;
  const int32_t mode = jzvrender::minigameMode();
  float bounceFront = 0;
  float bounceRear = 0;
  if (mode == 3) {
    if (extraCarInfo* info = player->getComponent<extraCarInfo>()) {
      for (const int32_t channel : {0, rear}) {
        const b2Body* wheel = wheels->sets[0].bodies[channel];
        if (wheel == nullptr) continue;
        const float arm = wheel->GetPosition().x - wheel->GetWorldCenter().x;
        float speed = std::fabs(wheel->GetLinearVelocity().y + wheel->GetAngularVelocity() * arm) - 1.0f;
        speed = speed < 0 ? 0 : (speed > 2 ? 2 : speed);
        info->writeSample(channel, speed);
      }
      bounceFront = info->recentMax(0);
      bounceRear = info->recentMax(rear);
    }
  }
  const float skidFront = wheelSkid(0, 0, player);
  const float skidRear = wheelSkid(0, 2, player);
  if (!r.scene()->run.running) return;
  float factorFront = 1.0f;
  float factorRear = 1.0f;
  float offsetFront = 0;
  float offsetRear = 0;
  if (mode == 3) {
    factorFront = bounceFront * 3.5f;
    factorRear = bounceRear * 3.5f;
    offsetFront = -0.8f;
    offsetRear = 0.3f;
  } else if (mode == 7) {
    factorFront = factorRear = 7.5f;
  }
  struct Wheel {
    int32_t slot;
    float factor;
    float offset;
    float skid;
    int32_t joltPhase;
  };
  for (const Wheel& w :
       {Wheel{0, factorFront, offsetFront, skidFront, 0}, Wheel{rear, factorRear, offsetRear, skidRear, 1}}) {
    const b2Body* wheel = wheels->sets[0].bodies[w.slot];
    if (wheel == nullptr || wheels->sets[0].contacts[w.slot] <= 0) continue;
    const int32_t at = static_cast<int32_t>(std::floor(wheel->GetPosition().x + w.offset));
    if (r.values.framePhase == w.joltPhase && jolt > 0.25f) r.digCrater(at, 5, w.factor * 0.024f);
    if (r.values.framePhase == w.joltPhase + 2 && w.skid > 1.5f) r.digCrater(at, 5, w.factor * 0.03f / 10.0f);
  }
}

void WorldFrameDraw::drawNearRoadMeshes(int32_t) {
  if (!shownSlotValid(r.values) || r.camera == nullptr) return;
  const VECTOR3 eye = r.camera->GetEye();
  for (cRayShadow* projector : r.rayShadows[r.values.shownSlot]) {
    if (projector == nullptr || projector->object == nullptr) continue;
    r.camera->Push(2, 1);
    MATRIX4 model;
    projector->object->GetMatrix(&model);
    MATRIX4 world;
    r.camera->GetMatrix(world.m, 0);
    const MATRIX4 placed = model * world;
    r.camera->SetMatrix(0, placed.m);
    r.camera->UploadProjection();
    for (cMesh* mesh = projector->object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      const float d = mesh->GetCenter().x - eye.x;
      if (d <= jzvrender::kNearWindowLow || d > jzvrender::kNearWindowHigh) continue;
      markChanged(mesh);
      mesh->Render();
    }
    r.camera->Pop();
  }
}

void WorldFrameDraw::drawNearLayerBatches(int32_t a) {
  if (!shownSlotValid(r.values) || r.camera == nullptr || a < 0 || a >= 4) return;
  const VECTOR3 eye = r.camera->GetEye();
  for (cObjectOptimization* batch : r.layerBatches[r.values.shownSlot][a]) {
    cObjectEntry* object = batch != nullptr ? batch->getGeneratedObject() : nullptr;
    cMesh* first = object != nullptr ? object->GetFirstMesh() : nullptr;
    if (first == nullptr) continue;
    const float d = first->GetCenter().x - eye.x;
    if (d > jzvrender::kNearWindowLow && d <= jzvrender::kNearWindowHigh) batch->render();
  }
}

void WorldFrameDraw::drawNearSlotMeshes() {
  if (!shownSlotValid(r.values) || r.camera == nullptr) return;
  const VECTOR3 eye = r.camera->GetEye();
  for (cMesh* mesh : r.meshLists[r.values.shownSlot]) {
    const float d = mesh->GetCenter().x - eye.x;
    if (d <= jzvrender::kNearWindowLow || d > jzvrender::kNearWindowHigh) continue;
    markChanged(mesh);
    mesh->Render();
  }
}

// Near batches reach past the window by half their width, so one that
// straddles its edge still shows.
void WorldFrameDraw::drawNearScenery(const VECTOR3& eye) {
  if (!shownSlotValid(r.values)) return;
  const int32_t shown = r.values.shownSlot;
  for (cObjectOptimization* batch : r.nearBatches[shown]) {
    cObjectEntry* object = batch != nullptr ? batch->getGeneratedObject() : nullptr;
    cMesh* first = object != nullptr ? object->GetFirstMesh() : nullptr;
    if (first == nullptr) continue;
    VECTOR3 low;
    VECTOR3 high;
    first->GetMinMax(&low, &high);
    const float h = (high.x - low.x) * 0.5f;
    const float d = first->GetCenter().x - eye.x;
    if (d > -50.0f - h && d <= 150.0f + h) batch->render();
  }
  if (!r.extraBatches[shown].empty() && r.extraBatches[shown].front() != nullptr) {
    cObjectOptimization* batch = r.extraBatches[shown].front();
    for (size_t k = 0; k < 2; ++k) {
      const VECTOR3& at = r.backdropPart->backgroundPlacements()[k];
      if (at.x == -1.0f || !(at.x > eye.x - 400.0f && at.x <= eye.x + 400.0f)) continue;
      MATRIX4 placed;
      MatrixIdentity(&placed);
      placed.m[12] = at.x;
      placed.m[13] = at.y;
      placed.m[14] = at.z;
      batch->setMatrix(placed);
      batch->render();
    }
  }
}

namespace {

// Step 10's texture swap: tank textures take the shared tank atlas and
// the cube map; every mesh is drawn opaque.
void prepareVehicleModel(cObjectEntry* model, cManTexture* textures) {
  for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    const cTexture* base = mesh->GetTexture(0);
    if (base != nullptr && textures != nullptr && base->GetName().find("Tank_Texture") != std::string::npos) {
      mesh->SetTexture(0, textures->Search("Tank_Texture"));
      mesh->SetTexture(3, textures->Search("minigame_cubes"));
    }
    sMeshRenderState::Write(mesh->RenderState->Opacity, 255);
  }
}

}  // namespace

void WorldFrameDraw::drawWorld() {
  updateLaunchScreen();
  if (r.readiness.load() == 0) return;
  r.effectsPart->clearLabels();
  if (r.frameSteps.updateSegments) r.frameSteps.updateSegments();
  if (r.readiness.load() >= 7) {
    r.blurBackground();
    for (const char* shader : {"shadowmap5grass", "shadowmap5flower", "shadowmap5wood", "flag5"}) {
      setShaderFloat(shader, "gametime", r.gameTime);
    }
    for (const char* shader : {"tree_fu", "tree_lomb", "tree_torzs"})
      setShaderFloat(shader, "gametime", r.gameTime * 0.3f);
    setShaderFloat4("shadowmap", "carpos", r.playerPosition[0], r.playerPosition[1], r.playerPosition[2], 0);
    updateTerrainShadow();

    r.openBackgroundQueries();
    if (drawVehiclesFlag != 0 && r.objects != nullptr) {
      for (size_t i = 0; i < r.vehicles.size(); ++i) {
        const std::string name = r.vehicles[static_cast<int>(i)].modelName;
        const int32_t index = static_cast<int32_t>(i);
        if (r.frameSteps.poseVehicle) r.frameSteps.poseVehicle(index, name);
        if (r.frameSteps.updateShadowLight) r.frameSteps.updateShadowLight(index, name);
        cObjectEntry* model = r.objects->Lookup(name);
        // The golf car keeps its own textures.
        if (model != nullptr && name != "golfcar") prepareVehicleModel(model, r.textures);
        if (model != nullptr) model->Render();
        if (name.find("tank") != std::string::npos && r.frameSteps.placeTankChain) r.frameSteps.placeTankChain(index);
      }
    }
    const VECTOR3 eye = r.camera != nullptr ? r.camera->GetEye() : VECTOR3{0, 0, 0};
    drawNearRoadMeshes(0);
    if (modeSettings().soldiersEnabled != 0 && r.frameSteps.drawSoldiers) r.frameSteps.drawSoldiers(0);
    drawNearScenery(eye);
    r.drawEffects(elapsedTime(r.game()));
    r.drawMagnetArcs();
    r.effectsPart->drawBlurResult();
    if (levelObjectsInFrame != 0) r.drawLevelObjects(0);
    if (r.camera != nullptr) {
      MATRIX4 identity;
      MatrixIdentity(&identity);
      r.camera->SetMatrix(0, identity.m);
    }
    r.closeBackgroundQueries();
    r.drawLabels();
    if (r.sharedParticles != nullptr) r.sharedParticles->Render(true, 0);
    if (r.dustParticles != nullptr) r.dustParticles->Render(false, 0);
    cManSprite* sprites = r.kernel != nullptr ? r.kernel->m_manSprite : nullptr;
    if (sprites != nullptr) sprites->Render(true, false);
    r.flushLineBatches();
    if (sprites != nullptr) sprites->Render(true, false);
    digWheels(elapsedTime(r.game()));
  }
  r.stepPreparation();
}

void jzvrender::drawWorld() { framePart->drawWorld(); }

}  // namespace zqv
