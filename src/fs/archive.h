// ZIP packages: the process-wide index of their entries, the back end that
// serves an entry as a read-only file, and the index file that can stand in
// for scanning the packages.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "fs/file_interface.h"

namespace zqv {

class cFileMan;

// One entry of the index. The fields up to the extra field come from the
// entry's local header (its sizes and CRC-32 from the central directory
// when the local header defers them to a data descriptor).
struct sArchiveEntry {
  uint16_t versionNeeded = 0;
  uint16_t flags = 0;
  uint16_t compressionMethod = 0;  // 0 stored, 8 deflated
  uint16_t modificationTime = 0;
  uint16_t modificationDate = 0;
  uint32_t crc32 = 0;
  uint32_t compressedSize = 0;
  uint32_t uncompressedSize = 0;
  uint16_t nameLength = 0;
  uint16_t extraLength = 0;
  std::string name;
  std::vector<uint8_t> extra;
  int32_t dataOffset = 0;  // first data byte in the archive file
  std::string diskName;    // the archive's path as mounted
  std::string mountPoint;
};

using ArchiveIndexMap = std::unordered_map<std::string, sArchiveEntry>;

// Filled at file-system start-up, read afterwards from any thread; no lock.
ArchiveIndexMap& ArchiveIndex();
// Mount point and entry name joined, ASCII letters lower-cased, normalised.
std::string ArchiveKey(const std::string& mountPoint, const std::string& name);
// Stores an entry under its key, replacing an earlier one, and makes sure the
// file handle asks the archives.
void AddArchiveEntry(const sArchiveEntry& entry);

// The index file: XML, stored with the FILEMAN_SCRAMBLE scrambler. False
// when the file does not open or does not parse.
bool ReadArchiveIndex(const std::string& path);
// The whole index in the index-file form; writes no file.
std::string WriteArchiveIndex();

class cFileMan_Zip : public cFileMan_Interface {
 public:
  // The path comes normalised and without prefixes from the file handle.
  cFileMan_Zip(const std::string& path, uint32_t flags);
  ~cFileMan_Zip() override;

  int32_t GetSize() override;
  int32_t Seek(int32_t origin, int32_t offset) override;
  int32_t Tell() override;
  int32_t IsEOF() override;
  int32_t Read(void* buffer, uint32_t length) override;
  int32_t Write(const void* buffer, uint32_t length) override;
  bool IsOpen() override;

  // Enters every entry of the archive into the index under the mount point.
  // True when the whole archive was walked up to its central directory;
  // false when it does not open, is empty, is no ZIP archive or is cut short
  // or damaged (the entries before the damage stay entered).
  static bool ScanArchive(const std::string& archivePath, const std::string& mountPoint);

  // What the file handle calls when memory files and the disk declined.
  static cFileMan_Interface* Open(const std::string& path, uint32_t flags);

 private:
  bool Load(const sArchiveEntry& entry);

  std::unique_ptr<cFileMan> m_archive;
  std::unique_ptr<uint8_t[]> m_data;
  int32_t m_size = 0;
  int32_t m_position = 0;
};

}  // namespace zqv
