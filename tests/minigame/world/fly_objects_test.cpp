// The sky's fly objects: spawning by channel and slot, the pause, the
// "repcsi" bodies led to the drawn planes or parked, mirrored birds, the
// circling planes and the ground profile's measure.
#include "minigame/world/internal/fly_objects.h"

#include <box2d/box2d.h>

#include <cmath>
#include <string>
#include <vector>

#include "../factory_support.h"
#include "kernel/random.h"
#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/state/scene.h"
#include "world_test_support.h"

namespace zqv::worldtest {
namespace {

constexpr const char* kFolder = "plane/";

struct FlyObjects : WorldFixture {
  void SetUp() override {
    WorldFixture::SetUp();
    scope.state->scene = level.scene.get();
    savedModels = renderer->flyObjectModels;
    renderer->flyObjectModels = {"repcsi5", "repcsi4", "repcsi1", "sas", "sas2", "siraly", "balloon"};
    renderer->flyObjectPart().state() = FlyObjectState{};
    for (const std::string& name : renderer->flyObjectModels) {
      if (name.find("repcsi") != std::string::npos) {
        reader.Add(kFolder, name, {{"body", -1, 1}, {"prop", -0.1f, 0.1f}});
      } else if (name == "balloon") {
        reader.Add(kFolder, name, {{"body", -1, 1}});
      } else {
        reader.Add(kFolder, name, {{"body", -1, 1}, {"_wing1", 0, 1}, {"_wing2", -1, 0}});
      }
      renderer->loadObjectFamily(kFolder, name.c_str(), 0, 0);
    }
    Objects()->SetDrawQueryList(&draws);
    renderer->frameTime = 0.1f;
    kernel->m_manCamera->SetTarget({20, 0, 0});
    SetRandomSeed(1234);
  }
  void TearDown() override {
    renderer->flyObjectModels = savedModels;
    renderer->flyObjectPart().state() = FlyObjectState{};
    scope.state->scene = nullptr;
    WorldFixture::TearDown();
  }
  static FlyObject Object(int32_t kind, float x, int32_t slot, int32_t model) {
    FlyObject o;
    o.kind = kind;
    o.position = VECTOR3{x, 10, 40};
    o.slot = slot;
    o.model = model;
    o.velocity.x = kind == 4 ? -10.0f : kind == 2 ? -6.0f : -2.0f;  // as spawned
    return o;
  }
  std::vector<FlyObject>& List() { return renderer->flyObjectPart().state().objects; }
  // An entity named "repcsi" with a body at (x, y).
  b2Body* PlaneBody(float x, float y) {
    EntityHandle entity = level.world->entities->createEntity();
    entity.get()->addComponent<Position>(x, y);
    entity.get()->addComponent<EntityInfo>("repcsi");
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(x, y);
    def.angle = 0.5f;
    b2Body* body = level.physics(0)->CreateBody(&def);
    entity.get()->addComponent<RigidBody>(body);
    return body;
  }

  factory_support::Level level;
  RecordingDrawList draws;
  std::vector<std::string> savedModels;
};

TEST_F(FlyObjects, DueChannelsSpawnAPlaneAndABirdOrBalloonAtTheRightEdge) {
  renderer->flyObjectPart().state().spawnTimers[0] = -1;
  renderer->flyObjectPart().state().spawnTimers[1] = -1;
  renderer->updateFlyObjects();
  ASSERT_EQ(List().size(), 2u);
  const FlyObject& plane = List()[0];
  EXPECT_EQ(plane.kind, 4);
  EXPECT_EQ(plane.slot, 0);
  EXPECT_FLOAT_EQ(plane.position.x, 20 + 160 - 10 * 0.1f) << "spawned at the camera + 160, then moved";
  EXPECT_GE(plane.position.z, 25.0f);
  EXPECT_LT(plane.position.z, 65.0f);
  const FlyObject& second = List()[1];
  EXPECT_TRUE(second.kind == 1 || second.kind == 2);
  EXPECT_GE(second.model, 3);
  if (second.kind == 2) {
    EXPECT_GE(second.slot, 1);
    EXPECT_GE(second.scale, 0.8f);
  }
  for (float timer : renderer->flyObjectPart().state().spawnTimers) {
    EXPECT_GE(timer, 7.0f);
    EXPECT_LT(timer, 11.0f);
  }
  EXPECT_FLOAT_EQ(renderer->gameTime, 0.1f);

  // A timer of 0 or more only counts down.
  const float before = renderer->flyObjectPart().state().spawnTimers[0];
  renderer->updateFlyObjects();
  EXPECT_EQ(List().size(), 2u);
  EXPECT_FLOAT_EQ(renderer->flyObjectPart().state().spawnTimers[0], before - 0.1f);
}

TEST_F(FlyObjects, SevenAliveNeitherSpawnNorCountDown) {
  for (int32_t i = 0; i < 7; ++i) List().push_back(Object(1, 100, i, 6));
  renderer->flyObjectPart().state().spawnTimers[0] = -1;
  renderer->flyObjectPart().state().spawnTimers[1] = 3;
  renderer->updateFlyObjects();
  EXPECT_EQ(List().size(), 7u);
  EXPECT_EQ(renderer->flyObjectPart().state().spawnTimers[0], -1.0f);
  EXPECT_EQ(renderer->flyObjectPart().state().spawnTimers[1], 3.0f);

  // Six alive: both channels may spawn in one frame, eight in all.
  List().pop_back();
  renderer->flyObjectModels[3] = renderer->flyObjectModels[4] = renderer->flyObjectModels[5] = "sas";
  for (FlyObject& o : List()) o.slot = 50 + o.slot;
  renderer->flyObjectPart().state().spawnTimers[1] = -1;
  renderer->updateFlyObjects();
  EXPECT_EQ(List().size(), 8u);
}

TEST_F(FlyObjects, ASlotClashSpawnsNothingAndTheChannelRetries) {
  // Every channel-1 draw is a balloon, slot 0 to 4; all five are taken.
  for (int32_t i = 3; i < 7; ++i) renderer->flyObjectModels[static_cast<size_t>(i)] = "balloon";
  for (int32_t slot = 0; slot < 5; ++slot) List().push_back(Object(1, 100 + 10.0f * slot, slot, 6));
  renderer->flyObjectPart().state().spawnTimers[0] = 5;
  renderer->flyObjectPart().state().spawnTimers[1] = -1;
  renderer->updateFlyObjects();
  EXPECT_EQ(List().size(), 5u);
  EXPECT_EQ(renderer->flyObjectPart().state().spawnTimers[1], -1.0f) << "still due";

  List().erase(List().begin() + 3);  // slot 3 frees
  int32_t frames = 0;
  while (List().size() == 4 && frames < 200) {
    renderer->updateFlyObjects();
    ++frames;
  }
  ASSERT_EQ(List().size(), 5u);
  EXPECT_EQ(List().back().slot, 3);
  EXPECT_EQ(List().back().kind, 1);
  EXPECT_FLOAT_EQ(List().back().velocity.x, -2.0f);
  EXPECT_GE(renderer->flyObjectPart().state().spawnTimers[1], 7.0f);
}

TEST_F(FlyObjects, PausedNothingMovesOrSpawnsButTheRollClocksRun) {
  List().push_back(Object(4, 100, 0, 0));
  renderer->flyObjectPart().state().spawnTimers[0] = -1;
  renderer->flyObjectPart().state().spawnTimers[1] = -1;
  renderer->gameTime = 2;
  level.scene->levelFlow().paused = true;
  renderer->updateFlyObjects();
  ASSERT_EQ(List().size(), 1u);
  EXPECT_EQ(List()[0].position.x, 100.0f);
  EXPECT_EQ(renderer->gameTime, 2.0f);
  EXPECT_FLOAT_EQ(renderer->flyObjectPart().state().planeRollClock, 0.1f);
  EXPECT_FLOAT_EQ(renderer->flyObjectPart().state().circlingRollClock, 0.2f) << "two circling planes";
  EXPECT_FALSE(draws.XsOf("prop").empty()) << "still drawn";

  level.scene->levelFlow().paused = false;
  renderer->updateFlyObjects();
  EXPECT_FLOAT_EQ(List()[0].position.x, 99.0f);
  EXPECT_FLOAT_EQ(renderer->gameTime, 2.1f);
}

TEST_F(FlyObjects, ObjectsLeftOfMinusFiftyAreRemovedInOrder) {
  List().push_back(Object(1, 200, 0, 6));
  List().push_back(Object(4, -49.5f, 1, 0));
  List().push_back(Object(2, 300, 2, 3));
  renderer->updateFlyObjects();
  ASSERT_EQ(List().size(), 2u);
  EXPECT_EQ(List()[0].slot, 0);
  EXPECT_EQ(List()[1].slot, 2);
}

TEST_F(FlyObjects, RepcsiBodiesFollowTheDrawnPlanesOrPark) {
  b2Body* first = PlaneBody(10, 20);
  b2Body* second = PlaneBody(30, 40);
  renderer->updateFlyObjects();
  // No plane alive: both parked at (100 + 20 n, 100), reached in one step.
  EXPECT_NEAR(first->GetLinearVelocity().x, (100 - 10) / 0.1f, 1e-2f);
  EXPECT_NEAR(first->GetLinearVelocity().y, (100 - 20) / 0.1f, 1e-2f);
  EXPECT_NEAR(second->GetLinearVelocity().x, (120 - 30) / 0.1f, 1e-2f);
  EXPECT_EQ(first->GetAngle(), 0.0f) << "kept level";

  // A plane at x 5 or less parks its body too; one beyond leads it.
  List().push_back(Object(4, 5.9f, 0, 0));   // moves to 4.9
  List().push_back(Object(4, 60.0f, 9, 1));  // moves to 59
  renderer->updateFlyObjects();
  EXPECT_NEAR(first->GetLinearVelocity().x, (100 - 10) / 0.1f, 1e-2f);
  EXPECT_NEAR(second->GetLinearVelocity().x, (59 - 30) / 0.1f, 1e-2f);
  EXPECT_NEAR(second->GetLinearVelocity().y, (10 - 40) / 0.1f, 1e-2f);

  // Paused or at dt 0: no velocity is set, the bodies are still levelled.
  second->SetLinearVelocity(b2Vec2(0, 0));
  second->SetTransform(second->GetPosition(), 1.0f);
  renderer->frameTime = 0;
  renderer->updateFlyObjects();
  EXPECT_EQ(second->GetLinearVelocity().x, 0.0f);
  EXPECT_EQ(second->GetAngle(), 0.0f);
}

TEST_F(FlyObjects, BirdsAreMirroredAndBobWithTheBalloons) {
  List().push_back(Object(2, 100, 1, 3));
  List().push_back(Object(1, 100, 0, 6));
  renderer->updateFlyObjects();
  MATRIX4 bird;
  MATRIX4 balloon;
  Objects()->Lookup("sas")->GetMesh("body")->GetMatrix(&bird);
  Objects()->Lookup("balloon")->GetMesh("body")->GetMatrix(&balloon);
  EXPECT_GT(bird.m[0] * balloon.m[0], -2.0f);
  EXPECT_LT(bird.m[0] * balloon.m[0], 0.0f) << "x faces the other way";
  EXPECT_FLOAT_EQ(bird.m[10], balloon.m[10]);
  const float vy = std::sin(100 * 3.14159265f / 20) * 0.5f;
  EXPECT_FLOAT_EQ(List()[0].velocity.y, vy);
  EXPECT_FLOAT_EQ(List()[1].velocity.y, vy);

  // While flapping (2.7 s and more into each 6.3 s cycle) the wings beat.
  renderer->gameTime = 3.0f;
  for (int32_t i = 0; i < 5; ++i) renderer->updateFlyObjects();
  EXPECT_NE(List()[0].wing1, 0.0f);
  EXPECT_NE(List()[0].wing2, 0.0f);
  EXPECT_EQ(List()[1].wing1, 0.0f) << "balloons have no wings";
}

TEST_F(FlyObjects, TwoPlanesCircleOncePerFortySeconds) {
  renderer->updateFlyObjects();
  // At game time 0.1 both planes stand near x 350, plane 0 at z 390.
  const std::vector<float> xs = draws.XsOf("body");
  ASSERT_EQ(xs.size(), 2u);
  const float a = 0.1f * 2 * 3.14159265f / 40;
  EXPECT_NEAR(xs[0], 350 + 100 * std::sin(a), 1e-3f);
  EXPECT_NEAR(xs[1], 350 + 200 * std::sin(a), 1e-3f);
  EXPECT_EQ(renderer->flyObjectPart().state().circlingLast[0].y, 40.0f);
  EXPECT_NEAR(renderer->flyObjectPart().state().circlingLast[0].z, 190 + 200 * std::cos(a), 1e-3f);

  // Paused, the planes stand and keep the heading of their last motion.
  renderer->updateFlyObjects();
  MATRIX4 moving;
  Objects()->Lookup("repcsi5")->GetMesh("body")->GetMatrix(&moving);
  EXPECT_GT(moving.m[0], 0.5f) << "early in the lap plane 0 heads along +x";
  level.scene->levelFlow().paused = true;
  renderer->updateFlyObjects();
  MATRIX4 standing;
  Objects()->Lookup("repcsi5")->GetMesh("body")->GetMatrix(&standing);
  EXPECT_FLOAT_EQ(standing.m[0], moving.m[0]);
  EXPECT_FLOAT_EQ(standing.m[2], moving.m[2]);
  EXPECT_FLOAT_EQ(standing.m[12], moving.m[12]);
}

TEST_F(FlyObjects, NothingHappensWithoutModels) {
  renderer->flyObjectModels.clear();
  renderer->flyObjectPart().state().spawnTimers[0] = -1;
  renderer->updateFlyObjects();
  EXPECT_TRUE(List().empty());
  EXPECT_EQ(renderer->gameTime, 0.0f);
}

TEST_F(FlyObjects, RunResetEmptiesTheListAndTimersKeepsTheClocks) {
  List().push_back(Object(1, 100, 0, 6));
  renderer->flyObjectPart().state().spawnTimers[1] = 4;
  renderer->flyObjectPart().state().planeRollClock = 3;
  renderer->flyObjectPart().resetFlyObjects();
  EXPECT_TRUE(List().empty());
  EXPECT_EQ(renderer->flyObjectPart().state().spawnTimers[1], 0.0f);
  EXPECT_EQ(renderer->flyObjectPart().state().planeRollClock, 3.0f);
}

TEST_F(FlyObjects, GroundProfileMeasuresWholeStepsAndTheHighestHeight) {
  HeightMap2d* map =
      level.scene->getGround(level.scene->groundsPart().currentGround).get()->getComponent<HeightMap2d>();
  map->spacing = 0.5f;
  map->heights = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  const VECTOR3 measured = renderer->flyObjectPart().measureGroundProfile(level.scene->groundsPart().currentGround);
  EXPECT_EQ(measured.x, 5.0f);
  EXPECT_EQ(measured.y, 8.0f) << "x 0 to 4 read the even samples";
  EXPECT_EQ(measured.z, 0.0f);

  // Spacing 2: samples fall between the whole steps and are blended.
  map->spacing = 2.0f;
  map->heights = {0, 10, 4};
  int32_t steps = 0;
  EXPECT_FLOAT_EQ(highestProfileHeight(*map, &steps), 10.0f);
  EXPECT_EQ(steps, 6);
  map->heights.clear();
  EXPECT_EQ(highestProfileHeight(*map, &steps), -1000000.0f);
}

}  // namespace
}  // namespace zqv::worldtest
