// The compressed save container: save data (as a rule XML text) deflated
// with zlib behind a 12-byte header and written to the save folder twice,
// under its name and under the name plus ".backup". The file layer scrambles
// both files (open flag 0x80).
//
// Header, little-endian: magic 0xBAAD, version (written 2, never read), the
// uncompressed size (at most kMaxDataSize) and the CRC-32 of the zlib stream
// that follows it.
//
// Each copy is written to a temporary name, read back and then renamed over
// the old one, so an interrupted save leaves the previous copy whole. Loading
// takes the main copy when it decodes completely, else the backup.
#pragma once

#include <cstdint>
#include <string>

namespace zqv {

class cSaveContainer {
 public:
  static constexpr uint16_t kMagic = 0xBAAD;
  static constexpr uint16_t kVersion = 2;
  static constexpr uint32_t kHeaderSize = 12;
  static constexpr uint32_t kMaxDataSize = 0x300000;
  static constexpr const char* kBackupSuffix = ".backup";
  // A copy is written here first and renamed into place once read back.
  static constexpr const char* kTempSuffix = ".tmp";

  // The name is relative to the save folder; the container adds the "@".
  explicit cSaveContainer(const std::string& name);
  ~cSaveContainer() = default;

  // 1 (the default): the container format; 0: the data as it stands.
  void SetCompression(uint8_t flag) { m_compression = flag; }
  uint8_t GetCompression() const { return m_compression; }
  const std::string& GetName() const { return m_name; }

  void ClearOutput(char** buffer, uint32_t* size) const;

  // The buffer is new[]'d, one byte longer than the data and ending in a
  // zero byte; the caller frees it. False when no copy decoded (the buffer
  // then holds only the zero byte and the size is 0).
  bool Load(char** buffer, uint32_t* size) const;
  // False when a copy could not be written completely; the old file of that
  // copy is then left as it was.
  bool Save(const void* data, uint32_t length) const;
  // Builds the image and its scrambled form and throws them away: writes
  // nothing and returns false.
  bool Encode(const void* data, uint32_t length) const;
  // Saves the bytes of another save-folder file (read with scrambling) under
  // this container's name, and deletes that file once the new copies load
  // back the same bytes. False, with the source kept, otherwise.
  bool ImportFile(const std::string& source) const;

 private:
  uint8_t m_compression = 1;
  std::string m_name;
};

// The two halves of the format. Encode: a new[]'d image (header and stream;
// with compression 0 the data plus a zero byte), false for data over
// kMaxDataSize. Decode: a new[]'d buffer of the data plus a zero byte; false
// (null and 0) for a short header, a wrong magic or CRC-32, a stored size
// over kMaxDataSize, or a stream that does not inflate to exactly the stored
// size.
bool SaveContainerEncode(const cSaveContainer& container, const void* data, uint32_t length, uint8_t** image,
                         uint32_t* imageSize);
bool SaveContainerDecode(const cSaveContainer& container, const void* bytes, uint32_t length, char** data,
                         uint32_t* size);

// zlib's CRC-32 of a block, starting from 0.
uint32_t ComputeCRC32(const void* data, uint32_t length);

}  // namespace zqv
