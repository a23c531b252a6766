// Event scripts of the controls: a block of statements, each run in order.
// The conditional and loop statements and the parser come with the loader.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kernel/arithmetic_expression.h"

namespace zqv {

// A block: its statements in order and the names of its parameters and
// variables (kept for the file's sake; "call" passes values as "_paramN").
class cDialogScript {
 public:
  cDialogScript() = default;
  virtual ~cDialogScript() = default;
  cDialogScript(const cDialogScript&) = delete;
  cDialogScript& operator=(const cDialogScript&) = delete;

  void AddParameter(const std::string& name) { m_names.push_back(name); }
  // The block owns the statement from now on.
  void AddStatement(cDialogScript* statement) { m_statements.emplace_back(statement); }
  // Runs the block; the result is the value of the last statement, the empty
  // value for an empty block.
  virtual ArithmeticExpressionNode& Execute(ArithmeticExpressionNode& result);

  const std::vector<std::unique_ptr<cDialogScript>>& GetStatements() const { return m_statements; }
  const std::vector<std::string>& GetNames() const { return m_names; }

 private:
  std::vector<std::unique_ptr<cDialogScript>> m_statements;
  std::vector<std::string> m_names;
};

// One command line: a single expression.
class cDialogScriptCommand : public cDialogScript {
 public:
  explicit cDialogScriptCommand(ArithmeticExpression* expression) : m_expression(expression) {}
  ArithmeticExpressionNode& Execute(ArithmeticExpressionNode& result) override;
  const ArithmeticExpression* GetExpression() const { return m_expression.get(); }

 private:
  std::unique_ptr<ArithmeticExpression> m_expression;
};

}  // namespace zqv
