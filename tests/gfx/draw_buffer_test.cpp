#include "gfx/draw_buffer.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "gfx/index_buffer.h"
#include "gfx/vertex_buffer.h"
#include "gl_test_support.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"

using namespace zqv;

namespace {

// A quad: four vertices, two triangles.
struct Quad {
  explicit Quad(cXKernel* kernel) : vertices(kernel, 4, 4), indices(kernel, 6, 4), draw(kernel, &vertices, &indices) {
    GFXVertexBuffer* v = vertices.LockElements(BUFFER_LOCK_WRITE);
    const float corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
      v[i].x = corners[i][0];
      v[i].y = corners[i][1];
      v[i].nz = v[i].r = v[i].g = v[i].b = v[i].a = 1.0f;
    }
    vertices.Unlock();
    unsigned int* i = indices.LockElements(BUFFER_LOCK_WRITE);
    const unsigned int list[6] = {0, 1, 2, 2, 1, 3};
    std::copy(list, list + 6, i);
    indices.Unlock();
  }
  cVertexBuffer vertices;
  cIndexBuffer indices;
  cDrawBuffer draw;
};

class DrawBufferGL : public testing::Test {
 protected:
  void SetUp() override {
    if (!windows.Ready()) GTEST_SKIP() << "no OpenGL context (run under xvfb-run)";
    if (device.GetGLVersion() < 300) GTEST_SKIP() << "the context has no vertex arrays";
    kernel.m_debug = new cXDebug(&kernel);
  }

  // Primitives that reached OpenGL while the call ran.
  template <typename F>
  static GLuint Primitives(F&& draw) {
    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    draw();
    glEndQuery(GL_PRIMITIVES_GENERATED);
    GLuint count = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &count);
    glDeleteQueries(1, &query);
    return count;
  }
  static GLint BoundVertexArray() {
    GLint bound = -1;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
    return bound;
  }

  GLWindows windows;
  FakeDrawDevice device;
  FakeDrawDeviceScope scope{&device};
  cXKernel kernel;
};

TEST_F(DrawBufferGL, TheSecondDrawRecordsAVertexArray) {
  Quad quad(&kernel);
  EXPECT_EQ(Primitives([&] { EXPECT_TRUE(quad.draw.Draw(0)); }), 2u);
  EXPECT_TRUE(quad.vertices.HasGPU());
  EXPECT_TRUE(quad.indices.HasGPU());
  EXPECT_EQ(quad.draw.GetVertexArrayCount(), 0u) << "the first draw creates the buffers and binds them directly";

  EXPECT_EQ(Primitives([&] { EXPECT_TRUE(quad.draw.Draw(0)); }), 2u);
  const uint32_t recorded = quad.draw.FindVertexArray(windows.First());
  ASSERT_NE(recorded, 0u);
  EXPECT_NE(quad.vertices.GetFlags() & cBaseBuffer::FLAG_RECORDED, 0);
  EXPECT_NE(quad.indices.GetFlags() & cBaseBuffer::FLAG_RECORDED, 0);
  EXPECT_EQ(BoundVertexArray(), 0) << "no later draw inherits the vertex array";

  glBindVertexArray(recorded);
  GLint elements = 0, enabled = 0;
  glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elements);
  glGetVertexAttribiv(5, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
  glBindVertexArray(0);
  EXPECT_EQ(elements, static_cast<GLint>(quad.indices.GetGPUName()));
  EXPECT_EQ(enabled, GL_TRUE);

  const size_t prepares = device.prepared.size();
  EXPECT_EQ(Primitives([&] { EXPECT_TRUE(quad.draw.Draw(0)); }), 2u);
  EXPECT_EQ(device.prepared.size(), prepares + 1) << "the recorded draw only prepares the shader";
  EXPECT_EQ(quad.draw.GetVertexArrayCount(), 1u);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DrawBufferGL, EachWindowGetsItsOwnVertexArray) {
  Quad quad(&kernel);
  quad.draw.Draw(0);
  quad.draw.Draw(0);
  windows.Use(windows.Second());
  EXPECT_EQ(Primitives([&] { EXPECT_TRUE(quad.draw.Draw(0)); }), 2u);
  ASSERT_EQ(quad.draw.GetVertexArrayCount(), 2u);
  const uint32_t first = quad.draw.FindVertexArray(windows.First());
  const uint32_t second = quad.draw.FindVertexArray(windows.Second());
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  EXPECT_TRUE(glIsVertexArray(second));

  windows.Use(windows.First());
  EXPECT_TRUE(glIsVertexArray(first));
  quad.draw.Clear();
  EXPECT_EQ(quad.draw.GetVertexArrayCount(), 0u);
  EXPECT_FALSE(glIsVertexArray(first));

  // The second window's array goes when that window draws next.
  windows.Use(windows.Second());
  Quad other(&kernel);
  other.draw.Draw(0);
  EXPECT_FALSE(glIsVertexArray(second));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DrawBufferGL, ClearingKeepsTheCurrentContextsArraysOfTheSameName) {
  // Vertex array names are counted per context, so the second window's name
  // may well name another draw buffer's array in the first window.
  Quad quad(&kernel);
  windows.Use(windows.Second());
  quad.draw.Draw(0);
  quad.draw.Draw(0);
  const uint32_t second = quad.draw.FindVertexArray(windows.Second());
  ASSERT_NE(second, 0u);

  windows.Use(windows.First());
  std::vector<GLuint> own;
  for (int i = 0; i < 64 && (own.empty() || own.back() < second); ++i) {
    own.push_back(0);
    glGenVertexArrays(1, &own.back());
    glBindVertexArray(own.back());  // makes the name an array
  }
  glBindVertexArray(0);
  ASSERT_EQ(own.back(), second) << "names are handed out in order";
  quad.draw.Clear();
  EXPECT_TRUE(glIsVertexArray(second)) << "the first window's own array survives";
  glDeleteVertexArrays(static_cast<GLsizei>(own.size()), own.data());
}

TEST_F(DrawBufferGL, ARecreatedBufferDropsTheRecordingAndRecordsAgain) {
  Quad quad(&kernel);
  quad.draw.Draw(0);
  quad.draw.Draw(0);
  ASSERT_EQ(quad.draw.GetVertexArrayCount(), 1u);
  ASSERT_TRUE(quad.vertices.Resize(5));  // releases the GPU object

  EXPECT_EQ(Primitives([&] { EXPECT_TRUE(quad.draw.Draw(0)); }), 2u);
  EXPECT_EQ(quad.draw.GetVertexArrayCount(), 0u) << "stale: deleted, drawn directly";
  EXPECT_EQ(quad.draw.GetVertexCount(), 5);
  EXPECT_TRUE(quad.draw.Draw(0));
  EXPECT_EQ(quad.draw.GetVertexArrayCount(), 1u);
}

TEST_F(DrawBufferGL, AnOldContextNeverGetsAVertexArray) {
  device.glVersion = 210;
  Quad quad(&kernel);
  for (int i = 0; i < 3; ++i) {
    glBindVertexArray(0);
    EXPECT_EQ(Primitives([&] { EXPECT_TRUE(quad.draw.Draw(0)); }), 2u);
  }
  EXPECT_EQ(quad.draw.GetVertexArrayCount(), 0u);
  EXPECT_EQ(BoundVertexArray(), 0);
}

TEST_F(DrawBufferGL, PrimitiveCodes) {
  Quad quad(&kernel);
  const struct {
    int32_t code;
    GLuint primitives;
  } cases[] = {{0, 2}, {1, 4}, {2, 3}, {3, 6}, {7, 2}, {-1, 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(Primitives([&] { EXPECT_TRUE(quad.draw.Draw(c.code)); }), c.primitives) << "code " << c.code;
  }
}

TEST_F(DrawBufferGL, NothingIsDrawnWithoutShaderOrIndices) {
  Quad quad(&kernel);
  quad.draw.Draw(0);
  quad.draw.Draw(0);
  ASSERT_EQ(quad.draw.GetVertexArrayCount(), 1u);

  device.hasShader = false;
  EXPECT_EQ(Primitives([&] { EXPECT_FALSE(quad.draw.Draw(0)); }), 0u);
  EXPECT_EQ(BoundVertexArray(), 0) << "a failed draw leaves no vertex array bound";
  device.hasShader = true;

  cIndexBuffer empty(&kernel, 0, 0);
  cDrawBuffer noIndices(&kernel, &quad.vertices, &empty);
  EXPECT_EQ(Primitives([&] { EXPECT_FALSE(noIndices.Draw(0)); }), 0u);
  cDrawBuffer noBuffers(&kernel, nullptr, nullptr);
  EXPECT_FALSE(noBuffers.Draw(0));
  EXPECT_EQ(kernel.GetDebug()->drawCalls, 2) << "failed draws are not counted";
}

TEST_F(DrawBufferGL, CpuOnlyIndicesAreDrawnFromClientMemory) {
  device.glVersion = 210;  // client-side indices need the default vertex array
  cVertexBuffer vertices(&kernel, 3, 0);
  cIndexBuffer indices(&kernel, 3, 0x8);
  unsigned int* i = indices.LockElements(BUFFER_LOCK_WRITE);
  i[0] = 0, i[1] = 1, i[2] = 2;
  indices.Unlock();
  cDrawBuffer draw(&kernel, &vertices, &indices);
  EXPECT_EQ(Primitives([&] { EXPECT_TRUE(draw.Draw(0)); }), 1u);
  EXPECT_FALSE(indices.HasGPU());

  // Write-locked by another holder: nothing to read the indices from.
  ASSERT_NE(indices.Lock(BUFFER_LOCK_WRITE), nullptr);
  EXPECT_EQ(Primitives([&] { EXPECT_FALSE(draw.Draw(0)); }), 0u);
  indices.Unlock();
}

TEST_F(DrawBufferGL, StereoDrawsBothHalvesAlternatingTheFirstEye) {
  Quad quad(&kernel);
  device.hasVR = true;
  device.SetRenderState(iDrawDevice::kStateCustomViewport, 1);
  device.SetRenderState(iDrawDevice::kStateStereoEye, 2);
  device.SetRenderState(iDrawDevice::kStateStereoCamera, 1);

  const int32_t before = cDrawBuffer::GetFirstEye();
  const int32_t first = 1 - before;
  EXPECT_EQ(Primitives([&] { EXPECT_TRUE(quad.draw.Draw(0)); }), 4u) << "one draw per eye";
  EXPECT_EQ(cDrawBuffer::GetFirstEye(), first);
  EXPECT_EQ(device.viewports, (std::vector<sViewport>{{first * 100, 0, 100, 100}, {(first ^ 1) * 100, 0, 100, 100}}));
  // Eye e: view 10 + e (type 1), projection 20 + e (type 2), position e + 1.
  const int32_t e0 = first, e1 = first ^ 1;
  EXPECT_EQ(device.cameraMatrices, (std::vector<int32_t>{110 + e0, 220 + e0, 110 + e1, 220 + e1}));
  EXPECT_EQ(device.cameraEyes, (std::vector<float>{e0 + 1.0f, e1 + 1.0f}));
  EXPECT_EQ(device.autoUniforms, (std::vector<int32_t>{(e0 + 1) * 10 + 1, (e1 + 1) * 10 + 1}));

  device.viewports.clear();
  quad.draw.Draw(0);
  EXPECT_EQ(cDrawBuffer::GetFirstEye(), before) << "the next draw starts with the other eye";
  EXPECT_EQ(device.viewports.front(), (sViewport{before * 100, 0, 100, 100}));

  for (int32_t eyeMode : {0, 1}) {
    device.SetRenderState(iDrawDevice::kStateStereoEye, eyeMode);
    device.viewports.clear();
    device.cameraMatrices.clear();
    EXPECT_EQ(Primitives([&] { EXPECT_TRUE(quad.draw.Draw(0)); }), 2u) << "eye mode " << eyeMode;
    EXPECT_EQ(device.viewports, (std::vector<sViewport>{{eyeMode * 100, 0, 100, 100}, {eyeMode * 100, 0, 100, 100}}));
    EXPECT_TRUE(device.cameraMatrices.empty()) << "a single eye keeps the camera";
  }
}

TEST_F(DrawBufferGL, DebugInspectionDrawsOnlyTheSelectedCall) {
  Quad quad(&kernel);
  Quad other(&kernel);
  cXDebug* debug = kernel.GetDebug();
  debug->selectedDrawCall = 0;
  device.hasMesh = true;
  device.offscreen = true;
  device.SetRenderState(iDrawDevice::kStateBlend, 1);
  device.SetRenderState(iDrawDevice::kStateDepthFunc, 3);

  EXPECT_EQ(Primitives([&] {
              EXPECT_TRUE(quad.draw.Draw(0));
              EXPECT_TRUE(other.draw.Draw(0)) << "a skipped draw still counts as prepared";
              EXPECT_TRUE(quad.draw.Draw(0));
            }),
            2u);
  EXPECT_EQ(debug->drawCalls, 3);
  EXPECT_EQ(debug->indexCount, 6);
  EXPECT_EQ(debug->vertexCount, 4);
  EXPECT_EQ(device.targetSwitches, (std::vector<std::string>{"original", "previous"}));
  EXPECT_EQ(device.GetRenderState(iDrawDevice::kStateCullNone), 1);
  const std::deque<std::string> lines = debug->TakeDebugText();
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()),
            (std::vector<std::string>{"Culling: all", "Alpha: 1", "Write: 0", "Depth Test: 0", "Depth Func: 3",
                                      "Mesh Name: flipper", "Parent Name: (0x1234)table", "Order: 5",
                                      "Shader: standard", "Texture 2: (0xbeef) ball.png"}));

  debug->selectedDrawCall = -1;
  debug->drawCalls = 0;
  EXPECT_EQ(Primitives([&] {
              quad.draw.Draw(0);
              other.draw.Draw(0);
            }),
            4u);
  EXPECT_EQ(debug->indexCount, 18);
}

}  // namespace
