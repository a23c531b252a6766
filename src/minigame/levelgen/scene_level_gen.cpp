// The scene's doors into the level editor system's generators: each passes
// the scene's world to the game object's editor slot (nothing without one).
#include "minigame/state/internal/scene_level_gen.h"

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

void cSceneLevelGen::generateObjects(int32_t roughness, float slope, uint32_t seed) {
  if (EditorControlSystem* editor = editorSystem()) editor->generateObjects(scene_.world, roughness, slope, seed);
}

void cSceneLevelGen::regenerateLevel(uint32_t seed, int32_t roughness, float slope) {
  generateObjects(roughness, slope, seed);
}

void cSceneLevelGen::regenerateFromExit(uint32_t seed, int32_t roughness, float slope) {
  if (EditorControlSystem* editor = editorSystem())
    editor->generateObjectsFromExit(scene_.world, roughness, slope, seed);
}

void cSceneLevelGen::roughenGround() {
  if (EditorControlSystem* editor = editorSystem()) editor->roughenCurrentGround(scene_.world);
}

void cSceneLevelGen::extendTerrain(uint32_t seed, int32_t roughness, float slope, int32_t length,
                                   int32_t* firstNewSample) {
  if (EditorControlSystem* editor = editorSystem()) {
    editor->generateTerrainChunk(scene_.world, roughness, slope, seed, length, firstNewSample);
  }
}

void cSceneLevelGen::placePowerups(int32_t seed, int32_t x0, int32_t x1) {
  if (EditorControlSystem* editor = editorSystem()) editor->placePowerups(scene_.world, seed, x0, x1);
}

void cSceneLevelGen::placeStars(int32_t seed, int32_t x0, int32_t x1) {
  if (EditorControlSystem* editor = editorSystem()) editor->placeStars(scene_.world, seed, x0, x1);
}

void cSceneLevelGen::placeFuel(int32_t seed, int32_t x0, int32_t x1) {
  if (EditorControlSystem* editor = editorSystem()) editor->placeFuel(scene_.world, seed, x0, x1);
}

void cSceneLevelGen::placeHazards(int32_t seed, int32_t x0, int32_t x1, int32_t kinds) {
  if (EditorControlSystem* editor = editorSystem()) editor->placeHazards(scene_.world, seed, x0, x1, kinds);
}

void cSceneLevelGen::loadLevel(int32_t level, int32_t) { std::printf("loadLevel %d\n", level); }

void cSceneLevelGen::saveLevel() {}

void cSceneLevelGen::startGeneratedLevel() { rateValue = 20.0f; }

}  // namespace zqv
