// The minigame's flat debug view of the physics: every fixture of the
// level's rigid bodies outlined into each physical world's debug draw,
// coloured by what the entity is (ground, vehicle, pick-up or prop, exit),
// and the red line shapes of the DrawShape2d entities around the camera
// focus. Nothing steps it in the game; a host runs its update.
#pragma once

#include <box2d/b2_draw.h>

#include <cstdint>
#include <vector>

#include "minigame/render/debug_line.h"
#include "minigame/systems/system_stub.h"
#include "util/handle.h"

class b2Fixture;

namespace zqv {

class DebugDraw;

class RenderingSystem : public SystemStub {
 public:
  static constexpr uint32_t kShapeColour = 0xFF0000FFu;  // opaque red

  // The outlines of every enabled physical world, then the shape lines;
  // dt is not used.
  void update(ecs::World* world, double dt) override;
  // Outlines every rigid body of the entity world into the physical
  // world's debug draw; nothing for a dead handle, a missing or disabled
  // debug draw.
  void drawWorldBodies(ecs::World* world, const util::Handle<ecs::Entity>& physicalWorld);
  // One fixture as Box2D's own debug drawing draws it.
  static void drawFixture(DebugDraw& draw, const b2Transform& transform, const b2Fixture* fixture,
                          const b2Color& colour);
  void drawShapeLines(ecs::World* world);
  // Hands one entity's lines to the game object's line mesh.
  virtual void drawLines(const std::vector<DebugLine>& lines);
};

}  // namespace zqv
