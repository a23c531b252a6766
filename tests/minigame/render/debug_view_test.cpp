#include <gtest/gtest.h>

#include <vector>

#include "minigame/render/debug_draw.h"

using namespace zqv;

TEST(DebugDraw, PolygonsAreClosedOutlines) {
  DebugDraw draw;
  EXPECT_EQ(draw.enabled, 1);
  const b2Vec2 triangle[3] = {{0, 0}, {1, 0}, {0, 1}};
  draw.DrawSolidPolygon(triangle, 3, b2Color(1, 0, 0));
  ASSERT_EQ(draw.lines.size(), 3u);
  const int expected[3][2] = {{0, 1}, {1, 2}, {2, 0}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(draw.lines[i].x1, triangle[expected[i][0]].x);
    EXPECT_EQ(draw.lines[i].y1, triangle[expected[i][0]].y);
    EXPECT_EQ(draw.lines[i].x2, triangle[expected[i][1]].x);
    EXPECT_EQ(draw.lines[i].y2, triangle[expected[i][1]].y);
  }
}

TEST(DebugDraw, CirclesAndParticlesAreRegularOutlines) {
  DebugDraw draw;
  draw.DrawCircle(b2Vec2(3, 4), 0.0f, b2Color(0, 1, 0));
  ASSERT_EQ(draw.lines.size(), 16u);
  for (const DebugLine& line : draw.lines) {
    EXPECT_EQ(line.x1, 3.0f);
    EXPECT_EQ(line.y2, 4.0f);
  }
  draw.lines.clear();
  // Starts at the axis angle; the closing segment runs from the first point.
  draw.DrawSolidCircle(b2Vec2(0, 0), 2.0f, b2Vec2(0, 1), b2Color(0, 1, 0));
  ASSERT_EQ(draw.lines.size(), 16u);
  EXPECT_NEAR(draw.lines[0].x1, 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(draw.lines[0].y1, 2.0f);
  EXPECT_FLOAT_EQ(draw.lines[15].y1, 2.0f);
  draw.lines.clear();
  const b2Vec2 centres[2] = {{0, 0}, {5, 5}};
  draw.DrawParticles(centres, 1.0f, nullptr, 2);
  ASSERT_EQ(draw.lines.size(), 12u);
  EXPECT_EQ(draw.lines[0].colour, 0xFF000000u | 1u << 8 | 1u << 16);
}

TEST(DebugDraw, ColourRule) {
  EXPECT_EQ(packDebugColour(b2Color(1.2f, 0.5f, 0.0f, 0.0f)), 0xFF00'7FFFu);
  EXPECT_EQ(packDebugColour(b2Color(0.0f, 0.0f, 1.0f, 0.3f)), 0xFFFF'0000u);
}
