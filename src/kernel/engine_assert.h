// The engine assertion: a failed condition shows a box titled "Assert" with
// Cancel (ends the process with code 3), Try Again (breaks into the debugger)
// and Continue (returns; the caller drops what it was building). A headless
// run answers Continue unless the message-box setting picks another button.
#pragma once

#include <string>

namespace zqv {

// The box's text.
std::string BuildAssertText(const char* expression, const char* file, int line, const char* function,
                            const char* message);

// Shows the box for a failed condition and carries out the answer.
void EngineAssertFailed(const char* expression, const char* file, int line, const char* function, const char* message);

// True when the condition holds; otherwise raises the assertion and, when
// the answer lets the caller go on, returns false.
inline bool EngineAssertCheck(bool condition, const char* expression, const char* file, int line, const char* function,
                              const char* message) {
  if (!condition) EngineAssertFailed(expression, file, line, function, message);
  return condition;
}

// Tests one float: false when it is finite and its magnitude is at most the
// limit; otherwise raises the assertion "(ret == false)" and returns true.
bool XFloatCheck(const float* value, float limit);
// XFloatCheck on count values in order, stopping at the first failure, so
// one run raises at most one assertion; true when a value failed.
bool XFloatCheckValues(const float* values, int count, float limit);

#define EngineAssert(condition) \
  EngineAssertCheck(static_cast<bool>(condition), #condition, __FILE__, __LINE__, __PRETTY_FUNCTION__, nullptr)
#define EngineAssertMsg(condition, message) \
  EngineAssertCheck(static_cast<bool>(condition), #condition, __FILE__, __LINE__, __PRETTY_FUNCTION__, message)

}  // namespace zqv
