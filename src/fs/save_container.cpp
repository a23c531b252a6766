#include "fs/save_container.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "fs/file_man.h"
#include "fs/scramble.h"
#include "kernel/debug.h"

namespace zqv {

namespace {

constexpr uint32_t kSaveReadFlags = FILEMAN_READ | FILEMAN_BINARY | FILEMAN_SCRAMBLE;    // 0x92
constexpr uint32_t kSaveWriteFlags = FILEMAN_WRITE | FILEMAN_BINARY | FILEMAN_SCRAMBLE;  // 0x94

void PutSaveU16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void PutSaveU32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint16_t GetSaveU16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

uint32_t GetSaveU32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) | (static_cast<uint32_t>(at[2]) << 16) |
         (static_cast<uint32_t>(at[3]) << 24);
}

// The largest file either format can have produced; anything longer is not
// read into memory at all.
uint32_t LargestSaveFile(uint8_t compression) {
  return compression == 1
             ? cSaveContainer::kHeaderSize + static_cast<uint32_t>(compressBound(cSaveContainer::kMaxDataSize))
             : cSaveContainer::kMaxDataSize;
}

enum class eSaveRead { kMissing, kRead, kTooLarge };

// The whole file, unscrambled by the file layer.
eSaveRead ReadSaveFile(const std::string& path, uint32_t limit, std::vector<uint8_t>& bytes) {
  bytes.clear();
  cFileMan file(path, kSaveReadFlags);
  if (!file.IsOpen()) return eSaveRead::kMissing;
  int32_t size = file.GetInterface()->GetSize();
  if (size < 0) return eSaveRead::kMissing;
  if (static_cast<uint32_t>(size) > limit) {
    XLog(LOG_ERROR, "cSaveContainer", "File of %d bytes is larger than any save, refused [%s]", size, path.c_str());
    return eSaveRead::kTooLarge;
  }
  bytes.resize(static_cast<size_t>(size));
  int32_t n = size > 0 ? file.Read(bytes.data(), static_cast<uint32_t>(size)) : 0;
  bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return eSaveRead::kRead;
}

std::string SaveDiskPath(const std::string& name) {
  std::string resolved;
  ResolveDiskPath(NormalizePath("@" + name), 0, resolved);
  return resolved;
}

// Writes one copy under a temporary name, reads it back and renames it over
// the old copy. Whatever fails, the old copy stays as it was.
bool ReplaceSaveFile(const std::string& name, const uint8_t* image, uint32_t size) {
  const std::string temp = name + cSaveContainer::kTempSuffix;
  const std::string tempPath = SaveDiskPath(temp);
  const std::string finalPath = SaveDiskPath(name);
  if (tempPath.empty() || finalPath.empty()) return false;  // refused and logged by the path rules
  auto fail = [&](const char* why) {
    XLog(LOG_ERROR, "cSaveContainer", "%s [%s]", why, finalPath.c_str());
    std::remove(tempPath.c_str());
    return false;
  };
  {
    cFileMan file("@" + temp, kSaveWriteFlags);
    if (!file.IsOpen()) return fail("Save file cannot be written");
    int32_t written = file.Write(image, size);
    if (written < 0 || static_cast<uint32_t>(written) != size) return fail("Save file written short");
  }
  std::vector<uint8_t> back;
  if (ReadSaveFile("@" + temp, size, back) != eSaveRead::kRead || back.size() != size ||
      (size > 0 && std::memcmp(back.data(), image, size) != 0)) {
    return fail("Save file does not read back as written");
  }
  // Data on the disk before the name points at it: a crash after this
  // leaves either the old file or the complete new one.
  if (!SyncDiskPath(tempPath, false)) return fail("Save file cannot be flushed to disk");
  if (std::rename(tempPath.c_str(), finalPath.c_str()) != 0) return fail("Save file cannot replace the old one");
  std::string folder = std::filesystem::path(finalPath).parent_path().string();
  SyncDiskPath(folder.empty() ? "." : folder, true);
  return true;
}

bool SameSaveFile(const std::string& a, const std::string& b) {
  std::string pathA = SaveDiskPath(a);
  std::string pathB = SaveDiskPath(b);
  if (pathA.empty() || pathB.empty()) return false;
  if (std::filesystem::path(pathA).lexically_normal() == std::filesystem::path(pathB).lexically_normal()) return true;
  std::error_code ignored;
  return std::filesystem::equivalent(pathA, pathB, ignored);
}

}  // namespace

uint32_t ComputeCRC32(const void* data, uint32_t length) {
  if (data == nullptr || length == 0) return 0;
  return static_cast<uint32_t>(crc32(0L, static_cast<const Bytef*>(data), length));
}

bool SaveContainerEncode(const cSaveContainer& container, const void* data, uint32_t length, uint8_t** image,
                         uint32_t* imageSize) {
  *image = nullptr;
  *imageSize = 0;
  // A save that could never load again is refused, not cut.
  if (length > cSaveContainer::kMaxDataSize) {
    XLog(LOG_ERROR, "cSaveContainer", "Data of %u bytes is over the limit of %u, refused", length,
         cSaveContainer::kMaxDataSize);
    return false;
  }
  if (data == nullptr && length > 0) return false;
  if (container.GetCompression() != 1) {
    auto* copy = new uint8_t[static_cast<size_t>(length) + 1];
    if (length > 0) std::memcpy(copy, data, length);
    copy[length] = 0;
    *image = copy;
    *imageSize = length;
    return true;
  }

  // compressBound holds the stream of any input, the tiny ones included.
  const uLong bound = compressBound(length);
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[cSaveContainer::kHeaderSize + bound]);
  z_stream stream{};
  if (deflateInit(&stream, 9) != Z_OK) {
    XLog(LOG_ERROR, "cSaveContainer", "deflateInit failed");
    return false;
  }
  stream.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(data));
  stream.avail_in = length;
  stream.next_out = buffer.get() + cSaveContainer::kHeaderSize;
  stream.avail_out = static_cast<uInt>(bound);
  int result = deflate(&stream, Z_FINISH);
  const uint32_t streamSize = static_cast<uint32_t>(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) {
    XLog(LOG_ERROR, "cSaveContainer", "deflate failed (%d)", result);
    return false;
  }

  uint8_t* out = buffer.get();
  PutSaveU16(out, cSaveContainer::kMagic);
  PutSaveU16(out + 2, cSaveContainer::kVersion);
  PutSaveU32(out + 4, length);
  PutSaveU32(out + 8, ComputeCRC32(out + cSaveContainer::kHeaderSize, streamSize));
  *image = buffer.release();
  *imageSize = cSaveContainer::kHeaderSize + streamSize;
  return true;
}

bool SaveContainerDecode(const cSaveContainer& container, const void* bytes, uint32_t length, char** data,
                         uint32_t* size) {
  *data = nullptr;
  *size = 0;
  if (bytes == nullptr && length > 0) return false;
  const auto* in = static_cast<const uint8_t*>(bytes);
  if (container.GetCompression() != 1) {
    if (length > cSaveContainer::kMaxDataSize) {
      XLog(LOG_ERROR, "cSaveContainer", "Data of %u bytes is over the limit of %u, refused", length,
           cSaveContainer::kMaxDataSize);
      return false;
    }
    char* copy = new char[static_cast<size_t>(length) + 1];
    if (length > 0) std::memcpy(copy, in, length);
    copy[length] = '\0';
    *data = copy;
    *size = length;
    return true;
  }

  if (length < cSaveContainer::kHeaderSize) {
    XLog(LOG_ERROR, "cSaveContainer", "Header cut short (%u bytes)", length);
    return false;
  }
  const uint16_t magic = GetSaveU16(in);
  const uint32_t stored = GetSaveU32(in + 4);
  const uint32_t crc = GetSaveU32(in + 8);
  if (magic != cSaveContainer::kMagic) {
    XLog(LOG_ERROR, "cSaveContainer", "Wrong magic 0x%04x", magic);
    return false;
  }
  const uint8_t* stream = in + cSaveContainer::kHeaderSize;
  const uint32_t streamSize = length - cSaveContainer::kHeaderSize;
  const uint32_t computed = ComputeCRC32(stream, streamSize);
  if (computed != crc) {
    XLog(LOG_ERROR, "cSaveContainer", "CRC-32 mismatch (stored 0x%08x, computed 0x%08x)", crc, computed);
    return false;
  }
  if (stored > cSaveContainer::kMaxDataSize) {
    XLog(LOG_ERROR, "cSaveContainer", "Stored size %u is over the limit of %u, refused", stored,
         cSaveContainer::kMaxDataSize);
    return false;
  }

  // One byte of room beyond the stored size shows a stream that is longer.
  std::unique_ptr<char[]> out(new char[static_cast<size_t>(stored) + 1]);
  z_stream inflater{};
  if (inflateInit(&inflater) != Z_OK) {
    XLog(LOG_ERROR, "cSaveContainer", "inflateInit failed");
    return false;
  }
  inflater.next_in = const_cast<Bytef*>(stream);
  inflater.avail_in = streamSize;
  inflater.next_out = reinterpret_cast<Bytef*>(out.get());
  inflater.avail_out = stored + 1;
  int result = inflate(&inflater, Z_FINISH);
  const uLong produced = inflater.total_out;
  inflateEnd(&inflater);
  if (result != Z_STREAM_END || produced != stored) {
    XLog(LOG_ERROR, "cSaveContainer", "Stream does not inflate to the stored size (zlib %d, %lu of %u bytes)", result,
         produced, stored);
    return false;
  }
  out[stored] = '\0';
  *data = out.release();
  *size = stored;
  return true;
}

cSaveContainer::cSaveContainer(const std::string& name) : m_name(name) {}

void cSaveContainer::ClearOutput(char** buffer, uint32_t* size) const {
  *buffer = nullptr;
  *size = 0;
}

bool cSaveContainer::Load(char** buffer, uint32_t* size) const {
  ClearOutput(buffer, size);
  const uint32_t limit = LargestSaveFile(m_compression);
  const std::string copies[2] = {m_name, m_name + kBackupSuffix};
  for (const std::string& copy : copies) {
    std::vector<uint8_t> bytes;
    eSaveRead read = ReadSaveFile("@" + copy, limit, bytes);
    if (read == eSaveRead::kRead &&
        SaveContainerDecode(*this, bytes.data(), static_cast<uint32_t>(bytes.size()), buffer, size)) {
      if (&copy != &copies[0]) XLog(LOG_WARNING, "cSaveContainer", "Loaded the backup copy [%s]", copy.c_str());
      return true;
    }
    if (read != eSaveRead::kMissing) XLog(LOG_ERROR, "cSaveContainer", "Damaged copy not used [%s]", copy.c_str());
    // Without compression there is no header to tell a damaged copy by.
    if (m_compression != 1) break;
  }
  *buffer = new char[1]{'\0'};
  *size = 0;
  return false;
}

bool cSaveContainer::Save(const void* data, uint32_t length) const {
  uint8_t* image = nullptr;
  uint32_t imageSize = 0;
  if (!SaveContainerEncode(*this, data, length, &image, &imageSize)) {
    XLog(LOG_ERROR, "cSaveContainer", "Nothing saved [%s]", m_name.c_str());
    return false;
  }
  std::unique_ptr<uint8_t[]> owned(image);
  // The backup is touched only once the main copy is in place, so the two
  // never both hold a half-written save.
  return ReplaceSaveFile(m_name, image, imageSize) && ReplaceSaveFile(m_name + kBackupSuffix, image, imageSize);
}

bool cSaveContainer::Encode(const void* data, uint32_t length) const {
  uint8_t* image = nullptr;
  uint32_t imageSize = 0;
  if (!SaveContainerEncode(*this, data, length, &image, &imageSize)) return false;
  std::unique_ptr<uint8_t[]> owned(image);
  std::unique_ptr<uint8_t[]> scrambled(new uint8_t[static_cast<size_t>(imageSize) + 1]);
  std::memcpy(scrambled.get(), image, imageSize);
  ScrambleContent(scrambled.get(), 0, imageSize);
  return false;
}

bool cSaveContainer::ImportFile(const std::string& source) const {
  if (m_compression != 1) return false;
  const std::string own[4] = {m_name, m_name + kBackupSuffix, m_name + kTempSuffix,
                              m_name + kBackupSuffix + kTempSuffix};
  for (const std::string& name : own) {
    if (SameSaveFile(source, name)) {
      XLog(LOG_ERROR, "cSaveContainer", "Import source is the save itself, refused [%s]", source.c_str());
      return false;
    }
  }
  std::vector<uint8_t> bytes;
  if (ReadSaveFile("@" + source, kMaxDataSize, bytes) != eSaveRead::kRead) return false;
  const auto length = static_cast<uint32_t>(bytes.size());
  if (!Save(bytes.data(), length)) {
    XLog(LOG_ERROR, "cSaveContainer", "Import not saved, source kept [%s]", source.c_str());
    return false;
  }
  // The source goes only once the new save gives back the same bytes.
  char* loaded = nullptr;
  uint32_t loadedSize = 0;
  bool same = Load(&loaded, &loadedSize) && loadedSize == length &&
              (length == 0 || std::memcmp(loaded, bytes.data(), length) == 0);
  delete[] loaded;
  if (!same) {
    XLog(LOG_ERROR, "cSaveContainer", "Import does not load back, source kept [%s]", source.c_str());
    return false;
  }
  return cFileMan::deleteFile("@" + source);
}

}  // namespace zqv
