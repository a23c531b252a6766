#include "script/event_index.h"

#include <tinyxml2.h>

#include "kernel/debug.h"
#include "kernel/engine_assert.h"

namespace zqv {

uint32_t HashFnv1a(std::string_view text) {
  uint32_t hash = 2166136261u;
  for (unsigned char byte : text) {
    hash ^= byte;
    hash *= 16777619u;
  }
  return hash;
}

void XMLEventSpeed::build(std::vector<tinyxml2::XMLDocument*> documents) {
  for (tinyxml2::XMLDocument* document : documents) {
    if (document == nullptr) continue;
    tinyxml2::XMLElement* root = document->RootElement();
    if (root == nullptr) continue;
    for (tinyxml2::XMLElement* group = root->FirstChildElement(); group != nullptr;
         group = group->NextSiblingElement()) {
      const std::string name = group->Name();
      m_groups.insert(name, GroupMap());
      for (tinyxml2::XMLElement* event = group->FirstChildElement("event"); event != nullptr;
           event = event->NextSiblingElement("event")) {
        const char* id = event->Attribute("id");
        if (id == nullptr) continue;  // an event without a name cannot be called
        addEntry(name, id, event);
      }
    }
  }
}

bool XMLEventSpeed::addEntry(const std::string& group, const std::string& id, const tinyxml2::XMLElement* element) {
  GroupMap* events = m_groups.find(group);
  if (events == nullptr) {
    XLog(LOG_ERROR, "XMLEventBase", "no group [%s] for event [%s]", group.c_str(), id.c_str());
    return false;
  }
  if (events->find(id) != nullptr) {
    const std::string message = "group: " + group + "\nentry: " + id;
    // The table's own definition (indexed first) stays in force after Continue.
    EngineAssertCheck(false, "(tmp->find(name2) == tmp->end())", "script/XMLEventBase", 160, __PRETTY_FUNCTION__,
                      message.c_str());
    return true;
  }
  events->insert(id, element);
  return true;
}

const tinyxml2::XMLElement* XMLEventSpeed::find(std::string_view group, std::string_view id) const {
  const GroupMap* events = m_groups.find(group);
  if (events == nullptr) return nullptr;
  const tinyxml2::XMLElement* const* element = events->find(id);
  return element != nullptr ? *element : nullptr;
}

}  // namespace zqv
