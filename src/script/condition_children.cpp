#include "script/condition_children.h"

#include <tinyxml2.h>

#include "script/event_base.h"
#include "script/script_values.h"

namespace zqv {

int32_t RunConditionChildren(
    XMLEventBase& script, const tinyxml2::XMLElement* element,
    const std::function<GuardResult(const char* type, const tinyxml2::XMLElement* guard)>& guard) {
  if (element == nullptr) return XMLEVENT_DONE;
  for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    if (TextEquals(child->Name(), "if")) {
      const char* type = child->Attribute("type");
      if (type == nullptr) continue;
      const GuardResult result = guard(type, child);
      if (result == GuardResult::FAILS) return XMLEVENT_DONE;
      if (result == GuardResult::HOLDS) continue;
    }
    const int32_t result = script.runCommand(child);
    if (result == XMLEVENT_RETURN) return XMLEVENT_RETURN;
    if (result == XMLEVENT_BREAK) return XMLEVENT_DONE;
  }
  return XMLEVENT_DONE;
}

}  // namespace zqv
