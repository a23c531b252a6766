// Packs folders into a content package: a ZIP archive of every file under
// them (names relative to their folder, '/' separated, sorted), deflated
// where that makes the entry smaller, then scrambled as the game reads
// packages. Further folders (the build's generated content) are merged in;
// a name found in two folders is an error.
//
//   zqv_pack <folder> <package.ask> [folder ...]
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "fs/scramble.h"

using namespace zqv;

namespace {

namespace fs = std::filesystem;

// Entries carry a fixed time (1980-01-01 00:00) so that equal content gives
// an equal package.
constexpr uint16_t kDosTime = 0;
constexpr uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;

void Put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

bool Deflate(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  out.resize(deflateBound(&stream, static_cast<uLong>(in.size())));
  stream.next_in = const_cast<Bytef*>(in.data());
  stream.avail_in = static_cast<uInt>(in.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return result == Z_STREAM_END;
}

struct sEntry {
  std::string name;
  uint16_t method = 0;
  uint32_t crc = 0;
  uint32_t compressed = 0;
  uint32_t uncompressed = 0;
  uint32_t offset = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: zqv_pack <folder> <package.ask> [folder ...]\n");
    return 2;
  }
  const fs::path package = argv[2];
  std::vector<fs::path> folders = {argv[1]};
  for (int i = 3; i < argc; ++i) folders.emplace_back(argv[i]);
  // Entry name -> the file it is read from.
  std::map<std::string, fs::path> sources;
  std::error_code error;
  for (const fs::path& folder : folders) {
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      if (!it->is_regular_file()) continue;
      const std::string name = fs::relative(it->path(), folder).generic_string();
      if (!sources.emplace(name, it->path()).second) {
        std::fprintf(stderr, "zqv_pack: %s is in two folders\n", name.c_str());
        return 1;
      }
    }
    if (error) {
      std::fprintf(stderr, "zqv_pack: cannot read %s: %s\n", folder.c_str(), error.message().c_str());
      return 1;
    }
  }

  std::vector<uint8_t> archive;
  std::vector<sEntry> entries;
  for (const auto& [name, source] : sources) {
    std::ifstream in(source, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
      std::fprintf(stderr, "zqv_pack: cannot read %s\n", name.c_str());
      return 1;
    }
    if (bytes.size() > 0x7FFFFFFF || archive.size() > 0x7FFFFFFF || name.size() > 0xFFFF) {
      std::fprintf(stderr, "zqv_pack: %s does not fit in a package\n", name.c_str());
      return 1;
    }
    sEntry entry;
    entry.name = name;
    entry.uncompressed = static_cast<uint32_t>(bytes.size());
    entry.crc = static_cast<uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
    entry.offset = static_cast<uint32_t>(archive.size());
    std::vector<uint8_t> packed;
    if (!Deflate(bytes, packed)) {
      std::fprintf(stderr, "zqv_pack: deflate failed for %s\n", name.c_str());
      return 1;
    }
    if (packed.size() < bytes.size()) {
      entry.method = 8;
    } else {
      packed = bytes;
    }
    entry.compressed = static_cast<uint32_t>(packed.size());

    Put32(archive, 0x04034b50);
    Put16(archive, 20);
    Put16(archive, 0);
    Put16(archive, entry.method);
    Put16(archive, kDosTime);
    Put16(archive, kDosDate);
    Put32(archive, entry.crc);
    Put32(archive, entry.compressed);
    Put32(archive, entry.uncompressed);
    Put16(archive, static_cast<uint32_t>(name.size()));
    Put16(archive, 0);
    archive.insert(archive.end(), name.begin(), name.end());
    archive.insert(archive.end(), packed.begin(), packed.end());
    entries.push_back(entry);
  }

  const uint32_t centralStart = static_cast<uint32_t>(archive.size());
  for (const sEntry& entry : entries) {
    Put32(archive, 0x02014b50);
    Put16(archive, 20);  // made by
    Put16(archive, 20);  // needed
    Put16(archive, 0);
    Put16(archive, entry.method);
    Put16(archive, kDosTime);
    Put16(archive, kDosDate);
    Put32(archive, entry.crc);
    Put32(archive, entry.compressed);
    Put32(archive, entry.uncompressed);
    Put16(archive, static_cast<uint32_t>(entry.name.size()));
    Put16(archive, 0);  // extra
    Put16(archive, 0);  // comment
    Put16(archive, 0);  // disk
    Put16(archive, 0);  // internal attributes
    Put32(archive, 0);  // external attributes
    Put32(archive, entry.offset);
    archive.insert(archive.end(), entry.name.begin(), entry.name.end());
  }
  const uint32_t centralSize = static_cast<uint32_t>(archive.size()) - centralStart;
  if (entries.size() > 0xFFFF) {
    std::fprintf(stderr, "zqv_pack: too many files\n");
    return 1;
  }
  Put32(archive, 0x06054b50);
  Put16(archive, 0);
  Put16(archive, 0);
  Put16(archive, static_cast<uint32_t>(entries.size()));
  Put16(archive, static_cast<uint32_t>(entries.size()));
  Put32(archive, centralSize);
  Put32(archive, centralStart);
  Put16(archive, 0);

  ScrambleContentAlt(archive.data(), 0, static_cast<uint32_t>(archive.size()));

  // Written beside the target and renamed, so a failed run leaves no half package.
  fs::create_directories(package.parent_path().empty() ? fs::path(".") : package.parent_path(), error);
  fs::path partial = package;
  partial += ".part";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
    if (!out.good()) {
      std::fprintf(stderr, "zqv_pack: cannot write %s\n", partial.c_str());
      return 1;
    }
  }
  fs::rename(partial, package, error);
  if (error) {
    std::fprintf(stderr, "zqv_pack: cannot write %s: %s\n", package.c_str(), error.message().c_str());
    return 1;
  }
  return 0;
}
