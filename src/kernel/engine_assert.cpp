#include "kernel/engine_assert.h"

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

}  // namespace zqv
