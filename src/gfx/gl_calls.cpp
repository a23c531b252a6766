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

void cGLCalls::ClearColor(float r, float g, float b, float a) { glClearColor(r, g, b, a); }
void cGLCalls::ClearStencil(int32_t value) { glClearStencil(value); }
void cGLCalls::Clear(uint32_t bits) { glClear(bits); }
void cGLCalls::Finish() { glFinish(); }
void cGLCalls::MatrixMode(uint32_t mode) { glMatrixMode(mode); }
void cGLCalls::LoadMatrixf(const float* matrix) { glLoadMatrixf(matrix); }

}  // namespace zqv
