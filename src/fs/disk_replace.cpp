// Replacing a file on the disk without ever leaving it half written.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "fs/file_man.h"
#include "kernel/debug.h"

namespace zqv {

namespace {

bool WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool SyncDiskPath(const std::string& diskPath, bool folder) {
  const int fd = ::open(diskPath.c_str(), folder ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

bool ReplaceDiskFile(const std::string& path, std::string_view bytes, const char* tag) {
  std::string target;
  if (!ResolveDiskPath(path, 0, target) || target.empty()) return false;  // the path rules logged why
  const std::string temp = target + ".tmp";
  auto fail = [&](const char* why) {
    XLog(LOG_ERROR, tag, "%s [%s]: %s", why, target.c_str(), std::strerror(errno));
    ::unlink(temp.c_str());
    return false;
  };
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail("Cannot write");
  const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) return fail("Cannot write");
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail("Cannot replace");
  // The new name itself reaches the disk with the folder's entries.
  const std::string folder = std::filesystem::path(target).parent_path().string();
  SyncDiskPath(folder.empty() ? "." : folder, true);
  return true;
}

bool RenameDiskFile(const std::string& temporary, const std::string& path, const char* tag) {
  std::string from;
  std::string target;
  if (!ResolveDiskPath(temporary, 0, from) || from.empty() || !ResolveDiskPath(path, 0, target) || target.empty()) {
    return false;  // the path rules logged why
  }
  auto fail = [&](const char* why) {
    XLog(LOG_ERROR, tag, "%s [%s]: %s", why, target.c_str(), std::strerror(errno));
    ::unlink(from.c_str());
    return false;
  };
  if (!SyncDiskPath(from, false)) return fail("Cannot write");
  if (::rename(from.c_str(), target.c_str()) != 0) return fail("Cannot replace");
  const std::string folder = std::filesystem::path(target).parent_path().string();
  SyncDiskPath(folder.empty() ? "." : folder, true);
  return true;
}

}  // namespace zqv
