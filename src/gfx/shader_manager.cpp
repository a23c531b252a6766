#include "gfx/shader_manager.h"

#include <atomic>
#include <vector>

#include "fs/file_man.h"
#include "gfx/render_device.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"

namespace zqv {

namespace {

// Every combination of the constants from index on, each built once.
void BuildConstantCombinations(cShader* shader, const std::vector<cShaderVariable*>& constants, size_t index) {
  if (index == constants.size()) {
    shader->rebuild(cShader::kBuildText);
    shader->rebuild(cShader::kBuildAhead);
    return;
  }
  const int32_t first = constants[index]->getRangeFirst();
  const int32_t last = constants[index]->getRangeLast();
  for (int64_t value = first; value <= last; ++value) {
    // A rebuild replaces the variables: look the constant up by name again.
    cShaderVariable* constant = shader->findVariable(constants[index]->getName());
    if (constant == nullptr) return;
    const int32_t v = static_cast<int32_t>(value);
    constant->setInt(&v, 1);
    std::vector<cShaderVariable*> current;
    for (cShaderVariable* c : constants) {
      cShaderVariable* found = shader->findVariable(c->getName());
      if (found == nullptr) return;
      current.push_back(found);
    }
    BuildConstantCombinations(shader, current, index + 1);
  }
}

}  // namespace

cManShader::cManShader() : cManagerThreadSafe<cShader>(COLLECT_SHADERS) {}

namespace {
std::atomic<uint32_t> g_managersDestroyed{0};
}  // namespace

uint32_t cManShader::Generation() { return g_managersDestroyed.load(std::memory_order_acquire); }

cManShader::~cManShader() {
  g_managersDestroyed.fetch_add(1, std::memory_order_acq_rel);
  m_override = nullptr;
  m_current = nullptr;
  Shutdown();
}

cShader* cManShader::Get(const std::string& folder, const std::string& fileName, const std::string& key,
                         int32_t options) {
  cShader* shader = nullptr;
  if (!BeginLoad(key, shader, MANAGER_STATIC, [](cShader*) { return false; })) return shader;

  shader = new cShader(MANAGER_STATIC);
  bool loaded = false;
  for (const std::string& from : GetLoadFolders(folder)) {
    if (shader->load(from, fileName, options) != 0) {
      loaded = true;
      break;
    }
  }
  FinishLoad(folder, key, shader, MANAGER_STATIC, 0, !loaded);
  return shader;
}

void cManShader::Bind(cShader* shader) {
  cShader* use = m_override != nullptr ? m_override : shader;
  if (use == nullptr) {
    m_current = nullptr;
    return;
  }
  cXKernel* kernel = GetKernel();
  cXD3D* device = kernel->m_d3d;
  if ((device != nullptr && device->UsesShaders() == 0) || use == m_current) return;
  m_current = use;
  m_programApplied = 0;
  if (cXDebug* debug = kernel->GetDebug()) ++debug->shaderChanges;
}

void cManShader::OpenPath(const std::string& folder, bool recursive) {
  std::vector<std::string> folders;
  std::vector<std::string> files;
  cFileMan::ListFolder(folder, folders, files);
  for (const std::string& file : files) {
    const size_t extension = file.find(".cxsh");
    if (extension == std::string::npos) continue;
    const std::string base = file.substr(0, extension);
    if (base == "common" || base == "screenspacereflection" || base == "screenspacereflection2") continue;
    XLog(LOG_INFO, "OpenPath", "File: %s", base.c_str());
    for (int32_t options : {1, 8}) {
      const std::string key = options == 1 ? base : "dynamicsstruct_" + base;
      cShader* shader = Get(folder, base, key, options);
      if (shader == nullptr) continue;
      shader->rebuild(cShader::kBuildText);
      shader->rebuild(cShader::kBuildAhead);
      std::vector<cShaderVariable*> constants;
      for (size_t i = 0; i < shader->getVariableCount(); ++i) {
        if (shader->getVariable(i)->isConstant()) constants.push_back(shader->getVariable(i));
      }
      if (!constants.empty()) BuildConstantCombinations(shader, constants, 0);
    }
  }
  if (!recursive) return;
  for (const std::string& sub : folders) OpenPath(folder + sub + "/", recursive);
}

}  // namespace zqv
