// Gives the process kernel a debug log at a chosen level and collects the
// lines it prints while the capture lives.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "kernel/debug.h"
#include "kernel/kernel.h"

namespace zqv {

class LogCapture {
 public:
  // A debug log the kernel already has is used at the level and given its
  // own back afterwards; otherwise one is made for the capture.
  explicit LogCapture(int32_t level = LOG_INFO) : m_kernel(GetKernel()) {
    if (m_kernel->m_debug == nullptr) {
      m_kernel->m_debug = new cXDebug(m_kernel);
      m_created = true;
    }
    m_previousLevel = m_kernel->m_debug->GetLogLevel();
    m_kernel->m_debug->SetLogLevel(level);
    // Lines an earlier capture's last moments queued print before this one.
    cXDebug::WaitLogWritten();
    testing::internal::CaptureStdout();
    m_capturing = true;
  }
  ~LogCapture() {
    Take();
    // What was logged after Take still prints, outside any capture.
    cXDebug::WaitLogWritten();
    if (m_created) {
      delete m_kernel->m_debug;
      m_kernel->m_debug = nullptr;
    } else if (m_kernel->m_debug != nullptr) {
      m_kernel->m_debug->SetLogLevel(m_previousLevel);
    }
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Every line printed so far; the capture then ends.
  std::string Take() {
    if (m_capturing) {
      cXDebug::WaitLogWritten();
      m_text += testing::internal::GetCapturedStdout();
      m_capturing = false;
    }
    return m_text;
  }

  static size_t Count(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
    return count;
  }

 private:
  cXKernel* m_kernel;
  bool m_created = false;
  int32_t m_previousLevel = LOG_FATAL;
  bool m_capturing = false;
  std::string m_text;
};

}  // namespace zqv
