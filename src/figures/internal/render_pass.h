// The figures mode's 3D drawing: rockets, waiting rockets and tower shots,
// the figures' shadows, the skinned figures with their frozen look, ice
// blocks, fire and the towers, each mesh through a draw callback with a
// copy of its block; and the orientation and block helpers it uses.
#pragma once

#include <functional>

#include "math/matrix.h"
#include "math/vector.h"

namespace zqv {

class cDrawQueryList;
class cMesh;
class cSoldierManager;
struct sMeshRenderState;

class cFiguresRenderPass {
 public:
  // Draws the mesh with the block.
  using DrawCallback = std::function<void(cMesh*, sMeshRenderState*)>;

  explicit cFiguresRenderPass(cSoldierManager& manager) : s_(manager) {}
  cFiguresRenderPass(const cFiguresRenderPass&) = delete;
  cFiguresRenderPass& operator=(const cFiguresRenderPass&) = delete;

  // The figures, then the weather, then the particles.
  void render();
  void RenderFiguresOnly();
  // Rockets, waiting rockets, shots, shadows, figures, ice and fire,
  // towers; each mesh through draw with a copy of its block (figures, ice
  // and towers queued while a draw-query list fills). Holds the manager's
  // lock.
  void RenderFigures(const DrawCallback& draw);
  // cMesh::RenderWith when both are set.
  static DrawCallback DefaultDraw();
  // Z along from -> to; no translation.
  static MATRIX4 TwoPointOrientation(const VECTOR3& from, const VECTOR3& to);
  // X along the heading turned by angle about y; at position.
  static MATRIX4 HeadingOrientation(const VECTOR3& position, const VECTOR3& heading, float angle);
  // The engine's float check on a placement's rotation rows (limit 100)
  // and translation (finite).
  static void CheckPlacement(MATRIX4* matrix);
  // A skinned mesh's shader becomes its "_skinning_dynamics" variant.
  static void ApplySkinnedShader(cMesh* mesh, sMeshRenderState* block);
  // Slot 0's texture becomes its "_freeze" variant.
  static void ApplyFreezeTexture(sMeshRenderState* block);
  // "_base" meshes on the base matrix, the others on the upper one.
  static void ApplyTowerMatrix(cMesh* mesh, sMeshRenderState* block, const MATRIX4& upper, const MATRIX4& base);

 private:
  // RenderFigures' steps; queue is the filling draw-query list or null.
  void RenderRocketsAndShots(const DrawCallback& draw);
  void RenderShadows(const DrawCallback& draw);
  void RenderSkinnedFigures(const DrawCallback& draw, cDrawQueryList* queue);
  void RenderIceAndFire(const DrawCallback& draw, cDrawQueryList* queue, bool explosionsOn);
  void RenderTowers(const DrawCallback& draw, cDrawQueryList* queue, bool explosionsOn);

  cSoldierManager& s_;
};

}  // namespace zqv
