// The WAV reader: RIFF chunks walked with every size checked against the
// bytes left in the file, so a broken size never skips or allocates past
// the end. Formats the effects cannot play are refused here, with the reason.
#include <algorithm>
#include <cstring>
#include <memory>

#include "fs/file_man.h"
#include "kernel/debug.h"
#include "sound/sound_effect.h"

namespace zqv {

namespace {

class cChunkReader {
 public:
  cChunkReader(cFileMan& file, uint32_t size) : m_file(file), m_left(size) {}

  uint32_t Left() const { return m_left; }

  // All n bytes or false (what was read is consumed either way).
  bool Read(void* out, uint32_t n) {
    if (n == 0) return true;
    const uint32_t wanted = std::min(n, m_left);
    const int32_t got = wanted > 0 ? m_file.Read(out, wanted) : 0;
    m_left -= got > 0 ? static_cast<uint32_t>(got) : m_left;  // a read error ends the walk
    return got >= 0 && static_cast<uint32_t>(got) == n;
  }
  // Skips at most what is left.
  void Skip(uint32_t n) {
    uint8_t scratch[4096];
    n = std::min(n, m_left);
    while (n > 0) {
      const uint32_t step = std::min<uint32_t>(n, sizeof scratch);
      if (!Read(scratch, step)) return;
      n -= step;
    }
  }
  bool ReadU16(uint16_t& value) {
    uint8_t b[2];
    if (!Read(b, 2)) return false;
    value = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
  }
  bool ReadU32(uint32_t& value) {
    uint8_t b[4];
    if (!Read(b, 4)) return false;
    value = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
            (static_cast<uint32_t>(b[3]) << 24);
    return true;
  }

 private:
  cFileMan& m_file;
  uint32_t m_left;
};

// Little-endian signed 24-bit values to floats, 2^-23 per step.
std::vector<uint8_t> Float32From24(const std::vector<uint8_t>& packed) {
  const size_t count = packed.size() / 3;
  std::vector<uint8_t> out(count * 4);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = &packed[i * 3];
    int32_t value = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                         (static_cast<uint32_t>(p[2]) << 16));
    if ((value & 0x800000) != 0) value -= 0x1000000;
    const float sample = static_cast<float>(value) * 1.1920929e-07f;
    std::memcpy(&out[i * 4], &sample, 4);
  }
  return out;
}

// What the effect loader can play: one or two channels of 8- or 16-bit
// integers, or of 32-bit floats (24-bit floats become those).
bool Playable(const sWAVFormat& format) {
  if (format.channels < 1 || format.channels > 2) return false;
  if (format.formatTag == 1) return format.bitsPerSample == 8 || format.bitsPerSample == 16;
  if (format.formatTag == 3) return format.bitsPerSample == 32 || format.bitsPerSample == 24;
  return false;
}

}  // namespace

std::vector<uint8_t> openWAV(const std::string& path, sWAVFormat& format) {
  format = sWAVFormat();
  cFileMan file(path, FILEMAN_READ | FILEMAN_BINARY);
  if (!file.IsOpen()) return {};
  const int32_t size = file.GetInterface()->GetSize();
  if (size <= 0) return {};
  cChunkReader reader(file, static_cast<uint32_t>(size));

  char mark[4] = {};
  if (!reader.Read(mark, 4) || std::memcmp(mark, "RIFF", 4) != 0) {
    XLog(LOG_INFO, "openWAV", "Not a WAV file");
  }
  reader.Skip(8);  // RIFF size and form type, neither tested

  bool haveFormat = false;
  while (reader.Left() >= 8) {
    char id[4];
    uint32_t chunkSize = 0;
    if (!reader.Read(id, 4) || !reader.ReadU32(chunkSize)) return {};
    if (std::memcmp(id, "fmt ", 4) == 0) {
      // Shorter than its 16 fields, or cut before them: nothing to trust.
      if (chunkSize < 16 || chunkSize > reader.Left()) return {};
      if (!reader.ReadU16(format.formatTag) || !reader.ReadU16(format.channels) || !reader.ReadU32(format.sampleRate) ||
          !reader.ReadU32(format.byteRate) || !reader.ReadU16(format.blockAlign) ||
          !reader.ReadU16(format.bitsPerSample)) {
        return {};
      }
      haveFormat = true;
      reader.Skip(chunkSize - 16);
    } else if (std::memcmp(id, "data", 4) == 0) {
      uint32_t count = std::min(chunkSize, reader.Left());
      if (!haveFormat) return {};
      if (!Playable(format)) {
        XLog(LOG_ERROR, "openWAV", "Unplayable WAV format (tag %u, %u channels, %u bits) [%s]",
             static_cast<unsigned>(format.formatTag), static_cast<unsigned>(format.channels),
             static_cast<unsigned>(format.bitsPerSample), path.c_str());
        return {};
      }
      // Whole frames only: a part frame must not reach the buffer.
      const uint32_t frame = static_cast<uint32_t>(format.channels) * (format.bitsPerSample / 8u);
      count -= count % frame;
      std::vector<uint8_t> samples(count);
      if (count > 0 && !reader.Read(samples.data(), count)) return {};
      if (format.formatTag == 3 && format.bitsPerSample == 24) {
        samples = Float32From24(samples);
        format.bitsPerSample = 32;
      }
      format.dataSize = static_cast<uint32_t>(samples.size());
      return samples;
    } else {
      reader.Skip(chunkSize);
    }
    if ((chunkSize & 1u) != 0) reader.Skip(1);  // RIFF pads chunks to even offsets
  }
  return {};
}

}  // namespace zqv
