// Every fixture and the game's standard shader compile, for the GLSL versions
// the game runs on and for GLSL ES, into text that the reference GLSL
// compiler accepts; the HLSL and PSSL texts go through its HLSL front end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shaderc_test_support.h"

using namespace zqv;

namespace {

namespace fs = std::filesystem;

using shadertest::ReadFile;
using shadertest::RunProgram;
using shadertest::TempFolder;

// The fixtures under "fixtures/<name>" and the game's shaders under their own
// names, as memory files.
void RegisterDescriptions(shadertest::DescriptionFiles& files, std::vector<std::string>& names) {
  const fs::path source = ZQV_SOURCE_DIR;
  for (const auto& entry : fs::directory_iterator(source / "tests/shaderc/fixtures")) {
    if (entry.path().extension() != ".cxsh") continue;
    std::string name = "fixtures/" + entry.path().stem().string();
    files.Add(name, ReadFile(entry.path()));
    if (name != "fixtures/common") names.push_back(name);
  }
  files.Add("shader/standard", ReadFile(source / "content/shader/standard.cxsh"));
  names.push_back("shader/standard");
}

struct sTarget {
  int32_t type;
  const char* name;
};

// A text the reference compiler is known to refuse although the writer
// writes it as the target's rules say: description, target, stage, reason.
struct sKnownRejection {
  const char* name;
  const char* target;
  int32_t stage;
  const char* reason;
};

// The reference compiler's arguments for a text in `path`.
using ValidatorArguments = std::vector<std::string> (*)(const fs::path& path, int32_t stage);

std::vector<std::string> GLSLArguments(const fs::path& path, int32_t) { return {"glslangValidator", path.string()}; }

// Compiles every fixture and the standard shader for each target and stage
// and hands each text to the reference compiler.
void ValidateAll(const std::vector<sTarget>& targets, ValidatorArguments arguments = GLSLArguments,
                 const std::vector<sKnownRejection>& known = {}) {
  TempFolder folder;
  ASSERT_FALSE(folder.Path().empty());
  shadertest::DescriptionFiles files;
  std::vector<std::string> names;
  RegisterDescriptions(files, names);
  ASSERT_GE(names.size(), 4u);

  int file = 0;
  for (const std::string& name : names) {
    cComplexXMLShader shader(name);
    ASSERT_FALSE(shader.loadFailed) << name;
    for (const sTarget& target : targets) {
      for (int32_t stage : {0, 1}) {
        std::vector<sCXSHVariable> uniforms;
        std::string text = shader.Compile(target.type, stage, uniforms, 0x10004E);
        ASSERT_FALSE(text.empty()) << name << " " << target.name << " stage " << stage;
        // The reference compiler tells the stage by the file extension.
        fs::path path = folder.Path() / (std::to_string(file++) + (stage == 0 ? ".vert" : ".frag"));
        std::ofstream(path, std::ios::binary) << text;
        fs::path log = folder.Path() / "validator.txt";
        int code = RunProgram(arguments(path, stage), log);
        ASSERT_NE(code, 127) << "glslangValidator is missing (tools/install_deps.sh installs glslang-tools)";
        const sKnownRejection* rejection = nullptr;
        for (const sKnownRejection& entry : known) {
          if (name == entry.name && std::string(target.name) == entry.target && stage == entry.stage)
            rejection = &entry;
        }
        if (rejection != nullptr) {
          EXPECT_NE(code, 0) << name << " " << target.name << " stage " << stage
                             << " is accepted now; take it off the list (" << rejection->reason << ")";
          continue;
        }
        EXPECT_EQ(code, 0) << name << " " << target.name << " stage " << stage << "\n" << ReadFile(log) << "\n" << text;
      }
    }
  }
}

TEST(ShaderGLSLValidation, GLSL330To450AndES300) {
  ValidateAll({{cComplexXMLShader::SHADER_COMPILE_GLSL_330, "glsl330"},
               {cComplexXMLShader::SHADER_COMPILE_GLSL_400, "glsl400"},
               {cComplexXMLShader::SHADER_COMPILE_GLSL_450, "glsl450"},
               {cComplexXMLShader::SHADER_COMPILE_GLSL_ES3, "es300"}});
}

// The oldest contexts the game accepts: vertex inputs, varyings and helpers
// in the forms those versions know.
TEST(ShaderGLSLValidation, GLSL120To140AndES100) {
  ValidateAll({{cComplexXMLShader::SHADER_COMPILE_GLSL_120, "glsl120"},
               {cComplexXMLShader::SHADER_COMPILE_GLSL_130, "glsl130"},
               {cComplexXMLShader::SHADER_COMPILE_GLSL_140, "glsl140"},
               {cComplexXMLShader::SHADER_COMPILE_GLSL_ES2, "es100"}});
}

// The helper library makes the sixteen-argument mat4 conversion for Metal
// only, so the dynamic-matrix helper's matrix constructor has no overload on
// the other targets; and a function that calls a varying-reading one passes
// stage data it was not given (HLSL 11, PSSL) or none is passed at all
// (HLSL 9).
const char* const kNoMat4Conversion = "sixteen-argument mat4C exists for Metal only";
const char* const kNoStageDataInCaller = "a caller of a varying-reading function has no stage data of its own";
const char* const kNoStageDataHLSL9 = "HLSL 9 functions read varyings without stage data";
const std::vector<sKnownRejection> KNOWN_HLSL11 = {
    {"fixtures/dynamic", "hlsl11", 0, kNoMat4Conversion},
    {"fixtures/family", "hlsl11", 1, kNoStageDataInCaller},
};
const std::vector<sKnownRejection> KNOWN_HLSL9 = {
    {"fixtures/dynamic", "hlsl9", 0, kNoMat4Conversion},
    {"fixtures/family", "hlsl9", 0, kNoStageDataHLSL9},
    {"fixtures/family", "hlsl9", 1, kNoStageDataHLSL9},
};
const std::vector<sKnownRejection> KNOWN_PSSL = {
    {"fixtures/dynamic", "pssl", 0, kNoMat4Conversion},
    {"fixtures/family", "pssl", 1, kNoStageDataInCaller},
};

// The Direct3D-style texts through the reference compiler's HLSL front end.
std::vector<std::string> HLSL11Arguments(const fs::path& path, int32_t stage) {
  // The SPIR-V goes beside the text, never into the working folder.
  return {"glslangValidator",     "-D",         "-V", "-S", stage == 0 ? "vert" : "frag", "-e", "main", "-o",
          path.string() + ".spv", path.string()};
}
std::vector<std::string> HLSL9Arguments(const fs::path& path, int32_t stage) {
  std::vector<std::string> arguments = HLSL11Arguments(path, stage);
  arguments.insert(arguments.end() - 1, "--hlsl-dx9-compatible");
  return arguments;
}
// PSSL's own words mapped onto HLSL ones: a syntax check only.
std::vector<std::string> PSSLArguments(const fs::path& path, int32_t stage) {
  std::vector<std::string> arguments = HLSL11Arguments(path, stage);
  arguments.insert(arguments.end() - 1,
                   {"-DConstantBuffer=cbuffer", "-DS_POSITION=SV_POSITION", "-DS_TARGET_OUTPUT=SV_TARGET",
                    "-DS_DEPTH_OUTPUT=SV_DEPTH", "-DMS_Texture2D=Texture2DMS", "-DSampleLOD=SampleLevel"});
  return arguments;
}

TEST(ShaderHLSLValidation, HLSL11) {
  ValidateAll({{cComplexXMLShader::SHADER_COMPILE_HLSL_11, "hlsl11"}}, HLSL11Arguments, KNOWN_HLSL11);
}

TEST(ShaderHLSLValidation, HLSL9) {
  ValidateAll({{cComplexXMLShader::SHADER_COMPILE_HLSL_9, "hlsl9"}}, HLSL9Arguments, KNOWN_HLSL9);
}

TEST(ShaderHLSLValidation, PSSLSyntax) {
  ValidateAll({{cComplexXMLShader::SHADER_COMPILE_PSSL, "pssl"}}, PSSLArguments, KNOWN_PSSL);
}

// What the engine relies on: the standard shader samples slot 0 only (mesh
// drawing skips meshes without a texture in a slot the shader declares) and
// reads the mesh's opacity.
TEST(StandardShader, UsesTextureSlotZeroOnly) {
  shadertest::DescriptionFiles files;
  files.Add("shader/standard", ReadFile(fs::path(ZQV_SOURCE_DIR) / "content/shader/standard.cxsh"));
  cComplexXMLShader shader("shader/standard");
  ASSERT_FALSE(shader.loadFailed);
  std::vector<sCXSHVariable> uniforms;
  ASSERT_FALSE(shader.Compile(cComplexXMLShader::SHADER_COMPILE_GLSL_330, 1, uniforms, 0x10004E).empty());
  EXPECT_EQ(shadertest::Names(uniforms), (std::vector<std::string>{"ModelViewProjectionMatrix", "Texture0"}));
}

}  // namespace
