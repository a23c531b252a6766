#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "sound/sound_effect.h"
#include "sound_test_support.h"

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

}  // namespace
