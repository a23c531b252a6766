// Building packages for the archive tests: source trees written to disk,
// zipped by the standard zip tool and scrambled as the game stores them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "fs/archive.h"
#include "fs/file_man.h"
#include "fs/fs_test_support.h"
#include "fs/scramble.h"

namespace zqv {

namespace fstest {

using FileTree = std::map<std::string, std::string>;

inline void WriteTree(const std::string& folder, const FileTree& files) {
  for (const auto& [name, bytes] : files) WriteDiskFile(folder + "/" + name, bytes);
}

// A few kilobytes that deflate well, and bytes that do not.
inline std::string TextBytes(size_t size, uint32_t seed) {
  std::string text;
  while (text.size() < size) text += "line " + std::to_string(seed++ % 997) + " of the table script\n";
  text.resize(size);
  return text;
}

inline std::string NoiseBytes(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (char& c : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return bytes;
}

// How the zip tool writes the archive.
enum class ZipMode { kDeflated, kStored, kStreamed };

// Zips every file under folder (names relative to it) into zipPath.
inline bool RunZip(const std::string& folder, const std::string& zipPath, ZipMode mode) {
  std::string options = mode == ZipMode::kStored ? "-0" : "-6";
  std::string command = "cd '" + folder + "' && ";
  if (mode == ZipMode::kStreamed) {
    // Written to a pipe, zip cannot seek back: sizes go to data descriptors.
    command += "zip -q -X -D -r " + options + " - . | cat > '" + zipPath + "'";
  } else {
    command += "zip -q -X -D -r " + options + " '" + zipPath + "' .";
  }
  return std::system(command.c_str()) == 0;
}

// The archive's bytes scrambled as a package.
inline std::string Scrambled(std::string bytes) {
  ScrambleContentAlt(bytes.data(), 0, static_cast<uint32_t>(bytes.size()));
  return bytes;
}

// Reads a name through a fresh handle; false when it does not open.
inline bool ReadEntry(const std::string& name, std::string& bytes) {
  cFileMan file(name, FILEMAN_BINARY | FILEMAN_READ);
  if (!file.IsOpen()) return false;
  bytes = ReadAll(file);
  return true;
}

// Little-endian field patching of plain archive bytes.
inline void Put32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// Offset of the local header of the named entry in plain archive bytes.
inline size_t LocalHeaderOf(const std::string& bytes, const std::string& name) {
  const std::string signature("PK\x03\x04", 4);
  for (size_t at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 1)) {
    if (bytes.compare(at + 30, name.size(), name) == 0) return at;
  }
  ADD_FAILURE() << "no local header for " << name;
  return 0;
}

// The archive index and the handle's archive step start and end empty.
class ArchiveIndexReset {
 public:
  ArchiveIndexReset() { ArchiveIndex().clear(); }
  ~ArchiveIndexReset() {
    ArchiveIndex().clear();
    SetArchiveOpener(nullptr);
  }
  ArchiveIndexReset(const ArchiveIndexReset&) = delete;
  ArchiveIndexReset& operator=(const ArchiveIndexReset&) = delete;
};

}  // namespace fstest

}  // namespace zqv
