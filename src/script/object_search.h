// Meshes of the table's models as the script names them: by object and
// mesh name, exactly or by wildcard patterns ('*' any run, '?' one
// character) over the object manager's registration order.
#pragma once

#include <functional>
#include <string>

namespace zqv {

class cManObject;
class cMesh;

// Every mesh matching meshPattern of every registered object matching
// objectPattern, objects in registration order and meshes in model order,
// until visit answers false. A manager without a match for the object
// pattern warns once (its first search).
void ForEachPatternMesh(cManObject* objects, const std::string& objectPattern, const std::string& meshPattern,
                        const std::function<bool(cMesh* mesh)>& visit);

// The first mesh ForEachPatternMesh meets, or null.
cMesh* FindPatternMesh(cManObject* objects, const std::string& objectPattern, const std::string& meshPattern);

// The mesh of exactly that name in the object of exactly that name; null
// when either is missing (the manager reports a missing object).
cMesh* FindNamedMesh(cManObject* objects, const std::string& objectName, const std::string& meshName);

}  // namespace zqv
