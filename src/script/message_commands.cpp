// Messages to the screens and the log, texture preloads, calls of other
// events now or after a delay, and the clock's countdown slots as timers.
#include <tinyxml2.h>

#include <cstdlib>
#include <optional>
#include <utility>

#include "fs/xml_helpers.h"
#include "gfx/texture_manager.h"
#include "kernel/clock.h"
#include "kernel/debug.h"
#include "kernel/event_control.h"
#include "kernel/variable_table.h"
#include "script/event_base.h"
#include "script/mesh_events.h"
#include "script/physics_link.h"
#include "script/script_values.h"

namespace zqv {

namespace {

// Keyword values of the timer command.
std::optional<int32_t> TimerKeyword(const char* tag, const char* word) {
  static const std::pair<const char*, int32_t> kTypes[] = {{"TYP_TIMER_UP", 0}, {"TYP_TIMER_DOWN", 1}};
  static const std::pair<const char*, int32_t> kStates[] = {{"ST_TIMER_DISABLE", 0}, {"ST_TIMER_ENDED", 1},
                                                            {"ST_TIMER_STOPPED", 2}, {"ST_TIMER_RUNNING", 3},
                                                            {"ST_TIMER_YES", 4},     {"ST_TIMER_NO", 5}};
  static const std::pair<const char*, int32_t> kFlags[] = {
      {"FL_NONE", 0}, {"FL_TIMER_DONT_USES_SLOWDOWN", 3}, {"FL_TIMER_DONT_USES_REWIND", 4}, {"FL_TIMER_FOREVER", 5}};
  auto find = [word](const auto& table) -> std::optional<int32_t> {
    for (const auto& [keyword, value] : table) {
      if (TextEquals(keyword, word)) return value;
    }
    return std::nullopt;
  };
  if (TextEquals(tag, "Type")) return find(kTypes);
  if (TextEquals(tag, "State")) return find(kStates);
  return find(kFlags);
}

}  // namespace

int32_t XMLEventBase::doMessage(const Element* element) {
  if (element == nullptr) return XMLEVENT_DONE;
  for (const Element* child = element->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    if (TextEquals(child->Name(), "send")) {
      const char* id = child->Attribute("id");
      const char* message = child->Attribute("msg");
      if (const char* withCollision = child->Attribute("withCollision")) {
        // At once, on this thread: the names of the collided meshes (empty
        // for an object without one).
        if (!TextEquals(withCollision, "true") || id == nullptr || m_links.eventControl == nullptr) continue;
        const std::string text = StringFormat("COLL %s %s", MeshName(PhysicsMesh(m_collidedA)).c_str(),
                                              MeshName(PhysicsMesh(m_collidedB)).c_str());
        m_links.eventControl->SendMessage(id, text.c_str());
      } else if (id != nullptr && message != nullptr) {
        queueMessage(id, message);
      }
    } else if (TextEquals(child->Name(), "log")) {
      XLog(LOG_INFO, "XMLEventBase", "%s", XMLReadString(child, "msg").c_str());
    }
  }
  return XMLEVENT_DONE;
}

int32_t XMLEventBase::doTexture(const Element* element) {
  if (element == nullptr || m_links.manTexture == nullptr) return XMLEVENT_DONE;
  for (const Element* load = element->FirstChildElement("load"); load != nullptr;
       load = load->NextSiblingElement("load")) {
    const char* path = load->Attribute("path");
    const char* name = load->Attribute("name");
    // Found or loaded; only the preload matters.
    if (path != nullptr && name != nullptr) m_links.manTexture->Get(path, name, 0, 1, false);
  }
  return XMLEVENT_DONE;
}

int32_t XMLEventBase::doCall(const Element* element) {
  if (element == nullptr) return XMLEVENT_DONE;
  bool usePair = true;
  bool timed = false;
  bool stillContact = false;
  float delay = 0.0f;
  std::optional<std::string> name;
  auto readTimerType = [&stillContact](const char* type) {
    if (TextEquals(type, "always")) stillContact = false;
    if (TextEquals(type, "still_contact")) stillContact = true;
  };

  for (const Element* child = element->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    const char* tag = child->Name();
    if (TextEquals(tag, "delete")) {
      if (const char* id = child->Attribute("id")) m_meshEvents->removeByName(id);
    } else if (TextEquals(tag, "disable_collided")) {
      usePair = false;
    } else if (TextEquals(tag, "call")) {
      const char* id = child->Attribute("id");
      name = id != nullptr ? std::optional<std::string>(id) : std::nullopt;
      if (const char* timer = child->Attribute("timer")) {
        std::string expanded = timer;
        if (m_links.variables != nullptr) m_links.variables->Expand(timer, expanded);
        delay = std::strtof(expanded.c_str(), nullptr);  // the leading number; 0 without one
        timed = true;
      }
      readTimerType(child->Attribute("timer_type"));
    } else if (TextEquals(tag, "timer")) {
      delay = XMLReadFloat(child, "value");
      timed = true;
    } else if (TextEquals(tag, "timer_type")) {
      readTimerType(child->Attribute("value"));
    }
  }
  if (!name.has_value()) return XMLEVENT_DONE;

  if (timed) {
    XMLEventMeshEvent call;
    call.type = stillContact ? MESHEVENT_DELAY_CONTACT : MESHEVENT_DELAY;
    call.name = *name;
    call.value = delay;
    // The mesh of the object that is not the ball.
    if (m_collidedA != nullptr && m_collidedB != nullptr) {
      const int32_t shape = PhysicsShape(m_collidedA);
      call.mesh = PhysicsMesh(shape == 3 || shape == 4 ? m_collidedB : m_collidedA);
    }
    if (usePair) {
      call.ball = m_collidedA;
      call.other = m_collidedB;
    }
    m_meshEvents->add(call);
  } else if (usePair) {
    callEvent(name->c_str(), m_collidedA, m_collidedB);
  } else {
    callEvent(name->c_str(), nullptr, nullptr);
    // The rest of this event sees no collision.
    m_collidedA = nullptr;
    m_collidedB = nullptr;
  }
  return XMLEVENT_DONE;
}

int32_t XMLEventBase::doTimer(const Element* element) {
  if (element == nullptr || m_links.clock == nullptr) return XMLEVENT_DONE;
  int32_t slot = -1;
  for (const Element* child = element->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    const char* tag = child->Name();
    int32_t integer = 0;
    float number = 0.0f;
    // A number that is missing or not a number ends the whole command.
    auto readFloat = [child, &number] { return child->QueryFloatAttribute("value", &number) == tinyxml2::XML_SUCCESS; };

    if (TextEquals(tag, "Set")) {
      if (child->QueryIntAttribute("value", &integer) != tinyxml2::XML_SUCCESS) return XMLEVENT_DONE;
      slot = integer;
      continue;
    }
    if (TextEquals(tag, "SlowDown")) {
      if (!readFloat()) return XMLEVENT_DONE;
      m_links.clock->SetTimeScale(number);
      continue;
    }
    if (slot == -1) continue;

    if (TextEquals(tag, "Start")) {
      if (!readFloat()) return XMLEVENT_DONE;
      m_links.clock->ResetCountdown(slot, number);
    } else if (TextEquals(tag, "End")) {
      if (!readFloat()) return XMLEVENT_DONE;
      m_links.clock->SetCountdownLength(slot, number);
    } else if (TextEquals(tag, "Position")) {
      if (!readFloat()) return XMLEVENT_DONE;
      m_links.clock->SetCountdownValue(slot, number);
    } else if (TextEquals(tag, "Add_Position")) {
      if (!readFloat()) return XMLEVENT_DONE;
      m_links.clock->SetCountdownValue(slot, m_links.clock->GetCountdownValue(slot) + number);
    } else if (TextEquals(tag, "Type") || TextEquals(tag, "State") || TextEquals(tag, "Flag")) {
      const std::optional<int32_t> value = TimerKeyword(tag, child->Attribute("value"));
      if (!value.has_value()) continue;
      if (TextEquals(tag, "Type")) {
        m_links.clock->SetCountdownUserData(slot, *value);
      } else if (TextEquals(tag, "State")) {
        m_links.clock->SetCountdownState(slot, *value);
      } else {
        m_links.clock->SetCountdownFlags(slot, *value);
      }
    } else if (TextEquals(tag, "Reset")) {
      m_links.clock->RestartCountdown(slot);
    }
  }
  return XMLEVENT_DONE;
}

}  // namespace zqv
