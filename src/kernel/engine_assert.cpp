#include "kernel/engine_assert.h"

#include <cmath>
#include <cstring>

#include "platform/platform.h"

namespace zqv {

std::string BuildAssertText(const char* expression, const char* file, int line, const char* function,
                            const char* message) {
  std::string name = "EMPTY";
  if (file != nullptr) {
    const char* slash = std::strrchr(file, '\\');
    const char* forward = std::strrchr(file, '/');
    if (forward != nullptr && (slash == nullptr || forward > slash)) slash = forward;
    if (slash != nullptr) name = slash + 1;
  }
  std::string text = "Assertion '";
  text += expression != nullptr ? expression : "";
  text += "' failed\n";
  text += "in file " + name + ", line " + std::to_string(line) + "\n";
  text += "function: ";
  text += function != nullptr ? function : "";
  if (message != nullptr) {
    text += "with message :";
    text += message;
  }
  return text;
}

void EngineAssertFailed(const char* expression, const char* file, int line, const char* function, const char* message) {
  std::string text = BuildAssertText(expression, file, line, function, message);
  platform::MessageBoxResult answer = platform::ShowMessageBox(
      text, "Assert", platform::MessageBoxButtons::CancelTryContinue, platform::MessageBoxResult::Continue);
  switch (answer) {
    case platform::MessageBoxResult::Cancel: platform::TerminateProcess(3);
    case platform::MessageBoxResult::TryAgain: platform::BreakIntoDebugger(); break;
    default: break;
  }
}

bool XFloatCheck(const float* value, float limit) {
  const float v = *value;
  const bool ret = std::isnan(v) || std::isinf(v) || std::fabs(v) > limit;
  // The box names the check as the engine's math header always has.
  if (ret) {
    EngineAssertFailed("(ret == false)", "Kernel/Math/XMath_impl.h", 1311,
                       "bool __cdecl XFloatCheck(const float *,float)", nullptr);
  }
  return ret;
}

bool XFloatCheckValues(const float* values, int count, float limit) {
  for (int i = 0; i < count; ++i) {
    if (XFloatCheck(&values[i], limit)) return true;
  }
  return false;
}

}  // namespace zqv
