// Which dialect a compile target writes: desktop GLSL, GLSL ES, or either.
#pragma once

#include <cstdint>

#include "shaderc/shader_enums.h"

namespace zqv::shader_targets {

using Targets = cComplexXMLShaderEnums;

// Desktop GLSL, every version.
inline bool IsGLSL(int32_t type) {
  switch (type) {
    case Targets::SHADER_COMPILE_GLSL_120:
    case Targets::SHADER_COMPILE_GLSL_130:
    case Targets::SHADER_COMPILE_GLSL_140:
    case Targets::SHADER_COMPILE_GLSL_330:
    case Targets::SHADER_COMPILE_GLSL_400:
    case Targets::SHADER_COMPILE_GLSL_450: return true;
    default: return false;
  }
}

inline bool IsGLSLES(int32_t type) {
  return type == Targets::SHADER_COMPILE_GLSL_ES2 || type == Targets::SHADER_COMPILE_GLSL_ES3;
}

// The targets whose code the GLSL rewrite writes.
inline bool IsAnyGLSL(int32_t type) { return IsGLSL(type) || IsGLSLES(type); }

}  // namespace zqv::shader_targets
