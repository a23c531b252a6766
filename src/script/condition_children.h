// The body of a comparison element whose "if" children are guards: a
// guard that fails ends the comparison (1), one that holds lets the
// following children run, and every other child goes to the dispatcher.
#pragma once

#include <cstdint>
#include <functional>

namespace tinyxml2 {
class XMLElement;
}  // namespace tinyxml2

namespace zqv {

class XMLEventBase;

enum class GuardResult {
  HOLDS,
  FAILS,
  NOT_A_GUARD,  // an "if" of a type the comparison does not know: dispatched
};

// "if" children without "type" are skipped; the others ask guard with their
// type. Dispatched children: -1 ends the comparison with -1, -2 with 1.
// After the last child the result is 1.
int32_t RunConditionChildren(
    XMLEventBase& script, const tinyxml2::XMLElement* element,
    const std::function<GuardResult(const char* type, const tinyxml2::XMLElement* guard)>& guard);

}  // namespace zqv
