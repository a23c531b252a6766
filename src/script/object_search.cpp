#include "script/object_search.h"

#include "model/object_entry.h"
#include "model/object_manager.h"

namespace zqv {

void ForEachPatternMesh(cManObject* objects, const std::string& objectPattern, const std::string& meshPattern,
                        const std::function<bool(cMesh* mesh)>& visit) {
  if (objects == nullptr) return;
  for (cObjectEntry* object = objects->SearchNext(objectPattern, nullptr); object != nullptr;
       object = objects->SearchNext(objectPattern, object)) {
    for (cMesh* mesh = object->FindMesh(meshPattern, nullptr); mesh != nullptr;
         mesh = object->FindMesh(meshPattern, mesh)) {
      if (!visit(mesh)) return;
    }
  }
}

cMesh* FindPatternMesh(cManObject* objects, const std::string& objectPattern, const std::string& meshPattern) {
  cMesh* found = nullptr;
  ForEachPatternMesh(objects, objectPattern, meshPattern, [&found](cMesh* mesh) {
    found = mesh;
    return false;
  });
  return found;
}

cMesh* FindNamedMesh(cManObject* objects, const std::string& objectName, const std::string& meshName) {
  if (objects == nullptr) return nullptr;
  cObjectEntry* object = objects->Search(objectName);
  return object != nullptr ? object->GetMesh(meshName) : nullptr;
}

}  // namespace zqv
