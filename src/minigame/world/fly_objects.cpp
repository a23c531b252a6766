// The sky's fly objects: two spawn channels (planes; birds and balloons),
// their motion, bob and wing beats, the "repcsi" bodies led to the drawn
// planes so that shots hit them where they are seen, and the two planes
// circling above the scene.
#include "minigame/world/internal/fly_objects.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "gfx/camera_manager.h"
#include "kernel/random.h"
#include "math/matrix.h"
#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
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

namespace {

constexpr float kFlyPi = 3.14159265358979f;
constexpr float kTenDegrees = 0.17453292f;
constexpr float kFortyDegrees = 0.6981317f;

// flyObjectModels read the guarded way: a bad index reports and reads the
// first name.
const std::string& flyModelName(const std::vector<std::string>& names, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= names.size()) {
    std::printf("ERROR qvector::operator[] indx\n");
    return names.front();
  }
  return names[static_cast<size_t>(index)];
}

float flyDraw(int32_t range) { return static_cast<float>(NextRandom() % range); }

bool slotTaken(const std::vector<FlyObject>& objects, int32_t slot) {
  for (const FlyObject& o : objects) {
    if (o.slot == slot) return true;
  }
  return false;
}

float highestCurrentGround(const WorldFlyObjects& sky, const jzvrender& r) {
  const Scene* scene = r.scene();
  return sky.measureGroundProfile(scene != nullptr ? scene->groundsPart().currentGround : 0).y;
}

// One spawn channel's frame: counts its timer down while it is 0 or more,
// else draws an object and appends it unless its slot is taken.
void spawnFromChannel(const WorldFlyObjects& sky, const jzvrender& r, FlyObjectState& state, int32_t channel,
                      float dt) {
  cManCamera* camera = r.camera;
  float& timer = state.spawnTimers[channel];
  if (timer >= 0) {
    timer -= dt;
    return;
  }
  int32_t model = NextRandom() % 3;
  if (channel == 1) model = NextRandom() % 4 + 3;
  int32_t slot = NextRandom() % 3;
  int32_t kind = 0;
  const std::string& name = flyModelName(r.flyObjectModels, model);
  if (channel == 0) {
    if (name.find("repcsi") != std::string::npos) {
      kind = 4;
      slot = 0;
    }
  } else if (name.find("ufo") != std::string::npos) {
    kind = 1;
  } else if (name.find("balloon") != std::string::npos) {
    kind = 1;
    slot = NextRandom() % 5;
  } else if (name.find("sas") != std::string::npos || name.find("sir") != std::string::npos) {
    kind = 2;
    slot = NextRandom() % 5 + 1;
  }
  // The channel stays due and tries again next frame.
  if (slotTaken(state.objects, slot)) return;

  FlyObject o;
  o.kind = kind;
  o.slot = slot;
  o.model = model;
  const float height = highestCurrentGround(sky, r);
  const VECTOR3 target = camera != nullptr ? camera->GetTarget() : VECTOR3{0, 0, 0};
  o.position.x = target.x + 160.0f;
  o.position.z = flyDraw(10000) * 40.0f / 10000.0f + 25.0f;
  o.position.y = height + flyDraw(1000) / 1000.0f;
  if (kind == 1) {
    o.velocity.x = -2.0f;
  } else if (kind == 2) {
    o.velocity.x = -6.0f - flyDraw(2000) / 1000.0f;
    o.position.z += flyDraw(40000) / 1000.0f + 10.0f;
    o.position.y += flyDraw(5000) / 1000.0f;
    o.scale = flyDraw(1000) / 10000.0f + 0.8f;
  } else if (kind == 4) {
    o.velocity.x = -10.0f;
  }
  state.objects.push_back(o);
  timer = (flyDraw(4000) + 7000.0f) / 1000.0f;
}

// Glides for 2.7 s of each 6.3 s cycle, then flaps.
bool flapping(float t) { return std::fmod(t, 6.3f) >= 2.7f; }

float bobTarget(float t) {
  const float base = 2.0f * std::sin(t * kFlyPi / 6.15f);
  return flapping(t) ? base + 0.3f * std::sin(t * kFlyPi / 0.45f) : base;
}

// Every mesh placed by W, the propellers spun about their own pivot.
void drawPlaneMeshes(cObjectEntry* model, const MATRIX4& placement, float t) {
  if (model == nullptr) return;
  for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    if (mesh->Name.find("prop") != std::string::npos) {
      mesh->SetPivotTransform(placement, rotateX(t * 20.0f));
    } else {
      mesh->SetMatrix(placement);
    }
    mesh->Render();
  }
}

void drawBirdMeshes(cObjectEntry* model, FlyObject& o, const MATRIX4& placement, float t, float dt) {
  if (model == nullptr) return;
  const float beat = std::sin(t * kFlyPi / 0.45f) * kFortyDegrees;
  for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    if (mesh->Name.find("_wing1") != std::string::npos) {
      const float target = flapping(t) ? beat - kTenDegrees : 0.0f;
      o.wing1 += (target - o.wing1) * (dt * 3.5f);
      mesh->SetPivotTransform(placement, rotateX(o.wing1));
    } else if (mesh->Name.find("_wing2") != std::string::npos) {
      const float target = flapping(t) ? kTenDegrees - beat : 0.0f;
      o.wing2 += (target - o.wing2) * (dt * 3.5f);
      mesh->SetPivotTransform(placement, rotateX(o.wing2));
    } else {
      mesh->SetMatrix(placement);
    }
    mesh->Render();
  }
}

// Each "repcsi" entity, numbered in query order, is led to the n-th drawn
// plane, or parked at (100 + 20 n, 100).
void leadPlaneBodies(const Scene* scene, const std::vector<VECTOR3>& planes, bool paused, float dt) {
  if (scene == nullptr || scene->world == nullptr) return;
  int32_t n = 0;
  ecs::ComponentRange placed(scene->world->entities, ecs::componentTypeId<Position>());
  for (ecs::Entity* entity : placed) {
    const EntityInfo* info = entity->getComponent<EntityInfo>();
    if (info == nullptr || info->name != "repcsi") continue;
    const size_t index = static_cast<size_t>(n);
    b2Vec2 target(100.0f + 20.0f * static_cast<float>(n), 100.0f);
    ++n;
    if (index < planes.size() && planes[index].x > 5.0f) target.Set(planes[index].x, planes[index].y);
    RigidBody* rigid = entity->getComponent<RigidBody>();
    b2Body* body = rigid != nullptr && !rigid->bodies.empty() ? rigid->bodies.front() : nullptr;
    if (body == nullptr) continue;
    // At dt 0 no velocity can reach the target.
    if (!paused && dt != 0.0f) {
      body->SetLinearVelocity((1.0f / dt) * (target - body->GetPosition()));
      body->SetAngularVelocity(0);
    }
    body->SetTransform(body->GetPosition(), 0);
  }
}

}  // namespace

float highestProfileHeight(const HeightMap2d& map, int32_t* steps) {
  const float s = map.spacing;
  const int32_t c = static_cast<int32_t>(map.heights.size());
  const int32_t n = s > 0 ? static_cast<int32_t>(static_cast<float>(c) * s) : 0;
  if (steps != nullptr) *steps = n;
  float highest = -1000000.0f;
  if (c < 2) return highest;
  for (int32_t x = 0; x < n; ++x) {
    int32_t i = static_cast<int32_t>(std::floor(static_cast<float>(x) / s));
    i = std::max(std::min(i, c - 2), 0);
    const float w = (static_cast<float>(x) - static_cast<float>(i) * s) / s;
    const float h = (1.0f - w) * map.heights[static_cast<size_t>(i)] + w * map.heights[static_cast<size_t>(i) + 1];
    highest = std::max(highest, h);
  }
  return highest;
}

VECTOR3 WorldFlyObjects::measureGroundProfile(int32_t groundIndex) const {
  const Scene* scene = r.scene();
  const ecs::Entity* ground = scene != nullptr ? scene->getGround(groundIndex).get() : nullptr;
  const HeightMap2d* map = ground != nullptr ? ground->getComponent<HeightMap2d>() : nullptr;
  if (map == nullptr) return VECTOR3{0, -1000000.0f, 0};
  int32_t steps = 0;
  const float highest = highestProfileHeight(*map, &steps);
  return VECTOR3{static_cast<float>(steps), highest, 0};
}

void WorldFlyObjects::resetFlyObjects() {
  flyObjects.objects.clear();
  flyObjects.spawnTimers[0] = 0;
  flyObjects.spawnTimers[1] = 0;
}

void WorldFlyObjects::updateFlyObjects() {
  if (r.flyObjectModels.empty()) return;
  FlyObjectState& state = flyObjects;
  const bool paused = r.scene() != nullptr && r.scene()->isPaused();
  const float dt = r.frameTime;
  // The count is read once: one frame may bring the list from 6 to 8.
  if (!paused && state.objects.size() <= 6) {
    for (int32_t channel = 0; channel < 2; ++channel) spawnFromChannel(*this, r, state, channel, dt);
  }
  if (!paused) r.gameTime += dt;
  const float t = r.gameTime;
  const auto lookup = [this](int32_t index) {
    return r.objects != nullptr ? r.objects->Search(flyModelName(r.flyObjectModels, index)) : nullptr;
  };

  std::vector<VECTOR3> planes;
  for (FlyObject& o : state.objects) {
    cObjectEntry* model = lookup(o.model);
    if (!paused) {
      o.velocity.z = 0;
      o.velocity.y = o.kind == 4 ? 0.0f : std::sin(o.position.x * kFlyPi / 20.0f) * 0.5f;
      o.position = o.position.Add(o.velocity.Scale(dt));
    }
    // Birds are mirrored.
    MATRIX4 placement = scaleMatrix(o.kind == 2 ? -o.scale : o.scale, o.scale, o.scale) *
                        translateMatrix(o.position.x, o.position.y, o.position.z);
    if (o.kind == 4) {
      planes.push_back(o.position);
      state.planeRollClock += dt;
      const float roll = std::sin(state.planeRollClock * kFlyPi / 6.0f) * kTenDegrees;
      placement = rotateY(kFlyPi) * rotateX(roll) * scaleMatrix(0.5f) * placement;
      drawPlaneMeshes(model, placement, t);
    } else if (o.kind == 2 || o.kind == 1) {
      placement = rotateY(kFlyPi) * placement;
      o.bob += (bobTarget(t) - o.bob) * (dt * 2.5f);
      placement.m[13] += o.bob;
      if (o.kind == 2) {
        drawBirdMeshes(model, o, placement, t, dt);
      } else if (model != nullptr) {
        drawMeshes(model, placement);
      }
    }
  }
  std::erase_if(state.objects, [](const FlyObject& o) { return o.position.x < o.removalX; });

  leadPlaneBodies(r.scene(), planes, paused, dt);

  // Two planes circle above the scene, one lap per 40 s of game time.
  const float a = t * 2.0f * kFlyPi / 40.0f;
  for (int32_t i = 0; i < 2; ++i) {
    cObjectEntry* model = lookup(i);
    const float x = 350.0f + (i == 0 ? 100.0f : 200.0f) * std::sin(a);
    const float z = (i == 0 ? 190.0f : 210.0f) + (i == 0 ? 200.0f : 100.0f) * std::cos(a);
    VECTOR3& last = state.circlingLast[static_cast<size_t>(i)];
    const float dx = x - last.x;
    const float dz = z - last.z;
    if (!paused) last = VECTOR3{x, 40.0f, z};
    // While paused the plane stands: the heading of its last motion stays.
    float& heading = state.circlingHeading[static_cast<size_t>(i)];
    if (dx != 0.0f || dz != 0.0f) heading = std::atan2(dz, -dx) + kFlyPi;
    state.circlingRollClock += dt;
    const float roll = std::sin(state.circlingRollClock * kFlyPi / 6.0f) * kTenDegrees;
    const MATRIX4 placement = rotateX(roll) * rotateY(heading) * translateMatrix(x, 40.0f, z);
    drawPlaneMeshes(model, placement, t);
  }
}

void jzvrender::updateFlyObjects() { flyObjectsPart->updateFlyObjects(); }

}  // namespace zqv
