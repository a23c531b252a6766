// Process-wide named text signals: a value that one thread sets and others
// wait for, reached by name. The table load and the loading screen hand the
// fade to black over through "screenToBlack".
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

namespace zqv {

class cNamedSignal {
 public:
  // Stores the value and wakes every waiter.
  void Set(const std::string& value);
  std::string Get();
  // Empties the value and wakes every waiter.
  void Clear() { Set(std::string()); }
  // Sleeps until the value equals the text.
  void WaitFor(const std::string& value);
  // As WaitFor, giving up after the timeout; true when the value arrived.
  bool WaitFor(const std::string& value, std::chrono::milliseconds timeout);

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::string m_value;
};

// The signal of a name, created on first use; it lives for the process.
cNamedSignal* GetNamedSignal(const std::string& name);

}  // namespace zqv
