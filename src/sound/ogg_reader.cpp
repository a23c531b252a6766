// Ogg Vorbis through stb_vorbis (the compiled one of Debian's libstb).
//
// That decoder trusts the lengths in a file's headers, so it is fenced in
// three ways: the file and the decoded samples have a size cap; every
// allocation it makes comes from a fixed arena of ours, so a request that
// does not fit fails the open instead of asking malloc for gigabytes; and the
// header packets are checked before it sees them, because its arena
// arithmetic is in signed ints: a comment length or codebook size that wraps
// would pass the arena's test and be written outside it.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "fs/file_man.h"
#include "kernel/debug.h"
#include "sound/sound_effect.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace zqv {

namespace {

constexpr int64_t kOggMaxFileBytes = int64_t{64} << 20;
constexpr uint64_t kOggMaxDecodedBytes = uint64_t{64} << 20;
// The decoder's setup and scratch memory. The setups oggenc writes (mono to
// stereo, 8 to 96 kHz, every quality) take at most about 220 KiB.
constexpr size_t kOggArenaBytes = size_t{1} << 20;
constexpr size_t kOggFramesPerRead = 4096;

constexpr size_t kOggPageHeader = 27;
constexpr size_t kOggIdentificationSize = 30;
constexpr uint8_t kOggContinued = 1;
constexpr uint8_t kOggFirstPage = 2;
constexpr uint8_t kOggLastPage = 4;

uint32_t ReadU32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// The first packets of the stream, assembled from pages that must be laid out
// plainly (no empty pages, continuation flags as the lacing says, every byte
// in the file): the decoder reads odd layouts in ways of its own, and the
// packets checked must be the packets it reads.
class cOggHeaderPackets {
 public:
  cOggHeaderPackets(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

  // The identification packet: alone on the first page, 30 bytes.
  bool First(std::vector<uint8_t>& packet) {
    if (!StartPage(false) || m_segmentCount != 1 || m_segments[0] != kOggIdentificationSize) return false;
    if ((m_flags & kOggFirstPage) == 0 || (m_flags & kOggLastPage) != 0) return false;
    packet.assign(m_data + m_at, m_data + m_at + kOggIdentificationSize);
    m_at += kOggIdentificationSize;
    m_segment = m_segmentCount;
    return true;
  }

  // The next packet, which starts on a new page or after the last one ended.
  bool Next(std::vector<uint8_t>& packet) {
    packet.clear();
    bool inPacket = false;
    for (;;) {
      if (m_segment == m_segmentCount && !StartPage(inPacket)) return false;
      const uint8_t length = m_segments[m_segment++];
      packet.insert(packet.end(), m_data + m_at, m_data + m_at + length);
      m_at += length;
      inPacket = true;
      if (length < 255) return true;
    }
  }

 private:
  bool StartPage(bool continued) {
    if (m_size - m_at < kOggPageHeader) return false;
    const uint8_t* page = m_data + m_at;
    if (std::memcmp(page, "OggS", 4) != 0 || page[4] != 0) return false;
    m_flags = page[5];
    if (((m_flags & kOggContinued) != 0) != continued) return false;
    m_segmentCount = page[26];
    if (m_segmentCount == 0 || m_size - m_at - kOggPageHeader < m_segmentCount) return false;
    std::memcpy(m_segments, page + kOggPageHeader, m_segmentCount);
    m_at += kOggPageHeader + m_segmentCount;
    size_t body = 0;
    for (size_t i = 0; i < m_segmentCount; ++i) body += m_segments[i];
    if (m_size - m_at < body) return false;
    m_segment = 0;
    return true;
  }

  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
  uint8_t m_flags = 0;
  uint8_t m_segments[255] = {};
  size_t m_segmentCount = 0;
  size_t m_segment = 0;
};

// The comment packet: every length within the packet.
bool CommentLengthsFit(const std::vector<uint8_t>& packet) {
  if (packet.size() < 7 || packet[0] != 3 || std::memcmp(&packet[1], "vorbis", 6) != 0) return false;
  size_t at = 7;
  auto length = [&](uint32_t* value) {
    if (packet.size() - at < 4) return false;
    *value = ReadU32(&packet[at]);
    at += 4;
    return true;
  };
  uint32_t vendor = 0;
  if (!length(&vendor) || vendor > packet.size() - at) return false;
  at += vendor;
  uint32_t count = 0;
  if (!length(&count) || count > (packet.size() - at) / 4) return false;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t text = 0;
    if (!length(&text) || text > packet.size() - at) return false;
    at += text;
  }
  return true;
}

// Bits least significant first, as the setup packet packs them; a field
// that passes the end reads as 0, and so does everything after it.
class cSetupBits {
 public:
  cSetupBits(const std::vector<uint8_t>& packet, size_t from) : m_packet(packet), m_at(from * 8) {}

  uint32_t Read(int count) {
    if (m_ended || count == 0) return 0;
    if (m_packet.size() * 8 - m_at < static_cast<size_t>(count)) {
      m_ended = true;
      return 0;
    }
    uint32_t value = 0;
    for (int i = 0; i < count; ++i, ++m_at)
      value |= static_cast<uint32_t>((m_packet[m_at / 8] >> (m_at % 8)) & 1u) << i;
    return value;
  }
  void Skip(uint64_t count) {
    if (m_ended || m_packet.size() * 8 - m_at < count) {
      m_ended = true;
      return;
    }
    m_at += static_cast<size_t>(count);
  }

 private:
  const std::vector<uint8_t>& m_packet;
  size_t m_at;
  bool m_ended = false;
};

// The values of a lookup-1 codebook, computed as the decoder computes them
// (in its float steps); -1 where the decoder refuses the codebook itself, -2
// where its own arithmetic would leave the int range.
int64_t LookupOneValues(int64_t entries, int64_t dimensions) {
  const double largest = 2147483647.0;
  const float root =
      static_cast<float>(std::log(static_cast<double>(static_cast<float>(entries)))) / static_cast<float>(dimensions);
  const double first = std::floor(std::exp(static_cast<double>(root)));
  if (!(first <= largest)) return -2;
  int64_t r = static_cast<int64_t>(first);
  const double next = std::floor(std::pow(static_cast<double>(static_cast<float>(r) + 1.0f), double(dimensions)));
  if (!(next <= largest)) return -2;
  if (static_cast<int64_t>(next) <= entries) ++r;
  const double above = std::pow(static_cast<double>(static_cast<float>(r) + 1.0f), double(dimensions));
  const double at = std::floor(std::pow(static_cast<double>(static_cast<float>(r)), double(dimensions)));
  if (!(at <= largest)) return -2;
  if (above <= static_cast<double>(entries) || static_cast<int64_t>(at) > entries) return -1;
  return r;
}

// The codebooks of the setup packet: their sizes must fit the arena. Parsing
// stops with success where the decoder would refuse the setup on its own.
bool CodebooksFit(const std::vector<uint8_t>& packet) {
  if (packet.size() < 7 || packet[0] != 5 || std::memcmp(&packet[1], "vorbis", 6) != 0) return false;
  cSetupBits bits(packet, 7);
  const uint32_t codebooks = bits.Read(8) + 1;
  uint64_t allEntries = 0;
  for (uint32_t book = 0; book < codebooks; ++book) {
    if (bits.Read(24) != 0x564342) return true;
    const int64_t dimensions = bits.Read(16);
    const int64_t entries = bits.Read(24);
    const bool ordered = bits.Read(1) != 0;
    const bool sparse = ordered ? false : bits.Read(1) != 0;
    if (dimensions == 0 && entries != 0) return true;
    // Every entry takes arena memory; more than it holds cannot open, and
    // walking them all would take seconds.
    allEntries += static_cast<uint64_t>(entries);
    if (allEntries > kOggArenaBytes) return false;
    if (ordered) {
      int64_t entry = 0;
      for (uint32_t length = bits.Read(5) + 1; entry < entries; ++length) {
        const int64_t run = bits.Read(std::bit_width(static_cast<uint64_t>(entries - entry)));
        if (length >= 32 || entry + run > entries) return true;
        entry += run;
      }
    } else {
      for (int64_t entry = 0; entry < entries; ++entry) {
        if ((!sparse || bits.Read(1) != 0) && bits.Read(5) + 1 == 32) return true;
      }
    }
    const uint32_t lookup = bits.Read(4);
    if (lookup > 2) return true;
    if (lookup == 0) continue;
    // Its value tables hold up to entries x dimensions floats.
    if (static_cast<uint64_t>(entries) * static_cast<uint64_t>(dimensions) * 4 > kOggArenaBytes) return false;
    bits.Skip(64);
    const uint32_t valueBits = bits.Read(4) + 1;
    bits.Read(1);
    const int64_t values = lookup == 1 ? LookupOneValues(entries, dimensions) : entries * dimensions;
    if (values == -2) return false;
    if (values <= 0) return true;
    bits.Skip(static_cast<uint64_t>(values) * valueBits);
  }
  return true;
}

// The three header packets as the decoder will read them.
bool VorbisHeadersFit(const std::vector<uint8_t>& bytes) {
  cOggHeaderPackets packets(bytes.data(), bytes.size());
  std::vector<uint8_t> packet;
  if (!packets.First(packet) || !packets.Next(packet) || !CommentLengthsFit(packet)) return false;
  return packets.Next(packet) && CodebooksFit(packet);
}

}  // namespace

bool openOgg(const std::string& path, std::vector<int16_t>& samples, int32_t& frequency, int32_t& channels) {
  samples.clear();
  std::vector<uint8_t> bytes;
  {
    cFileMan file(path, FILEMAN_READ | FILEMAN_BINARY);
    if (!file.IsOpen()) return false;
    const int32_t size = file.GetInterface()->GetSize();
    if (size <= 0) return false;
    if (size > kOggMaxFileBytes) {
      XLog(LOG_ERROR, "openOgg", "Ogg file too large [%s]", path.c_str());
      return false;
    }
    bytes.resize(static_cast<size_t>(size));
    const int32_t got = file.Read(bytes.data(), static_cast<uint32_t>(size));
    if (got <= 0) return false;
    bytes.resize(static_cast<size_t>(got));
  }
  if (!VorbisHeadersFit(bytes)) {
    XLog(LOG_ERROR, "openOgg", "Broken Ogg Vorbis headers [%s]", path.c_str());
    return false;
  }

  std::unique_ptr<char[]> arena(new char[kOggArenaBytes]);
  stb_vorbis_alloc alloc;
  alloc.alloc_buffer = arena.get();
  alloc.alloc_buffer_length_in_bytes = static_cast<int>(kOggArenaBytes);
  int error = 0;
  stb_vorbis* vorbis = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &error, &alloc);
  if (vorbis == nullptr) {
    XLog(LOG_ERROR, "openOgg", "Cannot decode Ogg Vorbis (error %d) [%s]", error, path.c_str());
    return false;
  }
  const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
  if (info.channels <= 0 || info.sample_rate == 0) {
    stb_vorbis_close(vorbis);
    return false;
  }
  frequency = static_cast<int32_t>(info.sample_rate);
  channels = info.channels;

  // The length comes from the last page's granule position, which a broken
  // file can make up: past the cap it refuses the file, and it never lets
  // the decode run longer.
  const uint64_t frames = stb_vorbis_stream_length_in_samples(vorbis);
  const uint64_t frameBytes = static_cast<uint64_t>(channels) * sizeof(int16_t);
  if (frames * frameBytes > kOggMaxDecodedBytes) {
    XLog(LOG_ERROR, "openOgg", "Ogg stream too long [%s]", path.c_str());
    stb_vorbis_close(vorbis);
    return false;
  }
  samples.reserve(static_cast<size_t>(frames * static_cast<uint64_t>(channels)));
  std::vector<int16_t> chunk(kOggFramesPerRead * static_cast<size_t>(channels));
  uint64_t decoded = 0;
  bool tooLong = false;
  for (;;) {
    const int got =
        stb_vorbis_get_samples_short_interleaved(vorbis, channels, chunk.data(), static_cast<int>(chunk.size()));
    if (got <= 0) break;
    uint64_t take = static_cast<uint64_t>(got);
    if (frames > 0) take = std::min<uint64_t>(take, frames - decoded);
    if ((decoded + take) * frameBytes > kOggMaxDecodedBytes) {
      tooLong = true;
      break;
    }
    samples.insert(samples.end(), chunk.begin(), chunk.begin() + static_cast<ptrdiff_t>(take * channels));
    decoded += take;
    if (frames > 0 && decoded >= frames) break;
  }
  stb_vorbis_close(vorbis);
  if (tooLong) {
    XLog(LOG_ERROR, "openOgg", "Ogg stream too long [%s]", path.c_str());
    samples.clear();
    return false;
  }
  return !samples.empty();
}

}  // namespace zqv
