// Shared pieces of the shader compiler tests: memory-file descriptions and
// short ways to look at a description's lists.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <string>
#include <utility>
#include <vector>

#include "fs/mem_file.h"
#include "shaderc/complex_xml_shader.h"

namespace zqv {

namespace shadertest {

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Runs a program with an argument vector (no shell); its output lands in a
// file. Returns the exit code, or -1 when it could not run.
inline int RunProgram(const std::vector<std::string>& arguments, const std::filesystem::path& outputFile) {
  pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    FILE* output = std::freopen(outputFile.c_str(), "w", stdout);
    if (output != nullptr) dup2(fileno(output), STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "shaderc_test_XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) m_path = pattern;
  }
  ~TempFolder() {
    std::error_code error;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, error);
  }
  const std::filesystem::path& Path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

// Registers ".cxsh" memory files for the life of the object.
class DescriptionFiles {
 public:
  DescriptionFiles() = default;
  explicit DescriptionFiles(const std::vector<std::pair<std::string, std::string>>& files) {
    for (const auto& [name, text] : files) Add(name, text);
  }
  DescriptionFiles(const std::string& name, const std::string& text) { Add(name, text); }
  ~DescriptionFiles() {
    for (const std::string& name : m_names) cFileMan_MemData::Unregister(name);
  }
  DescriptionFiles(const DescriptionFiles&) = delete;
  DescriptionFiles& operator=(const DescriptionFiles&) = delete;

  void Add(const std::string& name, const std::string& text) {
    cFileMan_MemData::RegisterCopy(name + ".cxsh", text);
    m_names.push_back(name + ".cxsh");
  }

 private:
  std::vector<std::string> m_names;
};

inline const sCXSHVariable* FindVariable(const std::vector<sCXSHVariable>& list, const std::string& name) {
  for (const sCXSHVariable& variable : list) {
    if (variable.name == name) return &variable;
  }
  return nullptr;
}

inline std::vector<std::string> Names(const std::vector<sCXSHVariable>& list) {
  std::vector<std::string> names;
  for (const sCXSHVariable& variable : list) names.push_back(variable.name);
  return names;
}

// "name(parameter)" per function, in list order.
inline std::vector<std::string> Signatures(const std::list<sCXSHFunction>& functions) {
  std::vector<std::string> signatures;
  for (const sCXSHFunction& f : functions) signatures.push_back(f.declaration.name + "(" + f.parameter + ")");
  return signatures;
}

// name, type, value, size, precision, min, max, interpolation
inline std::string Describe(const sCXSHVariable& v) {
  return v.name + " " + std::to_string(v.type) + " " + std::to_string(v.value) + " " + std::to_string(v.size) + " " +
         std::to_string(v.precision) + " " + std::to_string(v.min) + " " + std::to_string(v.max) + " " +
         std::to_string(v.interpolation);
}

inline std::vector<std::string> DescribeAll(const std::vector<sCXSHVariable>& list) {
  std::vector<std::string> lines;
  for (const sCXSHVariable& variable : list) lines.push_back(Describe(variable));
  return lines;
}

// What every description holds after the file's own entries.
inline const std::vector<std::string>& BuiltInUniforms() {
  static const std::vector<std::string> lines = {
      "SkinningMatrix 5 0 32 1 0 0 0",
      "QuaterionVector 2 0 64 1 0 0 0",
      "PositionOpacityVector 2 0 64 1 0 0 0",
      "ScaleVector 1 0 64 1 0 0 0",
  };
  return lines;
}
inline const std::string& BuiltInVarying() {
  static const std::string line = "gl_Position 22 1 0 3 0 0 0";
  return line;
}

// A writer called straight on hand-made lists.
struct sWriterCall {
  std::vector<sCXSHVariable> uniforms;
  std::vector<sCXSHVariable> varyings;
  std::list<sCXSHFunction> functions;
  CXSHFunctionUsage usage;
  std::string vertexMain;
  std::string pixelMain;
  int32_t outputKind = cComplexXMLShader::CXSH_OUTPUT_COLOR;
  VERTEX_FORMAT vertexFormat = 0x10004E;

  std::string Run(cComplexXMLShader::Writer writer, int32_t stage) {
    cComplexXMLShader shader("no_such_description");
    shader.output = outputKind;
    std::string text;
    (shader.*writer)(stage, uniforms, varyings, functions, vertexFormat, usage, pixelMain, vertexMain, text);
    return text;
  }
};

inline sCXSHVariable Variable(const std::string& name, int32_t type, int32_t size = 1, int32_t value = 0) {
  sCXSHVariable variable;
  variable.name = name;
  variable.type = type;
  variable.size = size;
  variable.value = value;
  return variable;
}

inline sCXSHFunction Function(const std::string& name, int32_t type, const std::string& parameter,
                              const std::string& body) {
  sCXSHFunction function;
  function.declaration.name = name;
  function.declaration.type = type;
  function.parameter = parameter;
  function.body = body;
  return function;
}

inline std::string Section(const std::string& text, const std::string& from, const std::string& to) {
  size_t begin = text.find(from);
  if (begin == std::string::npos) return "<no " + from + ">";
  size_t end = text.find(to, begin);
  return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

}  // namespace shadertest

}  // namespace zqv
