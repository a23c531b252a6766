// The level object pass's inner parts: the state one call carries, the
// placement rules every kind shares, the kinds' drawing rules and what the
// pass keeps between calls.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "math/matrix.h"
#include "math/vector.h"

class b2Body;
class b2World;

namespace zqv {

class Scene;
class jzvrender;
class cObjectEntry;
class cMesh;
struct sParticleDesc;

namespace ecs {
class Entity;
}

// One look of a butterfly and its animation phase.
struct ButterflyState {
  int32_t variant = 0;  // 0 to 2
  float phase = 0;      // radians
};

// What the pass keeps between its calls, its part's own
// (WorldObjectPass::levelObjects): the smoke trail's counter, the depth of the last meteor
// drawn, the trailer's wheel pivot and the butterflies by entity.
struct LevelObjectState {
  int32_t smokeCounter = 0;
  float meteorDepth = 0;
  VECTOR3 trailerPivot{0, 0, 0};
  std::map<const ecs::Entity*, ButterflyState> butterflies;
};

// One call of the pass.
struct ObjectPass {
  jzvrender& renderer;
  Scene& scene;
  LevelObjectState& kept;  // what the pass keeps between its calls
  int32_t pass = 0;
  float cameraX = 0;
  bool golf = false;  // minigame type 7
  int32_t minigameType = 0;
  int32_t boxCounter = 0;
  int32_t logCounter = 0;
  b2World* layers[3] = {nullptr, nullptr, nullptr};
};

// One entity of the loop: its kind name and its main body (null without one).
struct PassEntity {
  ecs::Entity* entity = nullptr;
  const std::string& kind;
  b2Body* body = nullptr;
};

// --- matrices (row vectors: S · R · T scales, then turns, then moves) ---
MATRIX4 scaleMatrix(float s);
MATRIX4 scaleMatrix(float sx, float sy, float sz);
MATRIX4 translateMatrix(float x, float y, float z);
MATRIX4 rotateX(float angle);
MATRIX4 rotateY(float angle);
MATRIX4 rotateZ(float angle);

// --- placement shared by the kinds ---
// 15.5 unless the body's world is a layer world; then that layer's depth.
float bodyLayerDepth(const ObjectPass& pass, const b2Body* body);
// -1.2 for bit 0 of the GroundInfo flags, +1.2 for bit 1 (bit 1 wins).
float groundDepthOffset(const ecs::Entity* entity);
// The model by name on the renderer's model manager; null when not loaded.
cObjectEntry* findModel(const ObjectPass& pass, const char* name);
// Every mesh of the model with the matrix, each drawn at once.
void drawMeshes(cObjectEntry* model, const MATRIX4& matrix);
// The model's matrix set and the whole model drawn.
void drawWholeModel(cObjectEntry* model, const MATRIX4& matrix);
void drawMesh(cMesh* mesh, const MATRIX4& matrix);
// The current ground's height at x.
float currentGroundHeight(const Scene& scene, float x);

// --- the kinds' rules (each returns having drawn its entity or not) ---
// Static objects: the "object_" chain, swings, gates, fallen logs, lit rocks
// and logs, by the pass's dispatch order.
void drawStaticObjects(ObjectPass& pass, const PassEntity& item);
void drawBall(ObjectPass& pass, const PassEntity& item);
void drawProjectile(ObjectPass& pass, const PassEntity& item);
void drawButterfly(ObjectPass& pass, const PassEntity& item);
void drawBox(ObjectPass& pass, const PassEntity& item);
void drawTrailer(ObjectPass& pass, const PassEntity& item);
void drawChest(ObjectPass& pass, const PassEntity& item);
void drawBalloon(ObjectPass& pass, const PassEntity& item);
void drawGroundRocket(ObjectPass& pass, const PassEntity& item);
void drawBonus(ObjectPass& pass, const PassEntity& item);
// The smoke trail and the explosion burst, for every entity that reaches them.
void emitSmokeTrail(ObjectPass& pass, const PassEntity& item);
void emitExplosionBurst(ObjectPass& pass);
// After the loop: the lava fragments of the meteor impacts.
void drawLavaBursts(ObjectPass& pass);

// The alpha byte of the pass's particle colours.
uint32_t levelParticleAlpha(const jzvrender& renderer);
// A particle from its words: position, direction, shape p1 to p3, start
// angle, spin and colour.
sParticleDesc makeParticle(const VECTOR3& position, const VECTOR3& direction, float p1, float p2, float p3, float angle,
                           float spin, uint32_t colour);
// Red, green and blue g with the pass's alpha (0xAABBGGRR).
uint32_t greyColour(const jzvrender& renderer, uint32_t g);

}  // namespace zqv
