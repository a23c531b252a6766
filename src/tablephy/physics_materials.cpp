// The world's named materials: the built-in names, the sets of
// "engine_config.xml" and their hand-over to the engine.
#include <tinyxml2.h>

#include <cstring>
#include <memory>

#include "fs/xml_helpers.h"
#include "kernel/debug.h"
#include "tablephy/physics_object.h"
#include "tablephy/physics_world.h"

namespace zqv {

namespace {

// Registered first by every load, so with these indices.
const char* const kBuiltInMaterials[] = {"lap", "fem", "gumi", "kar", "bumper", "golyo", "wood"};

// Missing or unreadable attributes read 0.0.
float FloatAttribute(const tinyxml2::XMLElement* element, const char* name) {
  float value = 0.0f;
  if (element->QueryFloatAttribute(name, &value) != tinyxml2::XML_SUCCESS) value = 0.0f;
  return value;
}

}  // namespace

sPhysicsMaterial* BPhysis::registerMaterial(const std::string& name) {
  auto found = m_materials.find(name);
  if (found != m_materials.end()) return &found->second;
  // The engine's surface table has 32 rows: further names are refused.
  if (m_nextMaterialIndex >= kMaxMaterials) {
    XLog(LOG_ERROR, "BPhysis", "Too many physics materials, [%s] not registered", name.c_str());
    return nullptr;
  }
  sPhysicsMaterial& material = m_materials[name];
  material.setIndex(m_nextMaterialIndex++);
  m_indexOwners.push_back(name);
  return &material;
}

bool BPhysis::ownsMaterialIndex(const std::string& name, int32_t index) const {
  return index >= 0 && index < static_cast<int32_t>(m_indexOwners.size()) && m_indexOwners[index] == name;
}

sPhysicsMaterial& BPhysis::getMaterial(const std::string& name) { return m_materials[name]; }

void BPhysis::loadMaterials(const std::string& setName) {
  m_materials.clear();
  m_indexOwners.clear();
  m_nextMaterialIndex = 0;
  for (const char* name : kBuiltInMaterials) registerMaterial(name);

  std::unique_ptr<tinyxml2::XMLDocument> doc(loadXMLDoc("engine_config.xml", nullptr, false));
  const tinyxml2::XMLElement* root = doc != nullptr ? doc->FirstChildElement() : nullptr;
  const tinyxml2::XMLElement* physics = root != nullptr ? root->FirstChildElement("physics") : nullptr;
  if (physics != nullptr) {
    for (const tinyxml2::XMLElement* set = physics->FirstChildElement("materials"); set != nullptr;
         set = set->NextSiblingElement("materials")) {
      const char* id = set->Attribute("id");
      const bool applies = id != nullptr ? setName == id : setName == "default";
      if (!applies) continue;
      for (const tinyxml2::XMLElement* entry = set->FirstChildElement(); entry != nullptr;
           entry = entry->NextSiblingElement()) {
        const char* name = entry->Attribute("id");
        if (name == nullptr) continue;  // a material needs its name
        sPhysicsMaterial* material = registerMaterial(name);
        if (material == nullptr) continue;
        material->setFriction(FloatAttribute(entry, "friction"));
        material->setRestitution(FloatAttribute(entry, "restitution"));
      }
    }
  }
  refreshMaterials();
  XLog(LOG_INFO, "BPhysis", "reloadMaterial()");
}

}  // namespace zqv
