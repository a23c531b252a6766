// The per-draw shader values of the artwork editor's draws.
#include <algorithm>
#include <cstring>

#include "editor/artwork/artwork_editor.h"
#include "editor/artwork/internal/draw_records.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"

namespace zqv {

namespace {

void StoreWords(sUniformOverride& record, const void* value, size_t bytes) { std::memcpy(record.value, value, bytes); }

void ApplyRecord(cShaderVariable* variable, const sUniformOverride& record) {
  switch (record.type) {
    case 0: {
      int32_t value = 0;
      std::memcpy(&value, record.value, sizeof(value));
      variable->setInt(value);
      break;
    }
    case 1: {
      float value = 0;
      std::memcpy(&value, record.value, sizeof(value));
      variable->setFloat(value);
      break;
    }
    case 2: {
      float value[4] = {};
      std::memcpy(value, record.value, sizeof(value));
      variable->setFloat4(value, 1);
      break;
    }
    default: break;
  }
}

}  // namespace

cArtworkDrawRecords::cArtworkDrawRecords() = default;
cArtworkDrawRecords::~cArtworkDrawRecords() = default;

template <class Apply>
void cArtworkDrawRecords::setOrKeep(cEditor2& ed, int32_t key, const char* shaderName, const char* uniform,
                                    int32_t type, const void* value, size_t bytes, Apply&& apply) {
  if (shaderName == nullptr || uniform == nullptr) return;
  cShader* shader = ed.m_manShader != nullptr ? ed.m_manShader->Lookup(shaderName) : nullptr;
  if (key == -1) {
    if (cShaderVariable* variable = ed.shaderUniform(shaderName, uniform, shader)) apply(variable);
    if (shader != nullptr) shader->setCallback(nullptr);
    return;
  }
  overrideKey = std::to_string(key);
  overrideKey += shaderName;
  sUniformOverride& record = uniformOverrides[overrideKey].emplace_back();
  record.shader = shaderName;
  record.uniform = uniform;
  record.type = type;
  StoreWords(record, value, bytes);
  if (shader != nullptr && shader->getCallback() != &ed) {
    shader->setCallback(&ed);
    if (std::find(callbackShaders.begin(), callbackShaders.end(), shaderName) == callbackShaders.end()) {
      callbackShaders.emplace_back(shaderName);
    }
  }
}

void cArtworkDrawRecords::setInt(cEditor2& ed, int32_t key, const char* shaderName, const char* uniform,
                                 int32_t value) {
  setOrKeep(ed, key, shaderName, uniform, 0, &value, sizeof(value),
            [value](cShaderVariable* variable) { variable->setInt(value); });
}

void cArtworkDrawRecords::setFloat(cEditor2& ed, int32_t key, const char* shaderName, const char* uniform,
                                   float value) {
  setOrKeep(ed, key, shaderName, uniform, 1, &value, sizeof(value),
            [value](cShaderVariable* variable) { variable->setFloat(value); });
}

void cArtworkDrawRecords::setFloat4(cEditor2& ed, int32_t key, const char* shaderName, const char* uniform,
                                    const VECTOR4& value) {
  const float words[4] = {value.x, value.y, value.z, value.w};
  setOrKeep(ed, key, shaderName, uniform, 2, words, sizeof(words),
            [&words](cShaderVariable* variable) { variable->setFloat4(words, 1); });
}

void cArtworkDrawRecords::apply(cEditor2& ed, int32_t key, const std::string& shaderName) {
  if (key < 1) return;
  overrideKey = std::to_string(key);
  overrideKey += shaderName;
  auto found = uniformOverrides.find(overrideKey);
  if (found == uniformOverrides.end() || found->second.empty()) return;
  cManShader* shaders = ed.m_manShader;
  cShader* named = shaders != nullptr ? shaders->Lookup(shaderName) : nullptr;
  for (const sUniformOverride& record : found->second) {
    cShader* shader = named;
    if (shader == nullptr && shaders != nullptr) shader = shaders->Lookup(record.shader);
    cShaderVariable* variable = shader != nullptr ? shader->findVariable(record.uniform) : nullptr;
    if (variable != nullptr) ApplyRecord(variable, record);
  }
}

void cArtworkDrawRecords::clear() {
  for (auto& entry : uniformOverrides) entry.second.clear();
}

void cArtworkDrawRecords::dropShaderCallbacks(cEditor2& ed) {
  if (ed.m_manShader != nullptr) {
    for (const std::string& name : callbackShaders) {
      cShader* shader = ed.m_manShader->Lookup(name);
      if (shader != nullptr && shader->getCallback() == &ed) shader->setCallback(nullptr);
    }
  }
  callbackShaders.clear();
}

// ---- the editor's forwards ------------------------------------------------------------

void cEditor2::setDrawUniformInt(int32_t key, const char* shaderName, const char* uniform, int32_t value) {
  m_drawRecords->setInt(*this, key, shaderName, uniform, value);
}

void cEditor2::setDrawUniformFloat(int32_t key, const char* shaderName, const char* uniform, float value) {
  m_drawRecords->setFloat(*this, key, shaderName, uniform, value);
}

void cEditor2::setDrawUniformFloat4(int32_t key, const char* shaderName, const char* uniform, const VECTOR4& value) {
  m_drawRecords->setFloat4(*this, key, shaderName, uniform, value);
}

void cEditor2::applyDrawUniforms(int32_t key, const std::string& shaderName) {
  m_drawRecords->apply(*this, key, shaderName);
}

}  // namespace zqv
