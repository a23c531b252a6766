// WAV files made in memory for the tests that play sound: the little-endian
// writers and a 16-bit mono sine tone.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace zqv::soundtest {

inline void PutU16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}
inline void PutTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

// The 44-byte header of a 16-bit mono PCM WAV holding `frames` samples.
inline void PutMonoHeader(std::vector<uint8_t>& out, uint32_t frames, int32_t rate) {
  PutTag(out, "RIFF");
  PutU32(out, 36 + frames * 2);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  PutU32(out, 16);
  PutU16(out, 1);
  PutU16(out, 1);
  PutU32(out, static_cast<uint32_t>(rate));
  PutU32(out, static_cast<uint32_t>(rate) * 2);
  PutU16(out, 2);
  PutU16(out, 16);
  PutTag(out, "data");
  PutU32(out, frames * 2);
}

// A 16-bit mono WAV of a sine tone (amplitude 0..1 of full scale).
inline std::vector<uint8_t> ToneWav(float seconds, float frequency = 440.0f, int32_t rate = 22050,
                                    float amplitude = 0.5f) {
  const uint32_t frames = static_cast<uint32_t>(seconds * static_cast<float>(rate));
  std::vector<uint8_t> out;
  PutMonoHeader(out, frames, rate);
  for (uint32_t i = 0; i < frames; ++i) {
    const double v = amplitude * std::sin(2.0 * M_PI * frequency * i / rate);
    PutU16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767.0))));
  }
  return out;
}

// A 16-bit mono WAV of silence.
inline std::vector<uint8_t> SilenceWav(uint32_t frames, int32_t rate = 22050) {
  std::vector<uint8_t> out;
  PutMonoHeader(out, frames, rate);
  out.resize(out.size() + frames * 2, 0);
  return out;
}

// The same as a string, for file tables that take one.
inline std::string SilenceWavString(uint32_t frames, int32_t rate = 22050) {
  const std::vector<uint8_t> bytes = SilenceWav(frames, rate);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace zqv::soundtest
