// The OpenGL and GLFW calls the render device, the camera, the buffers, the
// shaders and the textures make, behind one thin class. They issue every call
// through the device's cGLCalls, so a test can put a recording one in its
// place and see exactly which calls a state change or a frame costs. Each call
// is one virtual call and nothing more. The types are the GL ones by size,
// which keeps the GL headers out of this header.
#pragma once

#include <cstdint>

struct GLFWwindow;

namespace zqv {

class cGLCalls {
 public:
  virtual ~cGLCalls() = default;

  // The process-wide instance that calls OpenGL.
  static cGLCalls& Real();

  // Context and entry points.
  virtual void MakeContextCurrent(GLFWwindow* window);
  virtual GLFWwindow* GetCurrentContext();
  // glewInit on the current context; false when it fails.
  virtual bool InitExtensions();
  // What GLEW reports for an extension name ("GL_ARB_texture_multisample").
  virtual bool GlewSupports(const char* name);
  virtual void SwapBuffers(GLFWwindow* window);
  virtual void SwapInterval(int32_t interval);

  // Queries.
  virtual const char* GetString(uint32_t name);
  virtual const char* GetStringi(uint32_t name, uint32_t index);
  virtual void GetIntegerv(uint32_t name, int32_t* out);
  virtual uint32_t GetError();

  // Pipeline state.
  virtual void Enable(uint32_t cap);
  virtual void Disable(uint32_t cap);
  virtual void BlendFunc(uint32_t source, uint32_t destination);
  virtual void FrontFace(uint32_t mode);
  virtual void DepthMask(bool write);
  virtual void DepthFunc(uint32_t function);
  virtual void ColorMask(bool r, bool g, bool b, bool a);
  virtual void PolygonMode(uint32_t face, uint32_t mode);
  virtual void StencilMask(uint32_t mask);
  virtual void StencilFunc(uint32_t function, int32_t reference, uint32_t mask);
  virtual void StencilOp(uint32_t fail, uint32_t depthFail, uint32_t pass);
  virtual void LineWidth(float width);
  virtual void EnableVertexAttribArray(uint32_t index);
  virtual void DisableVertexAttribArray(uint32_t index);
  virtual void BindBuffer(uint32_t target, uint32_t name);
  virtual void BindVertexArray(uint32_t name);
  virtual void BindFramebuffer(uint32_t target, uint32_t name);
  virtual void Viewport(int32_t x, int32_t y, int32_t width, int32_t height);
  virtual void Scissor(int32_t x, int32_t y, int32_t width, int32_t height);
  virtual void ActiveTexture(uint32_t unit);
  virtual void BindTexture(uint32_t target, uint32_t name);

  // Framebuffers, renderbuffers and multisample textures (render targets).
  virtual uint32_t GenFramebuffer();
  virtual void DeleteFramebuffer(uint32_t name);
  virtual void FramebufferTexture2D(uint32_t target, uint32_t attachment, uint32_t textureTarget, uint32_t texture,
                                    int32_t level);
  virtual uint32_t CheckFramebufferStatus(uint32_t target);
  virtual uint32_t GenRenderbuffer();
  virtual void DeleteRenderbuffer(uint32_t name);
  virtual void BindRenderbuffer(uint32_t target, uint32_t name);
  virtual void RenderbufferStorage(uint32_t target, uint32_t format, int32_t width, int32_t height);
  virtual void RenderbufferStorageMultisample(uint32_t target, int32_t samples, uint32_t format, int32_t width,
                                              int32_t height);
  virtual void FramebufferRenderbuffer(uint32_t target, uint32_t attachment, uint32_t renderbufferTarget,
                                       uint32_t renderbuffer);
  virtual void BlitFramebuffer(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t dx0, int32_t dy0, int32_t dx1,
                               int32_t dy1, uint32_t mask, uint32_t filter);
  virtual void ReadBuffer(uint32_t mode);
  virtual uint32_t GenTexture();
  virtual void DeleteTexture(uint32_t name);
  virtual void TexImage2DMultisample(uint32_t target, int32_t samples, uint32_t format, int32_t width, int32_t height,
                                     bool fixedLocations);

  // Buffer objects, vertex arrays and drawing.
  virtual uint32_t GenBuffer();
  virtual void DeleteBuffer(uint32_t name);
  virtual void BufferData(uint32_t target, intptr_t size, const void* data, uint32_t usage);
  virtual void BufferSubData(uint32_t target, intptr_t offset, intptr_t size, const void* data);
  virtual uint32_t GenVertexArray();
  virtual void DeleteVertexArray(uint32_t name);
  virtual void VertexAttribPointer(uint32_t index, int32_t size, uint32_t type, bool normalized, int32_t stride,
                                   const void* pointer);
  virtual void DrawRangeElements(uint32_t mode, uint32_t start, uint32_t end, int32_t count, uint32_t type,
                                 const void* indices);

  // Programs and uniforms. Entry points the context lacks do nothing (the
  // location query answers -1).
  virtual void UseProgram(uint32_t program);
  virtual int32_t GetUniformLocation(uint32_t program, const char* name);
  virtual void Uniform1fv(int32_t location, int32_t count, const float* values);
  virtual void Uniform2fv(int32_t location, int32_t count, const float* values);
  virtual void Uniform3fv(int32_t location, int32_t count, const float* values);
  virtual void Uniform4fv(int32_t location, int32_t count, const float* values);
  virtual void UniformMatrix4fv(int32_t location, int32_t count, bool transpose, const float* values);
  virtual void Uniform1iv(int32_t location, int32_t count, const int32_t* values);
  virtual void Uniform2uiv(int32_t location, int32_t count, const uint32_t* values);
  virtual void UniformHandleui64vNV(int32_t location, int32_t count, const uint64_t* values);

  // The bound texture: its images, sampling parameters and mipmaps.
  virtual void PixelStorei(uint32_t name, int32_t value);
  virtual void TexImage2D(uint32_t target, int32_t level, int32_t internalFormat, int32_t width, int32_t height,
                          uint32_t format, uint32_t type, const void* pixels);
  virtual void CompressedTexImage2D(uint32_t target, int32_t level, uint32_t format, int32_t width, int32_t height,
                                    int32_t size, const void* data);
  virtual void TexParameteri(uint32_t target, uint32_t name, int32_t value);
  virtual void TexParameterf(uint32_t target, uint32_t name, float value);
  virtual void TexParameterfv(uint32_t target, uint32_t name, const float* values);
  virtual void GenerateMipmap(uint32_t target);

  // Clearing and the fixed-function matrices.
  virtual void ClearColor(float r, float g, float b, float a);
  virtual void ClearStencil(int32_t value);
  virtual void Clear(uint32_t bits);
  virtual void Finish();
  virtual void MatrixMode(uint32_t mode);
  virtual void LoadMatrixf(const float* matrix);
};

}  // namespace zqv
