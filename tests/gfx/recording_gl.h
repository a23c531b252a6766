// A cGLCalls that writes down every call as a short text ("Enable 0xb71")
// and, when forwarding, also makes it on the real context. Without
// forwarding the queries answer from small tables, so state logic runs with
// no context at all.
#pragma once

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gfx/gl_calls.h"

namespace zqv {

class RecordingGL : public cGLCalls {
 public:
  explicit RecordingGL(bool forward = false) : m_forward(forward) {}

  std::vector<std::string> calls;
  std::map<uint32_t, int32_t> integers;  // answers of GetIntegerv without forwarding
  std::vector<std::string> extensions;   // answers of GetStringi without forwarding
  std::set<std::string> glewExtensions;  // answers of GlewSupports without forwarding
  bool extensionsStart = true;
  const char* vendor = nullptr;

  // The calls so far; the record starts again.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(calls);
    return out;
  }

  void MakeContextCurrent(GLFWwindow* w) override {
    Note("MakeContextCurrent");
    if (m_forward) cGLCalls::MakeContextCurrent(w);
  }
  bool InitExtensions() override {
    Note("InitExtensions");
    return m_forward ? cGLCalls::InitExtensions() : extensionsStart;
  }
  bool GlewSupports(const char* name) override {
    return m_forward ? cGLCalls::GlewSupports(name) : glewExtensions.count(name) != 0;
  }
  void SwapBuffers(GLFWwindow* w) override {
    Note("SwapBuffers");
    if (m_forward) cGLCalls::SwapBuffers(w);
  }
  void SwapInterval(int32_t i) override {
    Note("SwapInterval %d", i);
    if (m_forward) cGLCalls::SwapInterval(i);
  }
  const char* GetString(uint32_t name) override {
    if (m_forward) return cGLCalls::GetString(name);
    return vendor;
  }
  const char* GetStringi(uint32_t name, uint32_t index) override {
    if (m_forward) return cGLCalls::GetStringi(name, index);
    return index < extensions.size() ? extensions[index].c_str() : nullptr;
  }
  void GetIntegerv(uint32_t name, int32_t* out) override {
    Note("GetIntegerv 0x%x", name);
    if (m_forward) {
      cGLCalls::GetIntegerv(name, out);
    } else if (name == 0x821D) {  // GL_NUM_EXTENSIONS
      *out = static_cast<int32_t>(extensions.size());
    } else if (integers.count(name) != 0) {
      *out = integers[name];
    }
  }
  uint32_t GetError() override { return m_forward ? cGLCalls::GetError() : 0; }
  // Without forwarding there is a pretend context, so code that asks for one
  // goes on.
  GLFWwindow* GetCurrentContext() override {
    return m_forward ? cGLCalls::GetCurrentContext() : reinterpret_cast<GLFWwindow*>(&m_forward);
  }

  // Answers of the framebuffer calls without forwarding.
  uint32_t framebufferStatus = 0x8CD5;  // GL_FRAMEBUFFER_COMPLETE
  uint32_t nextName = 100;

  uint32_t GenFramebuffer() override {
    const uint32_t name = m_forward ? cGLCalls::GenFramebuffer() : nextName++;
    Note("GenFramebuffer %u", name);
    return name;
  }
  uint32_t GenRenderbuffer() override {
    const uint32_t name = m_forward ? cGLCalls::GenRenderbuffer() : nextName++;
    Note("GenRenderbuffer %u", name);
    return name;
  }
  uint32_t GenTexture() override {
    const uint32_t name = m_forward ? cGLCalls::GenTexture() : nextName++;
    Note("GenTexture %u", name);
    return name;
  }
  uint32_t CheckFramebufferStatus(uint32_t target) override {
    Note("CheckFramebufferStatus 0x%x", target);
    return m_forward ? cGLCalls::CheckFramebufferStatus(target) : framebufferStatus;
  }
  void RenderbufferStorageMultisample(uint32_t t, int32_t samples, uint32_t f, int32_t w, int32_t h) override {
    Note("RenderbufferStorageMultisample 0x%x %d 0x%x %d %d", t, samples, f, w, h);
    if (m_forward) cGLCalls::RenderbufferStorageMultisample(t, samples, f, w, h);
  }
  void FramebufferTexture2D(uint32_t t, uint32_t a, uint32_t tt, uint32_t tex, int32_t level) override {
    Note("FramebufferTexture2D 0x%x 0x%x 0x%x %u %d", t, a, tt, tex, level);
    if (m_forward) cGLCalls::FramebufferTexture2D(t, a, tt, tex, level);
  }
  void BlitFramebuffer(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t dx0, int32_t dy0, int32_t dx1,
                       int32_t dy1, uint32_t mask, uint32_t filter) override {
    Note("BlitFramebuffer %d %d %d %d %d %d %d %d 0x%x 0x%x", x0, y0, x1, y1, dx0, dy0, dx1, dy1, mask, filter);
    if (m_forward) cGLCalls::BlitFramebuffer(x0, y0, x1, y1, dx0, dy0, dx1, dy1, mask, filter);
  }
  void TexImage2DMultisample(uint32_t t, int32_t samples, uint32_t f, int32_t w, int32_t h, bool fixed) override {
    Note("TexImage2DMultisample 0x%x %d 0x%x %d %d %d", t, samples, f, w, h, fixed);
    if (m_forward) cGLCalls::TexImage2DMultisample(t, samples, f, w, h, fixed);
  }

#define RECORD1(Name, T1, fmt)        \
  void Name(T1 a) override {          \
    Note(#Name " " fmt, a);           \
    if (m_forward) cGLCalls::Name(a); \
  }
#define RECORD2(Name, T1, T2, fmt)       \
  void Name(T1 a, T2 b) override {       \
    Note(#Name " " fmt, a, b);           \
    if (m_forward) cGLCalls::Name(a, b); \
  }
#define RECORD3(Name, T1, T2, T3, fmt)      \
  void Name(T1 a, T2 b, T3 c) override {    \
    Note(#Name " " fmt, a, b, c);           \
    if (m_forward) cGLCalls::Name(a, b, c); \
  }
#define RECORD4(Name, T1, T2, T3, T4, fmt)     \
  void Name(T1 a, T2 b, T3 c, T4 d) override { \
    Note(#Name " " fmt, a, b, c, d);           \
    if (m_forward) cGLCalls::Name(a, b, c, d); \
  }
  RECORD1(Enable, uint32_t, "0x%x")
  RECORD1(Disable, uint32_t, "0x%x")
  RECORD2(BlendFunc, uint32_t, uint32_t, "0x%x 0x%x")
  RECORD1(FrontFace, uint32_t, "0x%x")
  RECORD1(DepthMask, bool, "%d")
  RECORD1(DepthFunc, uint32_t, "0x%x")
  RECORD4(ColorMask, bool, bool, bool, bool, "%d %d %d %d")
  RECORD2(PolygonMode, uint32_t, uint32_t, "0x%x 0x%x")
  RECORD1(StencilMask, uint32_t, "0x%x")
  RECORD3(StencilFunc, uint32_t, int32_t, uint32_t, "0x%x %d 0x%x")
  RECORD3(StencilOp, uint32_t, uint32_t, uint32_t, "0x%x 0x%x 0x%x")
  RECORD1(LineWidth, float, "%g")
  RECORD1(EnableVertexAttribArray, uint32_t, "%u")
  RECORD1(DisableVertexAttribArray, uint32_t, "%u")
  RECORD2(BindBuffer, uint32_t, uint32_t, "0x%x %u")
  RECORD1(BindVertexArray, uint32_t, "%u")
  RECORD2(BindFramebuffer, uint32_t, uint32_t, "0x%x %u")
  RECORD4(Viewport, int32_t, int32_t, int32_t, int32_t, "%d %d %d %d")
  RECORD1(ActiveTexture, uint32_t, "0x%x")
  RECORD2(BindTexture, uint32_t, uint32_t, "0x%x %u")
  RECORD4(ClearColor, float, float, float, float, "%g %g %g %g")
  RECORD1(ClearStencil, int32_t, "%d")
  RECORD1(Clear, uint32_t, "0x%x")
  RECORD1(MatrixMode, uint32_t, "0x%x")
  RECORD1(DeleteFramebuffer, uint32_t, "%u")
  RECORD1(DeleteRenderbuffer, uint32_t, "%u")
  RECORD2(BindRenderbuffer, uint32_t, uint32_t, "0x%x %u")
  RECORD4(RenderbufferStorage, uint32_t, uint32_t, int32_t, int32_t, "0x%x 0x%x %d %d")
  RECORD4(FramebufferRenderbuffer, uint32_t, uint32_t, uint32_t, uint32_t, "0x%x 0x%x 0x%x %u")
  RECORD1(ReadBuffer, uint32_t, "0x%x")
  RECORD1(DeleteTexture, uint32_t, "%u")
#undef RECORD1
#undef RECORD2
#undef RECORD3
#undef RECORD4
  void Finish() override {
    Note("Finish");
    if (m_forward) cGLCalls::Finish();
  }
  void LoadMatrixf(const float* m) override {
    Note("LoadMatrixf");
    if (m_forward) cGLCalls::LoadMatrixf(m);
  }

 private:
  template <class... Args>
  void Note(const char* format, Args... args) {
    char text[160];
    if constexpr (sizeof...(Args) == 0) {
      std::snprintf(text, sizeof text, "%s", format);
    } else {
      std::snprintf(text, sizeof text, format, args...);
    }
    calls.emplace_back(text);
  }

  bool m_forward;
};

}  // namespace zqv
