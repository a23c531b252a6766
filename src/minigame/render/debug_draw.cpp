#include "minigame/render/debug_draw.h"

#include <algorithm>
#include <cmath>

#include "minigame/render/line_mesh.h"

namespace zqv {

namespace {

constexpr float kCircleStep = 0.3926991f;
constexpr float kHexagonStep = 1.0471976f;

uint32_t colourByte(float v) {
  // Truncated toward zero, not clamped below: a negative value keeps its
  // low byte. The floor only keeps the conversion defined.
  const auto value = static_cast<int32_t>(std::max(v * 255.0f, -1.0e9f));
  return static_cast<uint32_t>(std::min(255, value)) & 0xFFu;
}

}  // namespace

uint32_t packDebugColour(const b2Color& colour) {
  return colourByte(colour.r) | colourByte(colour.g) << 8 | colourByte(colour.b) << 16 | 0xFF000000u;
}

void DebugDraw::addLine(const b2Vec2& a, const b2Vec2& b, uint32_t colour) {
  lines.push_back({a.x, a.y, b.x, b.y, colour});
}

void DebugDraw::addRegularOutline(const b2Vec2& centre, float radius, float startAngle, int32_t sides, float step,
                                  uint32_t colour) {
  const b2Vec2 first = centre + radius * b2Vec2(std::cos(startAngle), std::sin(startAngle));
  b2Vec2 previous = first;
  float angle = startAngle;
  for (int32_t k = 1; k < sides; ++k) {
    angle += step;
    const b2Vec2 next = centre + radius * b2Vec2(std::cos(angle), std::sin(angle));
    addLine(previous, next, colour);
    previous = next;
  }
  addLine(first, previous, colour);
}

void DebugDraw::DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) {
  if (vertexCount < 1) return;
  const uint32_t colour = packDebugColour(color);
  for (int32 i = 0; i + 1 < vertexCount; ++i) addLine(vertices[i], vertices[i + 1], colour);
  addLine(vertices[vertexCount - 1], vertices[0], colour);
}

void DebugDraw::DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) {
  DrawPolygon(vertices, vertexCount, color);
}

void DebugDraw::DrawCircle(const b2Vec2& center, float radius, const b2Color& color) {
  addRegularOutline(center, radius, 0.0f, 16, kCircleStep, packDebugColour(color));
}

void DebugDraw::DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis, const b2Color& color) {
  addRegularOutline(center, radius, std::atan2(axis.y, axis.x), 16, kCircleStep, packDebugColour(color));
}

void DebugDraw::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) {
  addLine(p1, p2, packDebugColour(color));
}

void DebugDraw::DrawTransform(const b2Transform&) {}

void DebugDraw::DrawPoint(const b2Vec2&, float, const b2Color&) {}

void DebugDraw::DrawParticles(const b2Vec2* centers, float radius, const ParticleColor* colors, int32 count) {
  for (int32 i = 0; i < count; ++i) {
    const ParticleColor bytes = colors != nullptr ? colors[i] : ParticleColor{0, 1, 1, 1};
    const b2Color colour(bytes.r / 255.0f, bytes.g / 255.0f, bytes.b / 255.0f, bytes.a / 255.0f);
    addRegularOutline(centers[i], radius, 0.0f, 6, kHexagonStep, packDebugColour(colour));
  }
}

void DebugDraw::flush(LineMesh* mesh) {
  if (mesh != nullptr && enabled == 1) mesh->setLines(lines);
  lines.clear();
}

}  // namespace zqv
