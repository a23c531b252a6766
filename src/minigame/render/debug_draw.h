// The Box2D debug view of a level's world. So far it draws nothing; the
// world renderer's line drawing replaces the bodies.
#pragma once

#include <box2d/b2_draw.h>

namespace zqv {

class DebugDraw : public b2Draw {
 public:
  DebugDraw() = default;
  void DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
  void DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
  void DrawCircle(const b2Vec2& center, float radius, const b2Color& color) override;
  void DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis, const b2Color& color) override;
  void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) override;
  void DrawTransform(const b2Transform& xf) override;
  void DrawPoint(const b2Vec2& p, float size, const b2Color& color) override;
};

}  // namespace zqv
