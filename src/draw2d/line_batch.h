// Coloured line segments in world space, drawn in one call with the current
// camera (guides and debug drawing), and the screen-wide selection
// highlight of the menus and the loading screen. Main thread only.
#pragma once

#include <cstdint>

namespace zqv {

class cXKernel;
class cShader;
class cIndexBuffer;
class cVertexBuffer;
class cDrawBuffer;

class cLineBatch {
 public:
  static constexpr int32_t kMaxVertices = 60000;  // two per line

  // Uses the "standard" shader when the shader manager already holds it.
  explicit cLineBatch(cXKernel* kernel);
  ~cLineBatch();
  cLineBatch(const cLineBatch&) = delete;
  cLineBatch& operator=(const cLineBatch&) = delete;

  // colour is 0xAABBGGRR; a full batch ignores the line.
  void AddLine(const float start[3], const float end[3], uint32_t colour);
  void Clear() { m_vertexCount = 0; }
  // Not counted: the shader manager keeps it.
  void SetShader(cShader* shader) { m_shader = shader; }
  cShader* GetShader() const { return m_shader; }
  // Whole pixels, truncated toward zero.
  void SetLineWidth(float width) { m_lineWidth = static_cast<int32_t>(width); }
  int32_t GetLineWidth() const { return m_lineWidth; }
  int32_t GetVertexCount() const { return m_vertexCount; }
  // The ends of a queued line; false past the last one.
  bool GetLine(int32_t index, float start[3], float end[3]) const;

  // Draws the queued lines (they stay queued until Clear). Without
  // keepTransform the lines are drawn in world coordinates: a copy of the
  // camera level with an identity world matrix is pushed meanwhile.
  void Draw(bool keepTransform);
  // The drawing alone; the camera is not touched.
  void DrawUntransformed();

 private:
  cXKernel* m_kernel = nullptr;
  cIndexBuffer* m_indexBuffer = nullptr;
  cVertexBuffer* m_vertexBuffer = nullptr;
  cDrawBuffer* m_drawBuffer = nullptr;
  cShader* m_shader = nullptr;
  int32_t m_vertexCount = 0;
  int32_t m_lineWidth = 1;
};

// Makes the mesh normals view draw through a cLineBatch (the model area's
// line seam). The application calls it once at start-up.
void RegisterMeshLineBatch();

// One full-screen quad through the "select" shader, tinted by colour (red,
// green, blue, alpha, 0..1), drawn on a layer of its own. Nothing is drawn
// below an alpha of 2/255, without the shader or its "color" uniform, or
// before the texture "dlc" is loaded.
void DrawSelectHighlight(const float colour[4]);

}  // namespace zqv
