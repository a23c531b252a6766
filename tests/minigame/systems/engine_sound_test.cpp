#include <box2d/b2_body.h>
#include <box2d/b2_world.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "../factory_support.h"
#include "fs/mem_file.h"
#include "kernel/kernel.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/components/view_components.h"
#include "minigame/factory/entity_factory.h"
#include "minigame/framework/ecs/entity_manager.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/scene.h"
#include "minigame/systems/sound_system.h"
#include "sound/sound_effect.h"
#include "sound/sound_manager.h"
#include "sound/sound_source.h"
#include "support/wav_bytes.h"

using namespace zqv;

namespace {

const bool kEngineNullDriver = setenv("ALSOFT_DRIVERS", "null", 0) == 0;

// The engine layers of vehicles on OpenAL's null device: the sources keep
// what the system set (nothing steps them, so a started loop stays bound).
class EngineSoundTest : public testing::Test {
 protected:
  void SetUp() override {
    previousManager = GetKernel()->m_manSound;
    ASSERT_TRUE(kEngineNullDriver);
    if (!manager->HasDevice()) GTEST_SKIP() << "no OpenAL device";
    for (const char* name : {"car_high", "car_idle"}) {
      const std::string path = std::string("sound/minigame/test_") + name;
      files.push_back(path + ".wav");
      cFileMan_MemData::RegisterCopy(files.back(), soundtest::SilenceWav(22050));
      manager->LoadSFX(name, path);
    }
    GetKernel()->m_manSound = manager.get();
    scene->world = world.get();
    scene->camera = world->entities->createEntity();
    scene->camera.get()->addComponent<Camera>();
    scene->camera.get()->addComponent<Position>(0.0f, 0.0f);
    system->setScene(world.get(), scene);
  }
  void TearDown() override {
    world->releaseManagers();  // vehicles stop their layers while the manager lives
    system.reset();
    GetKernel()->m_manSound = previousManager;
    for (const std::string& name : files) cFileMan_MemData::Unregister(name);
  }

  // A vehicle at x with its engine at the given ratio (1.33 x value / reference).
  EntityHandle vehicle(float x, float ratio) {
    EntityHandle e = world->entities->createEntity();
    e.get()->addComponent<Position>(x, 0.0f);
    CarInfo* info = e.get()->addComponent<CarInfo>();
    info->meanSpeed = 1.33f;
    info->wheelSpeed = ratio;
    e.get()->addComponent<Fuel>();
    EngineSound* sound = e.get()->addComponent<EngineSound>();
    sound->names[0] = "car_high";
    sound->names[1] = "car_idle";
    return e;
  }
  cSoundSource* source(int layer) { return manager->GetSource(SoundSystem::kFirstSource + layer).Get(); }
  bool playing(int layer) {
    cSFX* effect = manager->GetSFX(layer == 0 ? "car_high" : "car_idle").Get();
    return effect != nullptr && source(layer)->GetEffect().Get() == effect;
  }
  void frame() { system->runUpdate(world.get(), 1.0 / 60.0); }

  std::vector<std::string> files;
  cManSound* previousManager = nullptr;
  std::unique_ptr<cManSound> manager = std::make_unique<cManSound>();
  util::smartPtr<ecs::World> world{new ecs::World()};
  util::smartPtr<Scene> scene{new Scene()};
  util::smartPtr<SoundSystem> system{new SoundSystem()};
};

TEST_F(EngineSoundTest, LayersFollowTheEngineTheDistanceAndWhoseCarItIs) {
  struct Case {
    float x;
    float ratio;
    bool player;
    float highPitch, highVolume, idleVolume;
  };
  for (const Case& c : {Case{0, 0.0f, true, 0.2f, 0.0f, 0.8f}, Case{0, 0.5f, true, 0.6f, 0.8f, 0.0f},
                        Case{10, 0.2f, false, 0.36f, 0.096f, 0.064f}}) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.ratio);
    const EntityHandle car = vehicle(c.x, c.ratio);
    scene->player = c.player ? car : EntityHandle();
    frame();
    EXPECT_TRUE(playing(0));
    EXPECT_TRUE(playing(1));
    EXPECT_NEAR(source(0)->GetPitch(), c.highPitch, 1e-5);
    EXPECT_NEAR(source(0)->GetVolume(), c.highVolume, 1e-5);
    EXPECT_NEAR(source(1)->GetPitch(), 1.0f, 1e-5);
    EXPECT_NEAR(source(1)->GetVolume(), c.idleVolume, 1e-5);
    car.get()->destroy();
  }
}

TEST_F(EngineSoundTest, NoFuelPauseAndTheRunsEndSilenceTheEngineUntilTheyGo) {
  const EntityHandle car = vehicle(0, 0.2f);
  scene->player = car;
  EngineSound* sound = car.get()->getComponent<EngineSound>();
  Fuel* fuel = car.get()->getComponent<Fuel>();
  frame();
  EXPECT_EQ(sound->voices[0], 5);
  EXPECT_EQ(sound->voices[1], 6);

  fuel->amount = 0;
  frame();
  EXPECT_FALSE(playing(0));
  EXPECT_FALSE(playing(1));
  EXPECT_EQ(sound->voices[0], -1);
  fuel->amount = 1;
  frame();
  EXPECT_TRUE(playing(0));
  EXPECT_TRUE(playing(1));

  scene->levelFlow().paused = true;
  frame();
  EXPECT_FALSE(playing(0));
  EXPECT_FALSE(playing(1));
  scene->levelFlow().paused = false;
  frame();
  EXPECT_TRUE(playing(0));

  scene->run.finished = true;
  frame();
  EXPECT_FALSE(playing(0));
  EXPECT_FALSE(playing(1));
}

TEST_F(EngineSoundTest, DestroyingAVehicleStopsItsLayers) {
  const EntityHandle car = vehicle(0, 0.2f);
  frame();
  ASSERT_TRUE(playing(0));
  car.get()->destroy();
  EXPECT_FALSE(playing(0));
  EXPECT_FALSE(playing(1));
}

TEST_F(EngineSoundTest, TwoVehiclesShareTheSourcesAndTheLaterOneWins) {
  const EntityHandle first = vehicle(0, 0.0f);
  const EntityHandle second = vehicle(0, 0.5f);
  scene->player = first;
  frame();
  EXPECT_NEAR(source(0)->GetPitch(), 0.6f, 1e-5);
  EXPECT_NEAR(source(0)->GetVolume(), 0.8f * 0.4f, 1e-5);
  EXPECT_EQ(first.get()->getComponent<EngineSound>()->voices[0], 5);
  EXPECT_EQ(second.get()->getComponent<EngineSound>()->voices[0], 5);
}

TEST_F(EngineSoundTest, AVehicleOutOfRangeKeepsItsLastSettings) {
  const EntityHandle car = vehicle(0, 0.5f);
  scene->player = car;
  frame();
  car.get()->getComponent<Position>()->x = 25;
  car.get()->getComponent<CarInfo>()->wheelSpeed = 0;
  frame();
  EXPECT_NEAR(source(0)->GetPitch(), 0.6f, 1e-5);
  EXPECT_NEAR(source(0)->GetVolume(), 0.8f, 1e-5);
}

TEST_F(EngineSoundTest, APlaneFlyingBackwardsIsClampedBySources) {
  EntityHandle dynamics;
  EntityFactory factory(scene.get(), world.get());
  factory.createPhysicalWorld(dynamics);
  b2BodyDef definition;
  definition.type = b2_dynamicBody;
  b2Body* body = dynamics.get()->getComponent<PhysicalWorld>()->world->CreateBody(&definition);
  body->SetLinearVelocity(b2Vec2(-5, 0));
  const EntityHandle plane = vehicle(100, 0.0f);  // distance does not count
  plane.get()->addComponent<RigidBody>(body);
  scene->driveValues().aircraftMode = 1;
  frame();
  EXPECT_NEAR(source(0)->GetPitch(), 0.01f, 1e-6);
  EXPECT_NEAR(source(0)->GetVolume(), 0.0f, 1e-6);
  EXPECT_NEAR(source(1)->GetVolume(), 1.0f, 1e-6);
}

TEST_F(EngineSoundTest, TheCarLoadingRegistersTheLoopsTheLayersPlayAndItsUnloadingStopsThem) {
  for (const char* layer : {"_high", "_idle"}) {
    files.push_back(std::string("sound/minigame/car04") + layer + ".wav");
    cFileMan_MemData::RegisterCopy(files.back(), soundtest::SilenceWav(22050));
  }
  Kocsi3D game{"minigame"};
  game.services.sound = manager.get();
  game.frontEnd->loadCar("car04", 0);
  cSFX* high = manager->GetSFX("car04_high").Get();
  cSFX* idle = manager->GetSFX("car04_idle").Get();
  ASSERT_NE(high, nullptr);
  ASSERT_NE(idle, nullptr);

  const EntityHandle car = vehicle(0, 0.2f);
  EngineSound* sound = car.get()->getComponent<EngineSound>();
  sound->names[0] = "car04_high";
  sound->names[1] = "car04_idle";
  scene->player = car;
  frame();
  EXPECT_EQ(source(0)->GetEffect().Get(), high);
  EXPECT_EQ(source(1)->GetEffect().Get(), idle);

  game.frontEnd->unloadCar("car04");
  EXPECT_EQ(manager->GetSFX("car04_high").Get(), nullptr);
  EXPECT_EQ(manager->GetSFX("car04_idle").Get(), nullptr);
  EXPECT_EQ(source(0)->GetEffect().Get(), nullptr);
  EXPECT_EQ(source(1)->GetEffect().Get(), nullptr);
}

}  // namespace
