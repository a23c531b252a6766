// A table mesh that collides with its own triangles: playfield, walls,
// ramps, rubbers, targets, and the moving parts (flippers, spinners, gates)
// with their joint to the world's anchor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tablephy/xphysics_object.h"

namespace zqv {

namespace phy {
class c_mesh;
}  // namespace phy

// Splits M into a scale S (the lengths of its first three rows) and a rigid
// R (those rows made unit, translation kept), so that M = S x R.
void splitScale(const MATRIX4& m, MATRIX4& scale, MATRIX4& rigid);

class XPhysis_Mesh : public XPhysis_Object {
 public:
  // Static, kinematic and detector meshes get a fixed collider; dynamic
  // ones a movable body at their pivot, a joint and (flippers) a motor.
  XPhysis_Mesh(BPhysis* world, const std::string& name, int32_t kind, cMesh* mesh);
  ~XPhysis_Mesh() override;

  // The engine mesh over the mesh's triangles, its vertices scaled by the
  // scale of the mesh's placement; centroid is the area-weighted centre,
  // and hasCentroid false when the triangles have no area.
  phy::c_mesh* buildCollisionMesh(VECTOR3& centroid, bool& hasCentroid);
  void addStaticCollider(BPhysis* world);
  void addDynamicCollider(BPhysis* world);

  const std::vector<VECTOR3>& getCollisionPositions() const { return m_positions; }
  const std::vector<int32_t>& getCollisionIndices() const { return m_triangles; }

 private:
  // The collider both kinds share: the geom over the collision mesh, its
  // filter and its material. False when the mesh gave no triangles.
  bool makeCollider(VECTOR3& centroid, bool& hasCentroid);
  // The object's matrix and local offset from the mesh's placement.
  void place();
  void settle();

  // Read in place by the engine mesh; live as long as the object.
  std::vector<VECTOR3> m_positions;
  std::vector<int32_t> m_triangles;
};

}  // namespace zqv
