// What the table's drawing files share: kernel variables read without
// creating them (a missing one gives the caller's default), the model
// manager and the rotation about x.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "kernel/kernel.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "math/matrix.h"
#include "model/object_manager.h"

namespace zqv::tabledraw {

inline cVariable* FindVariable(const std::string& name) {
  cVariableTable* variables = GetKernel()->m_variableTable;
  if (variables == nullptr || !variables->Exists(name)) return nullptr;
  return variables->GetCopy(name);
}

inline int32_t ReadInt(const std::string& name, int32_t fallback) {
  cVariable* variable = FindVariable(name);
  return variable != nullptr ? variable->GetInt() : fallback;
}

inline float ReadFloat(const std::string& name, float fallback) {
  cVariable* variable = FindVariable(name);
  return variable != nullptr ? variable->GetFloat() : fallback;
}

inline std::string ReadString(const std::string& name) {
  cVariable* variable = FindVariable(name);
  return variable != nullptr ? variable->GetString() : std::string();
}

// "ball_usage[3]"-style names of one ball slot.
inline std::string SlotName(const char* stem, int32_t slot, const char* suffix = "") {
  return std::string(stem) + "[" + std::to_string(slot) + "]" + suffix;
}

inline cManObject* Objects() { return GetKernel()->m_manObject; }

inline constexpr float kPi = 3.14159265358979f;

inline bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace zqv::tabledraw
