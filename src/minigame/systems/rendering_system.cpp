#include "minigame/systems/rendering_system.h"

#include <box2d/b2_body.h>
#include <box2d/b2_chain_shape.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include <string>

#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/components/view_components.h"
#include "minigame/framework/ecs/component_type.h"
#include "minigame/framework/ecs/query.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/render/debug_draw.h"
#include "minigame/render/line_mesh.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"
#include "minigame/systems/editor_selection.h"

namespace zqv {

namespace {

const b2Color kOutlineBlue(0.1f, 0.5f, 1.0f);
const b2Color kOutlineRed(1.0f, 0.0f, 0.0f);
const b2Color kOutlineYellow(1.0f, 1.0f, 0.0f);
const b2Color kOutlineGrey(0.5f, 0.5f, 0.5f);
const b2Color kOutlinePink(1.0f, 0.0f, 0.5f);
const b2Color kOutlineMagenta(1.0f, 0.0f, 1.0f);
const b2Color kOutlineWhite(1.0f, 1.0f, 1.0f);
const b2Color kOutlineCyan(0.0f, 1.0f, 1.0f);

DebugDraw* outlineDrawOf(const ecs::Entity* physicalWorld) {
  const DebugDraw2d* holder = physicalWorld != nullptr ? physicalWorld->getComponent<DebugDraw2d>() : nullptr;
  return holder != nullptr ? dynamic_cast<DebugDraw*>(holder->draw) : nullptr;
}

void outlineBody(DebugDraw& draw, const b2Body* body, const b2Color& colour) {
  if (body == nullptr) return;
  for (const b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext()) {
    RenderingSystem::drawFixture(draw, body->GetTransform(), fixture, colour);
  }
}

void outlineBodies(DebugDraw& draw, const RigidBody& rigid, const b2Color& colour) {
  for (const b2Body* body : rigid.bodies) outlineBody(draw, body, colour);
}

bool isOutlinedPropName(const std::string& name) {
  return name == "soldier" || name == "box" || name == "powerapp" || name == "butterfly" || name == "ball";
}

// The colour of a pick-up or prop; false for an entity that is neither.
bool pickupOutlineColour(const ecs::Entity& entity, b2Color& colour) {
  const EntityInfo* info = entity.getComponent<EntityInfo>();
  const std::string name = info != nullptr ? info->name : std::string();
  const bool fuel = entity.hasComponent<Fuel>();
  const bool special = entity.hasComponent<SpecialItem>();
  const bool qualifies = (entity.hasComponent<Collectable>() && (fuel || entity.hasComponent<Nitro>())) ||
                         entity.hasComponent<Bonus>() || entity.hasComponent<Obstackle>() || isOutlinedPropName(name) ||
                         special;
  if (!qualifies) return false;
  colour = kOutlineMagenta;
  if (name == "box") colour = kOutlineWhite;
  if (fuel) colour = kOutlineCyan;
  if (special || name == "ball") colour = kOutlineWhite;
  return true;
}

float shapeBaselineHeight(const ecs::Entity* ground, float x, bool& found) {
  const HeightMap2d* map = ground != nullptr ? ground->getComponent<HeightMap2d>() : nullptr;
  found = map != nullptr;
  return found ? map->getHeight(x) : 0.0f;
}

}  // namespace

void RenderingSystem::update(ecs::World* entityWorld, double) {
  if (!scene) return;
  for (size_t i = 0; i < scene->worlds.size(); ++i) {
    const ecs::Entity* physical = scene->worlds[i].get();
    if (physical == nullptr) continue;
    DebugDraw* draw = outlineDrawOf(physical);
    if (draw == nullptr || draw->enabled == 0) continue;
    drawWorldBodies(entityWorld, scene->getWorld(static_cast<int32_t>(i)));
    if (!draw->lines.empty()) draw->flush(currentGame() != nullptr ? currentGame()->getLineMesh() : nullptr);
  }
  drawShapeLines(entityWorld);
}

void RenderingSystem::drawWorldBodies(ecs::World* entityWorld, const util::Handle<ecs::Entity>& physicalWorld) {
  DebugDraw* draw = outlineDrawOf(physicalWorld.get());
  if (draw == nullptr || draw->enabled == 0 || entityWorld == nullptr || entityWorld->entities == nullptr) return;
  const EditorSelection selection = currentEditorSelection();
  const ecs::Entity* selected = selection.singleGround() && scene ? scene->getGround(selection.index).get() : nullptr;
  const ecs::Entity* firstGround = scene ? scene->getGround(0).get() : nullptr;
  const ecs::Entity* lastGround = scene ? scene->getGround(scene->groundCount() - 1).get() : nullptr;
  ecs::ComponentRange bodies(entityWorld->entities, ecs::componentTypeId<RigidBody>());
  for (ecs::Entity* entity : bodies) {
    const RigidBody& rigid = *entity->getComponent<RigidBody>();
    if (entity->hasComponent<HeightMap2d>()) {
      if (!selection.singleGround() || entity == selected) outlineBodies(*draw, rigid, kOutlineBlue);
      b2Color edge = kOutlineRed;
      if (selection.singleGround() && entity != selected) {
        edge = entity == firstGround || entity == lastGround ? kOutlineGrey : kOutlineYellow;
      }
      if (!rigid.bodies.empty()) outlineBody(*draw, rigid.bodies.front(), edge);
      continue;
    }
    if (DualWheels* wheels = entity->getComponent<DualWheels>()) {
      outlineBodies(*draw, rigid, kOutlineYellow);
      for (WheelSet& set : wheels->sets) {
        // A part count past the four slots reads the first one, with the
        // array's error line.
        for (int32_t k = 0; k < wheels->wheelsPerSet; ++k) outlineBody(*draw, set.bodies[k], kOutlineYellow);
        for (const b2Body* part : set.partBodies) outlineBody(*draw, part, kOutlinePink);
      }
      continue;
    }
    b2Color colour;
    if (pickupOutlineColour(*entity, colour)) {
      outlineBodies(*draw, rigid, colour);
      continue;
    }
    if (entity->hasComponent<Exit>()) outlineBodies(*draw, rigid, kOutlineWhite);
  }
}

void RenderingSystem::drawFixture(DebugDraw& draw, const b2Transform& transform, const b2Fixture* fixture,
                                  const b2Color& colour) {
  const b2Shape* shape = fixture->GetShape();
  switch (fixture->GetType()) {
    case b2Shape::e_circle: {
      const auto* circle = static_cast<const b2CircleShape*>(shape);
      draw.DrawSolidCircle(b2Mul(transform, circle->m_p), circle->m_radius, transform.q.GetXAxis(), colour);
      break;
    }
    case b2Shape::e_edge: {
      const auto* edge = static_cast<const b2EdgeShape*>(shape);
      draw.DrawSegment(b2Mul(transform, edge->m_vertex1), b2Mul(transform, edge->m_vertex2), colour);
      break;
    }
    case b2Shape::e_polygon: {
      const auto* polygon = static_cast<const b2PolygonShape*>(shape);
      b2Vec2 vertices[b2_maxPolygonVertices];
      const int32 count = polygon->m_count < b2_maxPolygonVertices ? polygon->m_count : b2_maxPolygonVertices;
      for (int32 i = 0; i < count; ++i) vertices[i] = b2Mul(transform, polygon->m_vertices[i]);
      draw.DrawSolidPolygon(vertices, count, colour);
      break;
    }
    case b2Shape::e_chain: {
      const auto* chain = static_cast<const b2ChainShape*>(shape);
      if (chain->m_count < 2) break;
      b2Vec2 from = b2Mul(transform, chain->m_vertices[0]);
      for (int32 i = 1; i < chain->m_count; ++i) {
        const b2Vec2 to = b2Mul(transform, chain->m_vertices[i]);
        draw.DrawSegment(from, to, colour);
        from = to;
      }
      break;
    }
    default: break;
  }
}

void RenderingSystem::drawShapeLines(ecs::World* entityWorld) {
  if (!scene || entityWorld == nullptr || entityWorld->entities == nullptr) return;
  const VECTOR2 focus = scene->getCameraFocusPosition();
  const ecs::Entity* cameraEntity = scene->camera.get();
  const Camera* camera = cameraEntity != nullptr ? cameraEntity->getComponent<Camera>() : nullptr;
  const ecs::Entity* followed = camera != nullptr ? camera->target.get() : nullptr;
  const EditorSelection selection = currentEditorSelection();
  const int32_t admitted = selection.allGrounds ? -1 : selection.index;
  std::vector<DebugLine> lines;
  auto addSegments = [&lines](const DrawShape2d& shape, float bx, float by) {
    for (const DrawShape2d::Line& s : shape.lines) {
      lines.push_back({s.x1 + bx, s.y1 + by, s.x2 + bx, s.y2 + by, kShapeColour});
    }
  };
  ecs::ComponentRange shapes(entityWorld->entities, ecs::componentTypeId<DrawShape2d>());
  for (ecs::Entity* entity : shapes) {
    const DrawShape2d& shape = *entity->getComponent<DrawShape2d>();
    const bool isCamera = entity == cameraEntity;
    if (followed != nullptr) {
      float by = focus.y;
      const GroundInfo* info = followed->getComponent<GroundInfo>();
      bool found = false;
      const float height = shapeBaselineHeight(info != nullptr ? info->ground.get() : nullptr, focus.x, found);
      if (isCamera && found) by = height;
      addSegments(shape, focus.x, by);
    } else {
      float by = focus.y;
      for (int32_t g = 0; g < scene->groundCount(); ++g) {
        if (admitted >= 0 && g != admitted) continue;
        const ecs::Entity* ground = scene->getGround(g).get();
        if (ground == nullptr) continue;
        bool found = false;
        const float height = shapeBaselineHeight(ground, focus.x, found);
        if (isCamera && found) by = height;
        addSegments(shape, focus.x, by);
      }
    }
    drawLines(lines);
    lines.clear();
  }
}

void RenderingSystem::drawLines(const std::vector<DebugLine>& lines) {
  LineMesh* mesh = currentGame() != nullptr ? currentGame()->getLineMesh() : nullptr;
  if (mesh != nullptr && !lines.empty()) mesh->setLines(lines);
}

}  // namespace zqv
