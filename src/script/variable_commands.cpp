// The variable commands (change, compare), score and collision points by id.
#include <tinyxml2.h>

#include <cctype>
#include <cmath>
#include <cstring>

#include "fs/xml_helpers.h"
#include "kernel/debug.h"
#include "kernel/text_util.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "script/event_base.h"
#include "script/script_values.h"

namespace zqv {

namespace {

// Only the first character of the operator counts: ">=" is ">". Without a
// "type" the test is equality; an unknown operator always holds.
template <class T>
bool OperatorHolds(const char* type, T value, T reference) {
  switch (type == nullptr ? '=' : type[0]) {
    case '>': return value > reference;
    case '<': return value < reference;
    case '!': return value != reference;
    case '=': return value == reference;
    default: return true;
  }
}

}  // namespace

int64_t ReadInt64(const cVariable* variable) {
  if (variable == nullptr) return 0;
  cXScopedLock lock(variable->GetLock());
  cVariableData data;
  variable->peek(data, VAR_INT);
  return data.value.i;
}

std::optional<int32_t> ParseListInteger(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])) != 0) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  int64_t magnitude = 0;
  size_t digits = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++digits) {
    magnitude = magnitude * 10 + (text[at] - '0');
    if (magnitude > int64_t{INT32_MAX} + 1) return std::nullopt;
  }
  if (digits == 0) return std::nullopt;
  const int64_t value = negative ? -magnitude : magnitude;
  if (value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

int32_t XMLEventBase::doVariable(const Element* element) {
  if (element == nullptr || m_links.variables == nullptr) return XMLEVENT_DONE;
  for (const Element* child = element->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    const char* tag = child->Name();
    const char* id = child->Attribute("id");
    if (id == nullptr) continue;

    if (TextEquals(tag, "load") || TextEquals(tag, "save")) {
      if (id[0] == '\0') continue;
      cVariable* target = m_links.variables->GetCopy(id);
      cVariable* backup = m_links.variables->GetCopy(std::string(id) + "_BACKUP");
      // Through a copy: Assign holds both variables' locks, and "load" and
      // "save" would take the same two in opposite orders.
      if (TextEquals(tag, "load")) {
        target->Assign(cVariable(*backup));
      } else {
        backup->Assign(cVariable(*target));
        if (TextEquals(child->Attribute("reset"), "true")) target->SetInt(0);
      }
    } else if (TextEquals(tag, "set")) {
      const float value = XMLReadFloat(child, "value");
      cVariable* target = m_links.variables->GetCopy(id);
      target->SetFloat(value);
      XLog(LOG_INFO, "XMLEventBase", "Variable [%s] set to [%d][%.02f]", id, target->GetInt(),
           static_cast<double>(target->GetFloat()));
    } else if (TextEquals(tag, "random")) {
      const int64_t minimum = TruncateToInt(XMLReadFloat(child, "min"));
      const int64_t maximum = TruncateToInt(XMLReadFloat(child, "max"));
      // One step of the script's seed seeds a generator that draws once. The
      // draw counts from "min" whichever bound is larger, so the scripts'
      // reversed ranges (6 to 1 gives 6 to 11) keep their meaning.
      cRandomSeed draw;
      draw.m_state = m_randomSeed.next();
      const int64_t x = draw.next();
      const uint64_t magnitude = x < 0 ? 0 - static_cast<uint64_t>(x) : static_cast<uint64_t>(x);
      const uint64_t range = static_cast<uint64_t>(maximum > minimum ? maximum - minimum : minimum - maximum) + 1;
      m_links.variables->GetCopy(id)->SetInt(static_cast<int32_t>(minimum + static_cast<int64_t>(magnitude % range)));
    } else if (TextEquals(tag, "add") || TextEquals(tag, "sub") || TextEquals(tag, "mul") || TextEquals(tag, "div")) {
      // The value is read first: its expansion takes the table lock, which
      // comes before a variable's lock.
      const float value = XMLReadFloat(child, "value");
      if (TextEquals(tag, "div") && value == 0.0f) continue;
      cVariable* target = m_links.variables->GetCopy(id);
      cXScopedLock lock(target->GetLock());
      target->sync(VAR_FLOAT);
      float& stored = target->GetValue().f;
      if (TextEquals(tag, "add")) {
        stored += value;
      } else if (TextEquals(tag, "sub")) {
        stored -= value;
      } else if (TextEquals(tag, "mul")) {
        stored *= value;
      } else {
        stored /= value;
      }
    } else if (TextEquals(tag, "mod")) {
      const float value = XMLReadFloat(child, "value");
      cVariable* target = m_links.variables->GetCopy(id);
      target->SetFloat(std::fmod(target->GetFloat(), value));
    }
  }
  return XMLEVENT_DONE;
}

int32_t XMLEventBase::cmpVariable(const Element* element, bool fast) {
  if (element == nullptr) return XMLEVENT_DONE;
  for (const Element* child = element->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    const char* tag = child->Name();
    bool ran = false;
    int32_t result = XMLEVENT_NONE;

    if (TextEquals(tag, "case") || TextEquals(tag, "casef")) {
      const char* id = child->Attribute("id");
      if (id == nullptr || m_links.variables == nullptr) continue;
      const char* type = child->Attribute("type");
      const float value = XMLReadFloat(child, "value");
      cVariable* target = m_links.variables->GetCopy(id);
      const bool holds = TextEquals(tag, "case") ? OperatorHolds(type, ReadInt64(target), TruncateToInt(value))
                                                 : OperatorHolds(type, target->GetFloat(), value);
      if (holds) {
        result = runChildren(child);
        ran = true;
      }
    } else if (TextEquals(tag, "cases")) {
      const char* id = child->Attribute("id");
      const char* list = child->Attribute("value");
      if (id == nullptr || list == nullptr || m_links.variables == nullptr) continue;
      const int64_t current = ReadInt64(m_links.variables->GetCopy(id));
      for (const std::string& piece : SplitString(list, ",", true)) {
        // A piece that is no 32-bit decimal never matches.
        const std::optional<int32_t> number = ParseListInteger(piece);
        if (number.has_value() && *number == current) {
          result = runChildren(child);
          ran = true;
          break;
        }
      }
    } else if (TextEquals(tag, "if")) {
      const std::string id = XMLReadString(child, "id");
      if (id.empty() || m_links.variables == nullptr) continue;
      const int64_t value = TruncateToInt(XMLReadFloat(child, "value"));
      // A failed guard ends the comparison: later cases do not run.
      if (!OperatorHolds(child->Attribute("type"), ReadInt64(m_links.variables->GetCopy(id)), value))
        return XMLEVENT_DONE;
    } else {
      result = fast ? runFastCommand(child) : runCommand(child);
      ran = true;
    }

    if (ran) {
      if (result == XMLEVENT_RETURN) return XMLEVENT_RETURN;
      if (result == XMLEVENT_BREAK) return XMLEVENT_DONE;  // "break" stops here
    }
  }
  return XMLEVENT_DONE;
}

int32_t XMLEventBase::addScore(const Element* element) {
  if (element == nullptr || m_links.variables == nullptr || m_dmd == nullptr) return XMLEVENT_DONE;
  const float value = XMLReadFloat(element, "value");
  bool force = false;
  element->QueryBoolAttribute("force", &force);

  int64_t points = TruncateToInt64(value);
  if (const char* factor = element->Attribute("mulvariable")) {
    // Wraps like the 64-bit product rather than overflowing.
    points = static_cast<int64_t>(static_cast<uint64_t>(points) *
                                  static_cast<uint64_t>(ReadInt64(m_links.variables->GetCopy(factor))));
  }

  // The ball that hit carries its own factor; no ball, no factor. (An empty
  // ball slot would otherwise match a missing ball and read 0.)
  int32_t multiplier = 1;
  BPhysis_Object* ball = m_collidedA;
  for (size_t slot = 0; ball != nullptr && slot < m_balls.size(); ++slot) {
    if (m_balls[slot] == ball) {
      multiplier = m_links.variables->GetCopy(StringFormat("eBallScore[%d]", static_cast<int>(slot)))->GetInt();
    }
  }
  m_dmd->AddBallScore(points, multiplier, force);
  return XMLEVENT_DONE;
}

int32_t XMLEventBase::doCallpoint(const Element* element) {
  if (element == nullptr) return XMLEVENT_DONE;
  for (const Element* call = element->FirstChildElement("call"); call != nullptr;
       call = call->NextSiblingElement("call")) {
    if (const char* id = call->Attribute("id")) callPoint(id);
  }
  return XMLEVENT_DONE;
}

}  // namespace zqv
