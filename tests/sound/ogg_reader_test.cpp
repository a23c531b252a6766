#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sound/sound_effect.h"
#include "sound_test_support.h"
#include "support/log_capture.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

using namespace zqv;
using namespace zqv::soundtest;

namespace {

// oggdec's 16-bit samples of the same stream, read by Python-free means: the
// file is a plain 44-byte-header WAV.
std::vector<int16_t> OggdecSamples() {
  std::vector<uint8_t> bytes = ReadDiskFile(Fixture("tone_oggdec.wav"));
  EXPECT_GT(bytes.size(), 44u);
  std::vector<int16_t> out((bytes.size() - 44) / 2);
  std::memcpy(out.data(), bytes.data() + 44, out.size() * 2);
  return out;
}

TEST(OggReader, DecodesLikeOggdec) {
  MemoryFiles files;
  files.AddFixture("fx/tone.ogg", "tone.ogg");
  std::vector<int16_t> samples;
  int32_t frequency = 0;
  int32_t channels = 0;
  ASSERT_TRUE(openOgg("fx/tone.ogg", samples, frequency, channels));
  EXPECT_EQ(frequency, 44100);
  EXPECT_EQ(channels, 2);

  const std::vector<int16_t> reference = OggdecSamples();
  ASSERT_EQ(samples.size(), reference.size());  // 1.5 s of stereo frames
  EXPECT_EQ(samples.size(), 66150u * 2);
  double error = 0.0;
  double signal = 0.0;
  int32_t worst = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    const double d = static_cast<double>(samples[i]) - reference[i];
    error += d * d;
    signal += static_cast<double>(reference[i]) * reference[i];
    worst = std::max(worst, std::abs(samples[i] - reference[i]));
  }
  EXPECT_LT(std::sqrt(error / signal), 1e-3);  // two decoders, the same stream
  EXPECT_LE(worst, 4);
}

TEST(OggReader, StereoEffectHoldsFourBytesPerFrame) {
  auto sound = NullManager();
  MemoryFiles files;
  files.AddFixture("fx/tone.ogg", "tone.ogg");
  cSFX effect(sound.get());
  ASSERT_TRUE(effect.Load("fx/tone"));
  EXPECT_EQ(effect.GetBits(), 16);
  EXPECT_EQ(effect.GetChannels(), 2);
  EXPECT_EQ(effect.GetSize(), 4 * 66150);
  EXPECT_FLOAT_EQ(effect.GetDuration(), 1.5f);
}

TEST(OggReader, OggWinsOverWavOfTheSameName) {
  auto sound = NullManager();
  MemoryFiles files;
  files.AddFixture("fx/both.ogg", "both.ogg");  // 1 s at 22050 Hz
  files.AddFixture("fx/both.wav", "both.wav");  // 0.25 s
  cSFX effect(sound.get());
  ASSERT_TRUE(effect.Load("fx/both"));
  EXPECT_FLOAT_EQ(effect.GetDuration(), 1.0f);
}

TEST(OggReader, BrokenFilesFail) {
  const std::vector<uint8_t> good = ReadDiskFile(Fixture("tone.ogg"));
  ASSERT_GT(good.size(), 4000u);
  std::vector<uint8_t> scrambled = good;
  for (size_t i = 28; i < 400; ++i) scrambled[i] ^= 0x5A;  // inside the headers
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"not Ogg", std::vector<uint8_t>(1000, 0x42)},
      {"headers corrupted", scrambled},
      {"cut inside the headers", std::vector<uint8_t>(good.begin(), good.begin() + 60)},
  };
  auto sound = NullManager();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFiles files;
    files.Add("fx/broken.ogg", c.bytes);
    std::vector<int16_t> samples;
    int32_t frequency = 0;
    int32_t channels = 0;
    EXPECT_FALSE(openOgg("fx/broken.ogg", samples, frequency, channels));
    cSFX effect(sound.get());
    EXPECT_FALSE(effect.Load("fx/broken"));
  }
}

TEST(OggReader, CutStreamGivesTheFramesDecoded) {
  const std::vector<uint8_t> good = ReadDiskFile(Fixture("tone.ogg"));
  MemoryFiles files;
  files.Add("fx/cut.ogg", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2));
  std::vector<int16_t> samples;
  int32_t frequency = 0;
  int32_t channels = 0;
  ASSERT_TRUE(openOgg("fx/cut.ogg", samples, frequency, channels));
  EXPECT_GT(samples.size(), 0u);
  EXPECT_LT(samples.size(), 66150u * 2);
  EXPECT_EQ(samples.size() % 2, 0u);
}

// Every good file decodes to exactly the samples stb_vorbis gives with its
// own allocator: the arena changes where the decoder's memory is, nothing
// else.
TEST(OggReader, ArenaDecodeIsBitIdenticalToTheDecodersOwn) {
  for (const char* fixture : {"tone.ogg", "both.ogg", "three.ogg"}) {
    SCOPED_TRACE(fixture);
    const std::vector<uint8_t> bytes = ReadDiskFile(Fixture(fixture));
    int referenceChannels = 0;
    int referenceRate = 0;
    short* reference = nullptr;
    const int frames = stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()), &referenceChannels,
                                                &referenceRate, &reference);
    ASSERT_GT(frames, 0);

    MemoryFiles files;
    files.Add("fx/good.ogg", bytes);
    std::vector<int16_t> samples;
    int32_t frequency = 0;
    int32_t channels = 0;
    ASSERT_TRUE(openOgg("fx/good.ogg", samples, frequency, channels));
    EXPECT_EQ(channels, referenceChannels);
    EXPECT_EQ(frequency, referenceRate);
    ASSERT_EQ(samples.size(), static_cast<size_t>(frames) * static_cast<size_t>(referenceChannels));
    EXPECT_EQ(std::memcmp(samples.data(), reference, samples.size() * sizeof(int16_t)), 0);
    std::free(reference);
  }
}

// Ogg's page checksum (polynomial 0x04C11DB7, not reflected, from 0).
uint32_t OggCrc(const std::vector<uint8_t>& bytes, size_t from, size_t size) {
  uint32_t crc = 0;
  for (size_t i = from; i < from + size; ++i) {
    crc ^= static_cast<uint32_t>(bytes[i]) << 24;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The last page made to claim a granule position of frames, checksum and all.
std::vector<uint8_t> WithLastGranule(std::vector<uint8_t> bytes, uint32_t frames) {
  const std::string capture = "OggS";
  const size_t page = std::find_end(bytes.begin(), bytes.end(), capture.begin(), capture.end()) - bytes.begin();
  size_t length = 27 + bytes[page + 26];
  for (size_t i = 0; i < bytes[page + 26]; ++i) length += bytes[page + 27 + i];
  Put32(bytes, page + 6, frames);
  Put32(bytes, page + 10, 0);
  Put32(bytes, page + 22, 0);
  Put32(bytes, page + 22, OggCrc(bytes, page, length));
  return bytes;
}

TEST(OggReader, HostileFilesFailWithALogLineAndNoEffect) {
  const std::vector<uint8_t> good = ReadDiskFile(Fixture("tone.ogg"));
  ASSERT_GT(good.size(), 4000u);
  // The comment packet starts the second page, right after the 58-byte first.
  const size_t comment = 58 + 27 + good[58 + 26];
  ASSERT_EQ(std::memcmp(&good[comment], "\x03vorbis", 7), 0);
  std::vector<uint8_t> vendor = good;
  Put32(vendor, comment + 7, 0xFFFFFFF0u);  // a length of -16 to an int
  std::vector<uint8_t> comments = good;
  const uint32_t vendorLength = good[comment + 7] | good[comment + 8] << 8;
  Put32(comments, comment + 11 + vendorLength, 0x20000000u);  // 2^29 comments: 2^32 bytes of pointers
  // The first codebook: sync, 16-bit dimensions, 24-bit entries.
  const std::string setupMark = "\x05vorbis";
  const size_t setup = std::search(good.begin(), good.end(), setupMark.begin(), setupMark.end()) - good.begin();
  ASSERT_LT(setup, good.size());
  ASSERT_EQ(std::memcmp(&good[setup + 8], "BCV", 3), 0);
  std::vector<uint8_t> entries = good;
  entries[setup + 13] = entries[setup + 14] = entries[setup + 15] = 0xFF;  // 16 M entries
  std::vector<uint8_t> huge = good;
  huge.resize((size_t{64} << 20) + 1);

  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* line;
  } cases[] = {
      {"truncated in the setup", std::vector<uint8_t>(good.begin(), good.begin() + setup + 40),
       "openOgg]Broken Ogg Vorbis headers [fx/hostile.ogg]"},
      {"vendor length past the packet", vendor, "openOgg]Broken Ogg Vorbis headers [fx/hostile.ogg]"},
      {"comment count past the packet", comments, "openOgg]Broken Ogg Vorbis headers [fx/hostile.ogg]"},
      {"codebook past the decoder's memory", entries, "openOgg]Broken Ogg Vorbis headers [fx/hostile.ogg]"},
      {"file above the cap", huge, "openOgg]Ogg file too large [fx/hostile.ogg]"},
      {"length above the cap", WithLastGranule(good, 0x10000000u), "openOgg]Ogg stream too long [fx/hostile.ogg]"},
  };
  auto sound = NullManager();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFiles files;
    files.Add("fx/hostile.ogg", c.bytes);
    LogCapture log(LOG_ERROR);
    std::vector<int16_t> samples;
    int32_t frequency = 0;
    int32_t channels = 0;
    EXPECT_FALSE(openOgg("fx/hostile.ogg", samples, frequency, channels));
    EXPECT_TRUE(samples.empty());
    cSFX effect(sound.get());
    EXPECT_FALSE(effect.Load("fx/hostile"));
    EXPECT_EQ(LogCapture::Count(log.Take(), c.line), 2u);
  }

  // The same granule trick within the cap still decodes what is there.
  MemoryFiles files;
  files.Add("fx/long.ogg", WithLastGranule(good, 1u << 20));
  std::vector<int16_t> samples;
  int32_t frequency = 0;
  int32_t channels = 0;
  ASSERT_TRUE(openOgg("fx/long.ogg", samples, frequency, channels));
  EXPECT_GE(samples.size(), 66150u * 2) << "every frame the stream holds";
  EXPECT_LT(samples.size(), 67000u * 2);
}

TEST(OggReader, EffectsRefuseMoreThanTwoChannels) {
  auto sound = NullManager();
  MemoryFiles files;
  files.AddFixture("fx/three.ogg", "three.ogg");
  LogCapture log(LOG_ERROR);
  cSFX effect(sound.get());
  EXPECT_FALSE(effect.Load("fx/three"));
  EXPECT_EQ(effect.GetBuffer(), cSFX::kNoBuffer);
  const std::string text = log.Take();
  EXPECT_NE(text.find("cSFX]Unplayable channel count 3 [fx/three.ogg]"), std::string::npos) << text;
}

}  // namespace
