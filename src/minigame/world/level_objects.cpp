// The level object pass's placed obstacles (the "object_" models, rock
// piles, swings, gates, fallen logs, lit rocks and logs), balls,
// projectiles (rockets, bullets, meteors) and butterflies.
#include "minigame/world/level_objects.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_shape.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "kernel/random.h"
#include "minigame/components/object_components.h"
#include "minigame/framework/ecs/entity.h"
#include "minigame/state/scene.h"
#include "minigame/world/internal/events.h"
#include "minigame/world/jzvrender.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/render_state.h"

namespace zqv {

namespace {

constexpr float kObjectHalfPi = 1.5707964f;

bool kindHas(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Names built from numbers go through a buffer of this size.
constexpr size_t kObjectNameBuffer = 92;

std::string objectModelName(const char* format, int32_t a) {
  char name[kObjectNameBuffer];
  std::snprintf(name, sizeof(name), format, a);
  return name;
}

std::string objectModelName(const char* format, int32_t a, int32_t b) {
  char name[kObjectNameBuffer];
  std::snprintf(name, sizeof(name), format, a, b);
  return name;
}

// The placed models: the first matching row draws.
bool drawPlacedObject(ObjectPass& pass, const PassEntity& item, float x, float y) {
  const std::string& kind = item.kind;
  const std::string model = kind.size() > 7 ? kind.substr(7) : std::string();
  const auto sized = [&](float factor) {
    return pass.scene.worldValues().objectDescription(model).size / 40.0f * factor;
  };
  if (kindHas(kind, "object_lerak")) {
    drawWholeModel(findModel(pass, model.c_str()), scaleMatrix(sized(0.01f)) * translateMatrix(x, y, 1.5f));
  } else if (kindHas(kind, "object_nagyrock")) {
    drawWholeModel(findModel(pass, model.c_str()), scaleMatrix(sized(0.5f)) * translateMatrix(x, y, 1.5f));
  } else if (kindHas(kind, "rockrock")) {
    drawWholeModel(findModel(pass, "rock10"), scaleMatrix(0.003125f, 0.0125f, 0.0125f) * translateMatrix(x, y, -0.1f));
  } else if (kindHas(kind, "object_")) {
    float f = 1.0f;
    if (kindHas(kind, "_faronkb")) {
      f = 3.5f;
    } else if (kindHas(kind, "_gumikb03")) {
      f = 6.8f;
    } else if (kindHas(kind, "_gumikb")) {
      f = 7.0f;
    }
    drawWholeModel(findModel(pass, model.c_str()), scaleMatrix(sized(0.01f) * f) * translateMatrix(x, y, 1.5f));
  } else {
    return false;
  }
  return true;
}

// A mesh whose name holds the pivot mark turns about its own pivot.
void drawPivotedModel(cObjectEntry* model, const char* mark, const MATRIX4& placement, const MATRIX4& pivotPlacement,
                      const MATRIX4& turn) {
  if (model == nullptr) return;
  for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    if (kindHas(mesh->Name, mark)) {
      mesh->SetPivotTransform(pivotPlacement, turn);
    } else {
      mesh->SetMatrix(placement);
    }
    mesh->Render();
  }
}

void drawSwing(ObjectPass& pass, b2Body* body) {
  const b2JointEdge* edge = body->GetJointList();
  if (edge == nullptr) return;
  const b2Vec2 a = edge->joint->GetAnchorA();
  const float s = pass.scene.worldValues().objectDescription("hinta01").size / 40.0f * 0.5f;
  const MATRIX4 m = scaleMatrix(s) * translateMatrix(a.x, a.y - 4.0f, 1.5f);
  drawPivotedModel(findModel(pass, "hinta01"), "_forgo", m, m, rotateY(-body->GetAngle()));
}

void drawGate(ObjectPass& pass, b2Body* body) {
  // Pushed at the world origin, so the gate also turns.
  if (static_cast<float>(std::fmod(static_cast<double>(pass.renderer.gameTime), 5.0)) > 1.5f) {
    body->ApplyForce(b2Vec2(0.0f, 2200.0f), b2Vec2(0.0f, 0.0f), true);
  }
  const b2JointEdge* edge = body->GetJointList();
  if (edge == nullptr) return;
  const b2Vec2 a = edge->joint->GetAnchorA();
  const b2Vec2 b = edge->joint->GetAnchorB();
  const float s = pass.scene.worldValues().objectDescription("hinta02").size / 40.0f * 0.5f;
  const MATRIX4 m = scaleMatrix(s) * translateMatrix(b.x, b.y - 4.2f, 1.5f);
  MATRIX4 leaf = m;
  leaf.m[13] = a.y - 4.2f;
  drawPivotedModel(findModel(pass, "hinta02"), "_lefel", m, leaf, rotateY(-body->GetAngle()));
}

// Fallen logs and lit rocks lie on ground layer 2 only.
void drawOnLastLayer(ObjectPass& pass, const PassEntity& item, float scale, const char* model) {
  if (pass.layers[2] == nullptr || item.body->GetWorld() != pass.layers[2]) return;
  const b2Vec2 p = item.body->GetPosition();
  const float z = pass.renderer.layerDepth(3) + groundDepthOffset(item.entity) + 1.5f;
  drawMeshes(findModel(pass, model),
             scaleMatrix(scale) * rotateZ(item.body->GetAngle()) * translateMatrix(p.x, p.y, z));
}

}  // namespace

void drawStaticObjects(ObjectPass& pass, const PassEntity& item) {
  b2Body* body = item.body;
  if (body == nullptr) return;
  const std::string& kind = item.kind;
  const b2Vec2 p = body->GetPosition();
  drawPlacedObject(pass, item, p.x, p.y);
  if (kindHas(kind, "hinta")) drawSwing(pass, body);
  if (kindHas(kind, "kapu")) drawGate(pass, body);
  if (kind == "faronk") drawOnLastLayer(pass, item, 0.0075f, "faronk2");
  if (kind == "rocklit") {
    const extraType* type = item.entity->getComponent<extraType>();
    if (type != nullptr) drawOnLastLayer(pass, item, 0.025f, objectModelName("kisko%02d", type->value).c_str());
  }
  if (kind == "log") {
    const float z = bodyLayerDepth(pass, body) + groundDepthOffset(item.entity);
    const std::string model = objectModelName("kisko%02d", pass.logCounter % 8 + 1);
    ++pass.logCounter;
    drawMeshes(findModel(pass, model.c_str()),
               scaleMatrix(0.03f) * rotateZ(body->GetAngle()) * translateMatrix(p.x, p.y, z));
  }
}

void drawBall(ObjectPass& pass, const PassEntity& item) {
  b2Body* body = item.body;
  if (body == nullptr) return;
  const b2Fixture* fixture = body->GetFixtureList();
  const float radius = fixture != nullptr ? fixture->GetShape()->m_radius : 0.0f;
  const float s = radius * 4.0f / 1.6f / 100.0f;
  const b2Vec2 p = body->GetPosition();
  const float z = bodyLayerDepth(pass, body);
  drawMeshes(findModel(pass, "ballmini"), scaleMatrix(s) * rotateZ(body->GetAngle()) * translateMatrix(p.x, p.y, z));
}

namespace {

void drawRocketProjectile(ObjectPass& pass, b2Body* body, extraRocket& rocket) {
  const b2Vec2 v = body->GetLinearVelocity();
  const float heading = std::atan2(v.y, v.x);
  const b2World* world = body->GetWorld();
  int32_t layer = 0;
  if (pass.layers[2] != nullptr && world == pass.layers[2]) {
    layer = 3;
  } else if (pass.layers[1] != nullptr && world == pass.layers[1]) {
    layer = 2;
  } else if (pass.layers[0] != nullptr && world == pass.layers[0]) {
    layer = 1;
  }
  // value6 is the projectile's height offset; value4 and point keep where it
  // was drawn for the smoke and the impact.
  const float z = pass.renderer.layerDepth(layer) + rocket.value6;
  const b2Vec2 p = body->GetPosition();
  rocket.value4 = z;
  rocket.point[0] = p.x;
  rocket.point[1] = p.y;
  rocket.point[2] = z;
  const MATRIX4 m = rotateY(-kObjectHalfPi) * rotateZ(heading) * scaleMatrix(0.01f) * translateMatrix(p.x, p.y, z);
  cObjectEntry* model = findModel(pass, "rocket");
  if (rocket.label1 != "rocket") model = findModel(pass, "bullet");
  drawMeshes(model, m);
}

// The meteor's place in the renderer's list of falling meteors; -1 when it
// is not listed.
int32_t meteorListIndex(jzvrender& renderer, const ecs::Entity* entity) {
  for (size_t i = 0; i < renderer.events().fallingMeteors.size(); ++i) {
    if (renderer.events().fallingMeteors[static_cast<int>(i)] == entity->id) return static_cast<int32_t>(i);
  }
  return -1;
}

void drawMeteorProjectile(ObjectPass& pass, const PassEntity& item, const extrameteor& meteor) {
  cObjectEntry* model = findModel(pass, pass.golf ? "golfball" : "lavako");
  b2Body* body = item.body;
  const float z = bodyLayerDepth(pass, body);
  pass.kept.meteorDepth = z;
  const int32_t k = meteorListIndex(pass.renderer, item.entity);
  const int32_t variant = k % 5 + 1;
  const b2Vec2 p = body->GetPosition();
  const float a = body->GetAngle();
  if (pass.golf) {
    drawWholeModel(model, rotateZ(a) * scaleMatrix(0.015f) * translateMatrix(p.x, p.y, z));
    return;
  }
  if (model == nullptr) return;
  const MATRIX4 m = rotateZ(a) * scaleMatrix(meteor.scale * 0.01f) * translateMatrix(p.x, p.y, z);
  for (int32_t i = 1; i <= 5; ++i) drawMesh(model->GetMesh(objectModelName("rock%02d_%02d", variant, i)), m);
}

}  // namespace

void drawProjectile(ObjectPass& pass, const PassEntity& item) {
  if (item.body == nullptr) return;
  extraRocket* rocket = item.entity->getComponent<extraRocket>();
  const extrameteor* meteor = item.entity->getComponent<extrameteor>();
  if (rocket != nullptr && meteor == nullptr) {
    drawRocketProjectile(pass, item.body, *rocket);
  } else if (meteor != nullptr) {
    drawMeteorProjectile(pass, item, *meteor);
  }
}

void drawButterfly(ObjectPass& pass, const PassEntity& item) {
  auto& states = pass.kept.butterflies;
  auto found = states.find(item.entity);
  if (found == states.end()) {
    ButterflyState state;
    state.variant = NextRandom() % 3;
    state.phase = static_cast<float>(static_cast<double>(NextRandom() % 10000) / 10000.0) * 6.2831855f;
    found = states.emplace(item.entity, state).first;
  }
  ButterflyState& state = found->second;
  if (!pass.scene.isPaused()) state.phase += pass.renderer.frameTime;
  b2Body* body = item.body;
  if (body == nullptr) return;
  const b2Vec2 p = body->GetPosition();
  const auto bob = static_cast<float>(std::sin(static_cast<double>(state.phase) * 3.1415927f / 20.0) * 1.6);
  const float z = bodyLayerDepth(pass, body) + bob;
  const float w = std::fabs(std::sin(state.phase));
  const MATRIX4 place = scaleMatrix(0.01f) * translateMatrix(p.x, p.y, z);
  const MATRIX4 first = rotateX(-45.0f * w) * place;
  const MATRIX4 second = rotateX(45.0f * w) * place;
  cObjectEntry* model = findModel(pass, "butts");
  if (model == nullptr) return;
  for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    const std::string& name = mesh->Name;
    if (name == "butt01_1" || name == "butt02_1" || name == "butt03_1") mesh->SetMatrix(first);
    if (name == "butt01_2" || name == "butt02_2" || name == "butt03_2") mesh->SetMatrix(second);
    int32_t look = 0;
    if (name == "butt02_1" || name == "butt02_2") look = 1;
    if (name == "butt03_1" || name == "butt03_2") look = 2;
    if (look != state.variant) continue;
    // Both faces of a wing show.
    sMeshRenderState::Write(mesh->RenderState->Culling, 0);
    mesh->Render();
  }
}

}  // namespace zqv
