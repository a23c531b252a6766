// Render targets on a real OpenGL context (a hidden GLFW window; Xvfb with
// Mesa on test machines): attachments, drawing into targets and reading
// them back, multisample resolve, cube faces and the viewport; and the
// calls a target makes, through the recording GL wrapper.
#include <GL/glew.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fs/mem_file.h"
#include "gfx/camera_manager.h"
#include "gfx/draw_buffer.h"
#include "gfx/image/image_record.h"
#include "gfx/index_buffer.h"
#include "gfx/render_device.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "gfx/vertex_buffer.h"
#include "kernel/clock.h"
#include "kernel/kernel.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "kernel/window.h"
#include "kernel_gl_support.h"
#include "recording_gl.h"
#include "support/log_capture.h"
#include "support/source_file.h"

using namespace zqv;

using zqv::testsupport::ReadSourceFile;

namespace {

GLint Attachment(GLuint framebuffer, GLenum attachment, GLenum parameter) {
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  GLint value = -1;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, parameter, &value);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  return value;
}

GLint Renderbuffer(GLuint name, GLenum parameter) {
  GLint value = -1;
  glBindRenderbuffer(GL_RENDERBUFFER, name);
  glGetRenderbufferParameteriv(GL_RENDERBUFFER, parameter, &value);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  return value;
}

// Besides the drawing kernel, the texture and render-target managers:
// targets reach the device through GetKernel.
struct RenderTargetGL : KernelGLFixture {
  std::unique_ptr<cManTexture> textures;
  std::unique_ptr<cManRenderTarget> targets;

  void SetUp() override {
    KernelGLFixture::SetUp();
    textures = std::make_unique<cManTexture>();
    targets = std::make_unique<cManRenderTarget>(textures.get());
    kernel->m_manTexture = textures.get();
    kernel->m_manRenderTarget = targets.get();
  }
  void TearDown() override {
    cFileMan_MemData::Unregister("shader/standard.cxsh");
    kernel->m_manRenderTarget = nullptr;
    targets.reset();  // targets go before their textures and the device
    kernel->m_manTexture = nullptr;
    textures.reset();
    KernelGLFixture::TearDown();
  }
  bool Start() { return KernelGLFixture::Start("render target test"); }

  // A triangle list in clip coordinates, one colour, drawn with the
  // "standard" shader over a white texel.
  void DrawTriangles(const std::vector<float>& xy, float r, float g, float b) {
    if (m_white == nullptr) {
      cFileMan_MemData::RegisterCopy("shader/standard.cxsh", ReadSourceFile("content/shader/standard.cxsh"));
      m_white = textures->Create("white", TEXTURE_FORMAT_IMAGE, 1, 1, MANAGER_STATIC);
      uint8_t* texel = m_white->Lock(2);
      texel[0] = texel[1] = texel[2] = 255;
      m_white->Unlock();
    }
    cShader* standard = shaders->GetShader("shader/", "standard", 1);
    ASSERT_NE(standard, nullptr);
    const int32_t count = static_cast<int32_t>(xy.size() / 2);
    cVertexBuffer vertices(kernel, count, 0);
    cIndexBuffer indices(kernel, count, 0);
    GFXVertexBuffer* v = vertices.LockElements(BUFFER_LOCK_WRITE);
    unsigned int* index = indices.LockElements(BUFFER_LOCK_WRITE);
    for (int32_t i = 0; i < count; ++i) {
      v[i] = GFXVertexBuffer{};
      v[i].x = xy[i * 2];
      v[i].y = xy[i * 2 + 1];
      v[i].z = 0.5f;
      v[i].r = r;
      v[i].g = g;
      v[i].b = b;
      v[i].a = 1.0f;
      index[i] = static_cast<unsigned int>(i);
    }
    vertices.Unlock();
    indices.Unlock();
    IdentityCamera();
    device->SetRenderState(CXD3D_RS_CULLNONE, 1);
    device->SetTexture(0, m_white);
    shaders->Bind(standard);
    cDrawBuffer draw(kernel, &vertices, &indices);
    ASSERT_TRUE(draw.Draw(cDrawBuffer::PRIMITIVE_TRIANGLES));
    device->SetTexture(0, nullptr);
  }

  cTexture* m_white = nullptr;
};

#define REQUIRE_CONTEXT() \
  if (!Start()) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)"

std::vector<uint8_t> TextureBytes(GLenum target, GLuint name, GLenum image, size_t bytes) {
  std::vector<uint8_t> out(bytes);
  glBindTexture(target, name);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(image, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
  glBindTexture(target, 0);
  return out;
}

TEST_F(RenderTargetGL, AttachmentsByTexturesAndSamples) {
  REQUIRE_CONTEXT();
  LogCapture log(LOG_FATAL);
  cRenderTarget* plain = targets->Add("plain", 512, 256, 0x2);
  ASSERT_NE(plain->GetFramebuffer(), 0u);
  cTexture* colour = plain->GetColorTexture();
  EXPECT_NE(colour->GetGLName(), 0u) << "the target updates its textures";
  EXPECT_EQ(colour->GetTextureGL()->GetOwnerTarget(), plain);
  EXPECT_EQ(Attachment(plain->GetFramebuffer(), GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
            static_cast<GLint>(colour->GetGLName()));
  EXPECT_EQ(Attachment(plain->GetFramebuffer(), GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE),
            GL_RENDERBUFFER);
  ASSERT_NE(plain->GetRenderbuffer(), 0u);
  EXPECT_EQ(Renderbuffer(plain->GetRenderbuffer(), GL_RENDERBUFFER_INTERNAL_FORMAT), GL_DEPTH_COMPONENT16);
  EXPECT_EQ(Renderbuffer(plain->GetRenderbuffer(), GL_RENDERBUFFER_WIDTH), 512);
  EXPECT_EQ(Renderbuffer(plain->GetRenderbuffer(), GL_RENDERBUFFER_HEIGHT), 256);

  cRenderTarget* stencil = targets->Add("stencil", 64, 64, 0x82);
  cTexture* depth = stencil->GetDepthTexture();
  EXPECT_EQ(depth->GetTextureGL()->GetOwnerTarget(), stencil);
  EXPECT_EQ(stencil->GetRenderbuffer(), 0u) << "a depth texture needs no renderbuffer";
  EXPECT_EQ(Attachment(stencil->GetFramebuffer(), GL_DEPTH_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
            static_cast<GLint>(depth->GetGLName()));
  stencil->SetMultisample(4);
  ASSERT_NE(stencil->GetMultisampleFramebuffer(), 0u);
  EXPECT_EQ(Renderbuffer(stencil->GetMultisampleRenderbuffer(), GL_RENDERBUFFER_INTERNAL_FORMAT), GL_DEPTH24_STENCIL8);
  EXPECT_EQ(Renderbuffer(stencil->GetMultisampleRenderbuffer(), GL_RENDERBUFFER_SAMPLES), 4);
  EXPECT_EQ(
      Attachment(stencil->GetMultisampleFramebuffer(), GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
      static_cast<GLint>(stencil->GetMultisampleRenderbuffer()));
  EXPECT_EQ(
      Attachment(stencil->GetMultisampleFramebuffer(), GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE),
      GL_NONE)
      << "attached as depth only";
  EXPECT_EQ(
      Attachment(stencil->GetMultisampleFramebuffer(), GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
      static_cast<GLint>(stencil->GetMultisampleTexture()));
  stencil->SetMultisample(0);
  EXPECT_EQ(stencil->GetMultisampleFramebuffer(), 0u);
  EXPECT_EQ(stencil->GetMultisampleTexture(), 0u);

  cRenderTarget* depth24 = targets->Add("depth24", 32, 32, 0x46);
  EXPECT_EQ(Attachment(depth24->GetFramebuffer(), GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
            static_cast<GLint>(depth24->GetDepthTexture()->GetGLName()));
  EXPECT_EQ(LogCapture::Count(log.Take(), "cRenderTarget"), 0u) << "every framebuffer is complete";

  // The device's back buffer is a target without textures: framebuffer 0.
  auto* original = dynamic_cast<cRenderTarget*>(device->GetOriginalRenderTarget());
  ASSERT_NE(original, nullptr);
  EXPECT_TRUE(original->IsExternal());
  EXPECT_FALSE(original->IsOffScreen());
  EXPECT_EQ(original->GetFramebuffer(), 0u);
  EXPECT_EQ(original->m_noDepthResolve, 1);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RenderTargetGL, DrawingLandsInTheTargetAndPixelsReadBackWhileAnotherIsCurrent) {
  REQUIRE_CONTEXT();
  cRenderTarget* first = targets->Add("first", 64, 64, 0x2);
  cRenderTarget* second = targets->Add("second", 32, 32, 0x2);
  device->BeginScene(0);
  device->SetRenderTarget(first);
  device->Clear(3, 0.0f, 0.0f, 0.0f, 1.0f);
  DrawTriangles({-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f}, 0.2f, 0.6f, 1.0f);
  device->SetRenderTarget(second);
  device->Clear(1, 1.0f, 0.0f, 0.0f, 1.0f);

  const uint32_t centre = first->GetPixel(2, 0.5f, 0.5f, true);
  EXPECT_NEAR(static_cast<int>(centre & 0xFF), 51, 2);
  EXPECT_NEAR(static_cast<int>((centre >> 8) & 0xFF), 153, 2);
  EXPECT_EQ((centre >> 16) & 0xFF, 255u);
  EXPECT_EQ(first->GetPixel(2, 2.0f, 2.0f, false) & 0xFFFFFFu, 0u) << "outside the quad the clear colour";
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), second->GetFramebuffer()) << "the current target stays bound";
  EXPECT_EQ(second->GetPixel(2, 0.5f, 0.5f, true), 0xFF0000FFu) << "the current target reads itself";
  EXPECT_EQ(first->GetPixel(0, 0.5f, 0.5f, true), 0u) << "a target without a depth texture reads 0";
  device->EndScene();
}

TEST_F(RenderTargetGL, MultisampledDrawingIsResolvedIntoTheColourTextureAtUnbind) {
  REQUIRE_CONTEXT();
  int32_t maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  if (maxSamples < 4) GTEST_SKIP() << "fewer than 4 samples";
  cRenderTarget* target = targets->Add("msaa", 64, 64, 0x2);
  target->SetMultisample(4);
  device->BeginScene(0);
  device->SetRenderTarget(target);
  device->Clear(3, 0.0f, 0.0f, 0.0f, 1.0f);
  // Two slanted edges; the same shape upside down (targets flip the camera).
  DrawTriangles({-1.0f, -1.0f, 1.0f, 0.0f, -1.0f, 1.0f}, 1.0f, 1.0f, 1.0f);
  device->SetRenderTarget(device->GetOriginalRenderTarget());  // unbinds: resolves
  device->EndScene();

  const std::vector<uint8_t> pixels =
      TextureBytes(GL_TEXTURE_2D, target->GetColorTexture()->GetGLName(), GL_TEXTURE_2D, 64 * 64 * 4);
  EXPECT_EQ(pixels[(32 * 64 + 5) * 4], 255) << "inside the triangle";
  EXPECT_EQ(pixels[(5 * 64 + 60) * 4], 0) << "outside";
  int blended = 0;
  for (size_t i = 0; i < pixels.size(); i += 4) blended += pixels[i] > 20 && pixels[i] < 235 ? 1 : 0;
  EXPECT_GT(blended, 20) << "pixels on the slanted edge hold a blend of their samples";
}

TEST_F(RenderTargetGL, ATargetAskingForMipmapsHasThemMadeFromItsPictureBeforeItIsSampled) {
  REQUIRE_CONTEXT();
  cRenderTarget* target = targets->Add("mipmapped", 64, 32, 0x2);
  target->m_mipmapsOnUnbind = 1;
  cTexture* colour = target->GetColorTexture();
  device->BeginScene(0);
  device->SetTexture(0, colour);  // still on its stage from an earlier draw
  device->SetRenderTarget(target);
  device->Clear(1, 0.0f, 1.0f, 0.0f, 1.0f);
  device->SetRenderTarget(device->GetOriginalRenderTarget());  // unbinds: levels asked for
  device->SetTexture(0, colour);                               // updated before it is sampled
  device->SetTexture(0, nullptr);
  device->EndScene();

  glBindTexture(GL_TEXTURE_2D, colour->GetGLName());
  GLint maxLevel = 0, width1 = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &width1);
  std::vector<uint8_t> level1(32 * 16 * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 1, GL_RGBA, GL_UNSIGNED_BYTE, level1.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  EXPECT_EQ(maxLevel, 6) << "levels down to 1 x 1 of the width";
  EXPECT_EQ(width1, 32);
  EXPECT_EQ(level1[(8 * 32 + 16) * 4 + 1], 255) << "level 1 shows the picture drawn into level 0";
  EXPECT_FALSE(colour->GetTextureGL()->IsMipmapsPending());
}

TEST_F(RenderTargetGL, ACubeTargetRendersIntoTheFaceItIsSetTo) {
  REQUIRE_CONTEXT();
  cRenderTarget* cube = targets->Add("cube", 16, 16, 0xA);
  ASSERT_TRUE(cube->GetColorTexture()->IsCube());
  device->BeginScene(0);
  device->SetRenderTarget(cube);
  for (int32_t face = 0; face < 6; ++face) {
    cube->SetCubeFace(face);
    device->RebindRenderTarget();
    device->Clear(1, 0.0f, 0.0f, 1.0f, 1.0f);
  }
  cube->SetCubeFace(3);
  device->RebindRenderTarget();
  device->Clear(1, 1.0f, 0.0f, 0.0f, 1.0f);
  device->SetRenderTarget(device->GetOriginalRenderTarget());
  device->EndScene();
  for (int32_t face = 0; face < 6; ++face) {
    SCOPED_TRACE(face);
    const std::vector<uint8_t> pixels = TextureBytes(GL_TEXTURE_CUBE_MAP, cube->GetColorTexture()->GetGLName(),
                                                     GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 16 * 16 * 4);
    const std::vector<uint8_t> expected =
        face == 3 ? std::vector<uint8_t>{255, 0, 0, 255} : std::vector<uint8_t>{0, 0, 255, 255};
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 8 * 16 * 4, pixels.begin() + 8 * 16 * 4 + 4), expected);
  }
}

TEST_F(RenderTargetGL, BindingATargetOfAnotherSizeAppliesTheViewportAgain) {
  REQUIRE_CONTEXT();
  cRenderTarget* target = targets->Add("small", 64, 32, 0x2);
  device->BeginScene(0);
  ASSERT_EQ(device->GetRenderState(CXD3D_RS_VIEWPORT), 1);
  device->SetRenderTarget(target);
  EXPECT_EQ(device->GetWidth(), 64);
  EXPECT_EQ(device->GetHeight(), 32);
  device->FlushRenderStates();
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 64);
  EXPECT_EQ(viewport[3], 32);
  device->SetRenderTarget(device->GetOriginalRenderTarget());
  device->FlushRenderStates();
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 320);
  device->EndScene();
}

// A device on the recording wrapper (no context): what a target asks of GL.
struct RenderTargetCalls : testing::Test {
  cXKernel* kernel = GetKernel();
  RecordingGL gl;
  std::unique_ptr<cXD3D> device;
  cManTexture textures;
  void SetUp() override {
    device = std::make_unique<cXD3D>(kernel);
    device->SetGLCalls(&gl);
    kernel->m_d3d = device.get();
  }
  void TearDown() override {
    kernel->m_d3d = nullptr;
    device.reset();
  }
  static size_t Count(const std::vector<std::string>& calls, const std::string& call) {
    size_t n = 0;
    for (const std::string& c : calls) n += c == call ? 1 : 0;
    return n;
  }
};

TEST_F(RenderTargetCalls, IncompleteFramebuffersAreLoggedByStatusName) {
  struct sCase {
    uint32_t status;
    const char* text;
  };
  const sCase cases[] = {
      {0x8CD6, "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT"},
      {0x8CD7, "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT"},
      {0x8CD9, "GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT"},
      {0x8CDA, "GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT"},
      {0x8CDD, "GL_FRAMEBUFFER_UNSUPPORTED"},
      {0x8D56, "GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE"},
      {0x8CDB, "GL_FRAMEBUFFER_UNKNOWN(0x8cdb)"},
  };
  cTexture* colour = textures.Create("status", TEXTURE_FORMAT_RGBA8, 8, 8, MANAGER_STATIC);
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.text);
    LogCapture log(LOG_FATAL);
    gl.framebufferStatus = c.status;
    cRenderTarget target(nullptr, colour, nullptr, nullptr, nullptr);
    EXPECT_NE(target.GetFramebuffer(), 0u) << "the target stays in use";
    EXPECT_EQ(LogCapture::Count(log.Take(), cXDebug::BuildLine(LOG_FATAL, "cRenderTarget", c.text)), 1u);
  }
  LogCapture log(LOG_FATAL);
  gl.framebufferStatus = 0x8CD5;
  cRenderTarget complete(nullptr, colour, nullptr, nullptr, nullptr);
  EXPECT_EQ(LogCapture::Count(log.Take(), "cRenderTarget"), 0u);
}

TEST_F(RenderTargetCalls, ConstructionAttachesByDepthKind) {
  cTexture* colour = textures.Create("c", TEXTURE_FORMAT_RGBA8, 512, 256, MANAGER_STATIC);
  cTexture* second = textures.Create("c2", TEXTURE_FORMAT_RGBA8, 512, 256, MANAGER_STATIC);
  gl.Take();
  {
    cRenderTarget target(nullptr, colour, nullptr, second, nullptr);
    const auto calls = gl.Take();
    EXPECT_EQ(Count(calls, "FramebufferTexture2D 0x8d40 0x8ce0 0xde1 0 0"), 1u) << "colour 0";
    EXPECT_EQ(Count(calls, "FramebufferTexture2D 0x8d40 0x8ce1 0xde1 0 0"), 1u) << "colour 1, as it is";
    EXPECT_EQ(Count(calls, "RenderbufferStorage 0x8d41 0x81a5 512 256"), 1u) << "16-bit depth renderbuffer";
    EXPECT_EQ(Count(calls, "FramebufferRenderbuffer 0x8d40 0x8d00 0x8d41 101"), 1u);
  }
  for (int32_t kind : {7, 8, 9, 10}) {
    SCOPED_TRACE(kind);
    cTexture* depth = textures.Create("d" + std::to_string(kind), kind, 64, 64, MANAGER_STATIC);
    gl.Take();
    cRenderTarget target(nullptr, nullptr, depth, nullptr, nullptr);
    const auto calls = gl.Take();
    const std::string attachment = kind == 9 ? "0x821a" : "0x8d00";
    EXPECT_EQ(Count(calls, "FramebufferTexture2D 0x8d40 " + attachment + " 0xde1 0 0"), kind == 10 ? 0u : 1u);
    EXPECT_EQ(target.GetWidth(), 64) << "the size of the depth texture";
    EXPECT_EQ(target.GetRenderbuffer(), 0u);
  }
}

TEST_F(RenderTargetCalls, UnbindResolvesColourAndDepthUnlessToldNot) {
  cTexture* colour = textures.Create("rc", TEXTURE_FORMAT_RGBA8, 64, 32, MANAGER_STATIC);
  cTexture* depth = textures.Create("rd", TEXTURE_FORMAT_DEPTH24_STENCIL8, 64, 32, MANAGER_STATIC);
  cRenderTarget target(nullptr, colour, depth, nullptr, nullptr);
  gl.Take();
  target.SetMultisample(4);
  auto calls = gl.Take();
  EXPECT_EQ(Count(calls, "TexImage2DMultisample 0x9100 4 0x8058 64 32 1"), 1u);
  EXPECT_EQ(Count(calls, "RenderbufferStorageMultisample 0x8d41 4 0x88f0 64 32"), 1u);
  EXPECT_EQ(Count(calls, "FramebufferRenderbuffer 0x8d40 0x8d00 0x8d41 " +
                             std::to_string(target.GetMultisampleRenderbuffer())),
            1u);
  EXPECT_EQ(Count(calls, "FramebufferRenderbuffer 0x8d40 0x8d20 0x8d41 " +
                             std::to_string(target.GetMultisampleRenderbuffer())),
            0u)
      << "a depth texture's samples are attached as depth only";
  target.SetMultisample(4);
  EXPECT_TRUE(gl.Take().empty()) << "the same count changes nothing";

  target.Bind(device.get());
  calls = gl.Take();
  EXPECT_EQ(Count(calls, "BindFramebuffer 0x8d40 " + std::to_string(target.GetMultisampleFramebuffer())), 1u)
      << "drawing goes to the samples";
  target.Unbind(device.get());
  calls = gl.Take();
  EXPECT_EQ(Count(calls, "BlitFramebuffer 0 0 64 32 0 0 64 32 0x4000 0x2601"), 1u) << "colour, linear";
  EXPECT_EQ(Count(calls, "BlitFramebuffer 0 0 64 32 0 0 64 32 0x100 0x2600"), 1u) << "depth, nearest";
  target.m_noDepthResolve = 1;
  target.m_mipmapsOnUnbind = 1;
  target.Unbind(device.get());
  calls = gl.Take();
  EXPECT_EQ(Count(calls, "BlitFramebuffer 0 0 64 32 0 0 64 32 0x100 0x2600"), 0u);
  EXPECT_TRUE(colour->GetTextureGL()->IsParametersDirty()) << "mipmaps wait for the texture's next update";
  target.m_resolveOnUnbind = 0;
  target.Unbind(device.get());
  EXPECT_EQ(Count(gl.Take(), "BlitFramebuffer 0 0 64 32 0 0 64 32 0x4000 0x2601"), 0u);
}

}  // namespace
