#include "kernel/arithmetic_expression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/random.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "platform/platform.h"

using namespace zqv;

namespace expression_test {

using Node = ArithmeticExpressionNode;

// A kernel with a log and a variable table for the expression engine.
class ExpressionTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::ClearMessageBoxAnswer();
    cXKernel* kernel = GetKernel();
    kernel->m_debug = new cXDebug(kernel);
    kernel->m_debug->SetLogLevel(LOG_NONE);
    kernel->m_variableTable = new cVariableTable();
  }
  void TearDown() override {
    cXKernel* kernel = GetKernel();
    cXDebug::WaitLogWritten();
    delete kernel->m_variableTable;
    kernel->m_variableTable = nullptr;
    delete kernel->m_debug;
    kernel->m_debug = nullptr;
  }

  static cVariable* Var(const char* name) { return GetKernel()->m_variableTable->Get(name); }

  static Node Eval(const std::string& text) {
    ArithmeticExpression expression(text);
    Node result;
    expression.Solve(result);
    return result;
  }

  // The log lines (at FATAL and below the given level) and the assertion
  // boxes that evaluating the text produces.
  struct Trace {
    Node result;
    std::string log;
    std::string asserts;
  };
  static Trace EvalTraced(const std::string& text, LogLevel level = LOG_FATAL) {
    GetKernel()->m_debug->SetLogLevel(level);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Trace trace;
    trace.result = Eval(text);
    cXDebug::WaitLogWritten();
    trace.asserts = testing::internal::GetCapturedStderr();
    trace.log = testing::internal::GetCapturedStdout();
    GetKernel()->m_debug->SetLogLevel(LOG_NONE);
    return trace;
  }
};

std::string Line(const char* text) { return cXDebug::BuildLine(LOG_FATAL, "ArithmeticExpression", text); }

// What a result should be.
struct Expected {
  enum Kind { kEmpty, kNumber, kVector2, kVector, kString, kVariable } kind;
  double number = 0.0;
  Node::Vector v{};
  std::string text;
};
Expected Empty() { return {Expected::kEmpty, 0.0, {}, ""}; }
Expected Num(double n) { return {Expected::kNumber, n, {}, ""}; }
Expected V2(float x, float y, float z = 0, float w = 0) { return {Expected::kVector2, 0.0, {x, y, z, w}, ""}; }
Expected V4(float x, float y, float z, float w = 0) { return {Expected::kVector, 0.0, {x, y, z, w}, ""}; }
Expected Str(const char* s) { return {Expected::kString, 0.0, {}, s}; }
Expected Ref(const char* name) { return {Expected::kVariable, 0.0, {}, name}; }

std::string Describe(const Node& n) {
  if (n.isNumber) return "number " + std::to_string(n.value);
  if (n.isVector2 || n.isVector) {
    return std::string(n.isVector2 ? "vector2 " : "vector ") + std::to_string(n.vector.x) + "," +
           std::to_string(n.vector.y) + "," + std::to_string(n.vector.z) + "," + std::to_string(n.vector.w);
  }
  if (n.isString) return "string '" + n.text + "'";
  if (n.isVariable) return "variable " + n.text;
  if (n.isOperator || n.isFunction) return "token " + std::to_string(n.code);
  return "empty";
}

testing::AssertionResult Matches(const Node& n, const Expected& e) {
  bool ok = false;
  const float tolerance = 1e-4f;
  auto near = [&](float a, float b) { return std::fabs(a - b) <= tolerance; };
  switch (e.kind) {
    case Expected::kEmpty: ok = n.IsEmpty(); break;
    case Expected::kNumber:
      ok = n.isNumber && std::fabs(n.value - e.number) <= 1e-6 * std::max(1.0, std::fabs(e.number));
      break;
    case Expected::kVector2:
    case Expected::kVector:
      ok = (e.kind == Expected::kVector2 ? n.isVector2 && !n.isVector : n.isVector && !n.isVector2) &&
           near(n.vector.x, e.v.x) && near(n.vector.y, e.v.y) && near(n.vector.z, e.v.z) && near(n.vector.w, e.v.w);
      break;
    case Expected::kString: ok = n.isString && n.text == e.text; break;
    case Expected::kVariable: ok = n.isVariable && n.text == e.text; break;
  }
  if (ok) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "got " << Describe(n);
}

struct Case {
  const char* text;
  Expected expected;
};

void RunTable(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    ArithmeticExpression expression(c.text);
    Node result;
    expression.Solve(result);
    EXPECT_TRUE(Matches(result, c.expected)) << "expression: " << c.text;
  }
}

TEST_F(ExpressionTest, OperatorsAndPrecedence) {
  RunTable({
      {"1+2*3", Num(7)},
      {"(1+2)*3", Num(9)},
      {"1 + 2 * 3 ^ 2", Num(19)},
      // equal precedence groups from the right
      {"10-2-3", Num(11)},
      {"8/4/2", Num(4)},
      {"2^3^2", Num(512)},
      {"2*3%4", Num(6)},
      // unary minus is a subtraction from zero, unary plus is dropped
      {"-2-3", Num(1)},
      {"2*-3", Num(-3)},
      {"+5", Num(5)},
      {"5/0", Num(5)},
      {"7/2", Num(3.5)},
      {"7%3", Num(1)},
      {"-7%3", Num(-1)},
      {"7.9%3", Num(1)},
      {"(0-7)%3", Num(-1)},
      {"7%0", Num(7)},
      {"7%0.5", Num(7)},
      // integer operators saturate out-of-range operands instead of trapping
      {"(0-2147483648)%(0-1)", Num(0)},
      {"10^20%3", Num(1)},
      {"(0-10^20)&1", Num(0)},
      {"1==1", Num(1)},
      {"1==2", Num(0)},
      {"1!=2", Num(1)},
      {"3>2", Num(1)},
      {"2>3", Num(0)},
      {"2<3", Num(1)},
      {"3>=3", Num(1)},
      {"2<=1", Num(0)},
      {"1+2>2", Num(1)},
      {"1<2==1", Num(1)},
      {"0.5&&1", Num(0)},
      {"2&&1", Num(1)},
      {"0.5||0", Num(1)},
      {"0||0", Num(0)},
      {"6&3", Num(2)},
      {"6|3", Num(7)},
      {"1||0&&0", Num(1)},
      {"!0", Num(1)},
      {"!5", Num(0)},
      {"!(1==2)", Num(1)},
      {"not(3)", Num(0)},
      {"NOT(0)", Num(1)},
      {"1.5f*2", Num(3)},
      {".5+1", Num(1.5)},
      {"1.2.3", Num(1.2f)},
      {"TRUE", Num(1)},
      {"True+1", Num(2)},
      {"false", Num(0)},
      {"truex", Ref("truex")},
      {"3#4", Num(3)},  // unknown operator: L
      {"1+2 // two", Num(3)},
      {"", Empty()},
      {"// only a note", Empty()},
      {"1+2)", Num(3)},  // surplus ")" is ignored
      {"(1+2", Num(3)},  // surplus "(" is dropped
      {"1+(2", Num(2)},  // so is the "+" left behind it
  });
}

TEST_F(ExpressionTest, VectorsAndStrings) {
  RunTable({
      {"[1, 2]", V2(1, 2)},
      {"[1,2,3]", V4(1, 2, 3)},
      {"[1,2,3,4]", V4(1, 2, 3, 4)},
      {"[5]", Num(5)},
      {"[1,,2]", V2(1, 2)},
      {"[1+1, 2*3, 10-2-3]", V4(2, 6, 11)},
      {"[x, 1]", V2(0, 1)},
      {"['a', 1]", V2(0, 1)},
      {"[1,2]+[3,4]", V2(3, 4)},  // "+" after "]" is unary: the last literal wins
      {"[1,2]-1", Num(-1)},
      {"([1,2])+[3,4]", V2(4, 6)},
      {"([1,2,3])+[3,4]", V4(4, 6, 3)},
      {"([5,7])-[1,2]", V2(4, 5)},
      {"[1,2]*[3,4]", V2(3, 8)},
      {"[4,8]/[2,0]", V2(2, 8)},
      {"[1,2,3,4]/[2,2,2,0]", V4(0.5f, 1, 1.5f, 4)},
      {"[1,2,3,4]/[2,2]", V2(0.5f, 1)},
      {"[1,2]==[1,2]", Num(1)},
      {"[1,2]==[1,3]", Num(0)},
      {"[1,2]*2", V2(2, 4)},
      {"[1,2,3,4]*2", V2(2, 4, 6, 8)},
      {"2*[1,2]", V2(2, 4)},
      {"([4,8])-1", V2(3, 7, -1, -1)},
      {"2-([4,8])", V2(2, 6, -2, -2)},
      {"([4,8])+1", V2(5, 9, 1, 1)},
      {"[4,8]/2", V2(2, 4)},
      {"[4,8]/0", V2(4, 8)},
      {"[4,8]>2", V2(4, 8)},
      {"'a'+'b'", Str("ab")},
      {"'a b'", Str("a b")},
      {"''", Str("")},
      {"'a'=='a'", Num(1)},
      {"'a'=='b'", Num(0)},
      // no operand is pending after a quote: "!" negates and "=" assigns
      {"'a'!='a'", Empty()},
      {"'a'*'b'", Str("a")},
      {"'n: '+2.5", Str("n: 2.5000")},
      {"'score: '+5", Str("score: 5")},
      {"5+'x'", Str("5x")},
      {"'a'-1", Str("a1")},
      {"'a'==1", Str("a1")},
      {"'a'+min(1,2)", Str("a0.0000")},  // the empty value reads as 0.0000
      {"1+min(1,2)", Num(1)},            // a number and the empty value: L
      {"'v'+[1,2]", Str("v[1.000,2.000]")},
      {"'v'+[1,2,3]", Str("v[1.000,2.000,3.000,0.000]")},
      {"'big '+10^20", Str("big 100000000000000000000.0000")},
      {"'inf '+10^400", Str("inf inf")},
      {"'// kept'", Str("// kept")},
  });
}

TEST_F(ExpressionTest, ComputingBuiltins) {
  SetRandomSeed(0);
  RunTable({
      {"rand()", Num(38)},
      {"rand(10)", Num(7719 % 10)},
      {"rand(0)", Num(0)},
      {"rand(1)", Num(0)},
  });
  RunTable({
      {"abs(-3)", Num(3)},
      {"abs(2-5)*2", Num(6)},
      {"sqrt(16)", Num(4)},
      {"cos(0)", Num(1)},
      {"sin(0)", Num(0)},
      {"tan(0)", Num(0)},
      {"int(-1.5)", Num(-2)},
      {"int(1.5)", Num(1)},
      {"ceil(1.2)", Num(2)},
      {"floor(1.8)", Num(1)},
      {"not(2)", Num(0)},
      {"getX([3,4])", Num(3)},
      {"getY([3,4])", Num(4)},
      {"getZ([3,4])", Num(0)},
      {"getW([1,2,3,4])", Num(4)},
      {"setX([1,2],5)", V2(5, 2)},
      {"setY([1,2,3],5)", V4(1, 5, 3)},
      {"setZ([1,2,3],9)", V4(1, 2, 9)},
      {"setW([1,2,3,4],0)", V4(1, 2, 3, 0)},
      {"setZ([1,2],5)", Empty()},
      {"setX(1,5)", Empty()},
      {"makeVector(1,2)", V2(1, 2)},
      {"makeVector(1,2,3,4)", V4(1, 2, 3, 4)},
      {"makeVector(1,'a')", Empty()},
      {"makeVector(1,2,3)", Empty()},
      {"makeVector(getX([1,2]),abs(-3))", V2(1, 3)},
      {"toStringInt(7,3)", Str("007")},
      {"toStringInt(-7,3)", Str("-007")},
      {"toStringInt(7.9,0)", Str("7")},
      {"toStringInt(7,259)", Str("007")},
      {"toStringInt(10^20,0)", Str("2147483647")},
      {"toStringInt('a',3)", Str("")},
      {"toStringFloat(2.5,2)", Str("2.50")},
      {"toStringFloat(2,0)", Str("2.")},
      {"toStringFloat(1,'a')", Str("")},
      {"toStringFloat(10^20,2)", Str("100000000000000000000.00")},
      {"toStringFloat(1.5,20)", Str("1.50000000")},
      {"toUpper('abC')", Str("ABC")},
      {"toLower('AbC')", Str("abc")},
      {"toUpper(5)", Str("")},
      {"toUpper('a,b')", Str("A,B")},
      {"replace('aaa','a','aa')", Str("aaaaaa")},
      {"replace('a-b','-',', ')", Str("a, b")},
      {"replace('abc','b',1)", Str("")},
      {"hue2RGB(0.25)", V4(127.5f, 0, 255, 255)},
      {"hue2RGB(1)", V4(255, 0, 0, 255)},
      {"hue2RGB(-0.75)", V4(127.5f, 0, 255, 255)},
      {"hue2RGB('x')", V4(255, 255, 255, 255)},
      {"hue2RGB(10^400)", V4(255, 0, 0, 255)},
      {"RGBSaturate([255,0,0,255],0.5)", V4(255, 127.5f, 127.5f, 255)},
      {"RGBSaturate([10,20,30],'x')", V4(10, 20, 30, 0)},
      {"RGBSaturate([1,2],1)", V4(255, 255, 255, 255)},
      // no form for the argument count: a lone number or vector gives 0
      {"min(1,2)", Empty()},
      {"min(5)", Num(0)},
      {"max([1,2])", Num(0)},
      {"min('a')", Empty()},
      {"and(1,1)", Empty()},
      {"or(1)", Num(0)},
      {"abs('x')", Empty()},
      {"getX(5)", Num(0)},
      {"abs()", Empty()},
      {"sendMessage(1)", Num(0)},  // not registered in the kernel
  });
}

TEST_F(ExpressionTest, PrintLogsAtInfo) {
  const Trace number = EvalTraced("print(2.5)", LOG_INFO);
  EXPECT_TRUE(Matches(number.result, Empty()));
  EXPECT_EQ(number.log, cXDebug::BuildLine(LOG_INFO, "ArithmeticExpression", "2.500"));
  EXPECT_EQ(EvalTraced("print('hi')", LOG_INFO).log, cXDebug::BuildLine(LOG_INFO, "ArithmeticExpression", "hi"));
  EXPECT_EQ(EvalTraced("print([1,2])", LOG_INFO).log,
            cXDebug::BuildLine(LOG_INFO, "ArithmeticExpression", "[1.000,2.000]"));
  EXPECT_EQ(EvalTraced("print([1,2,3])", LOG_INFO).log,
            cXDebug::BuildLine(LOG_INFO, "ArithmeticExpression", "[1.000,2.000,3.000,0.000]"));
  EXPECT_EQ(EvalTraced("print(x)", LOG_INFO).log, cXDebug::BuildLine(LOG_INFO, "ArithmeticExpression", "0.000"));
}

TEST_F(ExpressionTest, VariablesReadAndWritten) {
  Var("i")->SetInt(7);
  Var("f")->SetFloat(2.5f);
  Var("s")->SetString("hi");
  {
    cVariable* v = Var("v3");
    cXScopedLock lock(v->GetLock());
    v->sync(VAR_VECTOR3);
    v->GetValue().v[0] = 1;
    v->GetValue().v[1] = 2;
    v->GetValue().v[2] = 3;
    v->GetValue().v[3] = 9;  // not part of a 3-vector
  }
  RunTable({
      {"i+1", Num(8)},
      {"f*2", Num(5)},
      {"s+'!'", Str("hi!")},
      {"s!='hi'", Num(0)},
      {"s=='hi'", Num(1)},
      {"v3+[0,0,0,0]", V4(1, 2, 3, 0)},
      {"y", Ref("y")},  // a bare name stays a reference
      {"y+0", Num(0)},
      {"!i", Num(0)},
      {"!nothing", Num(1)},
  });
  EXPECT_TRUE(GetKernel()->m_variableTable->Exists("y"));

  RunTable({
      {"x=5", Num(5)},
      {"a=b=3", Num(3)},
      {"t='text'", Str("text")},
      {"p=[1,2]", V2(1, 2)},
      {"q=[1,2,3]", V4(1, 2, 3)},
      {"c=i", Num(7)},
      {"e=min(1,2)", Empty()},
  });
  EXPECT_EQ(Var("x")->GetType(), VAR_FLOAT);
  EXPECT_FLOAT_EQ(Var("x")->GetFloat(), 5.0f);
  EXPECT_FLOAT_EQ(Var("a")->GetFloat(), 3.0f);
  EXPECT_FLOAT_EQ(Var("b")->GetFloat(), 3.0f);
  EXPECT_EQ(Var("t")->GetType(), VAR_STRING);
  EXPECT_EQ(Var("t")->GetString(), "text");
  EXPECT_EQ(Var("p")->GetType(), VAR_VECTOR2);
  EXPECT_EQ(Var("q")->GetType(), VAR_VECTOR4);
  EXPECT_EQ(Var("q")->GetValue().v[3], 0.0f);
  EXPECT_EQ(Var("c")->GetType(), VAR_FLOAT);
  EXPECT_EQ(Var("e")->GetType(), VAR_INT);  // the empty value writes nothing

  // One object, parsed once, evaluated again and again.
  ArithmeticExpression counter("n=n+1");
  Node result;
  for (int i = 0; i < 3; ++i) counter.Solve(result);
  EXPECT_TRUE(Matches(result, Num(3)));
  EXPECT_EQ(counter.GetRPN().size(), 5u);
  ArithmeticExpression copy(counter);
  EXPECT_TRUE(Matches(copy.Solve(result), Num(4)));
}

TEST_F(ExpressionTest, ParsedForm) {
  struct PreCase {
    const char* text;
    const char* work;
  };
  const PreCase pre[] = {
      {"a + b", "(a+b)"},        {"-2-3", "(0-2-3)"},     {"'a b' + 1", "('a b'+1)"}, {"[1,2]+[3,4]", "([1,2][3,4])"},
      {"[1,2]-1", "([1,2]0-1)"}, {"${n}-1", "(${n}0-1)"}, {"1 // note", "(1)"},       {"'x//y'", "('x//y')"},
      {"f(1)-2", "(f(1)-2)"},
  };
  for (const PreCase& c : pre) EXPECT_EQ(ArithmeticExpression::Preprocess(c.text), c.work) << c.text;

  auto rpnOf = [](const char* text) {
    ArithmeticExpression expression(text);
    expression.Parse();
    std::string out;
    for (const auto& node : expression.GetRPN()) {
      if (!out.empty()) out += ' ';
      if (node->isOperator)
        out += "op" + std::to_string(node->code);
      else if (node->isFunction)
        out += "fn" + std::to_string(node->code) + "/" + std::to_string(node->args.size());
      else if (node->isVariable)
        out += node->text;
      else if (node->isNumber)
        out += std::to_string(static_cast<int>(node->value));
      else
        out += Describe(*node);
    }
    return out;
  };
  EXPECT_EQ(rpnOf("10-2-3"), "10 2 3 op2 op2");
  EXPECT_EQ(rpnOf("1+2*3"), "1 2 3 op12 op1");
  EXPECT_EQ(rpnOf("!a"), "a op28");
  EXPECT_EQ(rpnOf("!(a||b)"), "fn28/1");
  EXPECT_EQ(rpnOf("a!=b"), "a b op20");
  EXPECT_EQ(rpnOf("(a)!=b"), "a op28 b op4");
  EXPECT_EQ(rpnOf("a=b=3"), "a b 3 op4 op4");
  EXPECT_EQ(rpnOf("menu.item_2+${x}"), "menu.item_2 ${x} op1");
  EXPECT_EQ(rpnOf("f2(a,,b)"), "");  // unknown function: nothing before it
  EXPECT_EQ(rpnOf("max(a,,b)"), "fn24/2");
  EXPECT_EQ(rpnOf("max()"), "fn24/0");
  EXPECT_EQ(rpnOf("max('a,b', [1,2], (c,d))"), "fn24/3");
  EXPECT_EQ(rpnOf("max('a,(b', [1,2], (c,d))"), "fn24/1");  // "(" counts inside quotes
  EXPECT_EQ(rpnOf("1+foo(1)"), "1");
  EXPECT_EQ(rpnOf("abs(1"), "fn21/1");   // the call ends at the last character
  EXPECT_EQ(rpnOf("abs((1"), "fn21/1");  // the call never closes

  ArithmeticExpression call("max('a,b', [1,2], (c,d))");
  call.Parse();
  const auto& args = call.GetRPN().at(0)->args;
  ASSERT_EQ(args.size(), 3u);
  EXPECT_EQ(args[0]->GetText(), "'a,b'");
  EXPECT_EQ(args[1]->GetText(), "[1,2]");
  EXPECT_EQ(args[2]->GetText(), "(c,d)");

  EXPECT_EQ(ArithmeticExpression::LookupFunction("toStringFloat"), OP_TO_STRING_FLOAT);
  EXPECT_EQ(ArithmeticExpression::LookupFunction("Abs"), OP_NONE);
  EXPECT_EQ(ArithmeticExpression::LookupOperator("||"), OP_OR);
  EXPECT_EQ(ArithmeticExpression::LookupOperator("AND"), OP_AND);
  EXPECT_EQ(ArithmeticExpression::LookupOperator("#"), OP_NONE);
}

TEST_F(ExpressionTest, MalformedTextFailsCleanly) {
  struct BadCase {
    const char* text;
    Expected expected;
    std::string log;
    const char* assertion;  // text of the expected assertion box, or null
  };
  const BadCase cases[] = {
      {"foo(1)", Empty(), Line("Invalid operation: foo"), nullptr},
      {"1+foo(1)", Num(1), Line("Invalid operation: foo"), nullptr},
      {".", Empty(), Line("Invalid number: ."), nullptr},
      {"1+.*2", Empty(), Line("Invalid number: ."), nullptr},
      {"99999999999999999999999999999999999999999", Empty(),
       Line("Invalid number: 99999999999999999999999999999999999999999"), nullptr},
      {"[1, 99999999999999999999999999999999999999999]", V2(1, 0),
       Line("Invalid number: 99999999999999999999999999999999999999999"), nullptr},
      {"[]", Empty(), "", "Assertion '(false)' failed"},
      {"[1,2,3,4,5]", Empty(), "", "Assertion '(false)' failed"},
      {"5=x", Empty(), Line("Left operand must be a variable!(=)"), "Assertion '(stack.empty() == false)' failed"},
      {"(a)!=b", Empty(), Line("Left operand must be a variable!(=)"), "Assertion '(false)' failed"},
      {"#4", Empty(), "", "Assertion '(!stack.empty())' failed"},
      {"*", Empty(), "", "Assertion '(stack.size() >= 2)' failed"},
      {"!", Empty(), "", "Assertion '(stack.size() >= 1)' failed"},
      {"abs(1,2,3,4,5)", Empty(), "", "Assertion '(false)' failed"},
      {"abs(", Empty(), "", nullptr},
      {"abs(1", Num(1), "", nullptr},
      {"abs(((-2)", Num(2), "", nullptr},
      {"[1,2", Empty(), "", nullptr},
      // a ")" inside quotes still closes the call: toUpper gets "'x" and
      // the "'" after it is an operator without a left operand
      {"toUpper('x)')", Empty(), "", "Assertion '(!stack.empty())' failed"},
  };
  for (const BadCase& c : cases) {
    const Trace trace = EvalTraced(c.text);
    EXPECT_TRUE(Matches(trace.result, c.expected)) << c.text;
    EXPECT_EQ(trace.log, c.log) << c.text;
    if (c.assertion != nullptr) {
      EXPECT_NE(trace.asserts.find(c.assertion), std::string::npos) << c.text << "\n" << trace.asserts;
    } else {
      EXPECT_EQ(trace.asserts, "") << c.text;
    }
  }

  // A failed parse is kept: the text is not parsed (and logged) again.
  ArithmeticExpression bad(".");
  Node result;
  bad.Solve(result);
  GetKernel()->m_debug->SetLogLevel(LOG_FATAL);
  testing::internal::CaptureStdout();
  bad.Solve(result);
  cXDebug::WaitLogWritten();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(result.IsEmpty());
}

// One line holds one expression: a second statement after the first, with
// nothing but a blank between them, is a fault the text alone shows.
TEST(ExpressionFault, StatementListsAndUnknownNames) {
  struct Case {
    const char* text;
    const char* fault;  // empty: the text runs as one expression
  };
  const char* const kTwo = "two values with no operator between them";
  const Case cases[] = {
      {"", ""},
      {"x = 1", ""},
      {"a = b = 3", ""},
      {"setControl('m','visible',0)", ""},
      {"sendMessage('game', 'a b')", ""},
      {"IF_x = -2 * (y + 1)", ""},
      {"x = [1, 2] * 2", ""},
      {"x = !(a == 1) && !b", ""},
      {"x = 1.5f + abs(-2)", ""},
      {"t = 'n: ' + toStringInt(${score}, 3)", ""},
      {"x = 1 // a note", ""},
      {"setControl('a','visible',0) setControl('b','visible',1)", kTwo},
      {"setControl('a','visible',0) MENU_BACK_BUTTON = 'x'", kTwo},
      {"thisDialog = 'gridButton1' sendMessage('game','MSG')", kTwo},
      {"a = 1 b = 2", kTwo},
      {"(a) (b)", kTwo},
      {"'a' 'b'", kTwo},
      {"x = 2 abs(1)", kTwo},
      {"foo(1)", "no function is named foo"},
      {"x = 1 + setcontrol('a','visible',0)", "no function is named setcontrol"},
      {"call('s', foo(2))", "no function is named foo"},
      {"print(abs(1) abs(2))", kTwo},
  };
  for (const Case& c : cases) EXPECT_EQ(ArithmeticExpression::FindFault(c.text), c.fault) << c.text;

  std::string deep = "1";
  for (int i = 0; i < ArithmeticExpression::kMaxNesting + 2; ++i) deep = "abs(" + deep + ")";
  EXPECT_EQ(ArithmeticExpression::FindFault(deep), "calls nested too deeply");
}

TEST_F(ExpressionTest, DeepNestingFailsInsteadOfOverflowingTheStack) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "abs(";
  text += "1";
  text += std::string(5000, ')');
  const Trace trace = EvalTraced(text);
  // The innermost level that is too deep yields the empty value; the calls
  // above it see no number.
  EXPECT_TRUE(Matches(trace.result, Empty()));
  EXPECT_EQ(trace.log, Line("Expression nested too deeply"));

  std::string fine;
  for (int i = 0; i < 20; ++i) fine += "abs(";
  fine += "-1" + std::string(20, ')');
  EXPECT_TRUE(Matches(Eval(fine), Num(1)));
}

TEST_F(ExpressionTest, WithoutVariableTable) {
  delete GetKernel()->m_variableTable;
  GetKernel()->m_variableTable = nullptr;
  const Trace read = EvalTraced("x+1", LOG_ERROR);
  EXPECT_TRUE(Matches(read.result, Empty()));
  EXPECT_EQ(read.log, cXDebug::BuildLine(LOG_ERROR, "ArithmeticExpression", "No variable table: x"));
  const Trace write = EvalTraced("x=2", LOG_ERROR);
  EXPECT_TRUE(Matches(write.result, Num(2)));
  EXPECT_EQ(write.log, cXDebug::BuildLine(LOG_ERROR, "ArithmeticExpression", "No variable table: x"));
}

TEST_F(ExpressionTest, VariableTableEvaluateSolvesTheExpandedText) {
  cVariableTable* table = GetKernel()->m_variableTable;
  table->Get("n")->SetInt(4);
  table->Get("name")->SetString("score");
  table->Get("score")->SetFloat(2.5f);
  EXPECT_FLOAT_EQ(table->Evaluate("${n}*2+1"), 9.0f);
  EXPECT_FLOAT_EQ(table->Evaluate("${n}-1"), 3.0f);  // expanded before parsing
  EXPECT_FLOAT_EQ(table->Evaluate("${name}*2"), 5.0f);
  EXPECT_FLOAT_EQ(table->Evaluate("r=${n}+1"), 5.0f);
  EXPECT_FLOAT_EQ(table->Get("r")->GetFloat(), 5.0f);
  EXPECT_FLOAT_EQ(table->Evaluate("[7]"), 7.0f);
  // No number: vectors, texts, bare names and the empty text read as 0.
  EXPECT_FLOAT_EQ(table->Evaluate("[1,2]"), 0.0f);
  EXPECT_FLOAT_EQ(table->Evaluate("'7'"), 0.0f);
  EXPECT_FLOAT_EQ(table->Evaluate("score"), 0.0f);
  EXPECT_FLOAT_EQ(table->Evaluate(""), 0.0f);

  GetKernel()->m_debug->SetLogLevel(LOG_FATAL);
  testing::internal::CaptureStdout();
  EXPECT_FLOAT_EQ(table->Evaluate("${n}+."), 0.0f);
  cXDebug::WaitLogWritten();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), Line("Invalid number: ."));
}

eBuiltinResult FakeScale(const std::vector<Node>& args, Node& result) {
  if (!args.empty()) return eBuiltinResult::NoRow;
  result.SetNumber(2);
  return eBuiltinResult::Done;
}
eBuiltinResult FakeUsageError(const std::vector<Node>&, Node&) {
  XLog(LOG_FATAL, "ArithmeticExpression", "sendMessage must have 2 parameters!");
  return eBuiltinResult::UsageError;
}
eBuiltinResult FakeSound(const std::vector<Node>& args, Node& result) {
  result.SetNumber(static_cast<double>(args.size()));
  return eBuiltinResult::Done;
}

TEST_F(ExpressionTest, RegisteredBuiltins) {
  ArithmeticExpression::RegisterBuiltin(OP_GET_SCALE, FakeScale);
  ArithmeticExpression::RegisterBuiltin(OP_SEND_MESSAGE, FakeUsageError);
  ArithmeticExpression::RegisterBuiltin(OP_SOUND, FakeSound);
  RunTable({
      {"getScale()*3", Num(6)},
      {"getScale(4)", Num(0)},  // declined: the general rule
      {"sound(1,2,3,4,5,6)", Num(6)},
  });
  // A usage error ends the expression with 0; inside an argument only that
  // argument ends.
  const Trace whole = EvalTraced("1+sendMessage(1)+x=9");
  EXPECT_TRUE(Matches(whole.result, Num(0)));
  EXPECT_EQ(whole.log, Line("sendMessage must have 2 parameters!"));
  EXPECT_FALSE(GetKernel()->m_variableTable->Exists("x"));
  EXPECT_TRUE(Matches(Eval("abs(sendMessage(1))+5"), Num(5)));

  ArithmeticExpression::RegisterBuiltin(OP_GET_SCALE, nullptr);
  EXPECT_TRUE(Matches(Eval("getScale()"), Empty()));
  EXPECT_NE(ArithmeticExpression::GetBuiltin(OP_ABS), nullptr);
  EXPECT_TRUE(ArithmeticExpression::TakesAnyArgumentCount(OP_MESSAGE_BOX));
  EXPECT_FALSE(ArithmeticExpression::TakesAnyArgumentCount(OP_MAKE_VECTOR));
}

}  // namespace expression_test
