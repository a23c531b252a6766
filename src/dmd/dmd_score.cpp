// The game's score per ball and in total, kept in script variables that the
// script, the display's pages and the play screen all read, and the
// end-of-ball bonus count that the bonus pages show.
#include <cstdio>
#include <string>

#include "dmd/dmd.h"
#include "dmd/internal/score.h"
#include "kernel/number_util.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"

namespace zqv {

namespace {

// Points of one counted item.
constexpr int64_t kSensorPoints = 1000;
constexpr int64_t kTargetPoints = 2000;
constexpr int64_t kComboPoints = 5000;

std::string BallScoreName(int32_t ball) {
  char name[40];
  std::snprintf(name, sizeof(name), "DMD_BALL_SCORE[%d]", ball);
  return name;
}

// The bonus values are signed 32-bit: worked out in 64 bits, the low half kept.
int32_t Low32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

}  // namespace

void cDMDScore::AddBallScore(int64_t points, int32_t multiplier, bool force) {
  cVariableTable* variables = m_display.GetVariables();
  if (variables == nullptr) return;
  if (variables->Get("eBonusTilt")->GetInt() != 0 && !force) return;
  // Wrapping, as the variable's own addition wraps.
  const int64_t amount =
      static_cast<int64_t>(static_cast<uint64_t>(points) * static_cast<uint64_t>(static_cast<int64_t>(multiplier)));
  const int32_t ball = variables->Get("eBall")->GetInt();
  cVariable* total = variables->Get(BallScoreName(0));
  total->AddInt64(amount);
  // With ball 0 the total gets it twice.
  variables->Get(BallScoreName(ball))->AddInt64(amount);
  variables->Get("DMD_BALL_SCORE")->SetInt64(total->GetInt64());
}

int64_t cDMDScore::GetBallScore(int32_t ball) {
  cVariableTable* variables = m_display.GetVariables();
  if (variables == nullptr) return 0;
  return variables->Get(BallScoreName(ball))->GetInt64();
}

void cDMDScore::ResetBallScores() {
  cVariableTable* variables = m_display.GetVariables();
  if (variables == nullptr) return;
  for (int32_t ball = 0; ball < 10; ++ball) {
    const std::string name = BallScoreName(ball);
    if (variables->Exists(name)) variables->Get(name)->SetInt(0);
  }
  variables->Get("DMD_BALL_SCORE")->SetInt(0);
  variables->Get("DMD_BALL_SCORE_TEST")->SetInt(0);
}

void cDMDScore::ShowBonusCount(int32_t multiplier) {
  m_display.PlayAnimation("end-sensorbonus");
  cVariableTable* variables = m_display.GetVariables();
  if (variables == nullptr) return;
  const int64_t sensors = variables->Get("dmd_sensor_add")->GetInt();
  const int64_t targets = variables->Get("dmd_target_add")->GetInt();
  const int64_t combos = variables->Get("dmd_combo_add")->GetInt();
  int32_t total = 0;
  int32_t sum = 0;
  {
    cDMD::cLock lock(&m_display);
    m_sensorBonus = Low32(sensors * kSensorPoints);
    m_targetBonus = Low32(targets * kTargetPoints);
    m_comboBonus = Low32(combos * kComboPoints);
    m_bonusMultiplier = multiplier;
    sum = Low32(static_cast<int64_t>(m_comboBonus) + m_sensorBonus + m_targetBonus);
    m_bonusTotal = total = Low32(static_cast<int64_t>(multiplier) * sum);
    variables->Get("DMD_SENSOR")->SetString(FormatNumberGrouped(m_sensorBonus, 0, "."));
    variables->Get("DMD_TARGET")->SetString(FormatNumberGrouped(m_targetBonus, 0, "."));
    variables->Get("DMD_COMBO")->SetString(FormatNumberGrouped(m_comboBonus, 0, "."));
  }
  variables->Get("DMD_BONUS")->SetString(FormatNumberGrouped(sum, 0, "."));
  variables->Get("DMD_MULTI")->SetString(std::to_string(multiplier));
  variables->Get("DMD_TOTAL")->SetString(FormatNumberGrouped(total, 0, "."));
  AddBallScore(total, 1, false);
}

cDMDScore::sBonus cDMDScore::GetBonus() const {
  cDMD::cLock lock(&m_display);
  return sBonus{m_sensorBonus, m_targetBonus, m_comboBonus, m_bonusMultiplier, m_bonusTotal};
}

void cDMDScore::WriteScorePage() {
  cVariableTable* variables = m_display.GetVariables();
  if (variables == nullptr) return;
  variables->Get("DMD_SCORE")->SetInt64(GetBallScore(0));
  variables->Get("DMD_PLAYER")->SetInt(variables->Get("currentPlayer")->GetInt() + 1);
}

// The display's own operations.

void cDMD::AddBallScore(int64_t points, int32_t multiplier, bool force) {
  m_score->AddBallScore(points, multiplier, force);
}

int64_t cDMD::GetBallScore(int32_t ball) { return m_score->GetBallScore(ball); }

void cDMD::ResetBallScores() { m_score->ResetBallScores(); }

void cDMD::ShowBonusCount(int32_t multiplier) { m_score->ShowBonusCount(multiplier); }

}  // namespace zqv
