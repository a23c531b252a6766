#include "fs/disk_file.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "fs/file_man.h"
#include "kernel/debug.h"
#include "kernel/locks.h"

namespace zqv {

namespace {

cXCriticalSection& CountLock() {
  static cXCriticalSection* lock = new cXCriticalSection();
  return *lock;
}
int32_t g_openCount = 0;

std::string ModeOf(uint32_t flags) {
  std::string mode;
  if (flags & FILEMAN_READ) mode += 'r';
  if (flags & FILEMAN_WRITE) mode += 'w';
  if (flags & FILEMAN_APPEND) mode += 'a';
  if (flags & FILEMAN_BINARY) mode += 'b';
  if (flags & FILEMAN_TEXT) mode += 't';
  if (flags & FILEMAN_APPEND) mode += '+';
  return mode;
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

cFileMan_Basic::cFileMan_Basic(const std::string& path, uint32_t flags) : cFileMan_Interface(flags) {
  m_mode = ModeOf(flags);
  if (!ResolveDiskPath(path, flags, m_path)) return;  // refused, and logged why
  m_stream = std::fopen(m_path.c_str(), m_mode.c_str());
  int error = errno;
  if (m_stream != nullptr) {
    if (flags & FILEMAN_APPEND) std::fseek(m_stream, 0, SEEK_END);
    cXScopedLock guard(CountLock());
    ++g_openCount;
    if (g_openCount > kOpenWarningCount) {
      XLog(LOG_WARNING, "cFileMan", "TODO FIX ME! Too many file handle![%s][%d]", m_path.c_str(), g_openCount);
    }
    return;
  }
  if (flags & FILEMAN_QUIET) return;
  cXScopedLock guard(CountLock());
  XLog(LOG_ERROR, "cFileMan", "cFileMan_Basic[%s][%d][%s][%d][%s][%d]", m_path.c_str(), static_cast<int>(m_path.size()),
       m_mode.c_str(), error, std::strerror(error), g_openCount);
}

cFileMan_Basic::~cFileMan_Basic() {
  if (m_stream == nullptr) return;
  if (m_flags & FILEMAN_WRITE) std::fflush(m_stream);
  std::fclose(m_stream);
  cXScopedLock guard(CountLock());
  --g_openCount;
}

int32_t cFileMan_Basic::GetOpenCount() {
  cXScopedLock guard(CountLock());
  return g_openCount;
}

int32_t cFileMan_Basic::GetSize() {
  if (m_stream == nullptr) return -1;
  long position = std::ftell(m_stream);
  std::fseek(m_stream, 0, SEEK_END);
  long size = std::ftell(m_stream);
  std::fseek(m_stream, position, SEEK_SET);
  return static_cast<int32_t>(size);
}

int32_t cFileMan_Basic::Seek(int32_t origin, int32_t offset) {
  if (m_stream == nullptr) return -1;
  int whence;
  switch (origin) {
    case 0: whence = SEEK_SET; break;
    case 1: whence = SEEK_CUR; break;
    case 2: whence = SEEK_END; break;
    default: return -1;
  }
  return std::fseek(m_stream, offset, whence);
}

int32_t cFileMan_Basic::Tell() {
  if (m_stream == nullptr) return -1;
  return static_cast<int32_t>(std::ftell(m_stream));
}

int32_t cFileMan_Basic::IsEOF() {
  if (m_stream == nullptr) return -1;
  return std::feof(m_stream) != 0 ? 1 : 0;
}

int32_t cFileMan_Basic::Read(void* buffer, uint32_t length) {
  if (m_stream == nullptr || !(m_flags & FILEMAN_READ)) return -1;
  if (buffer == nullptr) return 0;
  if (length > INT32_MAX) length = INT32_MAX;
  return static_cast<int32_t>(std::fread(buffer, 1, length, m_stream));
}

int32_t cFileMan_Basic::Write(const void* buffer, uint32_t length) {
  if (m_stream == nullptr || !(m_flags & (FILEMAN_WRITE | FILEMAN_APPEND))) return -1;
  if (buffer == nullptr) return 0;
  if (length > INT32_MAX) length = INT32_MAX;
  return static_cast<int32_t>(std::fwrite(buffer, 1, length, m_stream));
}

int32_t cFileMan_Basic::Flush() {
  if (m_stream == nullptr) return -1;
  return std::fflush(m_stream) == 0 && std::ferror(m_stream) == 0 ? 0 : -1;
}

void cFileMan_Basic::ListFolder(const std::string& folder, std::vector<std::string>& folders,
                                std::vector<std::string>& files) {
  std::string path;
  if (!ResolveDiskPath(folder, 0, path)) return;
  if (path.empty()) path.assign(1, '.');
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) return;
  std::string prefix = path.back() == '/' ? path : path + "/";
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    bool folderEntry = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) folderEntry = IsFolder(prefix + name);
    if (folderEntry) {
      if (name != "." && name != "..") folders.push_back(name);
    } else {
      files.push_back(name);
    }
  }
  closedir(dir);
}

bool cFileMan_Basic::CreateFolderPath(const std::string& folder) {
  // Normalised first, so the resolved path only holds '/' separators.
  std::string path;
  if (!ResolveDiskPath(NormalizePath(folder), 0, path) || path.empty()) return false;
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  // Climb to the first folder that exists, remembering what is missing.
  std::vector<std::string> missing;
  while (!path.empty() && !IsFolder(path)) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) return false;  // exists, but not as a folder
    size_t cut = path.rfind('/');
    if (cut == std::string::npos) {
      // A relative path whose first folder is missing: create from there.
      missing.push_back(path);
      path.clear();
    } else {
      missing.push_back(path.substr(cut + 1));
      path.erase(cut == 0 ? 1 : cut);  // keep the root of an absolute path
    }
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (it->empty()) continue;
    if (!path.empty() && path.back() != '/') path += '/';
    path += *it;
    if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  return true;
}

bool cFileMan_Basic::deleteFile(const std::string& path) {
  std::string resolved;
  bool removed = ResolveDiskPath(path, 0, resolved) && std::remove(resolved.c_str()) == 0;
  if (removed) {
    XLog(LOG_INFO, "cFileMan_Basic", "deleteFile FileName : %s successful", resolved.c_str());
  } else {
    XLog(LOG_ERROR, "cFileMan_Basic", "deleteFile FileName : %s unsuccessful",
         resolved.empty() ? path.c_str() : resolved.c_str());
  }
  return removed;
}

cFileMan_Basic::sFileTimes cFileMan_Basic::GetFileTimes(const std::string& path) {
  sFileTimes times;
  std::string resolved;
  struct stat info {};
  if (!ResolveDiskPath(path, 0, resolved) || stat(resolved.c_str(), &info) != 0) return times;
  times.lastAccess = static_cast<int64_t>(info.st_atime);
  times.lastWrite = static_cast<int64_t>(info.st_mtime);
  return times;
}

}  // namespace zqv
