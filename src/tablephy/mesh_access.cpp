#include "tablephy/mesh_access.h"

namespace zqv {

namespace {

sMeshAccess& Access() {
  static sMeshAccess access;
  return access;
}

// The matrix an entry reads, identity without one.
MATRIX4 ReadMatrix(bool (*read)(const cMesh*, MATRIX4&), const cMesh* mesh) {
  MATRIX4 m;
  MatrixIdentity(&m);
  if (mesh != nullptr && read != nullptr) read(mesh, m);
  return m;
}

}  // namespace

void SetMeshAccess(const sMeshAccess& access) { Access() = access; }
const sMeshAccess& GetMeshAccess() { return Access(); }

std::string MeshName(const cMesh* mesh) {
  const sMeshAccess& a = Access();
  return mesh != nullptr && a.name != nullptr ? a.name(mesh) : std::string();
}

sMeshPhysicsSettings MeshSettings(const cMesh* mesh) {
  sMeshPhysicsSettings s;
  const sMeshAccess& a = Access();
  if (mesh != nullptr && a.settings != nullptr) a.settings(mesh, s);
  return s;
}

bool MeshMinMax(const cMesh* mesh, VECTOR3& min, VECTOR3& max) {
  const sMeshAccess& a = Access();
  return mesh != nullptr && a.minMax != nullptr && a.minMax(mesh, min, max);
}

bool MeshTransformedBoxCentre(const cMesh* mesh, const MATRIX4& matrix, VECTOR3& centre) {
  const sMeshAccess& a = Access();
  return mesh != nullptr && a.transformedBoxCentre != nullptr && a.transformedBoxCentre(mesh, matrix, centre);
}

bool MeshTexCoords(const cMesh* mesh, const int32_t vertices[3], float uv[3][2]) {
  const sMeshAccess& a = Access();
  return mesh != nullptr && a.texCoords != nullptr && a.texCoords(mesh, vertices, uv);
}

bool MeshHasTexture0(const cMesh* mesh) {
  const sMeshAccess& a = Access();
  return mesh != nullptr && a.hasTexture0 != nullptr && a.hasTexture0(mesh);
}

bool MeshGeometry(const cMesh* mesh, std::vector<VECTOR3>& positions, std::vector<uint32_t>& indices,
                  uint32_t& firstVertex) {
  const sMeshAccess& a = Access();
  return mesh != nullptr && a.geometry != nullptr && a.geometry(mesh, positions, indices, firstVertex);
}

MATRIX4 MeshLocalMatrix(const cMesh* mesh) { return ReadMatrix(Access().localMatrix, mesh); }
MATRIX4 MeshBaseMatrix(const cMesh* mesh) { return ReadMatrix(Access().baseMatrix, mesh); }
MATRIX4 MeshParentMatrix(const cMesh* mesh) { return ReadMatrix(Access().parentMatrix, mesh); }

void MeshSetPhysics(cMesh* mesh, BPhysis_Object* object) {
  const sMeshAccess& a = Access();
  if (mesh != nullptr && a.setPhysics != nullptr) a.setPhysics(mesh, object);
}

}  // namespace zqv
