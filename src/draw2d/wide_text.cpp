#include "draw2d/wide_text.h"

namespace zqv {

void WideStringReplaceAllInPlace(std::u16string& text, const std::u16string& pattern,
                                 const std::u16string& replacement) {
  if (pattern.empty()) return;
  for (size_t at = text.find(pattern); at != std::u16string::npos; at = text.find(pattern, at + replacement.size())) {
    text.replace(at, pattern.size(), replacement);
  }
}

std::u16string WideStringReplaceAll(std::u16string text, const std::u16string& pattern,
                                    const std::u16string& replacement) {
  WideStringReplaceAllInPlace(text, pattern, replacement);
  return text;
}

void WideStringSplit(const std::u16string& text, const std::u16string& delimiters, std::vector<std::u16string>& list,
                     bool keepEmpty) {
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find_first_of(delimiters, start);
    if (end == std::u16string::npos) {
      list.push_back(text.substr(start));
      return;
    }
    if (end > start || keepEmpty) list.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace zqv
