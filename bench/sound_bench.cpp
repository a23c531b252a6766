// Mixing cost of the sound manager: 31 looping effects on the effect sources,
// 10 s rendered through a loopback device with the 60 Hz sound step between
// renders, beside the same buffers on 31 bare OpenAL sources mixed alone.
// Runs both in turn a few times in one process and prints the ratio of the
// best times (goal: 1.1 or less).
#include <AL/al.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "fs/mem_file.h"
#include "sound/sound_manager.h"
#include "sound/sound_source.h"

using namespace zqv;

namespace {

const int kRate = 44100;
const int kStepFrames = kRate / 60;  // 735
const int kSteps = 600;              // 10 s

std::vector<uint8_t> Tone(float frequency) {
  const uint32_t frames = 22050;
  std::vector<uint8_t> out;
  auto u16 = [&](uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto u32 = [&](uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  for (char c : std::string("RIFF")) out.push_back(static_cast<uint8_t>(c));
  u32(36 + frames * 2);
  for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
  u32(16);
  u16(1);
  u16(1);
  u32(22050);
  u32(44100);
  u16(2);
  u16(16);
  for (char c : std::string("data")) out.push_back(static_cast<uint8_t>(c));
  u32(frames * 2);
  for (uint32_t i = 0; i < frames; ++i) {
    u16(static_cast<uint16_t>(static_cast<int16_t>(8000.0 * std::sin(2.0 * M_PI * frequency * i / 22050.0))));
  }
  return out;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main() {
  sSoundDevice device;
  device.kind = sSoundDevice::LOOPBACK;
  device.frequency = kRate;
  cManSound sound(device);
  if (!sound.HasDevice()) {
    std::fprintf(stderr, "no loopback device\n");
    return 1;
  }
  const int count = sound.GetMusicSourceIndex();  // the 31 effect sources
  std::vector<cHandle<cSFX>> effects;
  for (int i = 0; i < count; ++i) {
    const std::string name = "bench/tone" + std::to_string(i);
    cFileMan_MemData::RegisterCopy(name + ".wav", Tone(200.0f + 20.0f * i));
    effects.push_back(sound.LoadSFX(name, name));
  }
  std::vector<ALuint> bare(count);
  alGenSources(count, bare.data());
  const ALfloat front[3] = {0.0f, 0.0f, -0.01f};
  for (int i = 0; i < count; ++i) {
    alSourcei(bare[i], AL_BUFFER, static_cast<ALint>(effects[i]->GetBuffer()));
    alSourcei(bare[i], AL_LOOPING, AL_TRUE);
    alSourcefv(bare[i], AL_POSITION, front);
    alSourcef(bare[i], AL_REFERENCE_DISTANCE, effects[i]->distance);
    alSourcef(bare[i], AL_ROLLOFF_FACTOR, effects[i]->rolloff);
    alSourcef(bare[i], AL_MAX_DISTANCE, 0.01f);
  }

  std::vector<float> out(static_cast<size_t>(kStepFrames) * 2);
  double best[2] = {1e9, 1e9};
  for (int round = 0; round < 10; ++round) {
    // The manager's sources with the sound step between renders.
    for (int i = 0; i < count; ++i) sound.GetSource(i)->Play(effects[i], 1, VECTOR3{0, 0, 0}, true);
    auto start = std::chrono::steady_clock::now();
    for (int step = 0; step < kSteps; ++step) {
      sound.RenderLoopback(out.data(), kStepFrames);
      sound.Update();
    }
    best[0] = std::min(best[0], Seconds(std::chrono::steady_clock::now() - start));
    for (int i = 0; i < count; ++i) sound.StopSource(i);

    // The same buffers on bare sources, mixed alone.
    alSourcePlayv(count, bare.data());
    start = std::chrono::steady_clock::now();
    for (int step = 0; step < kSteps; ++step) sound.RenderLoopback(out.data(), kStepFrames);
    best[1] = std::min(best[1], Seconds(std::chrono::steady_clock::now() - start));
    alSourceStopv(count, bare.data());
  }
  alDeleteSources(count, bare.data());
  std::printf("10 s of %d looping effects: manager %.1f ms, bare OpenAL %.1f ms, ratio %.3f\n", count, best[0] * 1000.0,
              best[1] * 1000.0, best[0] / best[1]);
  return 0;
}
