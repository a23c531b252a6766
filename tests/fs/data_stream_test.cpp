#include "fs/data_stream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "fs/fs_test_support.h"
#include "fs/half_float.h"

using namespace zqv;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes HalfBytes(float value) {
  DataStream s;
  s.halfFloats = 1;
  s.writeFloat(value);
  return s.getRaw();
}

// The value of a binary16 pattern by its definition, as a reference for
// the tables.
double HalfByDefinition(uint16_t h) {
  const int sign = (h & 0x8000) ? -1 : 1;
  const int exponent = (h >> 10) & 0x1F;
  const int mantissa = h & 0x3FF;
  if (exponent == 0) return sign * std::ldexp(mantissa, -24);
  if (exponent == 31) return mantissa ? std::numeric_limits<double>::quiet_NaN() : sign * INFINITY;
  return sign * std::ldexp(1024 + mantissa, exponent - 25);
}

TEST(HalfFloat, TruncatesToTheKnownPatterns) {
  struct Case {
    float value;
    Bytes bytes;
  };
  const Case cases[] = {
      {1.0f, {0x00, 0x3C}},          {65520.0f, {0xFF, 0x7B}},  // 65504 by truncation
      {65536.0f, {0x00, 0x7C}},      {70000.0f, {0x00, 0x7C}},  // past the range: infinity
      {-70000.0f, {0x00, 0xFC}},     {1.0009766f, {0x01, 0x3C}},
      {1.0004883f, {0x00, 0x3C}},  // truncated, not rounded
      {0.1f, {0x66, 0x2E}},          {-2.0f, {0x00, 0xC0}},
      {5.9604645e-8f, {0x01, 0x00}},  // the smallest subnormal half
      {1e-9f, {0x00, 0x00}},         {-1e-9f, {0x00, 0x80}},
      {INFINITY, {0x00, 0x7C}},
  };
  for (const Case& c : cases) EXPECT_EQ(HalfBytes(c.value), c.bytes) << c.value;
  EXPECT_EQ(HalfToFloat(0x2E66), 0.099975586f);

  const uint16_t quietNaN = FloatToHalf(std::bit_cast<float>(0x7FC00000u));
  EXPECT_EQ(quietNaN & 0x7C00, 0x7C00);
  EXPECT_NE(quietNaN & 0x3FF, 0) << "a NaN with its top mantissa bits set stays NaN";
  EXPECT_EQ(FloatToHalf(std::bit_cast<float>(0x7F800001u)), 0x7C00) << "only low mantissa bits: infinity";
}

TEST(HalfFloat, EveryHalfWidensExactlyAndComesBack) {
  for (uint32_t h = 0; h < 0x10000; ++h) {
    const float f = HalfToFloat(static_cast<uint16_t>(h));
    const double want = HalfByDefinition(static_cast<uint16_t>(h));
    if (std::isnan(want)) {
      ASSERT_TRUE(std::isnan(f)) << std::hex << h;
      continue;
    }
    ASSERT_EQ(static_cast<double>(f), want) << std::hex << h;
    ASSERT_EQ(std::signbit(f), (h & 0x8000) != 0) << std::hex << h;
    ASSERT_EQ(FloatToHalf(f), h) << std::hex << h;
  }
}

TEST(DataStream, WritesAreLittleEndianAndReadsTakeThemBack) {
  DataStream s;
  s.writeInt16(0x1234).writeInt32(0xA1B2C3D4u).writeFloat(2.5f);
  s.halfFloats = 1;
  s.writeFloat(-1.5f);
  const uint8_t tail[] = {9, 8, 7};
  s.writeBytes(tail, 3);
  EXPECT_EQ(s.getRaw(), (Bytes{0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1, 0x00, 0x00, 0x20, 0x40, 0x00, 0xBE, 9, 8, 7}));
  EXPECT_EQ(s.getCursor(), 0u) << "writes never move the cursor";

  s.halfFloats = 0;
  int16_t a = 0;
  uint32_t b = 0;
  float c = 0, d = 0;
  uint8_t e[3] = {};
  s.readInt16(a);
  s.readInt32(b);
  s.readFloat(c);
  s.halfFloats = 1;
  s.readFloat(d);
  s.readBytes(e, 3);
  EXPECT_EQ(a, 0x1234);
  EXPECT_EQ(b, 0xA1B2C3D4u);
  EXPECT_EQ(c, 2.5f);
  EXPECT_EQ(d, -1.5f);
  EXPECT_EQ(Bytes(e, e + 3), Bytes(tail, tail + 3));
  EXPECT_EQ(s.remaining(), 0u);
}

TEST(DataStream, ShortReadsKeepTheirDestinationAndStillMoveOn) {
  DataStream s;
  s.writeBytes("\x01\x02\x03", 3);
  int32_t value = 77;
  s.readInt32(value);
  EXPECT_EQ(value, 77);
  EXPECT_EQ(s.getCursor(), 4u);
  int16_t small = 5;
  s.readInt16(small);
  EXPECT_EQ(small, 5) << "3 bytes were there before, none now";
  EXPECT_EQ(s.getCursor(), 6u);
  float f = 3.0f;
  s.readFloat(f);
  EXPECT_EQ(f, 3.0f);
  s.halfFloats = 1;
  s.readFloat(f);
  EXPECT_EQ(f, 0.0f) << "a missing half reads as 0";
  EXPECT_EQ(s.getCursor(), 12u);

  DataStream t;
  t.writeInt32(1);
  t.readBytes(nullptr, 0);
  t.readBytes(nullptr, -8);
  EXPECT_EQ(t.getCursor(), 0u) << "no length, no move";
  uint8_t big[8] = {};
  t.readBytes(big, 0x7FFFFFFF);
  t.readBytes(big, 0x7FFFFFFF);
  t.readBytes(big, 0x7FFFFFFF);
  EXPECT_EQ(t.getCursor(), std::numeric_limits<uint32_t>::max()) << "the cursor stops at the top, never wraps";
  t.readBytes(big, 4);
  EXPECT_EQ(big[0], 0);
}

TEST(DataStream, TextsAndWideIntegers) {
  DataStream s;
  s.writeString("abc").writeString("").writeInt64(0x8877665544332211ull);
  EXPECT_EQ(s.getRaw(), (Bytes{3, 0, 'a', 'b', 'c', 0, 0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}));
  std::string text = "old";
  s.readString(text);
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(s.getCursor(), 5u);
  text = "old";
  s.readString(text);
  EXPECT_EQ(text, "");
  EXPECT_EQ(s.getCursor(), 7u);
  int64_t wide = 0;
  s.readInt64(wide);
  EXPECT_EQ(static_cast<uint64_t>(wide), 0x8877665544332211ull);

  // A zero byte cuts the text, not the cursor.
  DataStream zero;
  zero.writeString(std::string("ab\0cd", 5)).writeInt16(7);
  zero.readString(text);
  EXPECT_EQ(text, "ab");
  EXPECT_EQ(zero.getCursor(), 7u);

  // Lengths that are 0 or less as signed 16-bit numbers travel alone.
  for (size_t size : {size_t{32768}, size_t{65536}, size_t{65537}}) {
    DataStream big;
    big.writeString(std::string(size, 'x'));
    const uint16_t field = static_cast<uint16_t>(size);
    EXPECT_EQ(big.getRaw().size(), static_cast<int16_t>(field) > 0 ? 2u + field : 2u) << size;
    big.readString(text);
    EXPECT_EQ(text, std::string(static_cast<int16_t>(field) > 0 ? field : 0, 'x')) << size;
  }
}

TEST(DataStream, ShortWideReadsAndTextsFailAndMoveOn) {
  DataStream s;
  s.writeBytes("\1\2\3\4\5\6\7", 7);
  uint64_t wide = 42;
  s.readInt64(wide);
  EXPECT_EQ(wide, 42u);
  EXPECT_EQ(s.getCursor(), 8u);
  std::string text = "kept?";
  s.readString(text);
  EXPECT_EQ(text, "");
  EXPECT_EQ(s.getCursor(), 10u);

  // A text whose bytes end inside the stream reads empty; the cursor moves past.
  DataStream cut;
  cut.writeInt16(10).writeBytes("abc", 3);
  cut.readString(text);
  EXPECT_EQ(text, "");
  EXPECT_EQ(cut.getCursor(), 12u);
}

TEST(DataStream, PacksToTheKnownBytesAndBack) {
  struct Case {
    std::vector<uint32_t> ints;
    Bytes packed;
  };
  const Case cases[] = {
      // 8 bytes of room: the checksum is cut off, the data is whole.
      {{5}, {0x78, 0xDA, 0x63, 0x65, 0x60, 0x60, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00}},
      {{5, 0}, {0x78, 0xDA, 0x63, 0x65, 0x80, 0x00, 0x00, 0x00, 0x30, 0x00, 0x06, 0x08, 0x00, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    DataStream s;
    for (uint32_t v : c.ints) s.writeInt32(v);
    const Bytes raw = s.getRaw();
    EXPECT_EQ(s.compress(), static_cast<int32_t>(c.packed.size()));
    EXPECT_EQ(s.getPacked(), c.packed);
    EXPECT_EQ(s.getRaw(), raw) << "packing keeps raw";
    s.releaseRaw();
    EXPECT_TRUE(s.getRaw().empty());
    s.uncompress();
    EXPECT_EQ(s.getRaw(), raw);
  }
}

TEST(DataStream, EmptyAndShortPackedForms) {
  DataStream s;
  EXPECT_EQ(s.compress(), 0);
  EXPECT_TRUE(s.getPacked().empty());

  DataStream shortOne;
  shortOne.writeInt32(42);
  Bytes four = {1, 2, 3, 4};
  shortOne.takePacked(four);
  EXPECT_TRUE(four.empty());
  EXPECT_TRUE(shortOne.getRaw().empty()) << "taking packed bytes releases raw";
  shortOne.writeInt16(7);
  shortOne.uncompress();
  EXPECT_EQ(shortOne.getRaw(), (Bytes{7, 0})) << "4 packed bytes: nothing done";

  DataStream zero;
  Bytes trailer0 = {0x78, 0xDA, 0x03, 0x00, 0, 0, 0, 0};
  zero.takePacked(trailer0);
  zero.writeInt32(9);
  zero.uncompress();
  EXPECT_TRUE(zero.getRaw().empty()) << "a trailer of 0 leaves raw empty";
}

TEST(DataStream, ATrailerBeyondDeflatesLimitIsRefused) {
  fstest::OutputCapture output;
  // 10 stream bytes can inflate to 10320 bytes at the most.
  const Bytes stream = {0x78, 0xDA, 0x63, 0x65, 0x60, 0x60, 0x00, 0x00, 0x00, 0x00};
  struct Case {
    uint32_t trailer;
    bool accepted;
  };
  for (const Case& c : {Case{10320, true}, Case{10321, false}, Case{0xFFFFFFFFu, false}}) {
    DataStream s;
    Bytes packed = stream;
    for (int i = 0; i < 4; ++i) packed.push_back(static_cast<uint8_t>(c.trailer >> (8 * i)));
    s.takePacked(packed);
    s.writeInt32(1);
    s.uncompress();
    if (c.accepted) {
      ASSERT_EQ(s.getRaw().size(), c.trailer);
      EXPECT_EQ(s.getRaw()[0], 5) << "what inflates is there; the rest is zero";
    } else {
      EXPECT_TRUE(s.getRaw().empty()) << c.trailer;
      EXPECT_EQ(s.getRaw().capacity(), 0u) << c.trailer;
    }
  }
  EXPECT_NE(output.Take().find("beyond what 10 bytes inflate to"), std::string::npos) << output.Take();
}

// ---- against an independent coder: Python's zlib ----------------------------

// Arguments: pairs of files. "check" inflates our packed form with a
// decompressobj and compares it with the raw file; "pack" packs a raw file
// the way the stream does (level 9, length trailer).
const char kPythonPacker[] = R"PY(
import struct, sys, zlib
mode, files = sys.argv[1], sys.argv[2:]
for packed_name, raw_name in zip(files[0::2], files[1::2]):
    if mode == 'check':
        packed, raw = open(packed_name, 'rb').read(), open(raw_name, 'rb').read()
        (length,) = struct.unpack('<I', packed[-4:])
        if length != len(raw): sys.exit('trailer %d, raw %d' % (length, len(raw)))
        data = zlib.decompressobj().decompress(packed[:-4])
        if data != raw: sys.exit('%s inflates to %d other bytes' % (packed_name, len(data)))
    else:
        raw = open(raw_name, 'rb').read()
        open(packed_name, 'wb').write(zlib.compress(raw, 9) + struct.pack('<I', len(raw)))
)PY";

// Chunk-like content: runs of small records with slowly changing values.
std::string ChunkLike(size_t size, uint32_t seed) {
  std::string out(size, '\0');
  uint32_t x = seed;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    out[i] = static_cast<char>((i % 51 < 20) ? (x >> 24) : (i / 51) & 0xFF);
  }
  return out;
}

class DataStreamPython : public testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
    fstest::WriteDiskFile(home.root + "/packer.py", kPythonPacker);
  }
  int Run(const std::string& mode) {
    std::string command = "python3 " + home.root + "/packer.py " + mode;
    for (size_t size : kSizes) command += " " + File("packed", size) + " " + File("raw", size);
    return std::system(command.c_str());
  }
  std::string File(const std::string& name, size_t size) const { return home.root + "/" + name + std::to_string(size); }
  static constexpr size_t kSizes[] = {3, 6, 108, 5000, 100000};
  fstest::TempHome home;
};

TEST_F(DataStreamPython, PythonInflatesWhatWePack) {
  for (size_t size : kSizes) {
    const std::string raw = ChunkLike(size, 1);
    DataStream s;
    s.writeBytes(raw.data(), static_cast<int32_t>(raw.size()));
    s.compress();
    const Bytes& packed = s.getPacked();
    fstest::WriteDiskFile(File("packed", size), std::string(packed.begin(), packed.end()));
    fstest::WriteDiskFile(File("raw", size), raw);
  }
  EXPECT_EQ(Run("check"), 0);
}

TEST_F(DataStreamPython, WeUnpackWhatPythonPacks) {
  for (size_t size : kSizes) fstest::WriteDiskFile(File("raw", size), ChunkLike(size, 2));
  ASSERT_EQ(Run("pack"), 0);
  for (size_t size : kSizes) {
    const std::string packed = fstest::ReadDiskFile(File("packed", size));
    Bytes bytes(packed.begin(), packed.end());
    DataStream s;
    s.takePacked(bytes);
    s.uncompress();
    EXPECT_TRUE(std::string(s.getRaw().begin(), s.getRaw().end()) == ChunkLike(size, 2)) << size << " bytes";
  }
}

// A message as the lobby sends it (int32, int64, text, half float), checked
// against Python's struct and zlib in both directions.
const char kPythonMessage[] = R"PY(
import struct, sys, zlib
mode, name = sys.argv[1], sys.argv[2]
text = 'h\u00e9llo'.encode()
raw = struct.pack('<iqH', -7, -1234567890123, len(text)) + text + struct.pack('<e', 1.5)
if mode == 'check':
    packed = open(name, 'rb').read()
    (length,) = struct.unpack('<I', packed[-4:])
    data = zlib.decompressobj().decompress(packed[:-4])
    if length != len(raw) or data != raw: sys.exit('got %r' % data)
else:
    open(name, 'wb').write(zlib.compress(raw, 9) + struct.pack('<I', len(raw)))
)PY";

TEST_F(DataStreamPython, AMixedMessageMatchesStructBothWays) {
  fstest::WriteDiskFile(home.root + "/message.py", kPythonMessage);
  const std::string script = "python3 " + home.root + "/message.py ";
  const std::string file = home.root + "/message.bin";

  DataStream out;
  out.writeInt32(static_cast<uint32_t>(-7))
      .writeInt64(static_cast<uint64_t>(-1234567890123ll))
      .writeString("h\xc3\xa9llo");
  out.halfFloats = 1;
  out.writeFloat(1.5f);
  out.compress();
  fstest::WriteDiskFile(file, std::string(out.getPacked().begin(), out.getPacked().end()));
  EXPECT_EQ(std::system((script + "check " + file).c_str()), 0);

  ASSERT_EQ(std::system((script + "pack " + file).c_str()), 0);
  const std::string packed = fstest::ReadDiskFile(file);
  Bytes bytes(packed.begin(), packed.end());
  DataStream in;
  in.takePacked(bytes);
  in.uncompress();
  int32_t type = 0;
  int64_t id = 0;
  std::string text;
  float value = 0.0f;
  in.readInt32(type);
  in.readInt64(id);
  in.readString(text);
  in.halfFloats = 1;
  in.readFloat(value);
  EXPECT_EQ(type, -7);
  EXPECT_EQ(id, -1234567890123ll);
  EXPECT_EQ(text, "h\xc3\xa9llo");
  EXPECT_EQ(value, 1.5f);
  EXPECT_EQ(in.getCursor(), in.getRaw().size());
}

}  // namespace
