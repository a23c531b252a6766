// The world renderer's terrain meshes: the height field a slot's terrain
// projector is built from, and the cut of the projector's meshes into a
// near and a far part and their reduction, each making new buffers on the
// worker that wait for the main thread to attach them.
#pragma once

#include <cstdint>
#include <vector>

#include "minigame/world/jzvrender.h"

namespace zqv {

class WorldTerrainMeshes {
 public:
  explicit WorldTerrainMeshes(jzvrender& renderer) : r(renderer) {}
  WorldTerrainMeshes(const WorldTerrainMeshes&) = delete;
  WorldTerrainMeshes& operator=(const WorldTerrainMeshes&) = delete;

  // columns x 38 floats over the build input's profile, row-major; the
  // caller deletes it with delete[].
  float* buildTerrainHeightField();
  // The same over a given profile (two samples per unit) for the build range.
  float* heightFieldFromProfile(const std::vector<float>& heights);
  // The terrain model of the current slot (its first projector's); null when none.
  cObjectEntry* terrainModel();
  // The triangles of the mesh on one side of depth (those straddling it on
  // both), with the unused vertices dropped.
  cDrawBuffer* cutMesh(cMesh* mesh, float depth, int32_t keepNear);
  void splitTerrainMeshes(float depth, float spare, int32_t makeCopy, int32_t deferred);
  // The near copies into the slot's mesh list, then the far parts.
  void splitTerrainMeshesTwice(int32_t deferred);
  void reduceTerrainMeshes(int32_t deferred);

  // The height field's size and end sample, set by heightFieldFromProfile.
  float terrainColumns = 0;
  float terrainRows = 0;
  float terrainEnd = 0;
  float terrainRows2 = 0;
  // The shadow and scenery chunks' width in units; the particle set-up sets it.
  float chunkWidth = 0;
  // Buffers made on the worker: the cut's and the reduction's, for the main
  // thread to attach (applyPendingMeshes).
  qvector<PendingMesh> pendingMeshes;
  qvector<PendingMesh> pendingMeshes2;

 private:
  jzvrender& r;
};

}  // namespace zqv
