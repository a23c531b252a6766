#include "ui/dialog_script.h"

namespace zqv {

ArithmeticExpressionNode& cDialogScript::Execute(ArithmeticExpressionNode& result) {
  result.SetEmpty();
  for (const std::unique_ptr<cDialogScript>& statement : m_statements) {
    ArithmeticExpressionNode value;
    statement->Execute(value);
    result = value;
  }
  return result;
}

ArithmeticExpressionNode& cDialogScriptCommand::Execute(ArithmeticExpressionNode& result) {
  result.SetEmpty();
  if (m_expression != nullptr) m_expression->Solve(result);
  return result;
}

}  // namespace zqv
