#include "minigame/render/debug_draw.h"

namespace zqv {

void DebugDraw::DrawPolygon(const b2Vec2*, int32, const b2Color&) {}
void DebugDraw::DrawSolidPolygon(const b2Vec2*, int32, const b2Color&) {}
void DebugDraw::DrawCircle(const b2Vec2&, float, const b2Color&) {}
void DebugDraw::DrawSolidCircle(const b2Vec2&, float, const b2Vec2&, const b2Color&) {}
void DebugDraw::DrawSegment(const b2Vec2&, const b2Vec2&, const b2Color&) {}
void DebugDraw::DrawTransform(const b2Transform&) {}
void DebugDraw::DrawPoint(const b2Vec2&, float, const b2Color&) {}

}  // namespace zqv
