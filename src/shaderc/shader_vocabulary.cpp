// Type and precision names of the shader dialect.
#include <array>

#include "kernel/text_util.h"
#include "shaderc/complex_xml_shader.h"

namespace zqv {

namespace shader_vocabulary {

// Indexed by type code; code 8 ("sampler") is never accepted from a file.
constexpr std::array<std::string_view, 22> kTypeNames = {
    "vec2",
    "vec3",
    "vec4",
    "mat2",
    "mat3",
    "mat4",
    "float",
    "int",
    "sampler",
    "sampler2D",
    "sampler2DHandle",
    "samplerCube",
    "samplerDepthMS",
    "uint",
    "uvec2",
    "uvec3",
    "uvec4",
    "ivec2",
    "ivec3",
    "ivec4",
    "void",
    "samplerState",
};

}  // namespace shader_vocabulary

int32_t cComplexXMLShader::ParseTypeName(std::string name) {
  using namespace shader_vocabulary;
  uint64_t hash = hashStr(name);
  switch (hash) {
#define CXSH_TYPE_CASE(code) \
  case hashStr(kTypeNames[code]): return name == kTypeNames[code] ? code : TYPE_NONE;
    CXSH_TYPE_CASE(TYPE_VEC2)
    CXSH_TYPE_CASE(TYPE_VEC3)
    CXSH_TYPE_CASE(TYPE_VEC4)
    CXSH_TYPE_CASE(TYPE_MAT2)
    CXSH_TYPE_CASE(TYPE_MAT3)
    CXSH_TYPE_CASE(TYPE_MAT4)
    CXSH_TYPE_CASE(TYPE_FLOAT)
    CXSH_TYPE_CASE(TYPE_INT)
    CXSH_TYPE_CASE(TYPE_SAMPLER2D)
    CXSH_TYPE_CASE(TYPE_SAMPLER2D_HANDLE)
    CXSH_TYPE_CASE(TYPE_SAMPLERCUBE)
    CXSH_TYPE_CASE(TYPE_SAMPLER_DEPTH_MS)
    CXSH_TYPE_CASE(TYPE_UINT)
    CXSH_TYPE_CASE(TYPE_UVEC2)
    CXSH_TYPE_CASE(TYPE_UVEC3)
    CXSH_TYPE_CASE(TYPE_UVEC4)
    CXSH_TYPE_CASE(TYPE_IVEC2)
    CXSH_TYPE_CASE(TYPE_IVEC3)
    CXSH_TYPE_CASE(TYPE_IVEC4)
    CXSH_TYPE_CASE(TYPE_VOID)
    CXSH_TYPE_CASE(TYPE_SAMPLER_STATE)
#undef CXSH_TYPE_CASE
    default: return TYPE_NONE;
  }
}

const std::string& cComplexXMLShader::TypeNameDialect(int32_t type) {
  // Built once and only read afterwards (thread-safe static initialisation).
  static const std::array<std::string, 23> names = [] {
    std::array<std::string, 23> table;
    for (size_t i = 0; i < shader_vocabulary::kTypeNames.size(); ++i) {
      table[i] = std::string(shader_vocabulary::kTypeNames[i]);
    }
    return table;  // entry 22 stays empty
  }();
  if (type < 0 || type >= TYPE_NONE) return names[TYPE_NONE];
  return names[static_cast<size_t>(type)];
}

int32_t cComplexXMLShader::ParsePrecision(std::string name) {
  if (name == "low") return CXSH_PRECISION_LOW;
  if (name == "medium") return CXSH_PRECISION_MEDIUM;
  if (name == "high") return CXSH_PRECISION_HIGH;
  return CXSH_PRECISION_UNSPECIFIED;
}

std::string cComplexXMLShader::ExtraAttributeTypeName(VERTEX_FORMAT vertexFormat, int32_t slot) {
  static const char* const kSlotTypes[4] = {"vec2", "vec3", "vec4", "float"};
  // Slots past the word's size fields read as two components.
  if (slot < 0 || slot > 7) return kSlotTypes[0];
  uint32_t shift = 16u + 2u * static_cast<uint32_t>(slot);
  return kSlotTypes[(static_cast<uint32_t>(vertexFormat) >> shift) & 3u];
}

}  // namespace zqv
