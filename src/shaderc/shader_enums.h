// Codes shared by the shader description, the compiler and the shader side:
// compile targets, variable types, precisions and option bits.
#pragma once

#include <cstdint>

namespace zqv {

// The vertex layout word a shader is compiled for: 0x2 position, 0x4 normal,
// 0x8 colour, 0x10 << k extra slot k present, bits 16 + 2k and 17 + 2k the
// component code of extra slot k (0 two, 1 three, 2 four, 3 one).
using VERTEX_FORMAT = int32_t;

struct cComplexXMLShaderEnums {
  enum SHADER_COMPILE_TYPE : int32_t {
    SHADER_COMPILE_HLSL_9 = 0,
    SHADER_COMPILE_HLSL_11 = 1,
    SHADER_COMPILE_GLSL_120 = 2,
    SHADER_COMPILE_GLSL_130 = 3,
    SHADER_COMPILE_GLSL_ES2 = 4,
    SHADER_COMPILE_GLSL_ES3 = 5,
    SHADER_COMPILE_GLSL_140 = 6,
    SHADER_COMPILE_GLSL_330 = 7,
    SHADER_COMPILE_GLSL_400 = 8,
    SHADER_COMPILE_GLSL_450 = 9,
    SHADER_COMPILE_PSSL = 10,
    SHADER_COMPILE_METAL = 11,
  };

  // Type codes of shader variables; the comment is the dialect's name.
  enum kVariableType : int32_t {
    TYPE_VEC2 = 0,
    TYPE_VEC3 = 1,
    TYPE_VEC4 = 2,
    TYPE_MAT2 = 3,
    TYPE_MAT3 = 4,
    TYPE_MAT4 = 5,
    TYPE_FLOAT = 6,
    TYPE_INT = 7,
    TYPE_SAMPLER = 8,  // "sampler", made by the compiler, never read from a file
    TYPE_SAMPLER2D = 9,
    TYPE_SAMPLER2D_HANDLE = 10,  // "sampler2DHandle", bindless
    TYPE_SAMPLERCUBE = 11,
    TYPE_SAMPLER_DEPTH_MS = 12,  // "samplerDepthMS", multisampled
    TYPE_UINT = 13,
    TYPE_UVEC2 = 14,
    TYPE_UVEC3 = 15,
    TYPE_UVEC4 = 16,
    TYPE_IVEC2 = 17,
    TYPE_IVEC3 = 18,
    TYPE_IVEC4 = 19,
    TYPE_VOID = 20,
    TYPE_SAMPLER_STATE = 21,  // "samplerState"
    TYPE_NONE = 22,
  };

  enum CXSH_PRECISION : int32_t {
    CXSH_PRECISION_LOW = 0,
    CXSH_PRECISION_MEDIUM = 1,
    CXSH_PRECISION_HIGH = 2,
    CXSH_PRECISION_UNSPECIFIED = 3,
  };

  // Option bits of a description. 0x1 is set at construction and 0x2 belongs
  // to the shader side; both only take part in the compile key.
  enum CXSH_OPTION : int32_t {
    CXSH_OPTION_DEFAULT = 0x1,
    CXSH_OPTION_BUILD = 0x2,
    CXSH_OPTION_DYNAMIC_MATRIX = 0x4,
    CXSH_OPTION_SHADER_SKINNING = 0x8,
    CXSH_OPTION_BINDLESS = 0x10,
  };

  enum CXSH_STAGE : int32_t {
    CXSH_STAGE_VERTEX = 0,
    CXSH_STAGE_PIXEL = 1,
  };

  enum CXSH_OUTPUT : int32_t {
    CXSH_OUTPUT_COLOR = 0,
    CXSH_OUTPUT_DEPTH = 1,
  };
};

}  // namespace zqv
