#include "draw2d/text_align.h"

#include <cctype>
#include <string>

namespace zqv {

namespace {

constexpr sAlignWord kTextAlignWords[] = {
    {"LEFT", 0x1},     {"RIGHT", 0x2},    {"TOP", 0x4},    {"BOTTOM", 0x8},       {"BUTTON", 0x8},
    {"VCENTER", 0x10}, {"HCENTER", 0x20}, {"SAMEW", 0x40}, {"FORCESMALL", 0x100}, {"FORCEBIG", 0x100},
};

}  // namespace

uint32_t ParseAlignWords(const char* text, const sAlignWord* words, size_t count) {
  if (text == nullptr) return 0;
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  uint32_t flags = 0;
  size_t start = 0;
  while (true) {
    const size_t bar = upper.find('|', start);
    const std::string word = upper.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    for (size_t i = 0; i < count; ++i) {
      if (word == words[i].word) flags |= words[i].flag;
    }
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return flags;
}

uint32_t ParseTextAlignFlags(const char* text) {
  return ParseAlignWords(text, kTextAlignWords, sizeof(kTextAlignWords) / sizeof(kTextAlignWords[0]));
}

}  // namespace zqv
