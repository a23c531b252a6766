// The member definitions of cVertexBufferBase, for the files that
// instantiate it with a vertex record of their own (include this, then
// write `template class cVertexBufferBase<Record, FORMAT>;`). Brings in GL.
#pragma once

#include <GL/glew.h>

#include <cstdint>

#include "gfx/draw_device.h"
#include "gfx/gl_calls.h"
#include "gfx/vertex_buffer.h"

namespace zqv {

template <typename T, uint32_t FORMAT>
cVertexBufferBase<T, FORMAT>::~cVertexBufferBase() {
  ReleaseGPU();
}

// Flag 0x8 keeps the vertices in client memory: every bind points the
// attribute arrays at the CPU copy instead of a buffer object.
template <typename T, uint32_t FORMAT>
void cVertexBufferBase<T, FORMAT>::CreateGPU() {
  if (this->m_elementCount < 1 || this->HasGPU() || (this->m_flags & cBaseBuffer::FLAG_CPU_ONLY) != 0) return;
  this->CreateObject(m_gpu, false, this->Data());
  this->AddGPUMemory("VertexBuffer", true);
  this->m_flags = (this->m_flags & ~cBaseBuffer::FLAG_RECORDED) | cBaseBuffer::FLAG_GPU;
}

template <typename T, uint32_t FORMAT>
void cVertexBufferBase<T, FORMAT>::Upload() {
  if (!this->HasGPU() || this->m_dirty != 1) return;
  this->UploadObject(m_gpu, false, this->Data());
}

template <typename T, uint32_t FORMAT>
void cVertexBufferBase<T, FORMAT>::ReleaseGPU() {
  if (!this->HasGPU()) return;
  this->ReleaseObject(m_gpu, false);
  this->RemoveGPUMemory("VertexBuffer", true);
  this->m_flags &= ~cBaseBuffer::FLAG_GPU;
  this->m_drawableCount = 0;
  m_inUse = 0;
}

template <typename T, uint32_t FORMAT>
void cVertexBufferBase<T, FORMAT>::Bind(cShader* shader) {
  iDrawDevice& device = GetDrawDevice();
  cXScopedLock deviceLock(device.GetLock());
  {
    cXScopedLock guard(this->m_lock);
    CreateGPU();
    Upload();
  }
  m_inUse = 1;
  // An empty buffer binds nothing: attribute arrays at client address 0
  // would crash the next draw that reads them.
  if (shader == nullptr || (!this->HasGPU() && this->Data() == nullptr)) return;
  device.PrepareShader(shader, FORMAT);
  const void* base = nullptr;
  if (this->HasGPU()) {
    device.QueueRenderState(iDrawDevice::kStateArrayBuffer, static_cast<int32_t>(m_gpu.Current()));
    device.FlushRenderStates();
  } else {
    device.UnsetRenderState(iDrawDevice::kStateArrayBuffer, 0);
    device.FlushRenderStates();
    base = this->Data();
  }
  SetAttributes(base);
}

template <typename T, uint32_t FORMAT>
void cVertexBufferBase<T, FORMAT>::Unbind() {
  iDrawDevice& device = GetDrawDevice();
  cXScopedLock deviceLock(device.GetLock());
  device.UnsetRenderState(iDrawDevice::kStateArrayBuffer, 0);
}

template <typename T, uint32_t FORMAT>
void cVertexBufferBase<T, FORMAT>::SetAttributes(const void* base) {
  iDrawDevice& device = GetDrawDevice();
  const uintptr_t start = reinterpret_cast<uintptr_t>(base);
  for (const sVertexAttribute& attribute : sVertexLayout<T>::kAttributes) {
    device.SetRenderState(iDrawDevice::kStateVertexAttrib, static_cast<int32_t>(attribute.index));
    device.GL().VertexAttribPointer(attribute.index, attribute.size, GL_FLOAT, false, sizeof(T),
                                    reinterpret_cast<const void*>(start + attribute.offset));
  }
}

}  // namespace zqv
