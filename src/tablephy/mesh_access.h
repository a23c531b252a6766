// What the physics objects read of (and write to) the cMesh they move.
//
// The mesh class lives in the model area; until it is there the physics
// reaches meshes through this table of functions. Every entry may be null,
// and each wrapper below then answers as for a mesh that has nothing: no
// name, shape code 0, no box, no texture, no geometry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math/matrix.h"
#include "math/vector.h"

namespace zqv {

class cMesh;
class BPhysis_Object;

// A mesh's physics settings, as the physics objects read them.
struct sMeshPhysicsSettings {
  int32_t device = 0;   // shape code
  int32_t physics = 0;  // 0 static, 1 dynamic, 2 dynamic invisible, 3 detector, 4 kinematic, 5 none
  std::string material = "lap";
  float mass = 0;
  int32_t limit = 0;
  float min = 0;
  float max = 50.0f;
  float direction = 1.0f;  // the joint axis value
  int32_t motor = 0;
  float motorVelocity = 0;
  float motorForce = 0;
};

struct sMeshAccess {
  std::string (*name)(const cMesh* mesh) = nullptr;
  bool (*settings)(const cMesh* mesh, sMeshPhysicsSettings& out) = nullptr;
  // Corners of the world bounding box.
  bool (*minMax)(const cMesh* mesh, VECTOR3& min, VECTOR3& max) = nullptr;
  // Centre of the stored box transformed by the matrix; false when the box
  // is not valid.
  bool (*transformedBoxCentre)(const cMesh* mesh, const MATRIX4& matrix, VECTOR3& centre) = nullptr;
  // First texture coordinates of three vertices (indices relative to the
  // mesh's first vertex), read under the vertex buffer's read lock.
  bool (*texCoords)(const cMesh* mesh, const int32_t vertices[3], float uv[3][2]) = nullptr;
  // The render state exists and holds a texture in slot 0.
  bool (*hasTexture0)(const cMesh* mesh) = nullptr;
  // Positions of the mesh's vertex range and the triangles' indices (three
  // per triangle, relative to the buffer's start), copied under the buffers'
  // read locks; also the mesh's first vertex.
  bool (*geometry)(const cMesh* mesh, std::vector<VECTOR3>& positions, std::vector<uint32_t>& indices,
                   uint32_t& firstVertex) = nullptr;
  // The mesh's local placement (translation in the fourth row), its base
  // placement, and the matrix of the object entry it belongs to.
  bool (*localMatrix)(const cMesh* mesh, MATRIX4& out) = nullptr;
  bool (*baseMatrix)(const cMesh* mesh, MATRIX4& out) = nullptr;
  bool (*parentMatrix)(const cMesh* mesh, MATRIX4& out) = nullptr;
  // The mesh forgets (or takes) its physics object.
  void (*setPhysics)(cMesh* mesh, BPhysis_Object* object) = nullptr;
};

void SetMeshAccess(const sMeshAccess& access);
const sMeshAccess& GetMeshAccess();

// Null-safe wrappers: a null mesh or a missing entry answers "nothing".
std::string MeshName(const cMesh* mesh);
sMeshPhysicsSettings MeshSettings(const cMesh* mesh);
bool MeshMinMax(const cMesh* mesh, VECTOR3& min, VECTOR3& max);
bool MeshTransformedBoxCentre(const cMesh* mesh, const MATRIX4& matrix, VECTOR3& centre);
bool MeshTexCoords(const cMesh* mesh, const int32_t vertices[3], float uv[3][2]);
bool MeshHasTexture0(const cMesh* mesh);
bool MeshGeometry(const cMesh* mesh, std::vector<VECTOR3>& positions, std::vector<uint32_t>& indices,
                  uint32_t& firstVertex);
// Identity for what is missing.
MATRIX4 MeshLocalMatrix(const cMesh* mesh);
MATRIX4 MeshBaseMatrix(const cMesh* mesh);
MATRIX4 MeshParentMatrix(const cMesh* mesh);
void MeshSetPhysics(cMesh* mesh, BPhysis_Object* object);

}  // namespace zqv
