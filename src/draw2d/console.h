// The in-game console: an input line typed with the keyboard and a history
// of log lines and unknown commands, drawn over the upper half of the
// screen. Nothing in the game creates one; a developer build attaches it to
// cXDebug (SetConsole), which then forwards every log line to it.
#pragma once

#include <cstdint>
#include <list>
#include <mutex>
#include <string>

namespace zqv {

class cXKernel;

class cXConsole {
 public:
  explicit cXConsole(cXKernel* kernel);

  // The keys that went down this frame: codes 5 to 126 append themselves,
  // Enter runs the line, Backspace takes its last character.
  void HandleInput();
  // Any thread (the log forwards its lines here).
  void AddLine(const std::string& text);
  // There are no commands: the history says so.
  void Execute(const std::string& command);
  // Main thread: the input line, the version and the history, newest first,
  // upwards from the middle of the screen, in the first font at half scale.
  void Draw();

  std::list<std::string> GetHistory();
  const std::string& GetInput() const { return m_input; }
  void SetActive(bool active) { m_active = active ? 1 : 0; }

 private:
  cXKernel* m_kernel = nullptr;
  std::mutex m_historyLock;  // the log writes from other threads
  std::list<std::string> m_history;
  std::string m_input;
  uint8_t m_active = 1;
};

}  // namespace zqv
