// TGA reading and writing, and the common save path that picks the writer
// by the name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx/image/image_formats.h"
#include "image_test_support.h"

using namespace zqv;
using namespace imagetest;

namespace {

// An RGBA dump cut down to the first channels of each pixel.
Bytes Channels(const Bytes& rgba, int channels) {
  Bytes out;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) out.insert(out.end(), rgba.begin() + i, rgba.begin() + i + channels);
  return out;
}

struct sTgaCase {
  const char* file;
  int channels;
  const char* expected;  // ImageMagick's rgba dump, or the grey bytes
};

TEST(TgaOpen, ReadsLikeImageMagickInEveryOriginDepthAndEncoding) {
  const sTgaCase cases[] = {
      {"tga_rgb24.tga", 3, "tga_rgb24.rgba"},
      {"tga_rgb24_rle.tga", 3, "tga_rgb24_rle.rgba"},
      {"tga_rgba32.tga", 4, "tga_rgba32.rgba"},
      {"tga_rgba32_rle.tga", 4, "tga_rgba32_rle.rgba"},
      {"tga_rgba32_topleft.tga", 4, "tga_rgba32_topleft.rgba"},
      {"tga_grey8.tga", 1, "tga_grey8.gray"},
      {"tga_grey8_topleft.tga", 1, "tga_grey8.gray"},
      {"tga_grey8_rle.tga", 1, "tga_grey8.gray"},
  };
  MemFiles files;
  for (const sTgaCase& c : cases) {
    SCOPED_TRACE(c.file);
    cTexture_TGA tga;
    ASSERT_EQ(tga.Open(files.AddFixture(c.file)), 1);
    EXPECT_EQ(tga.GetFileName(), c.file);
    EXPECT_EQ(tga.GetLevelCount(), 1);
    EXPECT_EQ(tga.GetWidth(0), 13);
    EXPECT_EQ(tga.GetHeight(0), 9);
    EXPECT_EQ(tga.GetChannels(), c.channels);
    EXPECT_EQ(tga.GetFormat(), TEXTURE_FORMAT_IMAGE);
    EXPECT_FALSE(tga.IsCompressed());
    EXPECT_EQ(tga.GetLevelSize(0), 13 * 9 * c.channels);
    const Bytes expected = Fixture(c.expected);
    EXPECT_EQ(Level0(tga), c.channels == 1 ? expected : Channels(expected, c.channels));
  }
}

// Type 4 is read as type 2 without the swap: the file's B, G, R stays.
TEST(TgaOpen, TypeFourKeepsTheFilesChannelOrder) {
  Bytes file = Fixture("tga_rgb24.tga");
  file[2] = 4;
  MemFiles files;
  cTexture_TGA tga;
  ASSERT_EQ(tga.Open(files.Add("type4.tga", file)), 1);
  Bytes expected = Channels(Fixture("tga_rgb24.rgba"), 3);
  for (size_t i = 0; i + 2 < expected.size(); i += 3) std::swap(expected[i], expected[i + 2]);
  EXPECT_EQ(Level0(tga), expected);
}

Bytes TgaHeader(uint8_t type, uint16_t width, uint16_t height, uint8_t bits, uint8_t descriptor) {
  return Bytes{0,
               0,
               type,
               0,
               0,
               0,
               0,
               0,
               0,
               0,
               0,
               0,
               static_cast<uint8_t>(width),
               static_cast<uint8_t>(width >> 8),
               static_cast<uint8_t>(height),
               static_cast<uint8_t>(height >> 8),
               bits,
               descriptor};
}

TEST(TgaOpen, SixteenBitPixelsStayTwoRawBytesAndIdAndColourMapAreSkipped) {
  MemFiles files;
  Bytes plain = TgaHeader(2, 2, 1, 16, 0x20);
  plain.insert(plain.end(), {0x12, 0x34, 0x56, 0x78});
  cTexture_TGA tga;
  ASSERT_EQ(tga.Open(files.Add("sixteen.tga", plain)), 1);
  EXPECT_EQ(tga.GetChannels(), 2);
  EXPECT_EQ(Level0(tga), (Bytes{0x12, 0x34, 0x56, 0x78}));

  // A 3-byte ID and a colour map of two 24-bit entries come before the pixels.
  Bytes withFields = TgaHeader(2, 1, 1, 24, 0x20);
  withFields[0] = 3;
  withFields[1] = 1;
  withFields[5] = 2;
  withFields[7] = 24;
  withFields.insert(withFields.end(), {'i', 'd', '!', 1, 2, 3, 4, 5, 6, 30, 20, 10});
  cTexture_TGA fields;
  ASSERT_EQ(fields.Open(files.Add("fields.tga", withFields)), 1);
  EXPECT_EQ(Level0(fields), (Bytes{10, 20, 30}));
}

// The run-length stream ends early: the rest of the image stays zero, and a
// packet that runs past the image stops at its end.
TEST(TgaOpen, RunLengthStopsAtTheEndOfTheImageAndLeavesMissingPixelsZero) {
  MemFiles files;
  Bytes shortStream = TgaHeader(10, 4, 1, 8, 0x20);
  shortStream.insert(shortStream.end(), {0x81, 7});  // two pixels of 7, then nothing
  cTexture_TGA first;
  ASSERT_EQ(first.Open(files.Add("short.tga", shortStream)), 1);
  EXPECT_EQ(Level0(first), (Bytes{7, 7, 0, 0}));

  Bytes longRun = TgaHeader(10, 4, 1, 8, 0x20);
  longRun.insert(longRun.end(), {0xFF, 9, 0x7F, 1, 2, 3});  // 128 pixels of 9, then a literal packet
  cTexture_TGA second;
  ASSERT_EQ(second.Open(files.Add("long.tga", longRun)), 1);
  EXPECT_EQ(Level0(second), (Bytes{9, 9, 9, 9}));
}

// What the screenshot writer holds: a TGA record over rows it read from
// the back buffer, bottom row first.
struct sScreenshot : cTexture_TGA {
  sScreenshot(int32_t width, int32_t height, uint8_t* rows) {
    m_levelCount = 1;
    m_widths[0] = width;
    m_heights[0] = height;
    m_channels = 4;
    m_sizes[0] = width * height * 4;
    m_pixels[0] = rows;
  }
  ~sScreenshot() override { m_levelCount = 0; }  // the rows are the caller's
};

struct sWriteCase {
  const char* what;
  int32_t format;  // of the created image
  int channels;
  bool screenshot;  // Write (3 channels, bottom-left) instead of Save
  int readChannels;
};

// The writer's files read back by the reader: channel counts, the grey
// expansion, the dropped alpha and the bottom-left screenshot.
TEST(TgaWrite, WrittenImagesReadBackTopRowFirst) {
  const sWriteCase cases[] = {
      {"grey image as 24 bits", TEXTURE_FORMAT_LUMINANCE, 1, false, 3},
      {"RGB", TEXTURE_FORMAT_IMAGE, 3, false, 3},
      {"RGBA", TEXTURE_FORMAT_RGBA, 4, false, 4},
      {"screenshot: bottom row first, alpha dropped", TEXTURE_FORMAT_RGBA, 4, true, 3},
  };
  TempSaveFolder save;
  for (const sWriteCase& c : cases) {
    SCOPED_TRACE(c.what);
    cTexture_CREATE image;
    ASSERT_EQ(image.Create(c.format, 3, 2, "written"), 1);
    ASSERT_EQ(image.GetChannels(), c.channels);
    image.AllocLevel(0);
    uint8_t* pixels = image.GetPixels(0);
    ASSERT_NE(pixels, nullptr);
    for (int i = 0; i < 3 * 2 * c.channels; ++i) pixels[i] = static_cast<uint8_t>(i * 10 + 1);
    if (c.screenshot) {
      sScreenshot shot(3, 2, pixels);
      ASSERT_EQ(shot.Write("out.tga", 3, false), 1);
    } else {
      image.Save("out.tga");
    }

    const Bytes file = ReadFile(save.Path("out.tga"));
    ASSERT_EQ(file.size(), 18u + 3 * 2 * c.readChannels);
    EXPECT_EQ(file[2], 2);
    EXPECT_EQ(file[16], c.readChannels * 8);
    EXPECT_EQ(file[17], c.screenshot ? 0x00 : 0x20);

    cTexture_TGA back(1);  // allow-disk: reads the save folder
    ASSERT_EQ(back.Open("out.tga"), 1);
    ASSERT_EQ(back.GetChannels(), c.readChannels);
    Bytes expected;
    for (int y = 0; y < 2; ++y) {
      const int row = c.screenshot ? 1 - y : y;
      for (int x = 0; x < 3; ++x) {
        const uint8_t* p = pixels + (row * 3 + x) * c.channels;
        for (int ch = 0; ch < c.readChannels; ++ch) expected.push_back(c.channels == 1 ? p[0] : p[ch]);
      }
    }
    EXPECT_EQ(Level0(back), expected);
  }
}

TEST(ImageSave, TheNameChoosesTheWriterAndAPngImageAlwaysSavesAsPng) {
  TempSaveFolder save;
  cTexture_CREATE image;
  ASSERT_EQ(image.Create(TEXTURE_FORMAT_IMAGE, 2, 2, "shot"), 1);
  EXPECT_EQ(image.Save("a.tga"), 0) << "the result is always 0";
  image.Save("b.png");
  image.Save("c.png.tga");
  image.Save("d.bmp");
  const Bytes png = {0x89, 'P', 'N', 'G'};
  auto startsWith = [](const Bytes& bytes, const Bytes& start) {
    return bytes.size() >= start.size() && std::equal(start.begin(), start.end(), bytes.begin());
  };
  EXPECT_EQ(ReadFile(save.Path("a.tga")).size(), 18u + 2 * 2 * 3);
  EXPECT_TRUE(startsWith(ReadFile(save.Path("b.png")), png));
  EXPECT_EQ(ReadFile(save.Path("c.png.tga")).size(), 18u + 2 * 2 * 3) << "\".tga\" is tested first";
  EXPECT_FALSE(save.Exists("d.bmp"));

  MemFiles files;
  cTexture_PNG fromPng;
  ASSERT_EQ(fromPng.Open(files.AddFixture("png_rgb8.png")), 1);
  fromPng.Save("e.tga");
  EXPECT_TRUE(startsWith(ReadFile(save.Path("e.tga")), png));

  cTexture_Plugin_Base empty;
  empty.Save("f.tga");
  EXPECT_FALSE(save.Exists("f.tga")) << "an image without channels has nothing to write";
  cTexture_CREATE noPixels;
  ASSERT_EQ(noPixels.Create(TEXTURE_FORMAT_RGBA8, 2, 2, "target"), 1);
  noPixels.Save("g.tga");
  EXPECT_EQ(ReadFile(save.Path("g.tga")).size(), 18u) << "without pixel data only the header";
}

}  // namespace
