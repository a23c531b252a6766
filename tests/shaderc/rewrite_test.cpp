#include <gtest/gtest.h>

#include <list>
#include <string>
#include <thread>
#include <vector>

#include "shaderc/complex_xml_shader.h"
#include "shaderc_test_support.h"

using namespace zqv;

namespace {

using Shader = cComplexXMLShader;

// The table is fixed when the program is built, so no compile can change
// it under another.
static_assert(Shader::IsDelimiter('(') && Shader::IsDelimiter(' ') && !Shader::IsDelimiter('_'));

TEST(Delimiters, AreExactlyTheOperatorsBlanksAndPunctuation) {
  const std::string expected = " \t\r\n+-*/!@#$%^&(){}[]<>'\",.:;|=";
  std::string found;
  for (int c = 0; c < 256; ++c) {
    if (Shader::IsDelimiter(static_cast<char>(c))) found += static_cast<char>(c);
  }
  EXPECT_EQ(found.size(), 31u);
  for (char c : expected) EXPECT_NE(found.find(c), std::string::npos) << "missing " << c;
  for (char c : std::string("_~?`\\aZ09\x7f\x01")) EXPECT_FALSE(Shader::IsDelimiter(c)) << int(c);
  EXPECT_FALSE(Shader::IsDelimiter(static_cast<char>(0xE9)));
}

struct WordCase {
  const char* text;
  const char* word;
  const char* replacement;
  const char* expected;
};
void PrintTo(const WordCase& c, std::ostream* out) { *out << '"' << c.text << "\" / " << c.word; }

const WordCase kWordCases[] = {
    {"mix(a, b, t)", "mix", "lerp", "lerp(a, b, t)"},
    {"mix", "mix", "lerp", "lerp"},
    {"mixColor = remix + mix_ + _mix;", "mix", "lerp", "mixColor = remix + mix_ + _mix;"},
    {"my.mix(a", "mix", "lerp", "my.lerp(a"},
    {"a=mix;b=mix", "mix", "lerp", "a=lerp;b=lerp"},
    {"mixmix mix", "mix", "lerp", "mixmix lerp"},
    {"mix\tmix\nmix\rmix", "mix", "lerp", "lerp\tlerp\nlerp\rlerp"},
    {"x+mix-mix*mix/mix%mix", "mix", "lerp", "x+lerp-lerp*lerp/lerp%lerp"},
    {"~mix ?mix `mix \\mix mix2 \xC3mix", "mix", "lerp", "~mix ?mix `mix \\mix mix2 \xC3mix"},
    {"[mix]{mix}<mix>'mix'\"mix\",mix:mix|mix@mix#mix$mix^mix&mix!mix=", "mix", "lerp",
     "[lerp]{lerp}<lerp>'lerp'\"lerp\",lerp:lerp|lerp@lerp#lerp$lerp^lerp&lerp!lerp="},
    {"", "mix", "lerp", ""},
    {"mi", "mix", "lerp", "mi"},
    {"mix(a)", "", "lerp", "mix(a)"},
    {"lowp lowp vec4 c;", "lowp", "", "  vec4 c;"},
    // A key starting or ending with a delimiter is open on that side.
    {"m._12 + x._12y", "._12", "[0][1]", "m[0][1] + x._12y"},
    {"f(a) g(ab) h (a", "(a", "(b", "f(b) g(ab) h (b"},
    // The search goes on behind the replacement, which holds the key.
    {"vec3 p = get_position; get_position", "get_position", "calculateSkinning(get_position, get_color)",
     "vec3 p = calculateSkinning(get_position, get_color); calculateSkinning(get_position, get_color)"},
    {"a b a", "a", "a a", "a a b a a"},
    {"Texture0 Texture01", "Texture0", "Texture0, Texture0_sampler", "Texture0, Texture0_sampler Texture01"},
};

class ReplaceWordTest : public testing::TestWithParam<WordCase> {};

TEST_P(ReplaceWordTest, ReplacesWholeWordsOnly) {
  const WordCase& c = GetParam();
  std::string text = c.text;
  Shader::ReplaceWord(text, c.word, c.replacement, Shader::IsDelimiter);
  EXPECT_EQ(text, c.expected) << "word \"" << c.word << "\" in \"" << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(Boundaries, ReplaceWordTest, testing::ValuesIn(kWordCases),
                         [](const testing::TestParamInfo<WordCase>& info) {
                           return "Case" + std::to_string(info.index);
                         });

TEST(ReplaceWord, TheTextEdgesCountAsBlanksForTheGivenTest) {
  auto semicolonOnly = [](char c) { return c == ';'; };
  std::string text = "mix;x;mix;mix";
  Shader::ReplaceWord(text, "mix", "lerp", semicolonOnly);
  EXPECT_EQ(text, "mix;x;lerp;mix");
}

struct TargetCase {
  int32_t type;
  const char* code;
  const char* expected;
};
void PrintTo(const TargetCase& c, std::ostream* out) { *out << c.type << ": \"" << c.code << '"'; }

const TargetCase kTargetCases[] = {
    {Shader::SHADER_COMPILE_HLSL_11, "texture2D(Texture0, uv)", "_texture(Texture0, Texture0_sampler, uv)"},
    {Shader::SHADER_COMPILE_HLSL_9, "texture2D(Texture0, uv)", "tex2D(Texture0, uv)"},
    {Shader::SHADER_COMPILE_GLSL_120, "texture2D(Texture0, uv)", "texture2D(Texture0, uv)"},
    {Shader::SHADER_COMPILE_GLSL_130, "textureCube(Texture1, d)", "textureCube(Texture1, d)"},
    {Shader::SHADER_COMPILE_GLSL_330, "texture2D(Texture0, uv)", "texture(Texture0, uv)"},
    {Shader::SHADER_COMPILE_GLSL_ES2, "texture2D(Texture0, uv)", "texture2D(Texture0, uv)"},
    {Shader::SHADER_COMPILE_GLSL_ES3, "textureCube(Texture0, d)", "texture(Texture0, d)"},
    {Shader::SHADER_COMPILE_PSSL, "textureCube(Texture7, d) + textureLod(Texture2, uv, 0) + textureLoad(Texture3)",
     "_textureCube(Texture7, Texture7_sampler, d) + _textureLOD(Texture2, Texture2_sampler, uv, 0) + "
     "_textureLoad(Texture3, Texture3_sampler)"},
    {Shader::SHADER_COMPILE_METAL, "texture(Texture5, uv)", "_texture(Texture5, Texture5_sampler, uv)"},
    {Shader::SHADER_COMPILE_HLSL_9, "texture(Texture5, uv) textureLod(Texture5, uv, 1)",
     "tex2D(Texture5, uv) textureLod(Texture5, uv, 1)"},

    {Shader::SHADER_COMPILE_HLSL_11, "mixColor = mix(a, b, t); my.mix(a", "mixColor = lerp(a, b, t); my.lerp(a"},
    {Shader::SHADER_COMPILE_HLSL_9, "fract(dFdx(a) + dFdy(b)) * inversesqrt(c)", "frac(ddx(a) + ddy(b)) * rsqrt(c)"},
    {Shader::SHADER_COMPILE_HLSL_9, "normalize(length(v)); lerp(a)", "normalize(length(v)); lerp(a)"},
    {Shader::SHADER_COMPILE_HLSL_11, "normalize(length(v)); ddx(a)", "_normalize(_length(v)); ddx(a)"},
    {Shader::SHADER_COMPILE_METAL, "if (a) discard; fract(dFdx(v)) lerp(normalize(length(v)))",
     "if (a) discard_fragment(); fract(dfdx(v)) mix(normalize(length(v)))"},
    {Shader::SHADER_COMPILE_GLSL_450, "lerp(ddx(a), ddy(b), normalize(length(c))) mix(fract(d))",
     "mix(dFdx(a), dFdy(b), _normalize(_length(c))) mix(fract(d))"},

    {Shader::SHADER_COMPILE_HLSL_11, "format for(i) {for (j)}", "format [loop] for(i) {[loop] for (j)}"},
    {Shader::SHADER_COMPILE_PSSL, "for(i)", "for(i)"},

    {Shader::SHADER_COMPILE_GLSL_ES3, "lowp vec4 c; highp float d;", "lowp vec4 c; highp float d;"},
    {Shader::SHADER_COMPILE_GLSL_330, "lowp vec4 c; mediump float d;", " vec4 c;  float d;"},
    {Shader::SHADER_COMPILE_METAL, "highp vec2 e;", " vec2 e;"},

    {Shader::SHADER_COMPILE_GLSL_120, "gl_FragColor = c;", "gl_FragColor = c;"},
    {Shader::SHADER_COMPILE_GLSL_130, "gl_FragColor = c;", "_glext_FragColor = c;"},
    {Shader::SHADER_COMPILE_GLSL_ES2, "gl_FragColor = c;", "gl_FragColor = c;"},
    {Shader::SHADER_COMPILE_GLSL_ES3, "gl_FragColor = c;", "_glext_FragColor = c;"},
    {Shader::SHADER_COMPILE_HLSL_11, "gl_FragColor = c;", "gl_FragColor = c;"},

    {Shader::SHADER_COMPILE_HLSL_11, "m._12 = m._21 + m._44; x._123", "m[0][1] = m[1][0] + m[3][3]; x[0][1]3"},
    {Shader::SHADER_COMPILE_GLSL_120, "m._34", "m[2][3]"},
    {Shader::SHADER_COMPILE_METAL, "m._12 = m._21 + m._14;", "m[1][0] = m[0][1] + m[3][0];"},

    // Unknown targets rename nothing.
    {12, "texture2D(Texture0, uv) m._12 lowp", "texture2D(Texture0, uv) m._12 lowp"},
    {-1, "mix(a) m._12", "mix(a) m._12"},
};

class TargetRewriteTest : public testing::TestWithParam<TargetCase> {};

TEST_P(TargetRewriteTest, RenamesDialectWords) {
  const TargetCase& c = GetParam();
  Shader shader("r/none");
  CXSHReplacementMap replacements;
  CXSHReplacementMap suffixReplacements;
  shader.RewriteIdentifiers(c.type, replacements, suffixReplacements);
  std::string code = c.code;
  Shader::ApplyReplacements(code, replacements, suffixReplacements);
  EXPECT_EQ(code, c.expected) << "target " << c.type;
}

INSTANTIATE_TEST_SUITE_P(Targets, TargetRewriteTest, testing::ValuesIn(kTargetCases),
                         [](const testing::TestParamInfo<TargetCase>& info) {
                           return "Case" + std::to_string(info.index) + "Target" +
                                  (info.param.type < 0 ? "Minus" + std::to_string(-info.param.type)
                                                       : std::to_string(info.param.type));
                         });

TEST(RewriteIdentifiers, SkinningRoutesTheVertexInputsOnEveryTarget) {
  Shader shader("r/none");
  shader.flags |= Shader::CXSH_OPTION_SHADER_SKINNING;
  for (int32_t type : {0, 7, 11, 12}) {
    CXSHReplacementMap replacements;
    CXSHReplacementMap suffixReplacements;
    shader.RewriteIdentifiers(type, replacements, suffixReplacements);
    std::string code = "vec3 p = get_position; vec3 n = get_normal;";
    Shader::ApplyReplacements(code, replacements, suffixReplacements);
    EXPECT_EQ(code,
              "vec3 p = calculateSkinning(get_position, get_color, get_tangent); "
              "vec3 n = calculateSkinningNormal(get_normal, get_color, get_tangent);")
        << "target " << type;
  }
}

TEST(RewriteIdentifiers, AddsToTheCallersMaps) {
  Shader shader("r/none");
  CXSHReplacementMap replacements{{"Opacity", "DynamicOpacity"}, {"Texture0", "bindless"}};
  CXSHReplacementMap suffixReplacements;
  shader.RewriteIdentifiers(Shader::SHADER_COMPILE_HLSL_11, replacements, suffixReplacements);
  EXPECT_EQ(replacements.at("Opacity"), "DynamicOpacity");
  EXPECT_EQ(replacements.at("Texture0"), "Texture0, Texture0_sampler");
  EXPECT_EQ(suffixReplacements.size(), 16u);
}

// What a compile does with its working copies, short of the writer: the
// helpers, the option variables and the renames over every function.
std::string RewriteAll(const Shader& shader, int32_t type, const std::string& code) {
  std::list<sCXSHFunction> functions = shader.functions;
  std::vector<sCXSHVariable> varyings = shader.varyings;
  std::vector<sCXSHVariable> uniforms;
  shader.AddOptionVariables(varyings, uniforms);
  shader.HelperLibrary(type, functions);
  CXSHReplacementMap replacements;
  CXSHReplacementMap suffixReplacements;
  shader.RewriteIdentifiers(type, replacements, suffixReplacements);
  std::string text = code;
  Shader::ApplyReplacements(text, replacements, suffixReplacements);
  for (sCXSHFunction& function : functions) {
    Shader::ApplyReplacements(function.parameter, replacements, suffixReplacements);
    Shader::ApplyReplacements(function.body, replacements, suffixReplacements);
    text += "\n" + function.declaration.name + "(" + function.parameter + ")" + function.body;
  }
  return text;
}

// Threads compiling at once share nothing that a compile changes.
TEST(RewriteIdentifiers, ConcurrentCompilesAgree) {
  const std::string code =
      "for (int i = 0; i < 4; ++i) c += mix(texture2D(Texture0, uv), textureCube(Texture1, d), m._12);\n"
      "lowp float l = length(normalize(v)); gl_FragColor = vec4(fract(c.x)); p = get_position;";
  shadertest::DescriptionFiles files(
      "r/lit",
      "<shader><options><ShaderSkinning/><DynamicMatrix/></options>"
      "<uniforms><vec4 name=\"Lights\" size=\"8\"/></uniforms>"
      "<function name=\"tint\" parameter=\"sampler2D tex, vec2 uv\" ret=\"vec4\">"
      "return lerp(texture2D(tex, uv), getDynamicArray_Lights(2), 0.5);</function></shader>");
  Shader reference("r/lit");
  ASSERT_FALSE(reference.loadFailed);
  std::vector<std::string> expected;
  for (int32_t type = 0; type < 12; ++type) expected.push_back(RewriteAll(reference, type, code));

  std::vector<std::thread> threads;
  std::vector<int> mismatches(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 60; ++round) {
        Shader shader("r/lit");
        int32_t type = (t + round) % 12;
        if (RewriteAll(shader, type, code) != expected[static_cast<size_t>(type)]) {
          ++mismatches[static_cast<size_t>(t)];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(8, 0));
}

}  // namespace
