// Ogg Vorbis through stb_vorbis (the compiled one of Debian's libstb).
#include <algorithm>
#include <vector>

#include "fs/file_man.h"
#include "sound/sound_effect.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace zqv {

bool openOgg(const std::string& path, std::vector<int16_t>& samples, int32_t& frequency, int32_t& channels) {
  samples.clear();
  std::vector<uint8_t> bytes;
  {
    cFileMan file(path, FILEMAN_READ | FILEMAN_BINARY);
    if (!file.IsOpen()) return false;
    const int32_t size = file.GetInterface()->GetSize();
    if (size <= 0) return false;
    bytes.resize(static_cast<size_t>(size));
    const int32_t got = file.Read(bytes.data(), static_cast<uint32_t>(size));
    if (got <= 0) return false;
    bytes.resize(static_cast<size_t>(got));
  }

  int error = 0;
  stb_vorbis* vorbis = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &error, nullptr);
  if (vorbis == nullptr) return false;
  const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
  if (info.channels <= 0 || info.sample_rate == 0) {
    stb_vorbis_close(vorbis);
    return false;
  }
  frequency = static_cast<int32_t>(info.sample_rate);
  channels = info.channels;

  // The length comes from the last page's granule position, which a broken
  // file can make up: it only sizes the first allocation and caps the decode.
  const uint64_t frames = stb_vorbis_stream_length_in_samples(vorbis);
  const uint64_t reserve = std::min<uint64_t>(frames, uint64_t{1} << 24);
  samples.reserve(static_cast<size_t>(reserve * static_cast<uint64_t>(channels)));
  std::vector<int16_t> chunk(static_cast<size_t>(4096 * channels));
  uint64_t decoded = 0;
  for (;;) {
    const int got =
        stb_vorbis_get_samples_short_interleaved(vorbis, channels, chunk.data(), static_cast<int>(chunk.size()));
    if (got <= 0) break;
    uint64_t take = static_cast<uint64_t>(got);
    if (frames > 0) take = std::min<uint64_t>(take, frames - decoded);
    samples.insert(samples.end(), chunk.begin(), chunk.begin() + static_cast<ptrdiff_t>(take * channels));
    decoded += take;
    if (frames > 0 && decoded >= frames) break;
  }
  stb_vorbis_close(vorbis);
  return !samples.empty();
}

}  // namespace zqv
