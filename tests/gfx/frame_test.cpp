#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/camera_manager.h"
#include "gfx/device_resources.h"
#include "gfx/render_device.h"
#include "gfx/vr_device.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "recording_gl.h"
#include "support/log_capture.h"

using namespace zqv;

namespace {

using Calls = std::vector<std::string>;

struct FakeTarget : iRenderTarget {
  FakeTarget(const char* n, int32_t width, int32_t height, bool flip, Calls* record)
      : name(n), w(width), h(height), flipped(flip), log(record) {}
  void Bind(cXD3D* device) override {
    log->push_back(std::string("bind ") + name);
    device->OnTargetBound(w, h);
  }
  void Unbind(cXD3D*) override { log->push_back(std::string("unbind ") + name); }
  bool IsFlipped() const override { return flipped; }
  void SetFramebuffer(uint32_t, uint32_t, int32_t width, int32_t height, int32_t, int32_t) override {
    w = width;
    h = height;
  }
  std::string name;
  int32_t w, h;
  bool flipped;
  Calls* log;
};

struct FakeTexture : iDeviceTexture {
  FakeTexture(uint32_t n, bool cube) : name(n), cubeMap(cube) {}
  void Update() override { ++updates; }
  bool IsCube() const override { return cubeMap; }
  uint32_t GetGLName() const override { return name; }
  uint32_t name;
  bool cubeMap;
  int updates = 0;
};

struct ResidentTexture : iResidentTexture {
  void MakeNonResident() override { ++released; }
  int released = 0;
};

// A device and a camera on a recording GL, without a window.
struct FrameFixture : testing::Test {
  cXKernel kernel;
  RecordingGL gl;
  cXD3D device{&kernel};
  cManCamera camera{&kernel};
  Calls targets;

  void SetUp() override {
    device.SetGLCalls(&gl);
    kernel.m_d3d = &device;
    kernel.m_manCamera = &camera;
    camera.Push(cManCamera::PUSH_2D, 1);
  }
};

TEST_F(FrameFixture, TargetSwitchFlushesFirstAndKeepsOnePrevious) {
  FakeTarget a("a", 64, 32, false, &targets);
  FakeTarget b("b", 16, 16, false, &targets);
  FakeTarget c("c", 16, 16, false, &targets);
  device.SetRenderState(CXD3D_RS_VIEWPORT, 1);
  device.FlushRenderStates();
  gl.Take();
  EXPECT_EQ(device.SetRenderTarget(nullptr), 0);
  EXPECT_EQ(device.SetRenderTarget(&a), 1);
  EXPECT_EQ(device.GetWidth(), 64);
  EXPECT_EQ(device.GetHeight(), 32);
  EXPECT_EQ(gl.Take(), (Calls{})) << "state 1 was queued by the size change, not yet applied";

  device.SetRenderState(CXD3D_RS_ZENABLE, 1);
  EXPECT_EQ(device.SetRenderTarget(&a), 1);
  EXPECT_EQ(device.GetPendingStates().size(), 2u) << "the current target again does not flush";

  device.SetRenderTarget(&b);
  EXPECT_EQ(gl.Take(), (Calls{"Viewport 0 0 64 32", "Enable 0xb71"})) << "pending states apply to a's draws";
  EXPECT_EQ(device.GetPendingStates().size(), 1u) << "b's size queues the viewport again";
  device.SetRenderTarget(&c);
  EXPECT_EQ(device.GetPreviousRenderTarget(), &b);
  device.RestorePreviousRenderTarget();
  EXPECT_EQ(device.GetRenderTarget(), &b);
  device.RestorePreviousRenderTarget();
  EXPECT_EQ(device.GetRenderTarget(), &c) << "the stack is one deep";
  EXPECT_EQ(targets,
            (Calls{"bind a", "unbind a", "bind b", "unbind b", "bind c", "unbind c", "bind b", "unbind b", "bind c"}));
}

TEST_F(FrameFixture, SwitchingBetweenFlipFlagsFlipsTheProjection) {
  FakeTarget plain("plain", 8, 8, false, &targets);
  FakeTarget flipped("flipped", 8, 8, true, &targets);
  FakeTarget flipped2("flipped2", 8, 8, true, &targets);
  device.SetRenderTarget(&flipped);
  EXPECT_TRUE(camera.IsFlipped()) << "a flipped first target flips the level";
  device.SetRenderTarget(&flipped2);
  EXPECT_TRUE(camera.IsFlipped()) << "same flag, nothing";
  device.SetRenderTarget(&plain);
  EXPECT_FALSE(camera.IsFlipped());

  cXDebug debug(&kernel);
  kernel.m_debug = &debug;
  debug.selectedDrawCall = 3;
  device.SetRenderTarget(&flipped);
  EXPECT_FALSE(camera.IsFlipped()) << "a draw call picked in the overlay is shown unflipped";
  kernel.m_debug = nullptr;
}

TEST_F(FrameFixture, TextureStagesBindOnlyWhatChanged) {
  FakeTexture flat(11, false);
  FakeTexture cube(12, true);
  device.SetTexture(1, &flat);
  EXPECT_EQ(gl.Take(), (Calls{"ActiveTexture 0x84c1", "BindTexture 0xde1 11"}));
  EXPECT_EQ(device.GetRenderState(CXD3D_RS_TEXTURE0 + 1), 1);
  device.SetTexture(1, &flat);
  EXPECT_TRUE(gl.Take().empty()) << "the stage holds it already";
  device.SetTextureStage(1, &flat);
  EXPECT_EQ(gl.Take(), (Calls{"BindTexture 0xde1 11"})) << "SetTextureStage binds again";
  device.SetTexture(1, &cube);
  EXPECT_EQ(gl.Take(), (Calls{"BindTexture 0xde1 0", "BindTexture 0x8513 12"})) << "2D is unbound before the cube";
  EXPECT_EQ(cube.updates, 1);

  device.SetTexture(2, &flat);
  gl.Take();
  EXPECT_EQ(device.UnbindTexture(&flat), &flat);
  EXPECT_EQ(gl.Take(), (Calls{"BindTexture 0xde1 0"})) << "unit 2 is still active";
  EXPECT_EQ(device.GetTexture(2), nullptr);
  EXPECT_EQ(device.GetTexture(1), &cube);
  device.SetTexture(1, nullptr);
  EXPECT_EQ(gl.Take(), (Calls{"ActiveTexture 0x84c1", "BindTexture 0x8513 0"}));
  device.SetTexture(8, &flat);
  device.SetTexture(-1, &flat);
  EXPECT_TRUE(gl.Take().empty()) << "stages outside 0 to 7 are ignored";
}

TEST_F(FrameFixture, ClearFlushesAndSkipsACachedColour) {
  device.SetRenderState(CXD3D_RS_BLEND, 4);
  EXPECT_EQ(device.Clear(0, 0, 0, 0, 0), 1);
  EXPECT_EQ(gl.Take(), (Calls{"Enable 0xbe2", "BlendFunc 0x1 0x1"})) << "flags 0 only flush";
  device.Clear(1, 0.5f, 0, 0, 1);
  EXPECT_EQ(gl.Take(), (Calls{"ClearColor 0.5 0 0 1", "Clear 0x4000"}));
  device.Clear(1 | 2 | 4, 0.5f, 0, 0, 1);
  EXPECT_EQ(gl.Take(), (Calls{"DepthMask 1", "ClearStencil 0", "Clear 0x4500"}))
      << "cached colour, depth writes switched on for the clear";
  EXPECT_EQ(device.GetRenderState(CXD3D_RS_ZWRITE), 1);
}

TEST_F(FrameFixture, RotatedLevelSwapsTheViewSize) {
  FakeTarget a("a", 300, 200, false, &targets);
  device.SetRenderTarget(&a);
  EXPECT_EQ(device.GetViewWidth(), 300);
  camera.SetRotation(90);
  camera.RefreshRotation();
  EXPECT_EQ(device.GetViewWidth(), 200);
  EXPECT_EQ(device.GetViewHeight(), 300);
  EXPECT_FLOAT_EQ(device.GetFitScale(100, 150), 2.0f);
  EXPECT_FLOAT_EQ(device.GetFillScale(100, 150), 2.0f);
  EXPECT_FLOAT_EQ(device.GetScaleX(50, 1), 4.0f);
  EXPECT_FLOAT_EQ(device.GetScaleY(1, 100), 3.0f);
}

TEST_F(FrameFixture, UnpairedEndSceneIsClampedAndLogged) {
  LogCapture capture(LOG_WARNING);
  EXPECT_EQ(device.EndScene(), 1);
  EXPECT_EQ(device.GetSceneDepth(), 0);
  EXPECT_NE(capture.Take().find("EndScene without BeginScene"), std::string::npos);
  device.BeginScene(0);
  EXPECT_EQ(device.GetSceneDepth(), 1) << "the next begin is the outermost again";
  device.BeginScene(0);
  EXPECT_EQ(device.GetSceneDepth(), 2);
  device.EndScene();
  device.EndScene();
  EXPECT_EQ(device.GetSceneDepth(), 0);
}

TEST_F(FrameFixture, ResidentHandlesLastTenFrameEnds) {
  ResidentTexture kept;
  ResidentTexture forgotten;
  device.KeepResident(&kept);
  device.KeepResident(&forgotten);
  device.ForgetResident(&forgotten);
  for (int end = 1; end <= 9; ++end) device.EndScene();
  EXPECT_TRUE(device.IsResident(&kept));
  EXPECT_EQ(kept.released, 0);
  device.EndScene();
  EXPECT_FALSE(device.IsResident(&kept));
  EXPECT_EQ(kept.released, 1) << "made non-resident by the tenth end";
  EXPECT_EQ(forgotten.released, 0);
}

TEST_F(FrameFixture, VRDeviceIsCreatedWithVRRenderingButNeverReady) {
  device.BeginScene(0);
  device.EndScene();
  EXPECT_EQ(device.GetVRDevice(), nullptr);
  device.SetRenderState(CXD3D_RS_CUSTOMVIEWPORT, 1);
  device.BeginScene(0);
  device.EndScene();
  ASSERT_NE(device.GetVRDevice(), nullptr);
  EXPECT_STREQ(device.GetVRDevice()->GetRuntimeName(), "none");
}

TEST_F(FrameFixture, SmallQueries) {
  EXPECT_EQ(device.RequestRenderSlot(), -1);
  EXPECT_EQ(device.RequestRenderSlot(), -1);
  EXPECT_EQ(device.GetDeviceId(), CXD3D_DEVICEID_UNKNOW);
  struct Case {
    const char* name;
    CXD3D_DEVICEID id;
  };
  for (const Case& c :
       {Case{"android", CXD3D_DEVICEID_ANDROID}, Case{"ios", CXD3D_DEVICEID_IPHONE},
        Case{"iphone", CXD3D_DEVICEID_IPHONE}, Case{"ipad", CXD3D_DEVICEID_IPAD}, Case{"ps4", CXD3D_DEVICEID_PS4},
        Case{"switch", CXD3D_DEVICEID_SWITCH}, Case{"PC", CXD3D_DEVICEID_PC}, Case{"ipad ", CXD3D_DEVICEID_PC}}) {
    EXPECT_EQ(cXD3D::DeviceIdFromPlatform(c.name), c.id) << c.name;
  }
  std::string text = "kept";
  EXPECT_TRUE(device.GetGLErrorName(&text));
  EXPECT_EQ(text, "kept");
}

}  // namespace
