// The editor's shader colours and the stencil outline's colour and end.
#pragma once

#include <cstdint>

namespace zqv {

class cEditor;

class cEditorContour {
 public:
  // "colorUniform" of the shader: the colour word's bytes (red from bits 16
  // to 23, alpha from 24 to 31) each divided by 256; false when absent.
  static bool setColorUniform(cEditor& s, const char* shaderName, uint32_t color);
  // The same for any vec4 uniform of the shader.
  static bool setColorVariable(cEditor& s, const char* shaderName, const char* uniform, uint32_t color);
  // The contour colour at the running time (pulse: red to yellow).
  static uint32_t contourColor(const cEditor& s, bool pulse);
  // The stencil outline's end, after beginContourMask and beginContourLines.
  static void endContour(cEditor& s);
};

}  // namespace zqv
