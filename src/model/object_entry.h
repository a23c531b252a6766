// One model: a named entry of the object manager that owns a list of meshes
// and the object's own matrix. So far only what the meshes ask of their
// object: its matrix and a lookup of its meshes by name.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/resource_manager.h"
#include "math/matrix.h"

namespace zqv {

class cMesh;

// The family tag of object entries in their manager.
enum OBJECT_TYPE : int32_t {};

class cObjectEntry : public cManagerEx<OBJECT_TYPE, cObjectEntry> {
 public:
  cObjectEntry() { MatrixIdentity(&m_matrix); }
  // Deletes the meshes of the list.
  ~cObjectEntry() override;

  cMesh* GetFirstMesh() const { return m_firstMesh; }
  // The list continues through each mesh's Next; the entry owns it.
  void SetFirstMesh(cMesh* mesh) { m_firstMesh = mesh; }
  // The last mesh of the list with exactly that name; null when none.
  cMesh* GetMesh(const std::string& name) const;

  void SetMatrix(const MATRIX4& matrix) { m_matrix = matrix; }
  void GetMatrix(MATRIX4* out) const { *out = m_matrix; }
  const MATRIX4* GetMatrixPtr() const { return &m_matrix; }

 private:
  cMesh* m_firstMesh = nullptr;
  MATRIX4 m_matrix;
};

}  // namespace zqv
