// The engine's expression language: dialog scripts, expression-valued XML
// attributes, the variable table's text evaluation and shader conditions all
// use it. The text is parsed on first use into reverse Polish notation and
// evaluated on a value stack of numbers, vectors and strings.
//
// An expression object must not be evaluated by two threads at once: its
// first evaluation fills its token list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zqv {

class ArithmeticExpression;

// Operation codes of operator and function tokens.
enum ARITHMETIC_OP : int32_t {
  OP_NONE = 0,  // an unrecognised operator or function name
  OP_ADD = 1,
  OP_SUB = 2,
  OP_EQUAL = 3,
  OP_ASSIGN = 4,
  OP_GREATER = 5,
  OP_LESS = 6,
  OP_GREATER_EQUAL = 7,
  OP_LESS_EQUAL = 8,
  OP_POW = 9,
  OP_MOD = 10,
  OP_DIV = 11,
  OP_MUL = 12,
  OP_BRACKET = 14,  // "(" on the operator stack only
  OP_OR = 16,
  OP_AND = 17,
  OP_BIT_AND = 18,
  OP_BIT_OR = 19,
  OP_NOT_EQUAL = 20,
  OP_ABS = 21,
  OP_SQRT = 22,
  OP_MIN = 23,
  OP_MAX = 24,
  OP_COS = 25,
  OP_TAN = 26,
  OP_SIN = 27,
  OP_NOT = 28,  // operator "!" and function "not"
  OP_SET_VARIABLE = 29,
  OP_GET_VARIABLE = 30,
  OP_SET_CONTROL = 31,
  OP_GET_CONTROL = 32,
  OP_GET_X = 33,
  OP_GET_Y = 34,
  OP_GET_Z = 35,
  OP_GET_W = 36,
  OP_SET_X = 37,
  OP_SET_Y = 38,
  OP_SET_Z = 39,
  OP_SET_W = 40,
  OP_MAKE_VECTOR = 41,
  OP_RAND = 42,
  OP_PRINT = 43,
  OP_SEND_MESSAGE = 44,
  OP_CALL = 45,
  OP_CALL_DIRECT = 46,
  OP_RENDER = 47,
  OP_UPDATE = 48,
  OP_UPDATE_MOUSE = 49,
  OP_TILT_MOUSE = 50,
  OP_SET_CONTROL_EFFECT = 51,
  OP_MESSAGE_BOX = 52,
  OP_OPEN_URL = 53,
  OP_OPEN_FACEBOOK = 54,
  OP_SET_KEY_FOCUS = 55,
  OP_SET_ANCHOR = 56,
  OP_EVENT_CALLBACK = 57,
  OP_GET_DEVICE = 58,
  OP_SOUND = 59,
  OP_GET_SCALE = 60,
  OP_SET_ANCHOR_SIZE = 61,
  OP_INT = 62,
  OP_CEIL = 63,
  OP_FLOOR = 64,
  OP_GET_CONTROL_EFFECT = 65,
  OP_GET_LANG = 66,
  OP_GET_TEXTURE_DIMENSION = 67,
  OP_HUE_TO_RGB = 68,
  OP_RGB_SATURATE = 69,
  OP_GET_SCREEN_SIZE = 70,
  OP_MOVE = 71,
  OP_TO_STRING_INT = 72,
  OP_TO_STRING_FLOAT = 73,
  OP_TO_UPPER = 74,
  OP_TO_LOWER = 75,
  OP_REPLACE = 76,
  OP_COUNT = 77,
};

// Both a token of the parsed list and a value of the evaluator. A node with
// none of the seven flags is the empty value.
class ArithmeticExpressionNode {
 public:
  struct Vector {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
  };

  ArithmeticExpressionNode();
  explicit ArithmeticExpressionNode(double number);
  // Deep copy: every argument expression is copied with its own nodes.
  ArithmeticExpressionNode(const ArithmeticExpressionNode& other);
  ArithmeticExpressionNode(ArithmeticExpressionNode&& other) noexcept;
  ArithmeticExpressionNode& operator=(const ArithmeticExpressionNode& other);
  ArithmeticExpressionNode& operator=(ArithmeticExpressionNode&& other) noexcept;
  ~ArithmeticExpressionNode();

  bool IsEmpty() const {
    return !isNumber && !isVector2 && !isVector && !isString && !isOperator && !isFunction && !isVariable;
  }
  bool IsAnyVector() const { return isVector2 || isVector; }

  // Turn the node into a value of one kind (code and arguments are dropped).
  void SetEmpty() {
    code = 0;
    if (!args.empty()) ClearArgs();
    isNumber = isVector2 = isVector = isString = isOperator = isFunction = isVariable = false;
    value = 0.0;
    text.clear();
    vector = Vector{};
  }
  void SetNumber(double number) {
    SetEmpty();
    isNumber = true;
    value = number;
  }
  void SetVector2(float x, float y) {
    SetEmpty();
    isVector2 = true;
    vector = Vector{x, y, 0.0f, 0.0f};
  }
  void SetVector(float x, float y, float z, float w) {
    SetEmpty();
    isVector = true;
    vector = Vector{x, y, z, w};
  }
  void SetString(std::string newText) {
    SetEmpty();
    isString = true;
    text = std::move(newText);
  }

  int32_t code = 0;                                         // ARITHMETIC_OP of an operator or function token
  std::vector<std::unique_ptr<ArithmeticExpression>> args;  // a call's arguments, in call order
  bool isNumber = false;
  bool isVector2 = false;
  bool isVector = false;  // 3 or 4 components
  bool isString = false;
  bool isOperator = false;
  bool isFunction = false;
  bool isVariable = false;  // a name (in text) still to be looked up
  double value = 0.0;
  std::string text;  // string value or variable name
  Vector vector;     // unused components are 0

 private:
  void ClearArgs();  // out of line: the argument type is incomplete here
};

// What a built-in reports back to the evaluator.
enum class eBuiltinResult {
  Done,        // the result node holds the answer (possibly the empty value)
  NoRow,       // no form for these arguments: the general rule decides
  UsageError,  // already logged; the calling expression yields the number 0
};

// A built-in function: its arguments are evaluated, variables looked up; the
// result starts as the empty value.
using ArithmeticBuiltin = eBuiltinResult (*)(const std::vector<ArithmeticExpressionNode>& args,
                                             ArithmeticExpressionNode& result);

class ArithmeticExpression {
 public:
  using NodeList = std::vector<std::unique_ptr<ArithmeticExpressionNode>>;

  explicit ArithmeticExpression(const char* text);  // null gives the empty text
  explicit ArithmeticExpression(std::string text);
  ArithmeticExpression(const ArithmeticExpression& other);
  ArithmeticExpression& operator=(const ArithmeticExpression&) = delete;
  ~ArithmeticExpression();

  // Parses on first use, evaluates and writes the result into `result`. A
  // bare name yields a variable reference, not the variable's value.
  ArithmeticExpressionNode& Solve(ArithmeticExpressionNode& result);
  // Fills the token list from the text; Solve calls it.
  void Parse();
  // Runs the token list; the result is the value left on top of the stack.
  ArithmeticExpressionNode& SolveRPN(ArithmeticExpressionNode& result);

  // Replaces a variable reference with the variable's value; other values
  // stay as they are. A missing variable is created as the integer 0.
  static void ResolveVariable(ArithmeticExpressionNode& node);
  // Writes a number, string, 2-vector or vector into the named variable.
  static void StoreVariable(const std::string& name, const ArithmeticExpressionNode& value);

  const std::string& GetText() const { return m_text; }
  const NodeList& GetRPN() const { return m_rpn; }

  // Lookup tables of the tokenizer: 0 when nothing matches.
  static int32_t LookupFunction(const std::string& name);
  static int32_t LookupOperator(const std::string& token);
  // Lower numbers bind tighter.
  static int32_t Precedence(int32_t code);
  // The rewritten text the tokenizer scans: wrapped in parentheses, blanks
  // outside quotes dropped, unary signs resolved, a "//" comment cut.
  static std::string Preprocess(const std::string& text);
  // Why the text cannot run as one expression: a function name no built-in
  // has, or two values with no operator between them (most often two
  // statements written on one line). Empty when nothing is wrong. Reads the
  // text only: nothing is parsed into nodes or evaluated.
  static std::string FindFault(const std::string& text);

  // The built-in of a function code. The computing built-ins are there from
  // the start; areas above the kernel register the ones that reach controls,
  // scripts, screens and sound. Null removes a built-in.
  static void RegisterBuiltin(int32_t code, ArithmeticBuiltin builtin);
  static ArithmeticBuiltin GetBuiltin(int32_t code);
  // call, callDirect, setKeyFocus, the control effects, messageBox, openURL,
  // openFacebook, sound and getDevice: no limit on their argument count.
  static bool TakesAnyArgumentCount(int32_t code);

  // How deep calls and vector literals may nest before an evaluation gives up.
  static constexpr int kMaxNesting = 64;

 private:
  void FailParse();
  // Parse's steps: bracket and quoted literals, the characters of a number
  // or name, the token's node once it ends, then an operator or bracket.
  struct sParseScan;
  bool ScanLiteralChar(sParseScan& scan, char c);
  bool ScanTokenChar(sParseScan& scan, size_t i);
  // False when the expression stops here.
  bool EndToken(sParseScan& scan, size_t& i);
  void PushNameNode(const std::string& token);
  void ScanOperator(sParseScan& scan, size_t& i);
  void BuildVectorLiteral(const std::string& body);
  size_t CollectArguments(const std::string& work, size_t start, ArithmeticExpressionNode& call);
  // False when the operator had no operands to work on.
  bool RunOperator(int32_t code, std::vector<ArithmeticExpressionNode>& stack);
  bool RunFunction(const ArithmeticExpressionNode& token, std::vector<ArithmeticExpressionNode>& stack);

  std::string m_text;
  NodeList m_rpn;  // empty until the first evaluation
};

}  // namespace zqv
