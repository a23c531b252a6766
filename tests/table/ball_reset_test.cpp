// The ball reset for a new game: ball variables, sounds, the plunger parts,
// the display and the attract mode; without a script only the deferred
// tasks, action 77 and the figures.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "model/mesh.h"
#include "model/object_entry.h"
#include "sound/sound_manager.h"
#include "sound/sound_source.h"
#include "table/internal/ball_rules.h"
#include "table_test_support.h"
#include "tablephy/tablephy_test_util.h"

using namespace zqv;
using namespace zqv::tabletest;

namespace {

// A plunger part with a collision geom that keeps what its motor was given.
class PlungerPart : public tablephy_test::GeomObject {
 public:
  PlungerPart(BPhysis* world, cMesh* mesh)
      : GeomObject(world, mesh->Name, PHY_OBJECT_STATIC, tablephy_test::MakeGrid(1), mesh) {}
  void setMotor(float velocity, float maxForce, int32_t enable) override {
    motor = {velocity, maxForce, static_cast<float>(enable)};
  }
  VECTOR3 motor{0, 0, 0};
};

class BallReset : public TableFixture {
 protected:
  // The demo event counts the attract mode's firing.
  void LoadTable() {
    LoadScript(Event("demo", "demo", Add("demo_fired")) + Event("demo", "demo_backglass", Add("backglass_fired")));
    MakeWorld();
    for (int i = 0; i < 3; ++i) AddBall()->setPosition({5.0f * static_cast<float>(i + 1), 3, 7});
    table->ballCount = 3;
    table->dmd = new RecordingDisplay(log);
  }
};

TEST_F(BallReset, WithoutAScriptOnlyDeferredTasksAction77AndFiguresRun) {
  table->soldierManager = new RecordingFigures(log);
  table->dmd = new RecordingDisplay(log);
  table->settings.ballKind[0] = 5;
  table->settings.gameStarted = 1;
  table->getMotion().SetBobVelocity({1, 2, 3});
  int deferred = 0;
  XThreadTask::AddToList(table->deferredTasks, [&] { ++deferred; });

  table->resetBalls();
  EXPECT_EQ(deferred, 1);
  EXPECT_EQ(table->settings.ballKind[0], 0);
  EXPECT_EQ(table->keys.actionSlots[77].get(), 2);
  EXPECT_EQ(log, (CallLog{"figures Stop"}));
  EXPECT_FALSE(Exists("ball_usage[0]"));
  EXPECT_FALSE(Exists("eBall"));
  EXPECT_EQ(table->settings.gameStarted, 1);
  EXPECT_EQ(table->getMotion().BobVelocity().x, 1.0f);
}

TEST_F(BallReset, WritesTheVariablesOfEachBallSlotAndStartsTheAttractMode) {
  LoadTable();
  Var("eBall")->SetInt(3);
  Var("ball_captive_ball[1]")->SetInt(1);
  table->settings.gameStarted = 1;
  table->settings.runState = 2;
  table->getBallRules().RaiseTilt(true, true);
  table->getMotion().SetBobVelocity({1, 2, 3});
  table->getMotion().SetBobOffset({1, 2, 3});
  table->playerSums.SetBallDistance(2, 7.0f);
  table->playerSums.SetPlayTime(3, 8.0f);
  table->getReplay().AppendInput(TABLE_INPUT_LEFT_DOWN);

  table->resetBalls();
  for (int slot = 0; slot < 3; ++slot) {
    const std::string n = std::to_string(slot);
    EXPECT_EQ(Int("ball_usage[" + n + "]"), 1) << slot;
    EXPECT_EQ(Int("ball_captive_ball[" + n + "]"), 0) << slot;
    EXPECT_EQ(Var("ball_usage[" + n + "]_type")->GetString(), "playfield") << slot;
  }
  EXPECT_FALSE(Exists("ball_usage[3]_type"));
  EXPECT_FALSE(Exists("ball_captive_ball[3]"));
  EXPECT_EQ(Int("eManualBallOut"), 0);
  EXPECT_EQ(Int("eBall"), 0);
  EXPECT_EQ(Int("magnet_ball_id"), -1);
  EXPECT_EQ(Int("demo_fired"), 1);
  EXPECT_EQ(Int("backglass_fired"), 1);
  EXPECT_EQ(table->script->getRoot(), "demo");

  EXPECT_EQ(log, (CallLog{"dmd ResetBallScores", "dmd ResetAnimations", "dmd Update 100"}));
  EXPECT_EQ(table->settings.gameStarted, 0);
  EXPECT_EQ(table->settings.runState, 0);
  EXPECT_EQ(table->settings.cabinetModeChanged, 1);
  EXPECT_EQ(table->getBallRules().TiltRealTimer(), 0.0f);
  EXPECT_EQ(table->getBallRules().TiltWarningTimer(), 0.0f);
  EXPECT_EQ(table->playerSums.BallDistance(2), 0.0f);
  EXPECT_EQ(table->playerSums.PlayTime(3), 0.0f);
  EXPECT_TRUE(tablephy_test::Near(table->getMotion().BobVelocity(), {0, 0, 0}));
  EXPECT_TRUE(tablephy_test::Near(table->getMotion().BobOffset(), {0, 0, 0}));
  EXPECT_TRUE(InputLog().empty());
  EXPECT_EQ(table->keys.actionSlots[77].get(), 2);
  for (XPhysis_Ball* ball : table->balls) {
    VECTOR3 p;
    ball->getPosition(p);
    EXPECT_EQ(p.x, 0.0f) << ball->getName() << " at the origin, or parked by the script's reset";
  }
}

TEST_F(BallReset, AMissionFiresNoAttractEvents) {
  LoadTable();
  table->settings.missionNumber = 4;
  table->resetBalls();
  EXPECT_EQ(Int("demo_fired"), 0);
  EXPECT_EQ(Int("backglass_fired"), 0);
  EXPECT_NE(table->script->getRoot(), "demo");
}

TEST_F(BallReset, PlungerPartsPullBackAndLetOnlyBallsThrough) {
  LoadTable();
  cObjectEntry* model = kernel->m_manObject->Create("demo", 0);
  table->content.tableModel = model;
  std::vector<PlungerPart*> parts;
  cMesh* previous = nullptr;
  for (const char* name : {"golyokilovo", "golyokilovo_rod", "flipper", "golyokilovo2"}) {
    auto* mesh = new cMesh(model, 0);
    mesh->Name = name;
    if (previous == nullptr) {
      model->SetFirstMesh(mesh);
    } else {
      previous->Next = mesh;
    }
    previous = mesh;
    if (std::string(name) != "golyokilovo2") parts.push_back(new PlungerPart(table->world, mesh));
  }
  model->RebuildMeshIndex();

  table->resetBalls();
  for (PlungerPart* part : parts) {
    const bool plunger = part->getName().rfind("golyokilovo", 0) == 0;
    uint32_t group = 0, mask = 0;
    part->getCollisionBits(group, mask);
    if (plunger) {
      EXPECT_TRUE(tablephy_test::Near(part->motor, {-50, 50, 1})) << part->getName();
      EXPECT_EQ(mask, 2u) << part->getName();
    } else {
      EXPECT_TRUE(tablephy_test::Near(part->motor, {0, 0, 0})) << part->getName();
      EXPECT_EQ(mask, 6u) << part->getName();
    }
  }
}

TEST_F(BallReset, TheBackgroundLoopPlaysOnAndEveryOtherEffectStops) {
  if (MakeSound() == nullptr) GTEST_SKIP() << "no OpenAL device";
  cManSound& sound = *kernel->m_manSound;
  AddFile("bg.wav", SilentWav());
  cHandle<cSFX> background = sound.LoadSFX("background", "bg");
  cHandle<cSFX> click = sound.LoadSFX("click", "bg");
  ASSERT_NE(background.Get(), nullptr);
  LoadTable();
  sound.GetSource(0)->Play(click, 1, {0, 0, 0}, true);
  sound.GetSource(2)->Play(background, 1, {0, 0, 0}, true);
  sound.GetSource(5)->Play(click, 1, {0, 0, 0}, true);

  table->resetBalls();
  EXPECT_EQ(sound.GetSource(2)->GetEffect().Get(), background.Get());
  EXPECT_EQ(sound.GetSource(0)->GetEffect().Get(), nullptr);
  EXPECT_EQ(sound.GetSource(5)->GetEffect().Get(), nullptr);
}

}  // namespace
