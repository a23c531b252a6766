// 32-bit triangle indices on the CPU, mirrored into one element array buffer,
// and the index-order passes run after a mesh is loaded.
#pragma once

#include <cstdint>

#include "gfx/buffer.h"

namespace zqv {

class cVertexBuffer;

class cIndexBuffer : public cBuffer<unsigned int> {
 public:
  // count zeroed indices; flag 0x8 keeps the buffer on the CPU for good.
  cIndexBuffer(cXKernel* kernel, int32_t count, int32_t flags) : cBuffer<unsigned int>(kernel, count, flags) {}
  ~cIndexBuffer() override;

  void CreateGPU() override;
  void Upload() override;
  void ReleaseGPU() override;
  // Under the render-device lock: creates and uploads, then selects the
  // element buffer for the next draw (none when the indices stay on the CPU).
  // The shader is not used.
  void Bind(cShader* shader) override;
  void Unbind() override;

  void Create() { CreateGPU(); }
  void Update() { Upload(); }
  void Release() { ReleaseGPU(); }

  // Reorders the active triangles for a 24-entry vertex cache.
  void OptimizeVertexCache();
  // Reorders the triangles against overdraw using the vertex positions.
  void OptimizeOverdraw(cVertexBuffer* vertexBuffer);
  // Moves the used vertices to the front in first-use order and rewrites
  // the indices to match; the vertex buffer keeps its counts.
  void OptimizeVertexFetch(cVertexBuffer* vertexBuffer);
  // Misses of a simulated 24-entry FIFO vertex cache over the active indices.
  int32_t CountCacheMisses();

  bool IsBound() const { return m_bound != 0; }
  uint32_t GetGPUName() const { return m_gpu.Current(); }

 private:
  sGPUNames m_gpu;
  uint8_t m_bound = 0;
};

}  // namespace zqv
