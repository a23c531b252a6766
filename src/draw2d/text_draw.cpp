#include "draw2d/font.h"

namespace zqv {

// Text layout comes with the text drawing.
sScreenRect cFont::DrawText(float x, float y, float, float, float, float, uint32_t, uint32_t, cShader*,
                            const std::u16string&) {
  return {x, y, x, y};
}
float cFont::MeasureText(const std::u16string&, uint32_t) { return 0.0f; }
int32_t cFont::FitCount(const std::u16string& line, float, uint32_t) { return static_cast<int32_t>(line.size()); }
float cFont::CharWidth(char16_t, uint32_t, float, bool* empty) const {
  *empty = true;
  return 0.0f;
}

}  // namespace zqv
