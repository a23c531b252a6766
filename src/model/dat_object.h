// The reader (and writer) of the engine's own model files: folder + name +
// ".mat" (materials, see dat_material.h), ".dat" (geometry) and, optionally,
// ".ani" (skeleton and animations). One reader fills one object entry: a mesh
// per DAT record, each with its own vertex and index buffer, placement
// matrices, draw buffer and textures.
//
// DAT file, little-endian: "AHOF", the version as four decimal digits (2, 3
// or 4), then mesh records up to the end of the file:
//   L, name (L bytes; L <= 0: none), M, M matrices (16 floats, row by row),
//   [v4: pivot matrix], V, V positions, I, I indices (triangles, each < V),
//   Nn (0 or V), normals, material flag [Lm (<= 254), material name],
//   Nt (0 or V), uv pairs, [v3, v4: Nt2 (0 or V), second uv pairs].
// Anything else fails the file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "model/model_reader.h"

namespace zqv {

class cManTexture;
class cMesh;
class cObjectEntry;
class cXKernel;
struct cDatMaterial;

class cDATObject {
 public:
  // Logs "Init cDATObject" (TRACE).
  cDATObject(cXKernel* kernel, cObjectEntry* target);
  ~cDATObject();
  cDATObject(const cDATObject&) = delete;
  cDATObject& operator=(const cDATObject&) = delete;

  // The folder ends with its separator. Materials, geometry, the name index,
  // then the animations when the ".ani" file exists. 1 when read, else 0.
  // dynamic selects the buffer flags (4 when set, else 2).
  int32_t Load(const std::string& folder, const std::string& name, int32_t dynamic);
  // 1 also when there is no ".mat" file; 0 for a file that is not one.
  int32_t ReadMaterials(const std::string& folder, const std::string& name, int32_t dynamic);
  // Appends the file's meshes to the target; on any failure the meshes made
  // are deleted and the target's list is left as it was (0).
  int32_t ReadGeometry(const std::string& folder, const std::string& name, int32_t dynamic);
  // The skins, skeleton and animations (dat_animations.cpp): 1 when read;
  // 0, with the entry unchanged, for a file that does not open or is not
  // one (logged).
  int32_t ReadAnimations(const std::string& folder, const std::string& name, int32_t dynamic);

  // Writes the target as a ".mat" and a version-3 ".dat" file that Load
  // reads back: 1 when both were written, 0 otherwise.
  int32_t Save(const std::string& folder, const std::string& name, int32_t unused);
  // One material per distinct slot-0 texture, named after it; the list stays
  // for WriteGeometry. 0 when the file does not open.
  int32_t WriteMaterials(const std::string& folder, const std::string& name, int32_t unused);
  // One record per mesh with its composed matrix; 0 when the file does not
  // open or a mesh's buffers cannot be read.
  int32_t WriteGeometry(const std::string& folder, const std::string& name, int32_t unused);

  cDatMaterial* GetMaterials() const { return m_materials.get(); }

 private:
  // Clears the mesh's eight slots, then fills 0 to 3 from the named material
  // (atlas item or texture manager). hasMaterial is the record's flag.
  void BindMaterial(cMesh* mesh, bool hasMaterial, const std::string& materialName, int32_t vertexCount,
                    int32_t texCoordCount, const std::string& folder);

  std::unique_ptr<cDatMaterial> m_materials;
  cXKernel* m_kernel;
  cManTexture* m_textureManager;
  cObjectEntry* m_target;  // not owned
};

// The model reader the object manager's entries read through
// (SetModelReader): a cDATObject per load attempt.
class cDATModelReader : public iModelReader {
 public:
  int32_t Load(cObjectEntry* entry, const std::string& folder, const std::string& name, int32_t kind) override;
};

// The kernel's instance, for SetModelReader.
iModelReader* GetDATModelReader();

}  // namespace zqv
