// The scenery of a world slot: the stage file's groups scattered chunk by
// chunk over the slot's terrain and registered with its projector, then
// merged into batches of 30 world units.
#include "minigame/world/internal/stage_scenery.h"

#include <box2d/box2d.h>
#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "fs/xml_helpers.h"
#include "kernel/random.h"
#include "math/vector_ops.h"
#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/framework/ecs/entity.h"
#include "minigame/framework/ecs/query.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/render/ray_shadow.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"
#include "minigame/world/internal/level_build.h"
#include "minigame/world/internal/shadows.h"
#include "minigame/world/internal/terrain_meshes.h"
#include "minigame/world/jzvrender.h"
#include "minigame/world/stage_file.h"
#include "minigame/world/triangle_order.h"
#include "model/mesh.h"
#include "model/object_manager.h"
#include "model/object_optimization.h"
#include "model/render_state.h"

namespace zqv {

namespace {

constexpr const char* kSceneryFolder = "object/minigame/stages/";
constexpr float kSceneryDegrees = 0.017453292f;
// A group's candidate grid is capped: a stage file's depth band or counts
// must not make it allocate without bound.
constexpr float kMaxAreaTenths = 20000.0f;

struct SceneryGridPoint {
  float x;
  float y;
};

bool noGroundAt(const VECTOR3& n) { return n.x == 1.0f && n.y == 1.0f && n.z == 1.0f; }

VECTOR3 unitOf(const VECTOR3& v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return length > 0 ? VECTOR3{v.x / length, v.y / length, v.z / length} : VECTOR3{0, 1, 0};
}

MATRIX4 sceneryRotationX(float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  return MATRIX4{{1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1}};
}

// The object's own turn and scale: scale, then about z, y and x.
MATRIX4 sceneryObjectMatrix(float ax, float ay, float az, float sx, float sy, float sz) {
  MATRIX4 scale;
  MatrixScaling(&scale, sx, sy, sz);
  MATRIX4 rz;
  MatrixRotationZ(&rz, az);
  MATRIX4 ry;
  MatrixRotationY(&ry, ay);
  return scale * rz * ry * sceneryRotationX(ax);
}

}  // namespace

VECTOR3 WorldStageScenery::groundHitAt(float x, float y, float z, VECTOR3* normal) {
  const qvector<cRayShadow*>& list = r.rayShadows[r.currentSlot];
  if (list.empty() || list[0] == nullptr) {
    if (normal != nullptr) *normal = {1, 1, 1};
    return {x, 0, z};
  }
  return list[0]->groundPoint(x, y, z, normal);
}

void WorldStageScenery::addSceneryItem(const char* name, const MATRIX4& matrix) {
  const qvector<cRayShadow*>& list = r.rayShadows[r.currentSlot];
  if (r.shadowsPart->activeRayShadow < 0 || r.shadowsPart->activeRayShadow >= static_cast<int32_t>(list.size())) return;
  if (cRayShadow* shadow = list[r.shadowsPart->activeRayShadow]) shadow->addCasterObject(name, matrix);
}

int32_t WorldStageScenery::placeSceneryObject(const char* name, float x, float y, float z, float ax, float ay, float az,
                                              float sx, float sy, float sz, int32_t fit) {
  const MATRIX4 m = sceneryObjectMatrix(ax, ay, az, sx, sy, sz);
  cObjectEntry* model = r.objects != nullptr ? r.objects->Search(name) : nullptr;
  cMesh* first = model != nullptr ? model->GetFirstMesh() : nullptr;
  if (first == nullptr) return 0;
  VECTOR3 low;
  VECTOR3 high;
  first->GetMinMax(&low, &high);
  const VECTOR3 centre = first->GetCenter();
  low = {low.x - centre.x, low.y - centre.y, low.z - centre.z};
  high = {high.x - centre.x, high.y - centre.y, high.z - centre.z};

  // Ground under a footprint point turned by the object's matrix.
  auto sample = [&](float px, float pz, VECTOR3* normal) {
    VECTOR3 turned;
    TransformPoint(&turned, VECTOR3{px, 0, pz}, m);
    return groundHitAt(x + turned.x, y + 200.0f, z + turned.z, normal);
  };

  float height = y;
  VECTOR3 up{0, 1, 0};
  if (fit == 4 || fit == 6) {
    const float corners[4][2] = {
        {low.x / 2, low.z / 2}, {high.x / 2, low.z / 2}, {high.x / 2, high.z / 2}, {low.x / 2, high.z / 2}};
    float firstY = 0;
    for (int32_t k = 0; k < 4; ++k) {
      VECTOR3 normal{1, 1, 1};
      const VECTOR3 hit = sample(corners[k][0], corners[k][1], &normal);
      if (noGroundAt(normal)) return 0;
      if (k == 0) {
        firstY = normal.y;
        height = hit.y;
      } else if (std::fabs(normal.y - firstY) > 0.05f) {
        return 0;
      }
      height = std::min(height, hit.y);
    }
  } else {
    VECTOR3 normals[3];
    VECTOR3 hits[3];
    const float points[3][2] = {
        {low.x, low.z}, {high.x, low.z}, {(low.x + high.x) / 2, std::max(std::fabs(high.z), 0.5f)}};
    for (int32_t k = 0; k < 3; ++k) {
      normals[k] = {1, 1, 1};
      hits[k] = sample(points[k][0], points[k][1], &normals[k]);
      if (noGroundAt(normals[k])) return 0;
    }
    if (std::fabs(normals[0].y - normals[1].y) > 0.05f || std::fabs(normals[2].y - normals[1].y) > 0.05f) return 0;
    if (fit == 0 || fit == 1) {
      const VECTOR3 a{hits[1].x - hits[0].x, hits[1].y - hits[0].y, hits[1].z - hits[0].z};
      const VECTOR3 b{hits[2].x - hits[0].x, hits[2].y - hits[0].y, hits[2].z - hits[0].z};
      up = unitOf(vec::cross(a, b));
      if (up.y < 0) up = {-up.x, -up.y, -up.z};
    }
  }

  // The frame on the up axis: up x (0, 0, 1), up, and the first x up.
  const VECTOR3 side = unitOf(vec::cross(up, VECTOR3{0, 0, 1}));
  const VECTOR3 front = vec::cross(side, up);
  const MATRIX4 frame{{side.x, side.y, side.z, 0, up.x, up.y, up.z, 0, front.x, front.y, front.z, 0, x, height, z, 1}};
  addSceneryItem(name, m * frame);
  return 1;
}

void WorldStageScenery::placeGroup(const StageGroup& group, const std::vector<std::string>& names, int32_t count,
                                   float x0, float y0, float z0, float width, float depth, float sx, float sy, float sz,
                                   int32_t fit, float distance, std::vector<VECTOR3>* collisions, float normaly) {
  if (names.empty() || count <= 0) return;
  count = std::min(count, kMaxStageGroupCount);
  const float areaW = std::clamp(width * 10.0f, 0.0f, kMaxAreaTenths);
  const float areaD = std::clamp(depth * 10.0f, 0.0f, kMaxAreaTenths);
  std::vector<SceneryGridPoint> candidates;
  std::vector<SceneryGridPoint> kept;
  ScatterGridPoints(candidates, areaW, areaD, 3.0f);
  PickSpacedPoints(candidates, kept, count * 100, distance * 4.0f);

  const std::string& firstName = group.names.empty() ? names[0] : group.names[0];
  const bool grass = firstName.find("grass") != std::string::npos;
  const bool rock = firstName.find("rock") != std::string::npos;
  for (const SceneryGridPoint& point : kept) {
    VECTOR3 normal{1, 1, 1};
    const VECTOR3 hit = groundHitAt(x0 + point.x / 10.0f, y0 + 100.0f, z0 + point.y / 10.0f, &normal);
    if (collisions != nullptr) {
      bool near = false;
      for (const VECTOR3& other : *collisions) {
        const float dx = other.x - hit.x;
        const float dy = other.y - hit.y;
        const float dz = other.z - hit.z;
        if (std::sqrt(dx * dx + dy * dy + dz * dz) < distance) {
          near = true;
          break;
        }
      }
      if (near) continue;
    }
    if (!(normal.y > normaly)) continue;
    float angle = 0;
    switch (fit) {
      case 1: angle = static_cast<float>(5 + NextRandom() % 10); break;
      case 2: angle = static_cast<float>(NextRandom() % 360); break;
      case 4: angle = static_cast<float>((grass ? 0 : -90) + NextRandom() % 10 - 5); break;
      case 5: angle = static_cast<float>(60 + NextRandom() % 30 - 15); break;
      default: break;
    }
    if (rock) angle = 0;
    float factor = 1.0f;
    if (firstName == "grass01") factor = static_cast<float>(800 + NextRandom() % 400) / 1000.0f;
    if (jzvrender::worldQuality() <= 99) {
      ++r.values.sceneryAttempts;
      if (r.values.sceneryPlaced * 100 / r.values.sceneryAttempts >= jzvrender::worldQuality()) continue;
    }
    ++r.values.sceneryPlaced;
    const std::string& name = names[static_cast<size_t>(NextRandom()) % names.size()];
    if (placeSceneryObject(name.c_str(), hit.x, hit.y, hit.z, 0.0f, angle * kSceneryDegrees, 0.0f, sx * factor,
                           sy * factor, sz * factor, fit) != 0 &&
        collisions != nullptr) {
      collisions->push_back(hit);
    }
  }
}

namespace {

// Whether the exit lies in the world of the player's ground.
bool exitInPlayerWorld(jzvrender& r, ecs::Entity* exit) {
  Scene* scene = r.scene();
  if (scene == nullptr || exit == nullptr) return false;
  b2World* exitWorld = nullptr;
  if (const RigidBody* body = exit->getComponent<RigidBody>(); body != nullptr && !body->bodies.empty()) {
    if (body->bodies[0] != nullptr) exitWorld = body->bodies[0]->GetWorld();
  } else if (const Exit* gate = exit->getComponent<Exit>(); gate != nullptr && gate->body != nullptr) {
    exitWorld = gate->body->GetWorld();
  }
  const int32_t groundIndex = scene->groundIndexOf(scene->getGroundOf(scene->player));
  b2World* playerWorld = nullptr;
  for (int32_t k = 0; k < scene->playableGroundCount(); ++k) {
    if (scene->playableGroundIndex(k) == groundIndex) playerWorld = r.groundLayerWorld(k);
  }
  return exitWorld != nullptr && exitWorld == playerWorld;
}

}  // namespace

void WorldStageScenery::captureStageItems(WorldBuildInput& input) {
  Scene* scene = r.scene();
  if (scene == nullptr || scene->world == nullptr) return;
  ecs::ComponentRange range(scene->world->entities, ecs::componentTypeId<Position>());
  for (ecs::Entity* entity : range) {
    if (entity == nullptr) continue;
    const EntityInfo* info = entity->getComponent<EntityInfo>();
    if (info == nullptr) continue;
    input.itemNames.push_back(info->name);
    const size_t ramp = info->name.find("object_ramp");
    if (ramp != std::string::npos) scene->worldValues().rampNames.insert(info->name.substr(ramp + 7));
    if (info->name != "exit") continue;
    const Position* position = entity->getComponent<Position>();
    input.exitInPlayerWorld = position != nullptr && exitInPlayerWorld(r, entity);
    input.exitPosition = position != nullptr ? VECTOR3{position->x, position->y, 0} : VECTOR3{0, 0, 0};
  }
}

void WorldStageScenery::buildStageObjects() {
  const int32_t slot = r.currentSlot;
  if (r.rayShadows[slot].empty()) return;
  NextRandom();
  stageIndices.clear();
  std::vector<VECTOR3> collisionLists[2];

  for (const std::string& name : r.buildPart->buildInput.itemNames) {
    if (name != "bonus") std::printf("item: %s \n", name.c_str());
  }
  // The exit's ground point, raised by 1.5; (0, 0) for an exit elsewhere.
  VECTOR3 exitPoint{0, 0, 0};
  if (r.buildPart->buildInput.exitInPlayerWorld) {
    VECTOR3 normal;
    exitPoint =
        groundHitAt(r.buildPart->buildInput.exitPosition.x, r.buildPart->buildInput.exitPosition.y, -4.0f, &normal);
    exitPoint.y += 1.5f;
  }

  StageScenery stage;
  antMenu* front = r.game() != nullptr ? r.game()->frontEnd : nullptr;
  const int32_t environment = front != nullptr ? front->environmentForLevel(front->sellevel2) : 0;
  if (environment >= 0 && environment < 6) {
    char path[92] = {};
    std::snprintf(path, sizeof(path), "%s%s", kSceneryFolder,
                  r.stageItemNames[static_cast<size_t>(environment)].c_str());
    std::unique_ptr<tinyxml2::XMLDocument> doc(loadXMLDoc(path, ".xml", false));
    if (doc != nullptr) readStageScenery(*doc, jzvrender::worldQuality(), stage);
  }
  if (cRayShadow* first = r.rayShadows[slot][0]) {
    for (const std::string& name : stage.blockList) first->blockList.insert(name);
  }

  VECTOR3 normal;
  const VECTOR3 seeds[4] = {groundHitAt(25.0f, 200.0f, 15.0f, &normal),
                            groundHitAt(25.0f, 200.0f, 0.0f, &normal),
                            {exitPoint.x, exitPoint.y, 25.0f},
                            {exitPoint.x, exitPoint.y, 10.0f}};
  for (std::vector<VECTOR3>& list : collisionLists) list.assign(std::begin(seeds), std::end(seeds));

  const int32_t columns = static_cast<int32_t>(r.terrainMeshes().terrainColumns);
  const int32_t groupCount = static_cast<int32_t>(stage.groups.size());
  auto place = [&](const StageGroup& group, float density, int32_t x, int32_t length) {
    if (group.fit == 10 || group.names.empty()) return;
    const int32_t draw = NextRandom() % 1000;
    const int32_t n = stageGroupCount(group, draw, density);
    if (n == 0) return;
    std::vector<VECTOR3>* collisions =
        group.collGroup == 0 || group.collGroup == 1 ? &collisionLists[group.collGroup] : nullptr;
    placeGroup(group, group.names, n, static_cast<float>(x) / 2.0f + r.values.buildRangeStart, 100.0f, group.minz,
               static_cast<float>(length) / 2.0f, group.maxz - group.minz, group.size, group.size, group.size,
               group.fit, group.distance, collisions, group.normaly);
  };
  for (int32_t x = 0; x < columns;) {
    const int32_t length = stageChunkLength(stage, x, columns, NextRandom());
    const float density = static_cast<float>(length) / 50.0f;
    std::vector<int32_t> chosen;
    if (stage.chunkGroups != 0 && groupCount > 0) {
      for (int32_t draw = 0; draw < 1000 && static_cast<int32_t>(chosen.size()) < stage.chunkGroups; ++draw) {
        const int32_t k = NextRandom() % groupCount;
        if (!stage.groups[static_cast<size_t>(k)].always && std::find(chosen.begin(), chosen.end(), k) == chosen.end())
          chosen.push_back(k);
      }
    }
    for (const StageGroup& group : stage.groups) {
      if (group.always) place(group, density, x, length);
    }
    for (int32_t k : chosen) place(stage.groups[static_cast<size_t>(k)], density, x, length);
    x += length;
  }
  if (r.values.sceneryAttempts >= 1) {
    std::printf("percent: %d \n", r.values.sceneryPlaced * 100 / r.values.sceneryAttempts);
  }
}

void WorldStageScenery::batchScenery() {
  const int32_t slot = r.currentSlot;
  const qvector<cRayShadow*>& list = r.rayShadows[slot];
  if (r.shadowsPart->activeRayShadow < 0 || r.shadowsPart->activeRayShadow >= static_cast<int32_t>(list.size()) ||
      list[r.shadowsPart->activeRayShadow] == nullptr)
    return;
  std::vector<RayShadowCaster*> items;
  for (const auto& caster : list[r.shadowsPart->activeRayShadow]->getCasters()) items.push_back(caster.get());
  std::stable_sort(items.begin(), items.end(), [](const RayShadowCaster* a, const RayShadowCaster* b) {
    return a->matrix.m[14] > b->matrix.m[14];
  });

  const WorldTerrainMeshes& terrain = r.terrainMeshes();
  const int32_t batches = terrain.chunkWidth > 0
                              ? static_cast<int32_t>(std::ceil(terrain.terrainColumns / (2.0f * terrain.chunkWidth)))
                              : 0;
  const double start = r.values.buildRangeStart;
  MATRIX4 offset;
  MatrixTranslation(&offset, r.worldOffset.x, r.worldOffset.y, r.worldOffset.z);
  for (int32_t pass = 0; pass < 3; ++pass) {
    for (int32_t j = 1; j <= batches; ++j) {
      const auto lower = static_cast<float>(start + (j - 1) * 60 / 2.0);
      const auto upper = static_cast<float>(std::min(static_cast<double>(terrain.terrainEnd), start + j * 60 / 2.0));
      auto batch = std::make_unique<cObjectOptimization>(j);
      int32_t added = 0;
      for (RayShadowCaster* item : items) {
        const float z = item->matrix.m[14];
        if (pass == 2 || (pass == 0 && !(z < 8.0f)) || (pass == 1 && z < 8.0f)) continue;
        cMesh* mesh = item->mesh;
        const float x = mesh->GetLocalCenter().x + item->matrix.m[12];
        if (!(x > lower && x <= upper)) continue;
        mesh->SetMatrix(item->matrix * offset);
        sMeshRenderState::Write(mesh->RenderState->Optimized, j);
        batch->addMesh(mesh);
        ++added;
      }
      if (added > 0) batch->generate(false);
      std::printf("generate ready \n");
      cObjectEntry* generated = batch->getGeneratedObject();
      if (generated == nullptr || generated->GetFirstMesh() == nullptr) continue;
      for (cMesh* mesh = generated->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
        mesh->ComputeBoundingBox();
        mesh->UpdateBounds();
      }
      if (pass == 0) {
        r.nearBatches[slot].push_back(batch.release());
      } else {
        r.layerBatches[slot][pass - 1].push_back(batch.release());
      }
    }
  }
  for (cObjectOptimization* batch : r.nearBatches[slot]) {
    cObjectEntry* generated = batch->getGeneratedObject();
    if (generated != nullptr && generated->GetFirstMesh() != nullptr) sortMeshTriangles(generated->GetFirstMesh());
  }
}

VECTOR3 jzvrender::groundHitAt(float x, float y, float z, VECTOR3* normal) {
  return stageSceneryPart->groundHitAt(x, y, z, normal);
}
int32_t jzvrender::placeSceneryObject(const char* name, float x, float y, float z, float ax, float ay, float az,
                                      float sx, float sy, float sz, int32_t fit) {
  return stageSceneryPart->placeSceneryObject(name, x, y, z, ax, ay, az, sx, sy, sz, fit);
}
void jzvrender::placeGroup(const StageGroup& group, const std::vector<std::string>& names, int32_t count, float x0,
                           float y0, float z0, float width, float depth, float sx, float sy, float sz, int32_t fit,
                           float distance, std::vector<VECTOR3>* collisions, float normaly) {
  stageSceneryPart->placeGroup(group, names, count, x0, y0, z0, width, depth, sx, sy, sz, fit, distance, collisions,
                               normaly);
}
void jzvrender::captureStageItems(WorldBuildInput& input) { stageSceneryPart->captureStageItems(input); }
void jzvrender::buildStageObjects() { stageSceneryPart->buildStageObjects(); }
void jzvrender::batchScenery() { stageSceneryPart->batchScenery(); }

}  // namespace zqv
