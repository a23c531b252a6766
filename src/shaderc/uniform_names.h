// The names of the built-in shader uniforms, shared by the shader compiler
// and the graphics core without either depending on the other or on OpenGL.
#pragma once

#include <cstdint>

namespace zqv {

inline constexpr uint32_t kBuiltinUniformCount = 27;

// "ModelViewProjectionMatrix" for 0 up to "AtlasSize" for 26; the empty text
// for any other number, negative ones included.
const char* GetUniformNameByType(int32_t type);

}  // namespace zqv
