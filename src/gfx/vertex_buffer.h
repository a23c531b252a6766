// The engine's vertex record and the vertex buffer that uploads it. Other
// vertex records (the 2D sprites') instantiate cVertexBufferBase with their
// own sVertexLayout through vertex_buffer_impl.h.
#pragma once

#include <cstdint>

#include "gfx/buffer.h"

namespace zqv {

// 68 bytes, 17 packed floats: the layout uploaded and described to OpenGL.
struct GFXVertexBuffer {
  float x, y, z;     // attribute 0 "get_position"
  float nx, ny, nz;  // attribute 1 "get_normal"
  float r, g, b, a;  // attribute 2 "get_color", 0 to 1
  float u, v;        // attribute 3 "get_texture"
  float u2, v2;      // attribute 4 "get_texture2"
  float tx, ty, tz;  // attribute 5 "get_tangent"
};
static_assert(sizeof(GFXVertexBuffer) == 68, "the vertex record is 68 bytes");

// The vertex-layout word of GFXVertexBuffer, handed to the shader at bind.
inline constexpr uint32_t kGFXVertexFormat = 0x10004E;

// One attribute array of a vertex record: the shader's attribute index, the
// float count and the byte offset in the record.
struct sVertexAttribute {
  uint32_t index;
  int32_t size;
  uint32_t offset;
};

// The attribute arrays of a vertex record (kAttributes); each record type
// specialises it. Arrays not listed stay switched off.
template <typename T>
struct sVertexLayout;

template <>
struct sVertexLayout<GFXVertexBuffer> {
  static constexpr sVertexAttribute kAttributes[] = {
      {0, 3, 0}, {1, 3, 12}, {2, 4, 24}, {3, 2, 40}, {4, 2, 48}, {5, 3, 56},
  };
};

template <typename T, uint32_t FORMAT>
class cVertexBufferBase : public cBuffer<T> {
 public:
  cVertexBufferBase(cXKernel* kernel, int32_t count, int32_t flags) : cBuffer<T>(kernel, count, flags) {}
  ~cVertexBufferBase() override;

  void CreateGPU() override;
  void Upload() override;
  void ReleaseGPU() override;
  // Under the render-device lock: creates and uploads, then with a shader
  // prepares it and points the attribute arrays at the GPU or CPU copy.
  void Bind(cShader* shader) override;
  void Unbind() override;
  uint32_t GetVertexFormat() const override { return FORMAT; }

  // Enables and describes the record's attributes; base is null when the
  // GPU object is bound (offsets), else the CPU array.
  void SetAttributes(const void* base);

  bool IsInUse() const { return m_inUse != 0; }
  uint32_t GetGPUName() const { return m_gpu.Current(); }

 protected:
  uint8_t m_inUse = 0;
  cBaseBuffer::sGPUNames m_gpu;
};

extern template class cVertexBufferBase<GFXVertexBuffer, kGFXVertexFormat>;

class cVertexBuffer : public cVertexBufferBase<GFXVertexBuffer, kGFXVertexFormat> {
 public:
  // count zeroed vertices; the flags 0x2 and 0x4 become 0x4.
  cVertexBuffer(cXKernel* kernel, int32_t count, int32_t flags)
      : cVertexBufferBase<GFXVertexBuffer, kGFXVertexFormat>(kernel, count, flags) {}
};

}  // namespace zqv
