// A figure's life stepped at 1/60 s: rising, walking, fighting at its lamp,
// hits, ice, death, crowding pauses, and what it tells the script.
#include "figures/soldier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "effects/particle_world.h"
#include "figures_test_support.h"
#include "tablephy/xphysics_shapes.h"
#include "tablephy/xphysics_world.h"

using namespace zqv;
using namespace zqv::figurestest;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class Figure : public FiguresFixture {
 protected:
  Figure() {
    MakeManager();
    figure = std::make_unique<cSoldier>(manager.get());
    figure->route.addPoint({0, 0, 0});
    figure->route.addPoint({40, 0, 0});
    figure->route.computeControlPoints();
    figure->route.computeLengths();
    figure->targetName = "lamp12";
  }
  ~Figure() override {
    figure.reset();
    manager->bodyPools.DeleteRetiredBodies();
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) figure->Update(kFrame);
  }
  std::string State() const { return figure->state.act_state.name; }
  // Steps until the state changes (at most the seconds given); the time taken.
  float StepUntilLeft(const std::string& name, float limit = 20.0f) {
    float t = 0.0f;
    while (State() == name && t < limit) {
      Step();
      t += kFrame;
    }
    return t;
  }
  // Steps until a state is entered (the same name again counts); the time taken.
  float StepUntilEntered(float limit = 20.0f) {
    float t = 0.0f;
    do {
      figure->state.entryStage = 0;
      Step();
      t += kFrame;
    } while (figure->state.entryStage != 2 && t < limit);
    return t;
  }
  // The figure walking, the start skipped.
  void Walk() {
    figure->state.Request("walk", 0.0f);
    Step();
    ASSERT_EQ(State(), "walk");
    TakeEvents();
  }

  std::unique_ptr<cSoldier> figure;
};

TEST_F(Figure, RisesHiddenAndUnhurtThenWalksWithItsBodyActiveHalfwayUp) {
  XPhysis world;
  figure->body = new XPhysis_Ball(&world, "ballSoldier1", 1);
  EXPECT_EQ(figure->serial + 1, cSoldierManager::NameCounters().figureId.load());
  const float wait = figure->state.act_state.timer;
  EXPECT_GE(wait, 3.0f);
  EXPECT_LT(wait, 7.0f);
  float t = 0.0f;
  while (State() == "start") {
    Step();
    t += kFrame;
    if (State() != "start") break;
    EXPECT_EQ(figure->visible, 0);
    EXPECT_EQ(figure->used, 1);
    figure->TakeDamage(50.0f, false);
    EXPECT_EQ(figure->lifeEnergy, 100.0f) << "not hurt while hidden";
    VECTOR3 at{0, 0, 0};
    figure->body->getPosition(at);
    EXPECT_EQ(at.y, -100.0f) << "the body waits below the table";
  }
  EXPECT_NEAR(t, wait + kFrame, 2.5f * kFrame) << "the start ends a frame after its timer";
  EXPECT_EQ(State(), "liftup");
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{"soldierBorn"});
  EXPECT_EQ(figure->visible, 1);
  float active = -1.0f;
  t = 0.0f;
  while (State() == "liftup" && t < 2.0f) {
    EXPECT_LE(figure->lift, 0.0f);
    Step();
    t += kFrame;
    if (active < 0.0f && figure->enaCollision != 0) active = t;
  }
  EXPECT_NEAR(t, 0.7f, 2.5f * kFrame);
  EXPECT_NEAR(active, 0.35f, 2.5f * kFrame);
  EXPECT_EQ(State(), "walk");
  EXPECT_EQ(figure->lift, 0.0f);
  EXPECT_EQ(figure->alive, 1);
  VECTOR3 at{0, 0, 0};
  figure->body->getPosition(at);
  EXPECT_NEAR(at.y, figure->position.y + 3.0f, 1e-4f);
}

TEST_F(Figure, AnUnlitLampMakesItStandThenWalkOnForANewRoute) {
  Walk();
  figure->splinePhase = 0.9895f;
  Step();
  EXPECT_EQ(State(), "idleFight");
  EXPECT_EQ(figure->fighting, 1);
  EXPECT_FLOAT_EQ(figure->splinePhase, 0.99f);
  const float stood = StepUntilLeft("idleFight");
  EXPECT_NEAR(stood, 1.0f, 2.5f * kFrame);
  EXPECT_EQ(State(), "walk");
  EXPECT_EQ(figure->needGenerate, 1);
}

TEST_F(Figure, AtALitLampItStrikesThreeTimesInSevenAndNotDuringACooldown) {
  table.lamps[12] = 1;
  Walk();
  figure->splinePhase = 0.9895f;
  std::vector<std::pair<std::string, int>> decisions;
  for (int decision = 0; decision < 8; ++decision) {
    if (decision == 0) {
      Step();
    } else if (State() == "fight") {
      Step(40);  // past the strike's cooldown, its animation ends
      figure->endAnim = 2;
      Step();
    } else {
      StepUntilEntered();
    }
    decisions.push_back({State(), figure->attackCounter});
  }
  const std::vector<std::pair<std::string, int>> expected = {{"fight", 4},     {"fight", 5},     {"fight", 6},
                                                             {"idleFight", 0}, {"idleFight", 1}, {"idleFight", 2},
                                                             {"idleFight", 3}, {"fight", 4}};
  EXPECT_EQ(decisions, expected);
  EXPECT_EQ(figure->fightEvent, "soldierFightlamp12");
  // The strike's animation ends at once: the next decision falls in the
  // cooldown and idles.
  Step();
  figure->endAnim = 2;
  Step();
  EXPECT_EQ(State(), "idleFight");
  EXPECT_EQ(figure->attackCounter, 5);
  const std::vector<std::string> events = TakeEvents();
  EXPECT_EQ(std::count(events.begin(), events.end(), "soldierFight"), 4);
  EXPECT_EQ(std::count(events.begin(), events.end(), "soldierFightlamp12"), 4);
}

TEST_F(Figure, LampNumbersComeFromTheDigitsOfTheName) {
  table.lamps[12] = 2;
  table.lamps[0] = 1;
  int32_t lamp = -1;
  EXPECT_TRUE(LampNumberFromName("l1x2", &lamp));
  EXPECT_EQ(lamp, 12);
  EXPECT_TRUE(IsLampLit(&table, "a1b2c"));
  EXPECT_TRUE(IsLampLit(&table, "nodigits"));
  EXPECT_FALSE(IsLampLit(&table, "lamp13"));
  EXPECT_FALSE(LampNumberFromName("lamp99999999999", &lamp));
  EXPECT_FALSE(IsLampLit(&table, "lamp99999999999"));
  EXPECT_FALSE(IsLampLit(nullptr, "lamp12"));
}

TEST_F(Figure, AHitDuringItsReactionQueuesNoSecond) {
  Walk();
  figure->TakeDamage(10.0f, false);
  Step();
  EXPECT_EQ(State(), "damage");
  EXPECT_EQ(figure->attackCooldown, 2.0f);
  figure->TakeDamage(10.0f, false);
  Step();
  EXPECT_EQ(State(), "damage");
  EXPECT_TRUE(figure->state.pending.empty());
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"soldierDamagePoint", "soldierDamage", "soldierDamagePoint"}));
  // The reaction's animation ends: back to walking.
  figure->endAnim = 2;
  Step();
  EXPECT_EQ(State(), "walk");
}

TEST_F(Figure, AHitReportsWhatItTookAndTheLastOneKills) {
  Walk();
  figure->lifeEnergy = 20.0f;
  figure->position = {1, 2, 3};
  figure->TakeDamage(30.0f, true);
  EXPECT_EQ(Var("soldierDamageValue")->GetFloat(), 20.0f);
  ASSERT_EQ(manager->hudDraw.damagePopups.size(), 1u);
  const DamagePopup& popup = manager->hudDraw.damagePopups[0];
  EXPECT_EQ(popup.value, -20.0f);
  EXPECT_EQ(popup.timeLeft, 1.5f);
  EXPECT_EQ(popup.duration, 1.5f);
  EXPECT_EQ(popup.finished, 0);
  EXPECT_EQ(popup.position.y, 13.0f);
  EXPECT_EQ(figure->lifeEnergy, -10.0f);
  Step();
  EXPECT_EQ(State(), "died");
  EXPECT_EQ(figure->lifeEnergy, 0.0f);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"soldierDamagePoint", "soldierDied"}));
  // The fireball doubles the report of a ball's hit only.
  cSoldier other(manager.get());
  other.alive = 1;
  other.lifeEnergy = 20.0f;
  manager->fireballOn = true;
  other.TakeDamage(30.0f, true);
  EXPECT_EQ(Var("soldierDamageValue")->GetFloat(), 40.0f);
  other.lifeEnergy = 20.0f;
  other.TakeDamage(5.0f, false);
  EXPECT_EQ(Var("soldierDamageValue")->GetFloat(), 5.0f);
  EXPECT_EQ(manager->hudDraw.damagePopups.back().value, -5.0f);
}

TEST_F(Figure, IceHoldsTenSecondsAndAHitKeepsIt) {
  Walk();
  figure->freezeStage = 1;
  Step();
  EXPECT_EQ(State(), "freeze");
  EXPECT_EQ(figure->playAnim, 0);
  Step();
  EXPECT_EQ(figure->freezeStage, 3);
  EXPECT_EQ(figure->secondAnimName, "ice_in");
  EXPECT_EQ(figure->freezeTime, 10.0f);
  Step(60);
  // A hit in the ice: the reaction, then back into the same ice.
  figure->TakeDamage(5.0f, false);
  Step();
  EXPECT_EQ(State(), "damage");
  EXPECT_EQ(figure->keepSecondAnim, 1);
  figure->endAnim = 2;
  Step();
  EXPECT_EQ(State(), "freeze");
  EXPECT_EQ(figure->freezeStage, 3);
  EXPECT_EQ(figure->secondAnimName, "ice_in");
  EXPECT_EQ(figure->keepSecondAnim, 1);
  // The rest of the ten seconds, then the thaw.
  float t = 0.0f;
  while (figure->freezeStage == 3 && t < 20.0f) {
    Step();
    t += kFrame;
  }
  EXPECT_NEAR(t + 61 * kFrame, 10.0f, 3 * kFrame);
  EXPECT_EQ(figure->secondAnimName, "ice_out");
  Step(30);
  EXPECT_EQ(State(), "freeze") << "the thaw waits for its animation";
  figure->endAnim2 = 2;  // as the pose step reports its end
  Step(2);
  EXPECT_EQ(State(), "walk");
  EXPECT_EQ(figure->freezeStage, 0);
  EXPECT_TRUE(figure->secondAnimName.empty());
}

TEST_F(Figure, DyingSinksAndBlinksFiveTimesThenReleasesItsBody) {
  XPhysis world;
  Walk();
  figure->body = new XPhysis_Ball(&world, "ballSoldier1", 1);
  XPhysis_Ball* body = figure->body;
  figure->lifeEnergy = 0.0f;
  Step();
  ASSERT_EQ(State(), "died");
  EXPECT_EQ(figure->faceHitSource, 1);
  EXPECT_EQ(figure->enaCollision, 0);
  int blinks = 0;
  bool wasHidden = false;
  float lowest = 0.0f;
  int frames = 0;
  while (figure->state.act_state.timer > 0.0f) {
    Step();
    ++frames;
    if (figure->blink != 0 && !wasHidden) ++blinks;
    wasHidden = figure->blink != 0;
    lowest = std::min(lowest, figure->lift);
  }
  EXPECT_EQ(blinks, 5);
  EXPECT_NEAR(lowest, -2.0f, 0.05f);
  while (State() == "died" && frames < 600) {
    Step();
    ++frames;
    if (State() == "died") {
      EXPECT_EQ(figure->blink, 1) << "hidden once the dying time is over";
    }
  }
  EXPECT_NEAR(static_cast<float>(frames) * kFrame, 5.0f, 3 * kFrame) << "the death animation's time-out";
  EXPECT_EQ(State(), "null");
  EXPECT_EQ(figure->used, 0);
  EXPECT_EQ(figure->visible, 0);
  EXPECT_EQ(figure->body, nullptr);
  EXPECT_EQ(manager->bodyPools.retiredBodies, std::vector<XPhysis_Ball*>{body});
  manager->bodyPools.DeleteRetiredBodies();  // before its world goes
}

TEST_F(Figure, ABlockedFigureArrivesPastNineTenths) {
  Walk();
  figure->splinePhase = 0.905f;
  Step();
  EXPECT_EQ(State(), "walk");
  figure->blocked = 1;
  Step();
  EXPECT_EQ(State(), "idleFight");
  EXPECT_LT(figure->splinePhase, 0.95f);
}

TEST_F(Figure, APauseWaitsAndAsksForOneNewRouteASecondAtMost) {
  Walk();
  figure->yield = 1;
  figure->pauseTimer = 2.0f;
  Step();
  EXPECT_EQ(State(), "idleTimer2");
  EXPECT_EQ(figure->needGenerate, 1);
  figure->needGenerate = 0;
  // Still in the way: the pause runs its two seconds.
  EXPECT_NEAR(StepUntilLeft("idleTimer2"), 2.0f, 2.5f * kFrame);
  EXPECT_EQ(State(), "walk");
  EXPECT_EQ(figure->pauseTimer, 0.0f);
  // Asked again within the second of its last request: no new route.
  figure->rerouteCooldown = 0.5f;
  figure->pauseTimer = 2.0f;
  figure->yield = 0;
  Step();
  EXPECT_EQ(State(), "idleTimer2");
  EXPECT_EQ(figure->needGenerate, 0);
  Step();
  EXPECT_EQ(State(), "walk") << "no longer in the way: it walks on";
}

TEST_F(Figure, UnknownStatesChangeNothingAndTheNullStateReleases) {
  XPhysis world;
  figure->state.act_state.name = "dance";
  figure->visible = 1;
  figure->used = 1;
  testing::internal::CaptureStdout();
  figure->SetState();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "unknown state\n");
  EXPECT_EQ(figure->visible, 1);
  figure->body = new XPhysis_Ball(&world, "ballSoldier1", 1);
  XPhysis_Ball* body = figure->body;
  figure->state.act_state.name = "null";
  figure->SetState();
  EXPECT_EQ(figure->used, 0);
  EXPECT_EQ(figure->body, nullptr);
  EXPECT_TRUE(figure->route.points.empty());
  EXPECT_EQ(manager->bodyPools.retiredBodies, std::vector<XPhysis_Ball*>{body});
  manager->bodyPools.DeleteRetiredBodies();
}

TEST_F(Figure, AFireBreathersStrikeSprayTenWhiteParticlesAlongItsFacing) {
  cParticleWorld particles;
  particles.Init(20);
  manager->explosionEffects = &particles;
  table.lamps[12] = 1;
  figure->fireType = 1;
  figure->attackCounter = 3;
  figure->firePoint = {5, 1, 0};
  Walk();
  figure->orientation = MATRIX4{{0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}};
  figure->splinePhase = 0.9895f;
  Step();
  manager->explosionEffects = nullptr;
  ASSERT_EQ(State(), "fight");
  EXPECT_FLOAT_EQ(figure->fireFlashTimer, 0.2f);
  int spawned = 0;
  for (int32_t slot = 0; slot < particles.GetSlotCount(); ++slot) {
    if (particles.IsFree(slot)) continue;
    const sParticleDesc& p = particles.GetParticle(slot);
    EXPECT_EQ(p.colour, 0xFFFFFFFFu);
    EXPECT_GE(p.life, 1.0f);
    EXPECT_LT(p.life, 2.0f);
    EXPECT_EQ(p.size, 0.5f);
    EXPECT_GE(p.velocity.x, 7.0f);
    EXPECT_NEAR(p.position.x, 5.0f + 0.1f * static_cast<float>(spawned), 1e-5f);
    ++spawned;
  }
  EXPECT_EQ(spawned, 10);
}

}  // namespace
