// The game's score in script variables, per ball and in total, and the
// end-of-ball bonus count the bonus pages show.
#include "dmd/internal/score.h"

#include "dmd_test_support.h"

using namespace zqv;
using namespace zqv::dmdtest;

namespace {

class Scores : public DisplayTest {
 protected:
  cVariable* Var(const std::string& name) { return kernel->m_variableTable->Get(name); }
  bool Has(const std::string& name) { return kernel->m_variableTable->Exists(name); }
};

TEST_F(Scores, BonusCountOfThreeSensorsTwoTargetsOneComboTimesTwo) {
  cDMDAnimation* first = Add("end-sensorbonus", 6);
  Var("eBall")->SetInt(1);
  Var("DMD_BALL_SCORE[0]")->SetInt64(1000);
  Var("DMD_BALL_SCORE[1]")->SetInt64(1000);
  Var("dmd_sensor_add")->SetInt(3);
  Var("dmd_target_add")->SetInt(2);
  Var("dmd_combo_add")->SetInt(1);

  display->ShowBonusCount(2);
  EXPECT_EQ(display->GetCurrentAnimation(), first) << "the first bonus page plays";
  const cDMDScore::sBonus bonus = display->Score().GetBonus();
  EXPECT_EQ(bonus.sensor, 3000);
  EXPECT_EQ(bonus.target, 4000);
  EXPECT_EQ(bonus.combo, 5000);
  EXPECT_EQ(bonus.multiplier, 2);
  EXPECT_EQ(bonus.total, 24000);
  const std::pair<const char*, const char*> texts[] = {
      {"DMD_SENSOR", "3.000"}, {"DMD_TARGET", "4.000"}, {"DMD_COMBO", "5.000"},
      {"DMD_BONUS", "12.000"}, {"DMD_MULTI", "2"},      {"DMD_TOTAL", "24.000"},
  };
  for (const auto& [name, text] : texts) EXPECT_EQ(Var(name)->GetString(), text) << name;
  EXPECT_EQ(display->GetBallScore(0), 25000) << "24000 added";
  EXPECT_EQ(display->GetBallScore(1), 25000);
  EXPECT_EQ(Var("DMD_BALL_SCORE")->GetInt64(), 25000);
  EXPECT_EQ(Var("dmd_sensor_add")->GetInt(), 3) << "the counters are the script's";

  // Nothing counted: zeros, nothing added beyond 0.
  for (const char* counter : {"dmd_sensor_add", "dmd_target_add", "dmd_combo_add"}) Var(counter)->SetInt(0);
  display->ShowBonusCount(3);
  EXPECT_EQ(Var("DMD_TOTAL")->GetString(), "0");
  EXPECT_EQ(Var("DMD_MULTI")->GetString(), "3");
  EXPECT_EQ(display->GetBallScore(0), 25000);

  // The values are signed 32-bit: a count past the range wraps, no overflow.
  Var("dmd_combo_add")->SetInt(500000);  // 2.5e9 points
  display->ShowBonusCount(-1);
  EXPECT_EQ(display->Score().GetBonus().combo, static_cast<int32_t>(2500000000u));
  EXPECT_EQ(Var("DMD_MULTI")->GetString(), "-1");
}

TEST_F(Scores, AdditionsPerBallTiltAndForce) {
  struct Case {
    const char* what;
    int32_t ball;
    int32_t tilt;
    bool force;
    int64_t points;
    int32_t multiplier;
    int64_t total;  // "DMD_BALL_SCORE[0]" after
    int64_t ball2;  // "DMD_BALL_SCORE[2]" after
  };
  const Case cases[] = {
      {"ball 2", 2, 0, false, 100, 3, 300, 300},
      {"ball 0 adds to the total twice", 0, 0, false, 50, 1, 400, 300},
      {"tilted: dropped", 2, 1, false, 1000, 1, 400, 300},
      {"tilted but forced", 2, 1, true, 1000, 1, 1400, 1300},
      {"a negative multiplier keeps its sign", 2, 0, false, 100, -1, 1300, 1200},
      {"beyond 32 bits", 2, 0, false, 3000000000LL, 2, 6000001300LL, 6000001200LL},
  };
  for (const Case& c : cases) {
    Var("eBall")->SetInt(c.ball);
    Var("eBonusTilt")->SetInt(c.tilt);
    display->AddBallScore(c.points, c.multiplier, c.force);
    EXPECT_EQ(display->GetBallScore(0), c.total) << c.what;
    EXPECT_EQ(display->GetBallScore(2), c.ball2) << c.what;
    EXPECT_EQ(Var("DMD_BALL_SCORE")->GetInt64(), display->GetBallScore(0)) << c.what;
  }
  Var("eBonusTilt")->SetInt(1);
  Var("dmd_sensor_add")->SetInt(4);
  display->ShowBonusCount(1);
  EXPECT_EQ(display->GetBallScore(0), 6000001300LL) << "a tilted ball gets no bonus";
}

TEST_F(Scores, ResetZeroesOnlyWhatExists) {
  kernel->m_variableTable->Clear();
  Var("DMD_BALL_SCORE[0]")->SetInt64(5000000000LL);
  Var("DMD_BALL_SCORE[3]")->SetInt(7);
  display->ResetBallScores();
  EXPECT_EQ(Var("DMD_BALL_SCORE[0]")->GetInt64(), 0);
  EXPECT_EQ(Var("DMD_BALL_SCORE[3]")->GetInt64(), 0);
  EXPECT_FALSE(Has("DMD_BALL_SCORE[4]")) << "a missing ball score is not created";
  EXPECT_TRUE(Has("DMD_BALL_SCORE"));
  EXPECT_TRUE(Has("DMD_BALL_SCORE_TEST"));

  kernel->m_variableTable->Clear();
  display->ResetBallScores();
  int created = 0;
  kernel->m_variableTable->ForEach([&created](const std::string&, cVariable&) { ++created; });
  EXPECT_EQ(created, 2) << "only \"DMD_BALL_SCORE\" and \"DMD_BALL_SCORE_TEST\"";
}

}  // namespace
