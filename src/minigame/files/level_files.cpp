#include "minigame/files/level_files.h"

#include <cstring>
#include <memory>

#include "fs/file_interface.h"
#include "fs/file_man.h"
#include "fs/save_container.h"
#include "kernel/debug.h"

namespace zqv {

namespace {

void readWholeFile(const std::string& path, std::string& text) {
  cFileMan file(path, FILEMAN_READ | FILEMAN_BINARY);
  if (!file.IsOpen()) return;
  const int32_t size = file.GetInterface()->GetSize();
  if (size <= 0) return;
  if (static_cast<uint32_t>(size) > kMaxLevelFileBytes) {
    XLog(LOG_ERROR, "Minigame", "File too large [%s] %d bytes", path.c_str(), size);
    return;
  }
  const auto n = static_cast<uint32_t>(size);
  std::unique_ptr<char[]> buffer(new char[n + 1]);
  uint32_t filled = 0;
  while (filled < n) {
    const int32_t got = file.Read(buffer.get() + filled, n - filled);
    if (got <= 0) break;
    filled += static_cast<uint32_t>(got);
  }
  // A short read keeps what arrived; the text ends at the first zero byte.
  buffer[filled] = '\0';
  text.assign(buffer.get(), std::strlen(buffer.get()));
}

}  // namespace

void readAtFile(const std::string& name, std::string& text) { readWholeFile("@" + name, text); }

void readPlainFile(const std::string& name, std::string& text) { readWholeFile(name, text); }

std::string loadContainerText(const cSaveContainer& container) {
  char* buffer = nullptr;
  uint32_t size = 0;
  container.Load(&buffer, &size);
  const std::unique_ptr<char[]> owned(buffer);
  return buffer != nullptr ? std::string(buffer, size) : std::string();
}

}  // namespace zqv
