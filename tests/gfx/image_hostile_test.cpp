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
      {"tga_rgba32_rle.tga", OpenBytes<cTexture_TGA>, 18},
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
