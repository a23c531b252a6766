#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "kernel/kernel.h"
#include "recording_gl.h"

using namespace zqv;

namespace {

using Calls = std::vector<std::string>;
using Pending = std::vector<std::pair<int32_t, int32_t>>;

// A device on a recording GL with no context: states are recorded, queued
// and applied, and the test reads which GL calls they cost.
struct StateFixture : testing::Test {
  cXKernel kernel;
  RecordingGL gl;
  cXD3D device{&kernel};

  void SetUp() override { device.SetGLCalls(&gl); }
};

TEST_F(StateFixture, RepeatedRequestsCollapseIntoOneCallAtTheFirstPosition) {
  device.SetRenderState(CXD3D_RS_BLEND, 1);
  device.SetRenderState(CXD3D_RS_ZENABLE, 1);
  device.UnsetRenderState(CXD3D_RS_ZENABLE, 0);
  device.SetRenderState(CXD3D_RS_ZENABLE, 1);
  EXPECT_EQ(device.GetPendingStates(), (Pending{{CXD3D_RS_BLEND, 1}, {CXD3D_RS_ZENABLE, 1}}));
  EXPECT_TRUE(gl.Take().empty()) << "nothing reaches GL before the flush";

  device.FlushRenderStates();
  EXPECT_EQ(gl.Take(), (Calls{"Enable 0xbe2", "BlendFunc 0x302 0x303", "Enable 0xb71"}));
  EXPECT_TRUE(device.GetPendingStates().empty());

  device.SetRenderState(CXD3D_RS_ZENABLE, 1);
  device.FlushRenderStates();
  EXPECT_TRUE(gl.Take().empty()) << "a request equal to the recorded value costs nothing";
}

TEST_F(StateFixture, OnlyOneCullingChoiceIsPendingAndTheLastWins) {
  device.SetRenderState(CXD3D_RS_ZWRITE, 1);
  device.SetRenderState(CXD3D_RS_CULLCW, 1);
  device.SetRenderState(CXD3D_RS_CULLCCW, 1);
  EXPECT_EQ(device.GetPendingStates(), (Pending{{CXD3D_RS_ZWRITE, 1}, {CXD3D_RS_CULLCCW, 1}}));
  device.FlushRenderStates();
  // Unflipped and not inverted: the second winding has GL_CW in front.
  EXPECT_EQ(gl.Take(), (Calls{"DepthMask 1", "Enable 0xb44", "FrontFace 0x900"}));
  EXPECT_EQ(device.GetRenderState(CXD3D_RS_CULLCW), 0);
  EXPECT_EQ(device.GetRenderState(CXD3D_RS_CULLNONE), 0);
}

TEST_F(StateFixture, CullingFrontFaceFollowsInversionFlipAndOverride) {
  struct Case {
    int32_t select;
    int32_t invert;
    bool flipped;
    int32_t override;
    Calls expected;
  };
  const Case cases[] = {
      {CXD3D_RS_CULLCW, 0, false, 0, {"Enable 0xb44", "FrontFace 0x901"}},
      {CXD3D_RS_CULLCW, 1, false, 0, {"Enable 0xb44", "FrontFace 0x900"}},
      {CXD3D_RS_CULLCW, 0, true, 0, {"Enable 0xb44", "FrontFace 0x900"}},
      {CXD3D_RS_CULLCCW, 0, true, 0, {"Enable 0xb44", "FrontFace 0x901"}},
      {CXD3D_RS_CULLCCW, 1, true, 0, {"Enable 0xb44", "FrontFace 0x900"}},
      {CXD3D_RS_CULLNONE, 0, false, 0, {"Disable 0xb44"}},
      // The override ignores the inversion and the flip.
      {CXD3D_RS_CULLNONE, 1, true, CXD3D_RS_CULLCW, {"Enable 0xb44", "FrontFace 0x901"}},
      {CXD3D_RS_CULLCW, 0, false, CXD3D_RS_CULLNONE, {"Disable 0xb44"}},
      {CXD3D_RS_CULLCW, 0, false, CXD3D_RS_CULLCCW, {"Enable 0xb44", "FrontFace 0x900"}},
  };
  for (const Case& c : cases) {
    cXKernel k;
    cXD3D d(&k);
    d.SetGLCalls(&gl);
    cManCamera camera(&k);
    k.m_d3d = &d;
    k.m_manCamera = &camera;
    camera.Push(cManCamera::PUSH_3D, 0);
    if (c.flipped) camera.FlipY(true);
    d.SetRenderState(CXD3D_RS_CULLINVERT, c.invert);
    d.SetRenderState(CXD3D_RS_CULLOVERRIDE, c.override);
    d.FlushRenderStates();
    d.FlushRenderStates();  // the re-selection queued by 14 and 15
    gl.Take();
    d.QueueRenderState(c.select, 1);
    d.FlushRenderStates();
    EXPECT_EQ(gl.Take(), c.expected) << "select " << c.select << " invert " << c.invert << " flipped " << c.flipped
                                     << " override " << c.override;
  }
}

TEST_F(StateFixture, InversionRequeuesTheCurrentCullingForTheNextFlush) {
  device.SetRenderState(CXD3D_RS_CULLCW, 1);
  device.FlushRenderStates();
  gl.Take();
  device.SetRenderState(CXD3D_RS_CULLINVERT, 1);
  device.FlushRenderStates();
  EXPECT_TRUE(gl.Take().empty()) << "the re-selection waits for the next pass";
  EXPECT_EQ(device.GetPendingStates(), (Pending{{CXD3D_RS_CULLCW, 1}}));
  device.FlushRenderStates();
  EXPECT_EQ(gl.Take(), (Calls{"Enable 0xb44", "FrontFace 0x900"}));
}

TEST_F(StateFixture, VertexAttributesSwitchAtOnceAndForgettingCostsNoCall) {
  device.SetRenderState(CXD3D_RS_VERTEXATTRIB, 2);
  EXPECT_EQ(gl.Take(), (Calls{"EnableVertexAttribArray 2"}));
  EXPECT_TRUE(device.IsVertexAttribEnabled(2));
  device.SetRenderState(CXD3D_RS_VERTEXATTRIB, 2);
  EXPECT_TRUE(gl.Take().empty()) << "already enabled";

  device.UnsetRenderState(CXD3D_RS_VERTEXATTRIB, 3);
  EXPECT_TRUE(gl.Take().empty()) << "attribute 3 is not enabled";
  device.UnsetRenderState(CXD3D_RS_VERTEXATTRIB, 2);
  EXPECT_EQ(gl.Take(), (Calls{"DisableVertexAttribArray 2"}));

  device.SetRenderState(CXD3D_RS_VERTEXATTRIB, 4);
  gl.Take();
  device.UnsetRenderState(CXD3D_RS_VERTEXATTRIB, -1);
  EXPECT_TRUE(gl.Take().empty());
  EXPECT_FALSE(device.IsVertexAttribEnabled(4));
  device.SetRenderState(CXD3D_RS_VERTEXATTRIB, 4);
  EXPECT_TRUE(gl.Take().empty()) << "state 23 still records the same enable request";
  device.SetRenderState(CXD3D_RS_VERTEXATTRIB, 1);
  device.SetRenderState(CXD3D_RS_VERTEXATTRIB, 4);
  EXPECT_EQ(gl.Take(), (Calls{"EnableVertexAttribArray 1", "EnableVertexAttribArray 4"}));
}

TEST_F(StateFixture, VertexArrayZeroClearsTheBufferBindings) {
  device.SetRenderState(CXD3D_RS_ARRAYBUFFER, 5);
  device.SetRenderState(CXD3D_RS_ELEMENTBUFFER, 6);
  device.SetRenderState(CXD3D_RS_VERTEXARRAY, 7);
  EXPECT_EQ(device.GetPendingStates(), (Pending{{CXD3D_RS_VERTEXARRAY, 7}}));
  device.FlushRenderStates();
  EXPECT_EQ(gl.Take(), (Calls{"BindVertexArray 7"}));

  device.SetRenderState(CXD3D_RS_ARRAYBUFFER, 5);
  device.FlushRenderStates();
  gl.Take();
  device.UnsetRenderState(CXD3D_RS_VERTEXARRAY, 0);
  EXPECT_EQ(device.GetPendingStates(),
            (Pending{{CXD3D_RS_VERTEXARRAY, 0}, {CXD3D_RS_ARRAYBUFFER, 0}, {CXD3D_RS_ELEMENTBUFFER, 0}}));
  EXPECT_EQ(device.GetRenderState(CXD3D_RS_ARRAYBUFFER), 0);
  EXPECT_EQ(device.GetRenderState(CXD3D_RS_ELEMENTBUFFER), 0);
  device.FlushRenderStates();
  EXPECT_EQ(gl.Take(), (Calls{"BindVertexArray 0", "BindBuffer 0x8892 0", "BindBuffer 0x8893 0"}));
}

TEST_F(StateFixture, ImmediateStatesAndLimits) {
  gl.integers[0x84FF] = 8;  // GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT
  gl.extensions = {"GL_EXT_texture_filter_anisotropic"};
  device.LogGLInfo();
  gl.Take();

  device.SetRenderState(CXD3D_RS_VSYNC, 1);
  EXPECT_EQ(gl.Take(), (Calls{"SwapInterval 1"})) << "vertical sync applies at once";
  device.SetRenderState(CXD3D_RS_ANISOTROPY, 16);
  EXPECT_EQ(device.GetRenderState(CXD3D_RS_ANISOTROPY), 8);
  EXPECT_EQ(device.GetRenderState(CXD3D_RS_MAXANISOTROPY), 8);
  device.SetRenderState(CXD3D_RS_ANISOTROPY, 0);
  EXPECT_EQ(device.GetRenderState(CXD3D_RS_ANISOTROPY), 0);
  EXPECT_TRUE(device.GetPendingStates().empty());

  EXPECT_EQ(device.GetRenderState(22), -1);
  EXPECT_EQ(device.GetRenderState(0), 0);
  EXPECT_EQ(device.GetRenderState(49), 0);
  gl.Take();
  EXPECT_EQ(device.GetRenderState(CXD3D_RS_MAXSAMPLES), 1) << "no multisample support reported by GLEW";
  EXPECT_TRUE(gl.Take().empty()) << "and no query for it";
  device.SetRenderState(0, 1);
  device.SetRenderState(49, 1);
  EXPECT_TRUE(device.GetPendingStates().empty()) << "indexes outside 1 to 48 do nothing";
}

TEST_F(StateFixture, StencilTriggerAppliesTheStencilSetAndRearmsItself) {
  device.SetRenderState(CXD3D_RS_STENCILFAIL, 2);
  device.SetRenderState(CXD3D_RS_STENCILPASS, 3);
  device.SetRenderState(CXD3D_RS_STENCILFUNC, 7);
  device.SetRenderState(CXD3D_RS_STENCILREF, 5);
  device.SetRenderState(CXD3D_RS_STENCILOP, 1);
  device.FlushRenderStates();
  EXPECT_EQ(gl.Take(),
            (Calls{"StencilFunc 0x207 5 0xff", "StencilOp 0x1e01 0x1e00 0x1e02", "StencilFunc 0x207 5 0xff"}));
  EXPECT_EQ(device.GetRenderState(CXD3D_RS_STENCILOP), 2);
  device.SetRenderState(CXD3D_RS_STENCILOP, 1);
  EXPECT_EQ(device.GetPendingStates(), (Pending{{CXD3D_RS_STENCILOP, 1}}));
}

TEST_F(StateFixture, FullReapplicationMatchesTheTableAndLeavesCullingPending) {
  device.SetRenderState(CXD3D_RS_CULLCCW, 1);
  device.ApplyAllRenderStates();
  EXPECT_EQ(device.GetRenderState(CXD3D_RS_CULLNONE), 1);
  EXPECT_EQ(device.GetRenderState(CXD3D_RS_CULLCW), 0);
  EXPECT_EQ(device.GetRenderState(CXD3D_RS_CULLCCW), 0);
  EXPECT_EQ(device.GetPendingStates(), (Pending{{CXD3D_RS_CULLNONE, 1}}));
  EXPECT_EQ(device.GetRenderState(CXD3D_RS_STENCILOP), 2);
  Calls calls = gl.Take();
  auto has = [&calls](const std::string& call) {
    for (const std::string& c : calls) {
      if (c == call) return true;
    }
    return false;
  };
  EXPECT_TRUE(has("StencilOp 0x1e00 0x1e00 0x1e00"));
  EXPECT_TRUE(has("StencilFunc 0x200 0 0xff")) << "GL_NEVER and 0 on a fresh device";
  EXPECT_TRUE(has("Viewport 0 0 0 0")) << "the viewport is set again";
  EXPECT_TRUE(has("ColorMask 0 0 0 0")) << "colour writes are off on a fresh device";
  for (uint32_t j = 0; j < 6; ++j) EXPECT_TRUE(has("DisableVertexAttribArray " + std::to_string(j)));
  EXPECT_EQ(device.GetRenderState(CXD3D_RS_MAXSAMPLES), 1) << "queried again on the next read";
}

TEST_F(StateFixture, ViewportCallsOnlyOnChange) {
  device.SetViewport(0, 0, 64, 32);
  device.SetViewport(0, 0, 64, 32);
  EXPECT_EQ(gl.Take(), (Calls{"Viewport 0 0 64 32"}));
  device.ApplyAllRenderStates();
  Calls calls = gl.Take();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "Viewport 0 0 0 0"), calls.end())
      << "state 1 resets to the device size, and the full pass forces glViewport";
}

}  // namespace
