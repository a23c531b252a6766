// libFuzzer over the sound file readers: the first byte chooses openWAV or
// openOgg, the rest is the file, served as a memory file. Samples returned
// must come in whole frames of a playable format. libFuzzer with clang
// (ZQV_FUZZ), a replay program otherwise; see fuzz/README.md.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fs/mem_file.h"
#include "sound/sound_effect.h"

using namespace zqv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool ogg = (data[0] & 1) != 0;
  const char* name = ogg ? "fuzz/sound.ogg" : "fuzz/sound.wav";
  cFileMan_MemData::Register(name, data + 1, static_cast<uint32_t>(size - 1));
  if (ogg) {
    std::vector<int16_t> samples;
    int32_t frequency = 0;
    int32_t channels = 0;
    if (openOgg(name, samples, frequency, channels) && (channels <= 0 || samples.size() % channels != 0)) std::abort();
  } else {
    sWAVFormat format;
    const std::vector<uint8_t> samples = openWAV(name, format);
    if (!samples.empty()) {
      const uint32_t frame = static_cast<uint32_t>(format.channels) * (format.bitsPerSample / 8u);
      if (format.channels < 1 || format.channels > 2 || frame == 0 || samples.size() % frame != 0) std::abort();
    }
  }
  cFileMan_MemData::Unregister(name);
  return 0;
}
