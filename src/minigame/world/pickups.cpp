// The level object pass's pick-ups: power-up chests (watches in type 3)
// that shrink away once taken, balloons (awards in type 5), ground rockets
// along the slope, and the bonus items drawn as spinning stars and coins or
// pulsing mines.
#include <box2d/b2_body.h>

#include <cmath>

#include "minigame/components/object_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/framework/ecs/entity.h"
#include "minigame/state/scene.h"
#include "minigame/world/internal/effects.h"
#include "minigame/world/jzvrender.h"
#include "minigame/world/level_objects.h"
#include "model/mesh.h"
#include "model/object_entry.h"

namespace zqv {

namespace {

constexpr float kPickupPi = 3.1415927f;
constexpr auto kChestScale = static_cast<float>(0.0254 * 1.1 * 0.5);

bool pickupInView(const ObjectPass& pass, float x) {
  const double dx = static_cast<double>(x) - static_cast<double>(pass.cameraX);
  return -60.0 < dx && dx < 60.0;
}

}  // namespace

void drawChest(ObjectPass& pass, const PassEntity& item) {
  const Position* position = item.entity->getComponent<Position>();
  if (position == nullptr) return;
  const float spin = static_cast<float>(static_cast<double>(pass.renderer.gameTime * kPickupPi) * 2.0 / 6.0);
  float s = kChestScale;
  bool visible = true;
  if (const Collectable* pickup = item.entity->getComponent<Collectable>();
      pickup != nullptr && pickup->collected == 1) {
    // A taken chest shrinks over the time it has left.
    visible = pickup->fade > 0;
    s = pickup->fade * s;
  }
  cObjectEntry* model = findModel(pass, pass.minigameType == 3 ? "watch" : "chest");
  cMesh* mesh = model != nullptr ? model->GetFirstMesh() : nullptr;
  if (mesh == nullptr || !visible) return;
  const float x = position->x;
  const float y = position->y + 0.5f;
  pass.renderer.effects().puffPoints.push_back(VECTOR3{x, y, 1.25f});
  drawMesh(mesh, rotateY(spin) * scaleMatrix(s) * translateMatrix(x, y, 1.25f));
}

void drawBalloon(ObjectPass& pass, const PassEntity& item) {
  b2Body* body = item.body;
  if (body == nullptr) return;
  const b2Vec2 p = body->GetPosition();
  const float z = bodyLayerDepth(pass, body);
  const bool award = pass.minigameType == 5;
  const float s = award ? 0.008f : 0.02f;
  drawMeshes(findModel(pass, award ? "award" : "lufi"),
             scaleMatrix(s) * rotateZ(body->GetAngle()) * translateMatrix(p.x, p.y, z));
}

void drawGroundRocket(ObjectPass& pass, const PassEntity& item) {
  b2Body* body = item.body;
  if (body == nullptr) return;
  const b2Vec2 p = body->GetPosition();
  const float z = bodyLayerDepth(pass, body);
  pass.renderer.values.groundRocketDepth = z;
  const auto ahead = static_cast<float>(static_cast<double>(p.x) + 0.5);
  const auto behind = static_cast<float>(static_cast<double>(p.x) - 0.5);
  const float slope = std::atan(currentGroundHeight(pass.scene, ahead) - currentGroundHeight(pass.scene, behind));
  drawMeshes(findModel(pass, "rocket"),
             scaleMatrix(0.02f) * rotateZ(slope + kPickupPi) * translateMatrix(p.x, p.y + 0.5f, z));
}

void drawBonus(ObjectPass& pass, const PassEntity& item) {
  const Position* position = item.entity->getComponent<Position>();
  const Bonus* bonus = item.entity->getComponent<Bonus>();
  if (position == nullptr || bonus == nullptr) return;
  float x = 0;
  float y = 0;
  float depth = 0;
  float spin = 0;
  float scale = 1.0f;
  float f = 1.0f;
  const char* model = nullptr;
  if (bonus->stars > 0) {
    f = 0.9f;
    model = "star";
  } else if (bonus->coins > 0) {
    f = 1.32f;
    model = "coin";
  }
  const double t = pass.renderer.gameTime;
  // A negative amount marks a mine: it breathes once a second.
  if (bonus->condition < 0) {
    model = "akna";
    const auto base = static_cast<float>(static_cast<double>(f) * 0.0254);
    scale = static_cast<float>((std::sin(t * kPickupPi * 2.0) * 0.5 + 1.2) * static_cast<double>(base));
    x = position->x;
    y = position->y;
    depth = 0.75f;
  }
  if (bonus->stars != 0 || bonus->coins != 0) {
    b2Body* body = item.body;
    if (body == nullptr) return;
    x = position->x;
    const float y0 = position->y - 0.6f;
    depth = 16.0f;
    const b2World* world = body->GetWorld();
    for (int32_t i = 0; i < 3; ++i) {
      if (pass.layers[i] != nullptr && world == pass.layers[i]) depth = pass.renderer.layerDepth(i + 1);
    }
    scale = static_cast<float>(static_cast<double>(f) * 0.0127);
    // Neighbours spin and bob out of phase.
    spin = static_cast<float>(t * 0.5 - static_cast<double>(1.5707964f) + static_cast<double>(body->GetAngle()));
    spin = static_cast<float>(static_cast<double>(spin) + static_cast<double>(x) * 0.5);
    y = y0 + std::sin(spin) * 0.2f;
  }
  if (model == nullptr || !pickupInView(pass, x)) return;
  cObjectEntry* entry = findModel(pass, model);
  if (entry == nullptr) return;
  drawMesh(entry->GetFirstMesh(), rotateY(spin) * scaleMatrix(scale) * translateMatrix(x, y, depth));
}

}  // namespace zqv
