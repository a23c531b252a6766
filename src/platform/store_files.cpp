#include "platform/store_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "platform/utf8.h"

namespace zqv::platform::store {

namespace {

constexpr uint32_t kVersion = 1;
constexpr char kBoardsMagic[4] = {'Z', 'Q', 'S', 'B'};
constexpr char kAchievementsMagic[4] = {'Z', 'Q', 'S', 'A'};
constexpr char kFilesMagic[4] = {'Z', 'Q', 'S', 'F'};

class ByteWriter {
 public:
  void Magic(const char (&magic)[4]) { m_bytes.insert(m_bytes.end(), magic, magic + 4); }
  void U8(uint8_t value) { m_bytes.push_back(value); }
  void U32(uint32_t value) {
    for (int i = 0; i < 4; ++i) m_bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
  void U64(uint64_t value) {
    for (int i = 0; i < 8; ++i) m_bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
  void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
  void Text(const std::string& text) {
    U32(static_cast<uint32_t>(text.size()));
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
  }
  void Bytes(const std::vector<uint8_t>& bytes) {
    U32(static_cast<uint32_t>(bytes.size()));
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
  }
  std::vector<uint8_t>& Take() { return m_bytes; }

 private:
  std::vector<uint8_t> m_bytes;
};

// Every read checks what is left; the first failure sticks.
class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(data != nullptr ? size : 0) {}

  bool Ok() const { return m_ok; }
  bool AtEnd() const { return m_ok && m_pos == m_size; }
  size_t Left() const { return m_size - m_pos; }
  void Fail() { m_ok = false; }

  bool Magic(const char (&magic)[4]) {
    if (!Need(4) || std::memcmp(m_data + m_pos, magic, 4) != 0) return Stop();
    m_pos += 4;
    return true;
  }
  uint8_t U8() {
    if (!Need(1)) return 0;
    return m_data[m_pos++];
  }
  uint32_t U32() {
    if (!Need(4)) return 0;
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(m_data[m_pos + i]) << (8 * i);
    m_pos += 4;
    return value;
  }
  uint64_t U64() {
    if (!Need(8)) return 0;
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value |= static_cast<uint64_t>(m_data[m_pos + i]) << (8 * i);
    m_pos += 8;
    return value;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  std::string Text(size_t maxBytes) {
    const uint32_t length = U32();
    if (!m_ok || length > maxBytes || !Need(length)) {
      Stop();
      return {};
    }
    std::string text(reinterpret_cast<const char*>(m_data + m_pos), length);
    m_pos += length;
    return text;
  }
  std::vector<uint8_t> Bytes(uint64_t maxBytes) {
    const uint32_t length = U32();
    if (!m_ok || length > maxBytes || !Need(length)) {
      Stop();
      return {};
    }
    std::vector<uint8_t> bytes(m_data + m_pos, m_data + m_pos + length);
    m_pos += length;
    return bytes;
  }
  // A record count, refused when even the smallest records would not fit.
  uint32_t Count(size_t minRecordBytes) {
    const uint32_t count = U32();
    if (m_ok && static_cast<uint64_t>(count) * minRecordBytes > Left()) Stop();
    return m_ok ? count : 0;
  }

 private:
  bool Need(size_t bytes) {
    if (!m_ok || bytes > m_size - m_pos) return Stop();
    return true;
  }
  bool Stop() {
    m_ok = false;
    return false;
  }

  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
  bool m_ok = true;
};

bool Header(ByteReader& in, const char (&magic)[4]) { return in.Magic(magic) && in.U32() == kVersion && in.Ok(); }

// Smallest byte sizes of the records, for the count checks.
constexpr size_t kMinEntryBytes = 8 + 4 + 8 + 8 + 4;
constexpr size_t kMinBoardBytes = 4 + 8 + 4;
constexpr size_t kMinAchievementBytes = 8 + 4 + 1 + 4 + 4 + 4;
constexpr size_t kMinFileBytes = 8 + 4 + 8 + 4;

}  // namespace

std::vector<uint8_t> WriteBoards(const StoredBoards& boards) {
  ByteWriter out;
  out.Magic(kBoardsMagic);
  out.U32(kVersion);
  out.U64(boards.nextSequence);
  out.U64(boards.nextHandle);
  out.U32(static_cast<uint32_t>(boards.boards.size()));
  for (const StoredBoard& board : boards.boards) {
    out.Text(board.name);
    out.U64(board.handle);
    out.U32(static_cast<uint32_t>(board.entries.size()));
    for (const StoredEntry& entry : board.entries) {
      out.U64(entry.user);
      out.I32(entry.score);
      out.U64(entry.sequence);
      out.U64(entry.ugc);
      out.U32(static_cast<uint32_t>(entry.details.size()));
      for (int32_t detail : entry.details) out.I32(detail);
    }
  }
  return std::move(out.Take());
}

bool ReadBoards(const uint8_t* data, size_t size, StoredBoards* boards) {
  if (boards == nullptr) return false;
  ByteReader in(data, size);
  StoredBoards read;
  if (!Header(in, kBoardsMagic)) return false;
  read.nextSequence = in.U64();
  read.nextHandle = in.U64();
  const uint32_t boardCount = in.Count(kMinBoardBytes);
  std::unordered_set<std::string> names;
  std::unordered_set<SteamLeaderboard_t> handles;
  read.boards.reserve(boardCount);
  for (uint32_t b = 0; b < boardCount && in.Ok(); ++b) {
    StoredBoard board;
    board.name = in.Text(kMaxStoredNameBytes);
    board.handle = in.U64();
    // Names and handles identify boards: a repeated or empty one is damage.
    if (board.name.empty() || board.handle == 0 || board.handle >= read.nextHandle ||
        !names.insert(board.name).second || !handles.insert(board.handle).second) {
      in.Fail();
    }
    const uint32_t entryCount = in.Count(kMinEntryBytes);
    std::unordered_set<uint64_t> users;
    board.entries.reserve(entryCount);
    for (uint32_t e = 0; e < entryCount && in.Ok(); ++e) {
      StoredEntry entry;
      entry.user = in.U64();
      entry.score = in.I32();
      entry.sequence = in.U64();
      entry.ugc = in.U64();
      const uint32_t detailCount = in.U32();
      if (detailCount > static_cast<uint32_t>(kMaxLeaderboardDetails) || entry.user == 0 ||
          entry.sequence >= read.nextSequence || !users.insert(entry.user).second) {
        in.Fail();
        break;
      }
      entry.details.resize(detailCount);
      for (int32_t& detail : entry.details) detail = in.I32();
      board.entries.push_back(std::move(entry));
    }
    read.boards.push_back(std::move(board));
  }
  if (!in.AtEnd()) return false;
  *boards = std::move(read);
  return true;
}

std::vector<uint8_t> WriteAchievements(const std::vector<StoredAchievement>& achievements) {
  ByteWriter out;
  out.Magic(kAchievementsMagic);
  out.U32(kVersion);
  out.U32(static_cast<uint32_t>(achievements.size()));
  for (const StoredAchievement& a : achievements) {
    out.U64(a.user);
    out.Text(a.name);
    out.U8(a.achieved ? 1 : 0);
    out.U32(a.unlockTime);
    out.Text(a.displayName);
    out.Text(a.description);
  }
  return std::move(out.Take());
}

bool ReadAchievements(const uint8_t* data, size_t size, std::vector<StoredAchievement>* achievements) {
  if (achievements == nullptr) return false;
  ByteReader in(data, size);
  if (!Header(in, kAchievementsMagic)) return false;
  const uint32_t count = in.Count(kMinAchievementBytes);
  std::vector<StoredAchievement> read;
  read.reserve(count);
  for (uint32_t i = 0; i < count && in.Ok(); ++i) {
    StoredAchievement a;
    a.user = in.U64();
    a.name = in.Text(kMaxStoredNameBytes);
    const uint8_t achieved = in.U8();
    if (achieved > 1 || a.name.empty()) in.Fail();
    a.achieved = achieved == 1;
    a.unlockTime = in.U32();
    a.displayName = in.Text(kMaxStoredTextBytes);
    a.description = in.Text(kMaxStoredTextBytes);
    read.push_back(std::move(a));
  }
  if (!in.AtEnd()) return false;
  *achievements = std::move(read);
  return true;
}

std::vector<uint8_t> WriteFiles(const StoredFiles& files) {
  ByteWriter out;
  out.Magic(kFilesMagic);
  out.U32(kVersion);
  out.U64(files.nextUgc);
  out.U32(static_cast<uint32_t>(files.files.size()));
  for (const StoredFile& file : files.files) {
    out.U64(file.user);
    out.Text(file.name);
    out.U64(file.ugc);
    out.Bytes(file.bytes);
  }
  return std::move(out.Take());
}

bool ReadFiles(const uint8_t* data, size_t size, StoredFiles* files) {
  if (files == nullptr) return false;
  ByteReader in(data, size);
  if (!Header(in, kFilesMagic)) return false;
  StoredFiles read;
  read.nextUgc = in.U64();
  const uint32_t count = in.Count(kMinFileBytes);
  std::unordered_set<UGCHandle_t> shared;
  read.files.reserve(count);
  for (uint32_t i = 0; i < count && in.Ok(); ++i) {
    StoredFile file;
    file.user = in.U64();
    file.name = in.Text(kMaxStoredNameBytes);
    file.ugc = in.U64();
    file.bytes = in.Bytes(kRemoteStorageQuota);
    const bool handleOk =
        file.ugc == k_UGCHandleInvalid || (file.ugc != 0 && file.ugc < read.nextUgc && shared.insert(file.ugc).second);
    if (file.name.empty() || !handleOk) in.Fail();
    read.files.push_back(std::move(file));
  }
  if (!in.AtEnd()) return false;
  *files = std::move(read);
  return true;
}

namespace {

bool ParseId(const std::string& word, uint64_t* id) {
  if (word.empty() || word.size() > 20) return false;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
  }
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(word.c_str(), &end, 10);
  if (errno == ERANGE || *end != '\0' || value == 0) return false;
  *id = static_cast<uint64_t>(value);
  return true;
}

}  // namespace

std::vector<Persona> ReadPersonas(const char* text, size_t size) {
  std::vector<Persona> personas;
  if (text == nullptr) return personas;
  size = std::min(size, kMaxPersonasFileBytes);
  size_t pos = 0;
  while (pos < size) {
    size_t end = pos;
    while (end < size && text[end] != '\n') ++end;
    std::string line(text + pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    Persona persona;
    const std::string kFriend = "friend ";
    if (line.compare(0, kFriend.size(), kFriend) == 0) {
      persona.isFriend = true;
      line.erase(0, kFriend.size());
    }
    const size_t space = line.find(' ');
    if (space == std::string::npos || !ParseId(line.substr(0, space), &persona.id)) continue;
    std::string name = line.substr(space + 1);
    bool control = false;
    for (char c : name) control = control || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    if (name.empty() || control) continue;
    persona.name = CutUtf8(name, kMaxPersonaNameBytes);
    // Bytes that are no UTF-8 characters can cut down to nothing.
    if (persona.name.empty()) continue;
    personas.push_back(std::move(persona));
  }
  return personas;
}

bool ReadWholeFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>* bytes) {
  if (bytes == nullptr) return false;
  bytes->clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
      static_cast<uint64_t>(info.st_size) > maxBytes) {
    close(fd);
    return false;
  }
  bytes->resize(static_cast<size_t>(info.st_size));
  size_t done = 0;
  while (done < bytes->size()) {
    const ssize_t n = read(fd, bytes->data() + done, bytes->size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(fd);
  // A file that shrank while it was read is taken as damaged.
  if (done != bytes->size()) {
    bytes->clear();
    return false;
  }
  return true;
}

bool ReplaceWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string temp = path + ".tmp";
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const bool written = done == bytes.size() && fsync(fd) == 0;
  const bool closed = close(fd) == 0;
  if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace zqv::platform::store
