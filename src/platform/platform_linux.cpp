#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/platform.h"
#include "platform/services.h"

namespace zqv::platform {

bool IsDebuggerAttached() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("TracerPid:", 0) == 0) {
      return std::atoi(line.c_str() + 10) != 0;
    }
  }
  return false;
}

void BreakIntoDebugger() {
  if (IsDebuggerAttached()) {
    std::raise(SIGTRAP);
  }
}

std::string GetExecutablePath() {
  char buffer[4096];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (n <= 0) {
    return {};
  }
  return std::string(buffer, static_cast<size_t>(n));
}

uint32_t GetCurrentThreadId() { return static_cast<uint32_t>(syscall(SYS_gettid)); }

void SetThreadName(uint64_t nativeHandle, const char* name) {
  if (name == nullptr) {
    return;
  }
  char shortName[16];
  std::strncpy(shortName, name, sizeof(shortName) - 1);
  shortName[sizeof(shortName) - 1] = '\0';
  pthread_setname_np(static_cast<pthread_t>(nativeHandle), shortName);
}

bool StdoutIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

void ConsoleWrite(const char* text, size_t length) {
  if (text == nullptr || length == 0) {
    return;
  }
  std::fwrite(text, 1, length, stdout);
  std::fflush(stdout);
}

void ConsoleSetColour(int attribute) {
  const char* code = nullptr;
  switch (attribute) {
    case 7: code = "\x1b[0m"; break;
    case 12: code = "\x1b[91m"; break;
    case 14: code = "\x1b[93m"; break;
    default: return;
  }
  std::fputs(code, stdout);
}

void DebuggerOutput(const char*) {}

uint64_t MonotonicMicroseconds() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

double MonotonicSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

namespace {
// The message box's scripted answer; 0: none set.
struct sMessageBoxAnswer : iServicePart {
  std::atomic<int> answer{0};
};

std::atomic<int>& MessageBoxAnswer() { return Service<sMessageBoxAnswer>().answer; }

int AnswerFromEnvironment() {
  const char* value = std::getenv("ZQV_MESSAGEBOX_ANSWER");
  if (value == nullptr) return 0;
  std::string v(value);
  if (v == "ok") return static_cast<int>(MessageBoxResult::Ok);
  if (v == "cancel") return static_cast<int>(MessageBoxResult::Cancel);
  if (v == "tryagain") return static_cast<int>(MessageBoxResult::TryAgain);
  if (v == "continue") return static_cast<int>(MessageBoxResult::Continue);
  return 0;
}

bool BoxHas(MessageBoxButtons buttons, MessageBoxResult r) {
  switch (buttons) {
    case MessageBoxButtons::Ok: return r == MessageBoxResult::Ok;
    case MessageBoxButtons::OkCancel: return r == MessageBoxResult::Ok || r == MessageBoxResult::Cancel;
    case MessageBoxButtons::CancelTryContinue:
      return r == MessageBoxResult::Cancel || r == MessageBoxResult::TryAgain || r == MessageBoxResult::Continue;
  }
  return false;
}
}  // namespace

void SetMessageBoxAnswer(MessageBoxResult answer) { MessageBoxAnswer() = static_cast<int>(answer); }
void ClearMessageBoxAnswer() { MessageBoxAnswer() = 0; }

MessageBoxResult ShowMessageBox(const std::string& text, const std::string& caption, MessageBoxButtons buttons,
                                MessageBoxResult unattendedAnswer) {
  std::fprintf(stderr, "[MessageBox] %s: %s\n", caption.c_str(), text.c_str());
  std::fflush(stderr);
  int chosen = MessageBoxAnswer().load();
  if (chosen == 0) chosen = AnswerFromEnvironment();
  if (chosen != 0 && BoxHas(buttons, static_cast<MessageBoxResult>(chosen))) {
    return static_cast<MessageBoxResult>(chosen);
  }
  return unattendedAnswer;
}

void TerminateProcess(int exitCode) {
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(exitCode);
}

}  // namespace zqv::platform
