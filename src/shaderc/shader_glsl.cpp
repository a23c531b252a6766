// The GLSL and GLSL ES targets: type names, the body rewrite and the writers
// of the desktop versions 1.20 to 4.50 and of ES 1.00 and 3.00.
#include <array>
#include <string>

#include "shaderc/complex_xml_shader.h"
#include "shaderc/shader_family.h"

namespace zqv {

namespace shader_glsl {

using Shader = cComplexXMLShader;

// GLSL texts of the type codes; code 10 depends on the device and is looked
// up on every call.
const std::array<std::string, 23>& GLSLTypeNames() {
  static const std::array<std::string, 23> names = {
      "vec2",    "vec3",      "vec4",  "mat2",        "mat3",      "mat4", "float", "int",
      "sampler", "sampler2D", "",      "samplerCube", "sampler2D", "uint", "uvec2", "uvec3",
      "uvec4",   "ivec2",     "ivec3", "ivec4",       "void",      "",     "",
  };
  return names;
}

// Codes 8, 9 and 11 are left out of the vertex stage.
bool IsSamplerType(int32_t type) {
  return type == Shader::TYPE_SAMPLER || type == Shader::TYPE_SAMPLER2D || type == Shader::TYPE_SAMPLERCUBE;
}

using shader_family::ArraySuffix;
using shader_family::RowCount;

bool StageUses(CXSHFunctionUsage& usage, const std::string& name, int32_t stage) {
  if (stage != Shader::CXSH_STAGE_VERTEX && stage != Shader::CXSH_STAGE_PIXEL) return false;
  const int32_t bit = stage == Shader::CXSH_STAGE_VERTEX ? 1 : 2;
  return (usage[name] & bit) != 0;
}

const char* const kDefineSection =
    "\n//DEFINE\n"
    "#define mul(a,b) ((b)*(a))\n"
    "#define loop(x,y,z,w) if(y<z)for(int x=y;x<z;x+=w)\n"
    "#define saturate(a) (clamp((a),0.0,1.0))\n"
    "\n";

// The seven vertex inputs; the fourth extra slot is "get_texture4" here.
// `keyword` is "in " or, for the versions without "in" on attributes,
// "attribute ".
void AppendVertexInputs(std::string& output, VERTEX_FORMAT vertexFormat, const char* keyword, bool locations) {
  const std::string types[7] = {"vec3",
                                "vec3",
                                "vec4",
                                Shader::ExtraAttributeTypeName(vertexFormat, 0),
                                Shader::ExtraAttributeTypeName(vertexFormat, 1),
                                Shader::ExtraAttributeTypeName(vertexFormat, 2),
                                Shader::ExtraAttributeTypeName(vertexFormat, 3)};
  const char* const names[7] = {"get_position", "get_normal",  "get_color",   "get_texture",
                                "get_texture2", "get_tangent", "get_texture4"};
  output += "//ATTRIBUTE\n";
  for (int location = 0; location < 7; ++location) {
    if (locations) output += "layout(location = " + std::to_string(location) + ") ";
    output += keyword + types[location] + " " + names[location] + ";\n";
  }
}

void AppendBindlessExtensions(const Shader& shader, std::string& output, bool es) {
  if (!(shader.flags & Shader::CXSH_OPTION_BINDLESS)) return;
  auto found = shader.optionValues.find(Shader::CXSH_OPTION_BINDLESS);
  if (found == shader.optionValues.end()) return;
  if (!es) {
    if (found->second == 1) {
      output += "#extension GL_ARB_bindless_texture : require\n";
    } else if (found->second == 3) {
      output += "#extension GL_NV_gpu_shader5 : require\n#extension GL_NV_bindless_texture : require\n";
    }
  } else if (found->second == 2) {
    output += "#extension GL_IMG_bindless_texture : require\n#extension GL_EXT_gpu_shader5 : require\n";
  } else if (found->second == 3) {
    output += "#extension GL_NV_bindless_texture : require\n";
  }
}

// Functions of the stage, then the entry point around the stage's main text.
void AppendFunctionsAndMain(int32_t stage, const std::list<sCXSHFunction>& functions, CXSHFunctionUsage& usage,
                            const std::string& pixelMain, const std::string& vertexMain, std::string& output, bool es) {
  output += "//FUNCTION\n";
  for (const sCXSHFunction& function : functions) {
    if (!StageUses(usage, function.declaration.name, stage)) continue;
    if (es) {
      output += Shader::PrecisionNameGLSL(function.declaration.precision) + " " +
                Shader::TypeNameGLSLES(function.declaration.type);
    } else {
      output += Shader::TypeNameGLSL(function.declaration.type);
    }
    output += " " + function.declaration.name + "(" + function.parameter + ")\n{\n" + function.body + "}\n\n";
  }
  output += "\n//MAIN\n";
  if (stage == Shader::CXSH_STAGE_VERTEX) {
    output += "void main(){\n" + vertexMain + "}\n";
  } else if (stage == Shader::CXSH_STAGE_PIXEL) {
    output += "void main(){\n" + pixelMain + "}\n";
  }
}

enum class eVaryingStyle {
  kVaryingKeyword,  // "varying vec2 uv;"
  kDirection,       // qualifier, "in"/"out"
  kLocation,        // "layout(location = n) " before the qualifier
};

struct sDesktopGLSL {
  const char* header;
  bool bindless;
  eVaryingStyle varyings;
  const char* fragmentOutput;  // null: the version writes gl_FragColor
};

void WriteDesktopGLSL(const Shader& shader, const sDesktopGLSL& version, int32_t stage,
                      const std::vector<sCXSHVariable>& uniforms, const std::vector<sCXSHVariable>& varyings,
                      const std::list<sCXSHFunction>& functions, VERTEX_FORMAT vertexFormat, CXSHFunctionUsage& usage,
                      const std::string& pixelMain, const std::string& vertexMain, std::string& output) {
  const bool vertex = stage == Shader::CXSH_STAGE_VERTEX;
  const bool pixel = stage == Shader::CXSH_STAGE_PIXEL;
  output += version.header;
  if (version.bindless) AppendBindlessExtensions(shader, output, false);
  if (vertex) {
    // GLSL 1.20 takes no "in" on vertex inputs.
    AppendVertexInputs(output, vertexFormat, version.varyings == eVaryingStyle::kVaryingKeyword ? "attribute " : "in ",
                       version.varyings == eVaryingStyle::kLocation);
  }
  output += kDefineSection;

  output += "//UNIFROM\n";
  for (const sCXSHVariable& uniform : uniforms) {
    if (vertex && IsSamplerType(uniform.type)) continue;
    output += "uniform " + Shader::TypeNameGLSL(uniform.type) + " " + uniform.name + ArraySuffix(uniform.size) + ";\n";
  }

  output += "\n//VARYING\n";
  int32_t location = 0;
  for (const sCXSHVariable& varying : varyings) {
    if (varying.type == Shader::TYPE_NONE) continue;
    const std::string declaration =
        Shader::TypeNameGLSL(varying.type) + " " + varying.name + ArraySuffix(varying.size) + ";\n";
    if (version.varyings == eVaryingStyle::kVaryingKeyword) {
      output += "varying " + declaration;
      continue;
    }
    if (version.varyings == eVaryingStyle::kLocation) {
      output += "layout(location = " + std::to_string(location) + ") ";
      location += RowCount(varying.type) * (varying.size > 1 ? varying.size : 1);
    }
    output += Shader::InterpolationNameGLSL(varying.interpolation) + " " + (pixel ? "in " : "out ") + declaration;
  }
  if (pixel && version.fragmentOutput != nullptr) output += version.fragmentOutput;

  AppendFunctionsAndMain(stage, functions, usage, pixelMain, vertexMain, output, false);
}

// A precision line; none for an unset precision.
void AppendPrecision(std::string& output, int32_t precision, const char* type) {
  const std::string& name = Shader::PrecisionNameGLSL(precision);
  if (!name.empty()) output += "precision " + name + " " + type + ";\n";
}

void WriteGLSLES(const Shader& shader, bool es3, int32_t stage, const std::vector<sCXSHVariable>& uniforms,
                 const std::vector<sCXSHVariable>& varyings, const std::list<sCXSHFunction>& functions,
                 VERTEX_FORMAT vertexFormat, CXSHFunctionUsage& usage, const std::string& pixelMain,
                 const std::string& vertexMain, std::string& output) {
  const bool vertex = stage == Shader::CXSH_STAGE_VERTEX;
  const bool pixel = stage == Shader::CXSH_STAGE_PIXEL;
  output += es3 ? "#version 300 es\n#define CXSH_GLSL_ES 1\n#define CXSH_GLSL_ES3 1\n"
                : "#version 100\n#define CXSH_GLSL_ES 1\n#define CXSH_GLSL_ES2 1\n";
  if (es3) AppendBindlessExtensions(shader, output, true);

  // Each stage takes its own section and each line its own kind's
  // precision (the pixel section's low default would put vertex positions
  // at low precision). A fragment shader has no default float precision, so
  // an unset one falls back to medium there.
  if (vertex || pixel) {
    const std::array<int32_t, 3>& precision = vertex ? shader.vertexPrecision : shader.pixelPrecision;
    int32_t floatPrecision = precision[1];
    if (pixel && floatPrecision == Shader::CXSH_PRECISION_UNSPECIFIED) floatPrecision = Shader::CXSH_PRECISION_MEDIUM;
    AppendPrecision(output, floatPrecision, "float");
    AppendPrecision(output, precision[0], "int");
    // No matrix lines: GLSL ES takes default precisions for float, int and
    // samplers only, and rejects a "precision ... mat4;" line. Matrices
    // follow the float precision.
  }

  // ES 1.00 takes no "in" on vertex inputs.
  if (vertex) AppendVertexInputs(output, vertexFormat, es3 ? "in " : "attribute ", false);
  output += kDefineSection;

  output += "//UNIFROM\n";
  for (const sCXSHVariable& uniform : uniforms) {
    if (vertex && IsSamplerType(uniform.type)) continue;
    output += "uniform ";
    if (uniform.precision != Shader::CXSH_PRECISION_UNSPECIFIED) {
      output += Shader::PrecisionNameGLSL(uniform.precision) + " ";
    }
    output += Shader::TypeNameGLSLES(uniform.type) + " " + uniform.name + ArraySuffix(uniform.size) + ";\n";
  }

  output += "\n//VARYING\n";
  for (const sCXSHVariable& varying : varyings) {
    if (varying.type == Shader::TYPE_NONE) continue;
    const std::string declaration =
        Shader::TypeNameGLSLES(varying.type) + " " + varying.name + ArraySuffix(varying.size) + ";\n";
    if (!es3) {
      output += "varying " + declaration;
      continue;
    }
    output += Shader::InterpolationNameGLSL(varying.interpolation) + " " + (pixel ? "in " : "out ") +
              Shader::PrecisionNameGLSL(varying.precision) + " " + declaration;
  }
  if (pixel && es3) output += "out vec4 _glext_FragColor;\n";

  AppendFunctionsAndMain(stage, functions, usage, pixelMain, vertexMain, output, true);
}

}  // namespace shader_glsl

std::string cComplexXMLShader::TypeNameGLSL(int32_t type) {
  if (type == TYPE_SAMPLER2D_HANDLE) {
    switch (QueryBindlessKind()) {
      case 1: return "uvec2";
      case 3: return "uint64_t";
      default: return std::string();
    }
  }
  if (type < 0 || type > TYPE_NONE) return std::string();
  return shader_glsl::GLSLTypeNames()[static_cast<size_t>(type)];
}

std::string cComplexXMLShader::TypeNameGLSLES(int32_t type) {
  if (type == TYPE_SAMPLER2D_HANDLE) return "sampler2D";
  if (type < 0 || type > TYPE_NONE) return std::string();
  return shader_glsl::GLSLTypeNames()[static_cast<size_t>(type)];
}

const std::string& cComplexXMLShader::InterpolationNameGLSL(int32_t interpolation) {
  static const std::array<std::string, 3> names = {"", "noperspective", "flat"};
  if (interpolation < 0 || interpolation > 2) return names[0];
  return names[static_cast<size_t>(interpolation)];
}

const std::string& cComplexXMLShader::PrecisionNameGLSL(int32_t precision) {
  static const std::array<std::string, 4> names = {"lowp", "mediump", "highp", ""};
  if (precision < 0 || precision > 2) return names[3];
  return names[static_cast<size_t>(precision)];
}

void cComplexXMLShader::CodeToGLSL(std::string& code, const CXSHReplacementMap& replacements,
                                   const CXSHReplacementMap& suffixReplacements) {
  for (int32_t type = 0; type < TYPE_NONE; ++type) {
    ReplaceWord(code, TypeNameDialect(type), TypeNameGLSL(type), IsDelimiter);
  }
  ApplyReplacements(code, replacements, suffixReplacements);
}

#define CXSH_WRITER_ARGUMENTS                                                                                  \
  const int32_t &stage, std::vector<sCXSHVariable>&uniforms, std::vector<sCXSHVariable>&varyings,              \
      std::list<sCXSHFunction>&functions, const VERTEX_FORMAT &vertexFormat, CXSHFunctionUsage &functionUsage, \
      std::string &pixelMain, std::string &vertexMain, std::string &output
#define CXSH_DESKTOP_WRITER(name, ...)                                                                               \
  void cComplexXMLShader::name(CXSH_WRITER_ARGUMENTS) const {                                                        \
    static const shader_glsl::sDesktopGLSL version = {__VA_ARGS__};                                                  \
    shader_glsl::WriteDesktopGLSL(*this, version, stage, uniforms, varyings, functions, vertexFormat, functionUsage, \
                                  pixelMain, vertexMain, output);                                                    \
  }

CXSH_DESKTOP_WRITER(GenerateGLSL120, "#version 120\n#define CXSH_GLSL 1\n#define CXSH_GLSL_120 1\n", false,
                    shader_glsl::eVaryingStyle::kVaryingKeyword, nullptr)
CXSH_DESKTOP_WRITER(GenerateGLSL130, "#version 130\n#define CXSH_GLSL 1\n#define CXSH_GLSL_130 1\n", true,
                    shader_glsl::eVaryingStyle::kDirection, "out vec4 _glext_FragColor;\n")
CXSH_DESKTOP_WRITER(GenerateGLSL140, "#version 140\n#define CXSH_GLSL 1\n#define CXSH_GLSL_140 1\n", true,
                    shader_glsl::eVaryingStyle::kDirection, "out vec4 _glext_FragColor;\n")
CXSH_DESKTOP_WRITER(GenerateGLSL330,
                    "#version 330 core\n#define CXSH_GLSL 1\n#define CXSH_GLSL_330 1\n"
                    "#extension GL_ARB_separate_shader_objects : enable\n",
                    true, shader_glsl::eVaryingStyle::kLocation, "layout(location = 0) out vec4 _glext_FragColor;\n")
CXSH_DESKTOP_WRITER(GenerateGLSL400,
                    "#version 400\n#define CXSH_GLSL 1\n#define CXSH_GLSL_400 1\n"
                    "#extension GL_ARB_separate_shader_objects : enable\n",
                    true, shader_glsl::eVaryingStyle::kLocation, "layout(location = 0) out vec4 _glext_FragColor;\n")
CXSH_DESKTOP_WRITER(GenerateGLSL450, "#version 450\n#define CXSH_GLSL 1\n#define CXSH_GLSL_450 1\n", true,
                    shader_glsl::eVaryingStyle::kLocation, "layout(location = 0) out vec4 _glext_FragColor;\n")

void cComplexXMLShader::GenerateGLSLES2(CXSH_WRITER_ARGUMENTS) const {
  shader_glsl::WriteGLSLES(*this, false, stage, uniforms, varyings, functions, vertexFormat, functionUsage, pixelMain,
                           vertexMain, output);
}

void cComplexXMLShader::GenerateGLSLES3(CXSH_WRITER_ARGUMENTS) const {
  shader_glsl::WriteGLSLES(*this, true, stage, uniforms, varyings, functions, vertexFormat, functionUsage, pixelMain,
                           vertexMain, output);
}

}  // namespace zqv
