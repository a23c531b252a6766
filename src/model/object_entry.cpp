#include "model/object_entry.h"

#include "model/mesh.h"

namespace zqv {

cObjectEntry::~cObjectEntry() {
  for (cMesh* mesh = m_firstMesh; mesh != nullptr;) {
    cMesh* next = mesh->Next;
    delete mesh;
    mesh = next;
  }
  m_firstMesh = nullptr;
}

cMesh* cObjectEntry::GetMesh(const std::string& name) const {
  cMesh* found = nullptr;
  for (cMesh* mesh = m_firstMesh; mesh != nullptr; mesh = mesh->Next) {
    if (!mesh->Name.empty() && mesh->Name == name) found = mesh;
  }
  return found;
}

}  // namespace zqv
