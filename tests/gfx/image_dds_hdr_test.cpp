// DDS levels, Radiance HDR scanlines and images created in memory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "gfx/image/image_formats.h"
#include "image_test_support.h"
#include "kernel/debug.h"
#include "support/log_capture.h"

using namespace zqv;
using namespace imagetest;

namespace {

void Put32(Bytes& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
uint32_t Get32(const Bytes& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

TEST(DdsOpen, ADxt1FileOf256KeepsItsNineLevels) {
  MemFiles files;
  cTexture_DDS dds;
  ASSERT_EQ(dds.Open(files.AddFixture("dds_dxt1_256.dds")), 1);
  ASSERT_EQ(dds.GetLevelCount(), 9);
  EXPECT_TRUE(dds.IsCompressed());
  EXPECT_EQ(dds.GetCompressedFormat(), 0x83F0);
  EXPECT_EQ(dds.GetFormat(), TEXTURE_FORMAT_IMAGE);
  const Bytes file = Fixture("dds_dxt1_256.dds");
  const int32_t sizes[9] = {32768, 8192, 2048, 512, 128, 32, 8, 8, 8};
  size_t offset = 128;
  for (int level = 0; level < 9; ++level) {
    SCOPED_TRACE(level);
    EXPECT_EQ(dds.GetLevelSize(level), sizes[level]);
    EXPECT_EQ(dds.GetWidth(level), 256 >> level);
    EXPECT_EQ(dds.GetHeight(level), 256 >> level);
    ASSERT_NE(dds.GetPixels(level), nullptr);
    EXPECT_EQ(std::memcmp(dds.GetPixels(level), file.data() + offset, static_cast<size_t>(sizes[level])), 0)
        << "the level's blocks as they are in the file";
    offset += static_cast<size_t>(sizes[level]);
  }
  EXPECT_EQ(dds.GetLevelSize(9), 0);
}

TEST(DdsOpen, FormatsAndLevelCounts) {
  struct sCase {
    const char* file;
    int levels;
    int32_t glFormat;
    int32_t level0;
  };
  const sCase cases[] = {
      {"dds_dxt1_64.dds", 1, 0x83F0, 2048},
      {"dds_dxt3_64_mips.dds", 7, 0x83F2, 4096},
      {"dds_dxt5_64_mips.dds", 7, 0x83F3, 4096},
      {"dds_dxt5_64.dds", 1, 0x83F3, 4096},
  };
  MemFiles files;
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.file);
    cTexture_DDS dds;
    ASSERT_EQ(dds.Open(files.AddFixture(c.file)), 1);
    EXPECT_EQ(dds.GetLevelCount(), c.levels);
    EXPECT_EQ(dds.GetCompressedFormat(), c.glFormat);
    EXPECT_EQ(dds.GetLevelSize(0), c.level0);
    EXPECT_EQ(dds.GetLevelSize(c.levels - 1), c.levels == 7 ? 16 : c.level0) << "1 x 1 takes one block";
  }
  // Without the mip-map-count flag only the first level is read.
  Bytes file = Fixture("dds_dxt5_64_mips.dds");
  Put32(file, 8, Get32(file, 8) & ~0x20000u);
  cTexture_DDS one;
  ASSERT_EQ(one.Open(files.Add("noflag.dds", file)), 1);
  EXPECT_EQ(one.GetLevelCount(), 1);
}

TEST(DdsOpen, AnUnknownPixelFormatIsLoggedOtherMismatchesAreSilent) {
  LogCapture log(LOG_INFO);
  MemFiles files;
  Bytes uncompressed = Fixture("dds_dxt1_64.dds");
  Put32(uncompressed, 80, 0x40);  // RGB bit masks instead of a FourCC
  Bytes badSize = Fixture("dds_dxt1_64.dds");
  Put32(badSize, 20, 1024);
  Bytes noLinearSize = Fixture("dds_dxt1_64.dds");
  Put32(noLinearSize, 8, Get32(noLinearSize, 8) & ~0x80000u);
  cTexture_DDS a;
  cTexture_DDS b;
  cTexture_DDS c;
  EXPECT_EQ(a.Open(files.Add("rgb.dds", uncompressed)), 0);
  EXPECT_EQ(b.Open(files.Add("badsize.dds", badSize)), 0);
  EXPECT_EQ(c.Open(files.Add("nolinear.dds", noLinearSize)), 0);
  const std::string text = log.Take();
  EXPECT_EQ(LogCapture::Count(text, cXDebug::BuildLine(LOG_FATAL, "cTexture_DDS", "Unknow DDS PixelFormat(rgb.dds)")),
            1u);
  EXPECT_EQ(LogCapture::Count(text, "cTexture_DDS"), 1u) << text;
}

// (R, G, B, E) to floats by the format's rule: 2^(E-128) x byte / 256.
void ExpectRgbe(const cTexture_Plugin_Base& image, const Bytes& rgbe) {
  ASSERT_EQ(image.GetLevelSize(0), static_cast<int32_t>(rgbe.size() / 4 * 16));
  const auto* floats = reinterpret_cast<const float*>(image.GetPixels(0));
  ASSERT_NE(floats, nullptr);
  for (size_t pixel = 0; pixel < rgbe.size() / 4; ++pixel) {
    SCOPED_TRACE(pixel);
    const float f = static_cast<float>(std::ldexp(1.0, rgbe[pixel * 4 + 3] - 128));
    for (int c = 0; c < 3; ++c) EXPECT_EQ(floats[pixel * 4 + c], (rgbe[pixel * 4 + c] / 256.0f) * f);
    EXPECT_EQ(floats[pixel * 4 + 3], 1.0f);
  }
}

TEST(HdrOpen, FlatAndRunLengthScanlinesDecodeByTheRgbeRule) {
  MemFiles files;
  struct sCase {
    const char* file;
    const char* rgbe;
    int width;
    int height;
  };
  for (const sCase& c :
       {sCase{"hdr_flat4.hdr", "hdr_flat4.rgbe", 4, 3}, sCase{"hdr_rle16.hdr", "hdr_rle16.rgbe", 16, 4}}) {
    SCOPED_TRACE(c.file);
    cTexture_HDR hdr;
    ASSERT_EQ(hdr.Open(files.AddFixture(c.file)), 1);
    EXPECT_EQ(hdr.GetFormat(), TEXTURE_FORMAT_HDR);
    EXPECT_EQ(hdr.GetChannels(), 4);
    EXPECT_EQ(hdr.GetLevelCount(), 1);
    EXPECT_EQ(hdr.GetWidth(0), c.width);
    EXPECT_EQ(hdr.GetHeight(0), c.height);
    ExpectRgbe(hdr, Fixture(c.rgbe));
  }
  cTexture_HDR flat;
  ASSERT_EQ(flat.Open("hdr_flat4.hdr"), 1);
  const auto* first = reinterpret_cast<const float*>(flat.GetPixels(0));
  EXPECT_EQ(first[0], 1.0f) << "(128, 64, 32, 129)";
  EXPECT_EQ(first[1], 0.5f);
  EXPECT_EQ(first[2], 0.25f);
  EXPECT_EQ(first[3], 1.0f);
}

TEST(HdrOpen, HeaderSignatureAndOrientation) {
  MemFiles files;
  const std::string head = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n";
  struct sCase {
    const char* what;
    std::string text;
    long result;
  };
  const sCase cases[] = {
      {"short signature", "#?RGBE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 2\n", 0},
      {"other orientation", head + "+Y 2 +X 2\n", 0},
      {"height only", head + "-Y 2\n", 0},
      {"no empty line", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n-Y 2 +X 2\n", 0},
      {"no pixels: rows stay zero", head + "-Y 512 +X 1024\n", 1},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.what);
    cTexture_HDR hdr;
    EXPECT_EQ(hdr.Open(files.Add(std::string(c.what) + ".hdr", Bytes(c.text.begin(), c.text.end()))), c.result);
    if (c.result == 1) {
      EXPECT_EQ(hdr.GetWidth(0), 1024);
      EXPECT_EQ(hdr.GetHeight(0), 512);
      const uint8_t* pixels = hdr.GetPixels(0);
      bool zero = true;
      for (int32_t i = 0; i < hdr.GetLevelSize(0); ++i) zero = zero && pixels[i] == 0;
      EXPECT_TRUE(zero);
    }
  }
}

TEST(CreateImage, ChannelsAndPixelsByFormat) {
  struct sCase {
    int32_t format;
    int channels;
    bool pixels;
  };
  const sCase cases[] = {
      {0, 3, true},  {1, 4, false}, {2, 4, false}, {3, 4, false},  {4, 2, false},  {6, 1, true},
      {7, 1, false}, {8, 1, false}, {9, 1, false}, {12, 4, false}, {13, 4, false},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.format);
    cTexture_CREATE image;
    ASSERT_EQ(image.Create(c.format, 8, 4, "made"), 1);
    EXPECT_EQ(image.GetFormat(), c.format);
    EXPECT_EQ(image.GetChannels(), c.channels);
    EXPECT_EQ(image.GetLevelCount(), 1);
    EXPECT_EQ(image.GetLevelSize(0), 8 * 4 * c.channels);
    EXPECT_EQ(image.GetPixels(0) != nullptr, c.pixels);
    EXPECT_EQ(image.GetFileName(), "made");
    EXPECT_EQ(image.Open("x"), 0) << "a created image reads no file";
  }
  cTexture_CREATE tooLarge;
  EXPECT_EQ(tooLarge.Create(TEXTURE_FORMAT_RGBA8, 65536, 65536, "huge"), 0) << "its level size does not fit";
  EXPECT_EQ(tooLarge.GetLevelCount(), 0);
}

TEST(ImageRecord, LevelsAtOrAboveTheCountReadAsZeroAndAreNeverWritten) {
  cTexture_CREATE image;
  ASSERT_EQ(image.Create(TEXTURE_FORMAT_IMAGE, 4, 2, "r"), 1);
  image.SetWidth(1, 99);
  EXPECT_EQ(image.GetWidth(1), 0);
  EXPECT_EQ(image.GetPixels(1), nullptr);
  EXPECT_EQ(image.GetLevelSize(-1), 0);
  image.SetWidth(0, 5);
  EXPECT_EQ(image.GetLevelSize(0), 5 * 2 * 3) << "width x height x channels";
  image.FreeLevels();
  EXPECT_EQ(image.GetPixels(0), nullptr);
  image.AllocLevel(0);
  EXPECT_NE(image.GetPixels(0), nullptr);
}

}  // namespace
