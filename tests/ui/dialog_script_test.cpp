// Event scripts: the text preparation, the IF / ELSE / END / WHILE parser and
// running the statement tree against the variable table.
#include "ui/dialog_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "kernel/arithmetic_expression.h"
#include "kernel/variable.h"

namespace zqv {
namespace {

class DialogScriptTest : public DialogFixture {
 protected:
  // The script parsed from a raw text, as the loader does.
  std::unique_ptr<cDialogScript> Parse(const std::string& text) {
    std::vector<std::string> lines = SplitScriptLines(PrepareScriptText(text));
    auto script = std::make_unique<cDialogScript>();
    ParseDialogScript(lines, 0, lines.size(), script.get(), nullptr, DIALOG_SCRIPT_TOP);
    return script;
  }
  ArithmeticExpressionNode Run(const std::string& text) {
    ArithmeticExpressionNode result;
    Parse(text)->Execute(result);
    return result;
  }
  // The variable's number, or -999 when the scripts never wrote it.
  float Var(const char* name) {
    cVariableTable* table = m_kernel->m_variableTable;
    return table->Exists(name) ? table->Get(name)->GetFloat() : -999.0f;
  }
};

TEST(DialogScriptText, PreparationTable) {
  struct Case {
    const char* text;
    const char* prepared;
  };
  const Case cases[] = {
      {"a = 1\n\tb = 2", "a=1\nb=2"},
      {"print('a b')", "print('a b')"},
      // A comment between two commands joins them into one line.
      {"a = 1 /* one\n two */ b = 2", "a=1b=2"},
      {"a/*x*/b/*y*/c", "abc"},
      {"a /* open", "a/*open"},
      {"a */ b", "a*/b"},
  };
  for (const Case& c : cases) EXPECT_EQ(PrepareScriptText(c.text), c.prepared) << c.text;

  // "//" ends a line even inside quotes; blanks inside the quotes stay.
  const std::vector<std::string> lines = SplitScriptLines(PrepareScriptText("print('a // b')\nx = 1 // note\n"));
  EXPECT_EQ(lines, (std::vector<std::string>{"print('a ", "x=1", ""}));
}

TEST_F(DialogScriptTest, IfWithoutBlocksYieldsOneAndTakesItsConditionBeforeTheLastFourCharacters) {
  std::unique_ptr<cDialogScript> script = Parse("IF (1>0) THEN\nEND");
  ASSERT_EQ(script->GetStatements().size(), 1u);
  const auto* branch = dynamic_cast<const cDialogScriptIf*>(script->GetStatements()[0].get());
  ASSERT_NE(branch, nullptr);
  EXPECT_EQ(branch->GetThen(), nullptr);
  EXPECT_EQ(branch->GetElse(), nullptr);
  const auto* condition = dynamic_cast<const cDialogScriptCommand*>(branch->GetCondition());
  ASSERT_NE(condition, nullptr);
  EXPECT_EQ(condition->GetExpression()->GetText(), "(1>0)");
  ArithmeticExpressionNode result;
  script->Execute(result);
  EXPECT_TRUE(result.isNumber);
  EXPECT_EQ(result.value, 1.0);
}

TEST_F(DialogScriptTest, KeywordsAreTheFirstLettersOfALineInAnyCase) {
  // "endVar=2" closes the IF; "elsewhere=5" opens its else-part.
  Run("if (1>0) then\n  a = 1\n  endVar = 2\n  b = 3\n");
  EXPECT_EQ(Var("a"), 1.0f);
  EXPECT_EQ(Var("endVar"), -999.0f);
  EXPECT_EQ(Var("b"), 3.0f) << "after the END line the top level goes on";

  Run("IF (0>1) THEN\n c = 1\n elsewhere = 5\n d = 2\nEND");
  EXPECT_EQ(Var("c"), -999.0f);
  EXPECT_EQ(Var("elsewhere"), -999.0f);
  EXPECT_EQ(Var("d"), 2.0f);

  // An assignment to "ifCount" is an IF line whose then-part runs to the end.
  std::unique_ptr<cDialogScript> script = Parse("ifCount = 3\ne = 4");
  ASSERT_EQ(script->GetStatements().size(), 1u);
  EXPECT_NE(dynamic_cast<const cDialogScriptIf*>(script->GetStatements()[0].get()), nullptr);

  // At the top level ELSE and END are commands like any other.
  script = Parse("END\nELSE");
  ASSERT_EQ(script->GetStatements().size(), 2u);
  EXPECT_NE(dynamic_cast<const cDialogScriptCommand*>(script->GetStatements()[0].get()), nullptr);
}

TEST_F(DialogScriptTest, ConditionValues) {
  struct Case {
    const char* condition;
    float taken;  // 1 then-part, 2 else-part
  };
  m_kernel->m_variableTable->Get("v")->SetFloat(5.0f);
  const Case cases[] = {{"0.5", 1}, {"-1", 2}, {"0", 2}, {"v", 2}, {"v*1", 1}};
  for (const Case& c : cases) {
    Run(std::string("IF ") + c.condition + " THEN\n r = 1\nELSE\n r = 2\nEND");
    EXPECT_EQ(Var("r"), c.taken) << c.condition;
  }

  // WHILE: 0.5 is true, and the loop ends when the value reaches 0.
  ArithmeticExpressionNode result = Run("k = 1\nn = 0\nWHILE k*0.5 LOOP\n k = k-1\n n = n+1\nEND");
  EXPECT_EQ(Var("n"), 1.0f);
  EXPECT_EQ(result.value, 1.0) << "a loop yields 1";
  Run("m = 0\nWHILE -1 LOOP\n m = 1\nEND");
  EXPECT_EQ(Var("m"), 0.0f);
}

TEST_F(DialogScriptTest, NestedBlocksAndAMissingEnd) {
  Run("n = 0\ns = 0\n"
      "WHILE n<3 LOOP\n"
      "  n = n+1\n"
      "  IF n>1 THEN\n"
      "    s = s+10\n"
      "  ELSE\n"
      "    s = s+1\n"
      "  END\n"
      "END\n"
      "t = s");
  EXPECT_EQ(Var("s"), 21.0f);
  EXPECT_EQ(Var("t"), 21.0f);

  // Without its END the IF runs to the end of the script.
  Run("IF 0 THEN\n u = 1\nw = 2");
  EXPECT_EQ(Var("w"), -999.0f);
}

TEST_F(DialogScriptTest, ABlockYieldsItsLastStatement) {
  ArithmeticExpressionNode result = Run("1+1\n\n2*3\n");
  EXPECT_TRUE(result.isNumber);
  EXPECT_EQ(result.value, 6.0);
  EXPECT_TRUE(Run("").IsEmpty());
}

TEST(DialogScriptNames, TheTwelveControlEvents) {
  for (const char* name : {"init", "onClick", "onClickUp", "onUp", "onValueChanged", "onLostFocus", "onPress",
                           "changeVisibleOn", "changeVisibleOff", "onKeyFocus", "onUpdate", "onKeyLostFocus"}) {
    EXPECT_TRUE(IsControlEventName(name)) << name;
  }
  for (const char* name : {"onclick", "press", "", "myScript"}) EXPECT_FALSE(IsControlEventName(name)) << name;
}

}  // namespace
}  // namespace zqv
