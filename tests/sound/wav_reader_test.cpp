#include <AL/al.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sound/sound_effect.h"
#include "sound_test_support.h"
#include "support/log_capture.h"

using namespace zqv;
using namespace zqv::soundtest;

namespace {

// Fixtures written by Python's wave module and sox: what openWAV reports and
// what the loaded effect makes of it.
struct FixtureCase {
  const char* file;
  uint16_t tag;
  uint16_t channels;
  uint32_t rate;
  uint16_t bits;
  uint32_t size;
  float duration;
};

TEST(WavReader, IndependentFixturesGiveTheirFormatSizeAndDuration) {
  const FixtureCase cases[] = {
      {"pcm8_mono.wav", 1, 1, 11025, 8, 5512, 5512.0f / 11025.0f},
      {"pcm8_stereo.wav", 1, 2, 11025, 8, 11024, 5512.0f / 11025.0f},
      {"pcm16_mono.wav", 1, 1, 22050, 16, 44100, 1.0f},  // 44100 / (2 x 22050 x 1)
      {"pcm16_stereo.wav", 1, 2, 22050, 16, 44100, 0.5f},
      // sox: an 18-byte "fmt " chunk and a "fact" chunk before the samples
      {"float32_sox.wav", 3, 1, 48000, 32, 96000, 0.5f},
  };
  auto sound = NullManager();
  ASSERT_TRUE(sound->HasDevice());
  for (const FixtureCase& c : cases) {
    SCOPED_TRACE(c.file);
    MemoryFiles files;
    files.AddFixture("fx/sample.wav", c.file);
    sWAVFormat format;
    std::vector<uint8_t> samples = openWAV("fx/sample.wav", format);
    EXPECT_EQ(format.formatTag, c.tag);
    EXPECT_EQ(format.channels, c.channels);
    EXPECT_EQ(format.sampleRate, c.rate);
    EXPECT_EQ(format.bitsPerSample, c.bits);
    EXPECT_EQ(format.dataSize, c.size);
    EXPECT_EQ(samples.size(), c.size);

    cSFX effect(sound.get());
    ASSERT_TRUE(effect.Load("fx/sample"));
    EXPECT_EQ(effect.GetSize(), static_cast<int32_t>(c.size));
    EXPECT_EQ(effect.GetBits(), c.bits);
    EXPECT_EQ(effect.GetChannels(), c.channels);
    EXPECT_FLOAT_EQ(effect.GetDuration(), c.duration);
    EXPECT_NE(effect.GetBuffer(), cSFX::kNoBuffer);
  }
}

TEST(WavReader, FloatFixtureSamplesAreTheSoxSine) {
  MemoryFiles files;
  files.AddFixture("fx/float.wav", "float32_sox.wav");
  sWAVFormat format;
  std::vector<uint8_t> samples = openWAV("fx/float.wav", format);
  ASSERT_EQ(samples.size(), 96000u);
  float peak = 0.0f;
  for (size_t i = 0; i < samples.size(); i += 4) {
    float v = 0.0f;
    std::memcpy(&v, &samples[i], 4);
    peak = std::max(peak, std::fabs(v));
  }
  EXPECT_NEAR(peak, 0.5f, 0.01f);  // "vol 0.5"
}

// WAV bytes put together chunk by chunk.
struct WavBuilder {
  std::vector<uint8_t> bytes;
  explicit WavBuilder(const char* mark = "RIFF") {
    PutTag(bytes, mark);
    PutU32(bytes, 0);
    PutTag(bytes, "WAVE");
  }
  WavBuilder& Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t size = 16) {
    PutTag(bytes, "fmt ");
    PutU32(bytes, size);
    PutU16(bytes, tag);
    PutU16(bytes, channels);
    PutU32(bytes, rate);
    PutU32(bytes, rate * channels * (bits / 8u));
    PutU16(bytes, static_cast<uint16_t>(channels * (bits / 8u)));
    PutU16(bytes, bits);
    for (uint32_t i = 16; i < size; ++i) bytes.push_back(0);
    return *this;
  }
  WavBuilder& Chunk(const char* tag, const std::vector<uint8_t>& payload, uint32_t declared = 0xFFFFFFFFu) {
    PutTag(bytes, tag);
    PutU32(bytes, declared != 0xFFFFFFFFu ? declared : static_cast<uint32_t>(payload.size()));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return *this;
  }
};

std::vector<uint8_t> Int24(const std::vector<int32_t>& values) {
  std::vector<uint8_t> out;
  for (int32_t v : values) {
    const uint32_t u = static_cast<uint32_t>(v);
    out.push_back(static_cast<uint8_t>(u));
    out.push_back(static_cast<uint8_t>(u >> 8));
    out.push_back(static_cast<uint8_t>(u >> 16));
  }
  return out;
}

TEST(WavReader, FloatTagWith24BitsBecomes32BitFloats) {
  MemoryFiles files;
  files.Add("fx/f24.wav",
            WavBuilder().Format(3, 1, 8000, 24).Chunk("data", Int24({0, 1, -1, 0x7FFFFF, -0x800000})).bytes);
  sWAVFormat format;
  std::vector<uint8_t> samples = openWAV("fx/f24.wav", format);
  EXPECT_EQ(format.bitsPerSample, 32);
  EXPECT_EQ(format.dataSize, 20u);
  ASSERT_EQ(samples.size(), 20u);
  float values[5];
  std::memcpy(values, samples.data(), sizeof values);
  EXPECT_EQ(values[0], 0.0f);
  EXPECT_EQ(values[1], 1.1920929e-07f);
  EXPECT_EQ(values[2], -1.1920929e-07f);
  EXPECT_FLOAT_EQ(values[3], 1.0f);
  EXPECT_FLOAT_EQ(values[4], -1.0f);
}

TEST(WavReader, HandMadeFilesReadOrFailAsTheirChunksSay) {
  const std::vector<uint8_t> pcm(200, 0x10);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    size_t samples;  // 0: no samples
  };
  std::vector<uint8_t> cut =
      WavBuilder().Format(1, 2, 8000, 16).Chunk("data", std::vector<uint8_t>(102, 1), 5000).bytes;
  std::vector<uint8_t> huge = WavBuilder().Chunk("LIST", {1, 2, 3}, 0x7FFFFFF0u).bytes;
  const Case cases[] = {
      {"odd chunk and its pad byte",
       WavBuilder().Chunk("LIST", {1, 2, 3, 0}, 3).Format(1, 1, 8000, 16).Chunk("data", pcm).bytes, 200},
      {"no RIFF mark", WavBuilder("RIFX").Format(1, 1, 8000, 16).Chunk("data", pcm).bytes, 200},
      {"no data chunk", WavBuilder().Format(1, 1, 8000, 16).Chunk("LIST", pcm).bytes, 0},
      {"data before fmt", WavBuilder().Chunk("data", pcm).Format(1, 1, 8000, 16).bytes, 0},
      {"fmt under 16 bytes", WavBuilder().Chunk("fmt ", std::vector<uint8_t>(14, 1)).Chunk("data", pcm).bytes, 0},
      {"data beyond the file: whole frames", cut, 100},
      {"chunk size beyond the file", huge, 0},
      {"extensible format tag", WavBuilder().Format(0xFFFE, 1, 8000, 16, 40).Chunk("data", pcm).bytes, 0},
      {"empty file", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFiles files;
    files.Add("fx/case.wav", c.bytes);
    sWAVFormat format;
    std::vector<uint8_t> samples = openWAV("fx/case.wav", format);
    EXPECT_EQ(samples.size(), c.samples);
    if (c.samples > 0) {
      EXPECT_EQ(format.dataSize, c.samples);
    }
  }
}

TEST(WavReader, MissingRiffMarkIsLoggedAndReadingGoesOn) {
  MemoryFiles files;
  files.Add("fx/rifx.wav", WavBuilder("RIFX").Format(1, 1, 8000, 16).Chunk("data", std::vector<uint8_t>(8, 0)).bytes);
  LogCapture log(LOG_INFO);
  sWAVFormat format;
  EXPECT_EQ(openWAV("fx/rifx.wav", format).size(), 8u);
  const std::string text = log.Take();
  EXPECT_NE(text.find("openWAV]Not a WAV file"), std::string::npos) << text;
}

// Formats an effect cannot play are refused with their reason, before any
// sample reaches OpenAL.
TEST(WavReader, UnplayableFormatsAreRefusedWithTheirReason) {
  auto sound = NullManager();
  const std::vector<uint8_t> pcm(240, 0x10);
  const struct {
    uint16_t tag;
    uint16_t channels;
    uint16_t bits;
  } cases[] = {
      {1, 0, 16},      {1, 3, 16}, {1, 6, 16}, {1, 43521, 16}, {3, 4, 32}, {1, 24, 8},  // channels
      {1, 1, 24},      {1, 1, 32}, {1, 1, 12}, {1, 2, 4},      {3, 1, 64}, {3, 1, 16},  // bit depths
      {0xFFFE, 1, 16}, {2, 1, 4},                                                       // format tags
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "tag " << c.tag << ", " << c.channels << " channels, " << c.bits << " bits");
    MemoryFiles files;
    files.Add("fx/odd.wav", WavBuilder().Format(c.tag, c.channels, 8000, c.bits).Chunk("data", pcm).bytes);
    LogCapture log(LOG_ERROR);
    sWAVFormat format;
    EXPECT_TRUE(openWAV("fx/odd.wav", format).empty());
    cSFX effect(sound.get());
    EXPECT_FALSE(effect.Load("fx/odd"));
    EXPECT_EQ(effect.GetBuffer(), cSFX::kNoBuffer);
    const std::string reason = "openWAV]Unplayable WAV format (tag " + std::to_string(c.tag) + ", " +
                               std::to_string(c.channels) + " channels, " + std::to_string(c.bits) +
                               " bits) [fx/odd.wav]";
    EXPECT_EQ(LogCapture::Count(log.Take(), reason), 2u) << "once for each read";
  }
}

// Every data chunk, whole or cut, gives whole frames only.
TEST(WavReader, DataChunksKeepWholeFramesOnly) {
  std::vector<uint8_t> floats24 = Int24({1, 2, 3, 4});
  floats24.insert(floats24.end(), {9, 9});
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    size_t samples;
  } cases[] = {
      {"stereo 16-bit, 3 bytes over",
       WavBuilder().Format(1, 2, 8000, 16).Chunk("data", std::vector<uint8_t>(203)).bytes, 200},
      {"mono 16-bit, 1 byte over", WavBuilder().Format(1, 1, 8000, 16).Chunk("data", std::vector<uint8_t>(7)).bytes, 6},
      {"stereo 8-bit, 1 byte over", WavBuilder().Format(1, 2, 8000, 8).Chunk("data", std::vector<uint8_t>(9)).bytes, 8},
      {"mono 8-bit, any count", WavBuilder().Format(1, 1, 8000, 8).Chunk("data", std::vector<uint8_t>(9)).bytes, 9},
      {"24-bit floats, 2 bytes over", WavBuilder().Format(3, 1, 8000, 24).Chunk("data", floats24).bytes, 16},
      {"less than a frame", WavBuilder().Format(1, 2, 8000, 16).Chunk("data", std::vector<uint8_t>(3)).bytes, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFiles files;
    files.Add("fx/frames.wav", c.bytes);
    sWAVFormat format;
    EXPECT_EQ(openWAV("fx/frames.wav", format).size(), c.samples);
    EXPECT_EQ(format.dataSize, c.samples);
  }
}

TEST(WavReader, EffectsWithoutABufferFormatOrSamplesFailToLoad) {
  auto sound = NullManager();
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"24-bit integer", WavBuilder().Format(1, 1, 8000, 24).Chunk("data", Int24({1, 2, 3, 4})).bytes},
      {"no samples", WavBuilder().Format(1, 1, 8000, 16).Chunk("data", {}).bytes},
      {"no data", WavBuilder().Format(1, 1, 8000, 16).bytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFiles files;
    files.Add("fx/bad.wav", c.bytes);
    cSFX effect(sound.get());
    EXPECT_FALSE(effect.Load("fx/bad"));
  }
  MemoryFiles files;
  files.AddFixture("fx/sox24.wav", "pcm24_sox.wav");  // WAVE_FORMAT_EXTENSIBLE
  cSFX effect(sound.get());
  EXPECT_FALSE(effect.Load("fx/sox24"));
  EXPECT_FALSE(effect.Load("fx/nothing_here"));
}

TEST(WavReader, EightBitStereoUploadsAsStereo) {
  auto sound = NullManager();
  MemoryFiles files;
  files.AddFixture("fx/s8.wav", "pcm8_stereo.wav");
  cSFX effect(sound.get());
  ASSERT_TRUE(effect.Load("fx/s8"));
  ALint channels = 0;
  alGetBufferi(effect.GetBuffer(), AL_CHANNELS, &channels);
  EXPECT_EQ(channels, 2);
  ALint bits = 0;
  alGetBufferi(effect.GetBuffer(), AL_BITS, &bits);
  EXPECT_EQ(bits, 8);
}

TEST(SoundEffect, VolumeIsClampedAndCopiesOwnTheirBuffer) {
  auto sound = NullManager();
  cSFX effect(sound.get());
  const struct {
    float in;
    float out;
  } volumes[] = {{1.5f, 1.0f}, {-2.0f, 0.0f}, {0.25f, 0.25f}, {std::nanf(""), 0.0f}};
  for (const auto& v : volumes) {
    effect.SetVolume(v.in);
    EXPECT_EQ(effect.GetVolume(), v.out) << v.in;
  }

  MemoryFiles files;
  files.Add("fx/tone.wav", ToneWav(0.1f));
  ASSERT_TRUE(effect.Load("fx/tone"));
  effect.SetTag("voice");
  effect.priority = 4;
  cSFX copy(effect);
  EXPECT_NE(copy.GetBuffer(), effect.GetBuffer());
  EXPECT_NE(copy.GetBuffer(), cSFX::kNoBuffer);
  EXPECT_EQ(copy.GetSize(), effect.GetSize());
  EXPECT_EQ(copy.priority, 4);
  EXPECT_EQ(copy.GetTag(), "");  // the tag stays behind

  cSFX empty(sound.get());
  cSFX emptyCopy(empty);
  EXPECT_EQ(emptyCopy.GetBuffer(), cSFX::kNoBuffer);
}

}  // namespace
