// Normalisation, constant if folding and the GLSL code rewrite.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shaderc_test_support.h"

using namespace zqv;

namespace {

using Shader = cComplexXMLShader;

struct sTextCase {
  const char* input;
  const char* expected;
};

TEST(ShaderNormalize, CanonicalSpacingCommentsAndIndentation) {
  const sTextCase cases[] = {
      {"a=b+1;//x\nc=2;", "a = b + 1;\nc = 2;"},
      {"\nx;", "x;"},
      {"   x  =  y ;", "x = y;"},
      {"a+=b", "a += b"},
      {"f(a,-b)", "f(a,  - b)"},
      {"f(a,b)", "f(a, b)"},
      {"a/*x*/b", "ab"},
      // The line comment goes first, taking the block's end with it.
      {"a/* // c */ b\nd */e", "ae"},
      {"a /* open", "a /* open"},
      {"{\n{\nx;\n}\n}", "{\n\t{\n\t\tx;\n\t}\n}"},
      {"x;\r\n\r\ny;", "x;\r\n\r\ny;"},
  };
  for (const sTextCase& c : cases) {
    std::string text = c.input;
    Shader::NormalizeCode(text);
    EXPECT_EQ(text, c.expected) << c.input;
  }
}

// The float suffix goes from decimal literals only, and an exponent keeps its
// sign attached.
TEST(ShaderNormalize, NumericLiterals) {
  const sTextCase cases[] = {
      {"x = 1.0f;", "x = 1.0;"},
      {"x = 1.0ff;", "x = 1.0;"},
      {"x = 2f*3.5f;", "x = 2 * 3.5;"},
      {"x = .5f;", "x = .5;"},
      {"x = 1e-5;", "x = 1e-5;"},
      {"x = 2.5E+3f;", "x = 2.5E+3;"},
      {"x = 1e-5-y;", "x = 1e-5 - y;"},
      {"x = 3e2f;", "x = 3e2;"},
      // Not numbers: identifiers and hex literals keep every letter.
      {"vec2 v2f = a;", "vec2 v2f = a;"},
      {"x = uv1f.x;", "x = uv1f.x;"},
      {"int m = 0x1f;", "int m = 0x1f;"},
      {"int m = 0x2Ff;", "int m = 0x2Ff;"},
      {"x = e-5;", "x = e - 5;"},
      {"x = a1e-5;", "x = a1e - 5;"},
      {"x = 0x1e-5;", "x = 0x1e - 5;"},
  };
  for (const sTextCase& c : cases) {
    std::string text = c.input;
    Shader::NormalizeCode(text);
    EXPECT_EQ(text, c.expected) << c.input;
  }
}

TEST(ShaderFoldIfs, ConstantChainsFoldOthersStay) {
  const sTextCase cases[] = {
      {"if (1) { A } else { B }", "{ A }"},
      {"if (0) { A } else { B }", "{ B }"},
      {"if (0) { A } else if (1) { C }", "{ C }"},
      {"if (0) { A }", ""},
      {"x;if (0) { A }\ny;", "x;\ny;"},
      {"if (x) { A } else { B }", "if (x) { A } else { B }"},
      {"if (0) { A } else if (x) { C }", "if (0) { A } else if (x) { C }"},
      {"if (0) a = 1; else b = 2;", "if (0) a = 1; else b = 2;"},
      {"if () { A }", "{ A }"},
      {"if (2 > 1) { A }else{ B }", "{ A }"},
      {"if (1 == 2) x = 1;", ""},
      {"if (1) { if (0) { a; } b; }", "{  b; }"},
      {"{if (1) { a; }}", "{if (1) { a; }}"},
      {"ifdef (1) { a; }", "ifdef (1) { a; }"},
      {"if (1) { a; ", "{ a; "},
  };
  for (const sTextCase& c : cases) {
    std::string text = c.input;
    Shader::FoldConstantIfs(text);
    EXPECT_EQ(text, c.expected) << c.input;
  }
}

TEST(ShaderFoldIfs, ChainPositions) {
  const std::string code = "x; if (a) { b; } else c;";
  std::vector<sIfBranch> chain;
  ASSERT_TRUE(Shader::FindIfChain(code, 0, chain));
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_EQ(chain[0].start, 3);
  EXPECT_EQ(chain[0].conditionBegin, 6);
  EXPECT_EQ(chain[0].conditionEnd, 8);
  EXPECT_EQ(chain[0].bodyBegin, 10);
  EXPECT_EQ(chain[0].bodyEnd, 15);
  EXPECT_EQ(chain[1].start, 17);
  EXPECT_EQ(chain[1].conditionBegin, 22);
  EXPECT_EQ(chain[1].conditionEnd, 22);
  EXPECT_EQ(chain[1].bodyEnd, 23);
  EXPECT_FALSE(Shader::FindIfChain(code, 18, chain));
  EXPECT_TRUE(chain.empty());
  EXPECT_FALSE(Shader::FindIfChain("(if (1) a;", 0, chain));
}

TEST(ShaderCodeToPlatform, GLSLRewriteTypesAndReplacements) {
  Shader::SetBindlessKindQuery(nullptr);
  CXSHReplacementMap replacements = {{"MODE", "2"}};
  CXSHReplacementMap suffixes;
  std::string code =
      "samplerDepthMS t; samplerState s; sampler2DHandle h;\n"
      "if (MODE == 2) { c = m._12; } else { c = 0.0f; }";
  Shader::CodeToPlatform(Shader::SHADER_COMPILE_GLSL_330, code, replacements, {{"._12", "[0][1]"}});
  // The normaliser drops the blank behind ";" and "{", so the removed type
  // leaves the blank that followed it.
  EXPECT_EQ(code, "sampler2D t; s; h;\n{c = m[0][1];}");

  Shader::SetBindlessKindQuery([]() -> int32_t { return 1; });
  code = "sampler2DHandle h; sampler2D t;";
  Shader::CodeToPlatform(Shader::SHADER_COMPILE_GLSL_ES3, code, replacements, suffixes);
  EXPECT_EQ(code, "uvec2 h;sampler2D t;");
  Shader::SetBindlessKindQuery([]() -> int32_t { return 3; });
  EXPECT_EQ(Shader::TypeNameGLSL(Shader::TYPE_SAMPLER2D_HANDLE), "uint64_t");
  EXPECT_EQ(Shader::TypeNameGLSLES(Shader::TYPE_SAMPLER2D_HANDLE), "sampler2D");
  Shader::SetBindlessKindQuery(nullptr);
  EXPECT_EQ(Shader::TypeNameGLSL(Shader::TYPE_SAMPLER2D_HANDLE), "");
}

// Identifier renames come from the description's own table per target.
TEST(ShaderCodeToPlatform, TextureCallsPerGLSLVersion) {
  std::string code120 = "c = texture2D(Texture0, uv) * lerp(a, b, 0.5);";
  std::string code330 = code120;
  CXSHReplacementMap replacements120, suffixes120, replacements330, suffixes330;
  shadertest::DescriptionFiles files("ctp_empty", "<shader/>");
  Shader shader("ctp_empty");
  shader.RewriteIdentifiers(Shader::SHADER_COMPILE_GLSL_120, replacements120, suffixes120);
  shader.RewriteIdentifiers(Shader::SHADER_COMPILE_GLSL_330, replacements330, suffixes330);
  Shader::CodeToPlatform(Shader::SHADER_COMPILE_GLSL_120, code120, replacements120, suffixes120);
  Shader::CodeToPlatform(Shader::SHADER_COMPILE_GLSL_330, code330, replacements330, suffixes330);
  EXPECT_EQ(code120, "c = texture2D(Texture0, uv) * mix(a, b, 0.5);");
  EXPECT_EQ(code330, "c = texture(Texture0, uv) * mix(a, b, 0.5);");
}

}  // namespace

namespace {

// Broken code (unclosed parentheses, braces and comments, stray else) ends
// the scans at the end of the text; nothing reads past it.
TEST(ShaderCodeToPlatform, ArbitraryTextNeverBreaksTheScans) {
  const char alphabet[] = "if else(){};01 x+-/*\n\te5f";
  uint32_t seed = 12345;
  for (int round = 0; round < 3000; ++round) {
    std::string code;
    seed = seed * 1103515245u + 12345u;
    const size_t length = (seed >> 16) % 40;
    for (size_t i = 0; i < length; ++i) {
      seed = seed * 1103515245u + 12345u;
      code += alphabet[(seed >> 16) % (sizeof(alphabet) - 1)];
    }
    std::string text = code;
    Shader::CodeToPlatform(Shader::SHADER_COMPILE_GLSL_450, text, {}, {});
    EXPECT_LE(text.size(), code.size() * 3 + 8) << code;
  }
}

}  // namespace
