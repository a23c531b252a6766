// The scene's parts that the state defines: the pause, camera, lookups and
// grounds.
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "../factory_support.h"
#include "../scene_support.h"
#include "minigame/components/spatial_components.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/scene.h"

using namespace zqv;
using scene_support::EventLog;
using scene_support::InitScene;

namespace {

TEST(ScenePause, ChangesAloneFlipThePlayedWorldAndSendTheEvent) {
  InitScene s;
  Scene& scene = *s.scene;
  EventLog log(scene);
  scene.setPaused(true);
  EXPECT_TRUE(log.pauses.empty());
  scene.setPaused(false);
  EXPECT_TRUE(s.stepping(2));
  EXPECT_FALSE(s.stepping(1));
  scene.setPaused(true);
  EXPECT_FALSE(s.stepping(2));
  EXPECT_EQ(log.pauses, (std::vector<bool>{false, true}));
}

TEST(SceneCamera, ScreenAndWorldInvertEachOther) {
  std::mt19937 random(5);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int i = 0; i < 200; ++i) {
    CameraView view;
    view.focus = {unit(random) * 200 - 100, unit(random) * 50};
    view.fov = 20 + unit(random) * 70;
    view.eyeZ = -10 - unit(random) * 100;
    view.targetZ = unit(random) * 5;
    view.aspect = 0.5f + unit(random) * 2;
    const VECTOR2 centre = screenToWorldIn(view, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(centre.x, view.focus.x);
    EXPECT_FLOAT_EQ(centre.y, view.focus.y);
    const VECTOR2 point{view.focus.x + unit(random) * 60 - 30, view.focus.y + unit(random) * 40 - 20};
    const VECTOR2 screen = worldToScreenIn(view, point.x, point.y);
    const VECTOR2 back = screenToWorldIn(view, screen.x, screen.y);
    EXPECT_NEAR(back.x, point.x, 1e-3f);
    EXPECT_NEAR(back.y, point.y, 1e-3f);
  }
  CameraView flat;
  EXPECT_EQ(worldToScreenIn(flat, 3, 4).x, 0.5f) << "a view of no height";

  InitScene s;
  const VECTOR2 focus = s.scene->screenToWorld(0.5f, 0.5f);
  EXPECT_EQ(focus.x, s.scene->getCameraFocusPosition().x);
}

TEST(SceneCamera, TouchPanAndWheelZoom) {
  Kocsi3D game("minigame");
  Scene scene;
  scene.sceneCamera().pan.dragScaleX = 200;
  scene.sceneCamera().pan.dragScaleY = 100;
  scene.panPress(0.5f, 0.5f);
  scene.panMove(0.5f, 0.5f);
  scene.panMove(0.505f, 0.495f);
  scene.panMove(0.5f, 0.5f);
  scene.panRelease(0.5f, 0.5f);
  EXPECT_EQ(scene.panOffset().x, 0.0f) << "a touch that stays put";
  EXPECT_EQ(scene.panOffset().y, 0.0f);

  scene.panPress(0.1f, 0.1f);
  scene.panMove(0.3f, 0.2f);
  EXPECT_NEAR(scene.panOffset().x, -40.0f, 1e-3f);
  EXPECT_NEAR(scene.panOffset().y, 10.0f, 1e-3f);
  scene.panRelease(0.3f, 0.2f);
  scene.panRelease(0.3f, 0.2f);
  EXPECT_NEAR(scene.sceneCamera().pan.panX, 40.0f, 1e-3f) << "moved once, on release";
  EXPECT_EQ(scene.sceneCamera().pan.dragX, 0.0f);
  scene.setPan(1, 2);
  EXPECT_EQ(scene.panOffset().x, -1.0f);

  scene.zoomBy(1000);
  EXPECT_EQ(scene.sceneCamera().pan.zoom, 1.0f);
  EXPECT_FLOAT_EQ(game.cameraZoom, 0.8f);
  scene.zoomBy(-1000);
  EXPECT_EQ(scene.sceneCamera().pan.zoom, 0.0f);
  EXPECT_FLOAT_EQ(game.cameraZoom, 0.05f);
  scene.zoomBy(10);
  EXPECT_FLOAT_EQ(scene.sceneCamera().pan.zoom, 0.1f);
}

TEST(SceneLookups, WorldsGroundsAndMarkers) {
  InitScene s;
  Scene& scene = *s.scene;
  EntityFactory factory(&scene, s.world.get());
  EntityHandle fuel;
  factory.createFuel(fuel, scene.worlds[3], scene.grounds[3], 5, 1, 1, 1, 2);
  EXPECT_EQ(scene.worldOf(fuel).get(), scene.worlds[3].get());
  EXPECT_EQ(scene.worldOf(scene.camera).get(), nullptr) << "no body";
  EXPECT_EQ(scene.getGroundOf(fuel).get(), scene.grounds[3].get());
  EXPECT_EQ(scene.getGroundOf(scene.camera).get(), scene.groundsPart().mainGround.get());
  EXPECT_EQ(scene.groundIndexOf(scene.grounds[3]), 3);
  EXPECT_EQ(scene.groundIndexOf(fuel), -1);
  std::vector<EntityHandle> picked;
  scene.entitiesAtPoint(picked, scene.grounds[3], {5.0f, 1.5f});
  scene.entitiesAtPoint(picked, scene.grounds[2], {5.0f, 1.5f});
  ASSERT_EQ(picked.size(), 1u);
  EXPECT_EQ(picked[0].get(), fuel.get());
  EXPECT_EQ(scene.fuelPickupAmount(nullptr), 1.5);
  EXPECT_EQ(scene.fuelCanAmount(), 3.0f);
  EXPECT_EQ(scene.rendererScalar, 20.0f);

  scene.clearTransientEntities();
  EXPECT_FALSE(fuel.isAlive());
  EXPECT_EQ(scene.getGroundOf(fuel).get(), scene.groundsPart().mainGround.get()) << "destroyed";
  EXPECT_EQ(scene.worldOf(fuel).get(), nullptr);

  scene.markers = {{10.0f, 1}, {20.0f, 1}, {30.0f, 1}};
  struct Case {
    float x, lo, hi;
    bool near;
  };
  for (const Case& c : {Case{15, -1, 6, true}, Case{15, 6, 9, false}, Case{25, -6, -2, true}, Case{31, -2, 2, false},
                        Case{19, -2, 2, true}, Case{12, 1, 3, true}}) {
    EXPECT_EQ(scene.markerNear(c.x, c.lo, c.hi), c.near) << c.x << " " << c.lo << " " << c.hi;
  }
}

TEST(SceneGrounds, HeightsFollowAndExtendTheSamples) {
  factory_support::Level level;
  Scene& scene = *level.scene;
  auto* map = scene.grounds[2].get()->getComponent<HeightMap2d>();
  map->spacing = 5;
  map->heights = {0, 10, 20};
  map->deformation = {0, 4, 4};
  scene.groundsPart().mainGround = scene.grounds[2];
  scene.groundsPart().currentGround = 2;
  const EntityHandle none;
  for (const auto& [x, height] : std::vector<std::pair<float, float>>{{2.5f, 5}, {10, 20}, {12.5f, 25}, {-5, -10}}) {
    EXPECT_FLOAT_EQ(scene.groundHeightAt(none, x), height) << x;
    EXPECT_FLOAT_EQ(scene.groundHeightOfCurrent(x), height) << x;
  }
  EXPECT_FLOAT_EQ(scene.groundDepthAt(none, 7.5f), 15.0f - 4.0f);
}

}  // namespace
