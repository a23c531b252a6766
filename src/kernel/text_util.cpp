#include "kernel/text_util.h"

#include <cstdint>

namespace zqv {

namespace text_detail {

constexpr char16_t kReplacementChar = 0xFFFD;

bool IsWildcard(char c) { return c == '*' || c == '?'; }

// True when the literal run at `run` (up to a wildcard or its end) agrees with
// the text for as far as both go.
bool RunMatchesAt(const char* run, const char* text) {
  for (; *run != 0 && !IsWildcard(*run); ++run, ++text) {
    if (*text == 0) return true;
    if (*run != *text) return false;
  }
  return true;
}

}  // namespace text_detail

void SplitByChars(std::string text, std::string delimiters, std::vector<std::string>& tokens, bool keepEmpty) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of(delimiters, pos);
    if (end == std::string::npos) end = text.size();
    if (end > pos) {
      tokens.push_back(text.substr(pos, end - pos));
    } else if (keepEmpty) {
      tokens.emplace_back();
    }
    pos = end + 1;
  }
}

std::vector<std::string> SplitString(std::string text, std::string delimiters, bool keepEmpty) {
  std::vector<std::string> tokens;
  SplitByChars(std::move(text), std::move(delimiters), tokens, keepEmpty);
  return tokens;
}

std::string StringReplaceAll(std::string text, std::string pattern, std::string replacement) {
  if (pattern.empty()) return text;
  size_t pos = 0;
  while ((pos = text.find(pattern, pos)) != std::string::npos) {
    text.replace(pos, pattern.size(), replacement);
    pos += replacement.size();
  }
  return text;
}

bool WildcardMatch(const char* pattern, const char* text) {
  if (pattern == nullptr) pattern = "";
  if (text == nullptr) text = "";
  for (;;) {
    if (*pattern == 0) return *text == 0;
    if (*text == 0) return *pattern == '*';
    if (*pattern == '?') {
      ++pattern;
      ++text;
    } else if (*pattern == '*') {
      // A '?' right after a '*' is swallowed by it.
      while (text_detail::IsWildcard(*pattern)) ++pattern;
      if (*pattern == 0) return true;
      // Jump to the first place where the run fits; never look back.
      while (*text != 0 && !text_detail::RunMatchesAt(pattern, text)) ++text;
    } else {
      if (*pattern != *text) return false;
      ++pattern;
      ++text;
    }
  }
}

std::string WideToUtf8(std::u16string text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size() && text[i] != 0; ++i) {
    const uint32_t unit = text[i];
    if (unit < 0x80) {
      out += static_cast<char>(unit);
    } else if (unit < 0x800) {
      out += static_cast<char>(0xC0 | (unit >> 6));
      out += static_cast<char>(0x80 | (unit & 0x3F));
    } else if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
               text[i + 1] <= 0xDFFF) {
      const uint32_t c = 0x10000 + ((unit - 0xD800) << 10 | (text[i + 1] - 0xDC00u));
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
      ++i;
    } else {
      out += static_cast<char>(0xE0 | (unit >> 12));
      out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (unit & 0x3F));
    }
  }
  return out;
}

std::u16string Utf8ToWide(std::string text) {
  const size_t end = text.find('\0');
  if (end != std::string::npos) text.resize(end);
  return Utf8ToWideString(text);
}

std::u16string Utf8ToWideString(const std::string& text) {
  std::u16string out;
  out.reserve(text.size());
  uint32_t codePoint = 0;
  uint32_t length = 0;   // bytes of the open sequence
  uint32_t pending = 0;  // continuation bytes still expected

  auto accept = [&out](uint32_t c, uint32_t bytes) {
    static constexpr uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (bytes > 4 || c < kMinimum[bytes] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
      out += text_detail::kReplacementChar;
    } else if (c <= 0xFFFF) {
      if (c != 0xFEFF || !out.empty()) out += static_cast<char16_t>(c);
    } else {
      out += static_cast<char16_t>(0xD800 + (c - 0x10000) / 1024);
      out += static_cast<char16_t>(0xDC00 + (c - 0x10000) % 1024);
    }
  };

  for (unsigned char byte : text) {
    if (pending > 0) {
      if ((byte & 0xC0) == 0x80) {
        codePoint = codePoint << 6 | (byte & 0x3F);
        if (--pending == 0) accept(codePoint, length);
        continue;
      }
      // The sequence broke off; this byte starts afresh.
      out += text_detail::kReplacementChar;
      pending = 0;
    }
    if (byte < 0x80) {
      out += static_cast<char16_t>(byte);
    } else if ((byte & 0xC0) == 0x80 || byte >= 0xFE) {
      out += text_detail::kReplacementChar;
    } else {
      length = byte >= 0xFC ? 6 : byte >= 0xF8 ? 5 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
      codePoint = byte & (0x7Fu >> length);
      pending = length - 1;
    }
  }
  return out;
}

}  // namespace zqv
