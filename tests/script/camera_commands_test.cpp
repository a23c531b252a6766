// The camera commands against the kernel's camera and a recording table
// camera: modes, follow speed, the path and its points, and the action view.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "gfx/camera_manager.h"
#include "kernel/thread_task.h"
#include "script_test_support.h"

using namespace zqv;
using namespace zqv::scripttest;

namespace {

class CameraCommands : public ScriptFixture {
 protected:
  CameraCommands() {
    camera = std::make_unique<cManCamera>(kernel);
    kernel->m_manCamera = camera.get();
    Load("");
  }
  ~CameraCommands() override {
    script.reset();
    kernel->m_manCamera = nullptr;
  }

  void Camera(const std::string& body) { RunWithPair("<do type=\"camera\">" + body + "</do>", nullptr, nullptr); }
  void Action(const std::string& body) { RunWithPair("<do type=\"actionCamera\">" + body + "</do>", nullptr, nullptr); }
  const cCameraState& State() const { return camera->State(); }

  std::unique_ptr<cManCamera> camera;
};

TEST_F(CameraCommands, CameraTypesSelectTheMode) {
  struct Case {
    int32_t before;
    const char* child;
    int32_t after;
  };
  const Case cases[] = {
      {1, "<camera type=\"return\"/>", 0}, {3, "<camera type=\"return\"/>", 3}, {0, "<camera type=\"rivovid\"/>", 1},
      {0, "<camera type=\"set\"/>", 2},    {0, "<camera type=\"line\"/>", 2},   {0, "<camera type=\"fps\"/>", 3},
      {0, "<camera type=\"invfps\"/>", 6}, {4, "<camera type=\"orbit\"/>", 4},  {4, "<camera/>", 4},
  };
  for (const Case& c : cases) {
    camera->SetMode(c.before);
    Camera(c.child);
    EXPECT_EQ(camera->GetMode(), c.after) << c.child << " from mode " << c.before;
  }
}

TEST_F(CameraCommands, PathSizeTimerLoopAndSpeed) {
  Camera("<size num=\"250\"/>");
  EXPECT_EQ(State().pathCount, 100);
  Camera("<size num=\"-5\"/>");
  EXPECT_EQ(State().pathCount, 0);

  Camera("<timer enable=\"true\" value=\"4\"/>");
  EXPECT_FLOAT_EQ(State().pathDuration, 4.0f);
  Camera("<timer enable=\"false\" value=\"4\"/>");
  EXPECT_FLOAT_EQ(State().pathDuration, 0.0f) << "the camera rests on point 0";
  Camera("<timer value=\"4\"/>");
  EXPECT_FLOAT_EQ(State().pathDuration, 0.0f) << "no enable is not true";

  Camera("<loop type=\"true\"/>");
  EXPECT_EQ(State().pathLoop, 1);
  Camera("<loop/>");
  EXPECT_EQ(State().pathLoop, 0);

  Camera("<speed value=\"2\" time=\"3\"/><speed value=\"9\"/>");
  EXPECT_FLOAT_EQ(State().followGrowth, 2.0f) << "a speed without time is skipped";
  EXPECT_FLOAT_EQ(State().followSpeed, 3.0f);
}

TEST_F(CameraCommands, PathPoints) {
  Var("h")->SetInt(4);
  Camera("<eye id=\"1\" x=\"1\" y=\"2\" z=\"${h}*2\"/><look id=\"1\" x=\"-1\" y=\"-2\" z=\"-3\"/>");
  EXPECT_FLOAT_EQ(State().pathEye[1].z, 8.0f);
  EXPECT_FLOAT_EQ(State().pathTarget[1].y, -2.0f);

  Camera("<eye id=\"-3\" x=\"5\" y=\"6\" z=\"7\"/>");
  EXPECT_FLOAT_EQ(State().pathEye[0].x, 5.0f) << "a negative id writes point 0";

  Camera("<eye id=\"1\" method=\"other\" x=\"5\"/>");
  EXPECT_FLOAT_EQ(State().pathEye[1].x, 0.0f) << "another method writes zero";
  EXPECT_FLOAT_EQ(State().pathEye[1].z, 0.0f);

  camera->SetEye(VECTOR3{10, 20, 30});
  camera->SetTarget(VECTOR3{1, 1, 1});
  Camera("<eye id=\"2\" method=\"currentcam\"/><look id=\"2\" method=\"currentcam\"/>");
  EXPECT_FLOAT_EQ(State().pathEye[2].y, camera->GetViewPosition().y);
  EXPECT_FLOAT_EQ(State().pathTarget[2].z, 1.0f);

  Camera("<eye id=\"100\" x=\"9\"/><eye id=\"99\" x=\"9\"/>");
  EXPECT_FLOAT_EQ(State().pathEye[99].x, 9.0f) << "an id above 99 is skipped, the next child runs";
}

TEST_F(CameraCommands, AFailedRequiredAttributeEndsTheCommand) {
  const char* stoppers[] = {"<size/>", "<size num=\"many\"/>", "<timer enable=\"true\"/>", "<eye x=\"1\"/>",
                            "<look id=\"x\"/>"};
  for (const char* stopper : stoppers) {
    camera->SetMode(0);
    Camera(std::string(stopper) + "<camera type=\"fps\"/>");
    EXPECT_EQ(camera->GetMode(), 0) << stopper << " stops the children after it";
  }
}

TEST_F(CameraCommands, ForceUpdateSnapsThePath) {
  Camera(
      "<size num=\"2\"/><eye id=\"0\" x=\"3\" y=\"4\" z=\"5\"/><look id=\"0\"/><camera type=\"set\"/>"
      "<forceupdate/>");
  EXPECT_FLOAT_EQ(camera->GetEyeUnzoomed().x, 3.0f) << "the eye jumps to point 0";
  EXPECT_FLOAT_EQ(camera->GetEyeUnzoomed().z, 5.0f);
}

// The events run on the physics step's thread while the main thread moves
// the camera: a command's numbers are read when it runs, the camera changes
// on the main thread.
TEST_F(CameraCommands, ACommandOffTheMainThreadChangesTheCameraThere) {
  ASSERT_TRUE(XThreadTask::IsMainThread());
  Var("h")->SetInt(4);
  camera->SetMode(0);
  std::thread step([this] { Camera("<camera type=\"fps\"/><eye id=\"1\" x=\"1\" y=\"2\" z=\"${h}*2\"/>"); });
  step.join();
  EXPECT_EQ(camera->GetMode(), 0) << "changed beside the main thread";
  EXPECT_FLOAT_EQ(State().pathEye[1].z, 0.0f);
  Var("h")->SetInt(9);
  XThreadTask::RunQueued(true);
  EXPECT_EQ(camera->GetMode(), 3);
  EXPECT_FLOAT_EQ(State().pathEye[1].z, 8.0f) << "read when the command ran";
}

TEST_F(CameraCommands, ActionView) {
  Action("<start/>");  // no table camera: nothing happens
  RecordingCamera table;
  script->setTableCamera(&table);
  Action("<eye x=\"1\" y=\"2\" z=\"3\"/><look x=\"4\" y=\"5\" z=\"6\"/><start maxBall=\"3\"/>");
  EXPECT_FLOAT_EQ(table.eye.z, 3.0f);
  EXPECT_FLOAT_EQ(table.look.x, 4.0f);
  EXPECT_EQ(table.maxBall, 3);
  EXPECT_EQ(table.calls, std::vector<bool>{true});
  Action("<start maxBall=\"two\"/><end/>");
  EXPECT_EQ(table.maxBall, 1) << "a maxBall that is no number is 1";
  EXPECT_EQ(table.calls, (std::vector<bool>{true, true, false}));
}

}  // namespace
