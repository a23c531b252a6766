// Expression evaluation: a script keeps its parsed expression and solves it
// every frame; an attribute reader parses its text every time.
#include <benchmark/benchmark.h>

#include "kernel/arithmetic_expression.h"
#include "kernel/kernel.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"

using namespace zqv;

namespace {

// Twenty tokens once parsed: ten operands, nine operators and a negation.
constexpr const char* kExpression = "!x+2*3-4/5+6*7-8/9+10";

void EnsureVariables() {
  cXKernel* kernel = GetKernel();
  if (kernel->m_variableTable == nullptr) kernel->m_variableTable = new cVariableTable();
  kernel->m_variableTable->Get("x")->SetFloat(0.0f);
}

void BM_ExpressionSolveParsed(benchmark::State& state) {
  EnsureVariables();
  ArithmeticExpression expression(kExpression);
  ArithmeticExpressionNode result;
  expression.Solve(result);
  if (expression.GetRPN().size() != 20 || !result.isNumber) {
    state.SkipWithError("unexpected parse");
    return;
  }
  for (auto _ : state) {
    expression.Solve(result);
    benchmark::DoNotOptimize(result.value);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExpressionSolveParsed)->Iterations(1000000);

void BM_ExpressionParseAndSolve(benchmark::State& state) {
  EnsureVariables();
  for (auto _ : state) {
    ArithmeticExpression expression(kExpression);
    ArithmeticExpressionNode result;
    expression.Solve(result);
    benchmark::DoNotOptimize(result.value);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExpressionParseAndSolve)->Iterations(1000000);

}  // namespace

BENCHMARK_MAIN();
