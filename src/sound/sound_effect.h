// One loaded sound effect: its decoded samples, the OpenAL buffer made from
// them and the playing settings that the definitions files or the program
// attach to it; and the two file readers (WAV, Ogg Vorbis).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "math/vector.h"
#include "util/handle.h"

namespace zqv {

class cManSound;
class cXCriticalSection;

// The "fmt " fields of a WAV file (little-endian on disk) and the byte count
// of the samples openWAV returned.
struct sWAVFormat {
  uint16_t formatTag = 0;  // 1 integer PCM, 3 float
  uint16_t channels = 0;
  uint32_t sampleRate = 0;
  uint32_t byteRate = 0;       // read, not used
  uint16_t blockAlign = 0;     // read, not used
  uint16_t bitsPerSample = 0;  // 32 after a 24-bit float conversion
  uint32_t dataSize = 0;
};

// Reads a WAV file through the file layer; empty when it has no samples we
// can use. Chunk sizes are checked against the bytes left, and every "data"
// chunk gives whole frames only. Formats an effect cannot play (other than
// one or two channels of 8- or 16-bit integers or 24- or 32-bit floats) are
// refused with the reason logged.
std::vector<uint8_t> openWAV(const std::string& path, sWAVFormat& format);

// Decodes a whole Ogg Vorbis file into 16-bit interleaved samples; false when
// it does not open or does not decode, and, with the reason logged, when its
// headers are broken or it holds or decodes to more than 64 MiB. A cut stream
// gives the frames decoded.
bool openOgg(const std::string& path, std::vector<int16_t>& samples, int32_t& frequency, int32_t& channels);

// Guards every OpenAL buffer creation and deletion.
cXCriticalSection& SoundBufferLock();

class cSFX : public util::handleAbleLocked {
 public:
  static constexpr uint32_t kNoBuffer = 0xFFFFFFFFu;

  explicit cSFX(cManSound* manager);
  // Every setting, the format and a copy of the samples, uploaded into a new
  // buffer of its own; the tag stays behind and the copy has no handles yet.
  cSFX(const cSFX& other);
  cSFX& operator=(const cSFX&) = delete;
  ~cSFX();

  // path has no extension: path + ".ogg" is tried first, then path + ".wav".
  bool Load(const std::string& path);

  uint32_t GetBuffer() const { return m_buffer; }
  int32_t GetSize() const { return m_size; }
  int32_t GetFrequency() const { return m_frequency; }
  int32_t GetBits() const { return m_bits; }
  int32_t GetChannels() const { return m_channels; }
  const std::vector<uint8_t>& GetSamples() const { return m_samples; }
  cManSound* GetManager() const { return m_manager; }
  // Seconds; 0 when the format gives no whole bytes per sample.
  float GetDuration() const;

  // Clamped to 0..1; not a number counts as 0.
  void SetVolume(float volume);
  float GetVolume() const { return m_volume.load(std::memory_order_relaxed); }
  void SetTag(const std::string& tag) { m_tag = tag; }
  const std::string& GetTag() const { return m_tag; }
  // The options' "voice" flag; any non-zero byte sets it.
  void SetPadAudio(uint8_t flag) { padAudio = flag != 0; }

  // Written directly by their users (the definitions files, the options).
  float distance = 0.0f;  // reference distance of the attenuation
  float rolloff = 0.0f;
  bool hasPosition = false;  // plays at position, whatever the caller says
  VECTOR3 position{0.0f, 0.0f, 0.0f};
  int32_t priority = 0;   // a higher one is not interrupted by a lower
  int32_t channel = 0;    // source of the script's sound command; -1 any free one
  int32_t overwrite = 1;  // 0: the script leaves a busy source alone
  bool padAudio = false;  // "voice" effects, set by the options

 private:
  bool MakeBuffer();

  cManSound* m_manager = nullptr;
  uint32_t m_buffer = kNoBuffer;
  std::vector<uint8_t> m_samples;  // interleaved
  int32_t m_size = 0;
  int32_t m_frequency = 0;
  int32_t m_bits = 0;
  int32_t m_channels = 0;
  std::string m_tag;  // volume category: "voice", "tablename", "music", others sfx
  // Set by the options on any thread, read by the sound step.
  std::atomic<float> m_volume{1.0f};
};

}  // namespace zqv
