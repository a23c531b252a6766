// The table's shader set: every shader the load asks for is shipped, each
// compiles plain and as a batch's per-member ("dynamicsstruct_") variant for
// the GLSL versions the game runs on into text the reference compiler takes,
// and each keeps the rules mesh drawing and batching rely on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "../shaderc/shaderc_test_support.h"
#include "shaderc/complex_xml_shader.h"
#include "table/table_dressing.h"
#include "table/table_load.h"

using namespace zqv;

namespace {

namespace fs = std::filesystem;

const fs::path kTableShaderFolder = fs::path(ZQV_CONTENT_DIR) / "shader";

// Shipped by the sprite batches and the load's completion, not by the table's set.
bool ShippedElsewhere(const std::string& name) {
  return name == "select" || name == "posdeffered" || name == "posdeffered_clear" || name == "posdeffered_skinning";
}

std::set<std::string> TableSet() {
  std::set<std::string> names;
  for (const std::string& name : LoaderShaderNames()) {
    if (!ShippedElsewhere(name)) names.insert(name);
  }
  for (const std::string& name : TableShaderNames()) {
    if (!ShippedElsewhere(name)) names.insert(name);
  }
  return names;
}

TEST(TableShaderSet, EveryRequestedShaderIsShippedAndTheUnloadedDynamicNamesAreOnlySearched) {
  for (const std::string& name : TableSet()) {
    EXPECT_TRUE(fs::exists(kTableShaderFolder / (name + ".cxsh"))) << name;
  }
  const std::set<std::string> table = TableSet();
  const std::set<std::string> searchedOnly = {"light_dynamics", "cap_plastic_dynamics", "cap_metal_dynamics",
                                              "mirror_lightmap_dynamics"};
  for (const std::string& name : DynamicShaderNames()) {
    EXPECT_TRUE(table.count(name) == 1 || searchedOnly.count(name) == 1) << name;
  }
  EXPECT_TRUE(fs::exists(fs::path(ZQV_CONTENT_DIR) / "texture/used_texture.png"));
}

// The rules mesh drawing and batching rely on, read from each description.
TEST(TableShaderSet, DeclaresOnlyWhatTheEngineFillsAndPlacesThroughTheBatchableWords) {
  shadertest::DescriptionFiles files;
  for (const std::string& name : TableSet())
    files.Add("shader/" + name, shadertest::ReadFile(kTableShaderFolder / (name + ".cxsh")));
  const std::set<std::string> balls(BallShaderNames().begin(), BallShaderNames().end());
  for (const std::string& name : TableSet()) {
    cComplexXMLShader shader("shader/" + name);
    ASSERT_FALSE(shader.loadFailed) << name;
    bool used = false;
    bool stage3 = false;
    for (const sCXSHVariable& uniform : shader.uniforms) {
      if (uniform.name == "UsedMaterial") used = true;
      if (uniform.name == "Texture3") stage3 = true;
    }
    // Stage 3 holds the used texture exactly when "UsedMaterial" is there;
    // balls never get that texture, so they carry neither.
    EXPECT_EQ(used, stage3) << name;
    if (balls.count(name) != 0 || name == "ball") {
      EXPECT_FALSE(stage3) << name;
    }
    // Batched variants rewrite only these words; other matrices would
    // leave the members where the batch was built.
    const std::string code = shadertest::ReadFile(kTableShaderFolder / (name + ".cxsh"));
    for (const char* word : {"ModelViewMatrix", "ModelInv", "WorldMatrix"}) {
      EXPECT_EQ(code.find(word), std::string::npos) << name << " uses " << word;
    }
  }
}

TEST(TableShaderSet, CompilesPlainAndPerMemberForGLSL330And450AndTheReferenceCompilerAcceptsIt) {
  shadertest::TempFolder folder;
  ASSERT_FALSE(folder.Path().empty());
  shadertest::DescriptionFiles files;
  for (const std::string& name : TableSet())
    files.Add("shader/" + name, shadertest::ReadFile(kTableShaderFolder / (name + ".cxsh")));
  int file = 0;
  for (const std::string& name : TableSet()) {
    // One run of the reference compiler per shader, over its eight texts.
    std::vector<std::string> arguments = {"glslangValidator"};
    std::string texts;
    for (bool perMember : {false, true}) {
      cComplexXMLShader shader("shader/" + name);
      ASSERT_FALSE(shader.loadFailed) << name;
      if (perMember) shader.flags |= cComplexXMLShader::CXSH_OPTION_DYNAMIC_MATRIX;
      for (int32_t target : {cComplexXMLShader::SHADER_COMPILE_GLSL_330, cComplexXMLShader::SHADER_COMPILE_GLSL_450}) {
        for (int32_t stage : {0, 1}) {
          std::vector<sCXSHVariable> uniforms;
          const std::string text = shader.Compile(target, stage, uniforms, 0x10004E);
          const std::string label = (perMember ? "dynamicsstruct_" : "") + name + " target " + std::to_string(target) +
                                    " stage " + std::to_string(stage);
          ASSERT_FALSE(text.empty()) << label;
          const fs::path path = folder.Path() / (std::to_string(file++) + (stage == 0 ? ".vert" : ".frag"));
          std::ofstream(path, std::ios::binary) << text;
          arguments.push_back(path.string());
          texts += "--- " + label + " (" + path.filename().string() + ")\n" + text;
        }
      }
    }
    const fs::path log = folder.Path() / "validator.txt";
    const int code = shadertest::RunProgram(arguments, log);
    ASSERT_NE(code, 127) << "glslangValidator is missing (tools/install_deps.sh installs glslang-tools)";
    EXPECT_EQ(code, 0) << name << "\n" << shadertest::ReadFile(log) << "\n" << texts;
  }
}

}  // namespace
