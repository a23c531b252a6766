// The minigame's flat coloured lines (the Box2D debug view, the shape
// outlines): each line is a quad one unit wide in the plane z = 0, drawn
// through a private model with one mesh and the "linemini" shader, in chunks
// of at most 5000 lines that share the line mesh's buffer pair.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/vertex_buffer.h"
#include "minigame/render/debug_line.h"

namespace zqv {

class cDrawBuffer;
class cIndexBuffer;
class cManShader;
class cMesh;
class cObjectEntry;
class cVertexBuffer;

// The GPU buffers every chunk of one line mesh is copied into; made by the
// first upload.
struct LineBufferPair {
  cVertexBuffer* vertices = nullptr;
  cIndexBuffer* indices = nullptr;
};

class LineMesh {
 public:
  static constexpr const char* kModelName = "csik";  // the model is not registered, so not named in a manager
  static constexpr const char* kMeshName = "line_mesh1";

  // The "linemini" shader comes from the given shader manager, or the
  // kernel's when null.
  explicit LineMesh(cManShader* from);
  // Releases the private model, its mesh and the buffer pair.
  ~LineMesh();
  LineMesh(const LineMesh&) = delete;
  LineMesh& operator=(const LineMesh&) = delete;

  // Draws every line now, chunk by chunk; an empty list draws nothing.
  void setLines(const std::vector<DebugLine>& lines);
  // Fills the quads of lines [first, last) and uploads them.
  void buildQuads(const DebugLine* first, const DebugLine* last);

  cManShader* shaders;  // where the shader came from; not owned
  cMesh* mesh = nullptr;
  cObjectEntry* object = nullptr;  // owned
  int32_t capacity = 5000;
  float z = 0.0f;
  float halfWidth = 0.5f;
  std::vector<GFXVertexBuffer> vertices;
  std::vector<uint32_t> indices;
  LineBufferPair buffers;  // owned
};

// Copies one chunk into the pair (made on first use, resized only when a
// count changes) and points the draw buffer at it.
void UploadLineBuffers(LineBufferPair& pair, cDrawBuffer* drawBuffer, const GFXVertexBuffer* vertices,
                       const uint32_t* indices, int32_t indexCount, int32_t vertexCount);

}  // namespace zqv
