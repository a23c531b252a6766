#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ecs_support.h"
#include "catalogue_support.h"
#include "kernel/random.h"
#include "minigame/components/object_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/framework/util/binder.h"

namespace {

using catalogue_support::Physics;
using catalogue_support::Types;
using ecs_support::WorldFixture;
using zqv::airplane1;
using zqv::carFriction;
using zqv::extraCargo;
using zqv::extraCarInfo;
using zqv::extraCollectable;
using zqv::extraDeletable;
using zqv::extraGun;
using zqv::extraInfo;
using zqv::extramagnet;
using zqv::extrameteor;
using zqv::extraMine;
using zqv::extraPhySleep;
using zqv::extraProperties;
using zqv::extraRocket;
using zqv::extraShootable;
using zqv::extraSoldier;
using zqv::extraTrackInfo;
using zqv::extraType;
using zqv::extraXP;
using zqv::ecs::Entity;
using zqv::util::Handle;
using zqv::util::smartPtr;

using VehicleObjectTypes =
    Types<zqv::CarInfo, zqv::DualWheels, zqv::Fuel, zqv::Nitro, zqv::CarControls, zqv::ControlState, zqv::EngineSound,
          carFriction, zqv::Cargo, extraCargo, extraCarInfo, airplane1, zqv::EntityInfo, zqv::Sound, zqv::Collectable,
          zqv::Bonus, zqv::SpecialItem, extraCollectable, extraDeletable, extraType, extraXP, extraInfo,
          extraProperties, extraPhySleep, extraShootable, extraTrackInfo, extraGun, extraMine, extrameteor, extramagnet,
          extraRocket, extraSoldier>;

TEST(HeightLookup, InterpolatesAndExtrapolatesAlongTheEndSegments) {
  zqv::HeightMap2d map;
  map.heights = {0.0f, 1.0f, 4.0f};
  struct Case {
    float x;
    float height;
  };
  for (const Case& c : {Case{0.25f, 0.5f}, Case{0.75f, 2.5f}, Case{1.5f, 7.0f}, Case{-0.5f, -1.0f}, Case{0.5f, 1.0f},
                        Case{1e30f, 6e30f}}) {
    EXPECT_FLOAT_EQ(map.getHeight(c.x), c.height) << "x = " << c.x;
  }
  zqv::HeightMap2d flat;
  EXPECT_EQ(flat.getHeight(1.0f), 0.0f) << "no samples";
  flat.heights = {3.0f};
  EXPECT_EQ(flat.getHeight(1.0f), 3.0f) << "one sample";
}

TEST(GearTable, DefaultTableOverwritesSixAndGrowsToSeven) {
  WorldFixture f;
  Handle<Entity> car = f.entities().createEntity();
  zqv::DualWheels* wheels = car->addComponent<zqv::DualWheels>();
  EXPECT_EQ(wheels->gears, std::vector<float>(7, 0.0f));
  EXPECT_EQ(wheels->gear, 1);
  wheels->gears = {9.0f, 9.0f, 9.0f};
  zqv::setDefaultGearTable(car);
  EXPECT_EQ(wheels->gears, (std::vector<float>{-10.0f, 6.6f, 3.3f, 2.2f, 1.8f, 1.17f, 0.0f}));
  wheels->gears[6] = 5.0f;
  zqv::setDefaultGearTable(car);
  EXPECT_EQ(wheels->gears[6], 5.0f) << "an existing seventh entry keeps its value";
  zqv::setDefaultGearTable(f.entities().createEntity());  // no DualWheels: nothing
  zqv::setDefaultGearTable(Handle<Entity>());
}

TEST(ObjectComponents, ChangeHealthStaysWithinZeroAndTheMaximum) {
  struct Case {
    float health;
    float x;
    float health2;
    float damage;
  };
  for (const Case& c : {Case{100, -150, 0, -150}, Case{80, 50, 100, 50}, Case{50, -20, 30, -20}}) {
    extraSoldier soldier;
    soldier.health = c.health;
    soldier.changeHealth(c.x);
    EXPECT_EQ(soldier.health, c.health2) << c.health << " + " << c.x;
    EXPECT_EQ(soldier.damageTotal, c.damage) << c.health << " + " << c.x;
  }
}

TEST(VehicleComponents, CarInfoSamplesCycleAndRecentMaxIsNeverNegative) {
  extraCarInfo info;
  for (int i = 1; i <= 5; ++i) info.writeSample(1, static_cast<float>(i));
  EXPECT_EQ(info.slots[1][0], 4.0f);
  EXPECT_EQ(info.slots[1][1], 5.0f);
  EXPECT_EQ(info.slots[1][2], 3.0f);
  EXPECT_EQ(info.slots[1][3], 0.0f) << "with count 4 only the first three slots take samples";
  EXPECT_EQ(info.recentMax(1), 5.0f);
  EXPECT_EQ(info.recentMax(5), 5.0f) << "channels wrap at four";
  for (int i = 0; i < 3; ++i) info.writeSample(2, -1.0f);
  EXPECT_EQ(info.recentMax(2), 0.0f);
  EXPECT_EQ(info.recentMax(0), 0.0f);

  info.count = 1;  // would divide by zero
  info.writeSample(3, 2.0f);
  info.writeSample(3, 7.0f);
  EXPECT_EQ(info.slots[3][0], 7.0f);
  info.count = 40;  // would write past the slots
  for (int i = 0; i < 20; ++i) info.writeSample(3, 1.0f);
  EXPECT_EQ(info.recentMax(3), 7.0f - 6.0f) << "every slot of the channel now holds 1";
}

TEST(VehicleComponents, DefaultsOfTheVehicleRecords) {
  const zqv::CarInfo info;
  EXPECT_EQ(info.tuning.chassisMass, 500.0f);
  EXPECT_EQ(info.tuning.topSpeed, 22.22f);
  EXPECT_EQ(info.tuning.tank, 1.0f);
  EXPECT_EQ(info.tuning.tankt5, 0.0f);
  EXPECT_EQ(info.index, -1);
  EXPECT_EQ(info.resultLimit, 5.0);
  EXPECT_EQ(info.condition, 1.0f);
  const zqv::Nitro nitro;
  EXPECT_EQ(nitro.capacity, 5.0);
  EXPECT_EQ(nitro.charges, 10);
  const zqv::CarControls controls;
  for (int32_t key : controls.keys) EXPECT_EQ(key, 48);
  const zqv::WheelSet set;
  EXPECT_EQ(set.count, 2);
  EXPECT_EQ(set.factors[3], 1.0f);
  EXPECT_EQ(set.wheelState[0], 1.0f);
  EXPECT_EQ(set.step, 0.1);
  const carFriction friction;
  EXPECT_EQ(friction.current, 0.65f);
  const zqv::EngineSound sound;
  EXPECT_EQ(sound.voices[0], -1);
  EXPECT_EQ(sound.voices[1], -1);
}

TEST(VehicleComponents, WheelSlotsPastFourReportAndUseTheFirst) {
  zqv::WheelSet set;
  set.motorSpeed[0] = 3.0f;
  testing::internal::CaptureStdout();
  set.motorSpeed[4] = 9.0f;
  const double air = set.airTimes[-1];
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR fixarray[index] \nERROR fixarray[index] \n");
  EXPECT_EQ(set.motorSpeed[0], 9.0f);
  EXPECT_EQ(air, 0.0);
}

TEST(ObjectComponents, MeteorsLookFollowsItsSizeClass) {
  for (uint32_t seed = 0; seed < 2000; ++seed) {
    zqv::SetRandomSeed(seed * 7919u);
    const extrameteor meteor;
    ASSERT_GE(meteor.variant, 1) << "seed " << seed;
    ASSERT_LE(meteor.variant, 5) << "seed " << seed;
    ASSERT_GE(meteor.sizeClass, 0) << "seed " << seed;
    ASSERT_LE(meteor.sizeClass, 2) << "seed " << seed;
    ASSERT_FLOAT_EQ(meteor.scale, static_cast<float>(meteor.sizeClass) / 3.0f + 0.7f);
  }
  zqv::SetRandomSeed(0);
}

TEST(ObjectComponents, FixedDefaultsOfTheMarkers) {
  const extramagnet magnet;
  for (int k = 0; k < extramagnet::kPhases; ++k) EXPECT_EQ(magnet.phases[k], 0.25f * static_cast<float>(k % 4)) << k;
  EXPECT_EQ(magnet.count, 100);
  EXPECT_EQ(magnet.range, 1000.0f);
  const extraRocket rocket;
  EXPECT_EQ(rocket.kindKey, 2090226805u);
  EXPECT_EQ(rocket.value7, 1);
  const extraSoldier soldier;
  EXPECT_EQ(soldier.kind, "none");
  EXPECT_EQ(soldier.collidable, 1);
  EXPECT_EQ(soldier.factor, 1.0f);
  const zqv::Collectable one(1);
  EXPECT_EQ(one.secondFlag, 0);
  const zqv::Collectable two(0, 1);
  EXPECT_EQ(two.secondFlag, 1);
  const zqv::Bonus bonus(1, 2, 3.5);
  EXPECT_EQ(bonus.time, 3.5);
  EXPECT_EQ(bonus.condition, 0.0f);
  EXPECT_EQ(zqv::Sound(nullptr).name, "");
  EXPECT_EQ(extraTrackInfo(0, 2).extra, 0);
}

TEST(VehicleComponents, RemovingCargoDestroysTheLivingLoad) {
  WorldFixture f;
  Entity* truck = f.create();
  Handle<Entity> dead = f.entities().createEntity();
  Handle<Entity> first = f.entities().createEntity();
  Handle<Entity> second = f.entities().createEntity();
  Handle<Entity> bystander = f.entities().createEntity();
  dead->destroy();
  truck->addComponent<zqv::Cargo>()->items = {dead, first, second};
  truck->destroy();
  EXPECT_FALSE(first.isAlive());
  EXPECT_FALSE(second.isAlive());
  EXPECT_TRUE(bystander.isAlive());
}

// A set of four wheels with ten suspension bodies each, jointed to them.
void buildWheels(Physics& physics, zqv::WheelSet& set) {
  set.count = 4;
  for (int wheel = 0; wheel < 4; ++wheel) {
    set.bodies[wheel] = physics.box(static_cast<float>(wheel));
    for (int part = 0; part < zqv::WheelSet::kPartsPerWheel; ++part) {
      b2Body* body = physics.box(static_cast<float>(wheel) + 0.1f * static_cast<float>(part));
      set.partBodies.push_back(body);
      b2WheelJointDef joint;
      joint.Initialize(body, set.bodies[wheel], body->GetPosition(), b2Vec2(0.0f, 1.0f));
      set.partJoints.push_back(physics.world->CreateJoint(&joint));
    }
    set.joints[wheel] = set.partJoints.back();
  }
}

TEST(VehicleComponents, RemovingDualWheelsLeavesNoBodyBehind) {
  Physics physics;
  WorldFixture f;
  Entity* car = f.create();
  zqv::DualWheels* wheels = car->addComponent<zqv::DualWheels>();
  wheels->wheelsPerSet = 4;
  buildWheels(physics, wheels->sets[0]);
  buildWheels(physics, wheels->sets[1]);
  wheels->extra = new zqv::DualWheelsExtra();
  ASSERT_EQ(physics.world->GetBodyCount(), 88);
  car->removeComponent(zqv::ecs::componentTypeId<zqv::DualWheels>());
  EXPECT_EQ(physics.world->GetBodyCount(), 0);
  EXPECT_EQ(physics.world->GetJointCount(), 0);
  for (const auto& [fixture, count] : physics.goodbyes.fixtures) EXPECT_EQ(count, 1);
  EXPECT_EQ(physics.goodbyes.joints.size(), 80u);
}

TEST(VehicleComponents, ShortSuspensionListsOnlyCoverTheirWheels) {
  Physics physics;
  {
    zqv::WheelSet set;
    set.count = 4;
    for (int wheel = 0; wheel < 4; ++wheel) set.bodies[wheel] = physics.box();
    set.partBodies.assign(20, nullptr);  // the detailed suspension's twenty entries
    set.partBodies[3] = physics.box();
    set.partBodies[19] = physics.box();
  }
  EXPECT_EQ(physics.world->GetBodyCount(), 0);
}

struct Voices {
  void release(int32_t& voice) { released.push_back(voice); }
  std::vector<int32_t> released;
};

struct CountedVoices : zqv::util::refCounted<0> {
  explicit CountedVoices(int* deaths) : deaths(deaths) {}
  ~CountedVoices() override { ++*deaths; }
  void release(int32_t& voice) { released.push_back(voice); }
  int* deaths;
  std::vector<int32_t> released;
};

TEST(VehicleComponents, EngineSoundCallsItsReleasersWithTheVoiceIds) {
  WorldFixture f;
  {
    Entity* quiet = f.create();
    zqv::EngineSound* sound = quiet->addComponent<zqv::EngineSound>();
    sound->names[0] = "car_high";
    sound->names[1] = "car_idle";
    quiet->destroy();  // nothing to call; the strings go
  }
  int deaths = 0;
  auto* voices = new CountedVoices(&deaths);
  smartPtr<CountedVoices> keep(voices);
  Entity* loud = f.create();
  zqv::EngineSound* sound = loud->addComponent<zqv::EngineSound>();
  sound->voices[0] = 5;
  sound->voices[1] = 6;
  zqv::util::Functor<void(int32_t&)> release;
  zqv::util::bindFirst(&CountedVoices::release, keep, release);
  sound->releasers[0] = release.impl->clone();
  sound->releasers[1] = release.impl->clone();
  release.reset();
  EXPECT_EQ(voices->count, 3);
  loud->destroy();
  EXPECT_EQ(voices->released, (std::vector<int32_t>{5, 6}));
  EXPECT_EQ(voices->count, 1) << "both releasers were deleted";
  keep.reset();
  EXPECT_EQ(deaths, 1);
}

TEST(ObjectComponents, DestroyingAnEntityWithEveryTypeReleasesEachHandleOnce) {
  Physics physics;
  WorldFixture f;
  Handle<Entity> other = f.entities().createEntity();
  Handle<Entity> cargo = f.entities().createEntity();
  Handle<Entity> handle = f.entities().createEntity();
  Entity* entity = handle.get();
  Voices voices;

  entity->addComponent<zqv::CarInfo>();
  zqv::DualWheels* wheels = entity->addComponent<zqv::DualWheels>();
  buildWheels(physics, wheels->sets[1]);
  wheels->sets[0].bodies[0] = physics.box();
  wheels->sets[0].speedSamples[1].push_back({0.5f, 2.0f});
  wheels->extra = new zqv::DualWheelsExtra();
  entity->addComponent<zqv::Fuel>();
  entity->addComponent<zqv::Nitro>();
  entity->addComponent<zqv::CarControls>();
  entity->addComponent<zqv::ControlState>();
  zqv::EngineSound* sound = entity->addComponent<zqv::EngineSound>();
  sound->names[0] = "car_high";
  sound->voices[1] = 6;
  zqv::util::Functor<void(int32_t&)> release;
  zqv::util::bindFirst(&Voices::release, &voices, release);
  sound->releasers[1] = release.impl->clone();
  entity->addComponent<carFriction>();
  entity->addComponent<zqv::Cargo>()->items = {cargo, other, handle};
  entity->addComponent<extraCargo>();
  entity->addComponent<extraCarInfo>()->writeSample(0, 1.0f);
  entity->addComponent<airplane1>();
  entity->addComponent<zqv::EntityInfo>("aicar");
  entity->addComponent<zqv::Sound>("coin");
  entity->addComponent<zqv::Collectable>(uint8_t{1}, uint8_t{1});
  entity->addComponent<zqv::Bonus>(0, 1, 0.0);
  entity->addComponent<zqv::SpecialItem>();
  entity->addComponent<extraCollectable>();
  entity->addComponent<extraDeletable>();
  entity->addComponent<extraType>();
  entity->addComponent<extraXP>();
  entity->addComponent<extraInfo>();
  entity->addComponent<extraProperties>();
  entity->addComponent<extraPhySleep>();
  entity->addComponent<extraShootable>();
  entity->addComponent<extraTrackInfo>(0, 2);
  entity->addComponent<extraGun>();
  entity->addComponent<extraMine>();
  entity->addComponent<extrameteor>();
  entity->addComponent<extramagnet>()->lines[2].points = {1.0f, 2.0f};
  extraRocket* rocket = entity->addComponent<extraRocket>();
  rocket->owners.first = handle;
  rocket->owners.second = other;
  rocket->label1 = "rocket";
  extraSoldier* soldier = entity->addComponent<extraSoldier>();
  soldier->owners.first = other;
  soldier->owners.second = other;
  soldier->link = other;
  catalogue_support::expectHasAgreesWithGet(*entity, VehicleObjectTypes{});
  ASSERT_EQ(*other.cell(), 2 + 2 * 5) << "the test, the cargo, the rocket and the soldier three times";

  entity->destroy();
  EXPECT_FALSE(handle.isAlive());
  EXPECT_FALSE(cargo.isAlive()) << "the load went with the truck";
  EXPECT_FALSE(other.isAlive()) << "so did the other entity it carried";
  EXPECT_EQ(*other.cell(), 2 + 1) << "only the test's own handle is left, marked dead";
  EXPECT_EQ(voices.released, std::vector<int32_t>{6});
  EXPECT_EQ(physics.world->GetBodyCount(), 0);
  for (const auto& [fixture, count] : physics.goodbyes.fixtures) EXPECT_EQ(count, 1);
}

}  // namespace
