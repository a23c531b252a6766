#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "sound/sound_manager.h"
#include "sound/sound_source.h"
#include "sound_test_support.h"

using namespace zqv;
using namespace zqv::soundtest;

namespace {

TEST(SoundOutput, ToneIsHeardAndSilentWithVolumeFactorZero) {
  auto sound = LoopbackManager();
  ASSERT_TRUE(sound->HasDevice());
  MemoryFiles files;
  files.Add("fx/tone.wav", ToneWav(1.0f, 440.0f, 22050, 0.5f));
  cHandle<cSFX> tone = sound->LoadSFX("tone", "fx/tone");
  ASSERT_NE(tone.Get(), nullptr);

  EXPECT_EQ(Rms(Render(*sound, 4410), -1), 0.0);  // nothing plays yet
  cHandle<cSoundSource> source = sound->GetFreeSource();
  source->Play(tone, 1, VECTOR3{0, 0, 0}, true);
  const double heard = Rms(Render(*sound, 4410), -1);
  EXPECT_GT(heard, 0.1);  // a sine of amplitude 0.5 has an RMS of 0.35

  sound->SetSourceVolume(source->GetIndex(), 0.0f);
  Render(*sound, 1024);  // the gain ramps down within one update
  EXPECT_EQ(Rms(Render(*sound, 4410), -1), 0.0);
  sound->SetSourceVolume(source->GetIndex(), 1.0f);
  Render(*sound, 1024);
  EXPECT_NEAR(Rms(Render(*sound, 4410), -1), heard, heard * 0.1);
}

// The chunks of a RIFF file as (id, offset of the payload, payload size);
// the last chunk's size may still be a placeholder, so it runs to the end.
struct Chunk {
  std::string id;
  size_t offset;
  size_t size;
};
std::vector<Chunk> Chunks(const std::vector<uint8_t>& bytes) {
  std::vector<Chunk> chunks;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    uint32_t size = 0;
    std::memcpy(&size, &bytes[at + 4], 4);
    const size_t left = bytes.size() - (at + 8);
    chunks.push_back({std::string(reinterpret_cast<const char*>(&bytes[at]), 4), at + 8, std::min<size_t>(size, left)});
    if (std::string(reinterpret_cast<const char*>(&bytes[at]), 4) == "data") {
      chunks.back().size = left;
      break;
    }
    at += 8 + size + (size & 1);
  }
  return chunks;
}

// Runs in a process of its own with the wave writer as the default device.
TEST(SoundDriver, WaveWriterHearsThePlayedTone) {
  const char* drivers = getenv("ALSOFT_DRIVERS");
  const char* output = getenv("ZQV_WAVE_OUTPUT");
  if (drivers == nullptr || std::string(drivers) != "wave" || output == nullptr) {
    GTEST_SKIP() << "needs the wave driver (its own CTest entry)";
  }
  std::filesystem::create_directories(std::filesystem::path(output).parent_path());
  std::filesystem::remove(output);
  {
    auto sound = NullManager();  // the default device, here the wave writer
    ASSERT_TRUE(sound->HasDevice());
    MemoryFiles files;
    files.Add("fx/tone.wav", ToneWav(0.3f, 440.0f, 22050, 0.5f));
    cHandle<cSFX> tone = sound->LoadSFX("tone", "fx/tone");
    sound->GetFreeSource()->PlayDefault(tone);
    // The writer mixes in real time.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
  }
  const std::vector<uint8_t> bytes = ReadDiskFile(output);
  ASSERT_GT(bytes.size(), 44u);
  ASSERT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
  ASSERT_EQ(std::memcmp(bytes.data() + 8, "WAVE", 4), 0);
  const std::vector<Chunk> chunks = Chunks(bytes);
  const Chunk* format = nullptr;
  const Chunk* data = nullptr;
  for (const Chunk& c : chunks) {
    if (c.id == "fmt ") format = &c;
    if (c.id == "data") data = &c;
  }
  ASSERT_NE(format, nullptr);
  ASSERT_NE(data, nullptr);
  ASSERT_GE(format->size, 40u);
  auto u16 = [&](size_t at) { return static_cast<uint32_t>(bytes[at] | (bytes[at + 1] << 8)); };
  auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
  const size_t f = format->offset;
  EXPECT_EQ(u16(f), 0xFFFEu);  // WAVE_FORMAT_EXTENSIBLE
  EXPECT_EQ(u16(f + 2), 2u);   // stereo
  EXPECT_EQ(u32(f + 4), 44100u);
  EXPECT_EQ(u16(f + 14), 32u);
  EXPECT_EQ(u16(f + 24), 3u);  // sub-format: IEEE float

  std::vector<float> samples(data->size / 4);
  std::memcpy(samples.data(), &bytes[data->offset], samples.size() * 4);
  ASSERT_GT(samples.size(), 44100u / 4);  // at least a quarter second was written
  EXPECT_GT(Rms(samples, -1), 0.05);
}

}  // namespace
