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

// What one stage's functions gain on the way: the parameters each now
// takes, and the functions that took none before.
struct sMetalStage {
  bool vertex = false;
  int32_t stageBit = 0;
  std::string prefix;
  std::vector<sVertexInput> inputs;
  CXSHExtraParameters extraParameters;
  CXSHNameSet parameterless;
};

void WriteMetalPreamble(std::string& output, VERTEX_FORMAT vertexFormat) {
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
}

void WriteMetalStructs(std::string& output, const std::vector<sCXSHVariable>& uniforms,
                       const std::vector<sCXSHVariable>& varyings, const sMetalStage& stage) {
  output += "//UNIFROM\nstruct Uniforms\n{\n";
  for (const sCXSHVariable& uniform : uniforms) {
    if (IsTextureOrSampler(uniform.type)) continue;
    output += "\t" + Shader::TypeNameMetal(uniform.type) + " " + uniform.name +
              shader_family::ArraySuffix(uniform.size) + ";\n";
  }
  output += "};\n\n";

  output += "//VARYING\n";
  output += stage.vertex ? "struct VS_OUTPUT\n" : "struct PS_INPUT\n";
  output += "{\n\t float4 gl_Position [[position]];\n";
  for (const sCXSHVariable& varying : varyings) {
    if (varying.type == Shader::TYPE_NONE) continue;
    for (const std::string& name : VaryingNames(varying))
      output += "\t " + Shader::TypeNameMetal(varying.type) + " " + name + ";\n";
  }
  output += "};\n\n";
  if (stage.vertex) {
    output += "struct VS_INPUT\n{\n";
    for (const sVertexInput& input : stage.inputs) output += input.member;
    output += "};\n\n";
  }
}

// The uniforms and varyings a function of this stage reads become its
// parameters.
void PassStageParameters(sCXSHFunction& function, const std::vector<sCXSHVariable>& uniforms,
                         const std::vector<sCXSHVariable>& varyings, sMetalStage& stage) {
  const std::string& name = function.declaration.name;
  const bool vertex = stage.vertex;
  std::string body = function.body;
  ReadUniforms(body, uniforms, function.parameter);
  if (body.size() > function.body.size()) {
    function.body = std::move(body);
    PrependParameter(function, "constant Uniforms &uniforms", ",", stage.parameterless);
    stage.extraParameters[name].emplace_back("uniforms", "constant Uniforms &");
  }
  const size_t before = function.body.size();
  PrefixVaryings(function.body, varyings, function.parameter, stage.prefix);
  if (function.body.size() > before) {
    PrependParameter(function, vertex ? "thread VS_OUTPUT &vsout" : "thread PS_INPUT &In", ",", stage.parameterless);
    stage.extraParameters[name].emplace_back(vertex ? "vsout" : "In",
                                             vertex ? "thread VS_OUTPUT &" : "thread PS_INPUT &");
  }
}

// The vertex inputs a vertex-stage function reads.
void PassVertexInputs(sCXSHFunction& function, sMetalStage& stage) {
  const std::string& name = function.declaration.name;
  const size_t before = function.body.size();
  ReadVertexInputs(function.body, stage.inputs, function.parameter);
  if (function.body.size() > before) {
    PrependParameter(function, "const device VS_INPUT *in, uint vid", ", ", stage.parameterless);
    stage.extraParameters[name].emplace_back("vid", "uint");
    stage.extraParameters[name].emplace_back("in", "const device VS_INPUT *");
  }
}

// The textures a pixel-stage function samples, with their samplers.
void PassTextures(sCXSHFunction& function, sMetalStage& stage) {
  const std::string& name = function.declaration.name;
  for (int32_t unit = 0; unit < 8; ++unit) {
    const std::string texture = "Texture" + std::to_string(unit);
    if (Shader::CountWord(function.body, texture, Shader::IsWordBreak) == 0 ||
        IsParameter(function.parameter, texture)) {
      continue;
    }
    PrependParameter(function, "texture2d<float> " + texture + ", sampler " + texture + "_sampler", ", ",
                     stage.parameterless);
    stage.extraParameters[name].emplace_back(texture + "_sampler", "sampler");
    stage.extraParameters[name].emplace_back(texture, "texture2d<float>");
  }
}

void WriteMetalFunctions(std::string& output, const std::vector<sCXSHVariable>& uniforms,
                         const std::vector<sCXSHVariable>& varyings, std::list<sCXSHFunction>& functions,
                         CXSHFunctionUsage& functionUsage, sMetalStage& stage) {
  output += "//FUNCTION\n";
  for (sCXSHFunction& function : functions) {
    const int32_t usage = functionUsage[function.declaration.name];
    if (usage & stage.stageBit) PassStageParameters(function, uniforms, varyings, stage);
    if (usage & 1) PassVertexInputs(function, stage);
    if (usage & 2) PassTextures(function, stage);
  }
  for (sCXSHFunction& function : functions) {
    if (!(functionUsage[function.declaration.name] & stage.stageBit)) continue;
    std::string body = function.body;
    Shader::PropagateExtraParameters(stage.extraParameters, stage.parameterless, body, function);
    output += Shader::TypeNameMetal(function.declaration.type) + " " + function.declaration.name + "(" +
              function.parameter + ")\n{\n" + body + "}\n\n";
  }
}

void WriteMetalVertexMain(std::string& output, const std::vector<sCXSHVariable>& uniforms,
                          const std::vector<sCXSHVariable>& varyings, std::string& vertexMain, sMetalStage& stage) {
  PrefixVaryings(vertexMain, varyings, std::string(), "vsout.");
  ReadVertexInputs(vertexMain, stage.inputs, std::string());
  ReadUniforms(vertexMain, uniforms, std::string());
  sCXSHFunction entry;
  entry.declaration.name = "vs_main";
  Shader::PropagateExtraParameters(stage.extraParameters, stage.parameterless, vertexMain, entry);
  Shader::ReplaceWord(vertexMain, "return;", "return vsout;", Shader::IsNotAlphanumeric);
  output +=
      "vertex VS_OUTPUT vs_main(\t const device VS_INPUT *in[[buffer(0)]],\n"
      "\t constant Uniforms &uniforms [[buffer(1)]],\n\t uint vid[[vertex_id]] )\n{\n\t thread VS_OUTPUT vsout;\n";
  output += vertexMain + "\t return vsout;\n}\n";
}

void WriteMetalPixelMain(std::string& output, const std::vector<sCXSHVariable>& uniforms,
                         const std::vector<sCXSHVariable>& varyings, std::string& pixelMain, int32_t kind,
                         sMetalStage& stage) {
  PrefixVaryings(pixelMain, varyings, std::string(), "In.");
  ReadUniforms(pixelMain, uniforms, std::string());
  sCXSHFunction entry;
  entry.declaration.name = "fs_main";
  Shader::PropagateExtraParameters(stage.extraParameters, stage.parameterless, pixelMain, entry);
  if (kind != Shader::CXSH_OUTPUT_COLOR && kind != Shader::CXSH_OUTPUT_DEPTH) return;
  const bool color = kind == Shader::CXSH_OUTPUT_COLOR;
  if (color) {
    Shader::ReplaceWord(pixelMain, "return;", "return gl_FragColor;", Shader::IsNotAlphanumeric);
  } else {
    Shader::ReplaceWord(pixelMain, "return;", "return gl_FragDepth;", Shader::IsWordBreak);
  }
  output += color ? "fragment float4 fs_main(" : "fragment float fs_main(";
  output += "\t thread PS_INPUT In[[stage_in]],\n\t constant Uniforms &uniforms [[buffer(1)]]\n";
  for (const sCXSHVariable& uniform : uniforms) {
    if (!IsTextureOrSampler(uniform.type)) continue;
    const std::string unit = std::to_string(uniform.value);
    output += "\t," + Shader::TypeNameMetal(uniform.type) + " " + uniform.name + "[[texture(" + unit + ")]]\n";
    output += "\t,sampler " + uniform.name + "_sampler [[sampler(" + unit + ")]]\n";
  }
  output += ") \n{\n\t float4 gl_FragColor=float4(0.);\n\t float gl_FragDepth;\n";
  output += pixelMain;
  output += color ? "\t return gl_FragColor;\n" : "\t return gl_FragDepth;\n";
  output += "}\n";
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
  sMetalStage metal;
  metal.vertex = stage == CXSH_STAGE_VERTEX;
  if (metal.vertex) metal.inputs = VertexInputs(vertexFormat);
  WriteMetalPreamble(output, vertexFormat);
  WriteMetalStructs(output, uniforms, varyings, metal);
  metal.stageBit = metal.vertex ? 1 : 2;
  metal.prefix = metal.vertex ? "vsout." : "In.";
  WriteMetalFunctions(output, uniforms, varyings, functions, functionUsage, metal);

  output += "//MAIN\n";
  if (metal.vertex) {
    WriteMetalVertexMain(output, uniforms, varyings, vertexMain, metal);
    return;
  }
  if (stage != CXSH_STAGE_PIXEL) return;
  WriteMetalPixelMain(output, uniforms, varyings, pixelMain, this->output, metal);
}

}  // namespace zqv
