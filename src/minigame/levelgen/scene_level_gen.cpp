// The scene's doors into the level editor system's generators: each passes
// the scene's world to the game object's editor slot (nothing without one).
#include <cstdio>

#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"
#include "minigame/systems/editor_control_system.h"

namespace zqv {

namespace {

EditorControlSystem* editorSystem() {
  return currentGame() != nullptr && currentGame()->editorControl ? currentGame()->editorControl.get() : nullptr;
}

}  // namespace

void Scene::generateObjects(int32_t roughness, float slope, uint32_t seed) {
  if (EditorControlSystem* editor = editorSystem()) editor->generateObjects(world, roughness, slope, seed);
}

void Scene::regenerateLevel(uint32_t seed, int32_t roughness, float slope) { generateObjects(roughness, slope, seed); }

void Scene::regenerateFromExit(uint32_t seed, int32_t roughness, float slope) {
  if (EditorControlSystem* editor = editorSystem()) editor->generateObjectsFromExit(world, roughness, slope, seed);
}

void Scene::roughenGround() {
  if (EditorControlSystem* editor = editorSystem()) editor->roughenCurrentGround(world);
}

void Scene::extendTerrain(uint32_t seed, int32_t roughness, float slope, int32_t length, int32_t* firstNewSample) {
  if (EditorControlSystem* editor = editorSystem()) {
    editor->generateTerrainChunk(world, roughness, slope, seed, length, firstNewSample);
  }
}

void Scene::placePowerups(int32_t seed, int32_t x0, int32_t x1) {
  if (EditorControlSystem* editor = editorSystem()) editor->placePowerups(world, seed, x0, x1);
}

void Scene::placeStars(int32_t seed, int32_t x0, int32_t x1) {
  if (EditorControlSystem* editor = editorSystem()) editor->placeStars(world, seed, x0, x1);
}

void Scene::placeFuel(int32_t seed, int32_t x0, int32_t x1) {
  if (EditorControlSystem* editor = editorSystem()) editor->placeFuel(world, seed, x0, x1);
}

void Scene::placeHazards(int32_t seed, int32_t x0, int32_t x1, int32_t kinds) {
  if (EditorControlSystem* editor = editorSystem()) editor->placeHazards(world, seed, x0, x1, kinds);
}

void Scene::setTrackCells(int32_t from, int32_t to, int32_t flags, int32_t value) {
  for (int32_t cell = from / 10; cell < to / 10; ++cell) {
    if (cell < 0 || cell >= kTrackCells) continue;
    trackFlags[cell] = flags;
    trackValues[cell] = value;
  }
}

void Scene::loadLevel(int32_t level, int32_t) { std::printf("loadLevel %d\n", level); }

void Scene::saveLevel() {}

}  // namespace zqv
