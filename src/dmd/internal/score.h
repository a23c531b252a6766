// The game's score per ball and in total, kept in script variables, and the
// end-of-ball bonus count that the bonus pages show.
#pragma once

#include <cstdint>

namespace zqv {

class cDMD;

class cDMDScore {
 public:
  explicit cDMDScore(cDMD& display) : m_display(display) {}

  // points x multiplier onto "DMD_BALL_SCORE[0]" and the ball of "eBall";
  // dropped while "eBonusTilt" is set unless forced.
  void AddBallScore(int64_t points, int32_t multiplier, bool force);
  // "DMD_BALL_SCORE[ball]", created when missing; ball 0 is the total.
  int64_t GetBallScore(int32_t ball);
  // Zeroes the per-ball scores that exist, "DMD_BALL_SCORE" and
  // "DMD_BALL_SCORE_TEST".
  void ResetBallScores();
  // The end-of-ball bonus from the script's counters: the first bonus page,
  // the bonus texts, and the total added to the ball score.
  void ShowBonusCount(int32_t multiplier);
  struct sBonus {
    int32_t sensor, target, combo, multiplier, total;
  };
  sBonus GetBonus() const;
  // The score page's variables: "DMD_SCORE" and "DMD_PLAYER".
  void WriteScorePage();

 private:
  cDMD& m_display;
  int32_t m_sensorBonus = 0;
  int32_t m_targetBonus = 0;
  int32_t m_comboBonus = 0;
  int32_t m_bonusMultiplier = 0;
  int32_t m_bonusTotal = 0;
};

}  // namespace zqv
