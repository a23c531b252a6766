// The GL buffer objects behind vertex and index buffers.
#include <GL/glew.h>

#include "gfx/buffer.h"
#include "gfx/draw_device.h"
#include "gfx/gl_calls.h"

namespace zqv {

namespace {

void BindGPUBufferObject(iDrawDevice& device, bool element, uint32_t name) {
  device.SetRenderState(element ? iDrawDevice::kStateElementBuffer : iDrawDevice::kStateArrayBuffer,
                        static_cast<int32_t>(name));
  device.FlushRenderStates();
}

}  // namespace

void cBaseBuffer::CreateObject(sGPUNames& gpu, bool element, const void* data) {
  iDrawDevice& device = GetDrawDevice();
  m_dirty = 0;
  gpu.ring = 0;
  cGLCalls& gl = device.GL();
  gpu.names.assign(1, 0);
  for (uint32_t& name : gpu.names) name = gl.GenBuffer();
  const uint32_t target = element ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
  for (uint32_t name : gpu.names) {
    BindGPUBufferObject(device, element, name);
    gl.BufferData(target, static_cast<intptr_t>(m_elementCount) * m_elementSize, data, GL_STATIC_DRAW);
  }
  m_drawableCount = m_elementCount;
}

void cBaseBuffer::UploadObject(sGPUNames& gpu, bool element, const void* data) {
  const int32_t count = GetActiveCount();
  if (!gpu.names.empty() && gpu.Current() != 0) {
    gpu.ring = (gpu.ring + 1) % static_cast<int32_t>(gpu.names.size());
    iDrawDevice& device = GetDrawDevice();
    BindGPUBufferObject(device, element, gpu.Current());
    device.GL().BufferSubData(element ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER, 0,
                              static_cast<intptr_t>(count) * m_elementSize, data);
  }
  m_dirty = 0;
  m_drawableCount = count;
}

void cBaseBuffer::ReleaseObject(sGPUNames& gpu, bool element) {
  iDrawDevice& device = GetDrawDevice();
  for (uint32_t name : gpu.names) {
    if (name == 0) continue;
    device.UnsetRenderState(element ? iDrawDevice::kStateElementBuffer : iDrawDevice::kStateArrayBuffer, 0);
    device.FlushRenderStates();
    // The process's calls: a set swapped into the device may be gone by now.
    cGLCalls::Real().DeleteBuffer(name);
  }
  gpu.names.clear();
  gpu.ring = 0;
}

}  // namespace zqv
