// A short 16-bit mono WAV of silence, for the click sound of the controls.
#pragma once

#include <cstdint>
#include <vector>

namespace zqv {

// A short 16-bit mono WAV of silence.
inline std::vector<uint8_t> SilentWav(uint32_t frames) {
  std::vector<uint8_t> out;
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
  };
  auto u16 = [&](uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto u32 = [&](uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  tag("RIFF");
  u32(36 + frames * 2);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);
  u16(1);
  u32(22050);
  u32(44100);
  u16(2);
  u16(16);
  tag("data");
  u32(frames * 2);
  out.resize(out.size() + frames * 2, 0);
  return out;
}

}  // namespace zqv
