// The achievement command: progress toward the game's achievements, which
// the scores component keeps, saves and reports.
#include <tinyxml2.h>

#include "kernel/variable.h"
#include "script/event_base.h"
#include "script/script_values.h"

namespace zqv {

int32_t XMLEventBase::doAchievement(const Element* element) {
  if (element == nullptr) return XMLEVENT_DONE;
  // A table or mode can play without earning anything.
  cVariable* disabled = variable("disableAchievements");
  if (disabled != nullptr && disabled->GetInt() != 0) return XMLEVENT_DONE;
  iScriptScores* scores = m_links.services.scores;
  if (scores == nullptr) return XMLEVENT_DONE;
  for (const Element* set = element->FirstChildElement("set"); set != nullptr; set = set->NextSiblingElement("set")) {
    const char* id = set->Attribute("id");
    float complete = 0.0f;
    if (id == nullptr || set->QueryFloatAttribute("complete", &complete) != tinyxml2::XML_SUCCESS) continue;
    // Names the component does not know are ignored.
    scores->SetAchievementProgress(id, complete);
  }
  return XMLEVENT_DONE;
}

}  // namespace zqv
