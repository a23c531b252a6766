// The Box2D debug view of a level's world: every shape becomes flat line
// segments, collected until the rendering system flushes them into the
// minigame's line mesh. Filled shapes are drawn as outlines.
#pragma once

#include <box2d/b2_draw.h>

#include <cstdint>
#include <vector>

#include "minigame/render/debug_line.h"

namespace zqv {

class LineMesh;

// A particle's colour as bytes.
struct ParticleColor {
  uint8_t r, g, b, a;
};

// Each of red, green and blue as min(255, (int)(v x 255)); alpha 255.
uint32_t packDebugColour(const b2Color& colour);

class DebugDraw : public b2Draw {
 public:
  DebugDraw() = default;
  void DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
  void DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
  void DrawCircle(const b2Vec2& center, float radius, const b2Color& color) override;
  void DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis, const b2Color& color) override;
  void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) override;
  void DrawTransform(const b2Transform& xf) override;
  // Box2D 2.4.1 asks for points; the world is drawn by shapes only.
  void DrawPoint(const b2Vec2& p, float size, const b2Color& color) override;
  // A hexagon per particle; without colours each is (0, 1, 1, 1) as bytes.
  void DrawParticles(const b2Vec2* centers, float radius, const ParticleColor* colors, int32 count);

  // Hands the lines to the mesh while enabled; empties them always.
  void flush(LineMesh* mesh);

  std::vector<DebugLine> lines;
  uint8_t enabled = 1;

 private:
  void addLine(const b2Vec2& a, const b2Vec2& b, uint32_t colour);
  void addRegularOutline(const b2Vec2& centre, float radius, float startAngle, int32_t sides, float step,
                         uint32_t colour);
};

}  // namespace zqv
