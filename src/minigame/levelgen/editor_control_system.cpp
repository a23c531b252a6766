#include "minigame/systems/editor_control_system.h"

#include <box2d/b2_fixture.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "minigame/components/spatial_components.h"
#include "minigame/components/view_components.h"
#include "minigame/factory/entity_factory.h"
#include "minigame/framework/ecs/component_manager.h"
#include "minigame/render/height_map_tool.h"
#include "minigame/render/terrain_shaper.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"
#include "minigame/systems/height_bitmap.h"

namespace zqv {

float raisedCosine(float a, float b, float t) { return a + (b - a) * (0.5f - 0.5f * std::cos(2.0f * 3.14159265f * t)); }

EditorControlSystem::EditorControlSystem() : input(std::make_unique<KernelEditorInput>()) {}

EditorControlSystem::~EditorControlSystem() = default;

void EditorControlSystem::setScene(ecs::World* entityWorld, const util::smartPtr<Scene>& current) {
  SystemStub::setScene(entityWorld, current);
  mouseHeld[0] = mouseHeld[1] = 0;
  mousePressed[0] = mousePressed[1] = 0;
  allGrounds = false;
  selectedGround = scene ? scene->groundsPart().currentGround : 0;
}

antMenu* EditorControlSystem::frontEndOf() const { return frontEnd != nullptr ? frontEnd : currentFrontEnd(); }

VECTOR2 EditorControlSystem::cameraFocusPosition() const {
  return scene ? scene->getCameraFocusPosition() : VECTOR2{0, 0};
}

VECTOR2 EditorControlSystem::screenToWorld(float x, float y) const {
  return scene ? scene->screenToWorld(x, y) : VECTOR2{0, 0};
}

int32_t EditorControlSystem::trackLength() const {
  const antMenu* menu = frontEndOf();
  return menu != nullptr ? menu->trackLength : 0;
}

namespace {

std::pair<std::vector<float>::iterator, bool> findNear(std::vector<float>& used, float x, float radius) {
  for (auto it = used.begin(); it != used.end(); ++it) {
    if (std::fabs(x - *it) < radius) return {it, false};
  }
  return {used.end(), true};
}

// F1 to F6: a bump of the amount over the radius in samples.
struct Bump {
  int32_t key;
  float amount;
  float radius;
};
constexpr Bump kBumps[] = {
    {editor_keys::kF1, -0.1f, 10.0f},    {editor_keys::kF1 + 1, 0.1f, 10.0f},  {editor_keys::kF1 + 2, -0.5f, 20.0f},
    {editor_keys::kF1 + 3, 0.5f, 20.0f}, {editor_keys::kF1 + 4, -1.0f, 50.0f}, {editor_keys::kF1 + 5, 1.0f, 50.0f},
};

}  // namespace

std::pair<std::vector<float>::iterator, bool> EditorControlSystem::findUsedPositionNear15(float x) {
  return findNear(usedPositions, x, 15.0f);
}

std::pair<std::vector<float>::iterator, bool> EditorControlSystem::findUsedPositionNear30(float x) {
  return findNear(usedPositions, x, 30.0f);
}

bool EditorControlSystem::pressed(int32_t key) const { return input->keyState(key) == editor_keys::kStatePressed; }

const uint8_t* EditorControlSystem::updateMouseButtons() {
  for (int i = 0; i < 2; ++i) {
    mousePressed[i] = 0;
    if (!input->mouseButtonDown(i)) {
      mouseHeld[i] = 0;
    } else if (mouseHeld[i] == 0) {
      mousePressed[i] = 1;
      mouseHeld[i] = 1;
    }
  }
  return mousePressed;
}

void EditorControlSystem::update(ecs::World* entityWorld, double) {
  updateMouseButtons();
  if (!scene) return;
  Scene& sc = *scene;

  if (pressed(editor_keys::kTab)) allGrounds = !allGrounds;
  const int32_t count = sc.groundCount();
  // Without grounds the selection keys have nothing to pick.
  if (!allGrounds && count > 0) {
    if (pressed(editor_keys::kPageUp)) selectedGround = (selectedGround + 1) % count;
    if (pressed(editor_keys::kPageDown)) {
      selectedGround -= 1;
      if (selectedGround < 0) selectedGround = count - 1;
    }
  }

  std::vector<EntityHandle> working;
  if (allGrounds) {
    for (int32_t j = 0; j < count; ++j) working.push_back(sc.getGround(j));
  } else {
    working.push_back(sc.getGround(selectedGround));
  }

  for (size_t j = 0; j < working.size(); ++j) {
    if (!working[j].isAlive()) continue;
    if (pressed('2')) generateObjects(entityWorld, 9, 0.3f, 13);
    if (mousePressed[1] != 0) {
      const float px = input->pointerX();
      const float py = input->pointerY();
      const VECTOR2 point = sc.screenToWorld(px, py);
      std::vector<EntityHandle> hits;
      sc.entitiesAtPoint(hits, working[j], point);
      for (EntityHandle& hit : hits) {
        if (ecs::Entity* alive = hit.get()) alive->destroy();
      }
    }
    if (pressed('B')) {
      const ecs::Entity* ground = working[j].get();
      const HeightMap2d* map = ground != nullptr ? ground->getComponent<HeightMap2d>() : nullptr;
      if (map != nullptr) {
        std::vector<float> values = map->heights;
        const auto [lo, hi] = profileMinMax(values);
        const float range = std::max(hi - lo, 0.001f);
        for (float& v : values) v = (v - lo) / range;
        writeHeightBitmap("height" + std::to_string(j) + ".bmp", values.data(), values.data() + values.size(), 1,
                          static_cast<int32_t>(values.size()), 0.0f);
      }
    }
  }

  // A SHIFT pressed in this very frame is not yet held.
  if (pressed('G') && input->keyState(editor_keys::kLeftShift) == editor_keys::kStateHeld)
    generateObjects(entityWorld, 9, 0.3f, 13);
  if (pressed('S')) sc.saveLevel();
  if (pressed('L')) sc.loadLevel(sc.frontEndValues().levelNumber, 1);

  const float x = sc.getCameraFocusPosition().x;
  for (const EntityHandle& ground : working) {
    if (ground.isAlive()) applyBrushKeys(ground, x);
  }

  if (pressed('C')) toggleCamera();
}

void EditorControlSystem::applyBrushKeys(const EntityHandle& ground, float x) {
  ecs::Entity* entity = ground.get();
  HeightMap2d* map = entity != nullptr ? entity->getComponent<HeightMap2d>() : nullptr;
  if (map == nullptr) return;
  const float step = map->spacing;
  EntityFactory factory(scene.get(), world);
  auto rebuild = [&] { factory.rebuildGroundChain(map->world, ground, scene->groundFilter(ground)); };
  HeightMapTool tool(map->heights, step);

  if (pressed('H')) {
    tool.reverse();
    rebuild();
  }
  for (const Bump& bump : kBumps) {
    if (!pressed(bump.key)) continue;
    tool.raise(bump.amount, x, bump.radius * step);
    rebuild();
  }
  if (pressed(editor_keys::kF1 + 6)) {
    // The shaper works at its own spacing of 0.5, whatever the ground's.
    const TerrainShaper shaper = makeShaper();
    HeightMapTool(map->heights, shaper.sampleSpacing).flattenArray(map->heights, x, 50.0f * step);
    rebuild();
  }
  if (pressed(editor_keys::kF1 + 7)) {
    tool.flatten(x, 70.0f * step);
    rebuild();
  }
  if (pressed(editor_keys::kF1 + 8)) {
    tool.smooth(x, 20.0f * step, 2);
    rebuild();
  }
  if (pressed(editor_keys::kF1 + 9)) {
    tool.smooth(x, 70.0f * step, 5);
    rebuild();
  }
  if (pressed(editor_keys::kF1 + 10)) {
    tool.scale(0.9f);
    rebuild();
  }
  if (pressed(editor_keys::kF1 + 11)) {
    tool.scale(1.1f);
    rebuild();
  }
  if (pressed('M')) {
    tool.resample(1.1f);
    rebuild();
  }
}

void EditorControlSystem::toggleCamera() {
  ecs::Entity* cameraEntity = scene->camera.get();
  Camera* camera = cameraEntity != nullptr ? cameraEntity->getComponent<Camera>() : nullptr;
  if (camera == nullptr) return;
  if (const ecs::Entity* target = camera->target.get()) {
    const Position* at = target->getComponent<Position>();
    const VECTOR2 p = at != nullptr ? VECTOR2{at->x, at->y} : VECTOR2{0, 0};
    if (Position* own = cameraEntity->getComponent<Position>()) {
      own->x = p.x;
      own->y = p.y;
    } else {
      cameraEntity->addComponent<Position>(p.x, p.y);
    }
    scene->setPan(-p.x, p.y);
    camera->target = EntityHandle();
  } else if (scene->player.isAlive()) {
    camera->target = scene->player;
  }
}

}  // namespace zqv
