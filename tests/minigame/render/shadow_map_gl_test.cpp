// The shadow map's target and pass bracket on a real device under Xvfb.
#include <algorithm>
#include <string>
#include <vector>

#include "draw2d/draw2d_gl_support.h"  // before the GL headers: brings in GLEW
#include "gfx/recording_gl.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "gfx/shader.h"
#include "gfx/texture.h"
#include "gfx/texture_gl.h"
#include "minigame/render/shadow_map.h"
#include "minigame/world/world_effects.h"

namespace zqv {
namespace shadow_map_gl {

struct ShadowMapGL : test2d::Draw2DGL {
  void SetUp() override {
    Draw2DGL::SetUp();
    files.Add("shader/shadowlit.cxsh", R"(<?xml version="1.0" encoding="utf-8"?>
<shader>
  <uniforms>
    <mat4 name="shadowMVP"/>
    <vec3 name="shadowLightDir"/>
    <vec3 name="shadowLight"/>
  </uniforms>
  <vertex>
    gl_Position = mul(shadowMVP, vec4(get_position + shadowLightDir + shadowLight, 1.0));
  </vertex>
  <pixel>
    gl_FragColor = vec4(1.0, 1.0, 1.0, 1.0);
  </pixel>
</shader>)");
  }
  static GLint Parameter(cTexture* texture, GLenum name) {
    glBindTexture(GL_TEXTURE_2D, texture->GetTextureGL()->GetHandle());
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
  }
};

#define START() \
  if (!Start()) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)"

TEST_F(ShadowMapGL, TargetTexturesAreSetUpForShadowLookups) {
  START();
  cShadowMap colourOnly(128, 128, nullptr, 0);
  ASSERT_NE(colourOnly.target, nullptr);
  EXPECT_EQ(colourOnly.target->GetName(), "shadowMap");
  EXPECT_FALSE(colourOnly.target->IsFlipped());
  EXPECT_EQ(colourOnly.getDepthTexture(), nullptr);
  EXPECT_EQ(colourOnly.getTexture(), colourOnly.getColorTexture());
  EXPECT_EQ(Parameter(colourOnly.getColorTexture(), GL_TEXTURE_WRAP_S), GL_CLAMP_TO_BORDER);
  EXPECT_EQ(Parameter(colourOnly.getColorTexture(), GL_TEXTURE_MIN_FILTER), GL_LINEAR);
  GLfloat border[4] = {};
  glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
  for (GLfloat channel : border) EXPECT_EQ(channel, 1.0f) << "a white border";

  cShadowMap depth(64, 64, "shadowDepth", 1);
  ASSERT_NE(depth.getDepthTexture(), nullptr);
  EXPECT_EQ(depth.getTexture(), depth.getDepthTexture());
  EXPECT_EQ(Parameter(depth.getDepthTexture(), GL_TEXTURE_COMPARE_MODE), GL_COMPARE_REF_TO_TEXTURE);
  EXPECT_EQ(Parameter(depth.getDepthTexture(), GL_TEXTURE_COMPARE_FUNC), GL_LEQUAL);
  cShadowMap second(64, 64, "shadowSecond", 2);  // a depth texture, but the colour one is used
  EXPECT_NE(second.getDepthTexture(), nullptr);
  EXPECT_EQ(second.getTexture(), second.getColorTexture());
  for (cShadowMap* map : {&colourOnly, &depth, &second}) map->release();
}

TEST_F(ShadowMapGL, PassBracketAndUniforms) {
  START();
  BeginFrame();
  cShadowMap map(64, 64, nullptr, 0);
  iRenderTarget* screen = Device()->GetRenderTarget();
  camera->SetAutoPerspective(1);
  map.setMode(4);
  map.setLight(0, 0, -5, 0, 0, 0);
  map.beginPass();
  EXPECT_EQ(Device()->GetRenderTarget(), map.target);
  EXPECT_EQ(camera->GetAutoPerspective(), 0);
  map.endPass(0);
  EXPECT_EQ(Device()->GetRenderTarget(), map.target);
  EXPECT_EQ(camera->GetAutoPerspective(), 1);
  Device()->SetRenderTarget(screen);
  const float view[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};
  camera->SetMatrix(cManCamera::MATRIX_VIEW, view);
  map.beginPass();
  float during[16];
  camera->GetMatrix(during, cManCamera::MATRIX_VIEW);
  EXPECT_EQ(during[0], 1.0f) << "the pass draws with an identity view";
  map.endPass(1);
  EXPECT_EQ(Device()->GetRenderTarget(), screen);
  float after[16];
  camera->GetMatrix(after, cManCamera::MATRIX_VIEW);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(after[i], view[i]) << i;
  EndFrame();

  cShader* shader = shaders->GetShader("shader/", "shadowlit", 1);
  ASSERT_NE(shader, nullptr);
  cShadowMap fresh(64, 64, "fresh", 0);
  fresh.setLight(1, 2, 3, 1, 2, 3);  // on its target: the raw difference
  fresh.applyUniforms(shader);
  float read[16] = {};
  ASSERT_TRUE(shader->findVariable("shadowMVP")->getMatrix(read, 0));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(read[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
  ASSERT_TRUE(shader->findVariable("shadowLightDir")->getFloat3(read, 0));
  EXPECT_EQ(read[0], 0.0f);
  cShadowMap::applyLightUniforms(shader, 0, 3, 0, 0, 0, 0);
  ASSERT_TRUE(shader->findVariable("shadowLightDir")->getFloat3(read, 0));
  EXPECT_EQ(read[1], 1.0f);
  ASSERT_TRUE(shader->findVariable("shadowLight")->getFloat3(read, 0));
  EXPECT_EQ(read[1], 3.0f);
  cShadowMap::applyLightUniforms(nullptr, 0, 0, 0, 0, 0, 0);
  fresh.release();
  map.release();
}

// The minigame's own GL state changes are the device's calls, so a
// recording device sees them.
TEST_F(ShadowMapGL, PassEndAndLineQuadsGoThroughTheDeviceCalls) {
  START();
  RecordingGL calls(true);
  Device()->SetGLCalls(&calls);
  BeginFrame();
  cShadowMap map(64, 64, nullptr, 0);
  map.beginPass();
  calls.Take();
  map.endPass(1);
  const std::vector<std::string> ending = calls.Take();
  EXPECT_NE(std::find(ending.begin(), ending.end(), "Disable 0x8037"), ending.end()) << "polygon offset fill off";
  QuadLineBatch batch(kernel);
  batch.setLineWidth(3.0f);
  ASSERT_EQ(batch.addSegment(0, 0, 0, 1, 0, 0, 0xFFFFFFFFu, 0.5f), 1);
  batch.draw();
  const std::vector<std::string> drawing = calls.Take();
  EXPECT_NE(std::find(drawing.begin(), drawing.end(), "LineWidth 3"), drawing.end());
  EndFrame();
  Device()->SetGLCalls(nullptr);
  map.release();
}

}  // namespace shadow_map_gl
}  // namespace zqv
