#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "shaderc/complex_xml_shader.h"
#include "shaderc_test_support.h"

using namespace zqv;

namespace {

using shadertest::DescribeAll;
using Files = std::vector<std::pair<std::string, std::string>>;

// "name(parameter) returnType precision | body" per function.
std::vector<std::string> DescribeFunctions(const std::list<sCXSHFunction>& functions) {
  std::vector<std::string> lines;
  for (const sCXSHFunction& f : functions) {
    lines.push_back(f.declaration.name + "(" + f.parameter + ") " + std::to_string(f.declaration.type) + " " +
                    std::to_string(f.declaration.precision) + " | " + f.body);
  }
  return lines;
}

std::string Wrap(const std::string& sections) { return "<shader>" + sections + "</shader>"; }

struct DescriptionCase {
  const char* label;
  Files files;  // every case opens "t/main"
  bool loadFailed;
  // The file's own entries; the built-in ones are checked behind them.
  std::vector<std::string> uniforms;
  std::vector<std::string> varyings;
  std::vector<std::string> consts;
  std::vector<std::string> functions;
  std::function<void(const cComplexXMLShader&)> more;
};

const DescriptionCase kCases[] = {
    {"MissingFile",
     {},
     true,
     {},
     {},
     {},
     {},
     [](const cComplexXMLShader& s) {
       EXPECT_EQ(s.flags, 1);
       EXPECT_TRUE(s.optionValues.empty());
       EXPECT_EQ(s.vertexPrecision, (std::array<int32_t, 3>{3, 3, 3}));
       EXPECT_EQ(s.pixelPrecision, (std::array<int32_t, 3>{0, 0, 3}));
       EXPECT_EQ(s.output, 0);
       EXPECT_TRUE(s.vertexCode.empty());
       EXPECT_TRUE(s.pixelCode.empty());
     }},
    {"BrokenXML",
     {{"t/main", "<shader><uniforms><mat4 name=\"World\"/></uniforms><vertex>x</shader>"}},
     true,
     {},
     {},
     {},
     {},
     [](const cComplexXMLShader& s) { EXPECT_TRUE(s.vertexCode.empty()); }},
    {"EmptyFile", {{"t/main", ""}}, true, {}, {}, {}, {}, nullptr},
    {"NoRootElement", {{"t/main", "<!-- nothing here -->"}}, true, {}, {}, {}, {}, nullptr},

    {"UniformAttributes",
     {{"t/main", Wrap("<uniforms>"
                      "<mat4 name=\"World\" size=\"4\" precision=\"high\"/>"
                      "<vec4 name=\"Tint\" precision=\"low\"/>"
                      "<float name=\"Fade\" precision=\"mediump\" size=\"0\"/>"
                      "<vec3 name=\"Bad\" size=\"-5\"/>"
                      "<int name=\"Count\" size=\"many\"/>"
                      "<sampler2D id=\"2\" name=\"diffuse\" precision=\"high\"/>"
                      "<samplerCube id=\"-1\" size=\"2\"/>"
                      "<samplerDepthMS/>"
                      "<sampler2DHandle name=\"handles\" id=\"7\" size=\"32\"/>"
                      "<samplerState name=\"state\"/>"
                      "</uniforms>")}},
     false,
     {"World 5 0 4 2 0 0 0", "Tint 2 0 1 0 0 0 0", "Fade 6 0 1 1 0 0 0", "Bad 1 0 1 1 0 0 0", "Count 7 0 1 1 0 0 0",
      "Texture2 9 2 1 3 0 0 0", "Texture-1 11 -1 2 3 0 0 0", "Texture0 12 0 1 3 0 0 0", "handles 10 0 32 1 0 0 0",
      "state 21 0 1 1 0 0 0"},
     {},
     {},
     {},
     nullptr},

    {"UnknownTypeNames",
     {{"t/main", Wrap("<uniforms><sampler name=\"s\"/><Vec4 name=\"v\"/></uniforms>"
                      "<varyings><float3 name=\"f\"/></varyings>"
                      "<consts><bool name=\"B\" min=\"0\" max=\"1\"/></consts>"
                      "<function name=\"h\" ret=\"half\"/><function name=\"n\"/>")}},
     false,
     {"s 22 0 1 1 0 0 0", "v 22 0 1 1 0 0 0"},
     {"f 22 0 1 1 0 0 0"},
     {"B 22 0 0 3 0 1 0"},
     {"h() 22 3 | ", "n() 22 3 | "},
     nullptr},

    {"VaryingAttributes",
     {{"t/main", Wrap("<varyings><vec2 name=\"uv\"/><vec4 name=\"colour\" size=\"3\" precision=\"low\"/>"
                      "<float/></varyings>")}},
     false,
     {},
     {"uv 0 0 1 1 0 0 0", "colour 2 0 3 0 0 0 0", " 6 0 1 1 0 0 0"},
     {},
     {},
     nullptr},

    {"ConstsAgainstUniformsByRange",
     {{"t/main", Wrap("<consts>"
                      "<int name=\"MODE\" min=\"0\" max=\"40\"/>"
                      "<int name=\"WIDE\" min=\"0\" max=\"41\"/>"
                      "<int name=\"REVERSED\" min=\"50\" max=\"0\"/>"
                      "<int name=\"SHIFTED\" min=\"-20\" max=\"20\"/>"
                      "<int name=\"WHOLE\" min=\"-2147483648\" max=\"2147483647\"/>"
                      "<int name=\"PLAIN\"/>"
                      "<int min=\"0\" max=\"3\"/>"
                      "</consts>"
                      "<uniforms><vec4 name=\"After\"/></uniforms>")}},
     false,
     {"WIDE 7 0 1 3 0 0 0", "WHOLE 7 0 1 3 0 0 0", "After 2 0 1 1 0 0 0"},
     {},
     {"MODE 7 0 0 3 0 40 0", "REVERSED 7 0 0 3 50 0 0", "SHIFTED 7 0 0 3 -20 20 0", "PLAIN 7 0 0 3 0 0 0"},
     {},
     nullptr},

    {"StageCodeAndOutput",
     {{"t/main", Wrap("<vertex>first</vertex><pixel output=\"depth\">p1</pixel>"
                      "<vertex>\n\tif (a &lt; b &amp;&amp; c)\n\t\tx = 1;\n</vertex>"
                      "<pixel output=\"Depth\"><![CDATA[if (a < b) discard;]]></pixel>")}},
     false,
     {},
     {},
     {},
     {},
     [](const cComplexXMLShader& s) {
       EXPECT_EQ(s.vertexCode, "\n\tif (a < b && c)\n\t\tx = 1;\n");
       EXPECT_EQ(s.pixelCode, "if (a < b) discard;");
       EXPECT_EQ(s.output, 0);
     }},
    {"DepthOutputAndCodeAroundCData",
     {{"t/main", Wrap("<pixel output=\"depth\">x = 1;\n  <![CDATA[a < b;]]>\n  c;<!-- note -->d;\n</pixel><vertex/>")}},
     false,
     {},
     {},
     {},
     {},
     [](const cComplexXMLShader& s) {
       EXPECT_EQ(s.pixelCode, "x = 1;\n  a < b;\n  c;d;\n");
       EXPECT_EQ(s.vertexCode, "");
       EXPECT_EQ(s.output, 1);
     }},

    {"FunctionAttributes",
     {{"t/main", Wrap("<function name=\"shade\" parameter=\"vec3 n, float k\" ret=\"vec4\" precision=\"high\">"
                      "return vec4(n * k, 1.0);</function>"
                      "<function name=\"noPrecision\" ret=\"float\">return 1.0;</function>"
                      "<function/>")}},
     false,
     {},
     {},
     {},
     {"shade(vec3 n, float k) 2 2 | return vec4(n * k, 1.0);", "noPrecision() 6 3 | return 1.0;", "() 22 3 | "},
     nullptr},

    {"OptionsAndPrecisions",
     {{"t/main", Wrap("<options><vertex precisionInteger=\"low\" precisionFloat=\"high\" precisionMatrix=\"medium\"/>"
                      "<pixel/><DynamicMatrix/><ShaderSkinning/><BindlessTexture0/><Unknown/></options>")}},
     false,
     {},
     {},
     {},
     {},
     [](const cComplexXMLShader& s) {
       EXPECT_EQ(s.vertexPrecision, (std::array<int32_t, 3>{0, 2, 1}));
       // A pixel element without attributes resets all three.
       EXPECT_EQ(s.pixelPrecision, (std::array<int32_t, 3>{3, 3, 3}));
       // No render device reports bindless textures here.
       EXPECT_EQ(s.flags, 1 | 0x4 | 0x8);
       EXPECT_TRUE(s.optionValues.empty());
     }},
    {"LaterOptionsReplaceEarlier",
     {{"t/main", Wrap("<options><pixel precisionFloat=\"high\"/></options><options><pixel precisionInteger=\"low\"/>"
                      "</options>")}},
     false,
     {},
     {},
     {},
     {},
     [](const cComplexXMLShader& s) {
       EXPECT_EQ(s.pixelPrecision, (std::array<int32_t, 3>{0, 3, 3}));
     }},

    {"UnknownSectionsAreSkipped",
     {{"t/main", Wrap("<Options><DynamicMatrix/></Options><Vertex>no</Vertex><extra><vertex>no</vertex></extra>"
                      "<uniforms><vec2 name=\"kept\"/></uniforms>")}},
     false,
     {"kept 0 0 1 1 0 0 0"},
     {},
     {},
     {},
     [](const cComplexXMLShader& s) {
       EXPECT_EQ(s.flags, 1);
       EXPECT_TRUE(s.vertexCode.empty());
     }},

    {"IncludesInDocumentOrder",
     {{"t/main", Wrap("<function name=\"a\">A</function>"
                      "<include name=\"t/lib\"/>"
                      "<function name=\"b\">main b</function>"
                      "<include/>"
                      "<include name=\"t/second\"/>")},
      {"t/lib", Wrap("<function name=\"b\" ret=\"float\">lib b</function>"
                     "<include name=\"t/third\"/>"
                     "<uniforms><vec4 name=\"libUniform\"/></uniforms><vertex>lib vertex</vertex>"
                     "<options><DynamicMatrix/></options>"
                     "<function name=\"c\" parameter=\"int i\">lib c</function>")},
      {"t/third", Wrap("<function name=\"third\">never</function>")},
      {"t/second", Wrap("<function name=\"d\">second d</function>")}},
     false,
     {},
     {},
     {},
     {"a() 22 3 | A", "b() 6 3 | lib b", "c(int i) 22 3 | lib c", "b() 22 3 | main b", "d() 22 3 | second d"},
     [](const cComplexXMLShader& s) {
       EXPECT_TRUE(s.vertexCode.empty());
       EXPECT_EQ(s.flags, 1);
     }},
    {"MissingAndBrokenIncludesAreSkipped",
     {{"t/main", Wrap("<include name=\"t/absent\"/><function name=\"a\">A</function>"
                      "<include name=\"t/broken\"/><vertex>v</vertex>")},
      {"t/broken", "<shader><function name=\"x\">"}},
     false,
     {},
     {},
     {},
     {"a() 22 3 | A"},
     [](const cComplexXMLShader& s) { EXPECT_EQ(s.vertexCode, "v"); }},
};

void PrintTo(const DescriptionCase& c, std::ostream* out) { *out << c.label; }

class DescriptionTest : public testing::TestWithParam<DescriptionCase> {};

TEST_P(DescriptionTest, ReadsTheFile) {
  const DescriptionCase& c = GetParam();
  shadertest::DescriptionFiles files(c.files);
  cComplexXMLShader shader("t/main");

  EXPECT_EQ(shader.loadFailed, c.loadFailed);
  std::vector<std::string> uniforms = c.uniforms;
  for (const std::string& line : shadertest::BuiltInUniforms()) uniforms.push_back(line);
  std::vector<std::string> varyings = c.varyings;
  varyings.push_back(shadertest::BuiltInVarying());
  EXPECT_EQ(DescribeAll(shader.uniforms), uniforms);
  EXPECT_EQ(DescribeAll(shader.varyings), varyings);
  EXPECT_EQ(DescribeAll(shader.consts), c.consts);
  EXPECT_EQ(DescribeFunctions(shader.functions), c.functions);
  if (c.more) c.more(shader);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DescriptionTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DescriptionCase>& info) { return info.param.label; });

// The bindless option depends on what the render device reports.
TEST(DescriptionOptions, BindlessTextureTakesTheDeviceKind) {
  shadertest::DescriptionFiles files("t/main", Wrap("<options><BindlessTexture0/></options>"));
  struct Restore {
    ~Restore() { cComplexXMLShader::SetBindlessKindQuery(nullptr); }
  } restore;

  cComplexXMLShader::SetBindlessKindQuery([] { return 3; });
  cComplexXMLShader nv("t/main");
  EXPECT_EQ(nv.flags, 1 | 0x10);
  EXPECT_EQ(nv.optionValues, (std::unordered_map<int32_t, int32_t>{{0x10, 3}}));

  cComplexXMLShader::SetBindlessKindQuery([] { return 0; });
  cComplexXMLShader none("t/main");
  EXPECT_EQ(none.flags, 1);
  EXPECT_TRUE(none.optionValues.empty());
}

TEST(DescriptionOptions, SetOptionStoresAndRemoves) {
  cComplexXMLShader shader("t/none");
  shader.SetOption(0x10, 0);
  EXPECT_EQ(shader.flags, 1);
  EXPECT_TRUE(shader.optionValues.empty());

  shader.SetOption(0x10, 3);
  shader.SetOption(0x10, 3);
  EXPECT_EQ(shader.flags, 1 | 0x10);
  EXPECT_EQ(shader.optionValues, (std::unordered_map<int32_t, int32_t>{{0x10, 3}}));

  shader.SetOption(0x10, 1);
  EXPECT_EQ(shader.optionValues.at(0x10), 1);
  shader.SetOption(0x10, 0);
  EXPECT_EQ(shader.flags, 1);
  EXPECT_TRUE(shader.optionValues.empty());
}

TEST(DescriptionOptions, OptionVariablesFollowTheFlags) {
  cComplexXMLShader shader("t/none");
  std::vector<sCXSHVariable> varyings{shader.varyings};
  std::vector<sCXSHVariable> uniforms;
  shader.AddOptionVariables(varyings, uniforms);
  EXPECT_EQ(DescribeAll(varyings), (std::vector<std::string>{shadertest::BuiltInVarying()}));
  EXPECT_TRUE(uniforms.empty());

  shader.SetOption(0x10, 1);
  shader.flags |= 0x4;
  shader.AddOptionVariables(varyings, uniforms);
  EXPECT_EQ(DescribeAll(uniforms), (std::vector<std::string>{"allTheSamplers 10 0 32 3 0 0 0"}));
  EXPECT_EQ(DescribeAll(varyings),
            (std::vector<std::string>{shadertest::BuiltInVarying(), "WhichBindlessSampler 7 0 1 1 0 0 2",
                                      "DynamicMatrix 5 0 1 1 0 0 0", "DynamicOpacity 6 0 1 1 0 0 0"}));
  // The description's own lists stay as they were.
  EXPECT_EQ(shader.varyings.size(), 1u);
}

}  // namespace
