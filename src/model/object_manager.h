// The model manager component: object entries registered once by name and
// shared by everything that asks for them, plus the fields through which
// the drawing code of the whole program meets: the draw list a render pass
// is collecting into, the mesh being drawn, and the texture-debug switch.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gfx/resource_manager.h"
#include "model/mesh_draw_seams.h"
#include "model/object_entry.h"

namespace zqv {

class cMesh;

class cManObject : public cManagerThreadSafe<cObjectEntry> {
 public:
  // Reads the "texdebug" switch.
  cManObject();
  // The entries' meshes still ask for the current mesh while they go.
  ~cManObject() override;

  // An empty entry registered under name (static), or the one registered
  // already. Never null.
  cObjectEntry* Create(const std::string& name, int32_t kind);
  // The entry registered under registrationName (the file name when that is
  // empty), loaded from folder and then from each search folder, the first
  // that yields the model; its path is the caller's folder whichever
  // succeeded. The registered entry when there is one; null when no folder
  // yields the model.
  cObjectEntry* Load(const std::string& folder, const std::string& fileName, const std::string& registrationName,
                     int32_t kind, int32_t skipRead);

  // Set by the scene renderer while it collects a pass; meshes then queue
  // themselves into it instead of drawing.
  iMeshDrawList* GetDrawQueryList() const { return m_drawQueryList; }
  void SetDrawQueryList(iMeshDrawList* list) { m_drawQueryList = list; }

  // The mesh being drawn; a mesh clears it when it is deleted.
  cMesh* GetCurrentMesh() const { return m_currentMesh; }
  void SetCurrentMesh(cMesh* mesh) { m_currentMesh = mesh; }

  // Empty slots draw the "xerror" texture instead of stopping the draw.
  bool GetTextureDebug() const { return m_textureDebug; }
  void SetTextureDebug(bool on) { m_textureDebug = on; }

  // The line batch every mesh's normals view shares, made on first use;
  // null while no maker is registered.
  iMeshLineBatch* GetNormalsLineBatch();

 private:
  iMeshDrawList* m_drawQueryList = nullptr;
  cMesh* m_currentMesh = nullptr;
  bool m_textureDebug = false;
  std::unique_ptr<iMeshLineBatch> m_normalsBatch;
};

}  // namespace zqv
