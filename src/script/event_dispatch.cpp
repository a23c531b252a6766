// Raising events and running their commands: the group search, the command
// table, the loop, "return" and "break", and the root switch.
#include <tinyxml2.h>

#include <cstring>
#include <string_view>

#include "fs/xml_helpers.h"
#include "kernel/debug.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "script/event_base.h"
#include "script/event_index.h"
#include "script/physics_link.h"
#include "script/script_values.h"

namespace zqv {

namespace {

// Events that fire every step or every flipper press stay out of the log.
bool IsQuietEvent(std::string_view name) {
  if (name.find("_lamp") != std::string_view::npos || name.find("Update") != std::string_view::npos ||
      name.find("_update") != std::string_view::npos) {
    return true;
  }
  for (std::string_view quiet :
       {"left_flipper", "right_flipper", "common_right_flipper", "kilovo_hatra", "common_left_flipper"}) {
    if (name == quiet) return true;
  }
  return false;
}

}  // namespace

const std::vector<XMLEventBase::sCommandRow>& XMLEventBase::commandRows() {
  // Compared in this order; the first row that matches runs.
  static const std::vector<sCommandRow> rows = {
      {"do", "message", &XMLEventBase::doMessage, false},
      {"do", "texture", &XMLEventBase::doTexture, false},
      {"do", "sprite", &XMLEventBase::doSprite, false},
      {"do", "teleport", &XMLEventBase::doTeleport, false},
      {"do", "set", &XMLEventBase::doSet, false},
      {"do", "camera", &XMLEventBase::doCamera, false},
      {"do", "call", &XMLEventBase::doCall, false},
      {"do", "mesh", &XMLEventBase::doMesh, false},
      {"do", "soldier", &XMLEventBase::doSoldier, false},
      {"do", "statemachine", &XMLEventBase::doStateMachine, false},
      {"cmp", "statemachine", &XMLEventBase::cmpStateMachine, false},
      {"do", "lampGroup", &XMLEventBase::doLampGroup, false},
      {"do", "lamp", &XMLEventBase::doLamp, false},
      {"do", "variable", &XMLEventBase::doVariable, false},
      {"do", "ball", &XMLEventBase::doBall, false},
      {"cmp", "lamp", &XMLEventBase::cmpLamp, true},
      {"cmp", "variable", static_cast<CommandHandler>(&XMLEventBase::cmpVariable), true},
      {"cmp", "ball", &XMLEventBase::cmpBall, true},
      {"cmp", "physics", &XMLEventBase::cmpPhysics, true},
      {"switch", "root", &XMLEventBase::doSwitchRoot, false},
      {"do", "dmd", &XMLEventBase::doDMD, false},
      {"do", "callpoint", &XMLEventBase::doCallpoint, false},
      {"do", "sound", &XMLEventBase::doSound, false},
      {"do", "timer", &XMLEventBase::doTimer, false},
      {"do", "achievement", &XMLEventBase::doAchievement, false},
      {"do", "scoreboard", nullptr, false},  // accepted, and nothing happens
      {"add", "score", &XMLEventBase::addScore, false},
      {"do", "player", &XMLEventBase::doPlayer, false},
      {"do", "actionCamera", &XMLEventBase::doActionCamera, false},
      {"for", nullptr, &XMLEventBase::doFor, true},
  };
  return rows;
}

const XMLEventBase::sCommandRow* XMLEventBase::findCommandRow(const char* tag, const char* type) {
  if (tag == nullptr) return nullptr;
  for (const sCommandRow& row : commandRows()) {
    if (std::strcmp(row.tag, tag) != 0) continue;
    if (row.type == nullptr ? type == nullptr : TextEquals(row.type, type)) return &row;
  }
  return nullptr;
}

void XMLEventBase::callEvent(const char* name, BPhysis_Object* a, BPhysis_Object* b) {
  cXScopedLock lock(m_lock);
  BPhysis_Object* savedA = m_collidedA;
  BPhysis_Object* savedB = m_collidedB;
  m_collidedA = a;
  m_collidedB = b;
  fireEvent(name);
  m_collidedA = savedA;
  m_collidedB = savedB;
}

void XMLEventBase::fireEvent(const char* name) {
  cXScopedLock lock(m_lock);
  if (name == nullptr) return;
  if (!IsQuietEvent(name)) {
    if (m_collidedA != nullptr && m_collidedB != nullptr) {
      XLog(LOG_INFO, "XMLEventBase", "Event Called: %s (%s) (%s)", name, PhysicsName(m_collidedA).c_str(),
           PhysicsName(m_collidedB).c_str());
    } else if (m_collidedA != nullptr) {
      XLog(LOG_INFO, "XMLEventBase", "Event Called: %s (%s) (NULL)", name, PhysicsName(m_collidedA).c_str());
    } else if (m_collidedB != nullptr) {
      XLog(LOG_INFO, "XMLEventBase", "Event Called: %s (NULL) (%s)", name, PhysicsName(m_collidedB).c_str());
    } else {
      XLog(LOG_INFO, "XMLEventBase", "Event Called: %s (NULL) (NULL)", name);
    }
  }
  if (m_eventIndex == nullptr) return;

  // Each group is chosen when its turn comes, so a root switch inside the
  // event changes the groups searched after the running one. A "return"
  // ends only the definition it is in.
  if (!m_root.empty()) {
    const std::string root = m_root;
    runChildren(m_eventIndex->find(root, name));
  }
  if (!m_commonRoot.empty()) {
    const std::string commonRoot = m_commonRoot;
    runChildren(m_eventIndex->find(commonRoot, name));
  }
  runChildren(m_eventIndex->find("common", name));
}

int32_t XMLEventBase::runChildren(const Element* element) {
  if (element == nullptr) return XMLEVENT_RETURN;
  for (const Element* child = element->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    const int32_t result = runCommand(child);
    if (result < 0) return result;
  }
  return XMLEVENT_DONE;
}

int32_t XMLEventBase::runCommand(const Element* element) {
  if (element == nullptr) return XMLEVENT_NONE;
  const char* tag = element->Name();
  if (const sCommandRow* row = findCommandRow(tag, element->Attribute("type"))) {
    if (row->handler == nullptr) return XMLEVENT_DONE;
    const int32_t result = (this->*row->handler)(element);
    return row->passResult ? result : XMLEVENT_DONE;
  }
  if (TextEquals(tag, "return")) return XMLEVENT_RETURN;
  if (TextEquals(tag, "break")) return XMLEVENT_BREAK;
  return XMLEVENT_NONE;
}

int32_t XMLEventBase::runFastCommand(const Element* element) {
  if (element == nullptr) return XMLEVENT_NONE;
  const char* tag = element->Name();
  const char* type = element->Attribute("type");
  if (type != nullptr) {
    // The short list, in this order; the handlers report 1 except the comparison.
    if (TextEquals(tag, "do") && TextEquals(type, "variable")) {
      doVariable(element);
      return XMLEVENT_DONE;
    }
    if (TextEquals(tag, "add") && TextEquals(type, "score")) {
      addScore(element);
      return XMLEVENT_DONE;
    }
    if (TextEquals(tag, "do") && TextEquals(type, "sound")) {
      doSound(element);
      return XMLEVENT_DONE;
    }
    if (TextEquals(tag, "do") && TextEquals(type, "dmd")) {
      doDMD(element);
      return XMLEVENT_DONE;
    }
    if (TextEquals(tag, "cmp") && TextEquals(type, "variable")) return cmpVariable(element, true);
    if (TextEquals(tag, "do") && TextEquals(type, "call")) {
      doCall(element);
      return XMLEVENT_DONE;
    }
  }
  if (TextEquals(tag, "return")) return XMLEVENT_RETURN;
  if (TextEquals(tag, "break")) return XMLEVENT_BREAK;
  return XMLEVENT_NONE;
}

void XMLEventBase::runCommands(const Element* element) {
  if (element == nullptr) return;
  for (const Element* child = element->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    const int32_t result = runFastCommand(child);
    if (result == XMLEVENT_NONE) {
      const char* type = child->Attribute("type");
      XLog(LOG_FATAL, "XMLEventBase", "unknow command : %s:%s", child->Name(), type != nullptr ? type : "");
    } else if (result == XMLEVENT_RETURN) {
      return;
    }
  }
}

int32_t XMLEventBase::doFor(const Element* element) {
  const char* name = element->Attribute("variable");
  if (name == nullptr || m_links.variables == nullptr) return XMLEVENT_DONE;  // no loop variable: nothing to count
  const int64_t from = TruncateToInt(XMLReadFloat(element, "from"));
  const float to = XMLReadFloat(element, "to");
  if (TruncateToInt(to) < from) return XMLEVENT_DONE;

  cVariable* counter = m_links.variables->GetCopy(name);
  int64_t i = from;
  for (;;) {
    counter->SetInt(static_cast<int32_t>(i));
    for (const Element* child = element->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
      const int32_t result = runCommand(child);
      if (result < 0) return result;
    }
    // The body may have moved the counter.
    i = static_cast<int64_t>(counter->GetInt()) + 1;
    if (i > TruncateToInt(to)) break;
  }
  return XMLEVENT_DONE;
}

int32_t XMLEventBase::doSwitchRoot(const Element* element) {
  for (const Element* child = element->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    const char* id = child->Attribute("id");
    if (id == nullptr) continue;
    if (TextEquals(child->Name(), "set")) {
      setRoot(id);
    } else if (TextEquals(child->Name(), "common")) {
      setCommonRoot(id);
    }
  }
  return XMLEVENT_DONE;
}

}  // namespace zqv
