// The one place that issues an indexed draw for a vertex and index buffer
// pair: directly bound, or through a vertex array object per window (vertex
// arrays are not shared between GL contexts), in stereo halves while the VR
// device renders, with the debug inspection of one selected draw call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace zqv {

class cXKernel;
class iDrawDevice;
class cBaseBuffer;

class cDrawBuffer {
 public:
  enum PRIMITIVE : int32_t {
    PRIMITIVE_TRIANGLES = 0,
    PRIMITIVE_TRIANGLE_STRIP = 1,
    PRIMITIVE_LINES = 2,
    PRIMITIVE_POINTS = 3,  // any other code draws triangles
  };

  // The buffers are not owned and may be null until the owner sets them.
  cDrawBuffer(cXKernel* kernel, cBaseBuffer* vertexBuffer, cBaseBuffer* indexBuffer);
  ~cDrawBuffer();
  cDrawBuffer(const cDrawBuffer&) = delete;
  cDrawBuffer& operator=(const cDrawBuffer&) = delete;

  // True when the call was prepared (also when the debug inspection skips
  // it), false when nothing could be drawn.
  bool Draw(int32_t primitive);
  // Deletes every vertex array of this draw buffer; owners call it after
  // they replace or resize a buffer.
  void Clear();

  bool Prepare(bool bindBuffers);
  bool Finish();
  // 0 when the window has none.
  uint32_t FindVertexArray(const void* window) const;
  uint32_t CreateVertexArray(const void* window);
  size_t GetVertexArrayCount() const { return m_vertexArrays.size(); }

  void SetBuffers(cBaseBuffer* vertexBuffer, cBaseBuffer* indexBuffer) {
    m_vertexBuffer = vertexBuffer;
    m_indexBuffer = indexBuffer;
  }
  cBaseBuffer* GetVertexBuffer() const { return m_vertexBuffer; }
  cBaseBuffer* GetIndexBuffer() const { return m_indexBuffer; }
  int32_t GetIndexCount() const { return m_indexCount; }
  int32_t GetVertexCount() const { return m_vertexCount; }

  // The stereo eye drawn first, shared by every draw buffer.
  static uint8_t GetFirstEye();

 private:
  struct sWindowHashFNV {
    size_t operator()(const void* window) const;
  };

  void DrawElements(uint32_t mode);
  void AddInspectionLines();
  // Draw's steps: the window's vertex array recorded, reused or left out
  // (false when recording failed; prepared when it prepared the draw, and
  // bindBuffers false when the recorded bindings stand), and the draw once
  // per stereo eye into its half of the back buffer.
  bool SetUpVertexArray(iDrawDevice& device, bool* bindBuffers, bool* prepared);
  void DrawPerEye(iDrawDevice& device, uint32_t mode);

  cBaseBuffer* m_vertexBuffer = nullptr;
  cBaseBuffer* m_indexBuffer = nullptr;
  const void* m_currentWindow = nullptr;
  cXKernel* m_kernel = nullptr;
  const void* m_indexData = nullptr;
  int32_t m_indexCount = 0;
  int32_t m_vertexCount = 0;
  std::unordered_map<const void*, uint32_t, sWindowHashFNV> m_vertexArrays;
};

}  // namespace zqv
