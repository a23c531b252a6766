// Disk files through the C library's buffered streams, the folder operations
// the rest of the engine needs, and the null back end a handle keeps when
// nothing opened.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fs/file_interface.h"

namespace zqv {

class cFileMan_Basic : public cFileMan_Interface {
 public:
  cFileMan_Basic(const std::string& path, uint32_t flags);
  ~cFileMan_Basic() override;

  int32_t GetSize() override;
  int32_t Seek(int32_t origin, int32_t offset) override;
  int32_t Tell() override;
  int32_t IsEOF() override;
  int32_t Read(void* buffer, uint32_t length) override;
  int32_t Write(const void* buffer, uint32_t length) override;
  bool IsOpen() override { return m_stream != nullptr; }
  int32_t Flush() override;

  const std::string& GetResolvedPath() const { return m_path; }
  const std::string& GetMode() const { return m_mode; }

  // Folder operations; paths take the prefixes "@", "~" and "#".
  static void ListFolder(const std::string& folder, std::vector<std::string>& folders, std::vector<std::string>& files);
  static bool CreateFolderPath(const std::string& folder);
  static bool deleteFile(const std::string& path);

  struct sFileTimes {
    int64_t lastAccess = -1;  // seconds; -1 when the file's status cannot be read
    int64_t lastWrite = -1;
  };
  static sFileTimes GetFileTimes(const std::string& path);

  // Disk files open right now in the process.
  static int32_t GetOpenCount();
  // More open files than this log a warning at each further open.
  static constexpr int32_t kOpenWarningCount = 100;

 private:
  std::string m_path;
  std::string m_mode;
  FILE* m_stream = nullptr;
};

class cFileMan_Null : public cFileMan_Interface {
 public:
  cFileMan_Null() : cFileMan_Interface(0) {}
  int32_t GetSize() override { return 0; }
  int32_t Seek(int32_t, int32_t) override { return 0; }
  int32_t Tell() override { return 0; }
  int32_t IsEOF() override { return 1; }
  int32_t Read(void*, uint32_t) override { return 0; }
  int32_t Write(const void*, uint32_t) override { return 0; }
  bool IsOpen() override { return false; }
};

}  // namespace zqv
