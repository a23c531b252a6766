// The saved-variable record: the six-bit text form, the seeded shuffle and
// the sealed record's digest checks.
#include "play/save_text.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace zqv {
namespace {

std::string Encode(const std::string& bytes) {
  std::vector<uint8_t> in(bytes.begin(), bytes.end());
  in.resize(bytes.size() + 3);
  std::string out(EncodedSaveTextLength(bytes.size()), '?');
  out.resize(EncodeSaveText(in.data(), out.data(), static_cast<int32_t>(bytes.size())));
  return out;
}

TEST(SaveText, EncodesInTheGamesBitOrderWithOneExtraGroup) {
  EXPECT_EQ(Encode("abc"), "hSbYAAAA");
  EXPECT_EQ(Encode(""), "AAAA");
  EXPECT_EQ(Encode("a").size(), 8u);
  EXPECT_EQ(Encode("abcd").size(), 12u);
}

TEST(SaveText, RandomBytesComeBackWithTrailingZeros) {
  std::mt19937 random(92);
  for (int round = 0; round < 200; ++round) {
    std::string bytes(random() % 300, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    const std::string text = Encode(bytes);
    std::vector<uint8_t> decoded(text.size() / 4 * 3);
    const int32_t n = DecodeSaveText(text.data(), decoded.data(), static_cast<int32_t>(text.size()));
    ASSERT_EQ(n, static_cast<int32_t>(decoded.size()));
    ASSERT_GE(decoded.size(), bytes.size() + 3);
    EXPECT_EQ(std::string(decoded.begin(), decoded.begin() + bytes.size()), bytes);
    for (size_t i = bytes.size(); i < decoded.size(); ++i) EXPECT_EQ(decoded[i], 0) << "byte " << i;
  }
}

TEST(SaveText, DecodingPastTheEndAndForeignCharactersStaysInTheGroup) {
  // Two characters make one group of three bytes; NUL and "#" map to 127.
  uint8_t out[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(DecodeSaveText("hS", out, 2), 3);
  EXPECT_EQ(out[0], 'a');
  EXPECT_EQ(out[3], 4);  // the next group untouched
  EXPECT_EQ(DecodeSaveText("####", out, 4), 3);
  EXPECT_EQ(out[0], (127 | ((127 & 0x30) << 2)) & 0xFF);
}

// Orders from tests/play/data/seeded_shuffle_reference.py, written from the
// shuffle's description alone.
TEST(SeededShuffleTest, MatchesTheReferenceOrders) {
  struct sCase {
    int32_t seed;
    int32_t size;
    std::vector<int32_t> order;
  };
  const sCase cases[] = {
      {0, 3, {1, 2, 0}},          {0, 12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0}},
      {1, 3, {2, 0, 1}},          {1, 12, {11, 6, 0, 7, 2, 5, 8, 3, 4, 10, 9, 1}},
      {5, 3, {1, 0, 2}},          {5, 12, {10, 3, 11, 7, 9, 0, 2, 6, 1, 5, 4, 8}},
      {167, 3, {0, 2, 1}},        {167, 12, {7, 1, 9, 11, 0, 5, 4, 3, 8, 6, 2, 10}},
      {2147483647, 3, {1, 2, 0}}, {2147483647, 12, {4, 10, 7, 11, 5, 0, 1, 2, 6, 8, 9, 3}},
      {-123456789, 3, {1, 0, 2}}, {-123456789, 12, {3, 0, 4, 10, 9, 6, 1, 11, 5, 7, 8, 2}},
  };
  for (const sCase& c : cases) {
    std::vector<int32_t> values(c.size);
    std::iota(values.begin(), values.end(), 0);
    SeededShuffle(values.data(), c.size, c.seed);
    EXPECT_EQ(values, c.order) << "seed " << c.seed << " size " << c.size;
  }
}

TEST(SeededShuffleTest, FewerThanTwoElementsStayAsTheyAre) {
  int32_t one[1] = {42};
  SeededShuffle(one, 1, 5);
  EXPECT_EQ(one[0], 42);
  SeededShuffle(nullptr, 0, 5);
}

cSavedRecord ExampleRecord() {
  cSavedRecord record;
  record.AddString("name", "stage text");
  record.AddInt("count", -25);
  record.AddFloat("distance", 1.5f);
  return record;
}

std::string SealedExample() {
  std::string saved;
  EXPECT_TRUE(SealSavedRecord(ExampleRecord().Plain(), &saved));
  return saved;
}

TEST(SavedRecord, PlainFormHasTypedTokensAndEndsInTwoHashes) {
  cSavedRecord record;
  record.AddInt("editorCoinValue", 25);
  EXPECT_EQ(record.Plain(), "#SeditorCoinValue#I25##");
  record.AddFloat("f", 0.25f);
  record.AddString("s", "x");
  EXPECT_EQ(record.Plain(), "#SeditorCoinValue#I25#Sf#F0.250000#Ss#Sx##");
}

TEST(SavedRecord, OpensWhatWasSealed) {
  std::vector<sSavedPair> pairs;
  ASSERT_TRUE(OpenSavedRecord(SealedExample(), &pairs));
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs[0].name.type, 'S');
  EXPECT_EQ(pairs[0].name.text, "name");
  EXPECT_EQ(pairs[0].value.type, 'S');
  EXPECT_EQ(pairs[0].value.text, "stage text");
  EXPECT_EQ(pairs[1].value.type, 'I');
  EXPECT_EQ(pairs[1].value.text, "-25");
  EXPECT_EQ(pairs[2].value.type, 'F');
  EXPECT_EQ(pairs[2].value.text, "1.500000");
}

TEST(SavedRecord, AnyChangedDigestOrRecordCharacterIsRefused) {
  const std::string saved = SealedExample();
  // Every character of the digest and of the groups full of record bytes.
  const size_t last = 32 + ExampleRecord().Plain().size() / 3 * 4;
  std::vector<sSavedPair> pairs;
  for (size_t i = 0; i < last; ++i) {
    std::string changed = saved;
    changed[i] = changed[i] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(OpenSavedRecord(changed, &pairs)) << "character " << i;
    EXPECT_TRUE(pairs.empty());
  }
}

TEST(SavedRecord, ShortOversizedAndHashlessTextsAreRefused) {
  std::vector<sSavedPair> pairs;
  EXPECT_FALSE(OpenSavedRecord(std::string(32, 'a'), &pairs));
  EXPECT_FALSE(OpenSavedRecord("", &pairs));
  // 1364 characters decode to 1023 bytes, 1365 would need 1026.
  const std::string digest(32, '0');
  EXPECT_FALSE(OpenSavedRecord(digest + std::string(1365, 'A'), &pairs));
  EXPECT_FALSE(OpenSavedRecord(digest + std::string(100000, '/'), &pairs));
  EXPECT_FALSE(OpenSavedRecord(digest + std::string(1364, 'A'), &pairs));  // no "##"

  std::string out = "kept";
  EXPECT_FALSE(SealSavedRecord("#S" + std::string(1100, 'x') + "#Sy##", &out));
  EXPECT_FALSE(SealSavedRecord(std::string(800, 'x'), &out));  // encodes to more than 1024
  EXPECT_EQ(out, "kept");
  EXPECT_TRUE(SealSavedRecord(std::string(765, 'x'), &out));
  EXPECT_EQ(out.size(), 32u + 1024u);
}

}  // namespace
}  // namespace zqv
