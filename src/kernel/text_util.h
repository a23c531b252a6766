// Cutting, searching and rewriting 8-bit texts and converting between UTF-8
// and UTF-16. Reentrant; nothing here keeps state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zqv {

// The engine's 64-bit string hash, over which name switches are written:
// h("") = 5381, h(s) = h(s without its first character) * 33 + that
// character taken as a signed byte, modulo 2^64.
constexpr uint64_t hashStr(std::string_view text) {
  uint64_t hash = 5381;
  for (size_t i = text.size(); i-- > 0;) {
    hash = hash * 33 + static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(text[i])));
  }
  return hash;
}

// Splits at any character of `delimiters`. Two delimiters in a row (or one at
// the start) give an empty token only with keepEmpty; a trailing delimiter
// never does.
std::vector<std::string> SplitString(std::string text, std::string delimiters, bool keepEmpty);
// The same, appending to a list the caller owns.
void SplitByChars(std::string text, std::string delimiters, std::vector<std::string>& tokens, bool keepEmpty);

// Replaces every occurrence from left to right; replacements are not scanned
// again. An empty pattern leaves the text as it is.
std::string StringReplaceAll(std::string text, std::string pattern, std::string replacement);

// '?' matches one character, '*' any run. One left-to-right pass without
// backtracking: after a '*' the first place where the following literal run
// fits is taken, so a pattern needing a later occurrence fails.
bool WildcardMatch(const char* pattern, const char* text);

// UTF-16 to UTF-8 up to the first zero unit; a surrogate that forms no pair
// is written as a three-byte sequence.
std::string WideToUtf8(std::u16string text);
// UTF-8 to UTF-16 up to the first zero byte, decoded as Utf8ToWideString.
std::u16string Utf8ToWide(std::string text);
// Strict UTF-8 decoding: broken, overlong, surrogate and out-of-range
// sequences give U+FFFD; a leading byte-order mark is dropped; a sequence cut
// off by the end gives nothing.
std::u16string Utf8ToWideString(const std::string& text);

}  // namespace zqv
