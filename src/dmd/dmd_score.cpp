// The game's score per ball and in total, kept in script variables that the
// script, the display's pages and the play screen all read, and the
// end-of-ball bonus count that the bonus pages show.
#include <cstdio>
#include <string>

#include "dmd/dmd.h"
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

void cDMD::AddBallScore(int64_t points, int32_t multiplier, bool force) {
  if (m_variables == nullptr) return;
  if (m_variables->Get("eBonusTilt")->GetInt() != 0 && !force) return;
  // Wrapping, as the variable's own addition wraps.
  const int64_t amount =
      static_cast<int64_t>(static_cast<uint64_t>(points) * static_cast<uint64_t>(static_cast<int64_t>(multiplier)));
  const int32_t ball = m_variables->Get("eBall")->GetInt();
  cVariable* total = m_variables->Get(BallScoreName(0));
  total->AddInt64(amount);
  // With ball 0 the total gets it twice.
  m_variables->Get(BallScoreName(ball))->AddInt64(amount);
  m_variables->Get("DMD_BALL_SCORE")->SetInt64(total->GetInt64());
}

int64_t cDMD::GetBallScore(int32_t ball) {
  if (m_variables == nullptr) return 0;
  return m_variables->Get(BallScoreName(ball))->GetInt64();
}

void cDMD::ResetBallScores() {
  if (m_variables == nullptr) return;
  for (int32_t ball = 0; ball < 10; ++ball) {
    const std::string name = BallScoreName(ball);
    if (m_variables->Exists(name)) m_variables->Get(name)->SetInt(0);
  }
  m_variables->Get("DMD_BALL_SCORE")->SetInt(0);
  m_variables->Get("DMD_BALL_SCORE_TEST")->SetInt(0);
}

void cDMD::ShowBonusCount(int32_t multiplier) {
  PlayAnimation("end-sensorbonus");
  if (m_variables == nullptr) return;
  const int64_t sensors = m_variables->Get("dmd_sensor_add")->GetInt();
  const int64_t targets = m_variables->Get("dmd_target_add")->GetInt();
  const int64_t combos = m_variables->Get("dmd_combo_add")->GetInt();
  int32_t total = 0;
  int32_t sum = 0;
  {
    cLock lock(this);
    m_sensorBonus = Low32(sensors * kSensorPoints);
    m_targetBonus = Low32(targets * kTargetPoints);
    m_comboBonus = Low32(combos * kComboPoints);
    m_bonusMultiplier = multiplier;
    sum = Low32(static_cast<int64_t>(m_comboBonus) + m_sensorBonus + m_targetBonus);
    m_bonusTotal = total = Low32(static_cast<int64_t>(multiplier) * sum);
    m_variables->Get("DMD_SENSOR")->SetString(FormatNumberGrouped(m_sensorBonus, 0, "."));
    m_variables->Get("DMD_TARGET")->SetString(FormatNumberGrouped(m_targetBonus, 0, "."));
    m_variables->Get("DMD_COMBO")->SetString(FormatNumberGrouped(m_comboBonus, 0, "."));
  }
  m_variables->Get("DMD_BONUS")->SetString(FormatNumberGrouped(sum, 0, "."));
  m_variables->Get("DMD_MULTI")->SetString(std::to_string(multiplier));
  m_variables->Get("DMD_TOTAL")->SetString(FormatNumberGrouped(total, 0, "."));
  AddBallScore(total, 1, false);
}

cDMD::sBonus cDMD::GetBonus() const {
  cLock lock(this);
  return sBonus{m_sensorBonus, m_targetBonus, m_comboBonus, m_bonusMultiplier, m_bonusTotal};
}

}  // namespace zqv
