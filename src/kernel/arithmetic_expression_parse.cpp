// Expression objects, their nodes and the parser: preprocessing, tokenizer
// and the conversion to reverse Polish notation.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "kernel/arithmetic_expression.h"
#include "kernel/debug.h"
#include "kernel/engine_assert.h"

namespace zqv {

// ---------------------------------------------------------------------------
// Nodes

ArithmeticExpressionNode::ArithmeticExpressionNode() = default;

ArithmeticExpressionNode::ArithmeticExpressionNode(double number) : isNumber(true), value(number) {}

ArithmeticExpressionNode::ArithmeticExpressionNode(const ArithmeticExpressionNode& other)
    : code(other.code),
      isNumber(other.isNumber),
      isVector2(other.isVector2),
      isVector(other.isVector),
      isString(other.isString),
      isOperator(other.isOperator),
      isFunction(other.isFunction),
      isVariable(other.isVariable),
      value(other.value),
      text(other.text),
      vector(other.vector) {
  args.reserve(other.args.size());
  for (const auto& arg : other.args) args.push_back(std::make_unique<ArithmeticExpression>(*arg));
}

ArithmeticExpressionNode::ArithmeticExpressionNode(ArithmeticExpressionNode&& other) noexcept = default;

ArithmeticExpressionNode& ArithmeticExpressionNode::operator=(const ArithmeticExpressionNode& other) {
  if (this != &other) {
    ArithmeticExpressionNode copy(other);
    *this = std::move(copy);
  }
  return *this;
}

ArithmeticExpressionNode& ArithmeticExpressionNode::operator=(ArithmeticExpressionNode&& other) noexcept = default;

ArithmeticExpressionNode::~ArithmeticExpressionNode() = default;

void ArithmeticExpressionNode::ClearArgs() { args.clear(); }

// ---------------------------------------------------------------------------
// Expressions

ArithmeticExpression::ArithmeticExpression(const char* text) : m_text(text != nullptr ? text : "") {}

ArithmeticExpression::ArithmeticExpression(std::string text) : m_text(std::move(text)) {}

ArithmeticExpression::ArithmeticExpression(const ArithmeticExpression& other) : m_text(other.m_text) {
  m_rpn.reserve(other.m_rpn.size());
  for (const auto& node : other.m_rpn) m_rpn.push_back(std::make_unique<ArithmeticExpressionNode>(*node));
}

ArithmeticExpression::~ArithmeticExpression() = default;

// ---------------------------------------------------------------------------
// Lookup tables

namespace expression_parse {

struct sExpressionName {
  const char* name;
  int32_t code;
};

constexpr sExpressionName kExpressionFunctions[] = {
    {"abs", OP_ABS},
    {"sqrt", OP_SQRT},
    {"min", OP_MIN},
    {"max", OP_MAX},
    {"cos", OP_COS},
    {"tan", OP_TAN},
    {"sin", OP_SIN},
    {"not", OP_NOT},
    {"NOT", OP_NOT},
    {"or", OP_OR},
    {"OR", OP_OR},
    {"and", OP_AND},
    {"AND", OP_AND},
    {"setVariable", OP_SET_VARIABLE},
    {"getVariable", OP_GET_VARIABLE},
    {"setControl", OP_SET_CONTROL},
    {"getControl", OP_GET_CONTROL},
    {"getX", OP_GET_X},
    {"getY", OP_GET_Y},
    {"getZ", OP_GET_Z},
    {"getW", OP_GET_W},
    {"setX", OP_SET_X},
    {"setY", OP_SET_Y},
    {"setZ", OP_SET_Z},
    {"setW", OP_SET_W},
    {"makeVector", OP_MAKE_VECTOR},
    {"rand", OP_RAND},
    {"print", OP_PRINT},
    {"sendMessage", OP_SEND_MESSAGE},
    {"call", OP_CALL},
    {"callDirect", OP_CALL_DIRECT},
    {"render", OP_RENDER},
    {"update", OP_UPDATE},
    {"updateMouse", OP_UPDATE_MOUSE},
    {"tiltMouse", OP_TILT_MOUSE},
    {"setControlEffect", OP_SET_CONTROL_EFFECT},
    {"messageBox", OP_MESSAGE_BOX},
    {"openURL", OP_OPEN_URL},
    {"openFacebook", OP_OPEN_FACEBOOK},
    {"setKeyFocus", OP_SET_KEY_FOCUS},
    {"setAnchor", OP_SET_ANCHOR},
    {"eventCallback", OP_EVENT_CALLBACK},
    {"getDevice", OP_GET_DEVICE},
    {"sound", OP_SOUND},
    {"getScale", OP_GET_SCALE},
    {"setAnchorSize", OP_SET_ANCHOR_SIZE},
    {"int", OP_INT},
    {"ceil", OP_CEIL},
    {"floor", OP_FLOOR},
    {"getControlEffect", OP_GET_CONTROL_EFFECT},
    {"getLang", OP_GET_LANG},
    {"getTextureDimension", OP_GET_TEXTURE_DIMENSION},
    {"hue2RGB", OP_HUE_TO_RGB},
    {"RGBSaturate", OP_RGB_SATURATE},
    {"getScreenSize", OP_GET_SCREEN_SIZE},
    {"move", OP_MOVE},
    {"toStringInt", OP_TO_STRING_INT},
    {"toStringFloat", OP_TO_STRING_FLOAT},
    {"toUpper", OP_TO_UPPER},
    {"toLower", OP_TO_LOWER},
    {"replace", OP_REPLACE},
};

constexpr sExpressionName kExpressionOperators[] = {
    {"+", OP_ADD},
    {"-", OP_SUB},
    {"==", OP_EQUAL},
    {"=", OP_ASSIGN},
    {">", OP_GREATER},
    {"<", OP_LESS},
    {">=", OP_GREATER_EQUAL},
    {"<=", OP_LESS_EQUAL},
    {"^", OP_POW},
    {"%", OP_MOD},
    {"/", OP_DIV},
    {"*", OP_MUL},
    {"(", OP_BRACKET},
    {"||", OP_OR},
    {"or", OP_OR},
    {"OR", OP_OR},
    {"&&", OP_AND},
    {"and", OP_AND},
    {"AND", OP_AND},
    {"&", OP_BIT_AND},
    {"|", OP_BIT_OR},
    {"!=", OP_NOT_EQUAL},
    {"!", OP_NOT},
    {"not", OP_NOT},
    {"NOT", OP_NOT},
};

// The two-character operators the tokenizer reads as one token.
bool IsOperatorPair(char first, char second) {
  switch (first) {
    case '<':
    case '>':
    case '=':
    case '!': return second == '=';
    case '&': return second == '&';
    case '|': return second == '|';
    default: return false;
  }
}

bool IsAlnumChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
bool IsAlphaChar(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool IsDigitChar(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

std::unique_ptr<ArithmeticExpressionNode> MakeOperatorNode(int32_t code) {
  auto node = std::make_unique<ArithmeticExpressionNode>();
  node->isOperator = true;
  node->code = code;
  return node;
}

bool IsNameStart(char c) { return IsAlphaChar(c) || c == '_' || c == '{' || c == '}' || c == '$'; }
bool IsNameChar(char c) { return IsNameStart(c) || IsDigitChar(c) || c == '.'; }

// The position after the quoted part that opens at `open`.
size_t SkipQuoted(const std::string& work, size_t open, size_t end) {
  for (size_t i = open + 1; i < end; ++i) {
    if (work[i] == '\'') return i + 1;
  }
  return end;
}

// Scans a preprocessed text the way the tokenizer reads it and tells why it
// cannot run as one expression; the arguments of every call are scanned too.
class cFaultScan {
 public:
  explicit cFaultScan(const std::string& work) : m_work(work) {}

  std::string Scan(size_t begin, size_t end, int depth) {
    if (depth > ArithmeticExpression::kMaxNesting) return "calls nested too deeply";
    bool valueLast = false;
    size_t i = begin;
    while (i < end) {
      const char c = m_work[i];
      size_t next = i + 1;
      bool value = true;
      if (c == '\'') {
        next = SkipQuoted(m_work, i, end);
      } else if (c == '[') {
        const size_t close = m_work.find(']', i);
        next = close == std::string::npos || close >= end ? end : close + 1;
      } else if (IsDigitChar(c) || c == '.') {
        while (next < end && (IsDigitChar(m_work[next]) || m_work[next] == '.' || m_work[next] == 'f')) ++next;
      } else if (IsNameStart(c) || (c == '!' && i + 1 < end && m_work[i + 1] == '(')) {
        std::string name = c == '!' ? "not" : std::string(1, c);
        if (c != '!') {
          while (next < end && IsNameChar(m_work[next])) name += m_work[next++];
        }
        if (next < end && m_work[next] == '(') {
          if (ArithmeticExpression::LookupFunction(name) == OP_NONE) return "no function is named " + name;
          if (valueLast) return "two values with no operator between them";
          std::string fault = ScanArguments(next + 1, end, depth + 1, &next);
          if (!fault.empty()) return fault;
          valueLast = true;
          i = next;
          continue;
        }
      } else if (c == ')') {
        valueLast = true;
        i = next;
        continue;
      } else {
        // Operators, "(" and the rest: what follows needs no operator.
        if (c == '(' && valueLast) return "two values with no operator between them";
        if (i + 1 < end && IsOperatorPair(c, m_work[i + 1])) ++next;
        value = false;
      }
      if (value && valueLast) return "two values with no operator between them";
      valueLast = value;
      i = next;
    }
    return std::string();
  }

 private:
  // The arguments from `start` (after the call's "(") up to its ")"; `after`
  // gets the position behind that ")".
  std::string ScanArguments(size_t start, size_t end, int depth, size_t* after) {
    int nesting = 1;
    bool bracket = false;
    size_t argument = start;
    size_t j = start;
    for (; j < end; ++j) {
      const char c = m_work[j];
      if (c == '\'') {
        j = SkipQuoted(m_work, j, end) - 1;
      } else if (c == '[') {
        bracket = true;
      } else if (c == ']') {
        bracket = false;
      } else if (c == '(') {
        ++nesting;
      } else if (c == ')' && --nesting == 0) {
        break;
      } else if (c == ',' && !bracket && nesting == 1) {
        std::string fault = Scan(argument, j, depth);
        if (!fault.empty()) return fault;
        argument = j + 1;
      }
    }
    std::string fault = Scan(argument, j, depth);
    *after = j < end ? j + 1 : end;
    return fault;
  }

  const std::string& m_work;
};

}  // namespace expression_parse

std::string ArithmeticExpression::FindFault(const std::string& text) {
  const std::string work = Preprocess(text);
  return expression_parse::cFaultScan(work).Scan(0, work.size(), 0);
}

int32_t ArithmeticExpression::LookupFunction(const std::string& name) {
  using namespace expression_parse;
  for (const sExpressionName& entry : kExpressionFunctions) {
    if (name == entry.name) return entry.code;
  }
  return OP_NONE;
}

int32_t ArithmeticExpression::LookupOperator(const std::string& token) {
  using namespace expression_parse;
  for (const sExpressionName& entry : kExpressionOperators) {
    if (token == entry.name) return entry.code;
  }
  return OP_NONE;
}

int32_t ArithmeticExpression::Precedence(int32_t code) {
  switch (code) {
    case OP_ADD:
    case OP_SUB: return 6;
    case OP_EQUAL:
    case OP_NOT_EQUAL: return 10;
    case OP_ASSIGN: return 16;
    case OP_GREATER:
    case OP_LESS:
    case OP_GREATER_EQUAL:
    case OP_LESS_EQUAL: return 9;
    case OP_MOD:
    case OP_DIV:
    case OP_MUL: return 5;
    case OP_OR: return 15;
    case OP_AND: return 14;
    case OP_BIT_AND: return 11;
    case OP_BIT_OR: return 13;
    case OP_NOT: return 3;
    default: return 2;  // power, unknown operators and function codes
  }
}

// ---------------------------------------------------------------------------
// Parsing

std::string ArithmeticExpression::Preprocess(const std::string& text) {
  using namespace expression_parse;
  std::string work = "(";
  work.reserve(text.size() + 8);
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      work += c;
      if (c == '\'') quoted = false;
      continue;
    }
    if (c == '\'') {
      quoted = true;
      work += c;
      continue;
    }
    if (c == ' ' || c == '\t') continue;
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') break;
    if (c == '+' || c == '-') {
      // A sign counts as binary only after an operand; "]" does not count.
      const char last = work.back();
      if (IsAlnumChar(last) || last == '\'' || last == ')') {
        work += c;
      } else if (c == '-') {
        work += "0-";
      }
      continue;
    }
    work += c;
  }
  work += ')';
  return work;
}

void ArithmeticExpression::FailParse() {
  // Leave one empty value so the text is not parsed again and evaluates to
  // the empty value.
  m_rpn.clear();
  m_rpn.push_back(std::make_unique<ArithmeticExpressionNode>());
}

void ArithmeticExpression::BuildVectorLiteral(const std::string& body) {
  float components[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  size_t count = 0;
  size_t start = 0;
  while (start <= body.size()) {
    size_t comma = body.find(',', start);
    if (comma == std::string::npos) comma = body.size();
    if (comma > start) {
      ArithmeticExpression piece(body.substr(start, comma - start));
      ArithmeticExpressionNode result;
      piece.Solve(result);
      // Only the value field counts: texts, vectors and bare names give 0.
      if (count < 4) components[count] = static_cast<float>(result.value);
      ++count;
    }
    start = comma + 1;
  }

  auto node = std::make_unique<ArithmeticExpressionNode>();
  if (count == 1) {
    node->SetNumber(components[0]);
  } else if (count == 2) {
    node->SetVector2(components[0], components[1]);
  } else if (count == 3 || count == 4) {
    node->SetVector(components[0], components[1], components[2], components[3]);
  } else {
    EngineAssert((false));
  }
  m_rpn.push_back(std::move(node));
}

size_t ArithmeticExpression::CollectArguments(const std::string& work, size_t start, ArithmeticExpressionNode& call) {
  int depth = 1;
  bool quoted = false;
  bool bracket = false;
  std::string argument;
  auto finishArgument = [&]() {
    if (!argument.empty()) call.args.push_back(std::make_unique<ArithmeticExpression>(std::move(argument)));
    argument.clear();
  };
  for (size_t j = start; j < work.size(); ++j) {
    const char c = work[j];
    if (c == '\'') {
      quoted = !quoted;
    } else if (c == '[' && !quoted) {
      bracket = true;
    } else if (c == ']') {
      bracket = false;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth == 0) {
        finishArgument();
        return j;
      }
    } else if (c == ',' && !bracket && !quoted && depth == 1) {
      finishArgument();
      continue;
    }
    argument += c;
  }
  // Unbalanced: the call takes what it has and the scan stops at the end.
  finishArgument();
  return work.size();
}

// The scan of one expression: the token being read, what kind it is, and
// the operators waiting for their operands.
struct ArithmeticExpression::sParseScan {
  enum { kNone = 0, kNumber = 1, kName = 2 };
  std::string work;
  size_t length = 0;
  std::string token;
  int state = kNone;
  bool bracket = false;
  bool quoted = false;
  bool negate = false;
  NodeList operators;
};

void ArithmeticExpression::Parse() {
  using namespace expression_parse;
  sParseScan scan;
  scan.work = Preprocess(m_text);
  scan.length = scan.work.size();

  for (size_t i = 0; i < scan.length; ++i) {
    const char c = scan.work[i];
    if (ScanLiteralChar(scan, c)) continue;
    if (ScanTokenChar(scan, i)) continue;
    // Any other character ends the current token.
    if (!EndToken(scan, i)) return;
    scan.state = sParseScan::kNone;
    scan.token.clear();
    if (i >= scan.length) break;  // a call closed by the wrapper's last ")"
    ScanOperator(scan, i);
  }
  // Operators left here come from a surplus "(" and are dropped.
}

bool ArithmeticExpression::ScanLiteralChar(sParseScan& scan, char c) {
  if (c == '[' && !scan.quoted) {
    scan.bracket = true;
    return true;
  }
  if (scan.bracket) {
    if (c != ']') {
      scan.token += c;
      return true;
    }
    scan.bracket = false;
    BuildVectorLiteral(scan.token);
    scan.token.clear();
    return true;
  }
  if (c == '\'') {
    if (!scan.quoted) {
      scan.quoted = true;
    } else {
      scan.quoted = false;
      auto node = std::make_unique<ArithmeticExpressionNode>();
      node->SetString(scan.token);
      m_rpn.push_back(std::move(node));
      scan.token.clear();
    }
    return true;
  }
  if (scan.quoted) {
    scan.token += c;
    return true;
  }
  return false;
}

bool ArithmeticExpression::ScanTokenChar(sParseScan& scan, size_t i) {
  using namespace expression_parse;
  const char c = scan.work[i];
  std::string& token = scan.token;
  int& state = scan.state;
  if (c == '!' && state == sParseScan::kNone) {
    if (i + 1 < scan.length && scan.work[i + 1] == '(') {
      token += "not";  // "!(" is a call of not
      state = sParseScan::kName;
    } else {
      scan.negate = true;
      state = sParseScan::kNone;
      token.clear();
    }
    return true;
  }
  const bool digitOrPoint = IsDigitChar(c) || c == '.';
  if (digitOrPoint && state == sParseScan::kNone) {
    token += c;
    state = sParseScan::kNumber;
    return true;
  }
  if (state == sParseScan::kNumber) {
    if (digitOrPoint) {
      token += c;
      return true;
    }
    if (c == 'f') return true;  // 1.5f is 1.5
  }
  if ((IsAlphaChar(c) || c == '_' || c == '{' || c == '}' || c == '$') &&
      (state == sParseScan::kNone || state == sParseScan::kName)) {
    token += c;
    state = sParseScan::kName;
    return true;
  }
  if (state == sParseScan::kName && digitOrPoint) {
    token += c;
    return true;
  }
  if (c == ',') {
    token += c;
    return true;
  }
  return false;
}

bool ArithmeticExpression::EndToken(sParseScan& scan, size_t& i) {
  using namespace expression_parse;
  const std::string& token = scan.token;
  if (scan.state == sParseScan::kNumber) {
    errno = 0;
    char* end = nullptr;
    const float number = std::strtof(token.c_str(), &end);
    if (end == token.c_str() || (errno == ERANGE && std::isinf(number))) {
      XLog(LOG_FATAL, "ArithmeticExpression", "Invalid number: %s", token.c_str());
      FailParse();
      return false;
    }
    m_rpn.push_back(std::make_unique<ArithmeticExpressionNode>(static_cast<double>(number)));
  } else if (scan.state == sParseScan::kName && scan.work[i] == '(') {
    const int32_t code = LookupFunction(token);
    if (code == OP_NONE) {
      XLog(LOG_FATAL, "ArithmeticExpression", "Invalid operation: %s", token.c_str());
      return false;  // the nodes so far stay and are evaluated
    }
    auto call = std::make_unique<ArithmeticExpressionNode>();
    call->isFunction = true;
    call->code = code;
    i = CollectArguments(scan.work, i + 1, *call) + 1;
    m_rpn.push_back(std::move(call));
  } else if (scan.state == sParseScan::kName) {
    PushNameNode(token);
  }
  if (scan.negate) {
    scan.negate = false;
    m_rpn.push_back(MakeOperatorNode(OP_NOT));
  }
  return true;
}

void ArithmeticExpression::PushNameNode(const std::string& token) {
  std::string lower = token;
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  auto node = std::make_unique<ArithmeticExpressionNode>();
  if (lower == "true") {
    node->SetNumber(1.0);
  } else if (lower == "false") {
    node->SetNumber(0.0);
  } else {
    node->isVariable = true;
    node->text = token;
  }
  m_rpn.push_back(std::move(node));
}

void ArithmeticExpression::ScanOperator(sParseScan& scan, size_t& i) {
  using namespace expression_parse;
  const std::string& work = scan.work;
  NodeList& operators = scan.operators;
  std::string& token = scan.token;
  token = work[i];
  if (i + 1 < scan.length && IsOperatorPair(work[i], work[i + 1])) {
    token += work[i + 1];
    ++i;
  }

  if (token == "(") {
    operators.push_back(MakeOperatorNode(OP_BRACKET));
  } else if (token == ")") {
    while (!operators.empty() && operators.back()->code != OP_BRACKET) {
      m_rpn.push_back(std::move(operators.back()));
      operators.pop_back();
    }
    if (!operators.empty()) operators.pop_back();
  } else {
    const int32_t code = LookupOperator(token);
    const int32_t precedence = Precedence(code);
    // Only strictly tighter operators are popped: equal ones group from the right.
    while (!operators.empty() && operators.back()->code != OP_BRACKET &&
           Precedence(operators.back()->code) < precedence) {
      m_rpn.push_back(std::move(operators.back()));
      operators.pop_back();
    }
    operators.push_back(MakeOperatorNode(code));
  }
  token.clear();
}

}  // namespace zqv
