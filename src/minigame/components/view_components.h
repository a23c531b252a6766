// What the rendering and camera systems read: the physics debug drawing,
// debug line shapes and the camera.
#pragma once

#include <cstdint>
#include <vector>

#include "minigame/framework/ecs/entity.h"
#include "util/handle.h"

class b2Draw;

namespace zqv {

// Owns the physical world's debug draw (shapes only); removal deletes it.
struct DebugDraw2d {
  explicit DebugDraw2d(b2Draw* draw) : draw(draw) {}
  DebugDraw2d(const DebugDraw2d&) = delete;
  DebugDraw2d& operator=(const DebugDraw2d&) = delete;
  ~DebugDraw2d();
  b2Draw* draw;
};

// Line segments drawn relative to the entity's position and ground height.
struct DrawShape2d {
  struct Line {
    float x1;
    float y1;
    float x2;
    float y2;
  };
  DrawShape2d() = default;
  int32_t selector = -1;  // all bits set: the colour white
  std::vector<Line> lines;
};

// The eye sits at (target x, target y, -30 - zoom * 1500) looking at z = 0.
struct Camera {
  Camera() = default;
  util::Handle<ecs::Entity> target;  // empty: a free camera at the scene entity's Position
  int32_t reserved[3] = {0, 0, 0};
  float zoom = 0;       // copied from the scene every frame
  uint8_t enabled = 1;  // 0: the camera systems leave it alone
};

}  // namespace zqv
