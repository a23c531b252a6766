// The Direct3D-style writers (HLSL 11, HLSL 9) and PSSL: whole texts of one
// description, and the rules of declarations, slots, stage data and entry
// points case by case.
#include <gtest/gtest.h>

#include <filesystem>
#include <list>
#include <string>
#include <vector>

#include "shaderc_test_support.h"

using namespace zqv;

namespace {

namespace fs = std::filesystem;
using Shader = cComplexXMLShader;

TEST(ShaderFamilyWriters, WholeTextsOfOneDescription) {
  const fs::path source = ZQV_SOURCE_DIR;
  shadertest::DescriptionFiles files("fixtures/family",
                                     shadertest::ReadFile(source / "tests/shaderc/fixtures/family.cxsh"));
  Shader shader("fixtures/family");
  ASSERT_FALSE(shader.loadFailed);
  const struct {
    int32_t type;
    const char* name;
  } targets[] = {{Shader::SHADER_COMPILE_HLSL_11, "hlsl11"},
                 {Shader::SHADER_COMPILE_HLSL_9, "hlsl9"},
                 {Shader::SHADER_COMPILE_PSSL, "pssl"}};
  for (const auto& target : targets) {
    for (int32_t stage : {0, 1}) {
      const std::string file = std::string("family_") + target.name + (stage == 0 ? "_vertex" : "_pixel") + ".txt";
      const std::string expected = shadertest::ReadFile(source / "tests/shaderc/golden" / file);
      ASSERT_FALSE(expected.empty()) << file;
      std::vector<sCXSHVariable> uniforms;
      EXPECT_EQ(shader.Compile(target.type, stage, uniforms, 0x10004E), expected) << file;
      // The writers work on the compile's copies: the description is as read.
      EXPECT_EQ(shader.functions.front().parameter, "vec4 c");
      EXPECT_NE(shader.pixelCode.find("return;"), std::string::npos);
    }
  }
}

using shadertest::Function;
using shadertest::Section;
using shadertest::sWriterCall;
using shadertest::Variable;

TEST(ShaderHLSL11Writer, DeclarationsAndSlots) {
  sWriterCall call;
  call.uniforms = {Variable("Texture0", Shader::TYPE_SAMPLER2D), Variable("A", Shader::TYPE_VEC4),
                   Variable("B", Shader::TYPE_VEC4, 3)};
  call.varyings = {Variable("a", Shader::TYPE_VEC4), Variable("b", Shader::TYPE_VEC4),
                   Variable("m", Shader::TYPE_MAT4, 2), Variable("c", Shader::TYPE_FLOAT),
                   Variable("gl_Position", Shader::TYPE_NONE)};
  call.vertexMain = "gl_Position = a;\n";
  const std::string text = call.Run(&Shader::GenerateHLSL11, 0);
  EXPECT_EQ(Section(text, "//UNIFROM", "//VARYING"),
            "//UNIFROM\nTexture2D Texture0 : register(t0);\nSamplerState Texture0_sampler : register(s0);\n"
            "cbuffer VS_CONSTANT_BUFFER : register(b0)\n{\n\tfloat4 A;\n\tfloat4 B[3];\n};\n\n");
  EXPECT_EQ(Section(text, "//VARYING", "//FUNCTION"),
            "//VARYING\nstruct VS_OUTPUT\n{\n\tfloat4 gl_Position : SV_POSITION;\n"
            "\tfloat4 a : TEXCOORD0;\n\tfloat4 b : TEXCOORD1;\n\tfloat4x4 m[2] : TEXCOORD2;\n"
            "\tfloat c : TEXCOORD10;\n};\n\n");
  // The built-in position is prefixed although it is not a member of its own.
  EXPECT_NE(text.find("vsout.gl_Position = vsout.a;"), std::string::npos) << text;
}

TEST(ShaderHLSL11Writer, StageDataThroughFunctionsAndCalls) {
  sWriterCall call;
  call.varyings = {Variable("uv", Shader::TYPE_VEC2), Variable("tone", Shader::TYPE_VEC4)};
  call.functions = {Function("noArgs", Shader::TYPE_VEC4, "", "return tone;\n"),
                    Function("withArgs", Shader::TYPE_VEC4, "float x", "return tone * x;\n"),
                    Function("ownUv", Shader::TYPE_VEC2, "vec2 uv", "return uv + tone.xy;\n"),
                    Function("member", Shader::TYPE_FLOAT, "vec4 s", "return s.uv.x;\n"),
                    Function("caller", Shader::TYPE_VEC4, "float y", "return noArgs() + withArgs(y);\n"),
                    Function("pixelOnly", Shader::TYPE_VEC4, "", "return tone;\n")};
  call.usage = {{"noArgs", 3}, {"withArgs", 3}, {"ownUv", 1}, {"member", 1}, {"caller", 1}, {"pixelOnly", 2}};
  call.vertexMain = "tone = noArgs() + withArgs(2.0);\nreturn;\n";
  const std::string text = call.Run(&Shader::GenerateHLSL11, 0);
  const std::string functions = Section(text, "//FUNCTION", "//MAIN");
  EXPECT_EQ(functions,
            "//FUNCTION\n"
            "float4 noArgs(inout VS_OUTPUT vsout)\n{\nreturn vsout.tone;\n}\n\n"
            "float4 withArgs(inout VS_OUTPUT vsout,float x)\n{\nreturn vsout.tone * x;\n}\n\n"
            // A parameter named like a varying keeps the name; the others
            // are still prefixed.
            "float2 ownUv(inout VS_OUTPUT vsout,vec2 uv)\n{\nreturn uv + vsout.tone.xy;\n}\n\n"
            // A member access is prefixed too: "." ends a word.
            "float member(inout VS_OUTPUT vsout,vec4 s)\n{\nreturn s.vsout.uv.x;\n}\n\n"
            // No stage data of its own, only the calls gain it.
            "float4 caller(float y)\n{\nreturn noArgs(vsout) + withArgs(vsout, y);\n}\n\n");
  EXPECT_NE(text.find("vsout.tone = noArgs(vsout) + withArgs(vsout,2.0);\nreturn vsout;\n"), std::string::npos) << text;
  // The writer's changes stay in the compile's lists.
  EXPECT_EQ(call.functions.front().parameter, "inout VS_OUTPUT vsout");
}

TEST(ShaderHLSL11Writer, VertexInputsAndDefaults) {
  const struct {
    VERTEX_FORMAT format;
    const char* header;
    const char* defaults;
  } cases[] = {
      {0x10004E,
       "VS_OUTPUT main(float3 get_position : POSITION, float3 get_normal : NORMAL, float4 get_color : COLOR0, "
       "float2 get_texture : TEXCOORD0, float2 get_texture2 : TEXCOORD1, float3 get_tangent : TEXCOORD2 )\n{\n",
       "\tfloat4 get_texture3 = float4(1,1,1,1);\n"},
      {0x0, "VS_OUTPUT main( )\n{\n",
       "\tfloat3 get_position = float3(0,0,0);\n\tfloat3 get_normal = float3(0,0,0);\n"
       "\tfloat4 get_color = float4(1,1,1,1);\n\tfloat4 get_texture3 = float4(1,1,1,1);\n"
       "\tfloat4 get_tangent = float4(1,1,1,1);\n\tfloat2 get_texture2 = float2(1,1);\n"
       "\tfloat2 get_texture = float2(1,1);\n"},
      // Slot codes: 3 float, 2 float4, 1 float3, 0 float2.
      {0x2 | 0x80 | (3 << 16) | (2 << 18) | (1 << 20),
       "VS_OUTPUT main(float3 get_position : POSITION, float get_texture : TEXCOORD0, "
       "float4 get_texture2 : TEXCOORD1, float3 get_tangent : TEXCOORD2, float2 get_texture3 : TEXCOORD3 )\n{\n",
       "\tfloat3 get_normal = float3(0,0,0);\n\tfloat4 get_color = float4(1,1,1,1);\n"},
      {0x1A,
       "VS_OUTPUT main(float3 get_position : POSITION, float4 get_color : COLOR0, float2 get_texture : TEXCOORD0 "
       ")\n{\n",
       "\tfloat3 get_normal = float3(0,0,0);\n\tfloat4 get_texture3 = float4(1,1,1,1);\n"
       "\tfloat4 get_tangent = float4(1,1,1,1);\n\tfloat2 get_texture2 = float2(1,1);\n"},
  };
  for (const auto& c : cases) {
    sWriterCall call;
    call.vertexFormat = c.format;
    const std::string text = call.Run(&Shader::GenerateHLSL11, 0);
    EXPECT_NE(text.find(std::string("//MAIN\n") + c.header + c.defaults + "\tVS_OUTPUT vsout = (VS_OUTPUT)0;\n"),
              std::string::npos)
        << std::hex << c.format << "\n"
        << text;
  }
}

TEST(ShaderHLSL11Writer, PixelEntryByOutputKind) {
  sWriterCall call;
  call.varyings = {Variable("uv", Shader::TYPE_VEC2)};
  call.pixelMain = "gl_FragColor = vec4(uv, 0.0, 1.0);\nif (uv.x > 0.5) { return; }\n";
  sWriterCall depth = call;  // the writer rewrites its main text in place
  depth.outputKind = Shader::CXSH_OUTPUT_DEPTH;
  sWriterCall other = call;
  other.outputKind = 2;
  std::string color = call.Run(&Shader::GenerateHLSL11, 1);
  EXPECT_EQ(Section(color, "//MAIN", "\n\n\n"),
            "//MAIN\nfloat4 main(PS_INPUT In) : SV_TARGET\n{\n\tfloat4 gl_FragColor;\n\tfloat gl_FragDepth;\n"
            "gl_FragColor = vec4(In.uv, 0.0, 1.0);\nif (In.uv.x > 0.5) {  }\n\treturn gl_FragColor;\n}\n\n");

  const std::string depthText = depth.Run(&Shader::GenerateHLSL11, 1);
  EXPECT_NE(depthText.find("float main(PS_INPUT In) : SV_DEPTH\n"), std::string::npos);
  EXPECT_NE(depthText.find("\treturn gl_FragDepth;\n}\n\n"), std::string::npos);

  const std::string otherText = other.Run(&Shader::GenerateHLSL11, 1);
  EXPECT_EQ(otherText.substr(otherText.size() - 8), "//MAIN\n\n") << "no pixel function for an unknown kind";
}

TEST(ShaderHLSLRewrite, TypeNamesAndConstructors) {
  const struct {
    const char* code;
    const char* hlsl11;
    const char* hlsl9;
  } cases[] = {
      {"vec4 a = vec4(x);", "float4 a = vec4C(x);", "float4 a = vec4C(x);"},
      {"vec4 a = vec4(x, y);", "float4 a = float4(x, y);", "float4 a = float4(x, y);"},
      {"vec4 a = vec4 (f(x, y));", "float4 a = vec4C (f(x, y));", "float4 a = vec4C (f(x, y));"},
      {"mat4 m = mat4(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16);",
       "float4x4 m = mat4C(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16);",
       "float4x4 m = mat4C(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16);"},
      {"sampler2DHandle h; samplerCube c;", "sampler2DHandle h; TextureCube c;", "sampler2DHandle h; sampler c;"},
      {"samplerDepthMS d; uvec2 u = uvec2(v);", "Texture2DMS<float> d; uint2 u = uvec2C(v);",
       "sampler d; uint2 u = uvec2C(v);"},
      {"vec4x = vec4;", "vec4x = float4;", "vec4x = float4;"},
  };
  for (const auto& c : cases) {
    std::string hlsl11 = c.code;
    Shader::CodeToHLSL11(hlsl11, {}, {});
    EXPECT_EQ(hlsl11, c.hlsl11) << c.code;
    std::string hlsl9 = c.code;
    Shader::CodeToHLSL9(hlsl9, {}, {});
    EXPECT_EQ(hlsl9, c.hlsl9) << c.code;
  }
  std::string pssl = "samplerDepthMS d;";
  Shader::CodeToPSSL(pssl, {}, {});
  EXPECT_EQ(pssl, "MS_Texture2D<float> d;");
  // The maps run after the type names.
  std::string mapped = "vec4 a = Tint; a.x_ = 1;";
  Shader::CodeToHLSL11(mapped, {{"Tint", "vec4(1.0)"}}, {{"x_", "y"}});
  EXPECT_EQ(mapped, "float4 a = vec4(1.0); a.y = 1;");
}

TEST(ShaderHLSLRewrite, ConstructorFixEdges) {
  const struct {
    const char* code;
    const char* expected;
  } cases[] = {
      {"float4(", "float4("},                    // unclosed: nothing replaced
      {"float4(a, (b, c)", "float4(a, (b, c)"},  // unclosed with a nested pair
      {"float4()", "vec4C()"},                   // no argument counts as one
      {"xfloat4(a) float4x(a)", "xfloat4(a) float4x(a)"},
      {"float4 = 1;", "float4 = 1;"},
      {"float4(a)float4(b,c)float4(d)", "vec4C(a)float4(b,c)vec4C(d)"},
  };
  for (const auto& c : cases) {
    std::string code = c.code;
    Shader::FixConstructorCalls(code, "float4", "vec4C");
    EXPECT_EQ(code, c.expected) << c.code;
  }
  std::string empty = "float4(a)";
  Shader::FixConstructorCalls(empty, "", "x");
  EXPECT_EQ(empty, "float4(a)");
}

TEST(ShaderHLSLRewrite, WordBreaks) {
  for (char c : std::string("\t\n\r !\"#$%&'()*+,-./:;<=>@[]^{|}")) EXPECT_TRUE(Shader::IsWordBreak(c)) << int(c);
  for (char c : std::string("azAZ09_?\\`~\x01\x7f")) EXPECT_FALSE(Shader::IsWordBreak(c)) << int(c);
  EXPECT_FALSE(Shader::IsWordBreak(static_cast<char>(0xC3)));
  EXPECT_TRUE(Shader::IsNotAlphanumeric('_'));
  EXPECT_TRUE(Shader::IsNotAlphanumeric(static_cast<char>(0xC3)));
  EXPECT_FALSE(Shader::IsNotAlphanumeric('q'));
  const std::string text = "uv uvx x.uv";
  EXPECT_EQ(Shader::ReplaceWordCopy(text, "uv", "In.uv", Shader::IsWordBreak), "In.uv uvx x.In.uv");
  EXPECT_EQ(text, "uv uvx x.uv");
  EXPECT_EQ(Shader::ReplaceWordCopy(text, "", "z", Shader::IsWordBreak), text);
}

TEST(ShaderHLSL9Writer, RegistersSlotsAndFunctions) {
  sWriterCall call;
  call.uniforms = {Variable("A", Shader::TYPE_VEC4),    Variable("B", Shader::TYPE_MAT4, 2),
                   Variable("C", Shader::TYPE_FLOAT),   Variable("Texture1", Shader::TYPE_SAMPLERCUBE, 1, 1),
                   Variable("N", Shader::TYPE_MAT2, 2), Variable("D", Shader::TYPE_VEC2)};
  call.varyings = {Variable("m", Shader::TYPE_MAT4), Variable("a", Shader::TYPE_VEC4, 3),
                   Variable("b", Shader::TYPE_VEC2), Variable("gl_Position", Shader::TYPE_NONE)};
  call.functions = {Function("pixelOnly", Shader::TYPE_VEC4, "", "return b.xyxy;\n"),
                    Function("unused", Shader::TYPE_VEC4, "", "return a[0];\n")};
  call.usage = {{"pixelOnly", 2}, {"unused", 0}};
  call.vertexMain = "gl_Position = a[0];\nreturn;\n";
  const std::string text = call.Run(&Shader::GenerateHLSL9, 0);
  EXPECT_EQ(Section(text, "//UNIFROM", "//VARYING"),
            "//UNIFROM\nfloat4 A : register(c0);\nfloat4x4 B[2] : register(c1);\nfloat C : register(c9);\n"
            "sampler Texture1 : register(s1);\nfloat2x2 N[2] : register(c10);\nfloat2 D : register(c14);\n\n");
  EXPECT_EQ(call.uniforms[0].value, 0);
  EXPECT_EQ(call.uniforms[1].value, 1);
  EXPECT_EQ(call.uniforms[2].value, 9);
  EXPECT_EQ(call.uniforms[3].value, 1) << "a texture keeps its unit";
  EXPECT_EQ(call.uniforms[5].value, 14) << "a float2x2 takes two registers an element";
  EXPECT_EQ(Section(text, "//VARYING", "//FUNCTION"),
            "//VARYING\nstruct VS_OUTPUT\n{\n\tfloat4 gl_Position : SV_POSITION;\n\tfloat4x4 m : TEXCOORD0;\n"
            "\tfloat4 a[3] : TEXCOORD1;\n\tfloat2 b : TEXCOORD2;\n};\n\n");
  // Every used function, whichever stage uses it, written as it is.
  EXPECT_EQ(Section(text, "//FUNCTION", "//MAIN"), "//FUNCTION\nfloat4 pixelOnly()\n{\nreturn b.xyxy;\n}\n\n");
  EXPECT_NE(text.find("\tVS_OUTPUT vsout;\nvsout.gl_Position = vsout.a[0];\nreturn;\n\treturn vsout;\n}\n"),
            std::string::npos)
      << text;

  sWriterCall pixel = call;
  pixel.outputKind = Shader::CXSH_OUTPUT_DEPTH;
  pixel.pixelMain = "gl_FragColor = a[1];\n";
  const std::string pixelText = pixel.Run(&Shader::GenerateHLSL9, 1);
  EXPECT_EQ(Section(pixelText, "//MAIN", "xxx"),
            "//MAIN\nfloat4 main(PS_INPUT In) : COLOR0\n{\n\tfloat4 gl_FragColor;\ngl_FragColor = In.a[1];\n"
            "\treturn gl_FragColor;\n}\n");
}

TEST(ShaderPSSLWriter, DiffersFromHLSL11WhereItMust) {
  sWriterCall call;
  call.uniforms = {Variable("Texture2", Shader::TYPE_SAMPLER_DEPTH_MS, 1, 2), Variable("A", Shader::TYPE_VEC4)};
  call.varyings = {Variable("uv", Shader::TYPE_VEC2)};
  call.vertexFormat = 0x1E;
  call.pixelMain = "gl_FragColor = vec4(uv, 0.0, 1.0);\nif (uv.x > 0.5) { return; }\n";
  sWriterCall depth = call;  // the writer rewrites its main text in place
  depth.outputKind = Shader::CXSH_OUTPUT_DEPTH;
  sWriterCall other = call;
  other.outputKind = 2;
  const std::string vertex = call.Run(&Shader::GeneratePSSL, 0);
  EXPECT_EQ(Section(vertex, "//DEFINE", "#define _texture("),
            "//DEFINE\n#define CXSH_PSSL\n#define loop(x,y,z,w) if(y<z)[unroll(z)]for(int x=y;x<z;x+=w)\n");
  EXPECT_NE(vertex.find("MS_Texture2D<float> Texture2 : register(t2);\nSamplerState Texture2_sampler : register(s2);\n"
                        "ConstantBuffer ShaderConstants\n{\n\tfloat4 A;\n};\n"),
            std::string::npos)
      << vertex;
  EXPECT_NE(vertex.find("#define _textureLOD(x, y, z, w) x.SampleLOD(y, z, w)\n"), std::string::npos);
  EXPECT_NE(vertex.find("\tfloat4 gl_Position : S_POSITION;\n"), std::string::npos);
  EXPECT_NE(vertex.find("\tfloat4 get_texture3 = float4(1,1,1,1);\n\tfloat3 get_tangent = float3(1,1,1);\n"
                        "\tfloat2 get_texture2 = float2(1,1);\n\tVS_OUTPUT vsout;\n"),
            std::string::npos)
      << vertex;

  const std::string pixel = call.Run(&Shader::GeneratePSSL, 1);
  EXPECT_EQ(Section(pixel, "//MAIN", "xxx"),
            "//MAIN\nfloat4 main(PS_INPUT In) : S_TARGET_OUTPUT\n{\n\tfloat4 gl_FragColor;\n\tfloat gl_FragDepth;\n"
            "gl_FragColor = vec4(In.uv, 0.0, 1.0);\nif (In.uv.x > 0.5) { return gl_FragColor; }\n"
            "\treturn gl_FragColor;\n}\n");
  const std::string depthText = depth.Run(&Shader::GeneratePSSL, 1);
  EXPECT_NE(depthText.find(") : S_DEPTH_OUTPUT\n"), std::string::npos);
  EXPECT_NE(depthText.find("{ return gl_FragDepth; }"), std::string::npos);
  const std::string otherText = other.Run(&Shader::GeneratePSSL, 1);
  EXPECT_EQ(otherText.substr(otherText.size() - 7), "//MAIN\n");
  EXPECT_NE(other.pixelMain.find("{ return; }"), std::string::npos) << "an unknown kind leaves return; alone";
}

}  // namespace
