#include "gfx/draw_buffer.h"

#include <GL/glew.h>

#include <cinttypes>
#include <mutex>
#include <utility>
#include <vector>

#include "gfx/buffer.h"
#include "gfx/draw_device.h"
#include "gfx/gl_calls.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"

namespace zqv {

namespace {

uint8_t g_firstEye = 0;

// Vertex arrays belong to the context they were made in: one cleared while
// another window is current is deleted when its own window draws next, so
// that the current context never loses an array of the same name.
struct sRetiredVertexArrays {
  std::mutex mutex;
  std::vector<std::pair<const void*, uint32_t>> arrays;
};

sRetiredVertexArrays& RetiredVertexArrays() {
  static sRetiredVertexArrays retired;
  return retired;
}

// Deletes go through the process's calls, as the textures' and buffers' do.
void DeleteRetiredVertexArrays(const void* window) {
  sRetiredVertexArrays& retired = RetiredVertexArrays();
  std::lock_guard<std::mutex> guard(retired.mutex);
  for (size_t i = 0; i < retired.arrays.size();) {
    if (retired.arrays[i].first == window) {
      cGLCalls::Real().DeleteVertexArray(retired.arrays[i].second);
      retired.arrays[i] = retired.arrays.back();
      retired.arrays.pop_back();
    } else {
      ++i;
    }
  }
}

GLenum DrawPrimitiveMode(int32_t primitive) {
  switch (primitive) {
    case cDrawBuffer::PRIMITIVE_TRIANGLE_STRIP: return GL_TRIANGLE_STRIP;
    case cDrawBuffer::PRIMITIVE_LINES: return GL_LINES;
    case cDrawBuffer::PRIMITIVE_POINTS: return GL_POINTS;
    default: return GL_TRIANGLES;
  }
}

}  // namespace

size_t cDrawBuffer::sWindowHashFNV::operator()(const void* window) const {
  const uintptr_t bits = reinterpret_cast<uintptr_t>(window);
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < sizeof(bits); ++i) {
    hash ^= static_cast<uint32_t>((bits >> (8 * i)) & 0xFFu);
    hash *= 16777619u;
  }
  return hash;
}

cDrawBuffer::cDrawBuffer(cXKernel* kernel, cBaseBuffer* vertexBuffer, cBaseBuffer* indexBuffer)
    : m_vertexBuffer(vertexBuffer), m_indexBuffer(indexBuffer), m_kernel(kernel) {
  m_vertexArrays.max_load_factor(1.0f);
  m_vertexArrays.rehash(8);
}

cDrawBuffer::~cDrawBuffer() { Clear(); }

uint8_t cDrawBuffer::GetFirstEye() { return g_firstEye; }

uint32_t cDrawBuffer::FindVertexArray(const void* window) const {
  const auto found = m_vertexArrays.find(window);
  return found != m_vertexArrays.end() ? found->second : 0;
}

uint32_t cDrawBuffer::CreateVertexArray(const void* window) {
  const uint32_t name = GetDrawDevice().GL().GenVertexArray();
  m_vertexArrays[window] = name;
  return name;
}

void cDrawBuffer::Clear() {
  if (m_vertexArrays.empty()) return;
  iDrawDevice& device = GetDrawDevice();
  const void* window = device.GetCurrentWindow();
  device.FlushRenderStates();
  device.UnsetRenderState(iDrawDevice::kStateVertexArray, 0);
  device.FlushRenderStates();
  for (const auto& [owner, name] : m_vertexArrays) {
    if (name == 0) continue;
    if (owner == window) {
      cGLCalls::Real().DeleteVertexArray(name);
    } else {
      sRetiredVertexArrays& retired = RetiredVertexArrays();
      std::lock_guard<std::mutex> guard(retired.mutex);
      retired.arrays.emplace_back(owner, name);
    }
  }
  m_vertexArrays.clear();
}

bool cDrawBuffer::Draw(int32_t primitive) {
  iDrawDevice& device = GetDrawDevice();
  // The device first: the buffers' locks below, and their uploads take the
  // device again (the device lock is outermost).
  cXScopedLock deviceLock(device.GetLock());
  m_currentWindow = device.GetCurrentWindow();
  DeleteRetiredVertexArrays(m_currentWindow);

  bool bindBuffers = true;
  bool prepared = false;
  if (!SetUpVertexArray(device, &bindBuffers, &prepared)) return false;
  if (!prepared && !Prepare(bindBuffers)) {
    Finish();  // no later draw may inherit this draw buffer's vertex array
    return false;
  }

  cXDebug* debug = m_kernel != nullptr ? m_kernel->GetDebug() : nullptr;
  if (debug != nullptr) ++debug->drawCalls;
  device.FlushRenderStates();

  bool switchedTarget = false;
  if (debug != nullptr && debug->selectedDrawCall != -1) {
    if (debug->selectedDrawCall + 1 != debug->drawCalls) return Finish();
    switchedTarget = device.IsOffscreenTargetCurrent();
    if (switchedTarget) device.RestoreOriginalRenderTarget();
    device.SetRenderState(iDrawDevice::kStateCullNone, 1);
    device.FlushRenderStates();
    AddInspectionLines();
  }
  if (debug != nullptr) {
    debug->indexCount += m_indexCount;
    debug->vertexCount += m_vertexCount;
  }

  const GLenum mode = DrawPrimitiveMode(primitive);
  if (device.GetRenderState(iDrawDevice::kStateCustomViewport) == 0) {
    DrawElements(mode);
  } else {
    DrawPerEye(device, mode);
  }

  if (switchedTarget) device.RestorePreviousRenderTarget();
  return Finish();
}

bool cDrawBuffer::SetUpVertexArray(iDrawDevice& device, bool* bindBuffers, bool* prepared) {
  uint32_t vertexArray = FindVertexArray(m_currentWindow);
  const bool bothOnGPU =
      m_vertexBuffer != nullptr && m_indexBuffer != nullptr && m_vertexBuffer->HasGPU() && m_indexBuffer->HasGPU();
  if (device.GetGLVersion() >= 300 && vertexArray != 0) {
    for (cBaseBuffer* buffer : {m_vertexBuffer, m_indexBuffer}) {
      if (buffer == nullptr) continue;
      cXScopedLock guard(buffer->GetBufferLock());
      buffer->CreateGPU();
      buffer->Upload();
    }
    const bool recorded = m_vertexBuffer != nullptr && m_indexBuffer != nullptr &&
                          (m_vertexBuffer->GetFlags() & cBaseBuffer::FLAG_RECORDED) != 0 &&
                          (m_indexBuffer->GetFlags() & cBaseBuffer::FLAG_RECORDED) != 0;
    if (recorded) {
      device.SetRenderState(iDrawDevice::kStateVertexArray, static_cast<int32_t>(vertexArray));
      *bindBuffers = false;
    } else {
      // A buffer was created again: the recorded bindings are stale.
      Clear();
      device.UnsetRenderState(iDrawDevice::kStateVertexAttrib, -1);
    }
  } else if (device.GetGLVersion() >= 300 && bothOnGPU) {
    device.UnsetRenderState(iDrawDevice::kStateVertexAttrib, -1);
    vertexArray = CreateVertexArray(m_currentWindow);
    device.SetRenderState(iDrawDevice::kStateVertexArray, static_cast<int32_t>(vertexArray));
    if (!Prepare(true)) {
      Clear();
      return false;
    }
    m_vertexBuffer->SetFlags(m_vertexBuffer->GetFlags() | cBaseBuffer::FLAG_RECORDED);
    m_indexBuffer->SetFlags(m_indexBuffer->GetFlags() | cBaseBuffer::FLAG_RECORDED);
    *prepared = true;
  } else {
    device.UnsetRenderState(iDrawDevice::kStateVertexAttrib, -1);
    device.UnsetRenderState(iDrawDevice::kStateVertexArray, 0);
  }
  return true;
}

void cDrawBuffer::DrawPerEye(iDrawDevice& device, uint32_t mode) {
  const int32_t eyeMode = device.GetRenderState(iDrawDevice::kStateStereoEye);
  const bool perEyeCamera = device.GetRenderState(iDrawDevice::kStateStereoCamera) != 0;
  const int32_t half = static_cast<int32_t>(device.GetBackBufferWidth() * 0.5);
  const int32_t height = device.GetBackBufferHeight();
  int32_t passes = 1;
  if (eyeMode == 0) {
    g_firstEye = 0;
  } else if (eyeMode == 1) {
    g_firstEye = 1;
  } else if (eyeMode == 2) {
    g_firstEye = static_cast<uint8_t>(1 - g_firstEye);
    passes = 2;
  }
  const int32_t first = g_firstEye;
  device.SetViewport(first * half, 0, half, height);
  for (int32_t pass = 0; pass < passes; ++pass) {
    if (eyeMode == 2) {
      sStereoEye eye;
      const int32_t e = pass ^ first;
      if (perEyeCamera && device.GetStereoEye(e, &eye)) {
        device.SetCameraMatrix(1, eye.view);
        device.SetCameraMatrix(2, eye.projection);
        device.SetCameraEye(eye.position);
        cShader* shader = device.GetCurrentShader();
        if (shader != nullptr) device.SetAutoUniforms(shader, e + 1, 1);
      }
      if (pass == 1) device.SetViewport((first ^ 1) * half, 0, half, height);
    } else {
      device.SetViewport((pass ^ first) * half, 0, half, height);
    }
    DrawElements(mode);
  }
}

void cDrawBuffer::DrawElements(uint32_t mode) {
  GetDrawDevice().GL().DrawRangeElements(mode, 0, static_cast<uint32_t>(m_vertexCount), m_indexCount, GL_UNSIGNED_INT,
                                         m_indexData);
}

bool cDrawBuffer::Prepare(bool bindBuffers) {
  iDrawDevice& device = GetDrawDevice();
  cShader* shader = nullptr;
  if (device.UsesShaders()) {
    shader = device.GetCurrentShader();
    if (shader == nullptr) return false;
  }
  if (m_vertexBuffer == nullptr || m_indexBuffer == nullptr) return false;
  m_vertexCount = m_vertexBuffer->GetActiveCount();
  m_indexCount = m_indexBuffer->GetActiveCount();
  if (m_vertexCount <= 0 || m_indexCount <= 0) return false;

  if (bindBuffers) {
    m_vertexBuffer->Bind(shader);
    m_indexBuffer->Bind(shader);
  } else if (shader != nullptr) {
    device.PrepareShader(shader, m_vertexBuffer->GetVertexFormat());
  }
  m_vertexBuffer->WaitPendingUpload();
  m_indexBuffer->WaitPendingUpload();

  if (m_indexBuffer->HasGPU()) {
    m_indexData = nullptr;
  } else {
    // Without a GPU copy the draw reads the CPU array; a buffer that cannot
    // be read now has nothing to draw from.
    m_indexData = m_indexBuffer->Lock(1);
    if (m_indexData == nullptr) return false;
    m_indexBuffer->Unlock();
  }
  return true;
}

bool cDrawBuffer::Finish() {
  if (FindVertexArray(m_currentWindow) != 0) GetDrawDevice().UnsetRenderState(iDrawDevice::kStateVertexArray, 0);
  return true;
}

void cDrawBuffer::AddInspectionLines() {
  cXDebug* debug = m_kernel->GetDebug();
  iDrawDevice& device = GetDrawDevice();
  const auto add = [debug](const std::string& line) { debug->AddDebugText("cDrawBuffer", line.c_str()); };
  const char* culling = device.GetRenderState(iDrawDevice::kStateCullNone) != 0  ? "all"
                        : device.GetRenderState(iDrawDevice::kStateCullCcw) != 0 ? "ccw"
                                                                                 : "cw";
  add(StringFormat("Culling: %s", culling));
  add(StringFormat("Alpha: %d", device.GetRenderState(iDrawDevice::kStateBlend)));
  add(StringFormat("Write: %d", device.GetRenderState(iDrawDevice::kStateDepthWrite)));
  add(StringFormat("Depth Test: %d", device.GetRenderState(iDrawDevice::kStateDepthTest)));
  add(StringFormat("Depth Func: %d", device.GetRenderState(iDrawDevice::kStateDepthFunc)));
  sDrawnMesh mesh;
  if (device.GetDrawnMesh(&mesh)) {
    add(StringFormat("Mesh Name: %s", mesh.name.c_str()));
    if (mesh.parent != nullptr) {
      add(StringFormat("Parent Name: (0x%" PRIxPTR ")%s", reinterpret_cast<uintptr_t>(mesh.parent),
                       mesh.parentName.c_str()));
    }
    add(StringFormat("Order: %d", mesh.order));
  }
  cShader* shader = device.GetCurrentShader();
  if (shader != nullptr) add(StringFormat("Shader: %s", device.GetShaderName(shader).c_str()));
  for (int32_t stage = 0; stage < 8; ++stage) {
    const void* texture = nullptr;
    std::string name;
    if (device.GetStageTexture(stage, &texture, &name) && texture != nullptr) {
      add(StringFormat("Texture %d: (0x%" PRIxPTR ") %s", stage, reinterpret_cast<uintptr_t>(texture), name.c_str()));
    }
  }
}

}  // namespace zqv
