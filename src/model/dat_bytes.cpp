#include "model/dat_bytes.h"

#include <algorithm>

#include "fs/file_man.h"

namespace zqv {

cFileCursor::cFileCursor(const std::string& path) {
  auto* file = new cFileMan(path, FILEMAN_READ | FILEMAN_BINARY);
  if (!file->IsOpen()) {
    delete file;
    return;
  }
  m_file = file;
  const int32_t size = m_file->GetInterface()->GetSize();
  m_size = size > 0 ? static_cast<size_t>(size) : 0;
  m_window.resize(std::min(m_size, kWindow));
}

cFileCursor::~cFileCursor() { delete m_file; }

const uint8_t* cFileCursor::Refill(size_t count) {
  if (count > Left() || count > m_window.size()) return nullptr;
  // Keep the unread bytes, then fill the rest of the window.
  const size_t kept = m_end - m_begin;
  std::memmove(m_window.data(), m_window.data() + m_begin, kept);
  m_begin = 0;
  m_end = kept;
  const size_t wanted = std::min(m_window.size() - kept, Left() - kept);
  const int32_t read = m_file->Read(m_window.data() + kept, static_cast<uint32_t>(wanted));
  if (read != static_cast<int32_t>(wanted)) {
    // A file that delivers less than its size ends here.
    m_size = m_consumed;
    m_begin = m_end = 0;
    m_failed = true;
    return nullptr;
  }
  m_end += wanted;
  return Need(count);
}

bool cFileCursor::Text(size_t count, std::string* out) {
  if (count > Left()) return false;
  out->clear();
  out->reserve(count);
  while (count > 0) {
    const size_t part = std::min(count, kWindow);
    const uint8_t* at = Need(part);
    if (at == nullptr) return false;
    out->append(reinterpret_cast<const char*>(at), part);
    count -= part;
  }
  return true;
}

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, bool* opened) {
  cFileMan file(path, FILEMAN_WRITE | FILEMAN_BINARY);
  *opened = file.IsOpen();
  if (!*opened) return false;
  const uint32_t size = static_cast<uint32_t>(bytes.size());
  return size == 0 || file.Write(bytes.data(), size) == static_cast<int32_t>(size);
}

}  // namespace zqv
