// UTF-8 text helpers shared by the layers above, which take names from
// files and players.
#pragma once

#include <cstddef>
#include <string>

namespace zqv::platform {

// The text cut to at most maxBytes bytes, never inside a character: the cut
// moves back over continuation bytes.
inline std::string CutUtf8(const std::string& text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  size_t end = maxBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace zqv::platform
