// Evaluation of the parsed token list: the value stack, the operators, the
// calls of built-ins and the named variables.
#include <climits>
#include <cmath>
#include <utility>

#include "kernel/arithmetic_expression.h"
#include "kernel/arithmetic_expression_internal.h"
#include "kernel/debug.h"
#include "kernel/engine_assert.h"
#include "kernel/kernel.h"
#include "kernel/locks.h"
#include "kernel/number_util.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"

namespace zqv {

// ---------------------------------------------------------------------------
// Number helpers shared with the built-ins

int32_t ExpressionTruncate(double value) {
  // Out-of-range values saturate instead of overflowing the conversion.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

std::string ExpressionFixedText(double value, uint32_t decimals) {
  // The fixed-point writer holds values below 2^31 only.
  if (std::isfinite(value) && std::fabs(value) < 2147483648.0) {
    std::string text;
    FloatToStringFixed(text, value, 0, '0', decimals);
    return text;
  }
  return StringFormat("%.*f", static_cast<int>(decimals), value);
}

namespace expression_solve {

std::string ExpressionComponentText(float value) {
  if (std::isfinite(value) && std::fabs(value) < 2147483648.0f) return FormatFloat(value, 0, '0', 3);
  return StringFormat("%.3f", static_cast<double>(value));
}

// How a non-string operand reads when it meets a string.
std::string ExpressionValueText(const ArithmeticExpressionNode& node) {
  const ArithmeticExpressionNode::Vector& v = node.vector;
  if (node.isVector2) return "[" + ExpressionComponentText(v.x) + "," + ExpressionComponentText(v.y) + "]";
  if (node.isVector) {
    return "[" + ExpressionComponentText(v.x) + "," + ExpressionComponentText(v.y) + "," +
           ExpressionComponentText(v.z) + "," + ExpressionComponentText(v.w) + "]";
  }
  if (node.isNumber && std::isfinite(node.value) && node.value == std::floor(node.value) &&
      std::fabs(node.value) < 9.2e18) {
    return FormatInt64(static_cast<int64_t>(node.value), 0, '0');
  }
  return ExpressionFixedText(node.value, 4);
}

void ExpressionNumberOperator(int32_t code, ArithmeticExpressionNode& left, double r) {
  const double l = left.value;
  double result = l;
  switch (code) {
    case OP_ADD: result = l + r; break;
    case OP_SUB: result = l - r; break;
    case OP_MUL: result = l * r; break;
    case OP_DIV: result = r == 0.0 ? l : l / r; break;
    case OP_MOD: {
      // Computed wide so that INT_MIN % -1 cannot trap; a zero divisor keeps L.
      const int64_t divisor = ExpressionTruncate(r);
      result = divisor == 0 ? l : static_cast<double>(static_cast<int64_t>(ExpressionTruncate(l)) % divisor);
      break;
    }
    case OP_POW: result = std::pow(l, r); break;
    case OP_EQUAL: result = l == r ? 1.0 : 0.0; break;
    case OP_NOT_EQUAL: result = l != r ? 1.0 : 0.0; break;
    case OP_GREATER: result = l > r ? 1.0 : 0.0; break;
    case OP_LESS: result = l < r ? 1.0 : 0.0; break;
    case OP_GREATER_EQUAL: result = l >= r ? 1.0 : 0.0; break;
    case OP_LESS_EQUAL: result = l <= r ? 1.0 : 0.0; break;
    case OP_OR: result = (l != 0.0 || r != 0.0) ? 1.0 : 0.0; break;
    case OP_AND: result = (ExpressionTruncate(l) != 0 && ExpressionTruncate(r) != 0) ? 1.0 : 0.0; break;
    case OP_BIT_AND: result = static_cast<double>(ExpressionTruncate(l) & ExpressionTruncate(r)); break;
    case OP_BIT_OR: result = static_cast<double>(ExpressionTruncate(l) | ExpressionTruncate(r)); break;
    default: break;  // an unrecognised operator gives L
  }
  left.SetNumber(result);
}

void ExpressionVectorOperator(int32_t code, ArithmeticExpressionNode& left, const ArithmeticExpressionNode& right) {
  ArithmeticExpressionNode::Vector& l = left.vector;
  const ArithmeticExpressionNode::Vector& r = right.vector;
  switch (code) {
    case OP_ADD: l = {l.x + r.x, l.y + r.y, l.z + r.z, l.w + r.w}; break;
    case OP_SUB: l = {l.x - r.x, l.y - r.y, l.z - r.z, l.w - r.w}; break;
    case OP_MUL: l = {l.x * r.x, l.y * r.y, l.z * r.z, l.w * r.w}; break;
    case OP_DIV: {
      auto divide = [](float a, float b) { return b == 0.0f ? a : a / b; };
      l.x = divide(l.x, r.x);
      l.y = divide(l.y, r.y);
      if (left.isVector && right.isVector) {
        l.z = divide(l.z, r.z);
        l.w = divide(l.w, r.w);
      } else {
        left.SetVector2(l.x, l.y);
      }
      break;
    }
    case OP_EQUAL:
    case OP_NOT_EQUAL: {
      const bool equal = l.x == r.x && l.y == r.y && l.z == r.z && l.w == r.w;
      left.SetNumber((equal == (code == OP_EQUAL)) ? 1.0 : 0.0);
      break;
    }
    default: break;  // no meaning for two vectors: L
  }
}

void ExpressionScaleOperator(int32_t code, ArithmeticExpressionNode& left, const ArithmeticExpressionNode& right) {
  // The vector is the left side of the computation whichever side it was on.
  const ArithmeticExpressionNode& vectorSide = left.IsAnyVector() ? left : right;
  const ArithmeticExpressionNode& numberSide = left.IsAnyVector() ? right : left;
  ArithmeticExpressionNode::Vector v = vectorSide.vector;
  const float s = static_cast<float>(numberSide.value);
  switch (code) {
    case OP_MUL: v = {v.x * s, v.y * s, v.z * s, v.w * s}; break;
    case OP_ADD: v = {v.x + s, v.y + s, v.z + s, v.w + s}; break;
    case OP_SUB: v = {v.x - s, v.y - s, v.z - s, v.w - s}; break;
    case OP_DIV:
      if (s != 0.0f) v = {v.x / s, v.y / s, v.z / s, v.w / s};
      break;
    default: break;
  }
  // Always marked as a 2-vector; z and w are kept all the same.
  left.SetVector2(v.x, v.y);
  left.vector.z = v.z;
  left.vector.w = v.w;
}

// Depth of Solve calls on this thread: calls and vector literals nest.
thread_local int g_expressionNesting = 0;

// The kernel's variable of that name; null, with a log line, without a table.
cVariable* VariableNamed(const std::string& name) {
  cVariableTable* table = GetKernel()->m_variableTable;
  if (table == nullptr) {
    XLog(LOG_ERROR, "ArithmeticExpression", "No variable table: %s", name.c_str());
    return nullptr;
  }
  return table->Get(name);
}

}  // namespace expression_solve

// ---------------------------------------------------------------------------
// Variables

void ArithmeticExpression::ResolveVariable(ArithmeticExpressionNode& node) {
  if (!node.isVariable) return;
  const std::string name = std::move(node.text);
  node.SetEmpty();
  cVariable* variable = expression_solve::VariableNamed(name);
  if (variable == nullptr) return;
  cXScopedLock lock(variable->GetLock());
  const VAR_TYPE type = variable->GetType();
  cVariableData data;
  switch (type) {
    case VAR_INT:
      variable->peek(data, type);
      node.SetNumber(static_cast<double>(data.value.i));
      break;
    case VAR_FLOAT:
      variable->peek(data, type);
      node.SetNumber(static_cast<double>(data.value.f));
      break;
    case VAR_STRING:
      variable->peek(data, type);
      node.SetString(std::move(data.text));
      break;
    case VAR_VECTOR2:
      variable->peek(data, type);
      node.SetVector2(data.value.v[0], data.value.v[1]);
      break;
    case VAR_VECTOR3:
      variable->peek(data, type);
      node.SetVector(data.value.v[0], data.value.v[1], data.value.v[2], 0.0f);
      break;
    case VAR_VECTOR4:
      variable->peek(data, type);
      node.SetVector(data.value.v[0], data.value.v[1], data.value.v[2], data.value.v[3]);
      break;
    default: break;  // an unknown type reads as the empty value
  }
}

void ArithmeticExpression::StoreVariable(const std::string& name, const ArithmeticExpressionNode& value) {
  if (!value.isNumber && !value.isString && !value.IsAnyVector()) return;
  cVariable* variable = expression_solve::VariableNamed(name);
  if (variable == nullptr) return;
  cXScopedLock lock(variable->GetLock());
  sVariableValue& stored = variable->GetValue();
  const ArithmeticExpressionNode::Vector& v = value.vector;
  if (value.isNumber) {
    variable->sync(VAR_FLOAT);
    stored.f = static_cast<float>(value.value);
  } else if (value.isString) {
    variable->sync(VAR_STRING);
    variable->GetText() = value.text;
  } else if (value.isVector2) {
    variable->sync(VAR_VECTOR2);
    stored.v[0] = v.x;
    stored.v[1] = v.y;
  } else {
    variable->sync(VAR_VECTOR4);
    stored.v[0] = v.x;
    stored.v[1] = v.y;
    stored.v[2] = v.z;
    stored.v[3] = v.w;
  }
}

// ---------------------------------------------------------------------------
// Evaluation

ArithmeticExpressionNode& ArithmeticExpression::Solve(ArithmeticExpressionNode& result) {
  using namespace expression_solve;
  if (g_expressionNesting >= kMaxNesting) {
    XLog(LOG_FATAL, "ArithmeticExpression", "Expression nested too deeply");
    result.SetEmpty();
    return result;
  }
  struct NestingGuard {
    NestingGuard() { ++g_expressionNesting; }
    ~NestingGuard() { --g_expressionNesting; }
  } guard;

  if (!m_text.empty() && m_rpn.empty()) Parse();
  if (m_rpn.empty()) {
    result.SetEmpty();
    return result;
  }
  return SolveRPN(result);
}

ArithmeticExpressionNode& ArithmeticExpression::SolveRPN(ArithmeticExpressionNode& result) {
  std::vector<ArithmeticExpressionNode> stack;
  stack.reserve(m_rpn.size());
  for (const auto& token : m_rpn) {
    if (token->isOperator) {
      if (!RunOperator(token->code, stack)) {
        result.SetEmpty();
        return result;
      }
    } else if (token->isFunction) {
      if (!RunFunction(*token, stack)) {
        result.SetNumber(0.0);  // a built-in's usage error ends the expression
        return result;
      }
    } else {
      stack.push_back(*token);
    }
  }
  if (!EngineAssert((stack.empty() == false))) {
    result.SetEmpty();
    return result;
  }
  result = std::move(stack.back());
  return result;
}

bool ArithmeticExpression::RunOperator(int32_t code, std::vector<ArithmeticExpressionNode>& stack) {
  using namespace expression_solve;
  if (code == OP_NOT) {
    if (!EngineAssert((stack.size() >= 1))) return false;
    ArithmeticExpressionNode& operand = stack.back();
    ResolveVariable(operand);
    if (operand.isNumber) operand.SetNumber(ExpressionTruncate(operand.value) == 0 ? 1.0 : 0.0);
    return true;
  }

  if (!EngineAssert((stack.size() >= 2))) {
    if (!stack.empty()) {
      stack.pop_back();
      EngineAssert((!stack.empty()));
    }
    return false;
  }
  ArithmeticExpressionNode right = std::move(stack.back());
  stack.pop_back();
  ArithmeticExpressionNode& left = stack.back();

  if (code == OP_ASSIGN) {
    if (!left.isVariable) {
      XLog(LOG_FATAL, "ArithmeticExpression", "Left operand must be a variable!(=)");
      EngineAssert((false));
      stack.pop_back();
      return true;
    }
    ResolveVariable(right);
    StoreVariable(left.text, right);
    left = std::move(right);
    return true;
  }

  ResolveVariable(left);
  ResolveVariable(right);
  if (left.isNumber && right.isNumber) {
    ExpressionNumberOperator(code, left, right.value);
  } else if (left.isString && right.isString) {
    if (code == OP_ADD) {
      left.text += right.text;
    } else if (code == OP_EQUAL || code == OP_NOT_EQUAL) {
      const bool equal = left.text == right.text;
      left.SetNumber((equal == (code == OP_EQUAL)) ? 1.0 : 0.0);
    }
  } else if (left.isString || right.isString) {
    // Whatever the operator: the texts joined, L first.
    std::string joined =
        left.isString ? left.text + ExpressionValueText(right) : ExpressionValueText(left) + right.text;
    left.SetString(std::move(joined));
  } else if (left.IsAnyVector() && right.IsAnyVector()) {
    ExpressionVectorOperator(code, left, right);
  } else if ((left.IsAnyVector() && right.isNumber) || (left.isNumber && right.IsAnyVector())) {
    ExpressionScaleOperator(code, left, right);
  }
  // Any other pair leaves L as it is.
  return true;
}

bool ArithmeticExpression::RunFunction(const ArithmeticExpressionNode& token,
                                       std::vector<ArithmeticExpressionNode>& stack) {
  std::vector<ArithmeticExpressionNode> args(token.args.size());
  for (size_t i = 0; i < token.args.size(); ++i) {
    token.args[i]->Solve(args[i]);
    ResolveVariable(args[i]);
  }

  ArithmeticExpressionNode result;
  if (args.size() >= 5 && !TakesAnyArgumentCount(token.code)) {
    EngineAssert((false));
    stack.push_back(std::move(result));
    return true;
  }
  const ArithmeticBuiltin builtin = GetBuiltin(token.code);
  const eBuiltinResult outcome = builtin != nullptr ? builtin(args, result) : eBuiltinResult::NoRow;
  if (outcome == eBuiltinResult::UsageError) return false;
  if (outcome == eBuiltinResult::NoRow) {
    // No form for these arguments: a lone number or vector gives 0.
    result.SetEmpty();
    if (args.size() == 1 && (args[0].isNumber || args[0].IsAnyVector())) result.SetNumber(0.0);
  }
  stack.push_back(std::move(result));
  return true;
}

}  // namespace zqv
