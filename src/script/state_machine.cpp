// State machines: a queue of state names kept in one script variable, so a
// machine travels with everything that saves and restores the variables.
// Entry 0 is the state being left, entry 1 the state the machine is in or
// entering, later entries are switches still to be worked off.
#include <tinyxml2.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/variable.h"
#include "script/event_base.h"
#include "script/internal/state_machines.h"
#include "script/script_values.h"

namespace zqv {

namespace {

constexpr char kSeparator = '|';

std::string MachineName(const tinyxml2::XMLElement* element) {
  const char* id = element->Attribute("id");
  return std::string("statemachine_") + (id != nullptr ? id : "");
}

// Pieces between any of the delimiters: empty ones before and between
// delimiters are kept, nothing follows a final one.
std::vector<std::string> SplitPieces(const std::string& text, const char* delimiters) {
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : text) {
    if (std::strchr(delimiters, c) != nullptr) {
      pieces.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

std::vector<std::string> FreshQueue() { return {std::string(), "none"}; }

// The conditional of a switch against the newest state: terms combined
// strictly left to right, with no precedence of "&" over "|".
bool ConditionHolds(const std::string& conditional, const std::string& newest) {
  const std::vector<std::string> terms = SplitPieces(conditional, "|&");
  std::vector<bool> isAnd{false};
  for (char c : conditional) {
    if (c == '|') isAnd.push_back(false);
    if (c == '&') isAnd.push_back(true);
  }
  // "A|" has one term and two operators: never true.
  if (terms.empty() || terms.size() != isAnd.size()) return false;
  bool result = false;
  for (size_t i = 0; i < terms.size(); ++i) {
    const std::string& term = terms[i];
    const bool truth = !term.empty() && term[0] == '!' ? newest != term.substr(1) : newest == term;
    result = isAnd[i] ? (result && truth) : (result || truth);
  }
  return result;
}

}  // namespace

std::vector<std::string> cScriptStateMachines::load(XMLEventBase& script, const std::string& name) {
  cVariable* stored = script.variable(name);
  std::vector<std::string> queue = SplitPieces(stored != nullptr ? stored->GetString() : std::string(), "|");
  if (queue.size() < 2) {
    queue = FreshQueue();
    save(script, name, queue);
  }
  return queue;
}

void cScriptStateMachines::save(XMLEventBase& script, const std::string& name, const std::vector<std::string>& queue) {
  cVariable* stored = script.variable(name);
  if (stored == nullptr) return;
  std::string text;
  for (const std::string& state : queue) {
    text += state;
    text += kSeparator;
  }
  stored->SetString(text);
}

int32_t cScriptStateMachines::doSwitches(XMLEventBase& script, const tinyxml2::XMLElement* element) {
  if (element == nullptr) return XMLEVENT_DONE;
  const std::string name = MachineName(element);
  std::vector<std::string> queue = load(script, name);
  for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    if (TextEquals(child->Name(), "init")) {
      queue = FreshQueue();
      save(script, name, queue);
    } else if (TextEquals(child->Name(), "switch")) {
      const char* stateText = child->Attribute("state");
      const char* conditionalText = child->Attribute("conditional");
      const std::string state = stateText != nullptr ? stateText : "";
      const std::string conditional = conditionalText != nullptr ? conditionalText : "";
      const bool switches = conditional.empty() ? queue.back() != state : ConditionHolds(conditional, queue.back());
      if (switches) {
        queue.push_back(state);
        save(script, name, queue);
      }
    }
  }
  return XMLEVENT_DONE;
}

int32_t cScriptStateMachines::runCases(XMLEventBase& script, const tinyxml2::XMLElement* element) {
  if (element == nullptr) return XMLEVENT_DONE;
  const std::string name = MachineName(element);
  std::vector<std::string> queue = load(script, name);
  auto attribute = [](const tinyxml2::XMLElement* e, const char* key) {
    const char* text = e->Attribute(key);
    return std::string(text != nullptr ? text : "");
  };

  // Each queued switch runs its exits and entries; an action may switch the
  // machine again, so the queue is read back after each one.
  while (queue.size() > 2) {
    queue.erase(queue.begin());
    save(script, name, queue);
    const std::string from = queue[0];
    if (from.empty() && queue[1].empty()) continue;
    for (const tinyxml2::XMLElement* entry = element->FirstChildElement("case"); entry != nullptr;
         entry = entry->NextSiblingElement("case")) {
      const std::string state = attribute(entry, "state");
      const std::string stage = attribute(entry, "stage");
      if (from == state && stage == "out") {
        script.runChildren(entry);
        queue = load(script, name);
      }
      if (queue[1] == state && stage == "in") {
        script.runChildren(entry);
        queue = load(script, name);
      }
    }
  }

  for (const tinyxml2::XMLElement* entry = element->FirstChildElement("case"); entry != nullptr;
       entry = entry->NextSiblingElement("case")) {
    if (attribute(entry, "state") == queue[1] && attribute(entry, "stage") == "core") {
      script.runChildren(entry);
      break;
    }
  }
  return XMLEVENT_DONE;
}

int32_t XMLEventBase::doStateMachine(const Element* element) {
  return cScriptStateMachines::doSwitches(*this, element);
}

int32_t XMLEventBase::cmpStateMachine(const Element* element) { return cScriptStateMachines::runCases(*this, element); }

}  // namespace zqv
