#include "ui/dialog_script.h"

#include <cctype>

namespace zqv {

namespace {

// Keywords are matched on the line's first characters in any case.
bool StartsWithWord(const std::string& line, const char* word) {
  size_t i = 0;
  for (; word[i] != '\0'; ++i) {
    if (i >= line.size() || std::toupper(static_cast<unsigned char>(line[i])) != word[i]) return false;
  }
  return true;
}

// The condition of an IF or WHILE line: after the keyword, without the last
// four characters (which close the condition, whatever they are).
std::string ConditionOf(const std::string& line, size_t keyword) {
  if (line.size() < keyword + 4) return line.substr(keyword);
  return line.substr(keyword, line.size() - keyword - 4);
}

cDialogScript* NewCommand(const std::string& text, size_t line, std::vector<sDialogScriptFault>* faults) {
  if (faults != nullptr) {
    std::string reason = ArithmeticExpression::FindFault(text);
    if (!reason.empty()) faults->push_back(sDialogScriptFault{line, text, std::move(reason)});
  }
  return new cDialogScriptCommand(new ArithmeticExpression(text));
}

void AddByMode(cDialogScript* block, int32_t mode, cDialogScript* statement) {
  switch (mode) {
    case DIALOG_SCRIPT_THEN: static_cast<cDialogScriptIf*>(block)->AddToThen(statement); break;
    case DIALOG_SCRIPT_ELSE: static_cast<cDialogScriptIf*>(block)->AddToElse(statement); break;
    case DIALOG_SCRIPT_BODY: static_cast<cDialogScriptWhile*>(block)->AddToBody(statement); break;
    default: block->AddStatement(statement); break;
  }
}

}  // namespace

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

void cDialogScriptIf::AddToThen(cDialogScript* statement) {
  if (m_then == nullptr) m_then = std::make_unique<cDialogScript>();
  m_then->AddStatement(statement);
}

void cDialogScriptIf::AddToElse(cDialogScript* statement) {
  if (m_else == nullptr) m_else = std::make_unique<cDialogScript>();
  m_else->AddStatement(statement);
}

ArithmeticExpressionNode& cDialogScriptIf::Execute(ArithmeticExpressionNode& result) {
  if (m_condition == nullptr) {
    result.SetNumber(0.0);
    return result;
  }
  ArithmeticExpressionNode condition;
  m_condition->Execute(condition);
  cDialogScript* part = static_cast<float>(condition.value) > 0.0f ? m_then.get() : m_else.get();
  if (part == nullptr) {
    result.SetNumber(1.0);
    return result;
  }
  ArithmeticExpressionNode value;
  part->Execute(value);
  result.SetNumber(value.value);
  return result;
}

void cDialogScriptWhile::AddToBody(cDialogScript* statement) {
  if (m_body == nullptr) m_body = std::make_unique<cDialogScript>();
  m_body->AddStatement(statement);
}

ArithmeticExpressionNode& cDialogScriptWhile::Execute(ArithmeticExpressionNode& result) {
  if (m_condition == nullptr) {
    result.SetNumber(0.0);
    return result;
  }
  for (;;) {
    ArithmeticExpressionNode condition;
    m_condition->Execute(condition);
    if (!(condition.value > 0.0)) break;
    if (m_body != nullptr) {
      ArithmeticExpressionNode value;
      m_body->Execute(value);
    }
  }
  result.SetNumber(1.0);
  return result;
}

std::string PrepareScriptText(const std::string& text) {
  std::string out = text;
  for (;;) {
    size_t open = out.find("/*");
    if (open == std::string::npos) break;
    size_t close = out.find("*/", open + 2);
    if (close == std::string::npos) break;
    out.erase(open, close + 2 - open);
  }
  std::string kept;
  kept.reserve(out.size());
  bool quoted = false;
  for (char c : out) {
    if (c == '\'') quoted = !quoted;
    if (!quoted && (c == ' ' || c == '\t')) continue;
    kept.push_back(c);
  }
  return kept;
}

std::vector<std::string> SplitScriptLines(const std::string& prepared) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t end = prepared.find('\n', start);
    std::string line = prepared.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Also inside quotes: a quoted text cannot hold "//".
    size_t comment = line.find("//");
    if (comment != std::string::npos) line.erase(comment);
    lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

size_t ParseDialogScript(const std::vector<std::string>& lines, size_t first, size_t end, cDialogScript* block,
                         cDialogBase* control, int32_t mode, std::vector<sDialogScriptFault>* faults) {
  // The control the script is read for; statements do not keep it.
  (void)control;
  for (size_t i = first; i < end; ++i) {
    const std::string& line = lines[i];
    if (line.empty()) continue;
    if (StartsWithWord(line, "WHILE")) {
      auto* loop = new cDialogScriptWhile(NewCommand(ConditionOf(line, 5), i, faults));
      AddByMode(block, mode, loop);
      i = ParseDialogScript(lines, i + 1, end, loop, control, DIALOG_SCRIPT_BODY, faults);
      continue;
    }
    if (StartsWithWord(line, "IF")) {
      auto* branch = new cDialogScriptIf(NewCommand(ConditionOf(line, 2), i, faults));
      AddByMode(block, mode, branch);
      i = ParseDialogScript(lines, i + 1, end, branch, control, DIALOG_SCRIPT_THEN, faults);
      continue;
    }
    if (mode == DIALOG_SCRIPT_THEN && StartsWithWord(line, "ELSE")) {
      mode = DIALOG_SCRIPT_ELSE;
      continue;
    }
    if (mode != DIALOG_SCRIPT_TOP && StartsWithWord(line, "END")) return i;
    AddByMode(block, mode, NewCommand(line, i, faults));
  }
  return end;
}

bool IsControlEventName(const std::string& name) {
  static const char* const kEvents[] = {
      "init",    "onClick",         "onClickUp",        "onUp",       "onValueChanged", "onLostFocus",
      "onPress", "changeVisibleOn", "changeVisibleOff", "onKeyFocus", "onUpdate",       "onKeyLostFocus"};
  for (const char* event : kEvents) {
    if (name == event) return true;
  }
  return false;
}

}  // namespace zqv
