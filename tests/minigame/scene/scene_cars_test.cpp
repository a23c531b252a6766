#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../car_lot_support.h"
#include "../factory_support.h"
#include "../minigame_scope.h"
#include "fs/mem_file.h"
#include "minigame/components/object_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/components/view_components.h"
#include "minigame/state/car_definition.h"
#include "minigame/state/car_list.h"
#include "minigame/state/plane_engine.h"

using namespace zqv;
using car_lot_support::CarFiles;
using car_lot_support::CarLot;
using car_lot_support::kBodyFile;
using car_lot_support::kTwoWheels;

namespace {

b2Body* bodyOf(const EntityHandle& e) { return e.get()->getComponent<RigidBody>()->bodies[0]; }

float totalMass(const b2Body* body) { return body->GetMass(); }

}  // namespace

TEST(SceneCars, BodyFilesMakeTheRows) {
  CarLot track;
  CarFiles files(std::string(kTwoWheels) +
                 "<body name=\"b\"><point x=\"3\" y=\"4\"/><circle x=\"1\" y=\"2\"/></body>"
                 "<body size=\"3\"/><body name=\"d\"/>");
  testing::internal::CaptureStdout();
  track.level.scene->cars().loadCarDefinitions();
  const std::string log = testing::internal::GetCapturedStdout();
  const std::vector<CarDefinition>& rows = track.level.scene->carDefinitions;
  ASSERT_EQ(rows.size(), 2u) << "a body without a name ends the table there";
  EXPECT_NE(log.find("*car : car04\n    *part(0) : engine, 2/4\n"), std::string::npos);
  EXPECT_NE(log.find("ERROR NINCS KEREK  b!!"), std::string::npos);
  EXPECT_NE(log.find("script/collusion.xml  name ERROR"), std::string::npos);

  const CarDefinition& first = rows[0];
  EXPECT_EQ(first.name, "car04");
  EXPECT_FLOAT_EQ(first.wheelRadius[0], 0.6f);
  EXPECT_FLOAT_EQ(first.wheelOffset[0].x, 2.5f);
  EXPECT_FLOAT_EQ(first.wheelOffset[0].y, 0.5f);
  EXPECT_FLOAT_EQ(first.wheelOffset[1].x, -1.5f);
  EXPECT_FLOAT_EQ(first.mountPoint[0].x, 2.5f);
  EXPECT_FLOAT_EQ(first.mountPoint[0].y, -0.55f);
  EXPECT_FLOAT_EQ(first.mountPoint[1].x, -1.5f);
  EXPECT_EQ(first.wheelRadius[2], 1.0f);
  EXPECT_EQ(first.wheelRadius[3], 1.0f);
  EXPECT_FLOAT_EQ(first.outline[2].x, 0.5f);
  EXPECT_FLOAT_EQ(first.outline[2].y, 2.0f);
  EXPECT_FLOAT_EQ(first.bounds[0], -1.5f);
  EXPECT_EQ(first.parts.at("engine").level, 2);
  EXPECT_EQ(first.value4, 4.0f);

  const CarDefinition& second = rows[1];
  EXPECT_EQ(second.index, 1);
  EXPECT_FLOAT_EQ(second.outline[0].x, 3.0f) << "no dX or dY: unshifted";
  EXPECT_FLOAT_EQ(second.outline[0].y, 4.0f);
  EXPECT_FLOAT_EQ(second.wheelOffset[0].y, 2.5f);
}

TEST(SceneCars, TheFrontEndsCarListCarriesAnUpgradeToTheRow) {
  CarLot track;
  cFileMan_MemData::RegisterCopy(kBodyFile, std::string("<root>") + kTwoWheels + "</root>");
  antMenu& menu = track.mode.menu;
  testing::internal::CaptureStdout();
  menu.setUp();
  menu.carTable().carParts["car04"] = {{"wheel", 0, 3}, {"engine", 2, 4}};
  Scene& scene = *track.level.scene;
  scene.cars().loadCarDefinitions();
  menu.applyPickupUpgrade(0);  // engine
  testing::internal::GetCapturedStdout();
  cFileMan_MemData::Unregister(kBodyFile);

  const std::vector<FrontEndCar> cars = frontEndCarList();
  ASSERT_EQ(cars.size(), 1u);
  EXPECT_EQ(cars[0].name, "car04");
  EXPECT_EQ(cars[0].kind, "buggy");
  EXPECT_EQ(cars[0].folder, "minigame2");
  ASSERT_EQ(cars[0].parts.size(), 2u);
  EXPECT_EQ(cars[0].parts[0].name, "wheel") << "in the front end's order";
  EXPECT_EQ(cars[0].parts[1].level, 3);
  ASSERT_EQ(scene.carDefinitions.size(), 1u);
  EXPECT_EQ(scene.carDefinitions[0].partLevel("engine"), 3);
  EXPECT_EQ(scene.carDefinitions[0].partMaxLevel("engine"), 4);
}

TEST(SceneCars, DroppingAndTheSetUpsPlayerCar) {
  CarLot track;
  Scene& scene = *track.level.scene;
  EntityHandle car;
  track.level.factory.createPlayerCar(car, scene.worlds[0], scene.grounds[0], 10, 5, nullptr);
  HeightMap2d* heights = scene.grounds[0].get()->getComponent<HeightMap2d>();
  heights->heights[static_cast<size_t>(21.0f / heights->spacing)] += 3.0f;  // a bump within 1.0 of x 20.5
  const float highest = heights->getHeight(21.0f);
  scene.dropCarAt(car, 20.5f);
  EXPECT_FLOAT_EQ(bodyOf(car)->GetPosition().y, highest + 0.1f + 1.0f) << "the chassis stands 1 above the drop point";
  EXPECT_FLOAT_EQ(bodyOf(car)->GetPosition().x, 20.5f);

  util::smartPtr<ecs::World> world(new ecs::World());
  util::smartPtr<Scene> fresh(new Scene());
  track.scope.state->scene = fresh.get();
  fresh->init(world.get());
  ecs::Entity* player = fresh->player.get();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->getComponent<GroundInfo>()->ground.get(), fresh->grounds[3].get());
  EXPECT_EQ(fresh->worldOf(fresh->player).get(), fresh->worlds[3].get());
  EXPECT_FLOAT_EQ(player->getComponent<Position>()->x, 29.0f) << "placed again by the rule's start";
  EXPECT_EQ(fresh->camera.get()->getComponent<Camera>()->target.get(), player);
  EXPECT_EQ(fresh->cars().collisionShapes.count("start"), 1u);
  world->releaseManagers();
  fresh.reset();
  track.scope.state->scene = track.level.scene.get();
}

TEST(SceneCars, TheTrailerCarriesThreeBoxes) {
  CarLot track;
  Scene& scene = *track.level.scene;
  scene.groundsPart().playableGroundIndices = {0};
  scene.groundsPart().currentPlayable = 0;
  track.level.factory.createPlayerCar(scene.player, scene.worlds[0], scene.grounds[0], 20, 5, nullptr);
  scene.attachCargoTrailer();
  scene.attachCargoTrailer();
  int trailers = 0;
  std::vector<ecs::Entity*> boxes;
  for (ecs::Entity* e : track.level.world->entities->table) {
    if (e == nullptr || !e->hasComponent<EntityInfo>()) continue;
    trailers += e->getComponent<EntityInfo>()->name == "trailer";
    if (e->getComponent<EntityInfo>()->name == "box") boxes.push_back(e);
  }
  EXPECT_EQ(trailers, 1);
  ASSERT_EQ(boxes.size(), 3u);
  const b2Vec2 t = bodyOf(scene.trailer)->GetPosition();
  const float d = 0.6f * 0.5f + 0.02f;
  const float xs[3] = {t.x, t.x - d - 0.5f, t.x + d + 0.5f};
  for (int i = 0; i < 3; ++i) {
    b2Body* box = bodyOf(scene.trailer.get()->getComponent<Cargo>()->items[static_cast<size_t>(i)]);
    EXPECT_NEAR(box->GetPosition().x, xs[i], 1e-4f);
    EXPECT_NEAR(box->GetPosition().y, t.y + 0.5f + d, 1e-4f);
    EXPECT_NEAR(box->GetMass(), 0.36f, 1e-4f) << "0.6 wide";
  }
  EXPECT_GT(track.level.physics(0)->GetJointCount(), 4 + 4) << "the hitch besides the wheels' joints";
  scene.removeTrailerAndBoxes();
  EXPECT_EQ(scene.trailer.get(), nullptr);
}

TEST(SceneCars, TrailerAndBoxBodies) {
  CarLot track;
  Scene& scene = *track.level.scene;
  for (float scale : {1.0f, 1.5f}) {
    EntityHandle trailer;
    VECTOR2 hitch{0, 0};
    track.level.factory.createTrailer(trailer, scene.worlds[0], scene.grounds[0], 3, 4, hitch, scale);
    EXPECT_FLOAT_EQ(hitch.x, 2.63f * scale);
    EXPECT_FLOAT_EQ(hitch.y, 0.05f * scale);
    b2Body* chassis = bodyOf(trailer);
    EXPECT_FLOAT_EQ(chassis->GetPosition().y, 5.0f);
    EXPECT_FLOAT_EQ(totalMass(chassis), 100.0f);
    if (scale != 1.0f) continue;
    b2AABB box;
    box.lowerBound.Set(1e9f, 1e9f);
    box.upperBound.Set(-1e9f, -1e9f);
    int pieces = 0;
    for (b2Fixture* f = chassis->GetFixtureList(); f != nullptr; f = f->GetNext(), ++pieces) {
      box.Combine(box, f->GetAABB(0));
      EXPECT_EQ(f->GetFilterData().categoryBits, 0x0008);
      EXPECT_EQ(f->GetFilterData().maskBits, 0x000B);
    }
    EXPECT_EQ(pieces, 8);
    EXPECT_NEAR(box.lowerBound.x - 3, -1.34f, 0.02f);
    EXPECT_NEAR(box.upperBound.x - 3, 2.43f, 0.02f);
    const DualWheels* wheels = trailer.get()->getComponent<DualWheels>();
    for (const WheelSet& set : wheels->sets) {
      for (int k = 0; k < 2; ++k) {
        EXPECT_FLOAT_EQ(set.bodies[k]->GetMass(), 3.0f);
        EXPECT_NE(set.joints[k], nullptr);
      }
      EXPECT_TRUE(set.bodies[1]->GetFixtureList()->IsSensor()) << "the ghost wheel";
    }
  }
  EntityHandle box;
  track.level.factory.createBox(box, scene.worlds[0], scene.grounds[0], 0, 10, 1.2f, 1.2f);
  b2Body* body = bodyOf(box);
  int triangles = 0;
  for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) ++triangles;
  EXPECT_EQ(triangles, 2);
  EXPECT_NEAR(body->GetMass(), 1.44f, 1e-4f);
  // By the bits: grounds (1), chassis (2), boxes and trailers (8); never wheels (4).
  const b2Filter bits = body->GetFixtureList()->GetFilterData();
  for (const auto& [category, meets] :
       std::vector<std::pair<uint16_t, bool>>{{1, true}, {2, true}, {8, true}, {4, false}}) {
    EXPECT_EQ((bits.maskBits & category) != 0, meets) << category;
  }
}

TEST(SceneCars, CollisionOutlines) {
  CarLot track;
  Scene& scene = *track.level.scene;
  CollisionShape shape;
  EXPECT_FALSE(scene.cars().loadCollisionShape("object/none/", "start", shape));
  cFileMan_MemData::RegisterCopy("object/t/empty_coll.xml", std::string());
  cFileMan_MemData::RegisterCopy("object/t/broken_coll.xml", std::string("<root><body"));
  cFileMan_MemData::RegisterCopy("object/t/gate_coll.xml",
                                 std::string("<root><body size=\"2\" dX=\"1\" dY=\"-1\"><p x=\"1\" y=\"2\"/>"
                                             "<p x=\"-1\"/></body></root>"));
  EXPECT_FALSE(scene.cars().loadCollisionShape("object/t/", "empty", shape));
  EXPECT_FALSE(scene.cars().loadCollisionShape("object/t/", "broken", shape));
  ASSERT_TRUE(scene.cars().loadCollisionShape("object/t/", "gate", shape));
  EXPECT_EQ(shape.name, "gate");
  ASSERT_EQ(shape.polygons.size(), 1u);
  ASSERT_EQ(shape.polygons[0].size(), 2u);
  EXPECT_EQ(shape.polygons[0][0].x, 3.0f);
  EXPECT_EQ(shape.polygons[0][0].y, 3.0f);
  EXPECT_EQ(shape.polygons[0][1].x, -1.0f);
  EXPECT_EQ(shape.polygons[0][1].y, -1.0f);
  scene.cars().loadStartObject();
  EXPECT_TRUE(scene.cars().collisionShapes.at("start").polygons.empty()) << "stored, empty";
  for (const char* name : {"object/t/empty_coll.xml", "object/t/broken_coll.xml", "object/t/gate_coll.xml"}) {
    cFileMan_MemData::Unregister(name);
  }
}

TEST(PlaneEngine, LiftThrustAndTheThrottle) {
  CarLot track;
  Scene& scene = *track.level.scene;
  scene.groundsPart().playableGroundIndices = {0};
  scene.groundsPart().currentPlayable = 0;
  scene.run.running = true;
  b2World* physics = track.level.physics(0);
  physics->SetGravity(b2Vec2(0, 0));
  const float ground = scene.grounds[0].get()->getComponent<HeightMap2d>()->getHeight(50);
  EntityHandle craft = track.level.world->entities->createEntity();
  b2BodyDef definition;
  definition.type = b2_dynamicBody;
  definition.position.Set(50, ground + 22.5f);
  definition.angle = -0.0872665f;  // the engine's 5 degrees make the heading level
  b2Body* body = physics->CreateBody(&definition);
  b2PolygonShape unit;
  unit.SetAsBox(0.5f, 0.5f);
  body->CreateFixture(&unit, 1.0f);
  craft.get()->addComponent<RigidBody>(body);
  craft.get()->addComponent<Position>(50.0f, ground + 22.5f);
  scene.player = craft;
  CarDefinition row;
  PlaneEngine engine;

  // Falling across the heading at height 22.5: half the lift, no thrust.
  engine.height = 22.5f;
  engine.throttle = 0.5f;
  body->SetLinearVelocity(b2Vec2(0, -1));
  engine.update(0.01f, craft, row, scene);
  physics->Step(0.01f, 8, 4);
  EXPECT_NEAR(body->GetLinearVelocity().y, -1 + 800 * 0.5f * 0.01f, 1e-3f);
  EXPECT_NEAR(body->GetLinearVelocity().x, 0.0f, 1e-4f);

  // Throttle 0 while moving backwards: no force, the turn damping stays.
  engine.throttle = 0;
  body->SetLinearVelocity(b2Vec2(-1, 0));
  body->SetAngularVelocity(0.5f);
  engine.update(0.01f, craft, row, scene);
  physics->Step(0.01f, 8, 4);
  EXPECT_NEAR(body->GetLinearVelocity().x, -1.0f, 1e-4f);
  EXPECT_LT(body->GetAngularVelocity(), 0.5f);

  engine.minThrottle = 0.2f;
  engine.throttle = 0.3f;
  engine.addThrottle(-1, 0.1f);
  EXPECT_FLOAT_EQ(engine.throttle, 0.2f);
  engine.addThrottle(1, 1.0f);
  EXPECT_FLOAT_EQ(engine.throttle, 1.0f);
}
