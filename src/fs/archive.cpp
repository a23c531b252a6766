#include "fs/archive.h"

#include <tinyxml2.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "fs/file_man.h"
#include "fs/xml_helpers.h"
#include "kernel/debug.h"

namespace zqv {

// Helpers in a named namespace: the area is built as one unity source.
namespace zip_detail {

constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint16_t kFlagDataDescriptor = 0x0008;
constexpr uint32_t kSizeInZip64 = 0xFFFFFFFFu;
constexpr uint32_t kOpenScan = FILEMAN_DISK | FILEMAN_SCRAMBLE_ALT | FILEMAN_BINARY | FILEMAN_READ;  // 0xA12
constexpr uint32_t kOpenEntry = kOpenScan | FILEMAN_QUIET;                                           // 0xB12
// Deflate turns one byte into at most 1032; a stated size beyond that can
// only come from a damaged or hostile archive.
constexpr uint64_t kMaxDeflateRatio = 1032;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t U64(const uint8_t* p) { return static_cast<uint64_t>(U32(p)) | (static_cast<uint64_t>(U32(p + 4)) << 32); }

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Reads exactly length bytes at the handle's position; false on a short read.
bool ReadExact(cFileMan& file, void* buffer, uint32_t length) {
  return length == 0 || file.Read(buffer, length) == static_cast<int32_t>(length);
}

// What the central directory says of an entry, by local-header offset.
struct sCentralRecord {
  uint32_t crc32 = 0;
  uint32_t compressedSize = 0;
  uint32_t uncompressedSize = 0;
};

struct sCentralDirectory {
  bool found = false;
  uint32_t start = 0;  // offset of the first central record
  std::map<uint32_t, sCentralRecord> byLocalOffset;
};

// Sizes of 0xFFFFFFFF live in the Zip64 extra field, in this order, each
// only when its 32-bit field holds the marker.
bool ReadZip64Sizes(const uint8_t* extra, uint32_t length, sCentralRecord& record) {
  uint32_t at = 0;
  while (at + 4 <= length) {
    uint16_t id = U16(extra + at);
    uint16_t size = U16(extra + at + 2);
    if (at + 4 + size > length) return false;
    if (id == 0x0001) {
      const uint8_t* field = extra + at + 4;
      uint32_t used = 0;
      for (uint32_t* value : {&record.uncompressedSize, &record.compressedSize}) {
        if (*value != kSizeInZip64) continue;
        if (used + 8 > size) return false;
        uint64_t wide = U64(field + used);
        used += 8;
        if (wide > INT32_MAX) return false;
        *value = static_cast<uint32_t>(wide);
      }
      return true;
    }
    at += 4 + size;
  }
  return false;
}

// Finds the end record in the archive's tail and reads the central
// directory it points at. Everything is checked against the file size.
sCentralDirectory ReadCentralDirectory(cFileMan& file, uint32_t fileSize) {
  sCentralDirectory directory;
  cFileMan_Interface* back = file.GetInterface();
  const uint32_t kEndSize = 22;
  if (fileSize < kEndSize) return directory;
  uint32_t tailSize = std::min<uint32_t>(fileSize, kEndSize + 0xFFFF);
  std::vector<uint8_t> tail(tailSize);
  back->Seek(0, static_cast<int32_t>(fileSize - tailSize));
  if (!ReadExact(file, tail.data(), tailSize)) return directory;
  for (uint32_t at = tailSize - kEndSize + 1; at-- > 0;) {
    const uint8_t* end = tail.data() + at;
    if (U32(end) != kEndSignature || at + kEndSize + U16(end + 20) != tailSize) continue;
    uint32_t endOffset = fileSize - tailSize + at;
    uint32_t size = U32(end + 12);
    uint32_t start = U32(end + 16);
    if (start > endOffset || size > endOffset - start) return directory;
    std::vector<uint8_t> bytes(size);
    back->Seek(0, static_cast<int32_t>(start));
    if (!ReadExact(file, bytes.data(), size)) return directory;
    uint32_t pos = 0;
    while (pos + 46 <= size && U32(bytes.data() + pos) == kCentralSignature) {
      const uint8_t* rec = bytes.data() + pos;
      uint32_t variable = static_cast<uint32_t>(U16(rec + 28)) + U16(rec + 30) + U16(rec + 32);
      if (pos + 46 + variable > size) break;
      sCentralRecord record{U32(rec + 16), U32(rec + 20), U32(rec + 24)};
      bool usable = true;
      if (record.compressedSize == kSizeInZip64 || record.uncompressedSize == kSizeInZip64) {
        usable = ReadZip64Sizes(rec + 46 + U16(rec + 28), U16(rec + 30), record);
      }
      if (usable) directory.byLocalOffset[U32(rec + 42)] = record;
      pos += 46 + variable;
    }
    directory.found = true;
    directory.start = start;
    return directory;
  }
  return directory;
}

// One archive's scan: the file, its size and, once an entry needs it, its
// central directory.
struct sZipScan {
  cFileMan& file;
  cFileMan_Interface* back;
  uint32_t size;
  // Read only when an entry defers its sizes to a data descriptor.
  std::unique_ptr<sCentralDirectory> central;
  const std::string& archivePath;
  const std::string& mountPoint;
};

// The local entry after its signature, added and passed over; what is
// wrong with it when the scan must stop, else null.
const char* ScanLocalEntry(sZipScan& scan, uint32_t recordStart) {
  cFileMan& file = scan.file;
  uint8_t header[26];
  if (!ReadExact(file, header, sizeof header)) return "Local header cut short";
  sArchiveEntry entry;
  entry.versionNeeded = U16(header + 0);
  entry.flags = U16(header + 2);
  entry.compressionMethod = U16(header + 4);
  entry.modificationTime = U16(header + 6);
  entry.modificationDate = U16(header + 8);
  entry.crc32 = U32(header + 10);
  entry.compressedSize = U32(header + 14);
  entry.uncompressedSize = U32(header + 18);
  entry.nameLength = U16(header + 22);
  entry.extraLength = U16(header + 24);
  entry.name.resize(entry.nameLength);
  entry.extra.resize(entry.extraLength);
  if (!ReadExact(file, entry.name.data(), entry.nameLength) ||
      !ReadExact(file, entry.extra.data(), entry.extraLength)) {
    return "Local header cut short";
  }
  entry.dataOffset = scan.back->Tell();
  entry.diskName = scan.archivePath;
  entry.mountPoint = scan.mountPoint;

  // A streamed entry keeps its sizes in a data descriptor after its
  // data; the central directory has them too, and says where the next
  // entry starts whatever the descriptor's form.
  uint32_t next = 0;
  bool deferred = (entry.flags & kFlagDataDescriptor) != 0 || entry.compressedSize == kSizeInZip64 ||
                  entry.uncompressedSize == kSizeInZip64;
  if (deferred) {
    if (!scan.central) scan.central = std::make_unique<sCentralDirectory>(ReadCentralDirectory(file, scan.size));
    const sCentralDirectory& central = *scan.central;
    auto found = central.byLocalOffset.find(recordStart);
    if (!central.found || found == central.byLocalOffset.end()) return "Entry sizes not in the central directory";
    entry.crc32 = found->second.crc32;
    entry.compressedSize = found->second.compressedSize;
    entry.uncompressedSize = found->second.uncompressedSize;
    auto after = central.byLocalOffset.upper_bound(recordStart);
    next = after != central.byLocalOffset.end() ? after->first : central.start;
  }
  const uint32_t size = scan.size;
  uint32_t dataOffset = static_cast<uint32_t>(entry.dataOffset);
  if (dataOffset > size || entry.compressedSize > size - dataOffset ||
      (deferred && (next < dataOffset + entry.compressedSize || next > size))) {
    return "Entry data beyond the end of the archive";
  }
  AddArchiveEntry(entry);
  if (deferred) {
    scan.back->Seek(0, static_cast<int32_t>(next));
  } else {
    scan.back->Seek(1, static_cast<int32_t>(entry.compressedSize));
  }
  return nullptr;
}

}  // namespace zip_detail

// ---- the index ------------------------------------------------------------

ArchiveIndexMap& ArchiveIndex() {
  static ArchiveIndexMap index;
  return index;
}

std::string ArchiveKey(const std::string& mountPoint, const std::string& name) {
  using namespace zip_detail;
  return NormalizePath(Lower(mountPoint + name));
}

void AddArchiveEntry(const sArchiveEntry& entry) {
  SetArchiveOpener(&cFileMan_Zip::Open);
  ArchiveIndex()[ArchiveKey(entry.mountPoint, entry.name)] = entry;
}

bool ReadArchiveIndex(const std::string& path) {
  tinyxml2::XMLDocument* document = loadXMLDoc(path, nullptr, true);
  if (document == nullptr) return false;
  const tinyxml2::XMLElement* root = document->RootElement();
  for (const tinyxml2::XMLElement* list = root != nullptr ? root->FirstChildElement("entrys") : nullptr;
       list != nullptr; list = list->NextSiblingElement("entrys")) {
    for (const tinyxml2::XMLElement* item = list->FirstChildElement("entry"); item != nullptr;
         item = item->NextSiblingElement("entry")) {
      sArchiveEntry entry;
      int method = 0;
      if (item->QueryIntAttribute("dataOffset", &entry.dataOffset) != tinyxml2::XML_SUCCESS ||
          item->QueryIntAttribute("compressionMethod", &method) != tinyxml2::XML_SUCCESS ||
          item->QueryUnsignedAttribute("compressed", &entry.compressedSize) != tinyxml2::XML_SUCCESS ||
          item->QueryUnsignedAttribute("uncompressed", &entry.uncompressedSize) != tinyxml2::XML_SUCCESS ||
          item->QueryUnsignedAttribute("crc32", &entry.crc32) != tinyxml2::XML_SUCCESS) {
        continue;
      }
      entry.compressionMethod = static_cast<uint16_t>(method);
      const char* text = nullptr;
      entry.diskName = (text = item->Attribute("diskName")) != nullptr ? text : "";
      entry.mountPoint = (text = item->Attribute("mountPoint")) != nullptr ? text : "";
      entry.name = (text = item->Attribute("name")) != nullptr ? text : "";
      AddArchiveEntry(entry);
    }
  }
  delete document;
  return true;
}

std::string WriteArchiveIndex() {
  cXMLWriter writer;
  writer.AddElement("entrys");
  writer.Push();
  for (const auto& [key, entry] : ArchiveIndex()) {
    writer.AddElement("entry");
    writer.SetAttribute("diskName", entry.diskName.compare(0, 1, "#") == 0 ? entry.diskName.substr(1) : entry.diskName);
    writer.SetAttribute("mountPoint", entry.mountPoint);
    writer.SetAttributeInt("dataOffset", entry.dataOffset);
    writer.SetAttribute("name", entry.name);
    writer.SetAttributeInt("compressionMethod", entry.compressionMethod);
    writer.SetAttributeUInt("compressed", entry.compressedSize);
    writer.SetAttributeUInt("uncompressed", entry.uncompressedSize);
    writer.SetAttributeUInt("crc32", entry.crc32);
  }
  return writer.ToString();
}

// ---- the scan ---------------------------------------------------------------

bool cFileMan_Zip::ScanArchive(const std::string& archivePath, const std::string& mountPoint) {
  using namespace zip_detail;
  cFileMan file(archivePath, kOpenScan);
  if (!file.IsOpen()) {
    XLog(LOG_TRACE, "cFileMan_Physfs", "Mount failed[%s][%s]", archivePath.c_str(), mountPoint.c_str());
    return false;
  }
  cFileMan_Interface* back = file.GetInterface();
  int32_t fileSize = back->GetSize();
  if (fileSize < 0) return false;
  sZipScan scan{file, back, static_cast<uint32_t>(fileSize), nullptr, archivePath, mountPoint};

  // A whole archive ends in its central directory; a walk that stops before
  // it (damage, a cut, no ZIP at all) has not seen every entry.
  bool damaged = false;
  bool reachedDirectory = false;
  while (true) {
    uint32_t recordStart = static_cast<uint32_t>(back->Tell());
    uint8_t signature[4];
    if (!ReadExact(file, signature, 4) || back->IsEOF() > 0) break;
    uint32_t kind = U32(signature);
    if (kind == kLocalSignature) {
      if (const char* fault = ScanLocalEntry(scan, recordStart)) {
        XLog(LOG_ERROR, "cFileMan_Zip", "%s, scan stopped [%s]", fault, archivePath.c_str());
        damaged = true;
        break;
      }
    } else if (kind == kCentralSignature) {
      reachedDirectory = true;
      uint8_t fixed[30];
      if (!ReadExact(file, fixed, sizeof fixed)) break;
      back->Seek(1, 12 + U16(fixed + 24) + U16(fixed + 26) + U16(fixed + 28));
    } else if (kind == kEndSignature) {
      reachedDirectory = true;
      uint8_t fixed[18];
      if (!ReadExact(file, fixed, sizeof fixed)) break;
      back->Seek(1, U16(fixed + 16));
    } else {
      break;
    }
  }
  return reachedDirectory && !damaged;
}

// ---- an open entry ------------------------------------------------------

cFileMan_Interface* cFileMan_Zip::Open(const std::string& path, uint32_t flags) {
  return new cFileMan_Zip(path, flags);
}

cFileMan_Zip::cFileMan_Zip(const std::string& path, uint32_t flags) : cFileMan_Interface(flags) {
  using namespace zip_detail;
  if (flags & FILEMAN_WRITE) return;
  std::string key = Lower(path);
  const ArchiveIndexMap& index = ArchiveIndex();
  auto found = index.find(key);
  if (found == index.end()) return;
  XLog(LOG_TRACE, "cFileMan_ZIP", "Success[%s]", key.c_str());
  m_archive = std::make_unique<cFileMan>(found->second.diskName, kOpenEntry);
  if (!m_archive->IsOpen()) {
    m_archive.reset();
    return;
  }
  if (flags & FILEMAN_QUIET) return;
  if (!Load(found->second)) m_archive.reset();
}

bool cFileMan_Zip::Load(const sArchiveEntry& entry) {
  using namespace zip_detail;
  cFileMan_Interface* back = m_archive->GetInterface();
  // The record may come from an index file or an archive replaced since the
  // scan: nothing it states is trusted beyond the file's real size.
  int32_t fileSize = back->GetSize();
  uint64_t end = static_cast<uint64_t>(entry.dataOffset) + entry.compressedSize;
  bool methodKnown = entry.compressionMethod == 0 || entry.compressionMethod == 8;
  if (entry.dataOffset < 0 || fileSize < 0 || end > static_cast<uint64_t>(fileSize) ||
      entry.uncompressedSize > INT32_MAX ||
      (entry.compressionMethod == 8 &&
       entry.uncompressedSize > static_cast<uint64_t>(entry.compressedSize) * kMaxDeflateRatio + 16)) {
    XLog(LOG_ERROR, "cFileMan_Zip", "Entry sizes do not fit the archive [%s][%s]", entry.name.c_str(),
         entry.diskName.c_str());
    return false;
  }
  if (!methodKnown) return true;
  back->Seek(0, entry.dataOffset);

  if (entry.compressionMethod == 0) {
    m_data.reset(new uint8_t[std::max<uint32_t>(entry.compressedSize, 1)]);
    if (!ReadExact(*m_archive, m_data.get(), entry.compressedSize)) return false;
    m_size = static_cast<int32_t>(entry.compressedSize);
    return true;
  }

  std::unique_ptr<uint8_t[]> packed(new uint8_t[std::max<uint32_t>(entry.compressedSize, 1)]);
  if (!ReadExact(*m_archive, packed.get(), entry.compressedSize)) return false;
  m_data.reset(new uint8_t[std::max<uint32_t>(entry.uncompressedSize, 1)]);
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
  stream.next_in = packed.get();
  stream.avail_in = entry.compressedSize;
  stream.next_out = m_data.get();
  stream.avail_out = entry.uncompressedSize;
  int result = inflate(&stream, Z_NO_FLUSH);
  uLong produced = stream.total_out;
  inflateEnd(&stream);
  if (result < 0 || produced != entry.uncompressedSize ||
      crc32(0L, m_data.get(), entry.uncompressedSize) != entry.crc32) {
    m_data.reset();
    return false;
  }
  m_size = static_cast<int32_t>(entry.uncompressedSize);
  return true;
}

cFileMan_Zip::~cFileMan_Zip() = default;

int32_t cFileMan_Zip::GetSize() { return m_size; }

int32_t cFileMan_Zip::Seek(int32_t origin, int32_t offset) {
  // Not clamped; computed unsigned so that a wild offset wraps instead of
  // overflowing, and Read refuses whatever lies outside the entry.
  uint32_t base = origin == 1 ? static_cast<uint32_t>(m_position) : origin == 2 ? static_cast<uint32_t>(m_size) : 0;
  m_position = static_cast<int32_t>(base + static_cast<uint32_t>(offset));
  return m_position;
}

int32_t cFileMan_Zip::Tell() { return m_position; }

int32_t cFileMan_Zip::IsEOF() { return m_position == m_size ? 1 : 0; }

int32_t cFileMan_Zip::Read(void* buffer, uint32_t length) {
  if (buffer == nullptr || m_position < 0 || m_position >= m_size) return 0;
  uint32_t count = std::min<uint32_t>(length, static_cast<uint32_t>(m_size - m_position));
  std::memcpy(buffer, m_data.get() + m_position, count);
  m_position += static_cast<int32_t>(count);
  return static_cast<int32_t>(count);
}

int32_t cFileMan_Zip::Write(const void*, uint32_t) { return 0; }

bool cFileMan_Zip::IsOpen() { return m_archive != nullptr; }

}  // namespace zqv
