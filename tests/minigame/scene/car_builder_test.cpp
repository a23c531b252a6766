#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../factory_support.h"
#include "../minigame_scope.h"
#include "fs/mem_file.h"
#include "minigame/components/ai_components.h"
#include "minigame/components/object_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/state/car_definition.h"

using namespace zqv;
using factory_support::Level;
using factory_support::ModeScope;

namespace {

const char* const kFolder = "script/minigame2/level2/";

// Registers the files for the test's life.
struct Files {
  void add(const std::string& name, const std::string& text) {
    cFileMan_MemData::RegisterCopy(kFolder + name, text);
    names.push_back(kFolder + name);
  }
  ~Files() {
    for (const std::string& name : names) cFileMan_MemData::Unregister(name.c_str());
  }
  std::vector<std::string> names;
};

// A level whose scene is the current one, with one car row: a concave
// outline, wheels of radius 0.4 at x +-1.2, 0.4 below the car's position.
struct Garage {
  Garage() {
    CarDefinition row;
    row.name = "car04";
    row.outline = {{-1.5f, -0.3f}, {1.5f, -0.3f}, {1.5f, 0.2f},   {0.5f, 0.25f},
                   {0.2f, 0.6f},   {-0.8f, 0.6f}, {-1.0f, 0.15f}, {-1.5f, 0.2f}};
    row.computeBounds();
    factory_support::fitTestWheels(row);
    row.minParameters.torque = 1000;
    row.minParameters.torqueRatio = 0.3f;
    level.scene->carDefinitions.push_back(row);
  }
  Garage(const Garage&) = delete;
  Garage& operator=(const Garage&) = delete;

  EntityHandle playerCar(float x, float y) {
    EntityHandle car;
    level.factory.createPlayerCar(car, level.scene->worlds[0], level.scene->grounds[0], x, y,
                                  &level.scene->carDefinitions[0]);
    return car;
  }
  static int wheelBodies(const EntityHandle& car) {
    int n = 0;
    for (const WheelSet& set : car.get()->getComponent<DualWheels>()->sets) {
      for (int k = 0; k < 4; ++k) n += set.bodies[k] != nullptr ? 1 : 0;
    }
    return n;
  }
  b2World* physics() const { return level.physics(0); }

  Level level;
  testsupport::MinigameScope scope{level.scene.get()};
};

b2Body* chassisOf(const EntityHandle& car) { return car.get()->getComponent<RigidBody>()->bodies[0]; }

int fixtureCount(const b2Body* body, bool sensors) {
  int n = 0;
  for (const b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) n += f->IsSensor() == sensors;
  return n;
}

}  // namespace

TEST(CarSettings, FilesFillTheirSetAndFallBack) {
  ModeScope mode("minigame_HillClimb6");
  Files files;
  files.add("carsettings_min_1.xml", "\xEF\xBB\xBF<car><TopSpeed>30</TopSpeed><torque>1.5e3</torque></car>");
  files.add("carsettings_max.xml", "<car><TORQUERATIO>0.25</TORQUERATIO><fat>x</fat><unknown>7</unknown></car>");
  CarDefinition row;
  testing::internal::CaptureStdout();
  EXPECT_TRUE(row.loadSettings("any"));
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("loading carsettings(0) : carsettings_min_1.xml\n"), std::string::npos);
  EXPECT_NE(log.find("loading carsettings(0) : carsettings_max.xml\n"), std::string::npos) << "the shared fallback";
  CarTuning expected;
  expected.topSpeed = 30;
  expected.torque = 1500;
  EXPECT_EQ(std::memcmp(&row.minParameters, &expected, sizeof(CarTuning)), 0) << "only the named keys change";
  EXPECT_EQ(row.maxParameters.torqueRatio, 0.25f);
  EXPECT_EQ(row.maxParameters.fat, 0.0f) << "a value that does not convert keeps the field";

  CarDefinition second;
  second.index = 1;
  EXPECT_FALSE(second.loadSettings("")) << "no min file for car 2";
  EXPECT_EQ(second.minParameters.topSpeed, CarTuning().topSpeed);
  EXPECT_EQ(second.maxParameters.torqueRatio, 0.25f) << "the max set still reads";
}

TEST(CarSettings, AMalformedFileChangesNothingAndThrowsNothing) {
  ModeScope mode("minigame_HillClimb6");
  Files files;
  files.add("carsettings_min_1.xml", "<car><topSpeed>30</topSpeed>");
  files.add("carsettings_max_1.xml", "not xml at all");
  CarDefinition row;
  EXPECT_NO_THROW(EXPECT_FALSE(row.loadSettingsFile(CarDefinition::SettingsSet::Min)));
  EXPECT_NO_THROW(EXPECT_FALSE(row.loadSettingsFile(CarDefinition::SettingsSet::Max)));
  EXPECT_EQ(row.minParameters.topSpeed, CarTuning().topSpeed);
}

TEST(CarBuilder, TanksGetEightWheelsAndTheirTurret) {
  Garage garage;
  ModeScope mode("minigame_TankvsZombie");
  garage.level.scene->driveValues().nitroCount = 0;
  const EntityHandle car = garage.playerCar(10, 5);
  ASSERT_NE(car.get(), nullptr);
  const DualWheels* wheels = car.get()->getComponent<DualWheels>();
  EXPECT_EQ(Garage::wheelBodies(car), 8);
  EXPECT_EQ(garage.physics()->GetJointCount(), 8 + 1) << "eight wheel joints and the turret's weld";
  const float t = 1000, m = 0.3f;
  EXPECT_FLOAT_EQ(wheels->sets[0].motorTorque[0], t * m);
  EXPECT_FLOAT_EQ(wheels->sets[0].motorTorque[1], t * m);
  EXPECT_FLOAT_EQ(wheels->sets[1].motorTorque[2], t * (1 - m));
  EXPECT_FLOAT_EQ(wheels->sets[1].motorTorque[3], t * (1 - m));
  EXPECT_FLOAT_EQ(wheels->sets[0].motorSpeed[0], -22.22f / 0.4f);
  const RigidBody* bodies = car.get()->getComponent<RigidBody>();
  ASSERT_EQ(bodies->bodies.size(), 2u);
  EXPECT_NEAR(bodies->bodies[1]->GetPosition().x - chassisOf(car)->GetPosition().x, -0.1f, 1e-5f);
  extraSoldier* soldier = car.get()->getComponent<extraSoldier>();
  EXPECT_EQ(soldier->kind, "tank");
  EXPECT_EQ(soldier->link.get(), car.get());
  const Nitro* nitro = car.get()->getComponent<Nitro>();
  EXPECT_EQ(nitro->capacity, 0.0);
  EXPECT_EQ(nitro->amount, 0.0);
  EXPECT_EQ(nitro->charges, 0);

  // A rebuild keeps the soldier but fills its energy again; the old bodies
  // and joints go.
  soldier->health = 20;
  garage.level.factory.buildCar(garage.level.scene->worlds[0], car, 12, 5, nullptr);
  EXPECT_EQ(car.get()->getComponent<extraSoldier>(), soldier);
  EXPECT_EQ(soldier->health, 100.0f);
  EXPECT_EQ(garage.physics()->GetJointCount(), 9);
  EXPECT_EQ(Garage::wheelBodies(car), 8);

  car.get()->removeComponent(ecs::componentTypeId<DualWheels>());
  EXPECT_EQ(garage.physics()->GetJointCount(), 1) << "only the weld is left";
}

TEST(CarBuilder, ChassisMassMirrorAndWheels) {
  Garage garage;
  ModeScope mode("minigame_HillClimb6");
  CarDefinition& row = garage.level.scene->carDefinitions[0];
  for (float& mass : row.mountMass) mass = 0;
  row.extraMass = 25;
  row.minParameters.fat = 5;
  row.minParameters.wheelMass = 12;
  garage.level.scene->driveValues().nitroCount = 3;
  const EntityHandle car = garage.playerCar(10, 5);
  EXPECT_EQ(Garage::wheelBodies(car), 4);
  EXPECT_EQ(garage.physics()->GetJointCount(), 4);
  b2Body* chassis = chassisOf(car);
  EXPECT_EQ(fixtureCount(chassis, true), 0) << "no mount mass, no mass circle";
  EXPECT_GT(fixtureCount(chassis, false), 1) << "the concave outline in pieces";
  EXPECT_FLOAT_EQ(chassis->GetMass(), 500 + 5 + 25);
  EXPECT_FLOAT_EQ(chassis->GetPosition().y, 6.0f);
  for (const WheelSet& set : car.get()->getComponent<DualWheels>()->sets) {
    for (int k = 0; k < 2; ++k) {
      EXPECT_FLOAT_EQ(set.bodies[k]->GetMass(), 12.0f);
      EXPECT_EQ(set.factors[k], 0.4f);
      b2ContactFilter filter;
      for (b2Fixture* hull = chassis->GetFixtureList(); hull != nullptr; hull = hull->GetNext()) {
        EXPECT_FALSE(filter.ShouldCollide(hull, set.bodies[k]->GetFixtureList()));
      }
    }
  }
  EXPECT_FALSE(
      b2ContactFilter().ShouldCollide(car.get()->getComponent<DualWheels>()->sets[0].bodies[0]->GetFixtureList(),
                                      car.get()->getComponent<DualWheels>()->sets[1].bodies[0]->GetFixtureList()));
  const Nitro* nitro = car.get()->getComponent<Nitro>();
  EXPECT_EQ(nitro->amount, 5.0);
  EXPECT_EQ(nitro->charges, 2);
  EXPECT_NE(car.get()->getComponent<carFriction>(), nullptr);

  // A tiny car weighs at least 1.
  row.minParameters.chassisMass = 0.2f;
  row.minParameters.fat = 0;
  row.extraMass = 0.3f;
  car.get()->getComponent<CarInfo>()->loadParameters();
  garage.level.factory.buildCar(garage.level.scene->worlds[0], car, 10, 5, nullptr);
  EXPECT_FLOAT_EQ(chassisOf(car)->GetMass(), 1.0f);
}

// The factory gives every car it builds, and every rebuild, the default gears.
TEST(CarBuilder, ABuiltCarCarriesTheDefaultGearTable) {
  Garage garage;
  ModeScope mode("minigame_HillClimb6");
  const EntityHandle car = garage.playerCar(10, 5);
  const std::vector<float> defaults{-10.0f, 6.6f, 3.3f, 2.2f, 1.8f, 1.17f, 0.0f};
  EXPECT_EQ(car.get()->getComponent<DualWheels>()->gears, defaults);
  garage.level.factory.buildCar(garage.level.scene->worlds[0], car, 12, 5, nullptr);
  EXPECT_EQ(car.get()->getComponent<DualWheels>()->gears, defaults) << "the rebuilt wheels";
}

TEST(CarBuilder, ATankDrivingLeftMirrorsItsOutlineOnly) {
  Garage garage;
  ModeScope mode("minigame_TankvsZombie");
  EntityHandle car = garage.level.world->entities->createEntity();
  car.get()->addComponent<CarInfo>();
  car.get()->addComponent<AITankControl>(car)->level = -1;
  garage.level.factory.buildCar(garage.level.scene->worlds[0], car, 0, 5, nullptr);
  b2Body* chassis = chassisOf(car);
  float minX = 1e9f, maxX = -1e9f;
  int circles = 0;
  for (b2Fixture* f = chassis->GetFixtureList(); f != nullptr; f = f->GetNext()) {
    if (f->GetType() == b2Shape::e_circle) {
      ++circles;
      const float x = static_cast<b2CircleShape*>(f->GetShape())->m_p.x;
      EXPECT_TRUE(std::fabs(x - 1.2f) < 1e-5f || std::fabs(x + 1.2f) < 1e-5f) << "mass points not mirrored";
      continue;
    }
    const b2PolygonShape* shape = static_cast<b2PolygonShape*>(f->GetShape());
    for (int i = 0; i < shape->m_count; ++i) {
      minX = std::min(minX, shape->m_vertices[i].x);
      maxX = std::max(maxX, shape->m_vertices[i].x);
    }
  }
  EXPECT_EQ(circles, 4);
  EXPECT_NEAR(minX, -1.5f, 1e-5f);
  EXPECT_NEAR(maxX, 1.5f, 1e-5f);
  // The raised roof (from x -0.8 to 0.2 at its top) flips to the right.
  auto inside = [&](float x, float y) {
    for (b2Fixture* f = chassis->GetFixtureList(); f != nullptr; f = f->GetNext()) {
      if (!f->IsSensor() && f->TestPoint(chassis->GetWorldPoint(b2Vec2(x, y)))) return true;
    }
    return false;
  };
  EXPECT_TRUE(inside(0.6f, 0.5f));
  EXPECT_FALSE(inside(-0.6f, 0.5f));
  const WheelSet& set = car.get()->getComponent<DualWheels>()->sets[0];
  EXPECT_NEAR(set.bodies[0]->GetPosition().x, 1.2f, 1e-5f) << "wheels not mirrored";
  const RigidBody* bodies = car.get()->getComponent<RigidBody>();
  EXPECT_NEAR(bodies->bodies[1]->GetPosition().x - chassis->GetPosition().x, 0.3f, 1e-5f);
}

TEST(CarBuilder, AStepOutlineWithThreePointsInLineKeepsItsNotch) {
  Garage garage;
  ModeScope mode("minigame_HillClimb6");
  CarDefinition& row = garage.level.scene->carDefinitions[0];
  // A step, its left side through a middle point: ear clipping alone ends
  // on three points in a line.
  row.outline = {{1.5f, -0.3f}, {1.5f, 0.0f},   {0.0f, 0.0f},  {0.0f, 0.6f},
                 {-1.5f, 0.6f}, {-1.5f, 0.15f}, {-1.5f, -0.3f}};
  row.computeBounds();
  const EntityHandle car = garage.playerCar(10, 5);
  b2Body* chassis = chassisOf(car);
  auto inside = [&](float x, float y) {
    for (b2Fixture* f = chassis->GetFixtureList(); f != nullptr; f = f->GetNext()) {
      if (!f->IsSensor() && f->TestPoint(chassis->GetWorldPoint(b2Vec2(x, y)))) return true;
    }
    return false;
  };
  EXPECT_TRUE(inside(-0.75f, 0.3f));
  EXPECT_TRUE(inside(0.75f, -0.15f));
  EXPECT_FALSE(inside(0.3f, 0.3f)) << "the notch above the step stays empty";
}

TEST(CarBuilder, ABuiltCarSettlesOnItsWheels) {
  Garage garage;
  ModeScope mode("minigame_HillClimb6");
  const HeightMap2d* heights = garage.level.scene->grounds[0].get()->getComponent<HeightMap2d>();
  const float ground = heights->getHeight(10);
  const EntityHandle car = garage.playerCar(10, ground + 0.1f);
  for (int i = 0; i < 120; ++i) garage.physics()->Step(1.0f / 60.0f, 8, 4);
  b2Body* chassis = chassisOf(car);
  EXPECT_LT(std::fabs(chassis->GetAngle()), 0.1f);
  EXPECT_LT(chassis->GetLinearVelocity().Length(), 0.1f);
  for (const WheelSet& set : car.get()->getComponent<DualWheels>()->sets) {
    for (int k = 0; k < 2; ++k) {
      const b2Vec2 at = set.bodies[k]->GetPosition();
      EXPECT_NEAR(at.y - 0.4f, heights->getHeight(at.x), 0.05f) << "the wheel stands on the ground";
    }
  }
  EXPECT_GT(chassis->GetPosition().y - 0.3f, ground + 0.2f) << "the chassis rides above the ground";
}
