#include <GL/glew.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "gfx/gl_calls.h"

namespace zqv {

cGLCalls& cGLCalls::Real() {
  static cGLCalls calls;
  return calls;
}

void cGLCalls::MakeContextCurrent(GLFWwindow* window) { glfwMakeContextCurrent(window); }
GLFWwindow* cGLCalls::GetCurrentContext() { return glfwGetCurrentContext(); }
bool cGLCalls::InitExtensions() {
  // Without a current context GLEW would look entry points up in nothing.
  if (glfwGetCurrentContext() == nullptr) return false;
  return glewInit() == GLEW_OK;
}
bool cGLCalls::GlewSupports(const char* name) { return name != nullptr && glewIsSupported(name) == GL_TRUE; }
void cGLCalls::SwapBuffers(GLFWwindow* window) { glfwSwapBuffers(window); }
void cGLCalls::SwapInterval(int32_t interval) { glfwSwapInterval(interval); }

const char* cGLCalls::GetString(uint32_t name) { return reinterpret_cast<const char*>(glGetString(name)); }
const char* cGLCalls::GetStringi(uint32_t name, uint32_t index) {
  if (glGetStringi == nullptr) return nullptr;
  return reinterpret_cast<const char*>(glGetStringi(name, index));
}
void cGLCalls::GetIntegerv(uint32_t name, int32_t* out) { glGetIntegerv(name, out); }
uint32_t cGLCalls::GetError() { return glGetError(); }

void cGLCalls::Enable(uint32_t cap) { glEnable(cap); }
void cGLCalls::Disable(uint32_t cap) { glDisable(cap); }
void cGLCalls::BlendFunc(uint32_t source, uint32_t destination) { glBlendFunc(source, destination); }
void cGLCalls::FrontFace(uint32_t mode) { glFrontFace(mode); }
void cGLCalls::DepthMask(bool write) { glDepthMask(write ? GL_TRUE : GL_FALSE); }
void cGLCalls::DepthFunc(uint32_t function) { glDepthFunc(function); }
void cGLCalls::ColorMask(bool r, bool g, bool b, bool a) { glColorMask(r, g, b, a); }
void cGLCalls::PolygonMode(uint32_t face, uint32_t mode) { glPolygonMode(face, mode); }
void cGLCalls::StencilMask(uint32_t mask) { glStencilMask(mask); }
void cGLCalls::StencilFunc(uint32_t function, int32_t reference, uint32_t mask) {
  glStencilFunc(function, reference, mask);
}
void cGLCalls::StencilOp(uint32_t fail, uint32_t depthFail, uint32_t pass) { glStencilOp(fail, depthFail, pass); }
void cGLCalls::LineWidth(float width) { glLineWidth(width); }
void cGLCalls::EnableVertexAttribArray(uint32_t index) { glEnableVertexAttribArray(index); }
void cGLCalls::DisableVertexAttribArray(uint32_t index) { glDisableVertexAttribArray(index); }
void cGLCalls::BindBuffer(uint32_t target, uint32_t name) { glBindBuffer(target, name); }
void cGLCalls::BindVertexArray(uint32_t name) { glBindVertexArray(name); }
void cGLCalls::BindFramebuffer(uint32_t target, uint32_t name) { glBindFramebuffer(target, name); }
void cGLCalls::Viewport(int32_t x, int32_t y, int32_t width, int32_t height) { glViewport(x, y, width, height); }
void cGLCalls::Scissor(int32_t x, int32_t y, int32_t width, int32_t height) { glScissor(x, y, width, height); }
void cGLCalls::ActiveTexture(uint32_t unit) { glActiveTexture(unit); }
void cGLCalls::BindTexture(uint32_t target, uint32_t name) { glBindTexture(target, name); }

uint32_t cGLCalls::GenFramebuffer() {
  GLuint name = 0;
  glGenFramebuffers(1, &name);
  return name;
}
void cGLCalls::DeleteFramebuffer(uint32_t name) { glDeleteFramebuffers(1, &name); }
void cGLCalls::FramebufferTexture2D(uint32_t target, uint32_t attachment, uint32_t textureTarget, uint32_t texture,
                                    int32_t level) {
  glFramebufferTexture2D(target, attachment, textureTarget, texture, level);
}
uint32_t cGLCalls::CheckFramebufferStatus(uint32_t target) { return glCheckFramebufferStatus(target); }
uint32_t cGLCalls::GenRenderbuffer() {
  GLuint name = 0;
  glGenRenderbuffers(1, &name);
  return name;
}
void cGLCalls::DeleteRenderbuffer(uint32_t name) { glDeleteRenderbuffers(1, &name); }
void cGLCalls::BindRenderbuffer(uint32_t target, uint32_t name) { glBindRenderbuffer(target, name); }
void cGLCalls::RenderbufferStorage(uint32_t target, uint32_t format, int32_t width, int32_t height) {
  glRenderbufferStorage(target, format, width, height);
}
void cGLCalls::RenderbufferStorageMultisample(uint32_t target, int32_t samples, uint32_t format, int32_t width,
                                              int32_t height) {
  glRenderbufferStorageMultisample(target, samples, format, width, height);
}
void cGLCalls::FramebufferRenderbuffer(uint32_t target, uint32_t attachment, uint32_t renderbufferTarget,
                                       uint32_t renderbuffer) {
  glFramebufferRenderbuffer(target, attachment, renderbufferTarget, renderbuffer);
}
void cGLCalls::BlitFramebuffer(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t dx0, int32_t dy0, int32_t dx1,
                               int32_t dy1, uint32_t mask, uint32_t filter) {
  glBlitFramebuffer(x0, y0, x1, y1, dx0, dy0, dx1, dy1, mask, filter);
}
void cGLCalls::ReadBuffer(uint32_t mode) { glReadBuffer(mode); }
uint32_t cGLCalls::GenTexture() {
  GLuint name = 0;
  glGenTextures(1, &name);
  return name;
}
void cGLCalls::DeleteTexture(uint32_t name) { glDeleteTextures(1, &name); }
void cGLCalls::TexImage2DMultisample(uint32_t target, int32_t samples, uint32_t format, int32_t width, int32_t height,
                                     bool fixedLocations) {
  glTexImage2DMultisample(target, samples, format, width, height, fixedLocations ? GL_TRUE : GL_FALSE);
}

uint32_t cGLCalls::GenBuffer() {
  GLuint name = 0;
  glGenBuffers(1, &name);
  return name;
}
void cGLCalls::DeleteBuffer(uint32_t name) { glDeleteBuffers(1, &name); }
void cGLCalls::BufferData(uint32_t target, intptr_t size, const void* data, uint32_t usage) {
  glBufferData(target, static_cast<GLsizeiptr>(size), data, usage);
}
void cGLCalls::BufferSubData(uint32_t target, intptr_t offset, intptr_t size, const void* data) {
  glBufferSubData(target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size), data);
}
uint32_t cGLCalls::GenVertexArray() {
  GLuint name = 0;
  glGenVertexArrays(1, &name);
  return name;
}
void cGLCalls::DeleteVertexArray(uint32_t name) { glDeleteVertexArrays(1, &name); }
void cGLCalls::VertexAttribPointer(uint32_t index, int32_t size, uint32_t type, bool normalized, int32_t stride,
                                   const void* pointer) {
  glVertexAttribPointer(index, size, type, normalized ? GL_TRUE : GL_FALSE, stride, pointer);
}
void cGLCalls::DrawRangeElements(uint32_t mode, uint32_t start, uint32_t end, int32_t count, uint32_t type,
                                 const void* indices) {
  glDrawRangeElements(mode, start, end, count, type, indices);
}

void cGLCalls::UseProgram(uint32_t program) { glUseProgram(program); }
int32_t cGLCalls::GetUniformLocation(uint32_t program, const char* name) {
  return glGetUniformLocation != nullptr ? glGetUniformLocation(program, name) : -1;
}
void cGLCalls::Uniform1fv(int32_t location, int32_t count, const float* values) {
  glUniform1fv(location, count, values);
}
void cGLCalls::Uniform2fv(int32_t location, int32_t count, const float* values) {
  glUniform2fv(location, count, values);
}
void cGLCalls::Uniform3fv(int32_t location, int32_t count, const float* values) {
  glUniform3fv(location, count, values);
}
void cGLCalls::Uniform4fv(int32_t location, int32_t count, const float* values) {
  glUniform4fv(location, count, values);
}
void cGLCalls::UniformMatrix4fv(int32_t location, int32_t count, bool transpose, const float* values) {
  glUniformMatrix4fv(location, count, transpose ? GL_TRUE : GL_FALSE, values);
}
void cGLCalls::Uniform1iv(int32_t location, int32_t count, const int32_t* values) {
  glUniform1iv(location, count, values);
}
void cGLCalls::Uniform2uiv(int32_t location, int32_t count, const uint32_t* values) {
  if (glUniform2uiv != nullptr) glUniform2uiv(location, count, values);
}
void cGLCalls::UniformHandleui64vNV(int32_t location, int32_t count, const uint64_t* values) {
  if (glUniformHandleui64vNV != nullptr) {
    glUniformHandleui64vNV(location, count, reinterpret_cast<const GLuint64*>(values));
  }
}

void cGLCalls::PixelStorei(uint32_t name, int32_t value) { glPixelStorei(name, value); }
void cGLCalls::TexImage2D(uint32_t target, int32_t level, int32_t internalFormat, int32_t width, int32_t height,
                          uint32_t format, uint32_t type, const void* pixels) {
  glTexImage2D(target, level, internalFormat, width, height, 0, format, type, pixels);
}
void cGLCalls::CompressedTexImage2D(uint32_t target, int32_t level, uint32_t format, int32_t width, int32_t height,
                                    int32_t size, const void* data) {
  glCompressedTexImage2D(target, level, format, width, height, 0, size, data);
}
void cGLCalls::TexParameteri(uint32_t target, uint32_t name, int32_t value) { glTexParameteri(target, name, value); }
void cGLCalls::TexParameterf(uint32_t target, uint32_t name, float value) { glTexParameterf(target, name, value); }
void cGLCalls::TexParameterfv(uint32_t target, uint32_t name, const float* values) {
  glTexParameterfv(target, name, values);
}
void cGLCalls::GenerateMipmap(uint32_t target) { glGenerateMipmap(target); }

void cGLCalls::ClearColor(float r, float g, float b, float a) { glClearColor(r, g, b, a); }
void cGLCalls::ClearStencil(int32_t value) { glClearStencil(value); }
void cGLCalls::Clear(uint32_t bits) { glClear(bits); }
void cGLCalls::Finish() { glFinish(); }
void cGLCalls::MatrixMode(uint32_t mode) { glMatrixMode(mode); }
void cGLCalls::LoadMatrixf(const float* matrix) { glLoadMatrixf(matrix); }

}  // namespace zqv
