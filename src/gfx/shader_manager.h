// The shader manager: shaders by name, loaded from the caller's folder or
// the search folders and shared by everything that asks for the name. It
// also keeps the drawing state of shaders: the current shader and an
// override that replaces every shader a draw asks for while it is set.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/resource_manager.h"
#include "gfx/shader.h"

namespace zqv {

class cManShader : public cManagerThreadSafe<cShader> {
 public:
  cManShader();
  ~cManShader() override;

  // The shader registered under key, or one loaded from the file name in
  // folder and then in each search folder; null when none yields it. The key
  // alone identifies a shader. No reference is taken for the caller.
  cShader* Get(const std::string& folder, const std::string& fileName, const std::string& key, int32_t options);
  cShader* GetShader(const std::string& folder, const std::string& name, int32_t options) {
    return Get(folder, name, name, options);
  }

  // Makes a shader (or the override) current for the next draws; the GL
  // calls are the shader's own preparation.
  void Bind(cShader* shader);
  cShader* SetOverride(cShader* shader) { return m_override = shader; }
  cShader* SetOverrideByName(const std::string& name) { return m_override = Search(name); }
  cShader* GetOverride() const { return m_override; }
  cShader* GetCurrent() const { return m_current; }

  // 0 until the current shader's preparation has made its program current.
  uint8_t GetProgramApplied() const { return m_programApplied; }
  void SetProgramApplied(uint8_t applied) { m_programApplied = applied; }

  // Loads and builds every shader of a folder ahead of use, every
  // combination of its constants included.
  void OpenPath(const std::string& folder, bool recursive);

  // Counts shader managers destroyed in this process: a cache of shader
  // pointers taken from a manager drops them when this has moved on.
  static uint32_t Generation();

 private:
  cShader* m_override = nullptr;
  cShader* m_current = nullptr;
  uint8_t m_programApplied = 0;
};

}  // namespace zqv
