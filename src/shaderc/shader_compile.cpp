// The compile driver and the stage usage analysis.
#include <array>
#include <string>

#include "shaderc/complex_xml_shader.h"

namespace zqv {

namespace shader_compile {

using Shader = cComplexXMLShader;

struct sBuiltinUniform {
  const char* name;
  int32_t type;
  int32_t precision;
};

// Numbered like the engine's built-in uniform names; the texture slots 10 to
// 17 are declared by descriptions, never added here.
constexpr std::array<sBuiltinUniform, 27> kBuiltinUniforms = {{
    {"ModelViewProjectionMatrix", Shader::TYPE_MAT4, Shader::CXSH_PRECISION_HIGH},
    {"ModelViewMatrix", Shader::TYPE_MAT4, Shader::CXSH_PRECISION_HIGH},
    {"ModelMatrix", Shader::TYPE_MAT4, Shader::CXSH_PRECISION_HIGH},
    {"ProjectionMatrix", Shader::TYPE_MAT4, Shader::CXSH_PRECISION_HIGH},
    {"ViewMatrix", Shader::TYPE_MAT4, Shader::CXSH_PRECISION_HIGH},
    {"ViewProjectionMatrix", Shader::TYPE_MAT4, Shader::CXSH_PRECISION_HIGH},
    {"ModelInv", Shader::TYPE_MAT4, Shader::CXSH_PRECISION_HIGH},
    {"ViewInv", Shader::TYPE_MAT4, Shader::CXSH_PRECISION_HIGH},
    {"ViewProjectionInv", Shader::TYPE_MAT4, Shader::CXSH_PRECISION_HIGH},
    {"CameraPos", Shader::TYPE_VEC3, Shader::CXSH_PRECISION_HIGH},
    {"Texture0", Shader::TYPE_SAMPLER, Shader::CXSH_PRECISION_UNSPECIFIED},
    {"Texture1", Shader::TYPE_SAMPLER, Shader::CXSH_PRECISION_UNSPECIFIED},
    {"Texture2", Shader::TYPE_SAMPLER, Shader::CXSH_PRECISION_UNSPECIFIED},
    {"Texture3", Shader::TYPE_SAMPLER, Shader::CXSH_PRECISION_UNSPECIFIED},
    {"Texture4", Shader::TYPE_SAMPLER, Shader::CXSH_PRECISION_UNSPECIFIED},
    {"Texture5", Shader::TYPE_SAMPLER, Shader::CXSH_PRECISION_UNSPECIFIED},
    {"Texture6", Shader::TYPE_SAMPLER, Shader::CXSH_PRECISION_UNSPECIFIED},
    {"Texture7", Shader::TYPE_SAMPLER, Shader::CXSH_PRECISION_UNSPECIFIED},
    {"Time", Shader::TYPE_FLOAT, Shader::CXSH_PRECISION_HIGH},
    {"TimePi", Shader::TYPE_FLOAT, Shader::CXSH_PRECISION_MEDIUM},
    {"Opacity", Shader::TYPE_FLOAT, Shader::CXSH_PRECISION_LOW},
    {"StereoEye", Shader::TYPE_INT, Shader::CXSH_PRECISION_LOW},
    {"SelectedEye", Shader::TYPE_INT, Shader::CXSH_PRECISION_LOW},
    {"RenderSize", Shader::TYPE_VEC2, Shader::CXSH_PRECISION_LOW},
    {"AtlasDimension", Shader::TYPE_VEC4, Shader::CXSH_PRECISION_LOW},
    {"AtlasDelta", Shader::TYPE_VEC2, Shader::CXSH_PRECISION_LOW},
    {"AtlasSize", Shader::TYPE_VEC2, Shader::CXSH_PRECISION_LOW},
}};

bool Uses(const std::string& text, const std::string& name) {
  return Shader::CountWord(text, name, Shader::IsDelimiter) > 0;
}

// Targets whose two stages share one interface: both main codes count for
// either stage.
bool SearchesBothStages(int32_t type) {
  switch (type) {
    case Shader::SHADER_COMPILE_HLSL_11:
    case Shader::SHADER_COMPILE_GLSL_330:
    case Shader::SHADER_COMPILE_GLSL_400:
    case Shader::SHADER_COMPILE_GLSL_450:
    case Shader::SHADER_COMPILE_PSSL:
    case Shader::SHADER_COMPILE_METAL: return true;
    default: return false;
  }
}

// A texture parameter passes its sampler state along with it, on the
// targets that keep the two apart.
void AddSamplerStates(std::list<sCXSHFunction>& functions) {
  const std::string& samplerName = Shader::TypeNameDialect(Shader::TYPE_SAMPLER);
  const std::string& stateName = Shader::TypeNameDialect(Shader::TYPE_SAMPLER_STATE);
  for (sCXSHFunction& function : functions) {
    CXSHReplacementMap names;
    std::string& parameter = function.parameter;
    size_t search = 0;
    while (true) {
      size_t found = parameter.find(samplerName, search);
      if (found == std::string::npos) break;
      size_t blank = parameter.find(' ', found + samplerName.size());
      if (blank == std::string::npos) break;
      size_t nameStart = blank + 1;
      size_t comma = parameter.find(',', nameStart);
      if (comma == std::string::npos) break;
      std::string name = parameter.substr(nameStart, comma - nameStart);
      std::string inserted = ", " + stateName + " " + name + "_sampler";
      parameter.insert(comma, inserted);
      names[name] = name + ", " + name + "_sampler";
      search = comma + inserted.size() + 1;
    }
    if (!names.empty()) Shader::ApplyReplacements(function.body, names, CXSHReplacementMap());
  }
}

// Which functions each stage calls and which uniforms the stage reads.
void SelectStageUsage(int32_t type, int32_t stage, const std::string& vertexMain, const std::string& pixelMain,
                      const std::list<sCXSHFunction>& functions, const std::vector<sCXSHVariable>& declaredUniforms,
                      std::vector<sCXSHVariable>& stageUniforms, CXSHFunctionUsage& functionUsage) {
  const bool both = SearchesBothStages(type);
  const bool searchVertex = both || stage == Shader::CXSH_STAGE_VERTEX;
  const bool searchPixel = both || stage == Shader::CXSH_STAGE_PIXEL;

  for (const sCXSHFunction& function : functions) {
    const std::string& name = function.declaration.name;
    int32_t bits = 0;
    if (searchVertex && Uses(vertexMain, name)) bits = 1;
    if (searchPixel && Uses(pixelMain, name)) bits |= 2;
    if (bits != 0) functionUsage[name] = bits;
  }

  // Calls pass the caller's stage bits on to the callee until no bits move.
  // Stopping when no new name appears would leave a callee reached by a new
  // stage through a function it already knew without that stage.
  bool changed = !functionUsage.empty();
  while (changed) {
    changed = false;
    const CXSHFunctionUsage snapshot = functionUsage;
    for (const auto& [name, bits] : snapshot) {
      if (bits == 0) continue;
      for (const sCXSHFunction& caller : functions) {
        if (caller.declaration.name != name) continue;
        for (const sCXSHFunction& callee : functions) {
          if (!Uses(caller.body, callee.declaration.name)) continue;
          int32_t& target = functionUsage[callee.declaration.name];
          if ((target | bits) != target) {
            target |= bits;
            changed = true;
          }
        }
      }
    }
  }

  auto used = [&](const std::string& name) {
    for (const sCXSHFunction& function : functions) {
      auto found = functionUsage.find(function.declaration.name);
      if (found != functionUsage.end() && found->second >= 1 && Uses(function.body, name)) return true;
    }
    return (searchVertex && Uses(vertexMain, name)) || (searchPixel && Uses(pixelMain, name));
  };
  // A name declared twice (built in and by the description) would be a
  // redefinition in every target language: the first entry stays.
  auto listed = [&](const std::string& name) {
    for (const sCXSHVariable& uniform : stageUniforms) {
      if (uniform.name == name) return true;
    }
    return false;
  };

  for (int32_t number = 0; number < static_cast<int32_t>(kBuiltinUniforms.size()); ++number) {
    const sBuiltinUniform& builtin = kBuiltinUniforms[static_cast<size_t>(number)];
    if (builtin.type == Shader::TYPE_SAMPLER) continue;
    if (!used(builtin.name) || listed(builtin.name)) continue;
    sCXSHVariable uniform;
    uniform.name = builtin.name;
    uniform.type = builtin.type;
    uniform.size = 1;
    uniform.precision = builtin.precision;
    stageUniforms.push_back(uniform);
  }
  for (const sCXSHVariable& uniform : declaredUniforms) {
    if (used(uniform.name) && !listed(uniform.name)) stageUniforms.push_back(uniform);
  }
}

// The vertex stage places each instance by the dynamic arrays: the model
// matrix and opacity are read from them, not from uniforms.
void AddDynamicMatrix(int32_t type, std::list<sCXSHFunction>& functions, std::string& vertexMain,
                      CXSHReplacementMap& replacements) {
  const std::string lookup =
      "int DynamicID = int( floor(get_tangent.x * 255.0) );\n"
      "vec4 DynamicTmp = getDynamicArray_PositionOpacityVector(DynamicID);\n"
      "vec3 DynamicTmp2 = getDynamicArray_ScaleVector(DynamicID);\n";
  if (type == Shader::SHADER_COMPILE_METAL) {
    // Metal splits matrix varyings into columns, so the matrix is reached
    // through two functions.
    sCXSHFunction getter;
    getter.declaration.name = "getDynamicMatrix";
    getter.declaration.type = Shader::TYPE_MAT4;
    getter.declaration.size = 0;
    getter.body =
        "mat4 DynamicMatrix4;\nDynamicMatrix4[0] = DynamicMatrix[0];\nDynamicMatrix4[1] = DynamicMatrix[1];\n"
        "DynamicMatrix4[2] = DynamicMatrix[2];\nDynamicMatrix4[3] = DynamicMatrix[3];\nreturn DynamicMatrix4;\n";
    functions.push_front(getter);
    sCXSHFunction setter;
    setter.declaration.name = "setDynamicMatrix";
    setter.declaration.type = Shader::TYPE_VOID;
    setter.declaration.size = 0;
    setter.parameter = "mat4 DynamicMatrix4";
    setter.body =
        "DynamicMatrix[0] = DynamicMatrix4[0];\nDynamicMatrix[1] = DynamicMatrix4[1];\n"
        "DynamicMatrix[2] = DynamicMatrix4[2];\nDynamicMatrix[3] = DynamicMatrix4[3];\n";
    functions.push_front(setter);
    vertexMain = lookup +
                 "setDynamicMatrix(QuatToMat4(getDynamicArray_QuaterionVector(DynamicID), DynamicTmp.xyz, "
                 "DynamicTmp2));\nDynamicOpacity = DynamicTmp.w;\n" +
                 vertexMain;
    replacements["ModelViewProjectionMatrix"] = "mul(ViewProjectionMatrix, getDynamicMatrix())";
    replacements["ModelMatrix"] = "getDynamicMatrix()";
  } else {
    vertexMain = lookup +
                 "DynamicMatrix = QuatToMat4(getDynamicArray_QuaterionVector(DynamicID), DynamicTmp.xyz, "
                 "DynamicTmp2);\nDynamicOpacity = DynamicTmp.w;\n" +
                 vertexMain;
    replacements["ModelViewProjectionMatrix"] = "mul(ViewProjectionMatrix, DynamicMatrix)";
    replacements["ModelMatrix"] = "DynamicMatrix";
  }
  replacements["Opacity"] = "DynamicOpacity";
}

// Metal has no matrix varyings: each becomes its columns, name_0 and on.
void SplitMatrixVaryings(std::vector<sCXSHVariable>& varyings, CXSHReplacementMap& replacements) {
  for (sCXSHVariable& varying : varyings) {
    if (varying.type == Shader::TYPE_MAT4) {
      varying.type = Shader::TYPE_VEC4;
      varying.size = 4;
    } else if (varying.type == Shader::TYPE_MAT3) {
      varying.type = Shader::TYPE_VEC3;
      varying.size = 3;
    } else if (varying.type == Shader::TYPE_MAT2) {
      varying.type = Shader::TYPE_VEC2;
      varying.size = 2;
    }
    for (int32_t i = 0; i < varying.size; ++i) {
      replacements[varying.name + "[" + std::to_string(i) + "]"] = varying.name + "_" + std::to_string(i);
    }
  }
}

}  // namespace shader_compile

int32_t cComplexXMLShader::CountWord(std::string text, const std::string& word, BoundaryTest isBoundary) {
  if (word.empty()) return 0;
  const bool openStart = isBoundary(word.front());
  const bool openEnd = isBoundary(word.back());
  int32_t count = 0;
  size_t position = 0;
  while (position + word.size() <= text.size()) {
    size_t found = text.find(word, position);
    if (found == std::string::npos) break;
    size_t end = found + word.size();
    char before = found == 0 ? ' ' : text[found - 1];
    char after = end < text.size() ? text[end] : ' ';
    if ((openStart || isBoundary(before)) && (openEnd || isBoundary(after))) ++count;
    position = end;
  }
  return count;
}

int32_t cComplexXMLShader::BuiltinUniformType(int32_t number) {
  if (number < 0 || number >= static_cast<int32_t>(shader_compile::kBuiltinUniforms.size())) return TYPE_NONE;
  return shader_compile::kBuiltinUniforms[static_cast<size_t>(number)].type;
}

int32_t cComplexXMLShader::BuiltinUniformPrecision(int32_t number) {
  if (number < 0 || number >= static_cast<int32_t>(shader_compile::kBuiltinUniforms.size())) {
    return CXSH_PRECISION_UNSPECIFIED;
  }
  return shader_compile::kBuiltinUniforms[static_cast<size_t>(number)].precision;
}

int32_t cComplexXMLShader::GLSLTargetForContextVersion(int32_t version) {
  if (version >= 450) return SHADER_COMPILE_GLSL_450;
  if (version >= 400) return SHADER_COMPILE_GLSL_400;
  if (version >= 330) return SHADER_COMPILE_GLSL_330;
  if (version >= 310) return SHADER_COMPILE_GLSL_140;
  if (version >= 300) return SHADER_COMPILE_GLSL_130;
  if (version >= 210) return SHADER_COMPILE_GLSL_120;
  return -1;
}

cComplexXMLShader::Writer cComplexXMLShader::WriterFor(int32_t type) {
  switch (type) {
    case SHADER_COMPILE_GLSL_120: return &cComplexXMLShader::GenerateGLSL120;
    case SHADER_COMPILE_GLSL_130: return &cComplexXMLShader::GenerateGLSL130;
    case SHADER_COMPILE_GLSL_ES2: return &cComplexXMLShader::GenerateGLSLES2;
    case SHADER_COMPILE_GLSL_ES3: return &cComplexXMLShader::GenerateGLSLES3;
    case SHADER_COMPILE_GLSL_140: return &cComplexXMLShader::GenerateGLSL140;
    case SHADER_COMPILE_GLSL_330: return &cComplexXMLShader::GenerateGLSL330;
    case SHADER_COMPILE_GLSL_400: return &cComplexXMLShader::GenerateGLSL400;
    case SHADER_COMPILE_GLSL_450: return &cComplexXMLShader::GenerateGLSL450;
    case SHADER_COMPILE_HLSL_9: return &cComplexXMLShader::GenerateHLSL9;
    case SHADER_COMPILE_HLSL_11: return &cComplexXMLShader::GenerateHLSL11;
    case SHADER_COMPILE_PSSL: return &cComplexXMLShader::GeneratePSSL;
    case SHADER_COMPILE_METAL: return &cComplexXMLShader::GenerateMetal;
    default: return nullptr;
  }
}

std::string cComplexXMLShader::Compile(int32_t type, int32_t stage, std::vector<sCXSHVariable>& stageUniforms,
                                       VERTEX_FORMAT vertexFormat) const {
  using namespace shader_compile;
  std::string vertexMain = vertexCode;
  std::string pixelMain = pixelCode;
  if ((stage == CXSH_STAGE_VERTEX && vertexMain.empty()) || (stage == CXSH_STAGE_PIXEL && pixelMain.empty())) {
    return std::string();
  }
  // The delimiter table is fixed at build time; there is nothing to fill.

  std::vector<sCXSHVariable> workVaryings = varyings;
  std::list<sCXSHFunction> workFunctions = functions;
  AddOptionVariables(workVaryings, stageUniforms);
  HelperLibrary(type, workFunctions);
  if (type == SHADER_COMPILE_HLSL_11 || type == SHADER_COMPILE_PSSL || type == SHADER_COMPILE_METAL) {
    AddSamplerStates(workFunctions);
  }

  CXSHReplacementMap replacements;
  CXSHReplacementMap suffixReplacements;

  if (flags & CXSH_OPTION_BINDLESS) {
    // The vertex stage reads the texture index from the tangent and hands it
    // on, flat, to the pixel stage.
    vertexMain = "WhichBindlessSampler = int( get_tangent.y * 255.0 );\n" + vertexMain;
    replacements["Texture0"] = "sampler2D(allTheSamplers[WhichBindlessSampler])";
  }

  if (flags & CXSH_OPTION_DYNAMIC_MATRIX) AddDynamicMatrix(type, workFunctions, vertexMain, replacements);

  RewriteIdentifiers(type, replacements, suffixReplacements);

  if (type == SHADER_COMPILE_METAL) SplitMatrixVaryings(workVaryings, replacements);

  // Consts are compiled in as numbers; each value combination is its own
  // variant.
  for (const sCXSHVariable& constant : consts) replacements[constant.name] = std::to_string(constant.value);

  CodeToPlatform(type, vertexMain, replacements, suffixReplacements);
  CodeToPlatform(type, pixelMain, replacements, suffixReplacements);
  for (sCXSHFunction& function : workFunctions) {
    CodeToPlatform(type, function.parameter, replacements, suffixReplacements);
    CodeToPlatform(type, function.body, replacements, suffixReplacements);
  }

  CXSHFunctionUsage functionUsage;
  SelectStageUsage(type, stage, vertexMain, pixelMain, workFunctions, uniforms, stageUniforms, functionUsage);

  std::string output;
  if (Writer writer = WriterFor(type); writer != nullptr) {
    (this->*writer)(stage, stageUniforms, workVaryings, workFunctions, vertexFormat, functionUsage, pixelMain,
                    vertexMain, output);
  }
  return output;
}

}  // namespace zqv
