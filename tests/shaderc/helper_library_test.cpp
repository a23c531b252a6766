#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shaderc/complex_xml_shader.h"
#include "shaderc_test_support.h"

using namespace zqv;

namespace {

using shadertest::Signatures;
using Shader = cComplexXMLShader;
using Strings = std::vector<std::string>;

// A description with only the built-in uniforms, plus the given ones.
class HelperLibraryTest : public testing::Test {
 protected:
  std::list<sCXSHFunction> Generate(int32_t type) {
    std::list<sCXSHFunction> functions = shader.functions;
    shader.HelperLibrary(type, functions);
    return functions;
  }
  const sCXSHFunction* Find(const std::list<sCXSHFunction>& functions, const std::string& signature) {
    for (const sCXSHFunction& f : functions) {
      if (f.declaration.name + "(" + f.parameter + ")" == signature) return &f;
    }
    return nullptr;
  }

  cComplexXMLShader shader{"h/none"};
};

const Strings kCommonTail = {
    "getDynamicArray_ScaleVector(int i)",
    "getDynamicArray_PositionOpacityVector(int i)",
    "getDynamicArray_QuaterionVector(int i)",
    "getDynamicArray_SkinningMatrix(int i)",
    "textureAtlasBorder(sampler2D tex, vec2 texcoords)",
    "textureAtlas(sampler2D tex, vec2 texcoords)",
    "QuatToMat4(vec4 quat, vec3 pos, vec3 scale)",
    "QuatToMat4(vec4 quat, vec3 pos)",
    "calculateSkinningQuaterion(vec4 originalPosition, vec4 matrixID, vec3 matrixWeight)",
    "calculateSkinningNormal(vec3 originalNormal, vec4 matrixID, vec3 matrixWeight)",
    "calculateSkinning(vec3 originalPosition, vec4 matrixID, vec3 matrixWeight)",
    "own()",
};

Strings Joined(Strings head, const Strings& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

TEST_F(HelperLibraryTest, GLSLListPutsHelpersBeforeTheDescriptionsFunctions) {
  shader.functions.push_back({});
  shader.functions.back().declaration.name = "own";
  const Strings glslHead = {"_length(vec4 n)",    "_length(vec3 n)",    "_length(vec2 n)",
                            "_normalize(vec4 n)", "_normalize(vec3 n)", "_normalize(vec2 n)",
                            "length2(vec2 n)",    "length2(vec3 n)",    "length2(vec4 n)"};
  for (int32_t type : {2, 3, 4, 5, 6, 7, 8, 9}) {
    EXPECT_EQ(Signatures(Generate(type)), Joined(glslHead, kCommonTail)) << "type " << type;
  }
  // The description itself gains nothing.
  EXPECT_EQ(shader.functions.size(), 1u);
  // Targets the compiler does not know get only the common helpers.
  EXPECT_EQ(Signatures(Generate(12)), Joined({"length2(vec2 n)", "length2(vec3 n)", "length2(vec4 n)"}, kCommonTail));
}

TEST_F(HelperLibraryTest, HLSLAndMetalGetConversions) {
  shader.functions.push_back({});
  shader.functions.back().declaration.name = "own";
  const Strings conversions = {
      "mod(vec2 x, vec2 y)", "mod(float x, float y)", "uintC(uint a)",   "uintC(float a)",  "uintC(vec2 a)",
      "uintC(uvec2 a)",      "uintC(vec3 a)",         "uintC(uvec3 a)",  "uintC(vec4 a)",   "uintC(uvec4 a)",
      "intC(float a)",       "intC(vec2 a)",          "intC(vec3 a)",    "intC(vec4 a)",    "floatC(int a)",
      "floatC(float a)",     "floatC(vec2 a)",        "floatC(vec3 a)",  "floatC(vec4 a)",  "uvec2C(uint a)",
      "uvec2C(float a)",     "uvec2C(vec2 a)",        "uvec2C(uvec2 a)", "uvec2C(vec3 a)",  "uvec2C(uvec3 a)",
      "uvec2C(vec4 a)",      "uvec2C(uvec4 a)",       "vec2C(float a)",  "vec2C(vec2 a)",   "vec2C(vec3 a)",
      "vec2C(vec4 a)",       "uvec3C(uint a)",        "uvec3C(float a)", "uvec3C(vec3 a)",  "uvec3C(uvec3 a)",
      "uvec3C(vec4 a)",      "uvec3C(uvec4 a)",       "vec3C(float a)",  "vec3C(vec3 a)",   "vec3C(vec4 a)",
      "uvec4C(uint a)",      "uvec4C(float a)",       "uvec4C(vec4 a)",  "uvec4C(uvec4 a)", "vec4C(float a)",
      "vec4C(vec4 a)",       "mat2C(mat3 a)",         "mat2C(mat4 a)"};
  const Strings length2 = {"length2(vec2 n)", "length2(vec3 n)", "length2(vec4 n)"};
  const Strings hlsl11Head = {"atan(float x, float y)", "_length(vec4 n)",    "_length(vec3 n)",   "_length(vec2 n)",
                              "_normalize(vec4 n)",     "_normalize(vec3 n)", "_normalize(vec2 n)"};

  Strings hlsl9 = Joined(Joined(conversions, {"mat3C(mat4 a)"}), Joined(length2, kCommonTail));
  EXPECT_EQ(Signatures(Generate(0)), hlsl9);
  for (int32_t type : {1, 10}) EXPECT_EQ(Signatures(Generate(type)), Joined(hlsl11Head, hlsl9)) << type;

  std::list<sCXSHFunction> metal = Generate(11);
  EXPECT_EQ(Signatures(metal), Joined(Joined(conversions, {"mat4C(float a11, float a21, float a31, float a41, "
                                                           "float a12, float a22, float a32, float a42, float a13, "
                                                           "float a23, float a33, float a43, float a14, float a24, "
                                                           "float a34, float a44)",
                                                           "mat3C(mat4 a)"}),
                                      Joined(length2, kCommonTail)));

  std::list<sCXSHFunction> hlsl = Generate(1);
  EXPECT_EQ(Find(hlsl, "mat3C(mat4 a)")->body, "return (mat3)a;");
  EXPECT_EQ(Find(hlsl, "atan(float x, float y)")->body, "return atan2(y,x);");
  EXPECT_EQ(Find(hlsl, "uvec3C(vec4 a)")->body, "return a.rgb;");
  EXPECT_EQ(Find(hlsl, "uvec3C(vec4 a)")->declaration.type, Shader::TYPE_UVEC3);
  EXPECT_EQ(Find(hlsl, "uintC(vec2 a)")->body, "return round(a.r);");
  EXPECT_EQ(Find(hlsl, "uintC(uint a)")->body, "return round(a);");
  EXPECT_EQ(Find(hlsl, "floatC(int a)")->body, "return a;");
  EXPECT_EQ(Find(hlsl, "mod(vec2 x, vec2 y)")->body, "return x - y * floor(x / y);");
  EXPECT_EQ(Find(hlsl, "mod(vec2 x, vec2 y)")->declaration.type, Shader::TYPE_VEC2);
  EXPECT_EQ(Find(metal, "mat3C(mat4 a)")->body, "return float3x3(a[0].xyz,a[1].xyz,a[2].xyz);");
}

TEST_F(HelperLibraryTest, ArrayAccessorsClampOrSearch) {
  shader.uniforms.insert(shader.uniforms.begin(),
                         {{"One", Shader::TYPE_VEC4, 0, 1, 1, 0, 0, 0}, {"Pair", Shader::TYPE_MAT3, 0, 2, 1, 0, 0, 0}});
  std::list<sCXSHFunction> glsl = Generate(Shader::SHADER_COMPILE_GLSL_330);
  EXPECT_EQ(Find(glsl, "getDynamicArray_One(int i)"), nullptr);
  const sCXSHFunction* pair = Find(glsl, "getDynamicArray_Pair(int i)");
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair->body, "i = clamp(i, 0,2 - 1);\nreturn Pair[i];\n");
  // GLSL 1.20 has no integer clamp.
  EXPECT_EQ(Find(Generate(Shader::SHADER_COMPILE_GLSL_120), "getDynamicArray_Pair(int i)")->body,
            "i = int(clamp(float(i), 0.0, float(2 - 1)));\nreturn Pair[i];\n");
  EXPECT_EQ(pair->declaration.type, Shader::TYPE_MAT3);
  EXPECT_EQ(pair->declaration.precision, 3);

  for (int32_t type : {Shader::SHADER_COMPILE_GLSL_ES2, Shader::SHADER_COMPILE_GLSL_ES3}) {
    std::list<sCXSHFunction> es = Generate(type);
    EXPECT_EQ(Find(es, "getDynamicArray_SkinningMatrix(int i)")->body,
              "for (int k = 0; k <= i && k < 32; ++k)\n\tif (i == k)\n\t\treturn SkinningMatrix[k];\n"
              "return SkinningMatrix[0];\n");
  }

  // Without arrays there are no accessors, though the skinning helpers still call one.
  shader.uniforms.clear();
  for (const sCXSHFunction& f : Generate(Shader::SHADER_COMPILE_GLSL_330)) {
    EXPECT_NE(f.declaration.name.rfind("getDynamicArray_", 0), 0u) << f.declaration.name;
  }
}

TEST_F(HelperLibraryTest, SkinningAndAtlasBodies) {
  std::list<sCXSHFunction> functions = Generate(Shader::SHADER_COMPILE_GLSL_120);
  EXPECT_EQ(Find(functions, "calculateSkinning(vec3 originalPosition, vec4 matrixID, vec3 matrixWeight)")->body,
            "vec4 vertexPosition = vec4(originalPosition, 1.0);vec4 position = vec4(0.0);\n"
            "position += mul(getDynamicArray_SkinningMatrix(int(matrixID.r*255.0)), vertexPosition) * "
            "matrixWeight.x;\n"
            "position += mul(getDynamicArray_SkinningMatrix(int(matrixID.g*255.0)), vertexPosition) * "
            "matrixWeight.y;\n"
            "position += mul(getDynamicArray_SkinningMatrix(int(matrixID.b*255.0)), vertexPosition) * "
            "matrixWeight.z;\n"
            "//position += mul(getDynamicArray_skinningMatrix(int(matrixID.a/255.0)), vertexPosition) * "
            "matrixWeight.w;\n"
            "return position.xyz;\n");
  EXPECT_EQ(Find(functions, "calculateSkinningNormal(vec3 originalNormal, vec4 matrixID, vec3 matrixWeight)")->body,
            "vec4 vertexNormal = vec4(originalNormal, 0.0);vec4 position = vec4(0.0);\n"
            "position += mul(getDynamicArray_SkinningMatrix(int(matrixID.r*255.0)), vertexNormal) * matrixWeight.x;\n"
            "position += mul(getDynamicArray_SkinningMatrix(int(matrixID.g*255.0)), vertexNormal) * matrixWeight.y;\n"
            "position += mul(getDynamicArray_SkinningMatrix(int(matrixID.b*255.0)), vertexNormal) * matrixWeight.z;\n"
            "//position += mul(getDynamicArray_skinningMatrix(int(matrixID.a/255.0)), vertexNormal) * "
            "matrixWeight.w;\n"
            "return position.xyz;\n");
  const std::string quaternion =
      Find(functions, "calculateSkinningQuaterion(vec4 originalPosition, vec4 matrixID, vec3 matrixWeight)")->body;
  EXPECT_EQ(quaternion.rfind("vec4 position = vec4(0.0);\nint id = 0;\nid = int(ceil(matrixID.r*255.0));\nposi", 0),
            0u);
  EXPECT_NE(quaternion.find("id = int(ceil(matrixID.b*255.0));\nposition += mul(QuatToMat4("
                            "getDynamicArray_SkinningQuaterionVector(id), getDynamicArray_SkinningPositionVector(id)"
                            ".xyz, getDynamicArray_SkinningScaleVector(id)), originalPosition) * matrixWeight.z;\n"
                            "return position;\n"),
            std::string::npos);

  const std::string rotation = Find(functions, "QuatToMat4(vec4 quat, vec3 pos)")->body;
  EXPECT_EQ(rotation.rfind("mat4 m;\nfloat xx2 = 2.0f * quat.x * quat.x;\n", 0), 0u);
  EXPECT_NE(rotation.find("m._21 = 2.0f * (quat.x * quat.y - quat.w * quat.z);"), std::string::npos);
  EXPECT_LT(rotation.find("m._41 = 0.0;"), rotation.find("m._12 ="));
  EXPECT_NE(rotation.find("m._44 = 1.0;\nreturn m;\n"), std::string::npos);
  const std::string scaled = Find(functions, "QuatToMat4(vec4 quat, vec3 pos, vec3 scale)")->body;
  EXPECT_EQ(scaled, "mat4 m, s;\n" + rotation.substr(8, rotation.size() - 8 - 10) +
                        "s = mat4(scale.x, 0.0, 0.0, 0.0,\n\t\t0.0, scale.y, 0.0, 0.0,\n\t\t0.0, 0.0, scale.z, 0.0,\n"
                        "\t\t0.0, 0.0, 0.0, 1.0);\nreturn mul(m, s);\n");

  EXPECT_EQ(Find(functions, "textureAtlas(sampler2D tex, vec2 texcoords)")->body,
            "return texture2D(tex, clamp(texcoords * AtlasSize + AtlasDelta.xy, AtlasDimension.xy, "
            "AtlasDimension.zw));");
  EXPECT_EQ(Find(functions, "textureAtlasBorder(sampler2D tex, vec2 texcoords)")->body,
            "vec2 delta = clamp(texcoords * AtlasSize + AtlasDelta.xy, AtlasDimension.xy, AtlasDimension.zw);\n"
            "if (min(abs(delta.x - AtlasDimension.x), min(abs(delta.y - AtlasDimension.y), min(abs(delta.x - "
            "AtlasDimension.z), abs(delta.y - AtlasDimension.w)))) < 0.00001)\n\treturn vec4(0.0, 0.0, 0.0, 0.0);\n"
            "return texture2D(tex, delta);\n");
  EXPECT_EQ(Find(functions, "_normalize(vec3 n)")->body, "return n*inversesqrt(dot(n,n)); ");
  EXPECT_EQ(Find(functions, "_length(vec2 n)")->body, "return sqrt(dot(n,n)); ");
  EXPECT_EQ(Find(functions, "length2(vec4 n)")->body, "return dot(n,n); ");
  EXPECT_EQ(Find(functions, "length2(vec4 n)")->declaration.type, Shader::TYPE_FLOAT);
}

}  // namespace
