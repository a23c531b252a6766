#include "script/lamps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "kernel/random.h"
#include "model/render_state.h"
#include "script/lamp_groups.h"
#include "script/script_test_support.h"

using namespace zqv;
using namespace zqv::scripttest;

namespace {

constexpr int32_t kLamp = 19;
constexpr int32_t kGlowLamp = 20;
constexpr int32_t kBigLamp = 21;
constexpr int32_t kBulb = 32;

// The brightness a lamp's meshes get for a raw value b: squared, scaled to
// 255, a steady lamp at 0.9330127 of it, then times the intensity.
int32_t Drawn(float b, int32_t status, float intensity = 1.0f) {
  float v = std::clamp(b * b, 0.0f, 1.0f) * 255.0f;
  if (status != LAMPS_FLASHING) v *= 0.9330127f;
  return static_cast<int32_t>(std::min(255.0f, v) * intensity);
}

class Lamps : public ScriptFixture {
 protected:
  Lamps() {
    Load(Event("standard", "_lamp7",
               Add("expired7") +
                   // The lamp has its after-status when its event runs.
                   "<cmp type=\"lamp\"><if type=\"LAMPS_ON\" id=\"7\"/>" + Add("on7") + "</cmp>") +
         Event("standard", "step", Add("steps")) + Event("standard", "done", Add("loops")));
    lamps = script->getLamps();
    lamps->setFlickerChance(0);
  }

  // A mesh of the shape code whose centre is at the point.
  cMesh* LampMesh(int32_t shape, VECTOR3 centre = {0, 0, 0}) {
    cMesh* mesh = Mesh("lamp");
    mesh->l_pPhySettings.Device = shape;
    sBoundingBox box;
    box.Set(centre, centre);
    mesh->SetLocalBoundingBox(box);
    return mesh;
  }
  static int32_t Opacity(cMesh* mesh) { return sMeshRenderState::Read(mesh->RenderState->Opacity); }
  static int32_t Visible(cMesh* mesh) { return sMeshRenderState::Read(mesh->RenderState->Visible); }
  void Run(float seconds, float dt) {
    for (float t = 0.0f; t < seconds - dt / 2.0f; t += dt) lamps->update(dt);
  }

  XMLEventLamps* lamps = nullptr;
};

TEST_F(Lamps, IndicesOutsideTheTableAreRejected) {
  for (int32_t index : {-1, 256}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(lamps->getLamp(index), nullptr);
    EXPECT_EQ(lamps->setStatus(index, LAMPS_ON), nullptr);
    EXPECT_EQ(lamps->addMesh(index, LampMesh(kLamp)), nullptr);
    EXPECT_EQ(lamps->getStatus(index), -1);
    EXPECT_EQ(lamps->getTimer(index), 0.0f);
    EXPECT_EQ(lamps->getFrequency(index), 0.0f);
    EXPECT_EQ(lamps->getIntensity(index), 0.0f);
    // Writers change nothing (and do not crash).
    lamps->setTimer(index, 3.0f);
    lamps->setAfterStatus(index, LAMPS_ON);
    lamps->setAfterTimer(index, 1.0f);
    lamps->setFrequency(index, 2.0f);
    lamps->setIntensity(index, 2.0f);
    lamps->setLampTimerEnable(index, 0);
    lamps->setFeedback(index, LAMP_FEEDBACK_QUICK_FLASH, 1.0f);
    lamps->updateIntensity(index);
  }
  EXPECT_EQ(lamps->getCount(), 256);
  ASSERT_NE(lamps->getLamp(255), nullptr);
  ASSERT_NE(lamps->getLamp(0), nullptr);
  // A new table: every lamp off with an infinite timer.
  for (int32_t i = 0; i < 256; ++i) {
    EXPECT_EQ(lamps->getStatus(i), LAMPS_OFF);
    EXPECT_EQ(lamps->getTimer(i), XMLEventLamps::kInfinite);
  }
  float rect[4];
  lamps->getEffectRect(rect);
  EXPECT_EQ(std::vector<float>(rect, rect + 4), (std::vector<float>{1000, 1000, -1000, -1000}));
}

TEST_F(Lamps, SettingAStatusAgainKeepsTheTimerAndClearsTheRest) {
  sLampEntry* lamp = lamps->setStatus(5, LAMPS_ON);
  lamps->setTimer(5, 2.5f);
  lamps->setAfterStatus(5, LAMPS_FLASHING);
  lamps->setAfterTimer(5, 4.0f);
  lamps->setFrequency(5, 3.0f);
  lamps->setIntensity(5, 0.5f);
  lamps->setFeedback(5, LAMP_FEEDBACK_MORSE_A, 100.0f);

  lamps->setStatus(5, LAMPS_ON);
  EXPECT_EQ(lamp->timer, 2.5f);
  EXPECT_EQ(lamp->afterStatus, LAMPS_OFF);
  EXPECT_EQ(lamp->afterTimer, 0.0f);
  EXPECT_EQ(lamp->frequency, 1.0f);
  EXPECT_EQ(lamp->intensity, 1.0f);
  EXPECT_EQ(lamp->feedbackMode, LAMP_FEEDBACK_NONE);
  EXPECT_EQ(lamp->feedbackTime, 0.0f);

  // Another status makes the timer infinite and restarts the phase.
  lamps->setPhase(1.25f);
  lamps->setStatus(5, LAMPS_FLASHING);
  EXPECT_EQ(lamp->timer, XMLEventLamps::kInfinite);
  EXPECT_EQ(lamp->phase, 1.25f);
  EXPECT_EQ(lamp->feedbackPhase, 1.25f);
}

TEST_F(Lamps, ACountDownFlashesThenTakesItsAfterStatusAndFiresOneUpdateLater) {
  cMesh* mesh = LampMesh(kLamp);
  lamps->addMesh(7, mesh);
  sLampEntry* lamp = lamps->getLamp(7);
  lamps->setTimer(7, 1.0f);  // off, counting
  lamps->setAfterStatus(7, LAMPS_ON);

  // First step: the phase runs at 40 - 40 x (0.2 x 0.75) + 8 = 42 rad/s.
  lamps->update(0.25f);
  EXPECT_EQ(lamp->timer, 0.75f);
  EXPECT_NEAR(lamp->phase, std::fmod(42.0 * 0.25, 6.2831855), 1e-5);
  EXPECT_EQ(Opacity(mesh), Drawn(std::cos(lamp->phase), LAMPS_OFF));
  EXPECT_GT(Opacity(mesh), 0);  // an off lamp that counts is lit by its flashing

  Run(0.75f, 0.25f);
  EXPECT_EQ(lamp->timer, 0.0f);
  EXPECT_EQ(lamp->status, LAMPS_OFF);
  EXPECT_EQ(Int("expired7"), 0);

  lamps->update(0.25f);
  EXPECT_EQ(lamp->status, LAMPS_ON);
  EXPECT_EQ(Int("expired7"), 1);
  EXPECT_EQ(Int("on7"), 1);
  EXPECT_EQ(lamp->timer, 0.0f);  // the after-timer: idle in the new status
  EXPECT_EQ(Opacity(mesh), 237);

  Run(1.0f, 0.25f);
  EXPECT_EQ(Int("expired7"), 1);
}

TEST_F(Lamps, AnAfterTimerStartsTheNextCountDown) {
  lamps->setStatus(7, LAMPS_FLASHING);
  lamps->setTimer(7, 0.5f);
  lamps->setAfterStatus(7, LAMPS_ON);
  lamps->setAfterTimer(7, 0.5f);
  Run(0.75f, 0.25f);  // reaches 0, then expires
  EXPECT_EQ(lamps->getStatus(7), LAMPS_ON);
  EXPECT_EQ(lamps->getTimer(7), 0.5f);
  EXPECT_EQ(Int("expired7"), 1);
  Run(0.75f, 0.25f);  // the after-status was cleared by the status change: off
  EXPECT_EQ(lamps->getStatus(7), LAMPS_OFF);
  EXPECT_EQ(Int("expired7"), 2);
}

TEST_F(Lamps, QuickFlashingIsDrawnSteadyAndItsPhaseStays) {
  cMesh* mesh = LampMesh(kLamp);
  lamps->addMesh(9, mesh);
  lamps->setPhase(0.5f);
  sLampEntry* lamp = lamps->setStatus(9, LAMPS_QUICK_FLASHING);
  EXPECT_EQ(Opacity(mesh), 237);
  lamps->setTimer(9, 10.0f);
  Run(1.0f, 0.1f);
  EXPECT_EQ(lamp->phase, 0.5f);
  EXPECT_EQ(Opacity(mesh), 237);
  EXPECT_EQ(Visible(mesh), 1);
}

TEST_F(Lamps, FrozenTimersKeepTheirTimeAndStillSpeedUpTheFlashing) {
  for (bool perLamp : {false, true}) {
    SCOPED_TRACE(perLamp);
    sLampEntry* lamp = lamps->setStatus(3, perLamp ? LAMPS_FLASHING : LAMPS_OFF);
    lamps->setPhase(0.0f);
    lamps->setTimer(3, 3.0f);
    if (perLamp) {
      lamps->enableTimers();
      lamps->setLampTimerEnable(3, 0);
    } else {
      lamps->disableTimers();
    }
    const float before = lamp->phase;
    lamps->update(0.125f);
    EXPECT_EQ(lamp->timer, 3.0f);
    // 3 s left: 40 - 40 x 0.6 + 8 = 24 rad/s.
    EXPECT_NEAR(lamp->phase, before + 24.0f * 0.125f, 1e-5);
    Run(10.0f, 0.5f);
    EXPECT_EQ(lamp->timer, 3.0f);
    EXPECT_EQ(Int("expired7"), 0);
  }
}

TEST_F(Lamps, BrightnessOfSteadyFlashingAndScaledLamps) {
  cMesh* mesh = LampMesh(kLamp);
  lamps->addMesh(20, mesh);

  lamps->setStatus(20, LAMPS_ON);
  EXPECT_EQ(Opacity(mesh), 237);  // 255 x 0.9330127 = 237.9
  lamps->setIntensity(20, 0.5f);
  lamps->updateIntensity(20);
  EXPECT_EQ(Opacity(mesh), 118);
  lamps->setIntensity(20, 2.0f);
  lamps->updateIntensity(20);
  EXPECT_EQ(Opacity(mesh), 475);  // the factor comes after the cap

  // Flashing: cos^2 of the phase, which follows the global phase (8 rad/s).
  lamps->setPhase(0.0f);
  lamps->setStatus(20, LAMPS_FLASHING);
  EXPECT_EQ(Opacity(mesh), 255);
  for (float dt : {0.05f, 0.1f, 0.0463495f, 0.2f}) {
    lamps->update(dt);
    EXPECT_EQ(lamps->getLamp(20)->phase, lamps->getPhase());
    EXPECT_EQ(Opacity(mesh), Drawn(std::cos(lamps->getPhase()), LAMPS_FLASHING));
  }
  // Dark at pi/16 s, bright again at pi/8 s.
  lamps->setPhase(0.0f);
  lamps->setStatus(20, LAMPS_OFF);
  lamps->setStatus(20, LAMPS_FLASHING);
  lamps->update(static_cast<float>(M_PI / 16.0));
  EXPECT_EQ(Opacity(mesh), 0);
  EXPECT_EQ(Visible(mesh), 0);
  lamps->update(static_cast<float>(M_PI / 16.0));
  EXPECT_GE(Opacity(mesh), 254);
  // The frequency multiplies the phase.
  lamps->setFrequency(20, 2.0f);
  lamps->updateIntensity(20);
  EXPECT_EQ(Opacity(mesh), Drawn(std::cos(2.0f * lamps->getLamp(20)->phase), LAMPS_FLASHING));
}

TEST_F(Lamps, VisibilityByShapeCodeAndThePrismFlag) {
  struct Case {
    int32_t shape;
    int32_t darkVisible;
    int32_t darkPrismVisible;
    int32_t litVisible;
  };
  const Case cases[] = {
      {kLamp, 0, 1, 1}, {kGlowLamp, 0, 0, 1}, {kBulb, 1, 1, 1}, {kBigLamp, 0, 0, 0}, {0, 0, 0, 0},
  };
  int32_t index = 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    cMesh* mesh = LampMesh(c.shape);
    lamps->addMesh(index, mesh);
    lamps->setPrismLamps(false);
    lamps->setStatus(index, LAMPS_OFF);
    EXPECT_EQ(Visible(mesh), c.darkVisible);
    EXPECT_EQ(Opacity(mesh), 0);
    lamps->setPrismLamps(true);
    lamps->updateIntensity(index);
    EXPECT_EQ(Visible(mesh), c.darkPrismVisible);
    lamps->setStatus(index, LAMPS_ON);
    EXPECT_EQ(Visible(mesh), c.litVisible);
    EXPECT_EQ(Opacity(mesh), 237);
    ++index;
  }
}

TEST_F(Lamps, EveryMeshOfALampFollowsIt) {
  cMesh* first = LampMesh(kLamp);
  cMesh* second = LampMesh(kGlowLamp);
  lamps->addMesh(12, first);
  lamps->addMesh(12, second);
  lamps->addMesh(12, nullptr);
  EXPECT_EQ(lamps->getLamp(12)->meshes, (std::vector<cMesh*>{first, second}));
  lamps->setStatus(12, LAMPS_ON);
  EXPECT_EQ(Opacity(first), 237);
  EXPECT_EQ(Opacity(second), 237);
  EXPECT_EQ(Visible(second), 1);
}

TEST_F(Lamps, FlickerDrawsFromTheEngineGenerator) {
  cMesh* mesh = LampMesh(kLamp);
  lamps->addMesh(40, mesh);
  lamps->setStatus(40, LAMPS_ON);
  lamps->setPhase(0.3f);

  lamps->setFlickerChance(-1000);  // the magnitude counts: always
  EXPECT_EQ(lamps->getFlickerChance(), 1000);
  for (uint32_t seed : {1u, 7u, 12345u, 99u}) {
    SCOPED_TRACE(seed);
    SetRandomSeed(seed);
    const int32_t chance = NextRandom() % 1000;
    const int32_t dim = NextRandom() % 10;
    EXPECT_LT(chance, 1000);
    const double s = std::fabs(std::sin(2.0 * static_cast<double>(40.0f / 100.0f) + 0.3f));
    const float b = static_cast<float>(1.0 - dim * 0.1 * s);
    SetRandomSeed(seed);
    lamps->updateIntensity(40);
    EXPECT_EQ(Opacity(mesh), Drawn(b, LAMPS_ON));
  }

  // A chance of 0 never flickers but still draws once; a lamp without
  // meshes draws nothing.
  lamps->setFlickerChance(0);
  SetRandomSeed(5);
  lamps->updateIntensity(40);
  EXPECT_EQ(Opacity(mesh), 237);
  const int32_t next = NextRandom();
  SetRandomSeed(5);
  NextRandom();
  lamps->updateIntensity(41);
  EXPECT_EQ(NextRandom(), next);
}

TEST_F(Lamps, SnapshotsAreKeptOnceAndLoadedOnce) {
  cMesh* mesh = LampMesh(kLamp);
  lamps->setStatus(5, LAMPS_ON);
  lamps->setTimer(5, 4.0f);
  lamps->addMesh(5, mesh);
  lamps->saveSnapshot("a");
  lamps->setLampTimerEnable(5, 0);
  lamps->setStatus(5, LAMPS_FLASHING);
  lamps->saveSnapshot("a");  // kept as first saved
  lamps->setStatus(5, LAMPS_OFF);
  lamps->setStatus(6, LAMPS_FLASHING);

  lamps->loadSnapshot("a", nullptr);  // no flags: nothing
  EXPECT_EQ(lamps->getStatus(5), LAMPS_OFF);
  EXPECT_TRUE(lamps->hasSnapshot("a"));

  // The copy for a rewind holds the snapshots as they are.
  LampSnapshotMap aside;
  lamps->copySnapshotsTo(aside);
  ASSERT_EQ(aside.count("a"), 1u);
  EXPECT_EQ(aside["a"][5].status, LAMPS_ON);

  std::vector<int32_t> flags(256, 0);
  flags[6] = 1;  // remembered: keeps its live state
  lamps->setPhase(2.0f);
  lamps->loadSnapshot("a", &flags);
  EXPECT_EQ(lamps->getStatus(5), LAMPS_ON);
  EXPECT_EQ(lamps->getTimer(5), 4.0f);
  EXPECT_EQ(lamps->getLamp(5)->lampTimerEnable, 0);  // not part of a snapshot
  EXPECT_EQ(lamps->getLamp(5)->phase, 0.0f);
  EXPECT_EQ(lamps->getPhase(), 0.0f);
  EXPECT_EQ(lamps->getStatus(6), LAMPS_FLASHING);
  EXPECT_EQ(Opacity(mesh), 237);  // drawn at once
  EXPECT_FALSE(lamps->hasSnapshot("a"));

  lamps->setStatus(5, LAMPS_OFF);
  lamps->loadSnapshot("a", &flags);
  EXPECT_EQ(lamps->getStatus(5), LAMPS_OFF);

  lamps->copySnapshotsFrom(aside);
  EXPECT_TRUE(lamps->hasSnapshot("a"));
  lamps->eraseSnapshot("a");
  EXPECT_FALSE(lamps->hasSnapshot("a"));
  lamps->saveSnapshot("b");
  lamps->saveSnapshot("c");
  lamps->clearSnapshots();
  EXPECT_FALSE(lamps->hasSnapshot("b") || lamps->hasSnapshot("c"));
}

TEST_F(Lamps, ALoopingEffectOnlyHearsAStop) {
  lamps->startEffect(1, 2.0f, 1);
  lamps->startEffect(3, 1.0f, 0);
  EXPECT_EQ(lamps->getEffectType(), 1);
  EXPECT_EQ(lamps->getEffectLoop(), 1);
  Run(10.0f, 0.5f);
  EXPECT_EQ(lamps->getEffectType(), 1);
  lamps->startEffect(0, 0.0f, 0);
  EXPECT_EQ(lamps->getEffectType(), 0);
  EXPECT_EQ(lamps->getEffectLoop(), 0);
  lamps->startEffect(3, 1.0f, 0);
  EXPECT_EQ(lamps->getEffectType(), 3);
  // Without a loop the effect ends after its duration.
  Run(1.0f, 0.5f);
  EXPECT_EQ(lamps->getEffectType(), 3);
  lamps->update(0.5f);
  EXPECT_EQ(lamps->getEffectType(), 0);
}

TEST_F(Lamps, EffectPaths) {
  float start[2], end[2], current[2];
  // No lamp below 200: the empty rectangle sweeps z from 1500 to -1500 at x 0.
  lamps->addMesh(220, LampMesh(kLamp, {500, 0, 500}));
  lamps->startEffect(1, 2.0f, 0);
  lamps->getEffectPath(start, end, current);
  EXPECT_EQ(std::vector<float>({start[0], start[1], end[0], end[1]}), (std::vector<float>{0, 1500, 0, -1500}));
  lamps->update(1.0f);  // the point of the elapsed time before the step
  lamps->getEffectPath(start, end, current);
  EXPECT_EQ(current[1], 1500.0f);
  lamps->update(1.0f);
  lamps->getEffectPath(start, end, current);
  EXPECT_EQ(current[1], 0.0f);

  lamps->addMesh(1, LampMesh(kLamp, {0, 0, 0}));
  lamps->addMesh(2, LampMesh(kLamp, {10, 3, 100}));
  float rect[4];
  lamps->getEffectRect(rect);
  EXPECT_EQ(std::vector<float>(rect, rect + 4), (std::vector<float>{0, 0, 10, 100}));
  struct Case {
    int32_t type;
    std::vector<float> path;  // start x, z, end x, z
  };
  const Case cases[] = {
      {1, {5, -25, 5, 125}},       {2, {5, 125, 5, -25}}, {3, {-2.5f, 50, 12.5f, 50}},
      {4, {12.5f, 50, -2.5f, 50}}, {5, {0, 0, 10, 0}},    {9, {0, 0, 10, 0}},  // another type keeps the path
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    lamps->startEffect(c.type, 1.0f, 0);
    lamps->getEffectPath(start, end, current);
    EXPECT_EQ(std::vector<float>({start[0], start[1], end[0], end[1]}), c.path);
    EXPECT_EQ(current[0], start[0]);
    EXPECT_EQ(current[1], start[1]);
  }
}

TEST_F(Lamps, EffectsReplaceTheLampsBrightness) {
  cMesh* near = LampMesh(kLamp, {0, 0, 0});
  cMesh* far = LampMesh(kLamp, {10, 0, 100});
  lamps->addMesh(1, near);
  lamps->addMesh(2, far);  // off: dark without the effect
  // Sweep up z over 1.5 s: the band stands at z -25, then 25, 75; the
  // step that brings it to 125 ends the effect.
  lamps->startEffect(1, 1.5f, 0);
  const float bandZ[] = {-25, 25, 75};
  for (float z : bandZ) {
    SCOPED_TRACE(z);
    lamps->update(0.5f);
    EXPECT_EQ(Opacity(near), Drawn(1.0f - std::min(1.0f, 0.03f * std::fabs(0.0f - z)), LAMPS_OFF));
    EXPECT_EQ(Opacity(far), Drawn(1.0f - std::min(1.0f, 0.03f * std::fabs(100.0f - z)), LAMPS_OFF));
  }
  lamps->update(0.5f);
  EXPECT_EQ(lamps->getEffectType(), 0);
  EXPECT_EQ(Opacity(near), 0);
  EXPECT_EQ(Opacity(far), 0);

  // Along x, and the pulse: |sin| of the point running from 0 to 10.
  lamps->startEffect(3, 1.0f, 0);
  lamps->update(0.5f);
  EXPECT_EQ(Opacity(far), Drawn(1.0f - std::min(1.0f, 0.03f * std::fabs(10.0f + 2.5f)), LAMPS_OFF));
  lamps->startEffect(5, 2.0f, 1);
  lamps->update(0.5f);
  lamps->update(0.5f);
  EXPECT_EQ(Opacity(near), Drawn(std::fabs(std::sin(2.5f)), LAMPS_OFF));
  EXPECT_EQ(Opacity(far), Opacity(near));
  lamps->startEffect(0, 0.0f, 0);
  lamps->startEffect(7, 1.0f, 0);  // above 5: every lamp full
  lamps->update(0.1f);
  EXPECT_EQ(Opacity(far), 237);
}

TEST_F(Lamps, FeedbackPatternsLastTheirLength) {
  struct Case {
    int32_t mode;
    float start;
    float length;
  };
  const Case cases[] = {
      {LAMP_FEEDBACK_MORSE_SOS, 100.0f, 3.15f},
      {LAMP_FEEDBACK_MORSE_A, 100.0f, 0.45f},
      {LAMP_FEEDBACK_MORSE_Z, 100.0f, 1.2f},
      {LAMP_FEEDBACK_QUICK_FLASH, 0.75f, 0.75f},
  };
  const float dt = 1.0f / 128.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    lamps->setStatus(50, LAMPS_OFF);
    lamps->setFeedback(50, c.mode, c.start);
    sLampEntry* lamp = lamps->getLamp(50);
    lamps->update(dt);
    if (c.start > 99.0f) {
      EXPECT_NEAR(lamp->feedbackTime, c.length, 1e-5);  // the pattern's own length
    }
    float elapsed = c.start > 99.0f ? 0.0f : dt;
    while (lamp->feedbackMode != LAMP_FEEDBACK_NONE && elapsed < 10.0f) {
      lamps->update(dt);
      elapsed += dt;
    }
    EXPECT_NEAR(elapsed, c.length, dt);
    EXPECT_EQ(lamp->feedbackTime, 0.0f);
  }
}

TEST_F(Lamps, MorseElementsPulseAndPausesStayDark) {
  cMesh* mesh = LampMesh(kLamp);
  lamps->addMesh(51, mesh);
  lamps->setFeedback(51, LAMP_FEEDBACK_MORSE_SOS, 100.0f);
  lamps->update(0.01f);  // 3.15 s left
  // Each element of 0.15 s is one pulse, peaking in its middle.
  struct Case {
    float at;  // seconds into the pattern
    bool lit;
  };
  const Case cases[] = {{0.075f, true}, {0.15f, false}, {0.225f, true}, {0.6f, false},
                        {0.8f, false},  {1.125f, true}, {2.25f, false}, {3.075f, true}};
  float at = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    lamps->update(c.at - at);
    at = c.at;
    if (c.lit) {
      EXPECT_GE(Opacity(mesh), 236);
    } else {
      EXPECT_LE(Opacity(mesh), 1);
    }
  }
}

TEST_F(Lamps, QuickFlashSpeedsUpOverItsLastSeventhOfASecond) {
  sLampEntry* lamp = lamps->getLamp(52);
  lamps->setFeedback(52, LAMP_FEEDBACK_QUICK_FLASH, 0.75f);
  lamps->update(0.025f);  // 0.725 s left: still with the global phase
  EXPECT_EQ(lamp->feedbackPhase, lamps->getPhase());
  lamps->update(0.125f);  // 0.6 s left: 40 - 40 x 0.84 + 8 = 14.4 rad/s
  EXPECT_NEAR(lamp->feedbackPhase, std::fmod(lamps->getPhase() - 8.0f * 0.125f + 14.4f * 0.125f, 6.2831855f), 1e-4);
}

TEST_F(Lamps, ResetKeepsMeshesAndSettingsButClearsTheRest) {
  cMesh* mesh = LampMesh(kLamp, {3, 0, 4});
  lamps->addMesh(60, mesh);
  lamps->setStatus(60, LAMPS_FLASHING);
  lamps->setTimer(60, 3.0f);
  lamps->setAfterStatus(60, LAMPS_ON);
  lamps->setIntensity(60, 0.1f);
  lamps->setFeedback(60, LAMP_FEEDBACK_MORSE_A, 100.0f);
  lamps->saveSnapshot("x");
  lamps->startEffect(1, 1.0f, 1);
  lamps->setFlickerChance(0);
  lamps->setPrismLamps(true);
  XMLEventLampGroup* group = lamps->getGroups()->getGroup(3);
  group->addLamp(60);
  group->setSpeed(9.0f);

  lamps->reset();
  const sLampEntry* lamp = lamps->getLamp(60);
  EXPECT_EQ(lamp->status, LAMPS_OFF);
  EXPECT_EQ(lamp->timer, XMLEventLamps::kInfinite);
  EXPECT_EQ(lamp->afterStatus, LAMPS_OFF);
  EXPECT_EQ(lamp->intensity, 1.0f);
  EXPECT_EQ(lamp->feedbackMode, LAMP_FEEDBACK_NONE);
  EXPECT_EQ(lamp->meshes, std::vector<cMesh*>{mesh});
  EXPECT_EQ(Opacity(mesh), 0);
  EXPECT_EQ(Visible(mesh), 1);  // prism lamps stay visible
  EXPECT_FALSE(lamps->hasSnapshot("x"));
  EXPECT_EQ(lamps->getEffectType(), 0);
  EXPECT_EQ(lamps->getEffectLoop(), 0);
  EXPECT_TRUE(group->getLampList().empty());
  EXPECT_EQ(group->getSpeed(), 2.0f);
  EXPECT_TRUE(lamps->getPrismLamps());
  float rect[4];
  lamps->getEffectRect(rect);
  EXPECT_EQ(rect[0], 3.0f);
  EXPECT_EQ(rect[1], 4.0f);

  // The script's new game resets the lamps and turns the timers back on.
  lamps->disableTimers();
  lamps->setStatus(60, LAMPS_ON);
  script->resetGameVariables();
  EXPECT_EQ(lamps->getStatus(60), LAMPS_OFF);
  EXPECT_EQ(lamps->getTimersEnabled(), 1);
}

TEST_F(Lamps, TheScriptUpdateStepsTheLampsAndReportsTheDisplayLamp) {
  lamps->setTimer(7, 0.5f);
  Var("iDMDTimeLampID")->SetInt(7);
  script->update(0.25f);
  EXPECT_FLOAT_EQ(Float("iDMDTimer"), 0.25f);
  script->update(0.25f);
  script->update(0.25f);
  EXPECT_EQ(Int("expired7"), 1);
}

// --- lamp groups ---

class LampGroups : public Lamps {
 protected:
  LampGroups() { group = lamps->getGroups()->getGroup(0); }

  // The statuses of lamps 10 to 14 as digits.
  std::string Statuses() {
    std::string text;
    for (int32_t i = 10; i < 15; ++i) text += static_cast<char>('0' + lamps->getStatus(i));
    return text;
  }
  void FiveLamps() {
    for (int32_t i = 10; i < 15; ++i) group->addLamp(i);
  }

  XMLEventLampGroup* group = nullptr;
};

TEST_F(LampGroups, TheManagerHoldsFortyGroups) {
  XMLEventLampGroups* groups = lamps->getGroups();
  EXPECT_EQ(groups->getGroup(-1), nullptr);
  EXPECT_EQ(groups->getGroup(40), nullptr);
  ASSERT_NE(groups->getGroup(39), nullptr);
  EXPECT_NE(groups->getGroup(39), groups->getGroup(0));
  // A new group: loops without end, no length, speed 2.
  EXPECT_EQ(group->getLoops(), -1);
  EXPECT_EQ(group->getEnd(), 0u);
  EXPECT_EQ(group->getSpeed(), 2.0f);
  EXPECT_EQ(group->getType(), LAMPGROUP_RUNNER_TH);
  EXPECT_EQ(LampGroupPattern("ONLASTFLASH"), LAMPGROUP_ONLASTFLASH);
  EXPECT_EQ(LampGroupPattern("RUNNER"), LAMPGROUP_RUNNER);
  EXPECT_EQ(LampGroupPattern("runner"), -1);
  EXPECT_EQ(LampGroupPattern(nullptr), -1);
}

TEST_F(LampGroups, PatternsOverFiveLamps) {
  // Every lamp starts flashing, so a 2 is a lamp the pattern left alone.
  struct Case {
    int32_t type;
    uint32_t end;
    float position;
    const char* statuses;
  };
  const Case cases[] = {
      {LAMPGROUP_RUNNER_TH, 3, 0.5f, "21100"},   {LAMPGROUP_RUNNER_TH, 0, 0.5f, "20000"},
      {LAMPGROUP_RUNNER, 5, 0.5f, "11122"},      {LAMPGROUP_RUNNER, 5, 0.0f, "22222"},
      {LAMPGROUP_PULSE, 5, 0.25f, "11122"},      {LAMPGROUP_PULSE, 5, 0.8f, "11222"},
      {LAMPGROUP_FLASH, 3, 0.75f, "11122"},      {LAMPGROUP_FLASH, 3, 0.25f, "00022"},
      {LAMPGROUP_BACKRUNNER, 5, 0.5f, "11222"},  {LAMPGROUP_BACKRUNNER, 5, 0.0f, "11111"},
      {LAMPGROUP_BACKSTEP, 5, 0.5f, "21222"},    {LAMPGROUP_BACKSTEP, 5, 0.0f, "22221"},
      {LAMPGROUP_ON, 2, 0.5f, "11000"},          {LAMPGROUP_STEP, 5, 0.5f, "22122"},
      {LAMPGROUP_STEP, 5, 0.9f, "22221"},        {LAMPGROUP_STEP, 0, 0.5f, "22222"},
      {LAMPGROUP_TOSTEP, 3, 0.5f, "00100"},      {LAMPGROUP_TOSTEP, 0, 0.5f, "00000"},
      {LAMPGROUP_TOSTEPFLASH, 3, 0.5f, "00200"}, {LAMPGROUP_ONLASTFLASH, 3, 0.5f, "11200"},
      {LAMPGROUP_ONLASTFLASH, 9, 0.5f, "11112"}, {42, 3, 0.5f, "22222"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " end " << c.end << " at " << c.position);
    group->reset();
    FiveLamps();
    for (int32_t i = 10; i < 15; ++i) lamps->setStatus(i, LAMPS_FLASHING);
    group->setType(c.type);
    group->setEnd(c.end);
    group->setPosition(c.position);
    group->setSpeed(0.0f);
    group->update(0.1f);
    EXPECT_EQ(Statuses(), c.statuses);
    EXPECT_LE(group->getEnd(), 5u);  // cut to the list
    for (int32_t i = 10; i < 15; ++i) {
      // Lamps lit by a moving pattern glow out after 0.05 s.
      const bool brief = lamps->getStatus(i) == LAMPS_ON && c.type != LAMPGROUP_ON && c.type != LAMPGROUP_TOSTEP &&
                         c.type != LAMPGROUP_ONLASTFLASH && !(c.type == LAMPGROUP_RUNNER_TH && i == 12);
      if (brief) {
        EXPECT_EQ(lamps->getTimer(i), 0.05f) << i;
      }
    }
  }
  // The runner's threshold lamp stays lit.
  group->reset();
  FiveLamps();
  group->setEnd(3);
  group->update(0.0f);
  EXPECT_EQ(lamps->getTimer(12), XMLEventLamps::kInfinite);
}

TEST_F(LampGroups, ARunnerFillsAndItsLampsGlowOutAfterTheWrap) {
  FiveLamps();
  group->setType(LAMPGROUP_RUNNER);
  group->setEnd(5);
  const float dt = 1.0f / 64.0f;
  Run(0.25f, dt);
  // Half way: two or three of five lit.
  EXPECT_EQ(Statuses(), "11000");
  lamps->update(dt);
  EXPECT_EQ(Statuses(), "11100");

  // On to the wrap.
  int32_t frames = 0;
  while (group->getPosition() != 0.0f && frames < 100) {
    lamps->update(dt);
    ++frames;
  }
  ASSERT_LT(frames, 100);
  EXPECT_EQ(Statuses(), "11111");
  float after = 0.0f;
  while (Statuses() != "00000" && after < 1.0f) {
    lamps->update(dt);
    after += dt;
  }
  EXPECT_GE(after, 0.05f);
  EXPECT_LE(after, 0.05f + 2.0f * dt);
}

TEST_F(LampGroups, EachLampGlowingOutFiresItsEvent) {
  Load(Event("standard", "_lamp10", Add("e10")) + Event("standard", "_lamp12", Add("e12")) +
       Event("standard", "_lamp14", Add("e14")));
  lamps = script->getLamps();
  group = lamps->getGroups()->getGroup(0);
  FiveLamps();
  group->setType(LAMPGROUP_RUNNER);
  group->setEnd(5);
  group->setLoops(1);
  Run(1.0f, 1.0f / 64.0f);
  EXPECT_EQ(group->getLoops(), 0);
  EXPECT_EQ(Statuses(), "00000");
  EXPECT_EQ(Int("e10"), 1);
  EXPECT_EQ(Int("e12"), 1);
  EXPECT_EQ(Int("e14"), 1);
}

TEST_F(LampGroups, WithoutLengthEachFrameCountsALoop) {
  FiveLamps();
  group->setLoops(3);
  group->setLoopCallback("done");
  lamps->update(0.01f);
  lamps->update(0.01f);
  EXPECT_EQ(Int("loops"), 0);
  lamps->update(0.01f);
  EXPECT_EQ(Int("loops"), 1);
  EXPECT_EQ(group->getLoops(), 0);
  Run(1.0f, 0.1f);
  EXPECT_EQ(Int("loops"), 1);
}

TEST_F(LampGroups, StepsPassedFireTheStepCallback) {
  FiveLamps();
  group->setType(LAMPGROUP_STEP);
  group->setEnd(5);
  group->setPosition(0.1f);
  group->setStepCallback("step");
  group->update(0.2f);  // 0.1 to 0.5: from step 4 to step 2
  EXPECT_FLOAT_EQ(group->getPosition(), 0.5f);
  EXPECT_EQ(Int("steps"), 2);

  // A full cycle counts its loop; the last one fires the loop callback.
  group->setLoops(2);
  group->setLoopCallback("done");
  group->update(0.25f);  // reaches 1: the position restarts
  EXPECT_EQ(group->getPosition(), 0.0f);
  EXPECT_EQ(group->getLoops(), 1);
  EXPECT_EQ(Int("loops"), 0);
  group->update(0.5f);
  EXPECT_EQ(group->getLoops(), 0);
  EXPECT_EQ(Int("loops"), 1);
  EXPECT_EQ(Int("steps"), 2 + 2 + 5);

  // A shorter pattern runs every step at the same pace.
  group->setLoops(-1);
  group->setEnd(2);
  group->update(0.1f);  // scale 5 / 2: 0.5 of the cycle, one of two steps
  EXPECT_FLOAT_EQ(group->getPosition(), 0.5f);
  EXPECT_EQ(Int("steps"), 10);
}

TEST_F(LampGroups, EmptyOrStoppedGroupsDoNothing) {
  group->setStepCallback("step");
  group->setLoopCallback("done");
  group->setEnd(3);
  group->setLoops(2);
  group->update(1.0f);  // no lamps
  EXPECT_EQ(group->getPosition(), 0.0f);
  EXPECT_EQ(group->getLoops(), 2);
  FiveLamps();
  group->setLoops(0);
  group->setType(LAMPGROUP_ON);
  group->update(1.0f);
  EXPECT_EQ(Statuses(), "00000");
  EXPECT_EQ(Int("steps") + Int("loops"), 0);
}

TEST_F(LampGroups, CopyToTakesSettingsAndList) {
  FiveLamps();
  group->setSpeed(3.0f);
  group->setType(LAMPGROUP_PULSE);
  group->setEnd(4);
  group->setPosition(0.25f);
  group->setLoops(7);
  group->setStepCallback("s");
  group->setLoopCallback("l");
  XMLEventLampGroups aside(nullptr);
  lamps->getGroups()->copyTo(aside);
  const XMLEventLampGroup* copy = aside.getGroup(0);
  EXPECT_EQ(copy->getSpeed(), 3.0f);
  EXPECT_EQ(copy->getType(), LAMPGROUP_PULSE);
  EXPECT_EQ(copy->getEnd(), 4u);
  EXPECT_EQ(copy->getPosition(), 0.25f);
  EXPECT_EQ(copy->getLoops(), 7);
  EXPECT_EQ(copy->getLampList(), group->getLampList());
  EXPECT_EQ(copy->getStepCallback(), "s");
  EXPECT_EQ(copy->getLoopCallback(), "l");
  // A copy without a lamp table steps without touching lamps.
  aside.update(0.1f);
  aside.getGroup(0)->switchOff();

  group->reset();
  aside.copyTo(*lamps->getGroups());
  EXPECT_EQ(group->getLoops(), 7);
  EXPECT_EQ(group->getLampList().size(), 5u);
}

}  // namespace
