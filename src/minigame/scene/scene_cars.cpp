// The scene's cars: the car table from the body files, the player's part
// levels, placing and dropping a car, the cargo trailer with its boxes and
// the named collision outlines.
#include "minigame/state/internal/scene_cars.h"

#include <box2d/b2_body.h>
#include <box2d/b2_revolute_joint.h>
#include <box2d/b2_world.h>
#include <tinyxml2.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "fs/xml_helpers.h"
#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/factory/entity_factory.h"
#include "minigame/files/level_files.h"
#include "minigame/framework/ecs/entity_manager.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/state/car_list.h"
#include "minigame/state/scene.h"

namespace zqv {

namespace {

const HeightMap2d* heightsOf(const Scene::EntityHandle& ground) {
  const ecs::Entity* entity = ground.get();
  return entity != nullptr ? entity->getComponent<HeightMap2d>() : nullptr;
}

// The highest ground point of `count` samples either side of x, `step`
// apart; -99999 without heights.
float highestAround(const Scene::EntityHandle& ground, float x, float step) {
  float highest = -99999.0f;
  const HeightMap2d* heights = heightsOf(ground);
  if (heights == nullptr) return highest;
  for (int32_t i = -10; i <= 10; ++i) highest = std::max(highest, heights->getHeight(x + static_cast<float>(i) * step));
  return highest;
}

b2Body* carBodyOf(const ecs::Entity* entity) {
  const RigidBody* rigid = entity != nullptr ? entity->getComponent<RigidBody>() : nullptr;
  return rigid != nullptr && !rigid->bodies.empty() ? rigid->bodies[0] : nullptr;
}

}  // namespace

bool readCarBody(const tinyxml2::XMLElement* body, CarDefinition& row) {
  const char* bodyName = body->Attribute("name");
  if (body->FirstAttribute() == nullptr || bodyName == nullptr) {
    std::printf("script/collusion.xml  name ERROR");
    return false;
  }
  const float dX = body->FloatAttribute("dX", 0.0f);
  const float dY = body->FloatAttribute("dY", 0.0f);
  const float size = body->FloatAttribute("size", 1.0f);
  int32_t circles = 0;
  for (const tinyxml2::XMLElement* child = body->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    const std::string kind = child->Name();
    const float x = child->FloatAttribute("x", 0.0f);
    const float y = child->FloatAttribute("y", 0.0f);
    if (kind == "point") {
      row.outline.push_back(VECTOR2{x * size + dX, y * size + dY});
    } else if (kind == "circle") {
      // Four wheel slots: later circles are ignored.
      if (circles < 4) {
        row.wheelRadius[circles] = child->FloatAttribute("radius", 1.0f) * size;
        row.wheelOffset[circles] = VECTOR2{x * size + dX, y * size + dY + 0.5f};
      }
      ++circles;
    }
  }
  if (circles < 2) std::printf("ERROR NINCS KEREK  %s!!", bodyName);
  for (int32_t k = 0; k < 4; ++k) {
    row.mountPoint[k] = VECTOR2{row.wheelOffset[k].x, row.wheelOffset[k].y - 1.05f};
    row.mountMass[k] = 250.0f;
  }
  return true;
}

void cSceneCars::loadCarDefinitions() {
  scene_.carDefinitions.clear();
  const std::vector<FrontEndCar> cars = frontEndCarList();
  for (const FrontEndCar& car : cars) {
    std::printf("*car : %s\n", car.name.c_str());
    for (size_t i = 0; i < car.parts.size(); ++i) {
      std::printf("    *part(%d) : %s, %d/%d\n", static_cast<int>(i), car.parts[i].name.c_str(), car.parts[i].level,
                  car.parts[i].maxLevel);
    }
  }
  for (const FrontEndCar& car : cars) {
    const std::string path = "object/" + car.folder + "/car/" + car.name + "/" + car.name + "_collusion";
    std::unique_ptr<tinyxml2::XMLDocument> document(loadXMLDoc(path, ".xml", false));
    if (document == nullptr) continue;
    const tinyxml2::XMLElement* root = document->FirstChildElement();
    for (const tinyxml2::XMLElement* body = root != nullptr ? root->FirstChildElement() : nullptr; body != nullptr;
         body = body->NextSiblingElement()) {
      if (std::string(body->Name()) != "body") continue;
      CarDefinition row;
      row.index = static_cast<int32_t>(scene_.carDefinitions.size());
      if (!readCarBody(body, row)) return;
      row.name = car.name;
      row.computeBounds();
      row.value4 = 4.0f;
      row.loadDefaultSettings();
      scene_.carDefinitions.push_back(std::move(row));
      applyCarDefinition(scene_.carDefinitions.back().index);
    }
  }
}

void cSceneCars::dropCarAt(const EntityHandle& car, float x) {
  placeCar(car, x, highestAround(scene_.getGroundOf(car), x, 0.1f) + 0.1f);
}

void cSceneCars::attachCargoTrailer() {
  if (ecs::Entity* old = scene_.trailer.get()) {
    if (Cargo* cargo = old->getComponent<Cargo>()) {
      for (const EntityHandle& box : cargo->items) {
        if (ecs::Entity* alive = box.get()) alive->destroy();
      }
      cargo->items.clear();
    }
    old->destroy();
  }
  ecs::Entity* car = scene_.player.get();
  const Position* at = car != nullptr ? car->getComponent<Position>() : nullptr;
  const DualWheels* wheels = car != nullptr ? car->getComponent<DualWheels>() : nullptr;
  b2Body* carBody = carBodyOf(car);
  if (at == nullptr || wheels == nullptr || carBody == nullptr) return;
  const EntityHandle ground = scene_.playableGround(scene_.groundsPart().currentPlayable);
  const HeightMap2d* heights = heightsOf(ground);
  if (heights == nullptr) return;
  const float top = highestAround(ground, at->x, 0.2f) + 1.0f;
  float rearX = 0;
  for (const WheelSet& set : wheels->sets) rearX += set.bodies[0] != nullptr ? set.bodies[0]->GetPosition().x : 0.0f;
  rearX *= 0.5f;

  EntityFactory factory(&scene_, scene_.world);
  EntityHandle made;
  VECTOR2 hitch{0, 0};
  factory.createTrailer(made, heights->world, ground, rearX - 3.5f, top - 0.3f, hitch, trailerScale);
  scene_.trailer = made;
  b2Body* trailerBody = carBodyOf(made.get());
  if (trailerBody == nullptr) return;
  b2RevoluteJointDef hitchJoint;
  const b2Vec2 anchor = trailerBody->GetPosition() + b2Vec2(hitch.x, hitch.y);
  hitchJoint.Initialize(trailerBody, carBody, anchor);
  hitchJoint.collideConnected = true;
  trailerBody->GetWorld()->CreateJoint(&hitchJoint);

  const float edge = trailerScale * 0.5f;
  const float gap = edge * 0.5f + 0.02f;
  const b2Vec2 t = trailerBody->GetPosition();
  Cargo* cargo = made.get()->getComponent<Cargo>();
  for (const VECTOR2& spot : {VECTOR2{t.x, t.y + 0.5f + gap}, VECTOR2{t.x - gap - 0.5f, t.y + 0.5f + gap},
                              VECTOR2{t.x + gap + 0.5f, t.y + 0.5f + gap}}) {
    EntityHandle box;
    factory.createBox(box, heights->world, ground, spot.x, spot.y, edge, edge);
    if (cargo != nullptr && box.get() != nullptr) cargo->items.push_back(box);
  }
}

void cSceneCars::removeTrailerAndBoxes() {
  if (scene_.world == nullptr || scene_.world->entities == nullptr) return;
  std::vector<EntityHandle> doomed;
  bool trailerFound = false;
  for (ecs::Entity* entity : scene_.world->entities->table) {
    if (entity == nullptr) continue;
    const EntityInfo* info = entity->getComponent<EntityInfo>();
    if (info == nullptr) continue;
    const EntityHandle handle = scene_.world->entities->getEntity(entity->id);
    if (!trailerFound && info->name == "trailer" && entity->hasComponent<CarInfo>()) {
      trailerFound = true;
      doomed.push_back(handle);
    } else if (info->name == "box" && entity->hasComponent<CollisionState>()) {
      doomed.push_back(handle);
    }
  }
  for (const EntityHandle& handle : doomed) {
    if (ecs::Entity* alive = handle.get()) alive->destroy();
  }
}

void cSceneCars::loadStartObject() {
  CollisionShape shape;
  loadCollisionShape("object/minigame/env/start/", "start", shape);
  collisionShapes["start"] = shape;
}

bool cSceneCars::loadCollisionShape(const std::string& folder, const std::string& name, CollisionShape& out) {
  std::string text;
  readPlainFile(folder + name + "_coll.xml", text);
  if (text.empty()) return false;
  return readCollisionShape(text, name, out);
}

}  // namespace zqv
