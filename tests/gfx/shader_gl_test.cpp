// Shaders on a real OpenGL context (a hidden GLFW window; Xvfb with Mesa on
// test machines): the game's "standard" shader drawing through a draw buffer
// and the render device, compile caching, and compile failures.
#include <GL/glew.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fs/mem_file.h"
#include "gfx/camera_manager.h"
#include "gfx/draw_buffer.h"
#include "gfx/index_buffer.h"
#include "gfx/render_device.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "gfx/vertex_buffer.h"
#include "kernel/clock.h"
#include "kernel/kernel.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "kernel/window.h"
#include "kernel_gl_support.h"
#include "support/log_capture.h"
#include "support/source_file.h"

using namespace zqv;

using zqv::testsupport::ReadSourceFile;

namespace {

// Records the calls a shader makes to its owner before each draw.
struct OrderCallback : iXShaderCallback {
  void setShaderUniforms(cShader* shader) override {
    calls.push_back("callback");
    // The owner's per-draw value goes out with this very draw.
    const float blue[4] = {0, 0, 1, 1};
    shader->findVariable("tint")->setFloat4(blue, 1);
  }
  std::vector<std::string> calls;
};

// Shaders read their descriptions from memory files.
struct ShaderGL : KernelGLFixture {
  std::vector<std::string> files;

  void TearDown() override {
    for (const std::string& name : files) cFileMan_MemData::Unregister(name);
    KernelGLFixture::TearDown();
  }
  bool Start() { return KernelGLFixture::Start("shader test"); }
  void AddFile(const std::string& name, const std::string& text) {
    cFileMan_MemData::RegisterCopy(name, text);
    files.push_back(name);
  }
};

#define REQUIRE_CONTEXT() \
  if (!Start()) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)"

void ReadPixel(int x, int y, unsigned char* rgba) {
  glReadBuffer(GL_BACK);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

TEST_F(ShaderGL, StandardDrawsTextureTimesVertexColourThroughADrawBuffer) {
  REQUIRE_CONTEXT();
  AddFile("shader/standard.cxsh", ReadSourceFile("content/shader/standard.cxsh"));
  cShader* standard = shaders->GetShader("shader/", "standard", 1);
  ASSERT_NE(standard, nullptr);
  EXPECT_EQ(standard->getStateFlags(), 0x5u) << "compiled at the first draw";

  cTexture white;
  white.Create(0, 1, 1, "white");
  uint8_t* pixel = white.Lock(2);
  ASSERT_NE(pixel, nullptr);
  pixel[0] = pixel[1] = pixel[2] = 255;
  white.Unlock();

  // A quad over the left half of the window.
  cVertexBuffer vertices(kernel, 4, 0);
  cIndexBuffer indices(kernel, 6, 0);
  {
    GFXVertexBuffer* v = vertices.LockElements(BUFFER_LOCK_WRITE);
    ASSERT_NE(v, nullptr);
    const float corners[4][2] = {{-1, -1}, {0, -1}, {0, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
      v[i] = GFXVertexBuffer{};
      v[i].x = corners[i][0];
      v[i].y = corners[i][1];
      v[i].z = 0.5f;
      v[i].r = 0.2f;
      v[i].g = 0.6f;
      v[i].b = 1.0f;
      v[i].a = 1.0f;
      v[i].u = 0.5f;
      v[i].v = 0.5f;
    }
    vertices.Unlock();
    unsigned int* index = indices.LockElements(BUFFER_LOCK_WRITE);
    ASSERT_NE(index, nullptr);
    const unsigned int quad[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) index[i] = quad[i];
    indices.Unlock();
  }
  cDrawBuffer draw(kernel, &vertices, &indices);

  // The first frame binds the buffers directly, the second through the
  // vertex array the first recorded, with the world matrix moving the quad
  // to the right half (the translation row reaches the program).
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    device->BeginScene(0);
    IdentityCamera();
    if (frame == 1) {
      const float moveRight[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1};
      camera->SetMatrix(cManCamera::MATRIX_WORLD, moveRight);
    }
    device->Clear(3, 1.0f, 0.0f, 0.0f, 1.0f);
    device->SetRenderState(CXD3D_RS_CULLNONE, 1);
    device->SetTexture(0, &white);
    shaders->Bind(standard);
    ASSERT_EQ(shaders->GetCurrent(), standard);
    ASSERT_TRUE(draw.Draw(cDrawBuffer::PRIMITIVE_TRIANGLES));

    unsigned char inside[4] = {};
    unsigned char outside[4] = {};
    ReadPixel(frame == 0 ? 60 : 260, 120, inside);
    ReadPixel(frame == 0 ? 260 : 60, 120, outside);
    EXPECT_NEAR(inside[0], 51, 2) << "white texel times the vertex colour";
    EXPECT_NEAR(inside[1], 153, 2);
    EXPECT_NEAR(inside[2], 255, 2);
    EXPECT_EQ(outside[0], 255) << "the clear colour outside the quad";
    EXPECT_EQ(outside[1], 0);
    EXPECT_EQ(outside[2], 0);
    device->EndScene();
  }
  EXPECT_EQ(draw.GetVertexArrayCount(), 1u);
  EXPECT_EQ(standard->getStateFlags(), 1u) << "ready";
  ASSERT_NE(standard->getProgram(), 0u);
  EXPECT_TRUE(standard->hasAttribute(0));
  GLint unit = -1;
  glGetUniformiv(standard->getProgram(), standard->findVariable("Texture0")->getLocation(), &unit);
  EXPECT_EQ(unit, 0);

  // A full re-application forgets the current shader; the next bind makes
  // the program current again.
  device->ApplyAllRenderStates();
  EXPECT_EQ(shaders->GetCurrent(), nullptr);
  device->SetTexture(0, nullptr);
  std::string error;
  EXPECT_TRUE(device->GetGLErrorName(&error)) << error;
}

TEST_F(ShaderGL, IdenticalTextsCompileOnceAndCombinationsAreCachedByKey) {
  REQUIRE_CONTEXT();
  // MODE is not in the code: both of its values give the same text.
  AddFile("cache/same.cxsh",
          "<shader><uniforms><vec4 name='tint'/></uniforms><consts><int name='MODE' min='0' max='1'/></consts>"
          "<vertex>gl_Position = vec4(get_position, 1.0);</vertex><pixel>gl_FragColor = tint;</pixel></shader>");
  AddFile("cache/used.cxsh",
          "<shader><uniforms><vec4 name='tint'/></uniforms><consts><int name='MODE' min='0' max='1'/></consts>"
          "<vertex>gl_Position = vec4(get_position, 1.0);</vertex>"
          "<pixel>gl_FragColor = tint * float(MODE + 1);</pixel></shader>");

  LogCapture capture(LOG_ERROR);
  cShader* same = shaders->GetShader("cache/", "same", 1);
  ASSERT_NE(same, nullptr);
  same->prepare(kGFXVertexFormat);
  EXPECT_EQ(same->getCompiledObjectCount(), 2u);
  const uint32_t program = same->getProgram();
  ASSERT_NE(program, 0u);
  const float tint[4] = {1, 0, 0, 1};
  ASSERT_TRUE(same->findVariable("tint")->setFloat4(tint, 1));
  const int32_t mode = 1;
  ASSERT_TRUE(same->findVariable("MODE")->setInt(&mode, 1));
  EXPECT_EQ(same->getStateFlags(), 2u);
  same->prepare(kGFXVertexFormat);
  EXPECT_EQ(same->getCompiledObjectCount(), 2u) << "the second variant's texts are the first's";
  EXPECT_EQ(same->getProgramCount(), 1u);
  EXPECT_EQ(same->getProgram(), program);
  float out[4] = {};
  ASSERT_TRUE(same->findVariable("tint")->getFloat4(out, 0));
  EXPECT_EQ(out[0], 1.0f) << "kept across the rebuild";
  int32_t current = -1;
  same->findVariable("MODE")->getInt(&current, 0);
  EXPECT_EQ(current, 1);
  const std::string log = capture.Take();
  EXPECT_NE(log.find("RC_PREPARE same"), std::string::npos) << log;
  EXPECT_EQ(LogCapture::Count(log, "RC_COMPILE: "), 2u) << log;

  // Before every draw: the owner's callback, then the draw callable.
  OrderCallback owner;
  same->setCallback(&owner);
  same->setDrawCallback([&owner](cShader*) {
    owner.calls.push_back("draw");
    return true;
  });
  same->prepare(kGFXVertexFormat);
  same->prepare(kGFXVertexFormat);
  EXPECT_EQ(owner.calls, (std::vector<std::string>{"callback", "draw", "callback", "draw"}));
  GLfloat uploaded[4] = {};
  glGetUniformfv(same->getProgram(), same->findVariable("tint")->getLocation(), uploaded);
  EXPECT_EQ(uploaded[2], 1.0f) << "the callback's value was uploaded";

  cShader* used = shaders->GetShader("cache/", "used", 1);
  ASSERT_NE(used, nullptr);
  used->prepare(kGFXVertexFormat);
  for (int32_t value : {1, 0, 1}) {
    ASSERT_TRUE(used->findVariable("MODE")->setInt(&value, 1));
    used->prepare(kGFXVertexFormat);
  }
  EXPECT_EQ(used->getCompiledObjectCount(), 3u) << "one vertex text, two pixel texts";
  EXPECT_EQ(used->getProgramCount(), 2u);
  EXPECT_EQ(used->getStateFlags() & 0x6u, 0u) << "nothing pending";
}

TEST_F(ShaderGL, ACompileFailureIsReportedAndRetriedAtEveryPreparation) {
  REQUIRE_CONTEXT();
  AddFile("broken/bad.cxsh",
          "<shader><uniforms><vec4 name='tint'/></uniforms>"
          "<vertex>gl_Position = vec4(get_position, 1.0);</vertex>"
          "<pixel>gl_FragColor = tint * no_such_value;</pixel></shader>");
  cShader* bad = shaders->GetShader("broken/", "bad", 1);
  ASSERT_NE(bad, nullptr);
  cShaderVariable* tint = bad->findVariable("tint");
  ASSERT_NE(tint, nullptr);

  for (int attempt = 0; attempt < 2; ++attempt) {
    LogCapture capture(LOG_FATAL);
    EXPECT_EQ(bad->prepare(kGFXVertexFormat), 1);
    const std::string log = capture.Take();
    EXPECT_NE(log.find("File:\nbad\nSource:\n[1]#version"), std::string::npos) << log;
    EXPECT_NE(log.find("\nCompile error:\n"), std::string::npos) << log;
    EXPECT_EQ(bad->getProgram(), 0u);
    EXPECT_NE(bad->getStateFlags() & 0x4u, 0u) << "the compile request stays";
    EXPECT_EQ(bad->getVariableCount(), 0u);
  }
  const float red[4] = {1, 0, 0, 1};
  LogCapture capture(LOG_ERROR);
  EXPECT_FALSE(tint->setFloat4(red, 1)) << "an earlier handle is detached, not dangling";
  GLint current = -1;
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  EXPECT_EQ(current, 0);
}

}  // namespace
