#include <gtest/gtest.h>

#include "math/vector.h"
#include "minigame/components/ai_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/view_components.h"
#include "minigame/framework/behave/actions.h"
#include "minigame/framework/ecs/entity_manager.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/framework/util/binder.h"
#include "minigame/state/scene.h"
#include "minigame/systems/minigame_systems.h"

using namespace zqv;

namespace {

behave::Status giveStatus(behave::Status status) { return status; }
void countDoneCall(int* calls) { ++*calls; }

struct AnimCameraSystems : testing::Test {
  AnimCameraSystems() : world(new ecs::World()), scene(new Scene()) {
    scene->world = world.get();
    anim->setScene(world.get(), scene);
    control->setScene(world.get(), scene);
  }
  ~AnimCameraSystems() override {
    anim.reset();
    control.reset();
    world->releaseManagers();
  }

  behave::Behavior* action(behave::Status status) {
    util::Functor<behave::Status()> call;
    util::bindFirst(&giveStatus, status, call);
    return new behave::ActionFunctor(call);
  }
  static void setOnFinished(AnimState& state, int* calls) {
    util::Functor<void()> done;
    util::bindFirst(&countDoneCall, calls, done);
    state.onFinished = done.impl;
    done.impl = nullptr;
  }
  // The scene's camera entity at (1, 1).
  Camera* makeCamera() {
    scene->camera = world->entities->createEntity();
    scene->camera.get()->addComponent<Position>(1.0f, 1.0f);
    return scene->camera.get()->addComponent<Camera>();
  }
  const Position& cameraPosition() const { return *scene->camera.get()->getComponent<Position>(); }

  util::smartPtr<ecs::World> world;
  util::smartPtr<Scene> scene;
  util::smartPtr<AnimSystem> anim{new AnimSystem()};
  util::smartPtr<CameraControlSystem> control{new CameraControlSystem()};
};

TEST_F(AnimCameraSystems, ASequenceEndingInItsFirstTickGoesThatFrameAndTheCallbackWithIt) {
  AnimState* state = world->entities->createEntity().get()->addComponent<AnimState>();
  state->setBehavior("a", action(behave::Success));
  state->setBehavior("b", action(behave::Running));
  int calls = 0;
  setOnFinished(*state, &calls);
  anim->runUpdate(world.get(), 0.02);
  EXPECT_DOUBLE_EQ(state->timeStep, 0.02);
  ASSERT_EQ(state->trees.size(), 1u);
  EXPECT_EQ(state->trees.begin()->first, "b");
  EXPECT_EQ(calls, 0);
  state->setBehavior("b", action(behave::Failure));
  anim->runUpdate(world.get(), 0.02);
  EXPECT_TRUE(state->trees.empty());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(state->onFinished, nullptr);
}

TEST_F(AnimCameraSystems, ACallbackWithoutSequencesRunsOnceAtTheNextFrame) {
  AnimState* state = world->entities->createEntity().get()->addComponent<AnimState>();
  int calls = 0;
  setOnFinished(*state, &calls);
  EXPECT_EQ(calls, 0);
  anim->runUpdate(world.get(), 0.02);
  EXPECT_EQ(calls, 1);
  anim->runUpdate(world.get(), 0.02);
  EXPECT_EQ(calls, 1);
}

TEST_F(AnimCameraSystems, TheFreeCameraSitsAtTheNegatedBasePlusItsOffset) {
  makeCamera();
  scene->setFreeCameraBase(VECTOR2{3, 2});
  control->runUpdate(world.get(), 0.02);
  EXPECT_FLOAT_EQ(cameraPosition().x, -3.0f);
  EXPECT_FLOAT_EQ(cameraPosition().y, 2.0f);
  scene->sceneCamera().pan.dragX = 1;
  scene->sceneCamera().pan.dragY = 0.5f;
  control->runUpdate(world.get(), 0.02);
  EXPECT_FLOAT_EQ(cameraPosition().x, -4.0f);
  EXPECT_FLOAT_EQ(cameraPosition().y, 2.5f);
  scene->setFreeCameraBase(VECTOR2{0, 0});  // a new base drops the offset
  EXPECT_FLOAT_EQ(scene->freeCameraPosition().x, 0.0f);
  EXPECT_FLOAT_EQ(scene->freeCameraPosition().y, 0.0f);
}

TEST_F(AnimCameraSystems, TheZoomIsCopiedOnlyWhileTheCameraIsEnabled) {
  Camera* camera = makeCamera();
  scene->sceneCamera().pan.zoom = 0.5f;
  control->runUpdate(world.get(), 0.02);
  EXPECT_FLOAT_EQ(camera->zoom, 0.5f);
  camera->enabled = 0;
  scene->sceneCamera().pan.zoom = 0.7f;
  scene->setFreeCameraBase(VECTOR2{3, 2});
  control->runUpdate(world.get(), 0.02);
  EXPECT_FLOAT_EQ(camera->zoom, 0.5f);
  EXPECT_FLOAT_EQ(cameraPosition().x, 0.0f);  // not moved to the new base either
}

TEST_F(AnimCameraSystems, AFollowedEntityKeepsItsPlaceAndSoDoesTheCamera) {
  Camera* camera = makeCamera();
  const Scene::EntityHandle car = world->entities->createEntity();
  car.get()->addComponent<Position>(5.0f, 6.0f);
  camera->target = car;
  scene->setFreeCameraBase(VECTOR2{3, 2});
  scene->sceneCamera().pan.zoom = 0.25f;
  control->runUpdate(world.get(), 0.02);
  EXPECT_FLOAT_EQ(camera->zoom, 0.25f);
  EXPECT_FLOAT_EQ(car.get()->getComponent<Position>()->x, 5.0f);
  EXPECT_FLOAT_EQ(car.get()->getComponent<Position>()->y, 6.0f);
  EXPECT_FLOAT_EQ(cameraPosition().x, 1.0f);
  EXPECT_FLOAT_EQ(cameraPosition().y, 1.0f);
}

}  // namespace
