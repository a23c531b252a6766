// The world renderer's small effects: the thick line quads of the soldier
// code, the effect seeds and the colour swap of its line calls.
#pragma once

#include <cstdint>
#include <string>

namespace zqv {

class cXKernel;
class cIndexBuffer;
class cVertexBuffer;
class cDrawBuffer;
class cShader;
class cTexture;

// A batch of textured quads, each spanning a world-space segment and
// extruded upwards by its thickness; filled during a frame, drawn and
// emptied at its end.
class QuadLineBatch {
 public:
  static constexpr int32_t kVertexCapacity = 60000;
  static constexpr int32_t kIndexCapacity = 60000;
  // The index buffer covers this many quads: later segments are refused.
  static constexpr int32_t kQuadCapacity = kIndexCapacity / 6;

  explicit QuadLineBatch(cXKernel* kernel);
  ~QuadLineBatch();
  QuadLineBatch(const QuadLineBatch&) = delete;
  QuadLineBatch& operator=(const QuadLineBatch&) = delete;

  void setShader(cShader* value) { shader = value; }
  void setTexture(cTexture* value) { texture = value; }
  void setLineWidth(float value) { lineWidth = static_cast<int32_t>(value); }
  void clear() {
    vertexCount = 0;
    indexCount = 0;
  }
  // 0 when refused (the batch is full); colour has red in the low byte.
  int32_t addSegment(float x0, float y0, float z0, float x1, float y1, float z1, uint32_t colour, float thickness);
  // With the current matrices.
  void draw();
  // keep 0: under a copied camera level with an identity world matrix.
  void drawIdentity(int32_t keep);

  cXKernel* kernel = nullptr;
  cIndexBuffer* indexBuffer = nullptr;    // owned
  cVertexBuffer* vertexBuffer = nullptr;  // owned
  cDrawBuffer* drawBuffer = nullptr;      // owned
  cShader* shader = nullptr;
  cTexture* texture = nullptr;
  int32_t vertexCount = 0;
  int32_t indexCount = 0;
  int32_t lineWidth = 1;
  int32_t blendMode = 1;  // the device's blend state: 1 alpha, 4 additive
};

// Swaps bits 0-7 with bits 16-23: the soldier code's 0xAARRGGBB to the
// batch's red in the low byte.
inline uint32_t swapRedBlue(uint32_t colour) {
  return (colour & 0xFF00FF00u) | ((colour & 0xFFu) << 16) | ((colour >> 16) & 0xFFu);
}

// Advances the effect seed state (31 bits) and returns it.
uint32_t advanceEffectSeed(uint32_t& state);

// The frame name of an effect animation: format applied to frame, at most
// 91 characters.
std::string effectFrameName(const std::string& format, int32_t frame);

}  // namespace zqv
