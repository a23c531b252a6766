// The table camera: its set-ups read from the general, variant and table
// files, one frame of following the ball, and the table's camera steps
// (ball choice, camera number, field of view, action camera, top view).
#include "table/table_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gfx/camera_manager.h"
#include "table/internal/camera_step.h"
#include "table_test_support.h"
#include "tablephy/xphysics_shapes.h"

using namespace zqv;
using namespace zqv::tabletest;

namespace {

std::string Cameras(const std::string& body) { return "<cameras>" + body + "</cameras>"; }
std::string Pose(const char* element, float x, float y, float z) {
  return std::string("<") + element + " x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" z=\"" +
         std::to_string(z) + "\"/>";
}

void ExpectVec(const VECTOR3& v, float x, float y, float z, const char* what) {
  EXPECT_NEAR(v.x, x, 1e-4f) << what;
  EXPECT_NEAR(v.y, y, 1e-4f) << what;
  EXPECT_NEAR(v.z, z, 1e-4f) << what;
}

class TableCameraFiles : public TableFixture {};

TEST_F(TableCameraFiles, ThreeFilesInOrderWithIdsReplacingAndPortraitsApart) {
  AddFile("script/general_camera.xml",
          Cameras("<camera id=\"0\">" + Pose("eye", 9, 9, 9) + "</camera>" +  // dropped: the list is empty
                  "<camera>" + Pose("eye", 1, 0, 0) + Pose("look", 0, 0, 0) + "</camera>" + "<camera>" +
                  Pose("eye", 2, 0, 0) + Pose("look", 0, 0, 0) + "</camera>" + "<notacamera/>"));
  AddFile("script/retro_camera.xml", Cameras("<camera id=\"1\">" + Pose("eye", 20, 0, 0) + "</camera>"));
  AddFile("script/t/t_camera.xml",
          Cameras("<camera id=\"0\">" + Pose("eye", 10, 0, 0) + "</camera>" + "<camera>" + Pose("eye", 3, 0, 0) +
                  "</camera>" + "<camera id=\"7\">" + Pose("eye", 70, 0, 0) + "</camera>" +
                  "<camera type=\"potrait\" id=\"1\">" + Pose("eye", 11, 0, 0) + "</camera>" +
                  "<camera type=\"potrait\">" + Pose("eye", 12, 0, 0) + "</camera>"));
  cTableCamera camera;
  camera.smoothedBall = VECTOR3{5, 5, 5};
  camera.actionActive = 1;
  camera.Load("script/t/", "t", "retro");
  ASSERT_EQ(camera.GetCameraCount(), 3);
  EXPECT_EQ(camera.GetReadZoneCount(), 3);
  EXPECT_EQ(camera.zones[0].upperEye.x, 10.0f);
  EXPECT_EQ(camera.zones[1].upperEye.x, 20.0f);
  EXPECT_EQ(camera.zones[2].upperEye.x, 3.0f);
  ASSERT_EQ(camera.portraitZones.size(), 1u);
  EXPECT_EQ(camera.GetZone(1, true)->upperEye.x, 11.0f);
  EXPECT_EQ(camera.GetZone(1, false)->upperEye.x, 20.0f);
  EXPECT_EQ(camera.GetZone(3, false), nullptr);
  ExpectVec(camera.smoothedBall, 0, 0, 0, "smoothed ball reset");
  EXPECT_EQ(camera.actionActive, 0);
  EXPECT_EQ(camera.actionMaxBalls, 1);

  // Reload reads the table's own file over what is there.
  AddFile("script/t/t_camera.xml", Cameras("<camera id=\"2\">" + Pose("eye", 30, 0, 0) + "</camera>"));
  camera.Reload();
  EXPECT_EQ(camera.zones[2].upperEye.x, 30.0f);
  EXPECT_EQ(camera.zones[0].upperEye.x, 10.0f);

  // Missing files read nothing and say nothing.
  cFileMan_MemData::UnregisterAll();
  cTableCamera empty;
  empty.Load("script/none/", "none", "");
  EXPECT_EQ(empty.GetCameraCount(), 0);
}

TEST_F(TableCameraFiles, ElementsOfOneSetUp) {
  AddFile(
      "script/general_camera.xml",
      Cameras(
          // One eye and look: both ends; zoom after them moves the upper pair only.
          "<camera>" + Pose("eye", 0, 10, 0) + Pose("look", 0, 0, 0) + "<zoom value=\"2\"/></camera>" +
          // Zoom after the second eye moves the lower pair; a third look replaces the lower one.
          "<camera>" + Pose("eye", 0, 10, 0) + Pose("look", 0, 0, 0) + Pose("eye", 0, 0, 10) + Pose("look", 0, 0, 5) +
          Pose("look", 0, 0, 0) + "<zoom value=\"4\"/></camera>" +
          // zone with z only changes nothing; zonemove with x only sets x; a broken eye is skipped.
          "<camera><zone z=\"3\"/><zonemove x=\"2\"/><eye x=\"1\" y=\"2\"/><deadZone value=\"0.25\"/>"
          "<fov value=\"0.75\"/><speed value=\"2\"/></camera>" +
          // eyelookdistance halves both pairs' distance.
          "<camera>" + Pose("eye", 0, 10, 0) + Pose("look", 0, 0, 0) + "<eyelookdistance value=\"0.5\"/></camera>"));
  cTableCamera camera;
  camera.Load("script/t/", "t", "");
  ASSERT_EQ(camera.GetCameraCount(), 4);
  const cCameraZone& a = camera.zones[0];
  ExpectVec(a.upperEye, 0, 8, 0, "zoomed upper eye");
  ExpectVec(a.upperLook, 0, -2, 0, "zoomed upper look");
  ExpectVec(a.lowerEye, 0, 10, 0, "lower eye");
  const cCameraZone& b = camera.zones[1];
  ExpectVec(b.upperEye, 0, 10, 0, "upper eye");
  ExpectVec(b.lowerEye, 0, 0, 6, "zoomed lower eye");
  ExpectVec(b.lowerLook, 0, 0, -4, "zoomed lower look");
  const cCameraZone& c = camera.zones[2];
  ExpectVec(c.zoneScale, 0.5f, 1.0f, 0.5f, "zone with z only");
  EXPECT_EQ(c.zoneMove.x, 2.0f);
  ExpectVec(c.upperEye, 0, 0, 0, "broken eye");
  EXPECT_EQ(c.deadZone, 0.25f);
  EXPECT_EQ(c.fovFactor, 0.75f);
  EXPECT_EQ(c.followSpeed, 2.0f);
  ExpectVec(camera.zones[3].upperLook, 0, 5, 0, "eye-look distance");
}

// A camera 0 sliding from (0, 10, -50) to (0, 20, 50) over a playfield of
// z -40..40 with zone scale z 1.
cTableCamera Slider(int32_t copies) {
  cTableCamera camera;
  cCameraZone zone;
  zone.lowerEye = VECTOR3{0, 10, -50};
  zone.upperEye = VECTOR3{0, 20, 50};
  zone.zoneScale = VECTOR3{0.5f, 1.0f, 1.0f};
  zone.followSpeed = 1.0f;
  for (int32_t i = 0; i < copies; ++i) camera.zones.push_back(zone);
  return camera;
}

TEST(TableCameraUpdate, SmoothingFollowFactorAspectAndDeadZone) {
  const VECTOR3 lo{-19, 108, -40}, hi{19, 108, 40};
  VECTOR3 eye{7, 7, 7}, look{7, 7, 7};
  struct Case {
    int32_t camera;
    float ballZ, width, height;
    float eyeY;  // the follow factor shows in y (10 + 10 w)
    float eyeZ;
  };
  // Speed 1: g = 0.63, so the smoothed z is 0.63 of the ball's.
  const Case cases[] = {
      {0, 40.0f / 0.63f, 4, 3, 20, 50},             // w 1
      {0, -40.0f / 0.63f, 3, 4, 10, -50},           // 3:4: no correction
      {1, -40.0f / 0.63f, 9, 16, 15, 0},            // 9:16: camera 1 held at 0.5
      {2, -40.0f / 0.63f, 9, 16, 15, 0},            // camera 2 raised to 0.5
      {0, -40.0f / 0.63f, 9, 16, 10, -50 + 10.2f},  // camera 0 raised by about 10.2
  };
  for (const Case& c : cases) {
    cTableCamera camera = Slider(3);
    camera.Update(c.camera, VECTOR3{0, 0, c.ballZ}, lo, hi, c.width, c.height, &eye, &look);
    EXPECT_NEAR(eye.y, c.eyeY, 1e-3f) << c.camera << " " << c.width << ":" << c.height;
    EXPECT_NEAR(eye.z, c.eyeZ, 0.05f) << c.camera << " " << c.width << ":" << c.height;
  }

  // Dead zone 0.5, zone x 0.5: smoothed x 20 moves 0.625, 15 none.
  for (float x : {20.0f, 15.0f, -20.0f}) {
    cTableCamera camera = Slider(1);
    camera.smoothedBall = VECTOR3{x, 0, 0};
    camera.zones[0].followSpeed = 0.0f;  // g 0.03: the ball at x moves nothing
    camera.Update(0, VECTOR3{x, 0, 0}, lo, hi, 4, 3, &eye, &look);
    const float expected = x == 15.0f ? 0.0f : std::copysign(0.625f, x);
    EXPECT_NEAR(eye.x, expected, 1e-4f) << x;
    EXPECT_NEAR(look.x, expected, 1e-4f) << x;
  }

  // A number outside the list leaves eye and look as they are.
  cTableCamera camera = Slider(1);
  eye = VECTOR3{7, 7, 7};
  camera.Update(4, VECTOR3{0, 0, 0}, lo, hi, 4, 3, &eye, &look);
  ExpectVec(eye, 7, 7, 7, "outside the list");
}

// The table's camera steps against a camera manager without a device (a
// 1 by 1 view: no portrait, no aspect correction).
class TableCameraStep : public TableFixture {
 protected:
  TableCameraStep() {
    kernel->m_manCamera = new cManCamera(kernel);
    MakeWorld();
    auto* camera = new cTableCamera(Slider(3));
    camera->zones[1].lowerEye = camera->zones[1].upperEye = VECTOR3{0, 99, 0};
    table->camera = camera;
    table->measures.playfieldBoxMin = VECTOR3{-19, 108, -40};
    table->measures.playfieldBoxMax = VECTOR3{19, 108, 40};
    table->content.ballModel = reinterpret_cast<cObjectEntry*>(&modelStandIn);
  }
  ~TableCameraStep() override {
    table->content.ballModel = nullptr;
    delete kernel->m_manCamera;
    kernel->m_manCamera = nullptr;
  }
  cTableCamera& Camera() { return *static_cast<cTableCamera*>(table->camera); }
  cManCamera& Manager() { return *kernel->m_manCamera; }
  XPhysis_Ball* Ball(float x, float z) {
    XPhysis_Ball* ball = AddBall();
    ball->setPosition({x, 108, z});
    table->ballCount = static_cast<int32_t>(table->balls.size());
    return ball;
  }
  // The frame's order: the wait for the step stores the balls' state, then
  // the camera step reads it.
  void Follow() {
    table->waitPhysicsIdle();
    table->updateBallFollow(0.0f);
  }
  int modelStandIn = 0;
};

TEST_F(TableCameraStep, FollowsTheLowestFreeBallSwitchingOnlyBeyondFiveUnits) {
  // No ball: (0, 0, -100).
  Follow();
  EXPECT_NEAR(Camera().smoothedBall.z, -100.0f * 0.63f, 1e-3f);

  Camera().smoothedBall = VECTOR3{0, 0, 0};
  XPhysis_Ball* upper = Ball(0, 10);
  Follow();
  EXPECT_EQ(table->getCameraStep().FollowedBall(), 0);

  // A new lowest ball 3 away: the camera stays on the old one.
  XPhysis_Ball* lower = Ball(0, 7);
  Camera().smoothedBall = VECTOR3{0, 0, 0};
  Follow();
  EXPECT_EQ(table->getCameraStep().FollowedBall(), 0);
  EXPECT_NEAR(Camera().smoothedBall.z, 10.0f * 0.63f, 1e-3f);

  // 6 away: it switches.
  lower->setPosition({0, 108, 4});
  Follow();
  EXPECT_EQ(table->getCameraStep().FollowedBall(), 1);

  // A magnet ball and a used slot are never chosen.
  Var("magnet_ball_id")->SetInt(1);
  upper->setPosition({0, 108, -30});
  Var("ball_usage[0]")->SetInt(1);
  Camera().smoothedBall = VECTOR3{0, 0, 0};
  Follow();
  EXPECT_NEAR(Camera().smoothedBall.z, -100.0f * 0.63f, 1e-3f);
}

// The camera follows the ball where the last finished step left it: a body
// moved while the next step runs (here by hand) is seen at the next wait.
TEST_F(TableCameraStep, TheCameraReadsTheBallAsTheLastStepLeftIt) {
  XPhysis_Ball* ball = Ball(0, 10);
  ball->setLinearVelocity({0, 0, 30});
  Follow();
  Camera().smoothedBall = VECTOR3{0, 0, 0};
  ball->setPosition({0, 108, -20});
  ball->setLinearVelocity({0, 0, 0});
  table->updateBallFollow(0.0f);
  EXPECT_NEAR(Camera().smoothedBall.z, 10.0f * 0.63f, 1e-3f) << "the stored position, not the moving body";
  Camera().smoothedBall = VECTOR3{0, 0, 0};
  Follow();
  EXPECT_NEAR(Camera().smoothedBall.z, -20.0f * 0.63f, 1e-3f);
}

TEST_F(TableCameraStep, CameraNumberFollowSpeedAndFieldOfView) {
  Manager().SetMode(cManCamera::MODE_FREE);
  Manager().SetFov(20.0f);
  table->updateCamera(1.0f / 60.0f, VECTOR3{0, 108, 0});
  // The first step sees a new camera (10.8), mode 0 then sets 10.
  EXPECT_EQ(Manager().State().followSpeed, 10.0f);
  EXPECT_NEAR(Manager().GetFov(), 20.0f + 15.0f / 30.0f, 1e-4f);
  table->updateCamera(0.5f, VECTOR3{0, 108, 0});
  EXPECT_NEAR(Manager().GetFov(), 35.0f, 1e-4f);

  // Mode 2 keeps the set speed: 10.8 once per camera change, then 10.
  Manager().SetMode(cManCamera::MODE_PATH);
  Manager().SetFollowSpeed(1, 1);
  table->updateCamera(0.5f, VECTOR3{0, 108, 0});
  EXPECT_EQ(Manager().State().followSpeed, 10.0f);
  // Multiball with camera 2 + 1: the new number is seen once. Mode 6 sets
  // no speed of its own.
  Manager().SetMode(cManCamera::MODE_ORBIT);
  table->settings.multiCameraCount = 3;
  Var("BallCounter")->SetInt(2);
  table->updateCamera(0.5f, VECTOR3{0, 108, 0});
  EXPECT_EQ(table->getCameraStep().LastCameraNumber(), 2);
  EXPECT_EQ(Manager().State().followSpeed, 10.8f);
  Manager().SetFollowSpeed(1, 1);
  table->updateCamera(0.5f, VECTOR3{0, 108, 0});
  EXPECT_EQ(Manager().State().followSpeed, 1.0f);
  // A magnet ball does not count: one ball in play, camera 0 again.
  Var("magnet_ball_id")->SetInt(0);
  table->updateCamera(0.5f, VECTOR3{0, 108, 0});
  EXPECT_EQ(table->getCameraStep().LastCameraNumber(), 0);
}

TEST_F(TableCameraStep, TheActionCameraAndItsHoldOffs) {
  Manager().SetMode(cManCamera::MODE_FREE);
  Camera().actionActive = 1;
  Camera().actionEye = VECTOR3{1, 2, 3};
  Camera().actionLook = VECTOR3{4, 5, 6};
  Camera().zones[0].fovFactor = 1.0f;  // 50 degrees
  table->measures.playfieldHeight = 108.0f;
  Var("action_cam")->SetInt(1);
  struct Case {
    float ballY;
    int32_t inPlay, manualOut;
    bool taken;
  };
  const Case cases[] = {
      {120, 1, 0, true},   // above the playfield, one ball
      {109, 1, 0, false},  // on the playfield
      {120, 2, 0, false},  // more balls than allowed
      {109, 2, 1, true},   // a ball waiting to be launched lifts the hold-offs
  };
  for (const Case& c : cases) {
    Var("BallCounter")->SetInt(c.inPlay);
    Var("eManualBallOut")->SetInt(c.manualOut);
    Manager().SetFov(0.0f);
    table->updateCamera(1.0f, VECTOR3{0, c.ballY, 0});
    EXPECT_EQ(Manager().State().eyeInput.x == 1.0f, c.taken) << c.ballY << " " << c.inPlay;
    EXPECT_NEAR(Manager().GetFov(), c.taken ? 35.0f : 50.0f, 1e-4f) << c.ballY << " " << c.inPlay;
  }
}

TEST_F(TableCameraStep, TheTopView) {
  table->settings.cabinetPerspectiveRotate = 1.0f;
  table->updateTopViewCamera(0.0f);
  EXPECT_EQ(Manager().GetMode(), cManCamera::MODE_FREE);
  EXPECT_EQ(Manager().GetFov(), 5.0f);
  // A 1 by 1 view: c = 1, scale 5.54, z offset -1; m = 1 - 0.0799999833.
  const float m = 1.0f - 0.0799999833f;
  ExpectVec(Manager().State().eyeInput, 0, m * 5.54f * 233.0f + 107.0f, -1.0f - m * 5.54f * 100.0f - 228.0f, "eye");
  ExpectVec(Manager().State().targetInput, 0, 107, 117.0f - 1.0f - 111.0f, "look");
}

}  // namespace
