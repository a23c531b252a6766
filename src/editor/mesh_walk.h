// Walks over an object's meshes, all of them or those whose name matches a
// wildcard pattern, in list order.
#pragma once

#include <string>

#include "model/mesh.h"
#include "model/object_entry.h"

namespace zqv {

template <class Visit>
void ForEachMesh(cObjectEntry* object, Visit&& visit) {
  for (cMesh* mesh = object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) visit(mesh);
}

template <class Visit>
void ForEachMatch(cObjectEntry* object, const std::string& pattern, Visit&& visit) {
  for (cMesh* mesh = object->FindMesh(pattern, nullptr); mesh != nullptr; mesh = object->FindMesh(pattern, mesh)) {
    visit(mesh);
  }
}

}  // namespace zqv
