// The script's state machines: a queue of state names kept in one script
// variable per machine ("statemachine_" + id).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tinyxml2 {
class XMLElement;
}

namespace zqv {

class XMLEventBase;

class cScriptStateMachines {
 public:
  // A machine's queue, read from and written to its variable; a queue of
  // fewer than two entries is replaced by the fresh one and saved.
  static std::vector<std::string> load(XMLEventBase& script, const std::string& name);
  static void save(XMLEventBase& script, const std::string& name, const std::vector<std::string>& queue);
  // "do statemachine": its "init" and "switch" children.
  static int32_t doSwitches(XMLEventBase& script, const tinyxml2::XMLElement* element);
  // "cmp statemachine": the queued switches' exits and entries, then the
  // current state's core.
  static int32_t runCases(XMLEventBase& script, const tinyxml2::XMLElement* element);
};

}  // namespace zqv
