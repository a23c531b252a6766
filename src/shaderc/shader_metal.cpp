// The Metal target. Metal has no global uniforms, textures or stage
// variables, so everything a function reads reaches it through parameters,
// which callers pass on along the call graph.
#include <string>
#include <utility>
#include <vector>

#include "shaderc/complex_xml_shader.h"
#include "shaderc/shader_family.h"

namespace zqv {

namespace shader_metal {

using Shader = cComplexXMLShader;
using shader_family::eFamily;

bool IsTextureOrSampler(int32_t type) {
  return type == Shader::TYPE_SAMPLER || type == Shader::TYPE_SAMPLER2D || type == Shader::TYPE_SAMPLERCUBE ||
         type == Shader::TYPE_SAMPLER_DEPTH_MS || type == Shader::TYPE_SAMPLER_STATE;
}

bool IsParameter(const std::string& parameter, const std::string& name) {
  return Shader::CountWord(parameter, name, Shader::IsWordBreak) > 0;
}

// Puts `text` in front of the function's parameters; a function without any
// joins the parameterless ones.
void PrependParameter(sCXSHFunction& function, const std::string& text, const char* separator,
                      CXSHNameSet& parameterless) {
  if (function.parameter.empty()) {
    function.parameter = text;
    parameterless.insert(function.declaration.name);
  } else {
    function.parameter = text + separator + function.parameter;
  }
}

struct sVertexInput {
  const char* member;
  const char* name;
  int32_t type;
};

std::vector<sVertexInput> VertexInputs(VERTEX_FORMAT vertexFormat) {
  std::vector<sVertexInput> inputs;
  if (vertexFormat & 0x2) inputs.push_back({"\t packed_float3 get_position; \n", "get_position", Shader::TYPE_VEC3});
  if (vertexFormat & 0x4) inputs.push_back({"\t packed_float3 get_normal; \n", "get_normal", Shader::TYPE_VEC3});
  if (vertexFormat & 0x8) inputs.push_back({"\t packed_float4 get_color; \n", "get_color", Shader::TYPE_VEC4});
  if (vertexFormat & 0xF0) inputs.push_back({"\t packed_float2 get_texture; \n", "get_texture", Shader::TYPE_VEC2});
  if (vertexFormat & 0xE0) inputs.push_back({"\t packed_float2 get_texture2; \n", "get_texture2", Shader::TYPE_VEC2});
  if (vertexFormat & 0xC0) inputs.push_back({"\t packed_float3 get_tangent; \n", "get_tangent", Shader::TYPE_VEC3});
  if (vertexFormat & 0x80) inputs.push_back({"\t packed_float4 get_texture3; \n", "get_texture3", Shader::TYPE_VEC4});
  return inputs;
}

// Whole-word names of a varying: the name itself, or name_0 to name_(size-1)
// for the arrays the compile driver split.
std::vector<std::string> VaryingNames(const sCXSHVariable& varying) {
  if (varying.size < 2) return {varying.name};
  std::vector<std::string> names;
  for (int32_t i = 0; i < varying.size; ++i) names.push_back(varying.name + "_" + std::to_string(i));
  return names;
}

void PrefixVaryings(std::string& code, const std::vector<sCXSHVariable>& varyings, const std::string& parameter,
                    const std::string& prefix) {
  for (const sCXSHVariable& varying : varyings) {
    if (IsParameter(parameter, varying.name)) continue;
    for (const std::string& name : VaryingNames(varying)) {
      Shader::ReplaceWord(code, name, prefix + name, Shader::IsWordBreak);
    }
  }
}

void ReadVertexInputs(std::string& code, const std::vector<sVertexInput>& inputs, const std::string& parameter) {
  for (const sVertexInput& input : inputs) {
    if (IsParameter(parameter, input.name)) continue;
    Shader::ReplaceWord(code, input.name, Shader::TypeNameMetal(input.type) + "(in[vid]." + input.name + ")",
                        Shader::IsWordBreak);
  }
}

void ReadUniforms(std::string& code, const std::vector<sCXSHVariable>& uniforms, const std::string& parameter) {
  for (const sCXSHVariable& uniform : uniforms) {
    if (IsTextureOrSampler(uniform.type) || IsParameter(parameter, uniform.name)) continue;
    Shader::ReplaceWord(code, uniform.name, "uniforms." + uniform.name, Shader::IsWordBreak);
  }
}

}  // namespace shader_metal

std::string cComplexXMLShader::TypeNameMetal(int32_t type) {
  return shader_family::TypeName(shader_family::eFamily::kMetal, type);
}

void cComplexXMLShader::CodeToMetal(std::string& code, const CXSHReplacementMap& replacements,
                                    const CXSHReplacementMap& suffixReplacements) {
  shader_family::CodeToFamily(shader_family::eFamily::kMetal, code, replacements, suffixReplacements);
}

void cComplexXMLShader::PropagateExtraParameters(CXSHExtraParameters& extraParameters,
                                                 CXSHNameSet& parameterlessFunctions, std::string& body,
                                                 sCXSHFunction& owner) {
  // The owner's own entry may be added during the walk: walk the names as
  // they were before it.
  std::vector<std::string> names;
  names.reserve(extraParameters.size());
  for (const auto& entry : extraParameters) names.push_back(entry.first);
  for (const std::string& callee : names) {
    const auto extras = extraParameters[callee];
    std::string call = callee + "(";
    for (auto it = extras.rbegin(); it != extras.rend(); ++it) call += it->first + ", ";
    if (parameterlessFunctions.count(callee) != 0 && !extras.empty()) call.resize(call.size() - 2);
    std::string changed = ReplaceWordCopy(body, callee + "(", call, IsWordBreak);
    if (changed == body) continue;
    body = std::move(changed);
    for (const auto& [argument, typePrefix] : extras) {
      if (shader_metal::IsParameter(owner.parameter, argument)) continue;
      shader_metal::PrependParameter(owner, typePrefix + " " + argument, ", ", parameterlessFunctions);
      extraParameters[owner.declaration.name].emplace_back(argument, typePrefix);
    }
  }
}

void cComplexXMLShader::GenerateMetal(const int32_t& stage, std::vector<sCXSHVariable>& uniforms,
                                      std::vector<sCXSHVariable>& varyings, std::list<sCXSHFunction>& functions,
                                      const VERTEX_FORMAT& vertexFormat, CXSHFunctionUsage& functionUsage,
                                      std::string& pixelMain, std::string& vertexMain, std::string& output) const {
  using namespace shader_metal;
  const bool vertex = stage == CXSH_STAGE_VERTEX;
  const std::vector<sVertexInput> inputs = vertex ? VertexInputs(vertexFormat) : std::vector<sVertexInput>();

  output += "#include <metal_stdlib>\n#include <simd/simd.h>\n\nusing namespace metal;\n\n";
  output +=
      "//DEFINE\n#define CXSH_METAL\n#define mul(a,b) ((a)*(b))\n"
      "#define loop(x,y,z,w) if(y<z) for(int x=y;x<z;x+=w)\n"
      "#define _texture(x, y, z) x.sample(y, z)\n#define _textureCube(x, y, z) x.sample(y, z)\n"
      "#define _textureLOD(x, y, z, w) x.sample(y, z, w)\n#define _textureLoad(x, y, z, w) x.load(z,w)\n";

  // Program-scope defaults: code that reads a missing input gets these.
  if (!(vertexFormat & 0x2)) output += "constant float3 get_position = float3(0,0,0);\n";
  if (!(vertexFormat & 0x4)) output += "constant float3 get_normal = float3(0,0,0);\n";
  if (!(vertexFormat & 0x8)) output += "constant float4 get_color = float4(1,1,1,1);\n";
  if (!(vertexFormat & 0x80)) {
    output += "constant float4 get_texture3 = float4(1,1,1,1);\n";
    if (!(vertexFormat & 0x40)) {
      output += "constant float3 get_tangent = float3(1,1,1);\n";
      if (!(vertexFormat & 0x20)) {
        output += "constant float2 get_texture2 = float2(1,1);\n";
        if (!(vertexFormat & 0x10)) output += "constant float2 get_texture = float2(1,1);\n";
      }
    }
  }

  output += "//UNIFROM\nstruct Uniforms\n{\n";
  for (const sCXSHVariable& uniform : uniforms) {
    if (IsTextureOrSampler(uniform.type)) continue;
    output +=
        "\t" + TypeNameMetal(uniform.type) + " " + uniform.name + shader_family::ArraySuffix(uniform.size) + ";\n";
  }
  output += "};\n\n";

  output += "//VARYING\n";
  output += vertex ? "struct VS_OUTPUT\n" : "struct PS_INPUT\n";
  output += "{\n\t float4 gl_Position [[position]];\n";
  for (const sCXSHVariable& varying : varyings) {
    if (varying.type == TYPE_NONE) continue;
    for (const std::string& name : VaryingNames(varying))
      output += "\t " + TypeNameMetal(varying.type) + " " + name + ";\n";
  }
  output += "};\n\n";
  if (vertex) {
    output += "struct VS_INPUT\n{\n";
    for (const sVertexInput& input : inputs) output += input.member;
    output += "};\n\n";
  }

  const int32_t stageBit = vertex ? 1 : 2;
  const std::string prefix = vertex ? "vsout." : "In.";
  CXSHExtraParameters extraParameters;
  CXSHNameSet parameterless;
  output += "//FUNCTION\n";
  for (sCXSHFunction& function : functions) {
    const std::string& name = function.declaration.name;
    const int32_t usage = functionUsage[name];
    if (usage & stageBit) {
      std::string body = function.body;
      ReadUniforms(body, uniforms, function.parameter);
      if (body.size() > function.body.size()) {
        function.body = std::move(body);
        PrependParameter(function, "constant Uniforms &uniforms", ",", parameterless);
        extraParameters[name].emplace_back("uniforms", "constant Uniforms &");
      }
      const size_t before = function.body.size();
      PrefixVaryings(function.body, varyings, function.parameter, prefix);
      if (function.body.size() > before) {
        PrependParameter(function, vertex ? "thread VS_OUTPUT &vsout" : "thread PS_INPUT &In", ",", parameterless);
        extraParameters[name].emplace_back(vertex ? "vsout" : "In",
                                           vertex ? "thread VS_OUTPUT &" : "thread PS_INPUT &");
      }
    }
    if (usage & 1) {
      const size_t before = function.body.size();
      ReadVertexInputs(function.body, inputs, function.parameter);
      if (function.body.size() > before) {
        PrependParameter(function, "const device VS_INPUT *in, uint vid", ", ", parameterless);
        extraParameters[name].emplace_back("vid", "uint");
        extraParameters[name].emplace_back("in", "const device VS_INPUT *");
      }
    }
    if (usage & 2) {
      for (int32_t unit = 0; unit < 8; ++unit) {
        const std::string texture = "Texture" + std::to_string(unit);
        if (CountWord(function.body, texture, IsWordBreak) == 0 || IsParameter(function.parameter, texture)) continue;
        PrependParameter(function, "texture2d<float> " + texture + ", sampler " + texture + "_sampler", ", ",
                         parameterless);
        extraParameters[name].emplace_back(texture + "_sampler", "sampler");
        extraParameters[name].emplace_back(texture, "texture2d<float>");
      }
    }
  }
  for (sCXSHFunction& function : functions) {
    if (!(functionUsage[function.declaration.name] & stageBit)) continue;
    std::string body = function.body;
    PropagateExtraParameters(extraParameters, parameterless, body, function);
    output += TypeNameMetal(function.declaration.type) + " " + function.declaration.name + "(" + function.parameter +
              ")\n{\n" + body + "}\n\n";
  }

  output += "//MAIN\n";
  if (vertex) {
    PrefixVaryings(vertexMain, varyings, std::string(), "vsout.");
    ReadVertexInputs(vertexMain, inputs, std::string());
    ReadUniforms(vertexMain, uniforms, std::string());
    sCXSHFunction entry;
    entry.declaration.name = "vs_main";
    PropagateExtraParameters(extraParameters, parameterless, vertexMain, entry);
    ReplaceWord(vertexMain, "return;", "return vsout;", IsNotAlphanumeric);
    output +=
        "vertex VS_OUTPUT vs_main(\t const device VS_INPUT *in[[buffer(0)]],\n"
        "\t constant Uniforms &uniforms [[buffer(1)]],\n\t uint vid[[vertex_id]] )\n{\n\t thread VS_OUTPUT vsout;\n";
    output += vertexMain + "\t return vsout;\n}\n";
    return;
  }
  if (stage != CXSH_STAGE_PIXEL) return;

  PrefixVaryings(pixelMain, varyings, std::string(), "In.");
  ReadUniforms(pixelMain, uniforms, std::string());
  sCXSHFunction entry;
  entry.declaration.name = "fs_main";
  PropagateExtraParameters(extraParameters, parameterless, pixelMain, entry);
  const int32_t kind = this->output;
  if (kind != CXSH_OUTPUT_COLOR && kind != CXSH_OUTPUT_DEPTH) return;
  const bool color = kind == CXSH_OUTPUT_COLOR;
  if (color) {
    ReplaceWord(pixelMain, "return;", "return gl_FragColor;", IsNotAlphanumeric);
  } else {
    ReplaceWord(pixelMain, "return;", "return gl_FragDepth;", IsWordBreak);
  }
  output += color ? "fragment float4 fs_main(" : "fragment float fs_main(";
  output += "\t thread PS_INPUT In[[stage_in]],\n\t constant Uniforms &uniforms [[buffer(1)]]\n";
  for (const sCXSHVariable& uniform : uniforms) {
    if (!IsTextureOrSampler(uniform.type)) continue;
    const std::string unit = std::to_string(uniform.value);
    output += "\t," + TypeNameMetal(uniform.type) + " " + uniform.name + "[[texture(" + unit + ")]]\n";
    output += "\t,sampler " + uniform.name + "_sampler [[sampler(" + unit + ")]]\n";
  }
  output += ") \n{\n\t float4 gl_FragColor=float4(0.);\n\t float gl_FragDepth;\n";
  output += pixelMain;
  output += color ? "\t return gl_FragColor;\n" : "\t return gl_FragDepth;\n";
  output += "}\n";
}

}  // namespace zqv
