// The grid's cache file: the walk grid's sizes, then per cell (rows from
// row 0, columns within) its walk value and region label, all
// little-endian 32-bit integers, never scrambled.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "figures/pathfinder.h"
#include "fs/file_interface.h"
#include "fs/file_man.h"

namespace zqv {

namespace {

constexpr const char* kCacheSuffix = "_astar2.ast";
constexpr uint32_t kReadFlags = FILEMAN_READ | FILEMAN_BINARY;
constexpr uint32_t kWriteFlags = FILEMAN_WRITE | FILEMAN_BINARY;

// Reads little-endian 32-bit values through a buffer; past the end of the
// file every value is 0.
class cValueReader {
 public:
  explicit cValueReader(cFileMan& file) : m_file(file) {}

  int32_t Next() {
    if (m_at + 4 > m_size) Refill();
    if (m_at + 4 > m_size) {
      m_at = m_size;
      return 0;
    }
    const uint8_t* b = m_buffer + m_at;
    m_at += 4;
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
  }

 private:
  void Refill() {
    if (m_ended) return;
    const size_t left = m_size - m_at;
    std::memmove(m_buffer, m_buffer + m_at, left);
    m_size = left;
    m_at = 0;
    const int32_t read = m_file.Read(m_buffer + m_size, static_cast<uint32_t>(sizeof(m_buffer) - m_size));
    if (read <= 0) {
      m_ended = true;
      return;
    }
    m_size += static_cast<size_t>(read);
  }

  cFileMan& m_file;
  uint8_t m_buffer[1 << 14];
  size_t m_size = 0;
  size_t m_at = 0;
  bool m_ended = false;
};

void PutValue(std::vector<uint8_t>& bytes, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(v >> shift));
}

}  // namespace

bool cSoldierPathfinder::LoadCache(const std::string& tableId) {
  if (ReadCacheFile("script/common/astar/" + tableId + kCacheSuffix)) return true;
  return ReadCacheFile("@" + tableId + kCacheSuffix);
}

bool cSoldierPathfinder::ReadCacheFile(const std::string& name) {
  cFileMan file(name, kReadFlags);
  if (!file.IsOpen()) return false;
  cValueReader reader(file);
  const int32_t columns = reader.Next();
  const int32_t rows = reader.Next();
  // Sizes no grid of ours can have are refused; the grid is built instead.
  if (columns <= 0 || rows <= 0 || columns > kMaxCacheSide || rows > kMaxCacheSide) return false;
  if (columns != walkGrid.sizex || rows != walkGrid.sizey) {
    walkGrid.resize(columns, rows, PATH_FREE);
    // The cells change size with the grid.
    UpdateCellSize();
  }
  regionGrid.resize(columns, rows, 0);
  for (int32_t y = 0; y < rows; ++y) {
    for (int32_t x = 0; x < columns; ++x) {
      walkGrid(x, y) = reader.Next();
      regionGrid(x, y) = reader.Next();
    }
  }
  baseGrid = walkGrid;
  loaded = true;
  return true;
}

void cSoldierPathfinder::SaveCache(const std::string& tableId) {
  const std::string name = "@" + tableId + kCacheSuffix;
  const std::string temp = name + ".tmp";
  std::string finalPath;
  std::string tempPath;
  if (!ResolveDiskPath(name, kWriteFlags, finalPath) || !ResolveDiskPath(temp, kWriteFlags, tempPath)) return;
  std::vector<uint8_t> bytes;
  bytes.reserve(8 + walkGrid.elements.size() * 8);
  PutValue(bytes, walkGrid.sizex);
  PutValue(bytes, walkGrid.sizey);
  for (int32_t y = 0; y < walkGrid.sizey; ++y) {
    for (int32_t x = 0; x < walkGrid.sizex; ++x) {
      PutValue(bytes, walkGrid(x, y));
      PutValue(bytes, regionGrid.inside(x, y) ? regionGrid(x, y) : 0);
    }
  }
  {
    cFileMan file(temp, kWriteFlags);
    if (!file.IsOpen()) return;
    const int32_t written = file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (written < 0 || static_cast<size_t>(written) != bytes.size() || file.Flush() != 0) {
      std::remove(tempPath.c_str());
      return;
    }
  }
  if (std::rename(tempPath.c_str(), finalPath.c_str()) != 0) std::remove(tempPath.c_str());
}

}  // namespace zqv
