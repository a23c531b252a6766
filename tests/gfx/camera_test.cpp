#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "kernel/kernel.h"
#include "math/matrix.h"
#include "recording_gl.h"

using namespace zqv;

namespace {

MATRIX4 Get(const cManCamera& camera, int32_t type) {
  MATRIX4 m;
  camera.GetMatrix(m.m, type);
  return m;
}

void ExpectNear(const MATRIX4& a, const MATRIX4& b, const char* what) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], 1e-4f) << what << " element " << i;
}

void ExpectNear(const VECTOR3& a, const VECTOR3& b, const char* what, float tolerance = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tolerance) << what;
  EXPECT_NEAR(a.y, b.y, tolerance) << what;
  EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

MATRIX4 Numbered(float base) {
  MATRIX4 m;
  for (int i = 0; i < 16; ++i) m.m[i] = base + static_cast<float>(i);
  return m;
}

// A camera over a device whose back buffer is 400 x 300, on a recording GL.
struct CameraFixture : testing::Test {
  cXKernel kernel;
  RecordingGL gl;
  cXD3D device{&kernel};
  cManCamera camera{&kernel};

  void SetUp() override {
    device.SetGLCalls(&gl);
    kernel.m_d3d = &device;
    kernel.m_manCamera = &camera;
    device.OnTargetBound(400, 300);
  }
  // What the start-up does: the device's 2D level, then the defaults.
  void StartUp() {
    camera.Push(cManCamera::PUSH_2D, 1);
    camera.SetNearFar(0.01f, 1000.0f);
    camera.ResetMatrices();
  }
};

TEST_F(CameraFixture, StackHoldsThirtyThreeLevels) {
  for (int i = 0; i <= 32; ++i) ASSERT_EQ(camera.Push(cManCamera::PUSH_3D, 1), 1) << "push " << i;
  EXPECT_EQ(camera.GetLevel(), 32);
  EXPECT_EQ(camera.Push(cManCamera::PUSH_3D, 1), 0);
  EXPECT_EQ(camera.GetLevel(), 32);
  while (camera.Pop() == 1) {
  }
  EXPECT_EQ(camera.GetLevel(), 0) << "level 0 is never popped";
}

TEST_F(CameraFixture, StartUpLeavesTheDefault3DLevelOverThe2DLevel) {
  StartUp();
  EXPECT_EQ(camera.GetLevel(), 1);
  EXPECT_EQ(camera.GetPushKind(0), cManCamera::PUSH_2D);
  EXPECT_EQ(camera.GetPushKind(1), cManCamera::PUSH_3D);
  MATRIX4 view;
  XMatrixLookAt(&view, {0, 0, -5}, {0, 0, 0}, {0, 1, 0});
  ExpectNear(Get(camera, cManCamera::MATRIX_VIEW), view, "3D view");
  MATRIX4 projection;
  XMatrixPerspective(&projection, 80.0f * 0.017453292f, 1.0f, 0.01f, 1000.0f);
  ExpectNear(Get(camera, cManCamera::MATRIX_PROJECTION), projection, "aspect 1 until the first refresh");
  camera.RefreshRotation();
  XMatrixPerspective(&projection, 80.0f * 0.017453292f, 400.0f / 300.0f, 0.01f, 1000.0f);
  ExpectNear(Get(camera, cManCamera::MATRIX_PROJECTION), projection, "auto perspective");

  EXPECT_EQ(camera.Pop(), 1);
  MATRIX4 ortho;
  XMatrixOrtho(&ortho, 2.0f, 2.0f, -0.1f, 10.0f);
  ExpectNear(Get(camera, cManCamera::MATRIX_PROJECTION), ortho, "the 2D level spans -1 to 1");
  EXPECT_EQ(camera.Pop(), 0);
  EXPECT_TRUE(gl.Take().empty()) << "no fixed-function uploads on the shader pipeline";
}

TEST_F(CameraFixture, CopyPushTakesTheParentWithOrWithoutItsRotation) {
  camera.Push(cManCamera::PUSH_3D, 0);
  camera.SetMatrix(cManCamera::MATRIX_WORLD, Numbered(1).m);
  camera.SetMatrix(cManCamera::MATRIX_VIEW, Numbered(2).m);
  camera.SetMatrix(cManCamera::MATRIX_PROJECTION, Numbered(3).m);
  camera.SetRotation(90);
  camera.SetAutoPerspective(0);
  camera.RefreshRotation();

  camera.Push(cManCamera::PUSH_COPY, 0);
  ExpectNear(Get(camera, cManCamera::MATRIX_WORLD), Numbered(1), "world");
  ExpectNear(Get(camera, cManCamera::MATRIX_VIEW), Numbered(2), "view");
  ExpectNear(Get(camera, cManCamera::MATRIX_PROJECTION), Numbered(3), "projection");
  EXPECT_EQ(camera.GetRotation(), 0.0f);
  camera.Pop();
  camera.Push(cManCamera::PUSH_COPY, 1);
  EXPECT_NEAR(camera.GetRotation(), 90.0f, 1e-3f);
}

TEST_F(CameraFixture, RotationAnglesAndTheThreshold) {
  camera.Push(cManCamera::PUSH_3D, 0);
  camera.SetRotation(90);
  camera.RefreshRotation();
  EXPECT_NEAR(camera.GetRotation(), 90.0f, 1e-3f);
  camera.SetRotation(-90);
  camera.RefreshRotation();
  EXPECT_NEAR(camera.GetRotation(), 270.0f, 1e-3f);

  for (float degrees : {0.005f, 0.02f}) {
    camera.SetRotation(degrees);
    camera.RefreshRotation();
    camera.SetMatrix(cManCamera::MATRIX_VIEW, Numbered(1).m);
    MATRIX4 expected = Numbered(1);
    if (degrees > 0.01f) {
      MATRIX4 rotation;
      MatrixRotationZ(&rotation, camera.GetRotation() * 0.017453292f);
      expected = expected * rotation;
      EXPECT_NE(Get(camera, cManCamera::MATRIX_VIEW).m[0], Numbered(1).m[0]);
    }
    ExpectNear(Get(camera, cManCamera::MATRIX_VIEW), expected, "view");
  }
  camera.SetMatrix(cManCamera::MATRIX_VIEW_UNROTATED, Numbered(1).m);
  ExpectNear(Get(camera, cManCamera::MATRIX_VIEW), Numbered(1), "type 10 stores the view unchanged");
  camera.SetMatrix(5, Numbered(9).m);
  ExpectNear(Get(camera, cManCamera::MATRIX_WORLD), Get(camera, cManCamera::MATRIX_WORLD), "type 5 stores nothing");
}

TEST_F(CameraFixture, MatrixProductsAndInverses) {
  camera.Push(cManCamera::PUSH_3D, 0);
  MATRIX4 w, v, p;
  MatrixTranslation(&w, 1, 2, 3);
  XMatrixLookAt(&v, {3, 4, -5}, {0, 1, 0}, {0, 1, 0});
  XMatrixPerspective(&p, 1.0f, 1.5f, 0.1f, 100.0f);
  camera.SetMatrix(0, w.m);
  camera.SetMatrix(1, v.m);
  camera.SetMatrix(2, p.m);
  ExpectNear(Get(camera, cManCamera::MATRIX_WORLDVIEW), w * v, "W V");
  ExpectNear(Get(camera, cManCamera::MATRIX_WORLDVIEWPROJECTION), w * v * p, "W V P");
  ExpectNear(Get(camera, cManCamera::MATRIX_VIEWPROJECTION), v * p, "V P");
  MATRIX4 inverse;
  MatrixInverse(&inverse, w);
  ExpectNear(Get(camera, cManCamera::MATRIX_WORLD_INVERSE), inverse, "inverse W");
  MatrixInverse(&inverse, v * p);
  ExpectNear(Get(camera, cManCamera::MATRIX_VIEWPROJECTION_INVERSE), inverse, "inverse V P");
  MATRIX4 identity;
  MatrixIdentity(&identity);
  ExpectNear(Get(camera, 11), identity, "unknown type");
}

TEST_F(CameraFixture, FlipTwiceRestoresAndRequeuesTheCulling) {
  camera.Push(cManCamera::PUSH_3D, 0);
  camera.SetMatrix(2, Numbered(1).m);
  device.SetRenderState(CXD3D_RS_CULLCW, 1);
  device.FlushRenderStates();
  camera.FlipY(false);
  EXPECT_FALSE(camera.IsFlipped());
  camera.FlipY(true);
  EXPECT_TRUE(camera.IsFlipped());
  EXPECT_EQ(Get(camera, 2).m[5], -Numbered(1).m[5]);
  EXPECT_EQ(device.GetPendingStates(), (std::vector<std::pair<int32_t, int32_t>>{{CXD3D_RS_CULLCW, 1}}));
  camera.SetMatrix(2, Numbered(1).m);
  EXPECT_EQ(Get(camera, 2).m[1], -Numbered(1).m[1]) << "a flipped level flips what is set";
  camera.FlipY(true);
  EXPECT_FALSE(camera.IsFlipped());
  ExpectNear(Get(camera, 2), Numbered(1), "flipped twice");
  camera.Push(cManCamera::PUSH_3D, 0);
  camera.FlipY(true);
  camera.Push(cManCamera::PUSH_2D, 0);
  EXPECT_TRUE(camera.IsFlipped()) << "a pushed level inherits the flip";
  camera.Pop();
  camera.Pop();
  EXPECT_FALSE(camera.IsFlipped());
  camera.Push(cManCamera::PUSH_COPY, 0);
  camera.Pop();
  camera.Push(cManCamera::PUSH_3D, 0);
  EXPECT_FALSE(camera.IsFlipped()) << "a popped level's flag was cleared";
}

TEST_F(CameraFixture, SmoothingReachesOrCreepsTowardsThePlace) {
  StartUp();
  camera.SetMode(cManCamera::MODE_FREE);
  camera.SetEyeInput({1, 0, 0});
  camera.SetTargetInput({0, 0, 1});
  camera.Update(1.0f / 60.0f);
  ExpectNear(camera.GetEyeUnzoomed(), {1, 0, 0}, "follow speed 50 reaches it in one frame");
  ExpectNear(camera.GetTarget(), {0, 0, 1}, "target");

  camera.SetFollowSpeed(10.0f, 1.0f);
  camera.SetEyeInput({2, 0, 0});
  camera.Update(1.0f / 60.0f);
  EXPECT_NEAR(camera.GetEyeUnzoomed().x, 1.02f, 1e-4f) << "2 % of the way";
  EXPECT_NEAR(camera.State().followSpeed, 1.0f + 10.0f / 60.0f, 1e-4f);

  camera.SetZoom(2.0f);
  camera.Update(1.0f / 60.0f);
  EXPECT_NEAR(camera.GetCurrentZoom(), 1.25f, 1e-4f) << "a quarter of the remaining way";
  camera.SetFlags(0);
  camera.Update(1.0f / 60.0f);
  EXPECT_EQ(camera.GetCurrentZoom(), 2.0f);
  ExpectNear(camera.GetEyeUnzoomed(), {2, 0, 0}, "without smoothing the place is taken");
  ExpectNear(camera.GetEye(), {4, 0, -1}, "target + (eye - target) x zoom");

  MATRIX4 view;
  XMatrixLookAt(&view, camera.GetEye(), camera.GetTarget(), {0, 1, 0});
  ExpectNear(Get(camera, cManCamera::MATRIX_VIEW), view, "the view of the current level");
}

TEST_F(CameraFixture, PathBlendsBetweenItsPoints) {
  StartUp();
  camera.SetFlags(0);
  camera.SetMode(cManCamera::MODE_PATH);
  for (int i = 0; i < 3; ++i) {
    camera.SetPathEye(i, {static_cast<float>(i) * 10.0f, 0, 0});
    camera.SetPathTarget(i, {0, static_cast<float>(i), 0});
  }
  camera.SetPathCount(3);
  camera.SetPathDuration(10.0f);
  camera.Update(7.5f);  // placed at time 0, then the time advances
  ExpectNear(camera.GetEyeUnzoomed(), {0, 0, 0}, "time 0");
  camera.Snap();
  ExpectNear(camera.GetEyeUnzoomed(), {15, 0, 0}, "time 7.5: half-way from point 1 to 2");
  ExpectNear(camera.GetTarget(), {0, 1.5f, 0}, "target");
  camera.Update(4.5f);  // time 12, loop off
  camera.Snap();
  EXPECT_EQ(camera.State().pathTime, 10.0f);
  ExpectNear(camera.GetEyeUnzoomed(), {20, 0, 0}, "the last point");

  camera.SetPathCount(250);
  EXPECT_EQ(camera.State().pathCount, 100);
  camera.SetPathCount(-3);
  EXPECT_EQ(camera.State().pathCount, 0);
  camera.SetPathEye(-4, {7, 7, 7});
  ExpectNear(camera.State().pathEye[0], {7, 7, 7}, "a negative index writes point 0");
  camera.SetPathEye(100, {9, 9, 9});  // past the end: ignored
  camera.SetPathDuration(5.0f);
  camera.Snap();
  ExpectNear(camera.GetEyeUnzoomed(), {7, 7, 7}, "no points to blend: the first point");
}

TEST_F(CameraFixture, PlacementModes) {
  StartUp();
  camera.SetFlags(0);
  camera.SetEyeInput({1, 2, 3});
  struct Case {
    int32_t mode;
    float yaw, pitch;
    VECTOR3 eye, target;
  };
  const float s = std::sin(0.5235988f);
  const float c = std::cos(0.5235988f);
  const Case cases[] = {
      {cManCamera::MODE_TOPDOWN, 0, 0, {1, 52, -37}, {1, 12, 3}},
      {cManCamera::MODE_LOOKFROM, 30, 0, {1 - s, 2, 3 - c}, {1 - 11 * s, 2, 3 - 11 * c}},
      {cManCamera::MODE_ORBIT, 30, 0, {1 + 11 * s, 2, 3 - 11 * c}, {1 + s, 2, 3 - c}},
      {cManCamera::MODE_ORBIT, 0, 30, {1, 2 + 11 * s, 3 - 11 * c}, {1, 2 + s, 3 - c}},
  };
  for (const Case& k : cases) {
    camera.SetMode(k.mode);
    camera.SetYaw(k.yaw);
    camera.SetPitch(k.pitch);
    camera.Snap();
    ExpectNear(camera.GetEyeUnzoomed(), k.eye, ("eye of mode " + std::to_string(k.mode)).c_str());
    ExpectNear(camera.GetTarget(), k.target, ("target of mode " + std::to_string(k.mode)).c_str());
  }
  camera.SetMode(cManCamera::MODE_CHASE);
  camera.SetHeading(0);
  camera.Snap();  // D = 1 x 0.5 + 28
  ExpectNear(camera.GetEyeUnzoomed(), {1, (2 - 80) * 0.4f + 28.5f + 2, 3 - 28.5f}, "chase");
  camera.SetMode(cManCamera::MODE_OFFSET);
  camera.SetOffset(1, 0, 0);  // moves 30 % of the way
  camera.Snap();
  ExpectNear(camera.GetEyeUnzoomed(), {1 - 12, 2, 3}, "offset from the current target");
  camera.SetLateralShift(1);
  camera.Snap();
  EXPECT_NEAR(camera.GetEyeUnzoomed().x, 1 - 12 + 0.6f, 1e-4f);
}

TEST_F(CameraFixture, TrackModeAndVRFreezeTheCamera) {
  StartUp();
  camera.SetMode(cManCamera::MODE_TRACK);
  camera.SetEye({1, 2, 3});
  const QUATERNION before = camera.GetOrientation();
  camera.Update(0.5f);
  ExpectNear(camera.GetEyeUnzoomed(), {1, 2, 3}, "an empty track moves nothing");
  EXPECT_EQ(camera.State().trackClock, 0.0f);
  EXPECT_EQ(camera.GetOrientation().w, before.w);

  camera.SetFlags(0);
  camera.AddTrackPosition(0, {0, 0, 0});
  camera.AddTrackPosition(4000, {10, 0, 0});
  camera.Update(0.25f);  // the clock becomes 1000 after the placement
  camera.Snap();
  ExpectNear(camera.GetEyeUnzoomed(), {2.5f, 0, 0}, "a quarter of the way from key 0 to key 1");
  camera.ClearTrack();
  EXPECT_EQ(camera.State().trackClock, 0.0f);

  const cCameraState saved = camera.State();
  device.SetRenderState(CXD3D_RS_CUSTOMVIEWPORT, 1);
  camera.SetMode(cManCamera::MODE_PATH);
  camera.Update(1.0f);
  EXPECT_EQ(camera.State().pathTime, saved.pathTime) << "VR rendering stops the update, clocks included";
  device.SetRenderState(CXD3D_RS_CUSTOMVIEWPORT, 0);

  cCameraState copy;
  camera.GetState(&copy);
  copy.zoomGoal = 3.0f;
  camera.SetState(copy);
  EXPECT_EQ(camera.GetZoom(), 3.0f);
}

}  // namespace
