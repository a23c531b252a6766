#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx/index_buffer.h"
#include "gfx/vertex_buffer.h"
#include "gl_test_support.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"

using namespace zqv;

namespace {

class BufferGL : public testing::Test {
 protected:
  void SetUp() override {
    if (!windows.Ready()) GTEST_SKIP() << "no OpenGL context (run under xvfb-run)";
    kernel.m_debug = new cXDebug(&kernel);
  }

  static void Pattern(cVertexBuffer& buffer, float base) {
    GFXVertexBuffer* v = buffer.LockElements(BUFFER_LOCK_WRITE);
    ASSERT_NE(v, nullptr);
    float* f = &v->x;
    for (int32_t i = 0; i < buffer.GetElementCount() * 17; ++i) f[i] = base + static_cast<float>(i);
    buffer.Unlock();
  }
  static std::vector<unsigned char> Cpu(cBaseBuffer& buffer, int32_t elements) {
    const unsigned char* data = static_cast<const unsigned char*>(buffer.Lock(BUFFER_LOCK_READ));
    std::vector<unsigned char> out(data, data + static_cast<size_t>(elements) * buffer.GetElementSize());
    buffer.Unlock();
    return out;
  }

  GLWindows windows;
  FakeDrawDevice device;
  FakeDrawDeviceScope scope{&device};
  cXKernel kernel;
};

TEST_F(BufferGL, FirstBindUploadsEveryVertexByteForByte) {
  cVertexBuffer buffer(&kernel, 5, 4);
  Pattern(buffer, 0.5f);
  EXPECT_FALSE(buffer.HasGPU());
  buffer.Bind(nullptr);
  ASSERT_TRUE(buffer.HasGPU());
  EXPECT_TRUE(buffer.IsInUse());
  EXPECT_EQ(buffer.GetDrawableCount(), 5);
  ASSERT_NE(buffer.GetGPUName(), 0u);
  EXPECT_EQ(ReadBufferObject(buffer.GetGPUName(), 5 * 68), Cpu(buffer, 5));
  EXPECT_TRUE(device.prepared.empty()) << "without a shader the bind only creates and uploads";

  const std::string name = "VertexBuffer" + std::to_string(reinterpret_cast<intptr_t>(&buffer));
  EXPECT_EQ(kernel.GetDebug()->GetMemory(name), 5 * 68);
  buffer.ReleaseGPU();
  EXPECT_EQ(kernel.GetDebug()->GetMemory(name), 0);
  EXPECT_FALSE(buffer.HasGPU());
  EXPECT_FALSE(buffer.IsInUse());
  EXPECT_EQ(buffer.GetDrawableCount(), 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(BufferGL, IndicesUploadByteForByteAndBindTheElementBuffer) {
  cIndexBuffer buffer(&kernel, 6, 0);
  unsigned int* data = buffer.LockElements(BUFFER_LOCK_WRITE);
  for (unsigned int i = 0; i < 6; ++i) data[i] = 0x01020300u + i;
  buffer.Unlock();
  buffer.Bind(nullptr);
  ASSERT_TRUE(buffer.HasGPU());
  EXPECT_TRUE(buffer.IsBound());
  EXPECT_EQ(ReadBufferObject(buffer.GetGPUName(), 24), Cpu(buffer, 6));
  EXPECT_EQ(device.GetRenderState(iDrawDevice::kStateElementBuffer), static_cast<int32_t>(buffer.GetGPUName()));
  const std::string name = "IndexBuffer" + std::to_string(reinterpret_cast<uintptr_t>(&buffer));
  EXPECT_EQ(kernel.GetDebug()->GetMemory(name), 24);

  buffer.Create();  // exists already: nothing happens
  EXPECT_EQ(kernel.GetDebug()->GetMemory(name), 24);
  buffer.Unbind();
  EXPECT_EQ(device.GetRenderState(iDrawDevice::kStateElementBuffer), 0);
  buffer.Release();
  EXPECT_FALSE(buffer.IsBound());
  EXPECT_EQ(kernel.GetDebug()->GetMemory(name), 0);
}

TEST_F(BufferGL, WritesAfterCreationUploadAtTheNextBindOnly) {
  cVertexBuffer buffer(&kernel, 4, 0);
  Pattern(buffer, 1.0f);
  buffer.Bind(nullptr);
  EXPECT_FALSE(buffer.IsDirty());
  Pattern(buffer, 100.0f);
  EXPECT_TRUE(buffer.IsDirty()) << "a write lock on a buffer with its GPU object marks it dirty";
  buffer.Bind(nullptr);
  EXPECT_FALSE(buffer.IsDirty());
  EXPECT_EQ(ReadBufferObject(buffer.GetGPUName(), 4 * 68), Cpu(buffer, 4));

  // A bind without writes sends nothing: a byte changed on the GPU stays.
  const float marker = -7.0f;
  glBindBuffer(GL_ARRAY_BUFFER, buffer.GetGPUName());
  glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(marker), &marker);
  ASSERT_NE(buffer.Lock(BUFFER_LOCK_READ), nullptr);
  buffer.Unlock();  // a read lock does not mark dirty either
  buffer.Bind(nullptr);
  float first = 0.0f;
  std::memcpy(&first, ReadBufferObject(buffer.GetGPUName(), 4).data(), 4);
  EXPECT_EQ(first, marker);
}

TEST_F(BufferGL, UploadCountLimitsTheUploadAndIsClampedToTheElements) {
  cIndexBuffer buffer(&kernel, 10, 0);
  buffer.Bind(nullptr);
  unsigned int* data = buffer.LockElements(BUFFER_LOCK_WRITE);
  for (unsigned int i = 0; i < 10; ++i) data[i] = 50 + i;
  buffer.Unlock();
  buffer.SetUploadCount(5);
  buffer.Update();
  EXPECT_EQ(buffer.GetDrawableCount(), 5);
  std::vector<unsigned int> gpu(10);
  std::memcpy(gpu.data(), ReadBufferObject(buffer.GetGPUName(), 40).data(), 40);
  EXPECT_EQ(gpu, (std::vector<unsigned int>{50, 51, 52, 53, 54, 0, 0, 0, 0, 0}));

  // More than the buffer holds would read past the CPU array and the GL buffer.
  data = buffer.LockElements(BUFFER_LOCK_WRITE);
  data[9] = 99;
  buffer.Unlock();
  buffer.SetUploadCount(100);
  buffer.Bind(nullptr);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(buffer.GetDrawableCount(), 10);
  std::memcpy(gpu.data(), ReadBufferObject(buffer.GetGPUName(), 40).data(), 40);
  EXPECT_EQ(gpu[9], 99u);

  cVertexBuffer vertices(&kernel, 3, 0);
  vertices.Bind(nullptr);
  Pattern(vertices, 3.0f);
  vertices.SetUploadCount(1000);
  vertices.Bind(nullptr);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(vertices.GetDrawableCount(), 3);
  EXPECT_EQ(ReadBufferObject(vertices.GetGPUName(), 3 * 68), Cpu(vertices, 3));
}

TEST_F(BufferGL, ResizeRebuildsTheGPUObjectAtTheNextBind) {
  cVertexBuffer buffer(&kernel, 2, 0);
  buffer.Bind(nullptr);
  ASSERT_TRUE(buffer.HasGPU());
  EXPECT_TRUE(buffer.Resize(2));
  EXPECT_TRUE(buffer.HasGPU()) << "the same count keeps the GPU object";
  EXPECT_TRUE(buffer.Resize(7));
  EXPECT_FALSE(buffer.HasGPU());
  buffer.Bind(nullptr);
  ASSERT_TRUE(buffer.HasGPU());
  GLint size = 0;
  glBindBuffer(GL_ARRAY_BUFFER, buffer.GetGPUName());
  glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
  EXPECT_EQ(size, 7 * 68);
}

TEST_F(BufferGL, EmptyAndCpuOnlyIndexBuffersGetNoGPUObject) {
  cIndexBuffer empty(&kernel, 0, 0);
  empty.Bind(nullptr);
  EXPECT_FALSE(empty.HasGPU());
  EXPECT_EQ(kernel.GetDebug()->GetMemory("IndexBuffer" + std::to_string(reinterpret_cast<uintptr_t>(&empty))), 0);

  cIndexBuffer cpuOnly(&kernel, 3, 0x8);
  device.SetRenderState(iDrawDevice::kStateElementBuffer, 5);
  cpuOnly.Bind(nullptr);
  EXPECT_FALSE(cpuOnly.HasGPU());
  EXPECT_TRUE(cpuOnly.IsBound());
  EXPECT_EQ(device.GetRenderState(iDrawDevice::kStateElementBuffer), 0) << "the draw reads client memory";
}

TEST_F(BufferGL, BindWithAShaderDescribesTheSixAttributes) {
  cVertexBuffer buffer(&kernel, 3, 0);
  GLuint vertexArray = 0;
  glGenVertexArrays(1, &vertexArray);
  glBindVertexArray(vertexArray);
  buffer.Bind(device.GetCurrentShader());
  EXPECT_EQ(device.prepared, (std::vector<uint32_t>{0x10004E}));
  const GLint sizes[] = {3, 3, 4, 2, 2, 3};
  const uintptr_t offsets[] = {0, 12, 24, 40, 48, 56};
  for (GLuint i = 0; i < 6; ++i) {
    GLint enabled = 0, size = 0, stride = 0, binding = 0;
    void* pointer = nullptr;
    glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
    glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
    glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &binding);
    glGetVertexAttribPointerv(i, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    EXPECT_EQ(enabled, GL_TRUE) << "attribute " << i;
    EXPECT_EQ(size, sizes[i]) << "attribute " << i;
    EXPECT_EQ(stride, 68) << "attribute " << i;
    EXPECT_EQ(binding, static_cast<GLint>(buffer.GetGPUName())) << "attribute " << i;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pointer), offsets[i]) << "attribute " << i;
  }
  glBindVertexArray(0);
  glDeleteVertexArrays(1, &vertexArray);
}

TEST_F(BufferGL, AnEmptyVertexBufferBindsNothing) {
  cVertexBuffer empty(&kernel, 0, 0);
  GLuint vertexArray = 0;
  glGenVertexArrays(1, &vertexArray);
  glBindVertexArray(vertexArray);
  empty.Bind(device.GetCurrentShader());
  EXPECT_FALSE(empty.HasGPU());
  GLint enabled = -1;
  glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
  EXPECT_EQ(enabled, GL_FALSE) << "no attribute array may point at client address 0";
  glBindVertexArray(0);
  glDeleteVertexArrays(1, &vertexArray);
}

}  // namespace
