// The Metal writer: uniforms, stage data, the vertex buffer and textures
// passed as parameters and carried along the call graph.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "shaderc_test_support.h"

using namespace zqv;

namespace {

namespace fs = std::filesystem;
using Shader = cComplexXMLShader;
using shadertest::Function;
using shadertest::Section;
using shadertest::sWriterCall;
using shadertest::Variable;

TEST(ShaderMetalWriter, WholeTextsOfACallChain) {
  const fs::path source = ZQV_SOURCE_DIR;
  shadertest::DescriptionFiles files("fixtures/chain",
                                     shadertest::ReadFile(source / "tests/shaderc/fixtures/chain.cxsh"));
  Shader shader("fixtures/chain");
  ASSERT_FALSE(shader.loadFailed);
  shader.SetOption(Shader::CXSH_OPTION_DYNAMIC_MATRIX, 1);
  for (int32_t stage : {0, 1}) {
    const std::string file = std::string("chain_metal_") + (stage == 0 ? "vertex" : "pixel") + ".txt";
    const std::string expected = shadertest::ReadFile(source / "tests/shaderc/golden" / file);
    ASSERT_FALSE(expected.empty()) << file;
    std::vector<sCXSHVariable> uniforms;
    EXPECT_EQ(shader.Compile(Shader::SHADER_COMPILE_METAL, stage, uniforms, 0x10004E), expected) << file;
  }
}

TEST(ShaderMetalWriter, UniformsAndStageDataFollowTheCalls) {
  sWriterCall call;
  call.uniforms = {Variable("Scale", Shader::TYPE_FLOAT)};
  call.varyings = {Variable("uv", Shader::TYPE_VEC2), Variable("gl_Position", Shader::TYPE_NONE)};
  call.functions = {Function("place", Shader::TYPE_VOID, "", "uv = vec2(Scale);\n"),
                    Function("outer", Shader::TYPE_VOID, "", "place();\n")};
  call.usage = {{"place", 1}, {"outer", 1}};
  call.vertexFormat = 0;
  call.vertexMain = "place();\nouter();\nreturn;\n";
  const std::string text = call.Run(&Shader::GenerateMetal, 0);
  EXPECT_EQ(
      Section(text, "//FUNCTION", "//MAIN"),
      "//FUNCTION\n"
      "void place(thread VS_OUTPUT &vsout,constant Uniforms &uniforms)\n{\nvsout.uv = vec2(uniforms.Scale);\n}\n\n"
      "void outer(thread VS_OUTPUT & vsout, constant Uniforms & uniforms)\n{\nplace(vsout, uniforms);\n}\n\n");
  EXPECT_EQ(Section(text, "//MAIN", "xxx"),
            "//MAIN\nvertex VS_OUTPUT vs_main(\t const device VS_INPUT *in[[buffer(0)]],\n"
            "\t constant Uniforms &uniforms [[buffer(1)]],\n\t uint vid[[vertex_id]] )\n{\n"
            "\t thread VS_OUTPUT vsout;\nplace(vsout, uniforms);\nouter(vsout, uniforms);\nreturn vsout;\n"
            "\t return vsout;\n}\n");
  // Defaults of every missing input, and an input structure with nothing in it.
  EXPECT_NE(text.find("constant float3 get_position = float3(0,0,0);\nconstant float3 get_normal = float3(0,0,0);\n"
                      "constant float4 get_color = float4(1,1,1,1);\nconstant float4 get_texture3 = float4(1,1,1,1);\n"
                      "constant float3 get_tangent = float3(1,1,1);\nconstant float2 get_texture2 = float2(1,1);\n"
                      "constant float2 get_texture = float2(1,1);\n//UNIFROM\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("struct VS_INPUT\n{\n};\n\n"), std::string::npos);
}

TEST(ShaderMetalWriter, VertexInputsAndTheirReaders) {
  sWriterCall call;
  call.functions = {Function("lifted", Shader::TYPE_VEC3, "float h", "return get_position + get_normal * h;\n"),
                    Function("own", Shader::TYPE_VEC4, "vec4 get_color", "return get_color;\n")};
  call.usage = {{"lifted", 1}, {"own", 1}};
  call.vertexMain = "gl_Position = vec4(lifted(1.0), 1.0) * own(get_color);\n";
  const std::string text = call.Run(&Shader::GenerateMetal, 0);
  EXPECT_EQ(Section(text, "struct VS_INPUT", "//FUNCTION"),
            "struct VS_INPUT\n{\n\t packed_float3 get_position; \n\t packed_float3 get_normal; \n"
            "\t packed_float4 get_color; \n\t packed_float2 get_texture; \n\t packed_float2 get_texture2; \n"
            "\t packed_float3 get_tangent; \n};\n\n");
  EXPECT_NE(text.find("float3 lifted(const device VS_INPUT *in, uint vid, float h)\n{\n"
                      "return float3(in[vid].get_position) + float3(in[vid].get_normal) * h;\n}\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("float4 own(vec4 get_color)\n{\nreturn get_color;\n}\n"), std::string::npos)
      << "a parameter named like an input stays itself";
  EXPECT_NE(text.find("vec4(lifted(in, vid, 1.0), 1.0) * own(float4(in[vid].get_color));"), std::string::npos) << text;
}

TEST(ShaderMetalWriter, TexturesArraysAndThePixelEntry) {
  sWriterCall call;
  call.uniforms = {Variable("Tint", Shader::TYPE_VEC4, 2), Variable("Texture2", Shader::TYPE_SAMPLER2D, 1, 2),
                   Variable("State", Shader::TYPE_SAMPLER_STATE, 1, 3), Variable("Plain", Shader::TYPE_SAMPLER, 1, 4)};
  call.varyings = {Variable("w", Shader::TYPE_VEC3, 3), Variable("gl_Position", Shader::TYPE_NONE)};
  call.functions = {Function("pick", Shader::TYPE_VEC4, "vec2 at", "return texture2D(Texture2, at);\n")};
  call.usage = {{"pick", 2}};
  call.pixelMain = "gl_FragColor = pick(w_1.xy) * Tint[1];\nif (w_0.x > 0.5) { return; }\n";
  sWriterCall depth = call;  // the writer rewrites its main text in place
  depth.outputKind = Shader::CXSH_OUTPUT_DEPTH;
  sWriterCall other = call;
  other.outputKind = 2;

  const std::string text = call.Run(&Shader::GenerateMetal, 1);
  EXPECT_EQ(text.find("VS_INPUT"), std::string::npos) << "only the vertex text has the input structure";
  EXPECT_EQ(Section(text, "//UNIFROM", "//FUNCTION"),
            "//UNIFROM\nstruct Uniforms\n{\n\tfloat4 Tint[2];\n};\n\n"
            "//VARYING\nstruct PS_INPUT\n{\n\t float4 gl_Position [[position]];\n"
            "\t float3 w_0;\n\t float3 w_1;\n\t float3 w_2;\n};\n\n");
  EXPECT_NE(text.find("float4 pick(texture2d<float> Texture2, sampler Texture2_sampler, vec2 at)\n"), std::string::npos)
      << text;
  EXPECT_EQ(Section(text, "//MAIN", "xxx"),
            "//MAIN\nfragment float4 fs_main(\t thread PS_INPUT In[[stage_in]],\n"
            "\t constant Uniforms &uniforms [[buffer(1)]]\n"
            "\t,texture2d<float> Texture2[[texture(2)]]\n\t,sampler Texture2_sampler [[sampler(2)]]\n"
            "\t,sampler State[[texture(3)]]\n\t,sampler State_sampler [[sampler(3)]]\n"
            "\t,sampler Plain[[texture(4)]]\n\t,sampler Plain_sampler [[sampler(4)]]\n"
            ") \n{\n\t float4 gl_FragColor=float4(0.);\n\t float gl_FragDepth;\n"
            "gl_FragColor = pick(Texture2, Texture2_sampler, In.w_1.xy) * uniforms.Tint[1];\n"
            "if (In.w_0.x > 0.5) { return gl_FragColor; }\n\t return gl_FragColor;\n}\n");

  const std::string depthText = depth.Run(&Shader::GenerateMetal, 1);
  EXPECT_NE(depthText.find("fragment float fs_main("), std::string::npos);
  EXPECT_NE(depthText.find("{ return gl_FragDepth; }\n\t return gl_FragDepth;\n}\n"), std::string::npos);
  const std::string otherText = other.Run(&Shader::GenerateMetal, 1);
  EXPECT_EQ(otherText.substr(otherText.size() - 7), "//MAIN\n") << "no pixel function for an unknown kind";
}

TEST(ShaderMetalWriter, MatrixVaryingsArriveAsVectors) {
  shadertest::DescriptionFiles files(
      "metal_matrix",
      "<shader><varyings><mat4 name='m'/></varyings><vertex>m[2] = vec4(1.0); gl_Position = "
      "m[2];</vertex><pixel>gl_FragColor = m[2];</pixel></shader>");
  Shader shader("metal_matrix");
  std::vector<sCXSHVariable> uniforms;
  const std::string text = shader.Compile(Shader::SHADER_COMPILE_METAL, 1, uniforms, 0x10004E);
  EXPECT_NE(text.find("\t float4 m_0;\n\t float4 m_1;\n\t float4 m_2;\n\t float4 m_3;\n};\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("gl_FragColor = In.m_2;"), std::string::npos) << text;
}

// Every call of a function the text defines passes as many arguments as one
// of that name's definitions declares: the extra parameters reached every
// caller.
int CountArguments(const std::string& text, size_t open, size_t* close) {
  int depth = 0;
  int commas = 0;
  bool any = false;
  for (size_t i = open; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '(' || c == '[') {
      ++depth;
    } else if (c == ')' || c == ']') {
      if (--depth == 0) {
        *close = i;
        return any ? commas + 1 : 0;
      }
    } else if (c == ',' && depth == 1) {
      ++commas;
    } else if (depth >= 1 && c != ' ') {
      any = true;
    }
  }
  *close = text.size();
  return -1;
}

// Returns the number of calls checked.
int CheckCallArity(const std::string& label, const std::string& text) {
  // Definitions: a line "type name(parameters)" followed by "{".
  std::map<std::string, std::set<int>> arity;
  std::set<size_t> definitionLines;
  size_t lineStart = 0;
  while (lineStart < text.size()) {
    size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string::npos) lineEnd = text.size();
    const std::string line = text.substr(lineStart, lineEnd - lineStart);
    const bool opensBody = text.compare(lineEnd, 3, "\n{\n") == 0;
    size_t open = line.find('(');
    size_t space = line.rfind(' ', open);
    if (opensBody && open != std::string::npos && space != std::string::npos && line.back() == ')' &&
        line.rfind("vertex ", 0) != 0 && line.rfind("fragment ", 0) != 0) {
      size_t close = 0;
      arity[line.substr(space + 1, open - space - 1)].insert(CountArguments(line, open, &close));
      definitionLines.insert(lineStart);
    }
    lineStart = lineEnd + 1;
  }
  int checked = 0;
  for (const auto& [name, counts] : arity) {
    size_t at = 0;
    while ((at = text.find(name + "(", at)) != std::string::npos) {
      const size_t lineBegin = text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
      const bool wordStart =
          at == 0 || !(std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_');
      size_t close = 0;
      const int count = CountArguments(text, at + name.size(), &close);
      if (wordStart && definitionLines.count(lineBegin) == 0) {
        EXPECT_TRUE(counts.count(count) != 0)
            << label << ": " << text.substr(at, close - at + 1) << " passes " << count << " arguments";
        ++checked;
      }
      at += name.size();
    }
  }
  return checked;
}

TEST(ShaderMetalWriter, EveryCallPassesTheExtraParameters) {
  const fs::path source = ZQV_SOURCE_DIR;
  shadertest::DescriptionFiles files;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(source / "tests/shaderc/fixtures")) {
    if (entry.path().extension() != ".cxsh") continue;
    const std::string name = "fixtures/" + entry.path().stem().string();
    files.Add(name, shadertest::ReadFile(entry.path()));
    if (name != "fixtures/common") names.push_back(name);
  }
  files.Add("shader/standard", shadertest::ReadFile(source / "content/shader/standard.cxsh"));
  names.push_back("shader/standard");
  int checked = 0;
  for (const std::string& name : names) {
    for (int32_t options : {0, 1}) {
      Shader shader(name);
      ASSERT_FALSE(shader.loadFailed) << name;
      shader.SetOption(Shader::CXSH_OPTION_DYNAMIC_MATRIX, options);
      for (int32_t stage : {0, 1}) {
        std::vector<sCXSHVariable> uniforms;
        checked += CheckCallArity(name + (stage == 0 ? " vertex" : " pixel"),
                                  shader.Compile(Shader::SHADER_COMPILE_METAL, stage, uniforms, 0x10004E));
      }
    }
  }
  EXPECT_GT(checked, 20) << "the scan found the calls";
}

TEST(ShaderMetalWriter, SameTextEveryTimeAndOnEveryThread) {
  const fs::path source = ZQV_SOURCE_DIR;
  shadertest::DescriptionFiles files("fixtures/chain",
                                     shadertest::ReadFile(source / "tests/shaderc/fixtures/chain.cxsh"));
  Shader shader("fixtures/chain");
  auto compile = [&shader] {
    std::vector<sCXSHVariable> uniforms;
    return shader.Compile(Shader::SHADER_COMPILE_METAL, 1, uniforms, 0x10004E);
  };
  const std::string first = compile();
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(compile(), first);
  std::string results[2];
  std::thread a([&] { results[0] = compile(); });
  std::thread b([&] { results[1] = compile(); });
  a.join();
  b.join();
  EXPECT_EQ(results[0], first);
  EXPECT_EQ(results[1], first);
}

}  // namespace
