#include "kernel/named_signal.h"

#include <map>
#include <memory>

namespace zqv {

void cNamedSignal::Set(const std::string& value) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_value = value;
  }
  m_changed.notify_all();
}

std::string cNamedSignal::Get() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_value;
}

void cNamedSignal::WaitFor(const std::string& value) {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_changed.wait(lock, [&] { return m_value == value; });
}

bool cNamedSignal::WaitFor(const std::string& value, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(m_mutex);
  return m_changed.wait_for(lock, timeout, [&] { return m_value == value; });
}

cNamedSignal* GetNamedSignal(const std::string& name) {
  static std::mutex registryLock;
  static std::map<std::string, std::unique_ptr<cNamedSignal>> registry;
  std::lock_guard<std::mutex> lock(registryLock);
  std::unique_ptr<cNamedSignal>& signal = registry[name];
  if (!signal) signal = std::make_unique<cNamedSignal>();
  return signal.get();
}

}  // namespace zqv
