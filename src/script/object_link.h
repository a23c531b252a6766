// A table script as the model property files see it: the lamps their meshes
// light and the mesh events they define. Loaders make one over the table's
// script and hand it to LoadObjectXML.
#pragma once

#include <cstdint>
#include <string>

#include "model/object_properties.h"

namespace zqv {

class XMLEventBase;

class cScriptObjectLink : public iObjectScript {
 public:
  explicit cScriptObjectLink(XMLEventBase* script) : m_script(script) {}

  // XMLEventLamps::addMesh under the script lock: the mesh joins the lamp's
  // list and, below lamp 200, widens the effect rectangle. A number outside
  // the table or a null mesh changes nothing.
  void addMesh(int32_t lamp, cMesh* mesh) override;
  void registerDefinition(cMesh* mesh, const std::string& name, int32_t type, float value) override;

 private:
  XMLEventBase* m_script;
};

}  // namespace zqv
