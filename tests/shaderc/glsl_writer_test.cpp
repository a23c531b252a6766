// The GLSL and GLSL ES writers: sections, declarations per version,
// precision lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shaderc_test_support.h"

using namespace zqv;

namespace {

using Shader = cComplexXMLShader;

const char* const kInterface =
    "<uniforms><sampler2D id='0'/><vec4 name='Tint'/></uniforms>"
    "<varyings><vec4 name='a'/><mat3 name='b' size='2' precision='high'/><float name='c'/></varyings>"
    "<vertex>a = Tint; b[0] = mat3(1.0); b[1] = b[0]; c = 1.0; gl_Position = a;</vertex>"
    "<pixel>gl_FragColor = texture2D(Texture0, vec2(c)) * a * Tint + vec4(b[1][0], 0.0);</pixel>";

std::string Compile(const std::string& name, int32_t type, int32_t stage) {
  Shader shader(name);
  std::vector<sCXSHVariable> uniforms;
  return shader.Compile(type, stage, uniforms, 0x10004E);
}

TEST(ShaderGLSLWriter, GLSL400VertexStageWhole) {
  shadertest::DescriptionFiles files("writer_400", std::string("<shader>") + kInterface + "</shader>");
  EXPECT_EQ(Compile("writer_400", Shader::SHADER_COMPILE_GLSL_400, 0),
            "#version 400\n#define CXSH_GLSL 1\n#define CXSH_GLSL_400 1\n"
            "#extension GL_ARB_separate_shader_objects : enable\n"
            "//ATTRIBUTE\n"
            "layout(location = 0) in vec3 get_position;\n"
            "layout(location = 1) in vec3 get_normal;\n"
            "layout(location = 2) in vec4 get_color;\n"
            "layout(location = 3) in vec2 get_texture;\n"
            "layout(location = 4) in vec2 get_texture2;\n"
            "layout(location = 5) in vec3 get_tangent;\n"
            "layout(location = 6) in vec2 get_texture4;\n"
            "\n//DEFINE\n#define mul(a,b) ((b)*(a))\n#define loop(x,y,z,w) if(y<z)for(int x=y;x<z;x+=w)\n"
            "#define saturate(a) (clamp((a),0.0,1.0))\n\n"
            "//UNIFROM\nuniform vec4 Tint;\n"
            "\n//VARYING\n"
            "layout(location = 0)  out vec4 a;\n"
            "layout(location = 1)  out mat3 b[2];\n"
            "layout(location = 7)  out float c;\n"
            "//FUNCTION\n"
            "\n//MAIN\n"
            "void main(){\na = Tint;b[0] = mat3(1.0);b[1] = b[0];c = 1.0;gl_Position = a;}\n");
}

TEST(ShaderGLSLWriter, PixelStagePerVersion) {
  shadertest::DescriptionFiles files("writer_pixel", std::string("<shader>") + kInterface + "</shader>");
  std::string pixel400 = Compile("writer_pixel", Shader::SHADER_COMPILE_GLSL_400, 1);
  EXPECT_EQ(pixel400.find("//ATTRIBUTE"), std::string::npos);
  EXPECT_NE(pixel400.find("#extension GL_ARB_separate_shader_objects : enable\n\n//DEFINE\n"), std::string::npos);
  EXPECT_NE(pixel400.find("//UNIFROM\nuniform sampler2D Texture0;\nuniform vec4 Tint;\n"), std::string::npos);
  EXPECT_NE(pixel400.find("layout(location = 7)  in float c;\nlayout(location = 0) out vec4 _glext_FragColor;\n"),
            std::string::npos);
  EXPECT_NE(pixel400.find("_glext_FragColor = texture(Texture0, vec2(c))"), std::string::npos);

  std::string pixel450 = Compile("writer_pixel", Shader::SHADER_COMPILE_GLSL_450, 1);
  EXPECT_EQ(pixel450.rfind("#version 450\n#define CXSH_GLSL 1\n#define CXSH_GLSL_450 1\n\n//DEFINE\n", 0), 0u);

  std::string pixel140 = Compile("writer_pixel", Shader::SHADER_COMPILE_GLSL_140, 1);
  EXPECT_NE(pixel140.find("//VARYING\n in vec4 a;\n in mat3 b[2];\n in float c;\nout vec4 _glext_FragColor;\n"),
            std::string::npos)
      << pixel140;

  std::string pixel120 = Compile("writer_pixel", Shader::SHADER_COMPILE_GLSL_120, 1);
  EXPECT_NE(pixel120.find("//VARYING\nvarying vec4 a;\nvarying mat3 b[2];\nvarying float c;\n//FUNCTION\n"),
            std::string::npos)
      << pixel120;
  EXPECT_EQ(pixel120.find("_glext_FragColor"), std::string::npos);
  EXPECT_NE(pixel120.find("gl_FragColor = texture2D(Texture0, vec2(c))"), std::string::npos);
}

// GLSL 1.20 and ES 1.00 declare vertex inputs with "attribute": "in" is no
// storage qualifier there.
TEST(ShaderGLSLWriter, OldVersionsDeclareAttributes) {
  shadertest::DescriptionFiles files("writer_attributes", std::string("<shader>") + kInterface + "</shader>");
  for (int32_t type : {Shader::SHADER_COMPILE_GLSL_120, Shader::SHADER_COMPILE_GLSL_ES2}) {
    std::string vertex = Compile("writer_attributes", type, 0);
    EXPECT_NE(vertex.find("//ATTRIBUTE\nattribute vec3 get_position;\nattribute vec3 get_normal;\n"
                          "attribute vec4 get_color;\nattribute vec2 get_texture;\nattribute vec2 get_texture2;\n"
                          "attribute vec3 get_tangent;\nattribute vec2 get_texture4;\n"),
              std::string::npos)
        << vertex;
    EXPECT_EQ(vertex.find("\nin "), std::string::npos);
  }
  for (int32_t type : {Shader::SHADER_COMPILE_GLSL_130, Shader::SHADER_COMPILE_GLSL_ES3}) {
    EXPECT_NE(Compile("writer_attributes", type, 0).find("//ATTRIBUTE\nin vec3 get_position;\n"), std::string::npos);
  }
}

struct sPrecisionCase {
  const char* options;
  int32_t type;
  int32_t stage;
  const char* expected;  // the lines between the defines and the next section
};

// Each precision line carries its own kind's value; a fragment shader
// without a float precision gets medium, and GLSL ES takes no matrix lines.
TEST(ShaderGLSLWriter, ESPrecisionLines) {
  const sPrecisionCase cases[] = {
      {"<pixel precisionInteger='high' precisionFloat='medium' precisionMatrix='low'/>",
       Shader::SHADER_COMPILE_GLSL_ES3, 1, "precision mediump float;\nprecision highp int;\n"},
      {"<pixel precisionInteger='high' precisionFloat='medium' precisionMatrix='low'/>",
       Shader::SHADER_COMPILE_GLSL_ES2, 1, "precision mediump float;\nprecision highp int;\n"},
      // The vertex stage never takes the pixel section's (low) defaults.
      {"<pixel precisionInteger='high' precisionFloat='medium' precisionMatrix='low'/>",
       Shader::SHADER_COMPILE_GLSL_ES2, 0, ""},
      {"<pixel precisionFloat='high'/>", Shader::SHADER_COMPILE_GLSL_ES3, 1, "precision highp float;\n"},
      {"<pixel precisionFloat='high'/>", Shader::SHADER_COMPILE_GLSL_ES2, 1, "precision highp float;\n"},
      {"<pixel precisionInteger='low'/>", Shader::SHADER_COMPILE_GLSL_ES3, 1,
       "precision mediump float;\nprecision lowp int;\n"},
      {"<pixel/>", Shader::SHADER_COMPILE_GLSL_ES2, 1, "precision mediump float;\n"},
      {"<pixel/>", Shader::SHADER_COMPILE_GLSL_ES2, 0, ""},
      {"", Shader::SHADER_COMPILE_GLSL_ES3, 1, "precision lowp float;\nprecision lowp int;\n"},
      {"", Shader::SHADER_COMPILE_GLSL_ES3, 0, ""},
      {"<vertex precisionInteger='medium' precisionFloat='high' precisionMatrix='high'/>",
       Shader::SHADER_COMPILE_GLSL_ES3, 0, "precision highp float;\nprecision mediump int;\n"},
      {"<vertex precisionInteger='medium' precisionFloat='high' precisionMatrix='high'/>",
       Shader::SHADER_COMPILE_GLSL_ES2, 0, "precision highp float;\nprecision mediump int;\n"},
      {"", Shader::SHADER_COMPILE_GLSL_ES2, 0, ""},
      {"", Shader::SHADER_COMPILE_GLSL_ES2, 1, "precision lowp float;\nprecision lowp int;\n"},
  };
  int index = 0;
  for (const sPrecisionCase& c : cases) {
    std::string name = "writer_precision_" + std::to_string(index++);
    shadertest::DescriptionFiles files(name, std::string("<shader><options>") + c.options + "</options>" +
                                                 "<vertex>gl_Position = vec4(0.0);</vertex>"
                                                 "<pixel>gl_FragColor = vec4(1.0);</pixel></shader>");
    std::string text = Compile(name, c.type, c.stage);
    const std::string header = c.type == Shader::SHADER_COMPILE_GLSL_ES3
                                   ? "#version 300 es\n#define CXSH_GLSL_ES 1\n#define CXSH_GLSL_ES3 1\n"
                                   : "#version 100\n#define CXSH_GLSL_ES 1\n#define CXSH_GLSL_ES2 1\n";
    const std::string next = c.stage == 0 ? "//ATTRIBUTE\n" : "\n//DEFINE\n";
    EXPECT_EQ(text.rfind(header + c.expected + next, 0), 0u)
        << c.options << " type " << c.type << " stage " << c.stage << "\n"
        << text;
  }
}

TEST(ShaderGLSLWriter, ESDeclarations) {
  shadertest::DescriptionFiles files(
      "writer_es",
      "<shader><uniforms><vec4 name='Tint' precision='high'/><sampler2DHandle name='Handles'/></uniforms>"
      "<consts><float name='Big' min='0' max='100'/></consts>"
      "<varyings><vec2 name='uv'/></varyings>"
      "<function name='f' ret='vec4' precision='low' parameter='vec4 x'>return x;</function>"
      "<function name='g' ret='vec4' parameter='vec4 x'>return f(x);</function>"
      "<vertex>uv = vec2(Big); gl_Position = g(Tint);</vertex>"
      "<pixel>gl_FragColor = texture2D(Handles, uv) * Big;</pixel></shader>");
  std::string vertex = Compile("writer_es", Shader::SHADER_COMPILE_GLSL_ES3, 0);
  EXPECT_NE(
      vertex.find("//UNIFROM\nuniform highp vec4 Tint;\nuniform float Big;\n\n//VARYING\n out mediump vec2 uv;\n"),
      std::string::npos)
      << vertex;
  EXPECT_NE(vertex.find("//FUNCTION\nlowp vec4 f(vec4 x)\n{\nreturn x;}\n\n vec4 g(vec4 x)\n{\nreturn f(x);}\n\n"),
            std::string::npos)
      << vertex;
  std::string pixel = Compile("writer_es", Shader::SHADER_COMPILE_GLSL_ES3, 1);
  EXPECT_NE(pixel.find("uniform mediump sampler2D Handles;\n"), std::string::npos) << pixel;
  EXPECT_NE(pixel.find(" in mediump vec2 uv;\nout vec4 _glext_FragColor;\n"), std::string::npos);
  std::string pixel2 = Compile("writer_es", Shader::SHADER_COMPILE_GLSL_ES2, 1);
  EXPECT_NE(pixel2.find("//VARYING\nvarying vec2 uv;\n//FUNCTION\n"), std::string::npos) << pixel2;
  EXPECT_NE(pixel2.find("gl_FragColor = texture2D(Handles, uv) * Big;"), std::string::npos);
}

TEST(ShaderGLSLWriter, BindlessExtensionLines) {
  shadertest::DescriptionFiles files("writer_bindless", "<shader><vertex>gl_Position = vec4(0.0);</vertex></shader>");
  struct sCase {
    int32_t type;
    int32_t kind;
    const char* lines;
  };
  const sCase cases[] = {
      {Shader::SHADER_COMPILE_GLSL_330, 1, "#extension GL_ARB_bindless_texture : require\n"},
      {Shader::SHADER_COMPILE_GLSL_450, 3,
       "#extension GL_NV_gpu_shader5 : require\n#extension GL_NV_bindless_texture : require\n"},
      {Shader::SHADER_COMPILE_GLSL_450, 2, ""},
      {Shader::SHADER_COMPILE_GLSL_120, 1, ""},
      {Shader::SHADER_COMPILE_GLSL_ES3, 2,
       "#extension GL_IMG_bindless_texture : require\n#extension GL_EXT_gpu_shader5 : require\n"},
      {Shader::SHADER_COMPILE_GLSL_ES3, 3, "#extension GL_NV_bindless_texture : require\n"},
      {Shader::SHADER_COMPILE_GLSL_ES3, 1, ""},
      {Shader::SHADER_COMPILE_GLSL_ES2, 3, ""},
  };
  for (const sCase& c : cases) {
    Shader shader("writer_bindless");
    shader.SetOption(Shader::CXSH_OPTION_BINDLESS, c.kind);
    std::vector<sCXSHVariable> uniforms;
    std::string text = shader.Compile(c.type, 0, uniforms, 0x10004E);
    size_t extensions = text.find("#extension GL_") == std::string::npos ? 0 : 1;
    if (c.lines[0] == '\0') {
      EXPECT_EQ(text.find("bindless"), std::string::npos) << c.type << " " << c.kind;
    } else {
      EXPECT_EQ(extensions, 1u);
      EXPECT_NE(text.find(c.lines), std::string::npos) << c.type << " " << c.kind << "\n" << text;
    }
  }
}

// A stage that is neither vertex nor pixel: every uniform, outgoing
// varyings, no functions, no main.
TEST(ShaderGLSLWriter, OtherStageEndsWithTheMainMarker) {
  shadertest::DescriptionFiles files(
      "writer_stage2",
      "<shader><uniforms><sampler2D id='0'/></uniforms><varyings><vec2 name='uv'/></varyings>"
      "<function name='f' ret='float' parameter=''>return 1.0;</function>"
      "<vertex>uv = vec2(f());</vertex><pixel>gl_FragColor = texture2D(Texture0, uv);</pixel></shader>");
  std::string text = Compile("writer_stage2", Shader::SHADER_COMPILE_GLSL_400, 2);
  EXPECT_NE(text.find("uniform sampler2D Texture0;\n"), std::string::npos) << text;
  EXPECT_NE(text.find("layout(location = 0)  out vec2 uv;\n//FUNCTION\n\n//MAIN\n"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("\n//MAIN\n")) << text;
}

TEST(ShaderGLSLWriter, TypeAndQualifierTexts) {
  EXPECT_EQ(Shader::TypeNameGLSL(Shader::TYPE_SAMPLER_DEPTH_MS), "sampler2D");
  EXPECT_EQ(Shader::TypeNameGLSL(Shader::TYPE_SAMPLER_STATE), "");
  EXPECT_EQ(Shader::TypeNameGLSL(Shader::TYPE_NONE), "");
  EXPECT_EQ(Shader::TypeNameGLSL(40), "");
  EXPECT_EQ(Shader::TypeNameGLSLES(Shader::TYPE_UVEC3), "uvec3");
  EXPECT_EQ(Shader::InterpolationNameGLSL(1), "noperspective");
  EXPECT_EQ(Shader::InterpolationNameGLSL(2), "flat");
  EXPECT_EQ(Shader::InterpolationNameGLSL(5), "");
  EXPECT_EQ(Shader::PrecisionNameGLSL(0), "lowp");
  EXPECT_EQ(Shader::PrecisionNameGLSL(2), "highp");
  EXPECT_EQ(Shader::PrecisionNameGLSL(3), "");
}

}  // namespace
