// The lamp commands: the table-wide lamp command (effects, memory flags,
// snapshots, reset, shift), the per-lamp command over an id list, the
// lamp-group command and the lamp comparison with its gates.
#include <tinyxml2.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fs/xml_helpers.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "script/event_base.h"
#include "script/lamp_groups.h"
#include "script/lamps.h"
#include "script/script_values.h"

namespace zqv {

namespace {

using tinyxml2::XML_SUCCESS;

constexpr size_t kShiftLamps = 20;

// The status of a script word; -1 for another word or none.
int32_t LampStatusWord(const char* word) {
  static const char* const kWords[] = {"LAMPS_OFF", "LAMPS_ON", "LAMPS_FLASHING", "LAMPS_QUICK_FLASHING"};
  for (int32_t status = 0; status < static_cast<int32_t>(std::size(kWords)); ++status) {
    if (TextEquals(kWords[status], word)) return status;
  }
  return -1;
}

// What a reset or a load does to a lamp.
enum : int32_t {
  FLAG_LAMPS_DONTREMEMBER = 0,
  FLAG_LAMPS_REMEMBER = 1,
  FLAG_LAMPS_REMEMBER_WHEN_ON = 2,
  FLAG_LAMPS_REMEMBER_WHEN_FLASHING = 3,
};

std::optional<int32_t> MemoryFlagWord(const char* word) {
  static const char* const kWords[] = {"FLAG_LAMPS_DONTREMEMBER", "FLAG_LAMPS_REMEMBER", "FLAG_LAMPS_REMEMBER_WHEN_ON",
                                       "FLAG_LAMPS_REMEMBER_WHEN_FLASHING"};
  for (int32_t flag = 0; flag < static_cast<int32_t>(std::size(kWords)); ++flag) {
    if (TextEquals(kWords[flag], word)) return flag;
  }
  return std::nullopt;
}

// Lamp numbers separated by ","; reading stops at the first piece that is
// no number or when no "," is left.
std::vector<int32_t> ReadIdList(const char* text) {
  std::vector<int32_t> ids;
  if (text == nullptr) return ids;
  std::string_view rest(text);
  for (;;) {
    const std::optional<int32_t> number = ParseListInteger(rest);
    if (!number.has_value()) break;
    ids.push_back(*number);
    const size_t comma = rest.find(',');
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return ids;
}

// "set" (or no type), "add" and "sub" over a current value, in double.
std::optional<float> Adjusted(const char* type, float current, float value) {
  if (type == nullptr || TextEquals(type, "set")) return value;
  if (TextEquals(type, "add")) return static_cast<float>(static_cast<double>(current) + value);
  if (TextEquals(type, "sub")) return static_cast<float>(static_cast<double>(current) - value);
  return std::nullopt;
}

// The part of a lamp that a shift moves.
struct sShiftedLamp {
  int32_t status;
  float timer;
  int32_t afterStatus;
  float afterTimer;
  float frequency;
  float intensity;
  int32_t feedbackMode;
  float feedbackTime;
  float feedbackPhase;
};

// Rotates the states of the lamps the child's t0 to t19 name. False when a
// number lies outside the table (the command ends).
bool ShiftLamps(XMLEventLamps& lamps, const tinyxml2::XMLElement* child) {
  std::vector<int32_t> list;
  for (size_t k = 0; k < kShiftLamps; ++k) {
    int32_t number = 0;
    if (child->QueryIntAttribute(("t" + std::to_string(k)).c_str(), &number) != XML_SUCCESS) break;
    if (number < 0 || number >= lamps.getCount()) return false;
    list.push_back(number);
  }
  const size_t n = list.size();
  std::vector<sShiftedLamp> copies;
  copies.reserve(n);
  for (int32_t number : list) {
    const sLampEntry& lamp = *lamps.getLamp(number);
    copies.push_back({lamp.status, lamp.timer, lamp.afterStatus, lamp.afterTimer, lamp.frequency, lamp.intensity,
                      lamp.feedbackMode, lamp.feedbackTime, lamp.feedbackPhase});
  }
  auto move = [&](size_t from, size_t to) {
    const sShiftedLamp& state = copies[from];
    const int32_t target = list[to];
    lamps.setStatus(target, state.status);
    lamps.setTimer(target, state.timer);  // its phase restarts at the global phase
    lamps.setAfterStatus(target, state.afterStatus);
    lamps.setAfterTimer(target, state.afterTimer);
    lamps.setFrequency(target, state.frequency);
    lamps.setIntensity(target, state.intensity);
    sLampEntry* lamp = lamps.getLamp(target);
    lamp->feedbackMode = state.feedbackMode;
    lamp->feedbackTime = state.feedbackTime;
    lamp->feedbackPhase = state.feedbackPhase;
  };

  const char* type = child->Attribute("type");
  if (TextEquals(type, "mode")) {
    // The flashing lamp hops to the next dark one, wrapping to the start.
    size_t i = 0;
    while (i < n && copies[i].status != LAMPS_FLASHING) ++i;
    if (i == n) return true;
    std::optional<size_t> j;
    for (size_t k = i + 1; k < n && !j; ++k) {
      if (copies[k].status == LAMPS_OFF) j = k;
    }
    for (size_t k = 0; k < i && !j; ++k) {
      if (copies[k].status == LAMPS_OFF) j = k;
    }
    if (j) {
      move(i, *j);
      lamps.setStatus(list[i], LAMPS_OFF);
    }
  } else if (TextEquals(type, "right")) {
    for (size_t k = 0; k < n; ++k) move(k, (k + 1) % n);
  } else if (TextEquals(type, "left")) {
    for (size_t k = 0; k < n; ++k) move((k + 1) % n, k);
  }
  return true;
}

// One child of the per-lamp command for the lamp of the id.
void ApplyLampChild(XMLEventLamps& lamps, cVariableTable* variables, int32_t id, const sLampEntry* lamp,
                    const tinyxml2::XMLElement* child) {
  const char* tag = child->Name();
  if (TextEquals(tag, "status")) {
    const int32_t status = LampStatusWord(child->Attribute("type"));
    if (status >= 0) lamps.setStatus(id, status);
  } else if (TextEquals(tag, "afterstatus")) {
    const int32_t status = LampStatusWord(child->Attribute("type"));
    if (status >= 0) lamps.setAfterStatus(id, status);
  } else if (TextEquals(tag, "aftertimer")) {
    lamps.setAfterTimer(id, XMLReadFloat(child, "value"));
  } else if (TextEquals(tag, "timer")) {
    const char* type = child->Attribute("type");
    const float value = XMLReadFloat(child, "value");
    if (TextEquals(type, "subClamp")) {
      const double left = static_cast<double>(lamp->timer) - value;
      lamps.setTimer(id, static_cast<float>(left > 0.0 ? left : 0.0));
    } else if (const std::optional<float> timer = Adjusted(type, lamp->timer, value)) {
      lamps.setTimer(id, *timer);
    }
  } else if (TextEquals(tag, "frequency")) {
    const float value = XMLReadFloat(child, "value");
    if (const std::optional<float> frequency = Adjusted(child->Attribute("type"), lamp->frequency, value)) {
      lamps.setFrequency(id, *frequency);
    }
  } else if (TextEquals(tag, "intensity")) {
    const float value = XMLReadFloat(child, "value");
    if (const std::optional<float> intensity = Adjusted(child->Attribute("type"), lamp->intensity, value)) {
      lamps.setIntensity(id, *intensity);
    }
  } else if (TextEquals(tag, "pause")) {
    lamps.setLampTimerEnable(id, static_cast<int32_t>(TruncateToInt(XMLReadFloat(child, "value"))));
  } else if (TextEquals(tag, "variable")) {
    const std::string name = XMLReadString(child, "id");
    if (!name.empty() && variables != nullptr) variables->GetCopy(name)->SetFloat(lamp->timer);
  }
}

// The command's feedback children for the lamp of the id.
void ApplyLampFeedback(XMLEventLamps& lamps, int32_t id, const tinyxml2::XMLElement* element) {
  for (const tinyxml2::XMLElement* feedback = element->FirstChildElement("feedback"); feedback != nullptr;
       feedback = feedback->NextSiblingElement("feedback")) {
    const char* type = feedback->Attribute("type");
    if (TextEquals(type, "QUICK_FLASH")) {
      lamps.setFeedback(id, LAMP_FEEDBACK_QUICK_FLASH, XMLEventLamps::kQuickFlashTime);
    } else if (TextEquals(type, "MORSE_SOS")) {
      lamps.setFeedback(id, LAMP_FEEDBACK_MORSE_SOS, XMLEventLamps::kMorseStart);
    } else if (TextEquals(type, "MORSE_A")) {
      lamps.setFeedback(id, LAMP_FEEDBACK_MORSE_A, XMLEventLamps::kMorseStart);
    } else if (TextEquals(type, "MORSE_Z")) {
      lamps.setFeedback(id, LAMP_FEEDBACK_MORSE_Z, XMLEventLamps::kMorseStart);
    }
  }
}

// The per-lamp command: every child for each lamp of the list in turn.
void ApplyToLampList(XMLEventLamps& lamps, cVariableTable* variables, const tinyxml2::XMLElement* element,
                     const char* idList) {
  for (int32_t id : ReadIdList(idList)) {
    sLampEntry* lamp = lamps.getLamp(id);
    if (lamp == nullptr) continue;  // every operation would ignore it
    for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
      ApplyLampChild(lamps, variables, id, lamp, child);
    }
    // Feedback goes last, over whatever the children above set.
    ApplyLampFeedback(lamps, id, element);
  }
}

// A lamp's memory flag, when its condition lamp (if any) has the status
// named. Lamp 0 cannot be flagged.
void ReadMemoryFlag(XMLEventLamps& lamps, const tinyxml2::XMLElement* child, std::vector<int32_t>& flags) {
  const char* value = child->Attribute("value");
  int32_t id = 0;
  if (value == nullptr || child->QueryIntAttribute("id", &id) != XML_SUCCESS) return;
  int32_t ifId = 0;
  if (child->QueryIntAttribute("if_id", &ifId) == XML_SUCCESS) {
    const char* ifValue = child->Attribute("if_value");
    const sLampEntry* condition = lamps.getLamp(ifId);
    if (ifValue == nullptr || condition == nullptr || condition->status != LampStatusWord(ifValue)) return;
  }
  if (id < 1 || id >= lamps.getCount()) return;
  if (const std::optional<int32_t> flag = MemoryFlagWord(value)) flags[static_cast<size_t>(id)] = *flag;
}

// A lamp's timer, intensity or frequency into the named variable.
void StoreLampValue(XMLEventLamps& lamps, cVariableTable* variables, const char* tag,
                    const tinyxml2::XMLElement* child) {
  int32_t id = 0;
  if (child->QueryIntAttribute("id", &id) != XML_SUCCESS) return;
  const char* name = child->Attribute("variable");
  if (name == nullptr || name[0] == '\0' || variables == nullptr) return;
  const float value = TextEquals(tag, "getTimer")       ? lamps.getTimer(id)
                      : TextEquals(tag, "getIntensity") ? lamps.getIntensity(id)
                                                        : lamps.getFrequency(id);
  variables->GetCopy(name)->SetFloat(value);
}

// Every lamp off but those its memory flag keeps.
void ResetLamps(XMLEventLamps& lamps, const std::vector<int32_t>& flags) {
  for (int32_t i = 0; i < lamps.getCount(); ++i) {
    const int32_t status = lamps.getStatus(i);
    switch (flags[static_cast<size_t>(i)]) {
      case FLAG_LAMPS_DONTREMEMBER: lamps.setStatus(i, LAMPS_OFF); break;
      case FLAG_LAMPS_REMEMBER_WHEN_ON:
        if (status != LAMPS_ON) lamps.setStatus(i, LAMPS_OFF);
        break;
      case FLAG_LAMPS_REMEMBER_WHEN_FLASHING:
        if (status != LAMPS_FLASHING) lamps.setStatus(i, LAMPS_OFF);
        break;
      default: break;  // remembered
    }
  }
}

std::string SnapshotName(const tinyxml2::XMLElement* child) {
  const char* id = child->Attribute("id");
  return id != nullptr && id[0] != '\0' ? std::string(id) : std::string("default");
}

void StartEffect(XMLEventLamps& lamps, const tinyxml2::XMLElement* child) {
  int32_t value = 0;
  float timer = 0.0f;
  bool loop = false;
  if (child->QueryIntAttribute("value", &value) != XML_SUCCESS) return;
  if (child->QueryFloatAttribute("timer", &timer) != XML_SUCCESS) return;
  child->QueryBoolAttribute("loop", &loop);
  lamps.startEffect(value, timer, loop ? 1 : 0);
}

// One child of the table command; false when it ends the command.
bool ApplyTableLampChild(XMLEventLamps& lamps, cVariableTable* variables, const tinyxml2::XMLElement* child,
                         std::vector<int32_t>& flags) {
  const char* tag = child->Name();
  if (TextEquals(tag, "effect")) {
    StartEffect(lamps, child);
  } else if (TextEquals(tag, "flag")) {
    ReadMemoryFlag(lamps, child, flags);
  } else if (TextEquals(tag, "enable_timer")) {
    lamps.enableTimers();
  } else if (TextEquals(tag, "disable_timer")) {
    lamps.disableTimers();
  } else if (TextEquals(tag, "save")) {
    lamps.saveSnapshot(SnapshotName(child));
  } else if (TextEquals(tag, "load")) {
    lamps.loadSnapshot(SnapshotName(child), &flags);
  } else if (TextEquals(tag, "getTimer") || TextEquals(tag, "getIntensity") || TextEquals(tag, "getFrequency")) {
    StoreLampValue(lamps, variables, tag, child);
  } else if (TextEquals(tag, "reset")) {
    ResetLamps(lamps, flags);
  } else if (TextEquals(tag, "shift")) {
    return ShiftLamps(lamps, child);
  }
  return true;
}

}  // namespace

int32_t XMLEventBase::doLamp(const Element* element) {
  if (element == nullptr || m_lamps == nullptr) return XMLEVENT_DONE;
  XMLEventLamps& lamps = *m_lamps;
  if (const char* idList = element->Attribute("id")) {
    ApplyToLampList(lamps, m_links.variables, element, idList);
    return XMLEVENT_DONE;
  }
  // The table command. Memory flags live as long as this command.
  std::vector<int32_t> flags(static_cast<size_t>(lamps.getCount()), FLAG_LAMPS_DONTREMEMBER);
  for (const Element* child = element->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    if (!ApplyTableLampChild(lamps, m_links.variables, child, flags)) break;
  }
  return XMLEVENT_DONE;
}

int32_t XMLEventBase::doLampGroup(const Element* element) {
  if (element == nullptr || m_lamps == nullptr) return XMLEVENT_DONE;
  XMLEventLampGroups& groups = *m_lamps->getGroups();
  int32_t current = -1;
  for (const Element* child = element->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    const char* tag = child->Name();
    if (TextEquals(tag, "group")) {
      child->QueryIntAttribute("id", &current);  // a missing or bad id leaves it
      continue;
    }
    if (current == -1) {
      if (TextEquals(tag, "clear")) groups.resetAll();
      continue;
    }
    // A number that names no group: its children wait for the next group child.
    XMLEventLampGroup* group = groups.getGroup(current);
    if (group == nullptr) continue;

    if (TextEquals(tag, "clear")) {
      group->reset();
    } else if (TextEquals(tag, "lamp")) {
      for (int32_t lamp : ReadIdList(child->Attribute("id"))) group->addLamp(lamp);
    } else if (TextEquals(tag, "spd")) {
      float speed = 0.0f;
      if (child->QueryFloatAttribute("value", &speed) == XML_SUCCESS) group->setSpeed(speed);
    } else if (TextEquals(tag, "type")) {
      const int32_t type = LampGroupPattern(child->Attribute("value"));
      if (type >= 0) {
        group->switchOff();
        group->setType(type);
      }
    } else if (TextEquals(tag, "end")) {
      // Compared unsigned: a negative number gives the lamp count.
      const uint32_t end = static_cast<uint32_t>(static_cast<int32_t>(TruncateToInt(XMLReadFloat(child, "id"))));
      const uint32_t count = static_cast<uint32_t>(group->getLampList().size());
      group->setEnd(end < count ? end : count);
    } else if (TextEquals(tag, "current")) {
      group->setPosition(XMLReadFloat(child, "value"));
    } else if (TextEquals(tag, "loop")) {
      group->setLoops(static_cast<int32_t>(TruncateToInt(XMLReadFloat(child, "value"))));
    } else if (TextEquals(tag, "callback")) {
      const char* step = child->Attribute("lamp");
      const char* loop = child->Attribute("loop");
      group->setStepCallback(step != nullptr ? step : "");
      group->setLoopCallback(loop != nullptr ? loop : "");
    }
  }
  return XMLEVENT_DONE;
}

int32_t XMLEventBase::cmpLamp(const Element* element) {
  if (element == nullptr) return XMLEVENT_DONE;
  for (const Element* child = element->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    if (!TextEquals(child->Name(), "if")) {
      const int32_t result = runCommand(child);
      if (result == XMLEVENT_RETURN) return XMLEVENT_RETURN;
      if (result == XMLEVENT_BREAK) return XMLEVENT_DONE;
      continue;
    }

    // A gate: every listed lamp in one of the listed statuses (or, after
    // "!", out of at least one of them) opens it.
    const char* type = child->Attribute("type");
    const char* ids = child->Attribute("id");
    if (type == nullptr || ids == nullptr || m_lamps == nullptr) return XMLEVENT_NONE;
    const std::string_view text(type);
    std::vector<int32_t> statuses;
    for (const char* word : {"LAMPS_ON", "LAMPS_OFF", "LAMPS_FLASHING", "LAMPS_QUICK_FLASHING"}) {
      if (text.find(word) != std::string_view::npos) statuses.push_back(LampStatusWord(word));
    }
    const bool negated = text.starts_with('!');
    bool skipPause = false;
    child->QueryBoolAttribute("skipPause", &skipPause);

    bool open = true;
    for (int32_t id : ReadIdList(ids)) {
      const sLampEntry* lamp = m_lamps->getLamp(id);
      if (lamp == nullptr) return XMLEVENT_NONE;
      bool match = false;
      for (int32_t status : statuses) {
        if (negated ? lamp->status != status : lamp->status == status) match = true;
      }
      if (skipPause && lamp->lampTimerEnable == 0) match = false;
      if (!match) open = false;
    }
    if (!open) return XMLEVENT_DONE;
  }
  return XMLEVENT_DONE;
}

}  // namespace zqv
