#include "tablephy/mesh_access.h"

#include "gfx/index_buffer.h"
#include "gfx/vertex_buffer.h"
#include "math/matrix_values.h"
#include "model/buffer_lock.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/render_state.h"

namespace zqv {

namespace {

// The mesh's vertex range lies inside its buffer.
bool RangeFits(const cMesh& mesh, const cVertexBuffer& buffer) {
  return mesh.FirstVertex >= 0 && mesh.VertexCount >= 0 &&
         mesh.FirstVertex + mesh.VertexCount <= buffer.GetActiveCount();
}

}  // namespace

std::string MeshName(const cMesh* mesh) { return mesh != nullptr ? mesh->Name : std::string(); }

sMeshSettings MeshSettings(const cMesh* mesh) { return mesh != nullptr ? mesh->l_pPhySettings : sMeshSettings(); }

int32_t MeshShapeCode(const cMesh* mesh) { return mesh != nullptr ? mesh->l_pPhySettings.Device : 0; }

bool MeshMinMax(cMesh* mesh, VECTOR3& min, VECTOR3& max) {
  if (mesh == nullptr) return false;
  mesh->GetMinMax(&min, &max);
  return true;
}

bool MeshTransformedBoxCentre(const cMesh* mesh, const MATRIX4& matrix, VECTOR3& centre) {
  if (mesh == nullptr) return false;
  sBoundingBox box;
  box.Copy(mesh->LocalBounds);
  // A reset box has its minimum above its maximum.
  if (box.Min.x > box.Max.x || box.Min.y > box.Max.y || box.Min.z > box.Max.z) return false;
  box.Transform(matrix);
  centre = box.GetCenter();
  return true;
}

bool MeshTexCoords(const cMesh* mesh, const int32_t vertices[3], float uv[3][2]) {
  if (mesh == nullptr || mesh->VertexBuffer == nullptr || !RangeFits(*mesh, *mesh->VertexBuffer)) return false;
  for (int i = 0; i < 3; ++i) {
    if (vertices[i] < 0 || vertices[i] >= mesh->VertexCount) return false;
  }
  cLockedElements<const GFXVertexBuffer> locked(mesh->VertexBuffer, BUFFER_LOCK_READ);
  if (!locked) return false;
  for (int i = 0; i < 3; ++i) {
    const GFXVertexBuffer& v = locked[static_cast<size_t>(mesh->FirstVertex + vertices[i])];
    uv[i][0] = v.u;
    uv[i][1] = v.v;
  }
  return true;
}

bool MeshHasTexture0(const cMesh* mesh) {
  return mesh != nullptr && mesh->RenderState != nullptr && mesh->GetTexture(0) != nullptr;
}

bool MeshGeometry(const cMesh* mesh, std::vector<VECTOR3>& positions, std::vector<uint32_t>& indices,
                  uint32_t& firstVertex) {
  positions.clear();
  indices.clear();
  if (mesh == nullptr || mesh->VertexBuffer == nullptr || mesh->IndexBuffer == nullptr) return false;
  if (!RangeFits(*mesh, *mesh->VertexBuffer) || mesh->VertexCount == 0) return false;
  {
    cLockedElements<const GFXVertexBuffer> vertices(mesh->VertexBuffer, BUFFER_LOCK_READ);
    if (!vertices) return false;
    positions.reserve(static_cast<size_t>(mesh->VertexCount));
    for (int32_t i = 0; i < mesh->VertexCount; ++i) {
      const GFXVertexBuffer& v = vertices[static_cast<size_t>(mesh->FirstVertex + i)];
      positions.push_back({v.x, v.y, v.z});
    }
  }
  const int32_t count = mesh->IndexBuffer->GetActiveCount();
  if (count < 3) return false;
  cLockedElements<const unsigned int> locked(mesh->IndexBuffer, BUFFER_LOCK_READ);
  if (!locked) return false;
  indices.assign(locked.Get(), locked.Get() + count);
  firstVertex = static_cast<uint32_t>(mesh->FirstVertex);
  return true;
}

MATRIX4 MeshLocalMatrix(const cMesh* mesh) { return mesh != nullptr ? mesh->LocalMatrix : IdentityMatrix(); }

MATRIX4 MeshBaseMatrix(const cMesh* mesh) { return mesh != nullptr ? mesh->BaseMatrix : IdentityMatrix(); }

MATRIX4 MeshParentMatrix(const cMesh* mesh) {
  MATRIX4 m = IdentityMatrix();
  if (mesh != nullptr && mesh->GetParent() != nullptr) mesh->GetParent()->GetMatrix(&m);
  return m;
}

void MeshForgetPhysics(cMesh* mesh, const BPhysis_Object* object) {
  if (mesh != nullptr && mesh->GetPhysics() == object) mesh->SetPhysics(nullptr);
}

}  // namespace zqv
