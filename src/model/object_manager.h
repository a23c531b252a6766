// The model manager component: object entries by name, shared by everything
// that asks for them, and the mesh being drawn. Loading models comes with
// the model readers.
#pragma once

#include "gfx/resource_manager.h"
#include "model/object_entry.h"

namespace zqv {

class cMesh;

class cManObject : public cManagerThreadSafe<cObjectEntry> {
 public:
  cManObject() : cManagerThreadSafe<cObjectEntry>(COLLECT_MODELS) {}
  // The entries' meshes still ask for the current mesh while they go.
  ~cManObject() override { Shutdown(); }

  // The mesh being drawn; a mesh clears it when it is deleted.
  cMesh* GetCurrentMesh() const { return m_currentMesh; }
  void SetCurrentMesh(cMesh* mesh) { m_currentMesh = mesh; }

 private:
  cMesh* m_currentMesh = nullptr;
};

}  // namespace zqv
