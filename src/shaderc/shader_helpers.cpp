// The helper functions every compile adds in front of the description's own:
// skinning, atlas lookups, safe array access, vector helpers and, for the
// HLSL family and Metal, the conversions that stand in for GLSL constructors.
#include <string>

#include "shaderc/complex_xml_shader.h"
#include "shaderc/shader_targets.h"

namespace zqv {

namespace shader_helpers {

using Shader = cComplexXMLShader;

// Helpers go to the front one by one, so each ends up behind the helpers it
// calls, and all of them ahead of the description's functions.
class cHelperList {
 public:
  explicit cHelperList(std::list<sCXSHFunction>& functions) : m_functions(functions) {}

  void Add(const std::string& name, int32_t returnType, const std::string& parameter, const std::string& body) {
    sCXSHFunction function;
    function.declaration.name = name;
    function.declaration.type = returnType;
    function.declaration.size = 0;
    function.declaration.precision = Shader::CXSH_PRECISION_UNSPECIFIED;
    function.parameter = parameter;
    function.body = body;
    m_functions.push_front(std::move(function));
  }

  // One overload per parameter type, each "<type> a" with its own body.
  void AddConversions(const std::string& name, int32_t returnType,
                      std::initializer_list<std::pair<int32_t, const char*>> overloads) {
    for (const auto& [parameterType, body] : overloads) {
      Add(name, returnType, Shader::TypeNameDialect(parameterType) + " a", body);
    }
  }

 private:
  std::list<sCXSHFunction>& m_functions;
};

std::string MatrixSkinningBody(const std::string& vertex, const std::string& original, const char* w) {
  std::string body = "vec4 " + vertex + " = vec4(" + original + ", " + w + ");vec4 position = vec4(0.0);\n";
  const char* const components[3][2] = {{"r", "x"}, {"g", "y"}, {"b", "z"}};
  for (const auto& c : components) {
    body += std::string("position += mul(getDynamicArray_SkinningMatrix(int(matrixID.") + c[0] + "*255.0)), " + vertex +
            ") * matrixWeight." + c[1] + ";\n";
  }
  body += "//position += mul(getDynamicArray_skinningMatrix(int(matrixID.a/255.0)), " + vertex +
          ") * matrixWeight.w;\nreturn position.xyz;\n";
  return body;
}

std::string QuaternionSkinningBody() {
  std::string body = "vec4 position = vec4(0.0);\nint id = 0;\n";
  const char* const components[3][2] = {{"r", "x"}, {"g", "y"}, {"b", "z"}};
  for (const auto& c : components) {
    body += std::string("id = int(ceil(matrixID.") + c[0] + "*255.0));\n";
    body += std::string(
                "position += mul(QuatToMat4(getDynamicArray_SkinningQuaterionVector(id), "
                "getDynamicArray_SkinningPositionVector(id).xyz, getDynamicArray_SkinningScaleVector(id)), "
                "originalPosition) * matrixWeight.") +
            c[1] + ";\n";
  }
  body += "return position;\n";
  return body;
}

// The rotation and translation of a unit quaternion and a position, set
// column by column through the element suffixes.
std::string QuaternionMatrixElements() {
  return "float xx2 = 2.0f * quat.x * quat.x;\n"
         "float yy2 = 2.0f * quat.y * quat.y;\n"
         "float zz2 = 2.0f * quat.z * quat.z;\n"
         "m._11 = 1.0f - yy2 - zz2;\n"
         "m._21 = 2.0f * (quat.x * quat.y - quat.w * quat.z);\n"
         "m._31 = 2.0f * (quat.x * quat.z + quat.w * quat.y);\n"
         "m._41 = 0.0;\n"
         "m._12 = 2.0f * (quat.x * quat.y + quat.w * quat.z);\n"
         "m._22 = 1.0f - xx2 - zz2;\n"
         "m._32 = 2.0f * (quat.y * quat.z - quat.w * quat.x);\n"
         "m._42 = 0.0;\n"
         "m._13 = 2.0f * (quat.x * quat.z - quat.w * quat.y);\n"
         "m._23 = 2.0f * (quat.y * quat.z + quat.w * quat.x);\n"
         "m._33 = 1.0f - xx2 - yy2;\n"
         "m._43 = 0.0;\n"
         "m._14 = pos.x;\n"
         "m._24 = pos.y;\n"
         "m._34 = pos.z;\n"
         "m._44 = 1.0;\n";
}

const char* const kAtlasCoordinates =
    "clamp(texcoords * AtlasSize + AtlasDelta.xy, AtlasDimension.xy, AtlasDimension.zw)";

void AddVectorHelpers(cHelperList& list) {
  const char* const normalizeBody = "return n*inversesqrt(dot(n,n)); ";
  const char* const lengthBody = "return sqrt(dot(n,n)); ";
  list.Add("_normalize", Shader::TYPE_VEC2, "vec2 n", normalizeBody);
  list.Add("_normalize", Shader::TYPE_VEC3, "vec3 n", normalizeBody);
  list.Add("_normalize", Shader::TYPE_VEC4, "vec4 n", normalizeBody);
  list.Add("_length", Shader::TYPE_FLOAT, "vec2 n", lengthBody);
  list.Add("_length", Shader::TYPE_FLOAT, "vec3 n", lengthBody);
  list.Add("_length", Shader::TYPE_FLOAT, "vec4 n", lengthBody);
}

void AddConversionList(cHelperList& list) {
  const char* const same = "return a;";
  const char* const rgb = "return a.rgb;";
  const char* const rg = "return a.rg;";
  const char* const r = "return a.r;";
  const char* const roundR = "return round(a.r);";
  const char* const roundA = "return round(a);";
  list.AddConversions("mat2C", Shader::TYPE_MAT2, {{Shader::TYPE_MAT4, same}, {Shader::TYPE_MAT3, same}});
  list.AddConversions("vec4C", Shader::TYPE_VEC4, {{Shader::TYPE_VEC4, same}, {Shader::TYPE_FLOAT, same}});
  list.AddConversions(
      "uvec4C", Shader::TYPE_UVEC4,
      {{Shader::TYPE_UVEC4, same}, {Shader::TYPE_VEC4, same}, {Shader::TYPE_FLOAT, same}, {Shader::TYPE_UINT, same}});
  list.AddConversions("vec3C", Shader::TYPE_VEC3,
                      {{Shader::TYPE_VEC4, rgb}, {Shader::TYPE_VEC3, same}, {Shader::TYPE_FLOAT, same}});
  list.AddConversions("uvec3C", Shader::TYPE_UVEC3,
                      {{Shader::TYPE_UVEC4, rgb},
                       {Shader::TYPE_VEC4, rgb},
                       {Shader::TYPE_UVEC3, same},
                       {Shader::TYPE_VEC3, same},
                       {Shader::TYPE_FLOAT, same},
                       {Shader::TYPE_UINT, same}});
  list.AddConversions(
      "vec2C", Shader::TYPE_VEC2,
      {{Shader::TYPE_VEC4, rg}, {Shader::TYPE_VEC3, rg}, {Shader::TYPE_VEC2, same}, {Shader::TYPE_FLOAT, same}});
  list.AddConversions("uvec2C", Shader::TYPE_UVEC2,
                      {{Shader::TYPE_UVEC4, rg},
                       {Shader::TYPE_VEC4, rg},
                       {Shader::TYPE_UVEC3, rg},
                       {Shader::TYPE_VEC3, rg},
                       {Shader::TYPE_UVEC2, same},
                       {Shader::TYPE_VEC2, same},
                       {Shader::TYPE_FLOAT, same},
                       {Shader::TYPE_UINT, same}});
  list.AddConversions("floatC", Shader::TYPE_FLOAT,
                      {{Shader::TYPE_VEC4, r},
                       {Shader::TYPE_VEC3, r},
                       {Shader::TYPE_VEC2, r},
                       {Shader::TYPE_FLOAT, same},
                       {Shader::TYPE_INT, same}});
  list.AddConversions("intC", Shader::TYPE_INT,
                      {{Shader::TYPE_VEC4, roundR},
                       {Shader::TYPE_VEC3, roundR},
                       {Shader::TYPE_VEC2, roundR},
                       {Shader::TYPE_FLOAT, roundA}});
  list.AddConversions("uintC", Shader::TYPE_UINT,
                      {{Shader::TYPE_UVEC4, roundR},
                       {Shader::TYPE_VEC4, roundR},
                       {Shader::TYPE_UVEC3, roundR},
                       {Shader::TYPE_VEC3, roundR},
                       {Shader::TYPE_UVEC2, roundR},
                       {Shader::TYPE_VEC2, roundR},
                       {Shader::TYPE_FLOAT, roundA},
                       {Shader::TYPE_UINT, roundA}});
  const char* const modBody = "return x - y * floor(x / y);";
  list.Add("mod", Shader::TYPE_FLOAT, "float x, float y", modBody);
  list.Add("mod", Shader::TYPE_VEC2, "vec2 x, vec2 y", modBody);
}

// Array access that cannot leave the array. GLSL ES 2 only allows
// constant-bounded loops to index uniform arrays, so it searches.
void AddArrayGetters(cHelperList& list, int32_t type, const std::vector<sCXSHVariable>& uniforms) {
  const bool es = type == Shader::SHADER_COMPILE_GLSL_ES2 || type == Shader::SHADER_COMPILE_GLSL_ES3;
  for (const sCXSHVariable& uniform : uniforms) {
    if (uniform.size <= 1) continue;
    const std::string length = std::to_string(uniform.size);
    const std::string& name = uniform.name;
    std::string body;
    if (es) {
      body = "for (int k = 0; k <= i && k < " + length + "; ++k)\n\tif (i == k)\n\t\treturn " + name + "[k];\nreturn " +
             name + "[0];\n";
    } else if (type == Shader::SHADER_COMPILE_GLSL_120) {
      // GLSL 1.20 has no integer clamp; the float one is exact in this range.
      body = "i = int(clamp(float(i), 0.0, float(" + length + " - 1)));\nreturn " + name + "[i];\n";
    } else {
      body = "i = clamp(i, 0," + length + " - 1);\nreturn " + name + "[i];\n";
    }
    list.Add("getDynamicArray_" + name, uniform.type, "int i", body);
  }
}

}  // namespace shader_helpers

void cComplexXMLShader::HelperLibrary(int32_t type, std::list<sCXSHFunction>& functionList) const {
  using namespace shader_helpers;
  cHelperList list(functionList);

  // Skinning with bone matrices: the bone indices come as the red, green and
  // blue of a normalised colour, three bones at most.
  list.Add("calculateSkinning", TYPE_VEC3, "vec3 originalPosition, vec4 matrixID, vec3 matrixWeight",
           MatrixSkinningBody("vertexPosition", "originalPosition", "1.0"));
  list.Add("calculateSkinningNormal", TYPE_VEC3, "vec3 originalNormal, vec4 matrixID, vec3 matrixWeight",
           MatrixSkinningBody("vertexNormal", "originalNormal", "0.0"));
  list.Add("calculateSkinningQuaterion", TYPE_VEC4, "vec4 originalPosition, vec4 matrixID, vec3 matrixWeight",
           QuaternionSkinningBody());
  list.Add("QuatToMat4", TYPE_MAT4, "vec4 quat, vec3 pos", "mat4 m;\n" + QuaternionMatrixElements() + "return m;\n");
  list.Add("QuatToMat4", TYPE_MAT4, "vec4 quat, vec3 pos, vec3 scale",
           "mat4 m, s;\n" + QuaternionMatrixElements() +
               "s = mat4(scale.x, 0.0, 0.0, 0.0,\n\t\t0.0, scale.y, 0.0, 0.0,\n\t\t0.0, 0.0, scale.z, 0.0,\n"
               "\t\t0.0, 0.0, 0.0, 1.0);\nreturn mul(m, s);\n");
  list.Add("textureAtlas", TYPE_VEC4, "sampler2D tex, vec2 texcoords",
           std::string("return texture2D(tex, ") + kAtlasCoordinates + ");");
  // A lookup on the very edge of its atlas entry gives transparent black.
  list.Add("textureAtlasBorder", TYPE_VEC4, "sampler2D tex, vec2 texcoords",
           std::string("vec2 delta = ") + kAtlasCoordinates +
               ";\nif (min(abs(delta.x - AtlasDimension.x), min(abs(delta.y - AtlasDimension.y), "
               "min(abs(delta.x - AtlasDimension.z), abs(delta.y - AtlasDimension.w)))) < 0.00001)\n"
               "\treturn vec4(0.0, 0.0, 0.0, 0.0);\nreturn texture2D(tex, delta);\n");

  AddArrayGetters(list, type, uniforms);

  const char* const length2Body = "return dot(n,n); ";
  list.Add("length2", TYPE_FLOAT, "vec4 n", length2Body);
  list.Add("length2", TYPE_FLOAT, "vec3 n", length2Body);
  list.Add("length2", TYPE_FLOAT, "vec2 n", length2Body);

  if (shader_targets::IsAnyGLSL(type)) {
    AddVectorHelpers(list);
    return;
  }
  switch (type) {
    case SHADER_COMPILE_METAL:
      list.Add("mat3C", TYPE_MAT3, "mat4 a", "return float3x3(a[0].xyz,a[1].xyz,a[2].xyz);");
      list.Add("mat4C", TYPE_MAT4,
               "float a11, float a21, float a31, float a41, float a12, float a22, float a32, float a42, "
               "float a13, float a23, float a33, float a43, float a14, float a24, float a34, float a44",
               "mat4 a;\na[0] = vec4(a11, a21, a31, a41);\na[1] = vec4(a12, a22, a32, a42);\n"
               "a[2] = vec4(a13, a23, a33, a43);\na[3] = vec4(a14, a24, a34, a44);\nreturn a;");
      AddConversionList(list);
      return;
    case SHADER_COMPILE_HLSL_9:
    case SHADER_COMPILE_HLSL_11:
    case SHADER_COMPILE_PSSL:
      list.Add("mat3C", TYPE_MAT3, "mat4 a", "return (mat3)a;");
      AddConversionList(list);
      if (type == SHADER_COMPILE_HLSL_9) return;
      AddVectorHelpers(list);
      list.Add("atan", TYPE_FLOAT, "float x, float y", "return atan2(y,x);");
      return;
    default: return;
  }
}

}  // namespace zqv
