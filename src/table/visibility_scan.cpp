// The script load job and the scan for meshes that the script's mesh
// commands show and hide: the loader keeps those out of the merged batches,
// so they can still be switched one by one.
#include <tinyxml2.h>

#include <algorithm>
#include <string_view>

#include "script/event_base.h"
#include "table/load_jobs.h"
#include "table/table.h"

namespace zqv {

namespace {

bool Named(const tinyxml2::XMLElement* element, const char* name) {
  const char* own = element->Name();
  return own != nullptr && std::string_view(own) == name;
}

// The children of one mesh command: "set" starts a selection, "add" grows
// it, "visible" hands it over. A "set" or "add" that lacks a name is passed
// over, as the script's own mesh command does.
void ScanMeshCommand(const tinyxml2::XMLElement* command, MeshNamePairs& pairs) {
  MeshNamePairs selection;
  for (const tinyxml2::XMLElement* child = command->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    const bool set = Named(child, "set");
    if (set || Named(child, "add")) {
      const char* object = child->Attribute("object");
      const char* mesh = child->Attribute("mesh");
      if (object == nullptr || mesh == nullptr) continue;
      if (set) selection.clear();
      selection.emplace_back(object, mesh);
    } else if (Named(child, "visible")) {
      pairs.insert(pairs.end(), selection.begin(), selection.end());
    }
  }
}

}  // namespace

void ScanMeshVisibility(const tinyxml2::XMLElement* element, MeshNamePairs& pairs) {
  for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    if (Named(child, "do")) {
      const char* type = child->Attribute("type");
      if (type != nullptr && std::string_view(type) == "mesh") ScanMeshCommand(child, pairs);
    } else {
      ScanMeshVisibility(child, pairs);
    }
  }
}

void SortMeshVisibility(MeshNamePairs& pairs) {
  std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
}

void loadScriptJob(cRivovidTable* table, const std::string& scriptFolder, MeshNamePairs& pairs) {
  table->script = new XMLEventBase(table->kernel, scriptFolder + table->filePrefix);
  for (const tinyxml2::XMLDocument* document : table->script->getDocuments()) {
    const tinyxml2::XMLElement* root = document != nullptr ? document->RootElement() : nullptr;
    if (root == nullptr) continue;
    for (const tinyxml2::XMLElement* child = root->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
      ScanMeshVisibility(child, pairs);
    }
  }
  SortMeshVisibility(pairs);
}

}  // namespace zqv
