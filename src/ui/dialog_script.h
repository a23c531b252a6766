// Event scripts of the controls, parsed once from a dialog set into a tree
// of statements: blocks, commands (one expression each), IF ... ELSE ... END
// and WHILE ... END.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kernel/arithmetic_expression.h"

namespace zqv {

class cDialogBase;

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

// IF condition, then-part, optional ELSE part, END.
class cDialogScriptIf : public cDialogScript {
 public:
  explicit cDialogScriptIf(cDialogScript* condition) : m_condition(condition) {}
  // A condition above 0 runs the then-part, else the else-part; the result
  // is that part's number, or 1 when the part is missing; 0 without a
  // condition.
  ArithmeticExpressionNode& Execute(ArithmeticExpressionNode& result) override;
  // The parts are made on their first statement.
  void AddToThen(cDialogScript* statement);
  void AddToElse(cDialogScript* statement);
  const cDialogScript* GetCondition() const { return m_condition.get(); }
  const cDialogScript* GetThen() const { return m_then.get(); }
  const cDialogScript* GetElse() const { return m_else.get(); }

 private:
  std::unique_ptr<cDialogScript> m_condition;
  std::unique_ptr<cDialogScript> m_then;
  std::unique_ptr<cDialogScript> m_else;
};

// WHILE condition, body, END. No limit on the rounds.
class cDialogScriptWhile : public cDialogScript {
 public:
  explicit cDialogScriptWhile(cDialogScript* condition) : m_condition(condition) {}
  // The number 1 after the loop; 0 without a condition.
  ArithmeticExpressionNode& Execute(ArithmeticExpressionNode& result) override;
  void AddToBody(cDialogScript* statement);
  const cDialogScript* GetCondition() const { return m_condition.get(); }
  const cDialogScript* GetBody() const { return m_body.get(); }

 private:
  std::unique_ptr<cDialogScript> m_condition;
  std::unique_ptr<cDialogScript> m_body;
};

// Where ParseDialogScript adds the statements it makes.
enum DIALOG_SCRIPT_MODE : int32_t {
  DIALOG_SCRIPT_TOP = 0,   // the script's own block
  DIALOG_SCRIPT_THEN = 1,  // an IF's then-part
  DIALOG_SCRIPT_ELSE = 2,  // an IF's else-part
  DIALOG_SCRIPT_BODY = 3,  // a WHILE's body
};

// A command or condition of a script that cannot run as one expression.
struct sDialogScriptFault {
  size_t line = 0;     // index into the script's lines
  std::string text;    // the expression as prepared
  std::string reason;  // ArithmeticExpression::FindFault
};

// Block comments out (an unclosed "/*" stays), then spaces and tabs outside
// single quotes.
std::string PrepareScriptText(const std::string& text);
// The prepared text split at line breaks, each line cut at its first "//".
std::vector<std::string> SplitScriptLines(const std::string& prepared);
// Builds statements from lines [first, end) into the block (a
// cDialogScriptIf for the then and else modes, a cDialogScriptWhile for the
// body); the index of the END line that closed it, or end. With a fault
// list, every command and condition that cannot run is added to it.
size_t ParseDialogScript(const std::vector<std::string>& lines, size_t first, size_t end, cDialogScript* block,
                         cDialogBase* control, int32_t mode, std::vector<sDialogScriptFault>* faults = nullptr);

// The twelve event names a control raises; other script names are global.
bool IsControlEventName(const std::string& name);

}  // namespace zqv
