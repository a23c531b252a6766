#include "fs/file_man.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fs/disk_file.h"
#include "fs/mem_file.h"
#include "fs/scramble.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "platform/desktop.h"

namespace zqv {

namespace {

// The archive back end's opener, installed by the file system's start-up.
struct sArchiveLink : iKernelApplicationPart {
  std::atomic<ArchiveOpener> opener{nullptr};
};

std::atomic<ArchiveOpener>& ArchiveOpenerSlot() { return GetKernel()->GetApplicationPart<sArchiveLink>().opener; }

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
}

// The handle's address in the log pairs its open line with its delete line.
unsigned AddressOf(const void* handle) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(handle)); }

// A path from content or a script stays inside the folder put in front of it.
bool StaysInFolder(const std::string& path, bool folderInFront) {
  if (!folderInFront && !path.empty() && path[0] == '/') return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

// ---- paths ---------------------------------------------------------------

std::string NormalizePath(const std::string& path) {
  std::string result = path;
  if (result.compare(0, 2, "./") == 0) result.erase(0, 2);
  if (!result.empty() && result[0] == '/') result.erase(0, 1);
  ReplaceAll(result, "//", "/");
  ReplaceAll(result, "\\", "/");
  ReplaceAll(result, "/", "\\");
  return result;
}

std::string ParsePathPrefixes(const std::string& path, uint32_t& flags) {
  size_t i = 0;
  for (; i < path.size(); ++i) {
    char c = path[i];
    if (c == '~') {
      flags |= FILEMAN_DISK;
    } else if (c == '@') {
      flags |= FILEMAN_SAVEFOLDER;
    } else if (c == '#') {
      flags |= FILEMAN_NOFOLDER;
    } else if (c == '+') {
      flags |= FILEMAN_APPEND;
    } else {
      break;
    }
  }
  return path.substr(i);
}

bool ResolveDiskPath(const std::string& path, uint32_t flags, std::string& resolved) {
  std::string rest = ParsePathPrefixes(path, flags);
  // The engine writes backslashes; the system calls want '/'.
  ReplaceAll(rest, "\\", "/");
  resolved.clear();
  if (flags & FILEMAN_NOFOLDER) {
    resolved = rest;
    return true;
  }
  std::string folder = (flags & FILEMAN_SAVEFOLDER) ? GetSaveFolder() : GetBaseFolder();
  ReplaceAll(folder, "\\", "/");
  if (!StaysInFolder(rest, !folder.empty())) {
    XLog(LOG_ERROR, "cFileMan", "Path leaves its folder, refused [%s]", path.c_str());
    return false;
  }
  resolved = folder + rest;
  return true;
}

std::string ResolvePath(const std::string& path, uint32_t flags) {
  std::string resolved;
  ResolveDiskPath(path, flags, resolved);
  return resolved;
}

namespace {

// Settled by the file system's start-up; every file name is read against them.
struct sFolders : iKernelApplicationPart {
  std::string base;
  std::string save;
};

}  // namespace

std::string& GetBaseFolder() { return GetKernel()->GetApplicationPart<sFolders>().base; }

std::string& GetSaveFolder() { return GetKernel()->GetApplicationPart<sFolders>().save; }

std::string DefaultSaveFolder() {
  std::string folder = platform::DocumentsFolder();
  if (folder.empty()) folder = ".";
  if (folder.back() != '/') folder += '/';
  const std::string& name = GetKernel()->GetName();
  if (!name.empty()) folder += name + "/";
  return folder;
}

std::string GetFolderPart(const std::string& path) {
  size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? std::string("./") : path.substr(0, cut + 1);
}

std::string GetFileNamePart(const std::string& path, bool keepExtension) {
  size_t cut = path.find_last_of("\\/");
  std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  if (!keepExtension) {
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
  }
  return name;
}

std::string GetExtensionPart(const std::string& path) {
  size_t cut = path.find_last_of("\\/");
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || (cut != std::string::npos && dot < cut)) return {};
  return path.substr(dot + 1);
}

void SetArchiveOpener(ArchiveOpener opener) { ArchiveOpenerSlot().store(opener); }

// ---- the handle -------------------------------------------------------------

cFileMan::cFileMan(const std::string& path, uint32_t flags) {
  if (GetKernel()->HasSwitch("nocrypt")) flags &= ~static_cast<uint32_t>(FILEMAN_SCRAMBLE);
  std::string name = ParsePathPrefixes(NormalizePath(path), flags);
  if (flags & FILEMAN_APPEND) flags &= ~static_cast<uint32_t>(FILEMAN_READ | FILEMAN_WRITE);

  auto keep = [this](cFileMan_Interface* candidate) {
    if (candidate == nullptr) return false;
    if (candidate->IsOpen()) {
      m_interface = candidate;
      return true;
    }
    delete candidate;
    return false;
  };
  if (!keep(new cFileMan_MemData(name, flags)) &&
      !((flags & (FILEMAN_SAVEFOLDER | FILEMAN_DISK)) && keep(new cFileMan_Basic(name, flags)))) {
    ArchiveOpener archive = ArchiveOpenerSlot().load();
    if (archive == nullptr || !keep(archive(name, flags))) m_interface = new cFileMan_Null();
  }

  if (!(flags & FILEMAN_QUIET)) {
    if (m_interface->IsOpen()) {
      XLog(LOG_TRACE, "cFileMan", "Open succeed [%s][0x%x]", name.c_str(), AddressOf(this));
    } else {
      XLog(LOG_WARNING, "cFileMan", "Open failed [%s][0x%x]", name.c_str(), AddressOf(this));
    }
  }
}

cFileMan::~cFileMan() {
  XLog(LOG_TRACE, "cFileMan", "Delete succeed [0x%x] ", AddressOf(this));
  delete m_interface;
}

int32_t cFileMan::Read(void* buffer, uint32_t length) {
  int32_t n = m_interface->Read(buffer, length);
  uint32_t flags = m_interface->GetFlags();
  if (n > 0 && (flags & (FILEMAN_SCRAMBLE | FILEMAN_SCRAMBLE_ALT))) {
    uint32_t position = static_cast<uint32_t>(m_interface->Tell()) - static_cast<uint32_t>(n);
    if (flags & FILEMAN_SCRAMBLE) ScrambleContent(buffer, position, static_cast<uint32_t>(n));
    if (flags & FILEMAN_SCRAMBLE_ALT) ScrambleContentAlt(buffer, position, static_cast<uint32_t>(n));
  }
  return n;
}

int32_t cFileMan::Write(const void* buffer, uint32_t length) {
  uint32_t flags = m_interface->GetFlags();
  if (!(flags & (FILEMAN_SCRAMBLE | FILEMAN_SCRAMBLE_ALT)) || buffer == nullptr) {
    return m_interface->Write(buffer, length);
  }
  std::unique_ptr<uint8_t[]> copy(new uint8_t[length > 0 ? length : 1]);
  std::memcpy(copy.get(), buffer, length);
  uint32_t position = static_cast<uint32_t>(m_interface->Tell());
  if (flags & FILEMAN_SCRAMBLE) ScrambleContent(copy.get(), position, length);
  if (flags & FILEMAN_SCRAMBLE_ALT) ScrambleContentAlt(copy.get(), position, length);
  return m_interface->Write(copy.get(), length);
}

int32_t cFileMan::WriteString(const std::string& text) {
  return Write(text.data(), static_cast<uint32_t>(text.size()));
}

int32_t cFileMan::ReadInt(int32_t* value) {
  int32_t read = 0;
  int32_t n = Read(&read, 4);
  if (value != nullptr) *value = n == 4 ? read : 0;
  return n;
}

int32_t cFileMan::ReadFloat(float* value) {
  float read = 0.0f;
  int32_t n = Read(&read, 4);
  if (value != nullptr) *value = n == 4 ? read : 0.0f;
  return n;
}

int32_t cFileMan::ReadByte(uint8_t* value) {
  if (value == nullptr) return 0;
  return Read(value, 1);
}

int32_t cFileMan::WriteInt(const int32_t* value) { return Write(value, 4); }
int32_t cFileMan::WriteFloat(const float* value) { return Write(value, 4); }

int32_t cFileMan::ReadSizedString(char** text) {
  if (text == nullptr || *text != nullptr) return 0;
  uint32_t length = 0;
  if (Read(&length, 4) < 4) return 0;
  // A stored length must fit in what is left of the file: a corrupt one
  // must not ask for gigabytes.
  int32_t size = m_interface->GetSize();
  int32_t position = m_interface->Tell();
  if (size < 0 || position < 0 || position > size || length > static_cast<uint32_t>(size - position)) {
    XLog(LOG_ERROR, "cFileMan", "ReadSizedString length %u beyond the end [0x%x]", length, AddressOf(this));
    return 0;
  }
  // Zeroed, so a short read never passes on stale bytes.
  char* buffer = new char[static_cast<size_t>(length) + 1]();
  int32_t n = length > 0 ? Read(buffer, length) : 0;
  if (n < 0) n = 0;
  *text = buffer;
  return 4 + n;
}

int32_t cFileMan::WriteSizedString(const char* text) {
  uint32_t length = text != nullptr ? static_cast<uint32_t>(std::strlen(text)) : 0;
  int32_t n = Write(&length, 4);
  if (text == nullptr) return n;
  return n + Write(text, length);
}

void cFileMan::ListFolder(const std::string& folder, std::vector<std::string>& folders,
                          std::vector<std::string>& files) {
  cFileMan_Basic::ListFolder(folder, folders, files);
}

bool cFileMan::CreateFolderPath(const std::string& folder) { return cFileMan_Basic::CreateFolderPath(folder); }
bool cFileMan::deleteFile(const std::string& path) { return cFileMan_Basic::deleteFile(path); }

// ---- helpers on the handle ------------------------------------------------

bool FileExists(const std::string& path) {
  cFileMan file(path, FILEMAN_QUIET | FILEMAN_BINARY | FILEMAN_READ);
  return file.IsOpen();
}

cFileMan* OpenFile(const std::string& path, uint32_t flags) {
  auto* file = new cFileMan(path, flags);
  if (file->IsOpen()) return file;
  delete file;
  return nullptr;
}

bool WriteFileReplacing(const std::string& path, uint32_t flags, const void* data, uint32_t size) {
  const std::string temp = path + ".tmp";
  std::string tempDisk;
  std::string finalDisk;
  if (!ResolveDiskPath(temp, flags, tempDisk) || !ResolveDiskPath(path, flags, finalDisk)) return false;
  bool written = false;
  {
    cFileMan file(temp, flags | FILEMAN_WRITE);
    written = file.IsOpen() && file.Write(data, size) == static_cast<int32_t>(size) && file.Flush() == 0;
  }
  // On the disk before the name points at it: a crash leaves the old file
  // or the whole new one.
  if (written) {
    const int fd = open(tempDisk.c_str(), O_RDONLY | O_CLOEXEC);
    written = fd >= 0 && fsync(fd) == 0;
    if (fd >= 0) close(fd);
  }
  if (!written || std::rename(tempDisk.c_str(), finalDisk.c_str()) != 0) {
    std::remove(tempDisk.c_str());
    return false;
  }
  return true;
}

}  // namespace zqv
