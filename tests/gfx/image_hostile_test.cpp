// Broken and hostile files for every reader: each read ends cleanly, as a
// failure or as an image whose missing part is zero, and never reads or
// writes outside its buffers (run under AddressSanitizer to see it).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "gfx/image/image_formats.h"
#include "image_test_support.h"
#include "support/log_capture.h"

using namespace zqv;
using namespace imagetest;

namespace {

template <class Reader>
long OpenBytes(MemFiles& files, const std::string& name, const Bytes& bytes) {
  Reader reader;
  const long result = reader.Open(files.Add(name, bytes));
  if (result == 1) {
    // A successful read holds a whole level 0 of the size it reports.
    EXPECT_NE(reader.GetPixels(0), nullptr);
  } else {
    EXPECT_EQ(reader.GetPixels(0), nullptr) << "a failed read keeps no pixels";
  }
  return result;
}

Bytes Cut(const Bytes& bytes, size_t size) {
  return Bytes(bytes.begin(), bytes.begin() + std::min(size, bytes.size()));
}

// Every prefix of a file: what each reader makes of a file cut short.
TEST(HostileImages, TruncatedFilesFailOrKeepZeros) {
  LogCapture log(LOG_FATAL);
  MemFiles files;
  struct sCase {
    const char* fixture;
    std::function<long(MemFiles&, const std::string&, const Bytes&)> open;
    // Prefixes from this size on still read (the missing part stays zero).
    size_t readsFrom;
  };
  // The RLE file reads once its header and resolution line are in.
  const Bytes hdr = Fixture("hdr_rle16.hdr");
  const std::string resolution = "-Y 4 +X 16\n";
  const size_t hdrPixels =
      std::search(hdr.begin(), hdr.end(), resolution.begin(), resolution.end()) - hdr.begin() + resolution.size();
  const sCase cases[] = {
      {"tga_rgba32.tga", OpenBytes<cTexture_TGA>, Fixture("tga_rgba32.tga").size()},
      // Without a single packet byte the level cannot be filled.
      {"tga_rgba32_rle.tga", OpenBytes<cTexture_TGA>, 19},
      {"png_rgba8_interlaced.png", OpenBytes<cTexture_PNG>, Fixture("png_rgba8_interlaced.png").size() - 12},
      {"dds_dxt5_64_mips.dds", OpenBytes<cTexture_DDS>, Fixture("dds_dxt5_64_mips.dds").size()},
      {"hdr_rle16.hdr", OpenBytes<cTexture_HDR>, hdrPixels},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.fixture);
    const Bytes whole = Fixture(c.fixture);
    for (size_t size = 0; size < whole.size(); size += (size < 200 ? 1 : 97)) {
      SCOPED_TRACE(size);
      const long expected = size >= c.readsFrom ? 1 : 0;
      EXPECT_EQ(c.open(files, "cut_" + std::string(c.fixture), Cut(whole, size)), expected);
    }
  }
}

TEST(HostileImages, AbsurdSizesAndCountsAreRefusedBeforeAllocating) {
  LogCapture log(LOG_FATAL);
  MemFiles files;
  // TGA of 65535 x 65535 x 4 bytes whose pixels are not in the file.
  Bytes tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 32, 0x20, 1, 2, 3, 4};
  EXPECT_EQ(OpenBytes<cTexture_TGA>(files, "huge.tga", tga), 0);
  Bytes oddDepth = tga;
  oddDepth[12] = oddDepth[14] = 1;
  oddDepth[13] = oddDepth[15] = 0;
  oddDepth[16] = 15;
  EXPECT_EQ(OpenBytes<cTexture_TGA>(files, "depth15.tga", oddDepth), 0);
  Bytes grey = oddDepth;
  grey[16] = 8;
  grey[2] = 3;
  EXPECT_EQ(OpenBytes<cTexture_TGA>(files, "type3.tga", grey), 0) << "types other than 2, 4 and 10";

  // DDS: 17 levels, a size whose level does not fit, and a wrong magic.
  const Bytes dds = Fixture("dds_dxt1_256.dds");
  auto put32 = [](Bytes bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    return bytes;
  };
  EXPECT_EQ(OpenBytes<cTexture_DDS>(files, "levels17.dds", put32(dds, 28, 17)), 0);
  EXPECT_EQ(OpenBytes<cTexture_DDS>(files, "levels16.dds", put32(dds, 28, 16)), 0) << "more levels than the file has";
  Bytes wide = put32(put32(dds, 16, 0x7FFFFFF0u), 12, 0x7FFFFFF0u);
  EXPECT_EQ(OpenBytes<cTexture_DDS>(files, "wide.dds", wide), 0);
  EXPECT_EQ(OpenBytes<cTexture_DDS>(files, "magic.dds", put32(dds, 0, 0x20534445)), 0);

  // HDR: a resolution line of 200 bytes, and a size past an int.
  std::string longLine = "#?RADIANCE\n\n-Y 2 +X 2" + std::string(190, ' ') + "\n";
  EXPECT_EQ(OpenBytes<cTexture_HDR>(files, "long.hdr", Bytes(longLine.begin(), longLine.end())), 0);
  std::string fits = "#?RADIANCE\n\n-Y 2 +X 2" + std::string(189, ' ') + "\n";
  EXPECT_EQ(fits.size() - 12, 199u);
  EXPECT_EQ(OpenBytes<cTexture_HDR>(files, "fits.hdr", Bytes(fits.begin(), fits.end())), 1);
  std::string huge = "#?RADIANCE\n\n-Y 100000 +X 100000\n";
  EXPECT_EQ(OpenBytes<cTexture_HDR>(files, "huge.hdr", Bytes(huge.begin(), huge.end())), 0);

  // PNG: a wrong signature.
  Bytes png = Fixture("png_rgb8.png");
  png[1] = 'Q';
  EXPECT_EQ(OpenBytes<cTexture_PNG>(files, "sig.png", png), 0);
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes TgaHeader(uint8_t type, uint16_t width, uint16_t height, uint8_t bits) {
  Bytes header(18, 0);
  header[2] = type;
  header[12] = static_cast<uint8_t>(width);
  header[13] = static_cast<uint8_t>(width >> 8);
  header[14] = static_cast<uint8_t>(height);
  header[15] = static_cast<uint8_t>(height >> 8);
  header[16] = bits;
  header[17] = 0x20;
  return header;
}

uint32_t PngCrc(const uint8_t* bytes, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

// A PNG of its signature, a well-formed IHDR chunk and an empty IDAT.
Bytes PngHeader(uint32_t width, uint32_t height, uint8_t colourType) {
  Bytes bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto put32 = [](Bytes& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
  };
  auto chunk = [&](const Bytes& typeAndData) {
    put32(bytes, static_cast<uint32_t>(typeAndData.size() - 4));
    bytes.insert(bytes.end(), typeAndData.begin(), typeAndData.end());
    put32(bytes, PngCrc(typeAndData.data(), typeAndData.size()));
  };
  Bytes header = {'I', 'H', 'D', 'R'};
  put32(header, width);
  put32(header, height);
  header.insert(header.end(), {8, colourType, 0, 0, 0});
  chunk(header);
  chunk({'I', 'D', 'A', 'T'});
  return bytes;
}

// Tiny files announcing huge levels: each is refused with "image too large"
// before its level is allocated, and a failed read keeps no pixels.
TEST(HostileImages, OversizedHeadersAreRefusedAsImageTooLarge) {
  MemFiles files;
  auto rle = [](uint16_t width, uint16_t height, uint8_t bits) {
    Bytes bytes = TgaHeader(10, width, height, bits);
    bytes.insert(bytes.end(), {0xFF, 1, 2, 3, 4});  // one run of 128 pixels
    return bytes;
  };
  Bytes wideFlat = TgaHeader(2, 16385, 1, 8);
  wideFlat.resize(wideFlat.size() + 16385);
  struct sCase {
    const char* name;
    std::function<long(MemFiles&, const std::string&, const Bytes&)> open;
    Bytes bytes;
  };
  const sCase cases[] = {
      {"rle_65535_square.tga", OpenBytes<cTexture_TGA>, rle(65535, 65535, 32)},
      {"rle_side_16385.tga", OpenBytes<cTexture_TGA>, rle(16385, 1, 8)},
      {"rle_one_gibibyte.tga", OpenBytes<cTexture_TGA>, rle(16384, 16384, 32)},
      // Within the limits, but five bytes cannot fill 8192 x 8192 pixels.
      {"rle_few_packets.tga", OpenBytes<cTexture_TGA>, rle(8192, 8192, 8)},
      {"flat_side_16385.tga", OpenBytes<cTexture_TGA>, wideFlat},
      {"side_16385.png", OpenBytes<cTexture_PNG>, PngHeader(16385, 1, 2)},
      {"one_gibibyte.png", OpenBytes<cTexture_PNG>, PngHeader(16384, 16384, 6)},
      {"side_16385.hdr", OpenBytes<cTexture_HDR>, Text("#?RADIANCE\n\n-Y 1 +X 16385\n")},
      {"level_over_256MiB.hdr", OpenBytes<cTexture_HDR>, Text("#?RADIANCE\n\n-Y 4096 +X 4097\n")},
      // Past 64 bits: scanned as it stands this overflowed.
      {"side_past_64_bits.hdr", OpenBytes<cTexture_HDR>, Text("#?RADIANCE\n\n-Y 4 +X 1555555555555555555\n")},
      // 2^30 x 2^30 x 16 wraps a 64-bit product to 0.
      {"wrapping_product.hdr", OpenBytes<cTexture_HDR>, Text("#?RADIANCE\n\n-Y 1073741824 +X 1073741824\n")},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log(LOG_ERROR);
    EXPECT_EQ(c.open(files, c.name, c.bytes), 0);
    const std::string text = log.Take();
    EXPECT_NE(text.find("cTexture]image too large [" + std::string(c.name) + "]"), std::string::npos) << text;
  }

  // At the limits the sizes are still read.
  Bytes edge = TgaHeader(10, 16384, 1, 8);
  for (int packet = 0; packet < 128; ++packet) edge.insert(edge.end(), {0xFF, 0x10});
  EXPECT_EQ(OpenBytes<cTexture_TGA>(files, "rle_side_16384.tga", edge), 1);
  EXPECT_EQ(OpenBytes<cTexture_HDR>(files, "side_16384.hdr", Text("#?RADIANCE\n\n-Y 1 +X 16384\n")), 1);
  EXPECT_EQ(OpenBytes<cTexture_HDR>(files, "blanks.hdr", Text("#?RADIANCE\n\n-Y\t2+X  +3\n")), 1);
}

// Repeat records in a row: three still count (the shift reaches 16), a
// fourth ends the scanline as a cut file does, so a run of nine never
// shifts past 64 bits.
TEST(HostileImages, HdrRepeatRunsEndTheScanlineAtTheFourth) {
  MemFiles files;
  auto flat = [](const Bytes& pixels) {
    Bytes bytes = Text("#?RADIANCE\n\n-Y 2 +X 4\n");
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    return bytes;
  };
  const Bytes red = {128, 0, 0, 129};
  Bytes nine = red;
  for (int i = 0; i < 9; ++i) nine.insert(nine.end(), {1, 1, 1, 0});
  nine.insert(nine.end(), 12, 0);  // a second row that is never reached
  cTexture_HDR cut;
  ASSERT_EQ(cut.Open(files.Add("nine.hdr", flat(nine))), 1);
  const auto* floats = reinterpret_cast<const float*>(cut.GetPixels(0));
  for (int i = 0; i < 2 * 4 * 4; ++i) EXPECT_EQ(floats[i], 0.0f) << i;

  // Three in a row: 1 + (0 << 8) + (0 << 16) repeats, then two pixels.
  Bytes three = red;
  three.insert(three.end(), {1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0});
  three.insert(three.end(), {0, 128, 0, 129, 0, 128, 0, 129});
  three.insert(three.end(), 16, 0);
  cTexture_HDR whole;
  ASSERT_EQ(whole.Open(files.Add("three.hdr", flat(three))), 1);
  floats = reinterpret_cast<const float*>(whole.GetPixels(0));
  const float reds[] = {1, 1, 0, 0};
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(floats[x * 4], reds[x]) << x;
    EXPECT_EQ(floats[x * 4 + 1], 1.0f - reds[x]) << x;
  }
}

// Runs and literals that would pass the end of a run-length scanline, and
// repeat records with nothing before them: the scanline fails or repeats
// nothing, and the image keeps what was read before.
TEST(HostileImages, HdrRunsNeverWritePastTheScanline) {
  MemFiles files;
  const std::string head = "#?RADIANCE\n\n-Y 2 +X 8\n";
  auto file = [&](const Bytes& body) {
    Bytes bytes(head.begin(), head.end());
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
  };
  // Row 0: a run of 200 (past 8); row 1 is never read.
  Bytes runPast = {2, 2, 0, 8, 128 + 120, 5};
  // Row 0: a literal of 9 bytes.
  Bytes literalPast = {2, 2, 0, 8, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  for (const Bytes& body : {runPast, literalPast}) {
    cTexture_HDR hdr;
    ASSERT_EQ(hdr.Open(files.Add("past.hdr", file(body))), 1);
    const auto* floats = reinterpret_cast<const float*>(hdr.GetPixels(0));
    for (int i = 0; i < 2 * 8 * 4; ++i) EXPECT_EQ(floats[i], 0.0f) << i;
  }

  // Flat 4-wide scanlines: a repeat first repeats nothing; long repeats
  // stop at the end of the scanline.
  const std::string flatHead = "#?RADIANCE\n\n-Y 1 +X 4\n";
  Bytes flat(flatHead.begin(), flatHead.end());
  const Bytes pixels = {1, 1, 1, 3, 64, 64, 64, 129, 1, 1, 1, 255, 1, 1, 1, 255};
  flat.insert(flat.end(), pixels.begin(), pixels.end());
  cTexture_HDR repeats;
  ASSERT_EQ(repeats.Open(files.Add("repeats.hdr", flat)), 1);
  const auto* floats = reinterpret_cast<const float*>(repeats.GetPixels(0));
  for (int x = 0; x < 4; ++x) EXPECT_EQ(floats[x * 4], 0.5f) << x;
}

}  // namespace
