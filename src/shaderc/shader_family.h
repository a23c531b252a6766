// What the HLSL 9, HLSL 11, PSSL and Metal targets share: their type names,
// the declaration helpers and the list of functions that were given the stage
// data as a parameter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shaderc/complex_xml_shader.h"

namespace zqv::shader_family {

enum class eFamily : int32_t { kHLSL9 = 0, kHLSL11 = 1, kPSSL = 2, kMetal = 3 };

// A type code's name in one member of the family; empty for codes without
// one (10, 22 and anything out of range).
const std::string& TypeName(eFamily family, int32_t type);

// Interpolator rows a type takes: 2, 3 or 4 for the matrices, 1 otherwise.
inline int32_t RowCount(int32_t type) {
  switch (type) {
    case cComplexXMLShader::TYPE_MAT4: return 4;
    case cComplexXMLShader::TYPE_MAT3: return 3;
    case cComplexXMLShader::TYPE_MAT2: return 2;
    default: return 1;
  }
}

// "[size]" for arrays, nothing for a single value.
inline std::string ArraySuffix(int32_t size) { return size > 1 ? "[" + std::to_string(size) + "]" : std::string(); }

// The body rewrite of a family member: dialect type names to the member's,
// constructors through the helper library's conversions, then the two maps.
void CodeToFamily(eFamily family, std::string& code, const CXSHReplacementMap& replacements,
                  const CXSHReplacementMap& suffixReplacements);

// A function that was given the stage data as its first parameter.
struct sChangedFunction {
  std::string callPrefix;  // the name followed by "("
  bool hadNoParameters = false;
};
using ChangedFunctionList = std::vector<sChangedFunction>;

}  // namespace zqv::shader_family
