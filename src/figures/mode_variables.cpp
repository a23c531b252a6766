#include "figures/mode_variables.h"

#include "kernel/kernel.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"

namespace zqv {

cVariable* ModeVariable(const std::string& name) {
  cVariableTable* variables = GetKernel()->m_variableTable;
  return variables != nullptr ? variables->Get(name) : nullptr;
}

int32_t ModeInt(const std::string& name) {
  const cVariable* variable = ModeVariable(name);
  return variable != nullptr ? variable->GetInt() : 0;
}

float ModeFloat(const std::string& name) {
  const cVariable* variable = ModeVariable(name);
  return variable != nullptr ? variable->GetFloat() : 0.0f;
}

void SetModeInt(const std::string& name, int32_t value) {
  if (cVariable* variable = ModeVariable(name)) variable->SetInt(value);
}

void SetModeFloat(const std::string& name, float value) {
  if (cVariable* variable = ModeVariable(name)) variable->SetFloat(value);
}

}  // namespace zqv
