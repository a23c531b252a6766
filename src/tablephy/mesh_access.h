// What the physics objects read of (and write to) the cMesh they move, in
// one place. Every function takes a null mesh and then answers as for a
// mesh that has nothing: no name, default settings, no box, no texture, no
// geometry, identity matrices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math/matrix.h"
#include "math/vector.h"
#include "model/mesh_physics.h"

namespace zqv {

class cMesh;
class BPhysis_Object;

std::string MeshName(const cMesh* mesh);
sMeshSettings MeshSettings(const cMesh* mesh);
// The settings' shape code (Device), 0 without a mesh.
int32_t MeshShapeCode(const cMesh* mesh);
// Corners of the mesh's box under its local placement.
bool MeshMinMax(cMesh* mesh, VECTOR3& min, VECTOR3& max);
// Centre of the mesh's own box transformed by the matrix; false when the
// box holds nothing.
bool MeshTransformedBoxCentre(const cMesh* mesh, const MATRIX4& matrix, VECTOR3& centre);
// First texture coordinates of three vertices (indices relative to the
// mesh's first vertex), read under the vertex buffer's read lock.
bool MeshTexCoords(const cMesh* mesh, const int32_t vertices[3], float uv[3][2]);
// The render state exists and holds a texture in slot 0.
bool MeshHasTexture0(const cMesh* mesh);
// Positions of the mesh's vertex range and the triangles' indices (three
// per triangle, relative to the buffer's start), copied under the buffers'
// read locks; also the mesh's first vertex. False when either is empty or
// cannot be read.
bool MeshGeometry(const cMesh* mesh, std::vector<VECTOR3>& positions, std::vector<uint32_t>& indices,
                  uint32_t& firstVertex);
// The local placement (translation in the fourth row), the base placement
// and the matrix of the object entry the mesh belongs to.
MATRIX4 MeshLocalMatrix(const cMesh* mesh);
MATRIX4 MeshBaseMatrix(const cMesh* mesh);
MATRIX4 MeshParentMatrix(const cMesh* mesh);
// The mesh forgets its physics object when that is the object.
void MeshForgetPhysics(cMesh* mesh, const BPhysis_Object* object);

}  // namespace zqv
