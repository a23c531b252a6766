#include "kernel/text_util.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "kernel/sleep.h"

using namespace zqv;

namespace {

using Tokens = std::vector<std::string>;

TEST(TextUtil, SplitString) {
  struct Case {
    const char* text;
    const char* delimiters;
    bool keepEmpty;
    Tokens expected;
  };
  const Case cases[] = {
      {"a,,b", ",", true, {"a", "", "b"}},
      {"a,,b", ",", false, {"a", "b"}},
      {",a", ",", true, {"", "a"}},
      {",a", ",", false, {"a"}},
      {"a,", ",", true, {"a"}},  // a trailing delimiter gives no empty token
      {"a,,", ",", true, {"a", ""}},
      {"", ",", true, {}},
      {",", ",", true, {""}},
      {"one two\tthree", " \t", false, {"one", "two", "three"}},
      {"abc", "", true, {"abc"}},
      {"x=1;y=2", "=;", false, {"x", "1", "y", "2"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitString(c.text, c.delimiters, c.keepEmpty), c.expected)
        << "'" << c.text << "' keepEmpty " << c.keepEmpty;
  }
  Tokens tokens = {"kept"};
  SplitByChars("a b", " ", tokens, false);
  EXPECT_EQ(tokens, (Tokens{"kept", "a", "b"})) << "appends to the caller's list";
}

TEST(TextUtil, StringReplaceAllNeverRescansReplacements) {
  EXPECT_EQ(StringReplaceAll("aaa", "a", "aa"), "aaaaaa");
  EXPECT_EQ(StringReplaceAll("abc", "", "x"), "abc");
  EXPECT_EQ(StringReplaceAll("a.b.c", ".", "::"), "a::b::c");
  EXPECT_EQ(StringReplaceAll("abab", "ab", ""), "");
  EXPECT_EQ(StringReplaceAll("aaaa", "aa", "a"), "aa");
  EXPECT_EQ(StringReplaceAll("xyz", "q", "r"), "xyz");
}

TEST(TextUtil, WildcardMatchIsOnePassWithoutBacktracking) {
  struct Case {
    const char* pattern;
    const char* text;
    bool expected;
  };
  const Case cases[] = {
      {"*.xml", "table.xml", true},
      {"*.xml", "table.xmk", false},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"ab*x", "ab", true},         // the text ends on a '*'
      {"a*?", "a", true},           // '*?' acts as a lone '*'
      {"*ab?d", "abxabcd", false},  // would need the second "ab"
      {"*b", "abab", false},        // the first "b" is taken, then the text goes on
      {"*", "", true},
      {"", "", true},
      {"", "a", false},
      {"a", "", false},
      {"?", "", false},
      {"abc", "abc", true},
      {"abc", "abd", false},
      {"ABC", "abc", false},  // case-sensitive
      {"a*", "abcdef", true},
      {"*c", "abc", true},
      {"*cd", "abc", false},  // the run matches up to the text's end, then the pattern goes on
      {"a*c*e", "abcde", true},
      {"**?c", "abc", true},
      {"?*", "x", true},
      {"a?", "abc", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WildcardMatch(c.pattern, c.text), c.expected) << "'" << c.pattern << "' vs '" << c.text << "'";
  }
  EXPECT_TRUE(WildcardMatch(nullptr, nullptr));
}

std::string Bytes(std::initializer_list<int> bytes) {
  std::string text;
  for (int b : bytes) text += static_cast<char>(b);
  return text;
}

TEST(TextUtil, WideToUtf8) {
  struct Case {
    std::u16string wide;
    std::string utf8;
  };
  const Case cases[] = {
      {u"A", "A"},
      {std::u16string(1, 0x7F), Bytes({0x7F})},
      {std::u16string(1, 0x80), Bytes({0xC2, 0x80})},
      {std::u16string(1, 0x7FF), Bytes({0xDF, 0xBF})},
      {std::u16string(1, 0x800), Bytes({0xE0, 0xA0, 0x80})},
      {std::u16string(1, 0xFFFF), Bytes({0xEF, 0xBF, 0xBF})},
      {{0xD83D, 0xDE00}, Bytes({0xF0, 0x9F, 0x98, 0x80})},
      {{0xDBFF, 0xDFFF}, Bytes({0xF4, 0x8F, 0xBF, 0xBF})},
      {std::u16string(1, 0xDC00), Bytes({0xED, 0xB0, 0x80})},  // lone low surrogate
      {{0xD83D, 0x41}, Bytes({0xED, 0xA0, 0xBD, 0x41})},       // high surrogate without a pair
      {std::u16string(1, 0xD83D), Bytes({0xED, 0xA0, 0xBD})},  // high surrogate at the end
      {u"", ""},
      {std::u16string(u"ab\0cd", 5), "ab"},  // stops at the first zero
  };
  for (const Case& c : cases)
    EXPECT_EQ(WideToUtf8(c.wide), c.utf8) << "first unit " << int(c.wide.empty() ? 0 : c.wide[0]);
}

TEST(TextUtil, Utf8DecoderFollowsTheStrictRules) {
  const char16_t bad = 0xFFFD;
  struct Case {
    const char* what;
    std::string utf8;
    std::u16string wide;
  };
  const Case cases[] = {
      {"ascii", "Az", u"Az"},
      {"two bytes", Bytes({0xC3, 0xA9}), std::u16string(1, 0xE9)},
      {"three bytes", Bytes({0xE2, 0x82, 0xAC}), std::u16string(1, 0x20AC)},
      {"U+FFFF", Bytes({0xEF, 0xBF, 0xBF}), std::u16string(1, 0xFFFF)},
      {"four bytes", Bytes({0xF0, 0x9F, 0x98, 0x80}), {0xD83D, 0xDE00}},
      {"highest code point", Bytes({0xF4, 0x8F, 0xBF, 0xBF}), {0xDBFF, 0xDFFF}},
      {"leading byte-order mark dropped", Bytes({0xEF, 0xBB, 0xBF, 0x41}), u"A"},
      {"later byte-order mark kept", Bytes({0x41, 0xEF, 0xBB, 0xBF}), {0x41, 0xFEFF}},
      {"overlong zero", Bytes({0xC0, 0x80}), {bad}},
      {"overlong three bytes", Bytes({0xE0, 0x80, 0x80}), {bad}},
      {"overlong four bytes", Bytes({0xF0, 0x8F, 0xBF, 0xBF}), {bad}},
      {"surrogate code point", Bytes({0xED, 0xA0, 0x80}), {bad}},
      {"above U+10FFFF", Bytes({0xF4, 0x90, 0x80, 0x80}), {bad}},
      {"five-byte form", Bytes({0xF8, 0x88, 0x80, 0x80, 0x80}), {bad}},
      {"six-byte form", Bytes({0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}), {bad}},
      {"stray continuation", Bytes({0x41, 0x80, 0x42}), {0x41, bad, 0x42}},
      {"FE and FF", Bytes({0xFE, 0xFF}), {bad, bad}},
      {"broken sequence re-reads the byte", Bytes({0xE2, 0x41}), {bad, 0x41}},
      {"broken sequence then a new lead", Bytes({0xC3, 0xC3, 0xA9}), {bad, 0xE9}},
      {"cut off at the end", Bytes({0x41, 0xE2, 0x82}), u"A"},
      {"lone lead at the end", Bytes({0xC3}), u""},
      {"empty", "", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToWideString(c.utf8), c.wide) << c.what;

  EXPECT_EQ(Utf8ToWideString(std::string("a\0b", 3)), (std::u16string{0x61, 0, 0x62})) << "keeps zero bytes";
  EXPECT_EQ(Utf8ToWide(std::string("a\0b", 3)), u"a") << "stops at the first zero";
  EXPECT_EQ(Utf8ToWide(Bytes({0xF0, 0x9F, 0x98, 0x80})), (std::u16string{0xD83D, 0xDE00}));
}

TEST(TextUtil, Utf8RoundTripsEveryValidUnitSequence) {
  std::u16string all;
  for (char32_t c = 1; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    if (c == 0xFEFF && all.empty()) continue;
    all += static_cast<char16_t>(c);
  }
  all += {0xD800, 0xDC00, 0xDBFF, 0xDFFF};
  EXPECT_EQ(Utf8ToWide(WideToUtf8(all)), all);
}

TEST(TextUtil, HashStrRunsFromTheLastCharacterWithSignedBytes) {
  struct Case {
    std::string text;
    uint64_t hash;
  };
  const Case cases[] = {{"", 5381}, {"a", 177670}, {"abc", 193488139}, {"wait", 6385727258}, {"\xE9", 177550}};
  for (const Case& c : cases) EXPECT_EQ(hashStr(c.text), c.hash) << '"' << c.text << '"';
  static_assert(hashStr("none") % (uint64_t{1} << 32) == 2090226805);
  // Long texts wrap modulo 2^64 like the loop they stand for.
  uint64_t expected = 5381;
  const std::string text(100, 'z');
  for (size_t i = text.size(); i-- > 0;) expected = expected * 33 + static_cast<uint64_t>('z');
  EXPECT_EQ(hashStr(text), expected);
}

TEST(SleepMs, ShortAndNegativeRequestsReturnAtOnce) {
  using Clock = std::chrono::steady_clock;
  auto start = Clock::now();
  SleepMs(0.0004);
  SleepMs(-5);
  SleepMs(0);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(50));
}

TEST(SleepMs, SleepsAtLeastTheFractionalRequest) {
  using Clock = std::chrono::steady_clock;
  auto start = Clock::now();
  SleepMs(1.5);
  EXPECT_GE(Clock::now() - start, std::chrono::microseconds(1500));
  start = Clock::now();
  SleepMs(0.25);
  EXPECT_GE(Clock::now() - start, std::chrono::microseconds(250));
}

}  // namespace
