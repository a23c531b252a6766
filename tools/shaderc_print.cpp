// Prints what the shader compiler makes of a description, for the people who
// write shaders:
//
//   zqv_shaderc_print [--root DIR] [--target NAME | --gl VERSION] [--stage vertex|pixel]
//                     [--const NAME=VALUE]... [--option dynamic-matrix|skinning]... NAME
//
// NAME is the description as the game names it, relative to the root folder
// ("shader/standard"); every ".cxsh" under the root is visible to includes.
// The text goes to standard output, the stage's uniform list to standard
// error. Exit code 0 on success, 1 when the description cannot be read or the
// stage has no code, 2 on bad arguments.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fs/mem_file.h"
#include "shaderc/complex_xml_shader.h"

using namespace zqv;

namespace {

const std::map<std::string, int32_t>& TargetNames() {
  static const std::map<std::string, int32_t> names = {
      {"glsl120", cComplexXMLShader::SHADER_COMPILE_GLSL_120}, {"glsl130", cComplexXMLShader::SHADER_COMPILE_GLSL_130},
      {"glsl140", cComplexXMLShader::SHADER_COMPILE_GLSL_140}, {"glsl330", cComplexXMLShader::SHADER_COMPILE_GLSL_330},
      {"glsl400", cComplexXMLShader::SHADER_COMPILE_GLSL_400}, {"glsl450", cComplexXMLShader::SHADER_COMPILE_GLSL_450},
      {"es100", cComplexXMLShader::SHADER_COMPILE_GLSL_ES2},   {"es300", cComplexXMLShader::SHADER_COMPILE_GLSL_ES3},
      {"hlsl9", cComplexXMLShader::SHADER_COMPILE_HLSL_9},     {"hlsl11", cComplexXMLShader::SHADER_COMPILE_HLSL_11},
      {"pssl", cComplexXMLShader::SHADER_COMPILE_PSSL},        {"metal", cComplexXMLShader::SHADER_COMPILE_METAL},
  };
  return names;
}

int Usage(const char* message) {
  std::fprintf(stderr, "%s\n", message);
  std::fprintf(stderr,
               "usage: zqv_shaderc_print [--root DIR] [--target NAME | --gl VERSION] [--stage vertex|pixel]\n"
               "                         [--const NAME=VALUE]... [--option dynamic-matrix|skinning]... NAME\n"
               "targets:");
  for (const auto& [name, type] : TargetNames()) std::fprintf(stderr, " %s", name.c_str());
  std::fprintf(stderr, "\n--gl takes the context version as major * 100 + minor * 10 (450 for 4.5)\n");
  return 2;
}

bool ParseInt(const std::string& text, int32_t& value) {
  char* end = nullptr;
  long parsed = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || parsed < INT32_MIN || parsed > INT32_MAX) return false;
  value = static_cast<int32_t>(parsed);
  return true;
}

// Every description under the root becomes a memory file named as the game
// would name it.
std::vector<std::string> RegisterDescriptions(const std::filesystem::path& root) {
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    if (!it->is_regular_file() || it->path().extension() != ".cxsh") continue;
    std::ifstream file(it->path(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string name = std::filesystem::relative(it->path(), root).generic_string();
    cFileMan_MemData::RegisterCopy(name, text);
    names.push_back(name);
  }
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  std::string root = "content";
  int32_t type = cComplexXMLShader::SHADER_COMPILE_GLSL_330;
  int32_t stage = cComplexXMLShader::CXSH_STAGE_VERTEX;
  std::vector<std::pair<std::string, int32_t>> constValues;
  int32_t optionFlags = 0;
  std::string name;

  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (argument == "--root") {
      const char* text = value();
      if (text == nullptr) return Usage("--root needs a folder");
      root = text;
    } else if (argument == "--target") {
      const char* text = value();
      auto found = text != nullptr ? TargetNames().find(text) : TargetNames().end();
      if (found == TargetNames().end()) return Usage("unknown target");
      type = found->second;
    } else if (argument == "--gl") {
      const char* text = value();
      int32_t version = 0;
      if (text == nullptr || !ParseInt(text, version)) return Usage("--gl needs a number");
      type = cComplexXMLShader::GLSLTargetForContextVersion(version);
      if (type < 0) return Usage("no GLSL target for that context version");
    } else if (argument == "--stage") {
      const char* text = value();
      std::string stageName = text != nullptr ? text : "";
      if (stageName == "vertex") {
        stage = cComplexXMLShader::CXSH_STAGE_VERTEX;
      } else if (stageName == "pixel") {
        stage = cComplexXMLShader::CXSH_STAGE_PIXEL;
      } else {
        return Usage("--stage takes vertex or pixel");
      }
    } else if (argument == "--const") {
      const char* text = value();
      std::string assignment = text != nullptr ? text : "";
      size_t equals = assignment.find('=');
      int32_t constValue = 0;
      if (equals == std::string::npos || equals == 0 || !ParseInt(assignment.substr(equals + 1), constValue)) {
        return Usage("--const takes NAME=VALUE");
      }
      constValues.emplace_back(assignment.substr(0, equals), constValue);
    } else if (argument == "--option") {
      const char* text = value();
      std::string option = text != nullptr ? text : "";
      if (option == "dynamic-matrix") {
        optionFlags |= cComplexXMLShader::CXSH_OPTION_DYNAMIC_MATRIX;
      } else if (option == "skinning") {
        optionFlags |= cComplexXMLShader::CXSH_OPTION_SHADER_SKINNING;
      } else {
        return Usage("unknown option");
      }
    } else if (argument.starts_with("--")) {
      return Usage("unknown switch");
    } else if (name.empty()) {
      name = argument;
    } else {
      return Usage("one description at a time");
    }
  }
  if (name.empty()) return Usage("no description named");
  if (name.ends_with(".cxsh")) name.resize(name.size() - 5);

  std::vector<std::string> registered = RegisterDescriptions(root);
  int result = 0;
  {
    cComplexXMLShader shader(name);
    if (shader.loadFailed) {
      std::fprintf(stderr, "cannot read %s.cxsh under %s\n", name.c_str(), root.c_str());
      result = 1;
    } else {
      shader.flags |= optionFlags;
      // The shader side's rule: the first const of a name takes the value.
      for (const auto& [constName, constValue] : constValues) {
        for (sCXSHVariable& constant : shader.consts) {
          if (constant.name == constName) {
            constant.value = constValue;
            break;
          }
        }
      }
      std::vector<sCXSHVariable> uniforms;
      std::string text = shader.Compile(type, stage, uniforms, 0x10004E);
      if (text.empty()) {
        std::fprintf(stderr, "%s has no %s code\n", name.c_str(), stage == 0 ? "vertex" : "pixel");
        result = 1;
      } else {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);  // the text first when both streams share a terminal
        for (const sCXSHVariable& uniform : uniforms) {
          std::fprintf(stderr, "uniform %s %s size %d\n", cComplexXMLShader::TypeNameDialect(uniform.type).c_str(),
                       uniform.name.c_str(), uniform.size);
        }
      }
    }
  }
  for (const std::string& file : registered) cFileMan_MemData::Unregister(file);
  return result;
}
