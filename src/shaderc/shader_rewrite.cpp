// Whole-word replacement and the per-target renames of dialect words.
#include <string>
#include <utility>

#include "kernel/text_util.h"
#include "shaderc/complex_xml_shader.h"
#include "shaderc/shader_targets.h"

namespace zqv {

namespace shader_rewrite {

using Shader = cComplexXMLShader;

using shader_targets::IsGLSL;
using shader_targets::IsGLSLES;

// HLSL 11, PSSL and Metal keep textures and sampler states apart.
bool HasSeparateSamplers(int32_t type) {
  return type == Shader::SHADER_COMPILE_HLSL_11 || type == Shader::SHADER_COMPILE_PSSL ||
         type == Shader::SHADER_COMPILE_METAL;
}

bool IsHLSLFamily(int32_t type) {
  return type == Shader::SHADER_COMPILE_HLSL_9 || type == Shader::SHADER_COMPILE_HLSL_11 ||
         type == Shader::SHADER_COMPILE_PSSL;
}

// GLSL 1.40 and later, and GLSL ES 3.00, sample every kind through texture().
bool HasUnifiedTexture(int32_t type) {
  return type == Shader::SHADER_COMPILE_GLSL_140 || type == Shader::SHADER_COMPILE_GLSL_330 ||
         type == Shader::SHADER_COMPILE_GLSL_400 || type == Shader::SHADER_COMPILE_GLSL_450 ||
         type == Shader::SHADER_COMPILE_GLSL_ES3;
}

void RenameTextureCalls(int32_t type, CXSHReplacementMap& replacements) {
  if (type == Shader::SHADER_COMPILE_HLSL_9) {
    replacements["texture"] = "tex2D";
    replacements["texture2D"] = "tex2D";
    replacements["textureCube"] = "texCUBE";
  } else if (HasSeparateSamplers(type)) {
    replacements["texture"] = "_texture";
    replacements["texture2D"] = "_texture";
    replacements["textureCube"] = "_textureCube";
    replacements["textureLod"] = "_textureLOD";
    replacements["textureLoad"] = "_textureLoad";
  } else if (HasUnifiedTexture(type)) {
    replacements["texture2D"] = "texture";
    replacements["textureCube"] = "texture";
  }
}

// The built-in functions under the target's names.
void RenameBuiltins(int32_t type, CXSHReplacementMap& replacements) {
  const bool glsl = IsGLSL(type);
  const bool es = IsGLSLES(type);
  const bool metal = type == Shader::SHADER_COMPILE_METAL;
  const bool hlsl = IsHLSLFamily(type);
  if (hlsl) {
    replacements["fract"] = "frac";
    replacements["dFdx"] = "ddx";
    replacements["dFdy"] = "ddy";
    replacements["mix"] = "lerp";
  } else if (metal) {
    replacements["fract"] = "fract";
    replacements["dFdx"] = "dfdx";
    replacements["dFdy"] = "dfdy";
    replacements["discard"] = "discard_fragment()";
  }
  if (hlsl || metal) replacements["inversesqrt"] = "rsqrt";
  if (metal || glsl || es) replacements["lerp"] = "mix";
  if (glsl || es) {
    replacements["ddx"] = "dFdx";
    replacements["ddy"] = "dFdy";
  }

  if (metal) {
    replacements["normalize"] = "normalize";
    replacements["length"] = "length";
  } else if (type != Shader::SHADER_COMPILE_HLSL_9) {
    replacements["normalize"] = "_normalize";
    replacements["length"] = "_length";
  }
}

void RenameQualifiersAndOutputs(int32_t type, CXSHReplacementMap& replacements) {
  const bool glsl = IsGLSL(type);
  const bool es = IsGLSLES(type);
  // Precision qualifiers mean something only to GLSL ES.
  if (!es) {
    replacements["lowp"] = "";
    replacements["mediump"] = "";
    replacements["highp"] = "";
  }

  // A texture passes its sampler state along with it.
  if (HasSeparateSamplers(type)) {
    for (int unit = 0; unit < 8; ++unit) {
      std::string texture = "Texture" + std::to_string(unit);
      replacements[texture] = texture + ", " + texture + "_sampler";
    }
  }

  if ((glsl && type != Shader::SHADER_COMPILE_GLSL_120) || type == Shader::SHADER_COMPILE_GLSL_ES3) {
    replacements["gl_FragColor"] = "_glext_FragColor";
  }
}

// Matrix elements "._rc" become double indexing; Metal indexes column first.
void MatrixElementSuffixes(bool metal, CXSHReplacementMap& suffixReplacements) {
  for (int row = 1; row <= 4; ++row) {
    for (int column = 1; column <= 4; ++column) {
      std::string suffix = "._" + std::to_string(row) + std::to_string(column);
      int first = metal ? column - 1 : row - 1;
      int second = metal ? row - 1 : column - 1;
      suffixReplacements[suffix] = "[" + std::to_string(first) + "][" + std::to_string(second) + "]";
    }
  }
}

}  // namespace shader_rewrite

void cComplexXMLShader::ReplaceWord(std::string& text, const std::string& word, const std::string& replacement,
                                    BoundaryTest isBoundary) {
  if (word.empty()) return;
  const bool openStart = isBoundary(word.front());
  const bool openEnd = isBoundary(word.back());
  size_t position = 0;
  while (position + word.size() <= text.size()) {
    size_t found = text.find(word, position);
    if (found == std::string::npos) return;
    size_t end = found + word.size();
    char before = found == 0 ? ' ' : text[found - 1];
    char after = end < text.size() ? text[end] : ' ';
    if ((openStart || isBoundary(before)) && (openEnd || isBoundary(after))) {
      text.replace(found, word.size(), replacement);
      position = found + replacement.size();
    } else {
      position = end;
    }
  }
}

void cComplexXMLShader::ApplyReplacements(std::string& text, const CXSHReplacementMap& replacements,
                                          const CXSHReplacementMap& suffixReplacements) {
  for (const auto& [word, replacement] : replacements) ReplaceWord(text, word, replacement, IsDelimiter);
  for (const auto& [key, value] : suffixReplacements) {
    if (text.find(key) != std::string::npos) text = StringReplaceAll(std::move(text), key, value);
  }
}

void cComplexXMLShader::RewriteIdentifiers(int32_t type, CXSHReplacementMap& replacements,
                                           CXSHReplacementMap& suffixReplacements) const {
  using namespace shader_rewrite;
  // Skinning: the vertex colour carries the bone indices, the tangent the
  // bone weights.
  if (flags & CXSH_OPTION_SHADER_SKINNING) {
    replacements["get_position"] = "calculateSkinning(get_position, get_color, get_tangent)";
    replacements["get_normal"] = "calculateSkinningNormal(get_normal, get_color, get_tangent)";
  }
  if (type < SHADER_COMPILE_HLSL_9 || type > SHADER_COMPILE_METAL) return;

  if (type == SHADER_COMPILE_HLSL_11) replacements["for"] = "[loop] for";
  RenameTextureCalls(type, replacements);
  RenameBuiltins(type, replacements);
  RenameQualifiersAndOutputs(type, replacements);
  MatrixElementSuffixes(type == SHADER_COMPILE_METAL, suffixReplacements);
}

}  // namespace zqv
