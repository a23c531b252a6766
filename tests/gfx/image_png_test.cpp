// PNG reading over every colour type and depth, and writing.
#include <gtest/gtest.h>

#include <string>

#include "gfx/image/image_formats.h"
#include "image_test_support.h"
#include "kernel/debug.h"
#include "support/log_capture.h"

using namespace zqv;
using namespace imagetest;

namespace {

enum class Dump { kBits8, kBits16 };

// What the reader should make of ImageMagick's dump: 16-bit samples keep
// their high byte, an alpha of 0 clears the colour, a palette with alpha
// is premultiplied (as float, truncated).
Bytes Expected(const std::string& dumpName, Dump depth, int channels, bool premultiplied) {
  const Bytes dump = Fixture(dumpName);
  const size_t sampleBytes = depth == Dump::kBits16 ? 2 : 1;
  Bytes out;
  for (size_t at = 0; at + 4 * sampleBytes <= dump.size(); at += 4 * sampleBytes) {
    uint8_t rgba[4];
    for (int c = 0; c < 4; ++c) {
      // 16-bit samples are little-endian: the high byte is the second.
      rgba[c] = dump[at + c * sampleBytes + sampleBytes - 1];
    }
    if (channels == 4) {
      if (rgba[3] == 0) {
        rgba[0] = rgba[1] = rgba[2] = 0;
      } else if (premultiplied) {
        const float scale = static_cast<float>(rgba[3]) / 255.0f;
        for (int c = 0; c < 3; ++c) rgba[c] = static_cast<uint8_t>(static_cast<float>(rgba[c]) * scale);
      }
    }
    out.insert(out.end(), rgba, rgba + channels);
  }
  return out;
}

struct sPngCase {
  const char* name;  // the fixture and its dump share it
  int channels;
  Dump depth;
  bool premultiplied;
};

TEST(PngOpen, EveryColourTypeAndDepthDecodesToEightBitRgbOrRgba) {
  const sPngCase cases[] = {
      {"png_grey1", 3, Dump::kBits8, false},
      {"png_grey2", 3, Dump::kBits8, false},
      {"png_grey4", 3, Dump::kBits8, false},
      {"png_grey8", 3, Dump::kBits8, false},
      {"png_grey16", 3, Dump::kBits16, false},
      {"png_grey8_trns", 4, Dump::kBits8, false},
      {"png_greyalpha8", 4, Dump::kBits8, false},
      {"png_greyalpha16", 4, Dump::kBits16, false},
      {"png_rgb8", 3, Dump::kBits8, false},
      {"png_rgb16", 3, Dump::kBits16, false},
      {"png_rgba8", 4, Dump::kBits8, false},
      {"png_rgba16", 4, Dump::kBits16, false},
      {"png_rgba8_interlaced", 4, Dump::kBits8, false},
      {"png_palette1", 3, Dump::kBits8, false},
      {"png_palette2", 3, Dump::kBits8, false},
      {"png_palette4", 3, Dump::kBits8, false},
      {"png_palette8", 3, Dump::kBits8, false},
      {"png_palette4_trns", 4, Dump::kBits8, true},
      {"png_palette8_trns", 4, Dump::kBits8, true},
      {"png_palette8_trns_interlaced", 4, Dump::kBits8, true},
  };
  MemFiles files;
  for (const sPngCase& c : cases) {
    SCOPED_TRACE(c.name);
    cTexture_PNG image;
    ASSERT_EQ(image.Open(files.AddFixture(std::string(c.name) + ".png")), 1);
    EXPECT_EQ(image.GetLevelCount(), 1);
    EXPECT_EQ(image.GetWidth(0), 13);
    EXPECT_EQ(image.GetHeight(0), 9);
    EXPECT_EQ(image.GetChannels(), c.channels);
    EXPECT_EQ(image.GetFormat(), TEXTURE_FORMAT_IMAGE);
    EXPECT_FALSE(image.IsCompressed());
    EXPECT_EQ(image.GetLevelSize(0), 13 * 9 * c.channels);
    EXPECT_EQ(Level0(image), Expected(std::string(c.name) + ".rgba", c.depth, c.channels, c.premultiplied));
  }
}

TEST(PngOpen, InterlacedTwinsDecodeToTheSamePixels) {
  MemFiles files;
  for (const char* name : {"png_rgba8", "png_palette8_trns"}) {
    SCOPED_TRACE(name);
    cTexture_PNG plain;
    cTexture_PNG interlaced;
    ASSERT_EQ(plain.Open(files.AddFixture(std::string(name) + ".png")), 1);
    ASSERT_EQ(interlaced.Open(files.AddFixture(std::string(name) + "_interlaced.png")), 1);
    EXPECT_EQ(Level0(plain), Level0(interlaced));
  }
}

TEST(PngOpen, GreyFourBitGivesEqualChannelsAndAlphaZeroClearsTheColour) {
  MemFiles files;
  cTexture_PNG grey;
  ASSERT_EQ(grey.Open(files.AddFixture("png_grey4.png")), 1);
  const Bytes pixels = Level0(grey);
  for (size_t i = 0; i + 2 < pixels.size(); i += 3) {
    EXPECT_EQ(pixels[i], pixels[i + 1]);
    EXPECT_EQ(pixels[i], pixels[i + 2]);
  }
  cTexture_PNG rgba;
  ASSERT_EQ(rgba.Open(files.AddFixture("png_rgba16.png")), 1);
  const Bytes dump = Fixture("png_rgba16.rgba");
  ASSERT_EQ(dump[7], 0) << "the fixture's first pixel is transparent";
  ASSERT_NE(dump[3], 0) << "and has a colour in the file";
  EXPECT_EQ(Level0(rgba)[0], 0);
  EXPECT_EQ(Level0(rgba)[1], 0);
  EXPECT_EQ(Level0(rgba)[2], 0);
}

TEST(PngSave, WrittenFilesReadBackToTheSamePixels) {
  TempSaveFolder save;
  struct sCase {
    int32_t format;
    int channels;
    int readChannels;
  };
  for (const sCase c :
       {sCase{TEXTURE_FORMAT_IMAGE, 3, 3}, sCase{TEXTURE_FORMAT_RGBA, 4, 4}, sCase{TEXTURE_FORMAT_LUMINANCE, 1, 3}}) {
    SCOPED_TRACE(c.channels);
    cTexture_CREATE image;
    ASSERT_EQ(image.Create(c.format, 5, 3, "saved"), 1);
    image.AllocLevel(0);
    uint8_t* pixels = image.GetPixels(0);
    // Alpha never 0 here, so the reader keeps every colour as written.
    for (int i = 0; i < 5 * 3 * c.channels; ++i) pixels[i] = static_cast<uint8_t>(i * 7 + 3);
    image.Save("saved.png");

    cTexture_PNG back(1);
    ASSERT_EQ(back.Open("saved.png"), 1);
    ASSERT_EQ(back.GetChannels(), c.readChannels) << "grey reads back as RGB";
    Bytes expected;
    for (int i = 0; i < 5 * 3; ++i) {
      for (int ch = 0; ch < c.readChannels; ++ch)
        expected.push_back(pixels[i * c.channels + (c.channels == 1 ? 0 : ch)]);
    }
    EXPECT_EQ(Level0(back), expected);
  }
}

TEST(PngSave, RecordsItCannotWriteWriteNothing) {
  TempSaveFolder save;
  cTexture_CREATE twoChannels;
  ASSERT_EQ(twoChannels.Create(TEXTURE_FORMAT_RGB565, 2, 2, "565"), 1);
  twoChannels.AllocLevel(0);
  twoChannels.Save("two.png");
  EXPECT_FALSE(save.Exists("two.png"));

  MemFiles files;
  cTexture_DDS compressed;
  ASSERT_EQ(compressed.Open(files.AddFixture("dds_dxt1_64.dds")), 1);
  compressed.Save("dxt.png");
  compressed.Save("dxt.tga");
  EXPECT_FALSE(save.Exists("dxt.png"));
  EXPECT_FALSE(save.Exists("dxt.tga"));
}

// A chunk whose CRC no longer matches: libpng's error reaches the jump point,
// the read fails with a log line and nothing of the image stays.
TEST(PngOpen, CorruptChunkFailsThroughTheErrorCallback) {
  LogCapture log(LOG_WARNING);
  Bytes file = Fixture("png_rgb8.png");
  file[45] ^= 0x55;  // inside the first IDAT's data
  MemFiles files;
  cTexture_PNG image;
  EXPECT_EQ(image.Open(files.Add("corrupt.png", file)), 0);
  EXPECT_EQ(image.GetLevelCount(), 0);
  EXPECT_EQ(image.GetPixels(0), nullptr);
  const std::string text = log.Take();
  std::string line = cXDebug::BuildLine(LOG_ERROR, "pngAbort", "pngAbort ");
  line.pop_back();  // the message follows
  EXPECT_NE(text.find(line), std::string::npos) << text;
}

}  // namespace
