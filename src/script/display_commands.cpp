// The display command: animations, the text message, ball scores, the
// end-of-ball bonus and its counters, and the current animation read back
// into script variables.
#include <tinyxml2.h>

#include <cstdlib>
#include <string>

#include "fs/xml_helpers.h"
#include "kernel/debug.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "script/event_base.h"
#include "script/script_values.h"

namespace zqv {

int32_t XMLEventBase::doDMD(const Element* element) {
  iScriptDisplay* display = m_dmd;
  if (element == nullptr || display == nullptr || m_links.variables == nullptr) return XMLEVENT_DONE;
  for (const Element* child = element->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    const std::string tag = child->Name();
    const char* value = child->Attribute("value");
    if (tag == "status") {
      std::string name;
      int32_t fps = 0;
      float elapsed = 0.0f;
      if (!display->GetCurrentAnimationInfo(&name, &fps, &elapsed)) continue;
      if (const char* id = child->Attribute("id")) m_links.variables->GetCopy(id)->SetString(name);
      if (const char* frame = child->Attribute("frame")) {
        // elapsed / (1 / fps) without the rounded reciprocal, which makes
        // 0.5 s at 30 frames a second frame 14.
        const int64_t number = fps > 0 ? TruncateToInt(elapsed * static_cast<float>(fps)) : 0;
        m_links.variables->GetCopy(frame)->SetInt(static_cast<int32_t>(number));
      }
    } else if (tag == "coreanimation") {
      if (value != nullptr) display->SetIdleAnimation(value);
    } else if (tag == "sensor_add") {
      m_links.variables->GetCopy("dmd_sensor_add")->Add(1);
    } else if (tag == "target_add") {
      m_links.variables->GetCopy("dmd_target_add")->Add(1);
    } else if (tag == "combo_add") {
      m_links.variables->GetCopy("dmd_combo_add")->Add(1);
    } else if (tag == "default") {
      display->ClearText();
    } else if (tag == "reset_count") {
      for (const char* counter : {"dmd_sensor_add", "dmd_target_add", "dmd_combo_add"}) {
        m_links.variables->GetCopy(counter)->SetInt(0);
      }
    } else if (tag == "set") {
      const char* text = child->Attribute("text");
      if (text == nullptr) continue;
      if (child->Attribute("timer") == nullptr) {
        display->SetText(text);
        continue;
      }
      int32_t timer = 0;
      if (child->QueryIntAttribute("timer", &timer) != tinyxml2::XML_SUCCESS) continue;
      if (const char* variableName = child->Attribute("variable")) {
        display->SetTextNumberText(text, timer, variableName);
      } else {
        display->SetTextAndNumber(text, timer);
      }
    } else if (tag == "skip") {
      display->SkipAnimation();
    } else if (tag == "string") {
      if (value != nullptr) display->PlayAnimation(value);
    } else if (tag == "animation") {
      if (value == nullptr) continue;
      display->PlayAnimation(value);
      XLog(LOG_INFO, "XMLEventBase", "EVENT::DMD %s", value);
    } else if (tag == "add_point") {
      const char* point = child->Attribute("point");
      if (point == nullptr) continue;
      std::string expanded;
      m_links.variables->Expand(point, expanded);
      // A text that is no number adds 0.
      const int64_t points = std::strtoll(expanded.c_str(), nullptr, 10);
      display->AddBallScore(points, 1, false);
    } else if (tag == "clear_point") {
      display->ResetBallScores();
    } else if (tag == "clear_display") {
      display->StopAnimations();
    } else if (tag == "timer") {
      int32_t lamp = 0;
      if (child->QueryIntAttribute("lampid", &lamp) != tinyxml2::XML_SUCCESS) continue;
      m_links.variables->GetCopy("iDMDTimeLampID")->SetInt(lamp);
    } else if (tag == "end_display") {
      display->ShowBonusCount(static_cast<int32_t>(TruncateToInt(XMLReadFloat(child, "mul"))));
    }
  }
  return XMLEVENT_DONE;
}

}  // namespace zqv
