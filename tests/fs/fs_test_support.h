// Shared pieces of the file-layer tests: a fresh temporary home with the
// save and base folders inside it, and a capture of the log and of what the
// HTTP client prints.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "fs/file_man.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"

namespace zqv {

namespace fstest {

// HOME and XDG_DOCUMENTS_DIR point into a new folder, the save folder is
// "<root>/save/" and the base folder "<root>/base/". Everything is put back
// and removed afterwards.
class TempHome {
 public:
  TempHome() {
    char pattern[] = "/tmp/zqv_fs_test_XXXXXX";
    char* made = mkdtemp(pattern);
    EXPECT_NE(made, nullptr);
    root = made != nullptr ? made : "";
    Remember("HOME", m_home);
    Remember("XDG_DOCUMENTS_DIR", m_documents);
    Remember("XDG_CONFIG_HOME", m_config);
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (root + "/docs").c_str(), 1);
    m_base = GetBaseFolder();
    m_save = GetSaveFolder();
    std::filesystem::create_directories(root + "/base");
    std::filesystem::create_directories(root + "/save");
    GetBaseFolder() = root + "/base/";
    GetSaveFolder() = root + "/save/";
  }
  ~TempHome() {
    GetBaseFolder() = m_base;
    GetSaveFolder() = m_save;
    Restore("HOME", m_home);
    Restore("XDG_DOCUMENTS_DIR", m_documents);
    Restore("XDG_CONFIG_HOME", m_config);
    std::error_code ignored;
    if (!root.empty()) std::filesystem::remove_all(root, ignored);
  }
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  std::string Base(const std::string& name) const { return root + "/base/" + name; }
  std::string Save(const std::string& name) const { return root + "/save/" + name; }

  std::string root;

 private:
  static void Remember(const char* name, std::optional<std::string>& slot) {
    const char* value = getenv(name);
    if (value != nullptr) slot = value;
  }
  static void Restore(const char* name, const std::optional<std::string>& slot) {
    if (slot) {
      setenv(name, slot->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  std::optional<std::string> m_home;
  std::optional<std::string> m_documents;
  std::optional<std::string> m_config;
  std::string m_base;
  std::string m_save;
};

// Everything the log (at TRACE) and the code under test print to standard
// output while the capture lives.
class OutputCapture {
 public:
  OutputCapture() {
    cXKernel* kernel = GetKernel();
    if (kernel->m_debug == nullptr) {
      kernel->m_debug = new cXDebug(kernel);
      m_created = true;
    }
    m_level = kernel->m_debug->GetLogLevel();
    kernel->m_debug->SetLogLevel(LOG_TRACE);
    testing::internal::CaptureStdout();
  }
  ~OutputCapture() {
    Take();
    cXKernel* kernel = GetKernel();
    kernel->m_debug->SetLogLevel(m_level);
    if (m_created) {
      delete kernel->m_debug;
      kernel->m_debug = nullptr;
    }
  }
  OutputCapture(const OutputCapture&) = delete;
  OutputCapture& operator=(const OutputCapture&) = delete;

  // What was printed so far; ends the capture.
  const std::string& Take() {
    if (!m_taken) {
      cXDebug::WaitLogWritten();
      m_text = testing::internal::GetCapturedStdout();
      m_taken = true;
    }
    return m_text;
  }

 private:
  bool m_created = false;
  bool m_taken = false;
  int32_t m_level = LOG_FATAL;
  std::string m_text;
};

inline void WriteDiskFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

inline std::string ReadDiskFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads the whole rest of a handle in one call.
inline std::string ReadAll(cFileMan& file) {
  std::string bytes(static_cast<size_t>(file.GetInterface()->GetSize()), '\0');
  int32_t n = file.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
  bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return bytes;
}

}  // namespace fstest

}  // namespace zqv
