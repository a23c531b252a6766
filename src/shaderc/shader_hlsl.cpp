// The HLSL 9, HLSL 11 and PSSL targets, and the routines they share with the
// Metal target: word-break tests, the constructor-call fix and the type-name
// table of the family.
#include <array>
#include <string>

#include "shaderc/complex_xml_shader.h"
#include "shaderc/shader_family.h"

namespace zqv {

namespace shader_family {

using Shader = cComplexXMLShader;

const std::string& TypeName(eFamily family, int32_t type) {
  // Columns: HLSL 9, HLSL 11, PSSL, Metal; rows by type code 0 to 21.
  static const std::array<std::array<std::string, 4>, 22> names = {{
      {"float2", "float2", "float2", "float2"},
      {"float3", "float3", "float3", "float3"},
      {"float4", "float4", "float4", "float4"},
      {"float2x2", "float2x2", "float2x2", "float2x2"},
      {"float3x3", "float3x3", "float3x3", "float3x3"},
      {"float4x4", "float4x4", "float4x4", "float4x4"},
      {"float", "float", "float", "float"},
      {"int", "int", "int", "int"},
      {"sampler", "SamplerState", "SamplerState", "sampler"},
      {"sampler", "Texture2D", "Texture2D", "texture2d<float>"},
      {"", "", "", ""},
      {"sampler", "TextureCube", "TextureCube", "texturecube<float>"},
      {"sampler", "Texture2DMS<float>", "MS_Texture2D<float>", "texture2d_ms<float>"},
      {"uint", "uint", "uint", "uint"},
      {"uint2", "uint2", "uint2", "uint2"},
      {"uint3", "uint3", "uint3", "uint3"},
      {"uint4", "uint4", "uint4", "uint4"},
      {"int2", "int2", "int2", "int2"},
      {"int3", "int3", "int3", "int3"},
      {"int4", "int4", "int4", "int4"},
      {"void", "void", "void", "void"},
      {"SamplerState", "SamplerState", "SamplerState", "sampler"},
  }};
  static const std::string none;
  if (type < 0 || type >= static_cast<int32_t>(names.size())) return none;
  return names[static_cast<size_t>(type)][static_cast<size_t>(family)];
}

void CodeToFamily(eFamily family, std::string& code, const CXSHReplacementMap& replacements,
                  const CXSHReplacementMap& suffixReplacements) {
  for (int32_t type = Shader::TYPE_VEC2; type <= Shader::TYPE_SAMPLER_STATE; ++type) {
    const std::string& target = TypeName(family, type);
    if (target.empty()) continue;
    const std::string& dialect = Shader::TypeNameDialect(type);
    Shader::ReplaceWord(code, dialect, target, Shader::IsWordBreak);
    // The dialect's one-argument (and sixteen-argument) constructors go
    // through the helper library's conversions.
    Shader::FixConstructorCalls(code, target, dialect + "C");
  }
  Shader::ApplyReplacements(code, replacements, suffixReplacements);
}

namespace {

// How the HLSL 11 writer and its PSSL sibling differ.
struct sHLSL11Style {
  eFamily family;
  const char* targetDefines;
  const char* loopMacro;
  const char* lodMacro;
  const char* constantBlock;
  const char* positionMember;
  const char* vertexOutput;
  const char* tangentDefault;
  const char* colorSignature;
  const char* depthSignature;
  bool pixelReturnKept;    // "return;" returns the value so far instead of going
  bool pixelTrailingLine;  // a blank line after the pixel function
};

const sHLSL11Style kHLSL11 = {
    eFamily::kHLSL11,
    "#define CXSH_HLSL\n#define CXSH_HLSL_11 1\n",
    "#define loop(x,y,z,w) [unloop(z)]for(int x=y;x<z;x+=w)\n",
    "#define _textureLOD(x, y, z, w) x.SampleLevel(y, z, w)\n",
    "cbuffer VS_CONSTANT_BUFFER : register(b0)\n{\n",
    "\tfloat4 gl_Position : SV_POSITION;\n",
    "\tVS_OUTPUT vsout = (VS_OUTPUT)0;\n",
    "\tfloat4 get_tangent = float4(1,1,1,1);\n",
    ") : SV_TARGET\n",
    ") : SV_DEPTH\n",
    false,
    true,
};

const sHLSL11Style kPSSL = {
    eFamily::kPSSL,
    "#define CXSH_PSSL\n",
    "#define loop(x,y,z,w) if(y<z)[unroll(z)]for(int x=y;x<z;x+=w)\n",
    "#define _textureLOD(x, y, z, w) x.SampleLOD(y, z, w)\n",
    "ConstantBuffer ShaderConstants\n{\n",
    "\tfloat4 gl_Position : S_POSITION;\n",
    "\tVS_OUTPUT vsout;\n",
    "\tfloat3 get_tangent = float3(1,1,1);\n",
    ") : S_TARGET_OUTPUT\n",
    ") : S_DEPTH_OUTPUT\n",
    true,
    false,
};

bool IsTextureType(int32_t type) {
  return type == Shader::TYPE_SAMPLER2D || type == Shader::TYPE_SAMPLERCUBE || type == Shader::TYPE_SAMPLER_DEPTH_MS;
}

bool StageHas(CXSHFunctionUsage& usage, const std::string& name, int32_t stage) {
  if (stage != Shader::CXSH_STAGE_VERTEX && stage != Shader::CXSH_STAGE_PIXEL) return false;
  return (usage[name] & (stage == Shader::CXSH_STAGE_VERTEX ? 1 : 2)) != 0;
}

// The component type of extra vertex slot 1 to 4.
const char* SlotType(VERTEX_FORMAT vertexFormat, int32_t slot) {
  static const char* const names[4] = {"float2", "float3", "float4", "float"};
  return names[(static_cast<uint32_t>(vertexFormat) >> (16 + 2 * (slot - 1))) & 3u];
}

// "VS_OUTPUT main(" with the inputs the vertex format holds, then the
// defaults of the missing ones. `tab` starts each default line.
void AppendVertexEntry(std::string& output, VERTEX_FORMAT vertexFormat, const char* tab, const char* tangentDefault) {
  output += "VS_OUTPUT main(";
  std::string inputs;
  if (vertexFormat & 0x2) inputs += "float3 get_position : POSITION, ";
  if (vertexFormat & 0x4) inputs += "float3 get_normal : NORMAL, ";
  if (vertexFormat & 0x8) inputs += "float4 get_color : COLOR0, ";
  if (vertexFormat & 0xF0) inputs += std::string(SlotType(vertexFormat, 1)) + " get_texture : TEXCOORD0, ";
  if (vertexFormat & 0xE0) inputs += std::string(SlotType(vertexFormat, 2)) + " get_texture2 : TEXCOORD1, ";
  if (vertexFormat & 0xC0) inputs += std::string(SlotType(vertexFormat, 3)) + " get_tangent : TEXCOORD2, ";
  if (vertexFormat & 0x80) inputs += std::string(SlotType(vertexFormat, 4)) + " get_texture3 : TEXCOORD3, ";
  if (!inputs.empty()) inputs.resize(inputs.size() - 2);
  output += inputs + " )\n{\n";

  const std::string t = tab;
  if (!(vertexFormat & 0x2)) output += t + "float3 get_position = float3(0,0,0);\n";
  if (!(vertexFormat & 0x4)) output += t + "float3 get_normal = float3(0,0,0);\n";
  if (!(vertexFormat & 0x8)) output += t + "float4 get_color = float4(1,1,1,1);\n";
  if (vertexFormat & 0x80) return;
  output += t + "float4 get_texture3 = float4(1,1,1,1);\n";
  if (vertexFormat & 0x40) return;
  output += tangentDefault;
  if (vertexFormat & 0x20) return;
  output += t + "float2 get_texture2 = float2(1,1);\n";
  if (vertexFormat & 0x10) return;
  output += t + "float2 get_texture = float2(1,1);\n";
}

void PrefixVaryings(std::string& code, const std::vector<sCXSHVariable>& varyings, const std::string& prefix) {
  for (const sCXSHVariable& varying : varyings) {
    Shader::ReplaceWord(code, varying.name, prefix + varying.name, Shader::IsWordBreak);
  }
}

// Calls of the changed functions gain the stage data as first argument.
void PassStageData(std::string& code, const ChangedFunctionList& changed, const std::string& argument,
                   const char* separator) {
  for (const sChangedFunction& entry : changed) {
    const std::string call = entry.callPrefix + argument + (entry.hadNoParameters ? "" : separator);
    Shader::ReplaceWord(code, entry.callPrefix, call, Shader::IsWordBreak);
  }
}

void WriteHLSL11Header(const sHLSL11Style& style, const std::vector<sCXSHVariable>& uniforms, std::string& output) {
  auto typeName = [&](int32_t type) { return TypeName(style.family, type); };
  output += "//DEFINE\n";
  output += style.targetDefines;
  output += style.loopMacro;
  output += "#define _texture(x, y, z) x.Sample(y, z)\n";
  output += "#define _textureCube(x, y, z) x.Sample(y, z)\n";
  output += style.lodMacro;
  output += "#define _textureLoad(x, y, z, w) x.Load(z,w)\n";
  output += "\n";

  output += "//UNIFROM\n";
  for (const sCXSHVariable& uniform : uniforms) {
    if (!IsTextureType(uniform.type)) continue;
    const std::string unit = std::to_string(uniform.value);
    output += typeName(uniform.type) + " " + uniform.name + ArraySuffix(uniform.size) + " : register(t" + unit + ");\n";
    output += "SamplerState " + uniform.name + "_sampler : register(s" + unit + ");\n";
  }
  output += style.constantBlock;
  for (const sCXSHVariable& uniform : uniforms) {
    if (IsTextureType(uniform.type)) continue;
    output += "\t" + typeName(uniform.type) + " " + uniform.name + ArraySuffix(uniform.size) + ";\n";
  }
  output += "};\n\n";
}

void WriteHLSL11Varyings(const sHLSL11Style& style, bool vertex, const std::vector<sCXSHVariable>& varyings,
                         std::string& output) {
  output += "//VARYING\n";
  output += vertex ? "struct VS_OUTPUT\n" : "struct PS_INPUT\n";
  output += "{\n";
  output += style.positionMember;
  int32_t slot = 0;
  for (const sCXSHVariable& varying : varyings) {
    if (varying.type == Shader::TYPE_NONE) continue;
    output += "\t" + TypeName(style.family, varying.type) + " " + varying.name + ArraySuffix(varying.size) +
              " : TEXCOORD" + std::to_string(slot) + ";\n";
    slot += RowCount(varying.type) * varying.size;
  }
  output += "};\n\n";
}

// Functions that read varyings take the stage data as their first
// parameter, and their callers pass it on.
ChangedFunctionList WriteHLSL11Functions(const sHLSL11Style& style, int32_t stage,
                                         const std::vector<sCXSHVariable>& varyings,
                                         std::list<sCXSHFunction>& functions, CXSHFunctionUsage& functionUsage,
                                         std::string& output) {
  const bool vertex = stage == Shader::CXSH_STAGE_VERTEX;
  const std::string stageParameter = vertex ? "inout VS_OUTPUT vsout" : "inout PS_INPUT In";
  const std::string prefix = vertex ? "vsout." : "In.";
  const std::string argument = vertex ? "vsout" : "In";
  ChangedFunctionList changed;
  output += "//FUNCTION\n";
  for (sCXSHFunction& function : functions) {
    if (!StageHas(functionUsage, function.declaration.name, stage)) continue;
    std::string body = function.body;
    for (const sCXSHVariable& varying : varyings) {
      if (Shader::CountWord(function.parameter, varying.name, Shader::IsWordBreak) == 0) {
        Shader::ReplaceWord(body, varying.name, prefix + varying.name, Shader::IsWordBreak);
      }
    }
    if (body == function.body) continue;
    const bool noParameters = function.parameter.empty();
    function.parameter = noParameters ? stageParameter : stageParameter + "," + function.parameter;
    function.body = std::move(body);
    changed.push_back({function.declaration.name + "(", noParameters});
  }
  for (const sCXSHFunction& function : functions) {
    if (!StageHas(functionUsage, function.declaration.name, stage)) continue;
    std::string body = function.body;
    PassStageData(body, changed, argument, ", ");
    output += TypeName(style.family, function.declaration.type) + " " + function.declaration.name + "(" +
              function.parameter + ")\n{\n" + body + "}\n\n";
  }
  return changed;
}

void WriteHLSL11PixelMain(const Shader& shader, const sHLSL11Style& style, const std::vector<sCXSHVariable>& varyings,
                          const ChangedFunctionList& changed, std::string& pixelMain, std::string& output) {
  const int32_t kind = shader.output;
  PrefixVaryings(pixelMain, varyings, "In.");
  if (!style.pixelReturnKept) Shader::ReplaceWord(pixelMain, "return;", "", Shader::IsNotAlphanumeric);
  PassStageData(pixelMain, changed, "In", ", ");
  if (style.pixelReturnKept) {
    if (kind == Shader::CXSH_OUTPUT_COLOR) {
      Shader::ReplaceWord(pixelMain, "return;", "return gl_FragColor;", Shader::IsWordBreak);
    } else if (kind == Shader::CXSH_OUTPUT_DEPTH) {
      Shader::ReplaceWord(pixelMain, "return;", "return gl_FragDepth;", Shader::IsWordBreak);
    }
  }
  if (kind == Shader::CXSH_OUTPUT_COLOR || kind == Shader::CXSH_OUTPUT_DEPTH) {
    const bool color = kind == Shader::CXSH_OUTPUT_COLOR;
    output += color ? "float4 main(" : "float main(";
    output += "PS_INPUT In";
    output += color ? style.colorSignature : style.depthSignature;
    output += "{\n\tfloat4 gl_FragColor;\n\tfloat gl_FragDepth;\n";
    output += pixelMain;
    output += color ? "\treturn gl_FragColor;\n" : "\treturn gl_FragDepth;\n";
    output += "}\n";
  }
  if (style.pixelTrailingLine) output += "\n";
}

void GenerateHLSL11Family(const Shader& shader, const sHLSL11Style& style, int32_t stage,
                          std::vector<sCXSHVariable>& uniforms, std::vector<sCXSHVariable>& varyings,
                          std::list<sCXSHFunction>& functions, VERTEX_FORMAT vertexFormat,
                          CXSHFunctionUsage& functionUsage, std::string& pixelMain, std::string& vertexMain,
                          std::string& output) {
  const bool vertex = stage == Shader::CXSH_STAGE_VERTEX;
  WriteHLSL11Header(style, uniforms, output);
  WriteHLSL11Varyings(style, vertex, varyings, output);
  const ChangedFunctionList changed = WriteHLSL11Functions(style, stage, varyings, functions, functionUsage, output);

  output += "//MAIN\n";
  if (vertex) {
    PrefixVaryings(vertexMain, varyings, "vsout.");
    PassStageData(vertexMain, changed, "vsout", ",");
    Shader::ReplaceWord(vertexMain, "return;", "return vsout;", Shader::IsWordBreak);
    AppendVertexEntry(output, vertexFormat, "\t", style.tangentDefault);
    output += style.vertexOutput;
    output += vertexMain;
    output += "\treturn vsout;\n}\n";
    return;
  }
  if (stage != Shader::CXSH_STAGE_PIXEL) return;
  WriteHLSL11PixelMain(shader, style, varyings, changed, pixelMain, output);
}

}  // namespace

}  // namespace shader_family

using shader_family::eFamily;

bool cComplexXMLShader::IsWordBreak(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  if (u == '\t' || u == '\n' || u == '\r' || u == ' ') return true;
  if ((u >= '!' && u <= '/') || (u >= ':' && u <= '>')) return true;
  return u == '@' || u == '[' || u == ']' || u == '^' || u == '{' || u == '|' || u == '}';
}

bool cComplexXMLShader::IsNotAlphanumeric(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return !((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z'));
}

std::string cComplexXMLShader::ReplaceWordCopy(std::string text, const std::string& word,
                                               const std::string& replacement, BoundaryTest isBoundary) {
  ReplaceWord(text, word, replacement, isBoundary);
  return text;
}

void cComplexXMLShader::FixConstructorCalls(std::string& code, const std::string& targetName,
                                            const std::string& replacementName) {
  if (targetName.empty()) return;
  size_t position = 0;
  while (position < code.size()) {
    const size_t found = code.find(targetName, position);
    if (found == std::string::npos) return;
    const size_t end = found + targetName.size();
    position = end;
    const char before = found == 0 ? ' ' : code[found - 1];
    const char after = end < code.size() ? code[end] : ' ';
    if (!IsNotAlphanumeric(before) || !IsNotAlphanumeric(after)) continue;
    size_t cursor = end;
    while (cursor < code.size() && code[cursor] == ' ') ++cursor;
    if (cursor >= code.size() || code[cursor] != '(') continue;
    // Count the outermost commas up to the matching ")"; an unclosed list
    // replaces nothing.
    int32_t depth = 0;
    int32_t commas = 0;
    bool closed = false;
    for (; cursor < code.size(); ++cursor) {
      const char c = code[cursor];
      if (c == '(') {
        ++depth;
      } else if (c == ')') {
        if (--depth == 0) {
          closed = true;
          break;
        }
      } else if (c == ',' && depth == 1) {
        ++commas;
      }
    }
    if (!closed) return;
    if (commas == 0 || commas == 15) {
      code.replace(found, targetName.size(), replacementName);
      position = found + replacementName.size();
    }
  }
}

std::string cComplexXMLShader::TypeNameHLSL9(int32_t type) { return shader_family::TypeName(eFamily::kHLSL9, type); }
std::string cComplexXMLShader::TypeNameHLSL11(int32_t type) { return shader_family::TypeName(eFamily::kHLSL11, type); }
std::string cComplexXMLShader::TypeNamePSSL(int32_t type) { return shader_family::TypeName(eFamily::kPSSL, type); }

void cComplexXMLShader::CodeToHLSL9(std::string& code, const CXSHReplacementMap& replacements,
                                    const CXSHReplacementMap& suffixReplacements) {
  shader_family::CodeToFamily(eFamily::kHLSL9, code, replacements, suffixReplacements);
}
void cComplexXMLShader::CodeToHLSL11(std::string& code, const CXSHReplacementMap& replacements,
                                     const CXSHReplacementMap& suffixReplacements) {
  shader_family::CodeToFamily(eFamily::kHLSL11, code, replacements, suffixReplacements);
}
void cComplexXMLShader::CodeToPSSL(std::string& code, const CXSHReplacementMap& replacements,
                                   const CXSHReplacementMap& suffixReplacements) {
  shader_family::CodeToFamily(eFamily::kPSSL, code, replacements, suffixReplacements);
}

void cComplexXMLShader::GenerateHLSL11(const int32_t& stage, std::vector<sCXSHVariable>& uniforms,
                                       std::vector<sCXSHVariable>& varyings, std::list<sCXSHFunction>& functions,
                                       const VERTEX_FORMAT& vertexFormat, CXSHFunctionUsage& functionUsage,
                                       std::string& pixelMain, std::string& vertexMain, std::string& output) const {
  shader_family::GenerateHLSL11Family(*this, shader_family::kHLSL11, stage, uniforms, varyings, functions, vertexFormat,
                                      functionUsage, pixelMain, vertexMain, output);
}

void cComplexXMLShader::GeneratePSSL(const int32_t& stage, std::vector<sCXSHVariable>& uniforms,
                                     std::vector<sCXSHVariable>& varyings, std::list<sCXSHFunction>& functions,
                                     const VERTEX_FORMAT& vertexFormat, CXSHFunctionUsage& functionUsage,
                                     std::string& pixelMain, std::string& vertexMain, std::string& output) const {
  shader_family::GenerateHLSL11Family(*this, shader_family::kPSSL, stage, uniforms, varyings, functions, vertexFormat,
                                      functionUsage, pixelMain, vertexMain, output);
}

void cComplexXMLShader::GenerateHLSL9(const int32_t& stage, std::vector<sCXSHVariable>& uniforms,
                                      std::vector<sCXSHVariable>& varyings, std::list<sCXSHFunction>& functions,
                                      const VERTEX_FORMAT& vertexFormat, CXSHFunctionUsage& functionUsage,
                                      std::string& pixelMain, std::string& vertexMain, std::string& output) const {
  using shader_family::ArraySuffix;
  output +=
      "//DEFINE\n#define CXSH_HLSL 1\n#define CXSH_HLSL_9 1\n#define atan(x,y) atan2(y,x)\n"
      "#define loop(x,y,z,w) [unloop(z)]for(int x=y;x<z;x+=w)\n\n";

  // Every uniform is a global on an explicit register: textures on their
  // unit's sampler register, the rest on consecutive constant registers.
  output += "//UNIFROM\n";
  int32_t constantRegister = 0;
  for (sCXSHVariable& uniform : uniforms) {
    std::string reg;
    if (uniform.type == TYPE_SAMPLER2D || uniform.type == TYPE_SAMPLERCUBE) {
      reg = "s" + std::to_string(uniform.value);
    } else {
      reg = "c" + std::to_string(constantRegister);
      uniform.value = constantRegister;
      if (uniform.type == TYPE_MAT3 || uniform.type == TYPE_MAT4) {
        constantRegister += 4 * uniform.size;
      } else if (uniform.type == TYPE_MAT2) {
        constantRegister += 2 * uniform.size;  // two registers per float2x2
      } else {
        constantRegister += uniform.size;
      }
    }
    output +=
        TypeNameHLSL9(uniform.type) + " " + uniform.name + ArraySuffix(uniform.size) + " : register(" + reg + ");\n";
  }
  output += "\n";

  output += "//VARYING\n";
  output += stage == CXSH_STAGE_VERTEX ? "struct VS_OUTPUT\n" : "struct PS_INPUT\n";
  output += "{\n\tfloat4 gl_Position : SV_POSITION;\n";
  int32_t slot = 0;
  for (const sCXSHVariable& varying : varyings) {
    if (varying.type == TYPE_NONE) continue;
    output += "\t" + TypeNameHLSL9(varying.type) + " " + varying.name + ArraySuffix(varying.size) + " : TEXCOORD" +
              std::to_string(slot++) + ";\n";
  }
  output += "};\n\n";

  output += "//FUNCTION\n";
  for (const sCXSHFunction& function : functions) {
    if (functionUsage[function.declaration.name] <= 0) continue;
    output += TypeNameHLSL9(function.declaration.type) + " " + function.declaration.name + "(" + function.parameter +
              ")\n{\n" + function.body + "}\n\n";
  }

  output += "//MAIN\n";
  if (stage == CXSH_STAGE_VERTEX) {
    shader_family::PrefixVaryings(vertexMain, varyings, "vsout.");
    shader_family::AppendVertexEntry(output, vertexFormat, "", "float4 get_tangent = float4(1,1,1,1);\n");
    output += "\tVS_OUTPUT vsout;\n" + vertexMain + "\treturn vsout;\n}\n";
  } else if (stage == CXSH_STAGE_PIXEL) {
    shader_family::PrefixVaryings(pixelMain, varyings, "In.");
    output +=
        "float4 main(PS_INPUT In) : COLOR0\n{\n\tfloat4 gl_FragColor;\n" + pixelMain + "\treturn gl_FragColor;\n}\n";
  }
}

}  // namespace zqv
