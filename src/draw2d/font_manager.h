// The font manager component; fonts come with the 2D drawing code.
#pragma once

namespace zqv {

class cManFont {
 public:
  cManFont() = default;
  virtual ~cManFont() = default;
  cManFont(const cManFont&) = delete;
  cManFont& operator=(const cManFont&) = delete;
};

}  // namespace zqv
