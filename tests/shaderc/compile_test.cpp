// The compile driver and the stage usage analysis, seen through Compile.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "shaderc_test_support.h"

using namespace zqv;

namespace {

using Shader = cComplexXMLShader;

// The function section of a compiled text.
std::string FunctionSection(const std::string& text) {
  size_t begin = text.find("//FUNCTION\n");
  size_t end = text.find("//MAIN\n");
  if (begin == std::string::npos || end == std::string::npos) return std::string();
  return text.substr(begin, end - begin);
}

bool Emits(const std::string& text, const std::string& signature) {
  return FunctionSection(text).find(signature) != std::string::npos;
}

std::string Description(const std::string& functions, const std::string& vertex, const std::string& pixel) {
  return "<shader>" + functions + "<vertex>" + vertex + "</vertex><pixel>" + pixel + "</pixel></shader>";
}

const char* const kChainFunctions =
    "<function name='c' ret='float' parameter='float x'>return x;</function>"
    "<function name='b' ret='float' parameter='float x'>return c(x);</function>"
    "<function name='a' ret='float' parameter='float x'>return b(x);</function>";

TEST(ShaderCompile, CallsReachEveryFunctionOfTheStage) {
  shadertest::DescriptionFiles files(
      "compile_chain", Description(kChainFunctions, "gl_Position = vec4(a(1.0));", "gl_FragColor = vec4(0.0);"));
  Shader shader("compile_chain");
  std::vector<sCXSHVariable> uniforms;
  std::string vertex = shader.Compile(Shader::SHADER_COMPILE_GLSL_120, 0, uniforms, 0x10004E);
  EXPECT_TRUE(Emits(vertex, "float a(float x)"));
  EXPECT_TRUE(Emits(vertex, "float b(float x)"));
  EXPECT_TRUE(Emits(vertex, "float c(float x)"));
  uniforms.clear();
  std::string pixel = shader.Compile(Shader::SHADER_COMPILE_GLSL_120, 1, uniforms, 0x10004E);
  EXPECT_FALSE(Emits(pixel, "float c("));
}

// The pixel stage reaches c only through a and b, which the vertex stage
// calls directly as well: c must still be written for the pixel stage.
TEST(ShaderCompile, FunctionUsedByPixelStageOnlyThroughAnotherIsEmitted) {
  shadertest::DescriptionFiles files(
      "compile_indirect",
      Description(kChainFunctions, "gl_Position = vec4(b(1.0) + c(1.0));", "gl_FragColor = vec4(a(1.0));"));
  Shader shader("compile_indirect");
  for (int32_t type : {Shader::SHADER_COMPILE_GLSL_330, Shader::SHADER_COMPILE_GLSL_120}) {
    std::vector<sCXSHVariable> uniforms;
    std::string pixel = shader.Compile(type, 1, uniforms, 0x10004E);
    EXPECT_TRUE(Emits(pixel, "float a(float x)")) << type;
    EXPECT_TRUE(Emits(pixel, "float b(float x)")) << type;
    EXPECT_TRUE(Emits(pixel, "float c(float x)")) << type;
  }
  std::vector<sCXSHVariable> uniforms;
  std::string vertex = shader.Compile(Shader::SHADER_COMPILE_GLSL_120, 0, uniforms, 0x10004E);
  EXPECT_FALSE(Emits(vertex, "float a("));
  EXPECT_TRUE(Emits(vertex, "float c("));
}

TEST(ShaderCompile, WholeWordsOnly) {
  shadertest::DescriptionFiles files(
      "compile_words",
      Description("<function name='mix2' ret='float' parameter='float x'>return x;</function>"
                  "<function name='mix' ret='float' parameter='float x'>return x;</function>",
                  "float DynamicModelMatrix = mix2(1.0);\n// Time\ngl_Position = vec4(DynamicModelMatrix);",
                  "gl_FragColor = vec4(0.0);"));
  Shader shader("compile_words");
  std::vector<sCXSHVariable> uniforms;
  std::string vertex = shader.Compile(Shader::SHADER_COMPILE_GLSL_120, 0, uniforms, 0x10004E);
  EXPECT_TRUE(Emits(vertex, "float mix2("));
  EXPECT_FALSE(Emits(vertex, "float mix("));
  EXPECT_TRUE(uniforms.empty()) << ::testing::PrintToString(shadertest::Names(uniforms));
}

// Built-ins first in their numbering, then the declared uniforms in file
// order; a name both built in and declared is listed, and declared, once.
TEST(ShaderCompile, StageUniformListHasEachNameOnce) {
  shadertest::DescriptionFiles files(
      "compile_uniforms",
      "<shader><uniforms><vec4 name='Tint'/><float name='Time' precision='low'/><vec3 name='Unused'/>"
      "<vec4 name='Colors' size='3'/></uniforms>"
      "<vertex>gl_Position = ModelViewProjectionMatrix * vec4(Time) * getDynamicArray_Colors(1);</vertex>"
      "<pixel>gl_FragColor = Tint * Time;</pixel></shader>");
  Shader shader("compile_uniforms");
  std::vector<sCXSHVariable> uniforms;
  std::string vertex = shader.Compile(Shader::SHADER_COMPILE_GLSL_330, 0, uniforms, 0x10004E);
  EXPECT_EQ(shadertest::DescribeAll(uniforms), (std::vector<std::string>{
                                                   "ModelViewProjectionMatrix 5 0 1 2 0 0 0",
                                                   "Time 6 0 1 2 0 0 0",
                                                   "Tint 2 0 1 1 0 0 0",
                                                   "Colors 2 0 3 1 0 0 0",
                                               }));
  size_t first = vertex.find("uniform float Time;");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(vertex.find("uniform float Time;", first + 1), std::string::npos);

  // GLSL 1.20 looks at the compiled stage's main code only.
  uniforms.clear();
  shader.Compile(Shader::SHADER_COMPILE_GLSL_120, 1, uniforms, 0x10004E);
  EXPECT_EQ(shadertest::Names(uniforms), (std::vector<std::string>{"Time", "Tint"}));
}

TEST(ShaderCompile, EmptyStageGivesNothing) {
  shadertest::DescriptionFiles files("compile_vertex_only",
                                     "<shader><vertex>gl_Position = vec4(0.0);</vertex></shader>");
  Shader shader("compile_vertex_only");
  shader.SetOption(Shader::CXSH_OPTION_BINDLESS, 1);
  std::vector<sCXSHVariable> uniforms;
  EXPECT_EQ(shader.Compile(Shader::SHADER_COMPILE_GLSL_450, 1, uniforms, 0x10004E), "");
  EXPECT_TRUE(uniforms.empty());
}

TEST(ShaderCompile, ConstsBecomeNumbersAndWinOverOptionNames) {
  shadertest::DescriptionFiles files(
      "compile_consts",
      "<shader><options><DynamicMatrix/></options>"
      "<consts><int name='MODE' min='-1' max='3'/><int name='Opacity' min='0' max='1'/></consts>"
      "<function name='pick' ret='float' parameter='float x'>return x * float(MODE);</function>"
      "<vertex>gl_Position = vec4(pick(1.0), MODE, Opacity, 1.0);</vertex>"
      "<pixel>if (MODE == 2) { gl_FragColor = vec4(1.0); } else { gl_FragColor = vec4(0.0); }</pixel></shader>");
  Shader shader("compile_consts");
  shader.consts[0].value = 2;
  shader.consts[1].value = 1;
  std::vector<sCXSHVariable> uniforms;
  std::string vertex = shader.Compile(Shader::SHADER_COMPILE_GLSL_400, 0, uniforms, 0x10004E);
  EXPECT_NE(vertex.find("gl_Position = vec4(pick(1.0), 2, 1, 1.0);"), std::string::npos) << vertex;
  EXPECT_NE(vertex.find("return x * float(2);"), std::string::npos);
  // The dynamic matrix prefix stands in front of the vertex main.
  EXPECT_NE(vertex.find("void main(){\nint DynamicID = int(floor(get_tangent.x * 255.0));"), std::string::npos);
  EXPECT_NE(vertex.find("out mat4 DynamicMatrix;"), std::string::npos);
  std::string pixel = shader.Compile(Shader::SHADER_COMPILE_GLSL_400, 1, uniforms, 0x10004E);
  EXPECT_NE(pixel.find("void main(){\n{_glext_FragColor = vec4(1.0);}}\n"), std::string::npos) << pixel;

  shader.consts[0].value = -1;
  uniforms.clear();
  vertex = shader.Compile(Shader::SHADER_COMPILE_GLSL_400, 0, uniforms, 0x10004E);
  EXPECT_NE(vertex.find("vec4(pick(1.0), -1, 1, 1.0)"), std::string::npos) << vertex;
}

TEST(ShaderCompile, DynamicMatrixRewritesModelUniforms) {
  shadertest::DescriptionFiles files(
      "compile_dynamic",
      "<shader><options><DynamicMatrix/></options>"
      "<vertex>gl_Position = ModelViewProjectionMatrix * ModelMatrix[0] * Opacity;</vertex>"
      "<pixel>gl_FragColor = vec4(DynamicOpacity);</pixel></shader>");
  Shader shader("compile_dynamic");
  std::vector<sCXSHVariable> uniforms;
  std::string vertex = shader.Compile(Shader::SHADER_COMPILE_GLSL_330, 0, uniforms, 0x10004E);
  EXPECT_NE(vertex.find("gl_Position = mul(ViewProjectionMatrix, DynamicMatrix) * DynamicMatrix[0] * DynamicOpacity;"),
            std::string::npos)
      << vertex;
  EXPECT_EQ(shadertest::Names(uniforms), (std::vector<std::string>{"ViewProjectionMatrix", "QuaterionVector",
                                                                   "PositionOpacityVector", "ScaleVector"}));
  EXPECT_TRUE(Emits(vertex, "mat4 QuatToMat4(vec4 quat, vec3 pos, vec3 scale)"));
  EXPECT_TRUE(Emits(vertex, "vec4 getDynamicArray_QuaterionVector(int i)"));
}

TEST(ShaderCompile, BindlessTextureOnGLSL) {
  Shader::SetBindlessKindQuery([]() -> int32_t { return 1; });
  shadertest::DescriptionFiles files(
      "compile_bindless",
      "<shader><options><BindlessTexture0/></options><uniforms><sampler2D id='0'/></uniforms>"
      "<varyings><vec2 name='uv'/></varyings>"
      "<vertex>gl_Position = vec4(0.0); uv = get_texture;</vertex>"
      "<pixel>gl_FragColor = texture2D(Texture0, uv);</pixel></shader>");
  Shader shader("compile_bindless");
  std::vector<sCXSHVariable> uniforms;
  std::string pixel = shader.Compile(Shader::SHADER_COMPILE_GLSL_450, 1, uniforms, 0x10004E);
  EXPECT_EQ(shadertest::Names(uniforms), (std::vector<std::string>{"allTheSamplers"}));
  EXPECT_NE(pixel.find("#extension GL_ARB_bindless_texture : require\n"), std::string::npos);
  EXPECT_NE(pixel.find("_glext_FragColor = texture(sampler2D(allTheSamplers[WhichBindlessSampler]), uv);"),
            std::string::npos)
      << pixel;
  EXPECT_NE(pixel.find(") flat in int WhichBindlessSampler;\n"), std::string::npos);
  uniforms.clear();
  std::string vertex = shader.Compile(Shader::SHADER_COMPILE_GLSL_450, 0, uniforms, 0x10004E);
  EXPECT_NE(vertex.find("void main(){\nWhichBindlessSampler = int(get_tangent.y * 255.0);\n"), std::string::npos)
      << vertex;
  EXPECT_NE(vertex.find("uniform uvec2 allTheSamplers[32];"), std::string::npos);
  Shader::SetBindlessKindQuery(nullptr);
}

// Compiling works on copies: the description is the same afterwards, and
// the next compile gives the same text.
TEST(ShaderCompile, DescriptionIsNotChanged) {
  shadertest::DescriptionFiles files(
      "compile_copies", Description(kChainFunctions, "gl_Position = vec4(a(1.0f));", "gl_FragColor = vec4(1.0);"));
  Shader shader("compile_copies");
  const std::string vertexCode = shader.vertexCode;
  const std::vector<std::string> signatures = shadertest::Signatures(shader.functions);
  const std::vector<std::string> varyings = shadertest::DescribeAll(shader.varyings);
  std::vector<sCXSHVariable> first, second;
  std::string text = shader.Compile(Shader::SHADER_COMPILE_GLSL_ES3, 0, first, 0x10004E);
  EXPECT_EQ(shader.Compile(Shader::SHADER_COMPILE_GLSL_ES3, 0, second, 0x10004E), text);
  EXPECT_EQ(shader.vertexCode, vertexCode);
  EXPECT_EQ(shadertest::Signatures(shader.functions), signatures);
  EXPECT_EQ(shadertest::DescribeAll(shader.varyings), varyings);
}

// Compiles share no state: threads compiling one description at once get
// what a lone compile gets.
TEST(ShaderCompile, ConcurrentCompilesAgree) {
  shadertest::DescriptionFiles files(
      "compile_threads", Description(kChainFunctions, "gl_Position = vec4(a(1.0e-3f));",
                                     "if (2 > 1) { gl_FragColor = vec4(b(2.0)); } else { gl_FragColor = vec4(0.0); }"));
  Shader shader("compile_threads");
  std::vector<sCXSHVariable> uniforms;
  const std::string expected = shader.Compile(Shader::SHADER_COMPILE_GLSL_330, 1, uniforms, 0x10004E);
  ASSERT_NE(expected.find("{_glext_FragColor = vec4(b(2.0));}"), std::string::npos) << expected;
  std::vector<std::string> results(4);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < results.size(); ++t) {
    threads.emplace_back([&shader, &results, t] {
      for (int i = 0; i < 20; ++i) {
        std::vector<sCXSHVariable> list;
        std::string text = shader.Compile(Shader::SHADER_COMPILE_GLSL_330, 1, list, 0x10004E);
        if (i == 0 || text != results[t]) results[t] = text;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::string& result : results) EXPECT_EQ(result, expected);
}

TEST(ShaderCompile, EveryTargetHasAWriter) {
  for (int32_t type = Shader::SHADER_COMPILE_HLSL_9; type <= Shader::SHADER_COMPILE_METAL; ++type) {
    EXPECT_NE(Shader::WriterFor(type), nullptr) << type;
  }
  EXPECT_EQ(Shader::WriterFor(-1), nullptr);
  EXPECT_EQ(Shader::WriterFor(12), nullptr);
}

TEST(ShaderCompile, TargetForContextVersion) {
  const std::pair<int32_t, int32_t> cases[] = {
      {460, Shader::SHADER_COMPILE_GLSL_450}, {450, Shader::SHADER_COMPILE_GLSL_450},
      {440, Shader::SHADER_COMPILE_GLSL_400}, {400, Shader::SHADER_COMPILE_GLSL_400},
      {330, Shader::SHADER_COMPILE_GLSL_330}, {320, Shader::SHADER_COMPILE_GLSL_140},
      {310, Shader::SHADER_COMPILE_GLSL_140}, {300, Shader::SHADER_COMPILE_GLSL_130},
      {210, Shader::SHADER_COMPILE_GLSL_120}, {200, -1},
  };
  for (const auto& [version, type] : cases) EXPECT_EQ(Shader::GLSLTargetForContextVersion(version), type) << version;
}

TEST(ShaderCompile, BuiltinUniformTable) {
  EXPECT_EQ(Shader::BuiltinUniformType(0), Shader::TYPE_MAT4);
  EXPECT_EQ(Shader::BuiltinUniformPrecision(0), Shader::CXSH_PRECISION_HIGH);
  EXPECT_EQ(Shader::BuiltinUniformType(12), Shader::TYPE_SAMPLER);
  EXPECT_EQ(Shader::BuiltinUniformPrecision(19), Shader::CXSH_PRECISION_MEDIUM);
  EXPECT_EQ(Shader::BuiltinUniformType(26), Shader::TYPE_VEC2);
  EXPECT_EQ(Shader::BuiltinUniformType(27), Shader::TYPE_NONE);
  EXPECT_EQ(Shader::BuiltinUniformPrecision(-1), Shader::CXSH_PRECISION_UNSPECIFIED);
}

TEST(ShaderCompile, CountWord) {
  EXPECT_EQ(Shader::CountWord("a mix mix2 (mix)", "mix", Shader::IsDelimiter), 2);
  EXPECT_EQ(Shader::CountWord("aaaa", "aa", Shader::IsDelimiter), 0);
  EXPECT_EQ(Shader::CountWord("x", "", Shader::IsDelimiter), 0);
  EXPECT_EQ(Shader::CountWord("a.x+", ".x+", Shader::IsDelimiter), 1);
}

}  // namespace
